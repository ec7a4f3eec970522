#pragma once

// The record window: a data panel with an edit page and a list page, a
// navigation panel with a fixed button set, and a confirmation panel that
// replaces it while a record is being changed. A window declares its dataset,
// table, texts, fields and the pieces it has (sorting, row colouring, filter)
// and inherits the rest:
//
//     class TForm_Cad_PAVD : public RecordWindow {
//         TForm_Cad_PAVD(AppContext& ctx, QWidget* parent) : RecordWindow(ctx, parent) {
//             setWindowTitle("Cadastro e Controle de PAVDs.");
//             setBaseQuery("select * from [CONTROLE PAVDs_RD]");
//             setDataset(ctx.dm()->DsPavd, "Controle PAVDs_RD");
//             setTexts({"Entre com Algum Dado da Rádio.", "Esta Aplicação não foi Encontrada.",
//                       "Você não tem Autorização para Deletar REGISTROS"});
//             setFeatures(Sorting | RowColouring | Filter | Refresh);
//             setSearchMode("PAVD");
//             addPanelColour("Form_Cad_PAVD_Painel_Dados", Painel_Dados);
//             ... data-aware controls in GB_Dados (a layout on it) ...
//             setFirstField(editNome);
//         }
//     };

#include "data/module/Dataset.h"

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>

class QDateEdit;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ulvex {

class AppContext;
class DBEdit;
class DBGrid;
class DatePickerLink;
class RecordNavigator;

struct RecordWindowTexts {
    QString promptLocalizar; // quick-search prompt
    QString naoEncontrado;   // quick search found nothing
    QString recusaSenha;     // wrong deletion password
};

class RecordWindow : public QDialog {
    Q_OBJECT
public:
    enum Feature {
        NoFeature = 0x0,
        Sorting = 0x1,      // click on a list column title sorts
        RowColouring = 0x2, // odd rows of the list coloured
        Filter = 0x4,       // filter hand-off to the search window, filter state
        Refresh = 0x8,      // BtnRefreh reloads the whole table
        Keys = 0x10,        // Insert, Delete and Esc at window level
    };
    Q_DECLARE_FLAGS(Features, Feature)

    explicit RecordWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~RecordWindow() override;

    AppContext& context() const { return m_ctx; }
    Dataset* dataset() const { return m_dataset; }
    const QString& tabela() const { return m_tabela; }

    // Components, named as every record window names them.
    QWidget* Painel_Dados;
    QTabWidget* Pag_Control;
    QWidget* Pag_CE;
    QWidget* Pag_Lg;
    QGroupBox* GB_Dados;
    DBGrid* DBLG;
    QWidget* Panel1;
    QPushButton* BtnFechar;
    QWidget* Painel_Conf;
    QGroupBox* GB_Conf;
    QPushButton* B_Conf;
    QPushButton* B_Cancel;
    QWidget* Painel_Nav;
    QGroupBox* GB_Nav;
    QFrame* PQuant;
    QLabel* LReg;
    QToolButton* SP_F;
    QToolButton* SP_P;
    QToolButton* SP_N;
    QToolButton* SP_L;
    QPushButton* B_Ins;
    QPushButton* B_Alt;
    QPushButton* B_Loc;
    QPushButton* BtnFiltrar;
    QPushButton* B_Del;
    QPushButton* BtnRefreh;
    QPushButton* B_sai;

    // The list shows a filter's result, and the query that produced it.
    bool filtroAtivo = false;
    QString sqlFiltro;
    // Ready mark of BtnFiltrar: 1 while the search window may be opened.
    int filtroPronto() const;

    virtual void modoNavegacao();
    virtual void modoEdicao();
    // A record being inserted or changed and not yet saved.
    bool hasUnsavedInput() const;
    // Closing at a log-off: the pending record is dropped, nothing is asked.
    void discardAndClose();
    void atualizarContador();
    // The window's own check before saving.
    virtual bool validar() { return true; }
    // Centres each group box horizontally in its panel.
    void centralizar();

    // Operations, as the controls and keys start them. A window replaces
    // those it does its own way.
    void SP_FClick();
    void SP_PClick();
    void SP_NClick();
    void SP_LClick();
    virtual void B_InsClick();
    virtual void B_AltClick();
    virtual void B_DelClick();
    virtual void B_ConfClick();
    virtual void B_CancelClick();
    virtual void B_LocClick();
    virtual void BtnRefrehClick();
    virtual void BtnFiltrarClick();
    virtual void BtnFecharClick();
    virtual void DBLGTitleClick(const QString& field);

