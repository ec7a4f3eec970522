#pragma once

// The inspected-entities window: the entities met and interrupted in field
// inspections, one row of `Entidades Fiscalizadas` each, listed by year. A
// record window on the data module's Ds_Fiscalizadas with:
//   - the year selector (CBAno and the "Opções" menu), alone or combined
//     with a filter of the search window or a quick search;
//   - a new entity filled from the complaint it answers, its folder found in
//     the registry by the complaint's station or by the entity's name;
//   - the inspectors picker, the outcome commands of the observation;
//   - the related complaint marked "FISCALIZADA" when the entity is saved;
//   - a spreadsheet-like page, and the export of the list to a workbook.
//
// The code is split by concern:
//   TForm_Cad_Fiscalizada_Layout.cpp  building the controls
//   TForm_Cad_Fiscalizada.cpp         years, sorting, editing, lookups, export

#include "dataui/recordwindow/RecordWindow.h"
#include "formats/export/SheetExport.h"

#include <QString>
#include <QStringList>

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QRadioButton;

namespace ulvex {

class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBNavigator;
class DatePickerLink;

class TForm_Cad_Fiscalizada : public RecordWindow {
    Q_OBJECT
public:
    static constexpr const char* kTabela = "Entidades Fiscalizadas";
    static constexpr const char* kPrefixo = "Cadastro de Entidades Interrompidas em: ";
    // Context name of the window in `Tela_Ativa`.
    static constexpr const char* kTela = "FRM_FISCALIZADA";
    // The first year of the year list; the list ends on the current year.
    static constexpr int kPrimeiroAno = 2002;

    explicit TForm_Cad_Fiscalizada(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm_Cad_Fiscalizada() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void executar(AppContext& ctx, QWidget* parent);

    // ---------------------------------------------------------------- components
    QMenuBar* Menu_Fisc;
    QAction* Imprimir1;
    QMenu* Opes1;
    QActionGroup* GrupoAnos;
    QList<QAction*> itensAno; // "Até Hoje", "Ano 2002", ... by CBAno index
    QAction* Sair1;

    QWidget* Panel2;
    QComboBox* CBAno;
    QGroupBox* RB_Pesquisa;
    QButtonGroup* grupoPesquisa;
    QPushButton* BitBtn2;
    QPushButton* BitBtn1;

    // Edit page.
    DBEdit* DBText1;
    QDateEdit* Data;
    DBEdit* DBEdit2;
    DBEdit* DBEDenuncia;
    DBEdit* DBEdit13;
    DBEdit* DBEdit3;
    DBEdit* DBEdit4;
    DBEdit* DBEdit5;
    DBEdit* DBEdit6;
    DBEdit* DBEdit7;
    DBEdit* DBEdit8;
    DBEdit* DBEdit9;
    QLabel* LObs;
    DBMemo* Obs;
    QMenu* ObsMenu;
    QAction* Lacrado1;
    QAction* Qualificado1;
    QAction* Desativado1;
    QAction* NoLocalizado1;
    QAction* Apreendido1;
    QAction* Comunicado1;
    QAction* MBA1;
    DBEdit* DBEdit10;
    DBGrid* DBGFunc;
    QComboBox* CB_Tipo;
    DBEdit* DBEdit1;
    DBEdit* DBEdit11;
    DBEdit* DBEdit14;
    DBEdit* DBEdit15;
    DBEdit* DBEdit16;
    DBEdit* DBEdit18;
    DBEdit* DBEdit19;
    DBLookupComboBox* DBEFiscalA;
    DBLookupComboBox* DBEFiscalB;

    // List page: the export.
    QGroupBox* GB_Ex;
    QPushButton* BtnExpExcel;
    QProgressBar* PBExporta;

    // Spreadsheet page.
    QWidget* Pag_Excel;
    DBGrid* DBGrid1;
    QWidget* Painel_DBN;
    DBNavigator* DBN;

    // ---------------------------------------------------------------- state
    // "TODOS" or the four-digit year shown; the year condition ("" for "TODOS").
    QString anoFiltro;
    QString condicaoAno;
    // Tags of B_Alt (an insert or edit begun by B_Ins or B_Alt is open) and
    // of B_Del (a deletion waits for its confirmation).
    int tagAlt() const;
    int tagDel() const;

    // ---------------------------------------------------------------- years
    // The year of a CBAno index (0 for "Até Hoje") and the index of a year.
    static int anoDoIndice(int indice);
    static int indiceDoAno(int ano);
    // The items of CBAno and of the year menu, up to the current year.
    static QStringList itensCBAno();
    static QStringList itensMenuAno();
    // Loads the list for the selected year (combined with an active filter).
    void carregaAno();
    // The year menu's command: checks its item, selects its year, loads.
    void escolheAnoNoMenu(int indice);
    // The statement the list is loaded with for the selected year.
    QString consultaDoAno() const;

    // ---------------------------------------------------------------- operations
    void modoNavegacao() override;
    void modoEdicao() override;
    void B_InsClick() override;
    void B_AltClick() override;
    void B_DelClick() override;
    void B_ConfClick() override;
    void B_CancelClick() override;
    void B_LocClick() override;
    void BtnRefrehClick() override;
    void BtnFiltrarClick() override;
    void DBLGTitleClick(const QString& field) override;
    void BitBtn2Click();

    // Filling a new entity from the complaint typed in DBEDenuncia.
    void preencheDaDenuncia();
    // PASTA ULVEX from the registry case whose station is named exactly as the entity.
    void pastaDoNome();
    // An empty power becomes "NV".
    void potenciaPadrao();
    // The inspector of DBGFunc's current row into FISCAIS, FISCAL A or FISCAL B.
    void escolheFiscal();
    // Appends the outcome phrase and the picker's date to the observation.
    void resultado(const QString& frase);
    // Marks the complaint whose ID or Protocolo is the entity's DENÚNCIA/OFÍCIO
    // as "FISCALIZADA"; false (and the complaint unchanged) when that fails.
    bool marcaDenuncia(const QString& denuncia);

    // The export of the list as loaded, to the file asked for.
    void BtnExpExcelClick();
    bool exportando() const { return m_exportando; }
    // Writes the rows of a dataset as loaded (a header row of its field
    // names, then one row per record) to a spreadsheet file; `progresso` as
    // for sheet::exportRows. The window's export and the benchmark run this.
    static sheet::ExportResult exportaLista(Dataset* ds, const QString& arquivo,
                                            const std::function<bool(qint64)>& progresso);
    // The file an answer of the name box names: the program's folder + the
    // name + ".xls", unless it is a full path or already ends in .xls or .xlsx.
    static QString arquivoDaResposta(const QString& resposta, bool doDialogo);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaMenu();
    void criaPainelAno();
    void criaPaginaDados();
    void criaPaginaLista();
    void criaPaginaExcel();
    void posicionaObservacao(bool edicao);
    void marcaItemAno(int indice);
    // "(" + the filter + ")" + " AND " + the year condition, or the filter alone.
    QString filtroComAno() const;
    bool perguntaSenha();
    void exporta(const QString& arquivo);
    void setTagAlt(int v);
    void setTagDel(int v);

    QString m_telaAnterior;
    bool m_mostrado = false;
    bool m_fechado = false;
    bool m_carregandoAno = false;
    bool m_preenchendo = false;
    bool m_exportando = false;
    bool m_cancelarExportacao = false;
    DatePickerLink* m_data = nullptr;
    QWidget* m_caixaFiscais = nullptr;
    QWidget* m_caixaObs = nullptr;
};

} // namespace ulvex
