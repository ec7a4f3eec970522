#pragma once

// The registry window: one station case at a time on the page "Cadastro",
// the case list and the search result on two grid pages, the case's related
// records on the page "Histórico" and the inspected entities that resemble
// the case on the last page.
//
// The case controls are not bound to the list: a new case is one INSERT built
// by the data module from the controls, a change one UPDATE naming only the
// columns whose controls were changed, a deletion the DELETEs of the case's
// child rows and of the case, in one transaction.
//
// The code is split by concern:
//   TFrm_Cad_Cla_Layout.cpp    building the controls, resize layout
//   TFrm_Cad_Cla.cpp           showing, loading, navigation, searches, sorting, keys
//   TFrm_Cad_Cla_Edicao.cpp    new case, change, confirmation, cancel, deletion
//   TFrm_Cad_Cla_Historico.cpp related-record grids, date popup, inspected entities
//   TFrm_Cad_Cla_Comandos.cpp  print commands, history editor, field popup MED,
//                              language, city-code repair access, about box

#include "data/module/TDM1.h"
#include "richtext/RichTextEdit.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace ulvex {

class AppContext;
class DBGrid;
class DBLookupComboBox;
class Dataset;
class RecordNavigator;
class RichTextFile;
class RichTextRuler;
class RichTextToolBar;

class TFrm_Cad_Cla : public QDialog, public JanelaCadastro {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Cadastro de Entidades Clandestinas.";
    static constexpr const char* kTabela = "Cadastro de Clandestinas";
    // Context name of the window in `Tela_Ativa`.
    static constexpr const char* kTela = "CadCla";

    // Modes, kept in the tag of B_Conf.
    enum Modo { Navegacao = 0, Inclusao = 1, Alteracao = 2 };