    // The search window's side of the filter hand-off:
    // its filter found rows and the dataset is to show them (`sql` is the
    // filter's selection): the dataset is reopened on it, then filtroEncontrado;
    void aplicarFiltro(const QString& sql);
    // the dataset already holds the filter's rows: the filtered state, with
    // `filtro` as the stored filter;
    void filtroEncontrado(const QString& filtro);
    // the filter found nothing: BtnFiltrar ready again and the list reloaded;
    void filtroVazio();
    // the search window was left without a filter: colours and status back;
    void pesquisaAbandonada();
    // the search window closed: BtnFiltrar ready, "Fechar Pesquisa" offered.
    void pesquisaFechada();
    // Opens the search window for this window (set by the search module).
    using SearchOpener = std::function<void(RecordWindow& window, const QString& mode)>;
    static void setSearchOpener(SearchOpener opener);

    // The typed-answer check of deletions: the answer, upper-cased, is `KT47PW`.
    static bool senhaConfere(const QString& resposta);
    static constexpr const char* kSenha = "KT47PW";

protected:
    // Declarations of the concrete window.
    void setDataset(Dataset* dataset, const QString& tabela);
    // The whole table, as BtnRefreh and the showing of the window open it.
    // Declare it: by default it is the dataset's statement when it is given,
    // which a shared dataset may still hold from a search of another window.
    void setBaseQuery(const QString& sql) { m_consultaBase = sql; }
    const QString& baseQuery() const { return m_consultaBase; }
    void setTexts(const RecordWindowTexts& texts) { m_textos = texts; }
    void setFeatures(Features features);
    Features features() const { return m_features; }
    void setSearchMode(const QString& mode) { m_modoPesquisa = mode; }
    const QString& searchMode() const { return m_modoPesquisa; }
    void setFirstField(QWidget* w) { m_primeiroCampo = w; }
    // Field that names a row when leaving a filter ("Código").
    void setCodeField(const QString& field) { m_campoCodigo = field; }
    // BtnFechar is disabled while no filter can be left, instead of hidden.
    void setFecharDisables(bool disables);
    // Shows or hides (enables or disables) BtnFechar.
    void ofereceFechar(bool oferece);
    // Colours of BtnFiltrar's caption and of PQuant: red while a filter is chosen or shown.
    void setFiltrarColour(bool red);
    void setPQuantColour(bool red);
    // Colour setting read when the window is shown.
    void addPanelColour(const QString& setting, QWidget* panel);
    // Makes the window reachable through the context under its class name
    // ("TForm_Cad_Pavd"), for the colour popup and the search window.
    void registerInContext(const QString& className);
    // Whether closing the window closes its dataset (the employees window keeps it).
    void setClosesDataset(bool closes) { m_fechaDataset = closes; }
    // A date picker paired with a hidden edit bound to the date column.
    DatePickerLink* pairDatePicker(QDateEdit* picker, DBEdit* hidden);
    // The whole table in the order of `key` ("[Nome]"): "SELECT * FROM [" + table + "] order by " + key.
    virtual QString sortedQuery(const QString& key) const;
    // After a failed save the changes stay pending in edit mode; a window may
    // drop them instead (the window then returns to browse mode).
    virtual void saveFailed() {}
    // Opens the search window; by default through the search opener.
    virtual void abrirPesquisa();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The selection of a statement without its ORDER BY.
    static QString semOrdem(const QString& sql);

private:
    // Edit mode on the edit page, the focus on the window's first field.
    void editaNaPrimeiraPagina();
    void place(QWidget* panel, QWidget* box);

    AppContext& m_ctx;
    QPointer<Dataset> m_dataset;
    QString m_tabela;
    QString m_consultaBase;
    RecordWindowTexts m_textos;
    Features m_features = Features(Sorting | RowColouring | Refresh | Keys);
    QString m_modoPesquisa;
    QPointer<QWidget> m_primeiroCampo;
    QString m_campoCodigo = QStringLiteral("Código");
    QList<QPair<QString, QPointer<QWidget>>> m_cores;
    bool m_fechaDataset = true;
    bool m_fecharDesabilita = false;
    RecordNavigator* m_nav = nullptr;
    QString m_nomeContexto;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RecordWindow::Features)

} // namespace ulvex
