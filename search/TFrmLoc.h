#pragma once

// The search window: criteria ticked and typed, ANDed into one condition on
// the caller's table, run on the caller's dataset; rows found put the caller
// into its filtered state and close the window.
//
// Callers:
//   - the registry window, mode "CadCla": TFrmLoc::abrir(ctx, registry);
//   - record windows (RecordWindow) with a search mode: "EF" inspected
//     entities, "PAVD" PAVD requests, "DEN" complaints:
//     TFrmLoc::abrir(ctx, window, mode). The window's table (setDataset) is
//     the table searched, its dataset the one filtered.
// TFrmLoc::instalar() makes both the filter hand-off of every BtnFiltrar, so
// a record window only declares setSearchMode(...) and the Filter feature.
//
// Without showing it, the inspected-entities window looks up the registry
// case of a complaint (destination "Fiscalizada"): TFrmLoc::pastaDaEstacao.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ulvex {

class AppContext;
class DBLookupComboBox;
class RecordWindow;
class TFrm_Cad_Cla;

class TFrmLoc : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Localizar Entidade Não Outorgada.";
    // Context name of the window in `Tela_Ativa`.
    static constexpr const char* kTela = "LOC";
    static constexpr int kCriterios = 10;

    explicit TFrmLoc(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmLoc() override;

    // ---------------------------------------------------------------- callers
    // The search of the registry window, shown modally over it.
    static void abrir(AppContext& ctx, TFrm_Cad_Cla& registro);
    // The search of a record window in its mode ("EF", "PAVD", "DEN"), shown
    // modally over it.
    static void abrir(AppContext& ctx, RecordWindow& janela, const QString& modo);
    // Installs the two above as the filter hand-off of the registry and of
    // the record windows.
    static void instalar();
    // The `Pasta` of the one registry case that matches a station's name,
    // city and frequency (each used when not empty); empty when none or more
    // than one matches (none also says "Não foi encontrado nenhuma PASTA com
    // estes dados"). QUlvex is left on the cases found.
    static QString pastaDaEstacao(AppContext& ctx, const QString& nome, const QString& cidade,
                                  const QString& frequencia);

    // Title, criteria captions and visibility of a mode, as its caller gives
    // them; the destination is "CadCla" for the registry, empty otherwise.
    void preparar(const QString& modo);
    // The caller written into (one of the two).
    void setChamador(TFrm_Cad_Cla* registro);
    void setChamador(RecordWindow* janela);

    // ---------------------------------------------------------------- state
    QString tituloPesquisa;
    QString modoPesquisa;
    QString destinoPesquisa;
    // The condition of the last search, and the statement it ran.
    QString condicaoPesquisa;
    QString sqlPesquisa;

    // ---------------------------------------------------------------- components
    QWidget* Painel;
    QCheckBox* CB[kCriterios + 1]; // CB[1] .. CB[10]
    QCheckBox* CB1;
    QCheckBox* CB2;
    QCheckBox* CB3;
    QCheckBox* CB4;
    QCheckBox* CB5;
    QCheckBox* CB6;
    QCheckBox* CB7;
    QCheckBox* CB8;
    QCheckBox* CB9;
    QCheckBox* CB10;
    QLineEdit* E_lacre;
    QLineEdit* E_Nome;
    QLineEdit* E_Freq;
    QLineEdit* E_End;
    QLineEdit* E_Bairro;
    QLineEdit* E_Cid;
    QLineEdit* E_Hist;
    QLineEdit* E_Fiscal;
    DBLookupComboBox* DBC_9;
    DBLookupComboBox* DBC_10;
    QCheckBox* Pesquisa_Exata;
    QWidget* Panel1;
    QPushButton* BtnLimpar;
    QPushButton* btnLoc;
    QPushButton* btnSair;

    // The edit of criterion 1 to 8.
    QLineEdit* edit(int criterio) const;

    // ---------------------------------------------------------------- operations
    // Search; true when rows were found.
    bool btnLocClick();
    void BtnLimparClick();
    void btnSairClick();
    // Leaving edit n (1 to 8): with text, its box ticked and its value remembered.
    void saiuDoCampo(int criterio);
    // The condition of the ticked criteria that have a value; empty when none.
    QString montaCondicao() const;
    // One criterion's term in a mode: `tabela` the table searched, `valor`
    // the value typed (or the key chosen, boxes 9 and 10). Typed values are
    // quoted; a value holding the pattern wildcard compares by LIKE where the
    // term compares the whole value.
    static QString termo(const QString& modo, int criterio, const QString& tabela, const QString& valor);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaCriterios();
    void mostraLixeira();
    bool temValoresAnteriores() const;
    bool buscaCadastro(const QString& condicao);
    bool buscaJanela(const QString& condicao);

    AppContext& m_ctx;
    QPointer<TFrm_Cad_Cla> m_registro;
    QPointer<RecordWindow> m_janela;
    QString m_telaAnterior;
    bool m_ativado = false;
    bool m_saindo = false;
    bool m_fechado = false;
};

} // namespace ulvex