    explicit TFrm_Cad_Cla(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrm_Cad_Cla() override;

    // The menu command: creates the window, shows it modally and frees it.
    static void executar(AppContext& ctx, QWidget* parent);

    AppContext& context() const { return m_ctx; }

    // ---------------------------------------------------------------- components
    QMenuBar* MainMenu;
    QMenu* Arquivo1;
    QAction* Novo1;
    QAction* Abrir1;
    QAction* Savar1;
    QAction* SavarComo1;
    QAction* ImprimirPasta1;
    QAction* ImprimirHistrico1;
    QAction* ImprimirEtiqueta1;
    QAction* Sair1;
    QMenu* Editar1;
    QAction* Desfazer1;
    QAction* Recortar1;
    QAction* Copiar1;
    QAction* Colar1;
    QAction* Fontes1;
    QMenu* Linguagem1;
    QAction* English1;
    QAction* French1;
    QAction* German1;
    QMenu* Correes1;
    QAction* UlvexCodCid1;
    QMenu* Ajuda1;
    QAction* Sobre1;

    QTabWidget* Pag_Control;
    QWidget* PagDados;
    QWidget* Pag_His;
    QWidget* Pag_LG;
    QWidget* PagPesquisa;
    QWidget* H_Fiscalizada;

    // Page "Cadastro".
    QWidget* Painel_Dados;
    QGroupBox* GB_DE;
    QLineEdit* E_Nome;
    QLineEdit* E_Freq;
    QLineEdit* E_Canal;
    QLineEdit* E_Pot;
    QLabel* LWatts;
    QLineEdit* E_End;
    QLineEdit* E_Bairro;
    DBLookupComboBox* DBL_Cid;
    QComboBox* E_Cid;
    QLineEdit* E_Cep;
    QLineEdit* E_Fone;
    QComboBox* tip;
    QFrame* Panel6;
    QLabel* L_Cod;
    QLabel* L_pasta;
    QDateEdit* Dt_Ini;
    QDateEdit* Dt_Vis;
    QComboBox* CBcrit;
    QComboBox* Sit;
    QLineEdit* E_Lacre;
    DBLookupComboBox* DBLFab;
    QLineEdit* E_Fab;
    QLineEdit* E_Mov;
    QCheckBox* Lac;
    QCheckBox* AJ;
    QWidget* Painel_His;
    QGroupBox* GB_his;
    RichTextToolBar* StandardToolBar;
    RichTextRuler* Ruler;
    RichTextEdit* MHis;
    // File commands of the history editor (its file name starts as "Untitled").
    RichTextFile* ArquivoHis = nullptr;

    // Field popup of the data controls.
    QMenu* MED;
    QAction* MovimentarPara1;
    QAction* LocalizarPasta1;
    QAction* Copiar2;
    QAction* Recortar2;
    QAction* Colar2;
    QAction* MarcarImpressao1;
    QAction* AlterarCor1;
    QWidget* Painel_OK;
    QGroupBox* GB_Conf;
    QPushButton* B_Conf;
    QPushButton* B_Cancel;
    QWidget* Painel_Nav;
    QGroupBox* GB_C;
    QFrame* PQuant;
    QLabel* LReg;
    QToolButton* SP_F;
    QToolButton* SP_P;
    QToolButton* SP_N;
    QToolButton* SP_L;
    QPushButton* B_Ins;
    QPushButton* B_Alt;
    QPushButton* B_Loc;
    QPushButton* BtnLocPasta;
    QPushButton* BtnFiltrar;
    QPushButton* B_Del;
    QPushButton* BtnRefreh;
    QPushButton* B_sai;
    QStatusBar* StatusBar;
    QLabel* StatusPanel[3];

    // Page "Histórico".
    QWidget* PainelHis;
    QLabel* LNome;
    QGroupBox* GBFinal;
    QGroupBox* GBOficio;
    QGroupBox* GBVistoria;
    DBGrid* DBFiscal;
    DBGrid* DBNovaD;
    DBGrid* DBODPF;
    DBGrid* DBOEmissora;
    DBGrid* DBOreclama;
    DBGrid* DBRepresenta;
    DBGrid* DBVistoPrevia;
    QMenu* Menudata;
    QAction* InserirData1;
    QAction* AlterarData1;

    // Page "Lista Geral".
    DBGrid* LGeral;
    QWidget* Panel8;
    QFrame* PQuant1;
    QLabel* LRegLG;

    // Page "Pesquisa".
    QWidget* P_Loc;
    DBGrid* DBLoc;
    QWidget* Painel_Pesq;
    QPushButton* BtnFechar;
    QFrame* PQuant2;
    QLabel* LReg_p;

    // Page "Histórico das Fiscalizações".
    DBGrid* DBGrid2;
    QWidget* Panel2;

    // ---------------------------------------------------------------- state
    Modo modo() const;
    // A new case or a change not yet confirmed.
    bool hasUnsavedInput() const { return modo() != Navegacao; }
    bool filtroAtivo = false;
    QString sqlFiltro;
    QString ordemAtual = QStringLiteral("Contador");
    qint64 contadorSalvo = -1;
    // The pending update: column names and values, filled by montaAlteracoes.
    QStringList camposAlterados;
    QStringList valoresAlterados;

    // Related records: the grid last entered (1 to 7, 0 none), the date
    // dialog's mode ("INSERIR" or "UPDATE"), the date and text of the cell
    // being changed, the `ID` of the complaint row being changed.
    int gradeAtiva = 0;
    QString modoData;
    QDate dataAntiga;
    QString dataAntigaTexto;
    QString idDenuncia;
    // The key (`ID`) of the row being changed in the other grids.
    QString idLinha;
    // The selected cell of the active grid when the popup was used: its
    // field and text, and for the new complaints the row's two dates.
    QString celulaCampo;
    QString celulaTexto;
    QString denunciaData;
    QString finalizacaoData;

    // Changed marks.
    bool alterado(const QWidget* control) const { return m_alterados.contains(control); }
    QStringList controlesAlterados() const;
    void zeraAlteracoes();

    // The values the shown case had in `Cadastro de Clandestinas`.
    QVariant valorDoCaso(const QString& coluna) const;
    qint64 contadorDoCaso() const { return m_contadorCaso; }

    // ---------------------------------------------------------------- operations
    void limpaCampos();
    void carregaPasta();
    // The case's related records: read at once while their page shows,
    // otherwise when it is shown (carregaGrades).
    void carregaHistorico();
    void carregaGrades();
    bool gradesPendentes() const { return m_gradesPendentes; }
    void historicoFiscalizacoes();
    void mostraPesquisa();
    void montaAlteracoes();
    // Browse layout (panels, lookups) and the edit layout of a new or changed case.
    void layoutNavegacao();
    void layoutEdicao();
    // Reopens the shared city and manufacturer lists on their whole tables.
    void reabreListas();
    void atualizaContadores();

    void SP_FClick();
    void SP_PClick();
    void SP_NClick();
    void SP_LClick();
    void B_InsClick();
    void B_AltClick();
    void B_ConfClick();
    void B_CancelClick();
    void B_DelClick();
    void B_LocClick();
    void BtnLocPastaClick();
    void BtnFiltrarClick();
    void BtnRefrehClick();
    void BtnFecharClick();
    // "Sair", Alt+X: asks first when a case is being entered or changed.
    void sair();
    // Whether the window may close: while a case is being entered or changed
    // the user chooses to save it, to drop it or to stay.
    bool podeSair();
    void LGeralCellClick();
    void DBLocCellClick();
    void LGeralTitleClick(const QString& field);
    void DBLocTitleClick(const QString& field);
    // The related-record popup "Menudata".
    void InserirDataClick();
    void AlterarDataClick();
    // The dataset of a related-record grid (1 to 7); null for another number.
    Dataset* datasetDaGrade(int grade) const;
    DBGrid* grade(int numero) const;
    // Reopens the dataset of a related-record grid on the shown case.
    void reabreGrade(int grade);
    // Prior-inspection date of the shown case, and its colour: read again
    // through the data module, or taken from the prior inspections just read.
    void atualizaDataVistoria();
    void mostraDataVistoria();

    // ---------------------------------------------------------------- commands
    // Print commands: printer choice, then the report in the print preview.
    void ImprimirPastaClick();
    void ImprimirHistoricoClick();
    void ImprimirEtiquetaClick();
    // Field popup: shown for a control that carries it (its items act on it).
    void mostraMED(QWidget* campo, const QPoint& onde);
    void atualizaMED(QWidget* campo);
    void MovimentarParaClick();
    void LocalizarPastaClick();
    void CopiarCampoClick();
    void RecortarCampoClick();
    void ColarCampoClick();
    void AlterarCorClick();
    // History editor.
    void FontesClick();
    // Loads a file into the history editor (a dropped file, the start
    // argument), asking first to save changes; the text counts as changed.
    bool abreArquivoHistorico(const QString& arquivo);
    void UlvexCodCidClick();
    void SobreClick();
    // Language: locale number of the checked item (1033, 1036, 1031), 0 none.
    int linguagem() const;
    void mudaLinguagem(int locale);
    static int linguagemDoSistema();

    // ---------------------------------------------------------------- search window
    // The search window is opened through this hook when it is installed.
    using SearchOpener = std::function<void(TFrm_Cad_Cla& window)>;
    static void setSearchOpener(SearchOpener opener);
    // Ready mark of BtnFiltrar (its tag): 1 while the search window may be opened.
    int filtroPronto() const;
    // The search window's filter found rows: QUlvex holds them and `selecao`
    // is their selection without ordering.
    void filtroEncontrado(const QString& selecao);
    // The filter found nothing: back to the full list on page "Cadastro".
    void filtroVazio();
    // The search window closed (ready mark 1, "Fechar" shown).
    void pesquisaFechada();
    // The search window was left without a filter: colours and status back too.
    void pesquisaAbandonada();
    void setCorFiltrar(bool vermelho);
    void setCorQuantidade(bool vermelho);

    // ---------------------------------------------------------------- JanelaCadastro
    void mostrarCodigo(const QString& contador) override;
    void corDataVistoria(const QColor& cor) override;
    void cancelarAlteracao() override;
    void substituirHistorico(const QString& texto) override;
    void salvarHistorico(const QString& titulo) override;

    // The values of the controls for the station insert.
    DadosClandestina dadosDoCaso() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int r) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What closing the window does, once (Tela_Ativa, Cadastro_Aberto, the shared lists).
    void fecha();
    void fechaDialogos();
    // Layout.
    void criaMenu();
    void criaPaginaCadastro();
    void criaPaginaHistorico();
    void criaPaginaLista();
    void criaPaginaPesquisa();
    void criaPaginaFiscalizadas();
    void ajustaLayout();
    void posicionaConfirmacao();
    void paginaMudou(int index);

    // Loading.
    void carregaCriterios();
    void selecionaCriterio(const QVariant& codigo);
    QString codigoCriterio(const QString& definicao) const;
    QString definicaoCriterio(const QVariant& codigo);
    void reabreCadastro();
    // Moves QUlvex to the shown case; reloads the full list first when the
    // case is not in the rows it holds. False when the case no longer exists.
    bool sincronizaCaso();
    bool localizaPasta(const QString& pasta);
    // The fast roads of localizaPasta and localizaContador through the
    // indexes: false when they cannot be taken or find nothing.
    bool listaPorContador() const;
    bool vaiParaContadorPeloIndice(qint64 contador);
    bool localizaPastaPeloIndice(const QString& pasta);
    void mostraLinhaAtual();
    bool localizaContador(qint64 contador);
    void semFiltro();
    void usar(const char* cursor) const;

    // Changed marks.
    void instalaMarcas();
    void saiuDoControle(QWidget* control);
    void controleMudou(QWidget* control);
    void marca(const QWidget* control) { m_alterados.insert(control); }
    void desmarca(const QWidget* control) { m_alterados.remove(control); }
    void guardaExibido();

    // Editing.
    bool confirmaCampos();
    // After a confirmed entry: the list reloaded on the case stored, found by its `Contador`.
    void aposConfirmar(qint64 contador);
    void excluiPasta();
    QString tipoSelecionado() const;

    // Commands.
    void instalaComandos();
    void instalaEditorHistorico();
    void instalaMED();
    void atualizaEdicao();
    void historicoCarregado();
    bool carregaMED(const QWidget* w) const;
    // A key of the popup pressed in `campo`: true when it is one (run when `executar`).
    bool teclaMED(QWidget* campo, QKeyEvent* event, bool executar);
    static QString textoDoCampo(const QWidget* campo);
    bool poeTextoNoCampo(QWidget* campo, const QString& valor);

    // Related records.
    void instalaGrades();
    void ligaGrades(bool ligar);
    void gradeEntrou(int numero);
    bool capturaCelula(int numero, bool alterar);

    AppContext& m_ctx;
    TDM1* m_dm;
    RecordNavigator* m_nav = nullptr;
    QSet<const QWidget*> m_alterados;
    // What carregaPasta put into each control, to tell a user's change.
    QHash<const QWidget*, QVariant> m_exibido;
    QVariantList m_caso;             // the shown case's values, in the list's column order
    QStringList m_colunasCaso;       // the list's column names
    QHash<QString, int> m_indiceCaso; // their places, by folded name
    bool m_gradesPendentes = false;
    qint64 m_contadorCaso = -1;
    bool m_carregando = false;
    QString m_telaAnterior;
    bool m_mostrado = false;
    bool m_fechado = false;
    bool m_semPergunta = false; // a log-off is under way
    QStringList m_codigosCriterio; // `Critérios` code of each CBcrit item
    QList<QWidget*> m_camposMED;    // the controls that carry MED
    QPointer<QWidget> m_campoMED;   // the one its items act on
};

} // namespace ulvex
