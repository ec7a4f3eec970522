// Registry window: creation, showing, loading a case, navigation, the quick
// and folder searches, the search result, sorting, keys and changed marks.

#include "registry/TFrm_Cad_Cla.h"

#include "access/core/UserControl.h"
#include "dataui/recordwindow/RecordNavigator.h"
#include "widgets/PanelColor.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "core/Windows1252.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// The value is written in blue-green-red order, as colorFromBgr reads it; setCorFiltrar uses it
// for the filter button's text and setCorQuantidade for the three count panels, and both switch
// back to the application palette when the flag is false.
constexpr qint32 kVermelho = 0x0000FF;

// A function-local static, so one opener is shared by every window of this class: setSearchOpener
// replaces it and BtnFiltrarClick calls it. While it is empty the filter button does nothing.
TFrm_Cad_Cla::SearchOpener& searchOpener()
{
    static TFrm_Cad_Cla::SearchOpener opener;
    return opener;
}

// A QDate passes as it is and a QDateTime keeps only its date. Any other value is read as text,
// and only its first ten characters count: first as day/month/year, then as year-month-day. A
// value that fits neither gives an invalid date, which carregaPasta checks before it touches the
// picker.
QDate comoData(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Every text field of a case goes through sql::displayText, so null and typed values show as that
// routine renders them.
QString texto(const QVariant& v)
{
    return sql::displayText(v);
}

// Folder numbers show whole ("1234/2026"): the widths given are minimums.
int larguraPasta(const QWidget* grade, int largura)
{
    // The width is the larger of the given width and the pixel width of the nine-character sample
    // plus 12; for example, a sample of 60 px turns a given 56 into 72, while a sample of 40 px
    // keeps 56.
    return qMax(largura, grade->fontMetrics().horizontalAdvance(QStringLiteral("0000/0000")) + 12);
}

// Columns of the search result, with the widths it shows them in.
QList<GridColumn> colunasPesquisa(const QWidget* grade)
{
    // The order here is the grid's column order. The seven leading columns carry widths and true;
    // the rest carry -1 and false. Only CodCid has a title of its own.
    return {
        {QStringLiteral("Pasta"), {}, larguraPasta(grade, 56), true},
        {QStringLiteral("Data de Abertura"), {}, 64, true},
        {QStringLiteral("Emissora"), {}, 140, true},
        {QStringLiteral("Freq/Canal"), {}, 56, true},
        {QStringLiteral("Endereço"), {}, 180, true},
        {QStringLiteral("Bairro"), {}, 140, true},
        {QStringLiteral("Cidade"), {}, 100, true},
        {QStringLiteral("CodCid"), QStringLiteral("Código"), -1, false},
        {QStringLiteral("Contador"), {}, -1, false},
        {QStringLiteral("Nº de Lacre"), {}, -1, false},
        {QStringLiteral("Critérios"), {}, -1, false},
        {QStringLiteral("Potência"), {}, -1, false},
        {QStringLiteral("Cep"), {}, -1, false},
        {QStringLiteral("Fone"), {}, -1, false},
        {QStringLiteral("Tipo"), {}, -1, false},
        {QStringLiteral("Ação Judicial"), {}, -1, false},
        {QStringLiteral("Deslacre"), {}, -1, false},
        {QStringLiteral("Histórico"), {}, -1, false},
        {QStringLiteral("Movimentado Para"), {}, -1, false},
        {QStringLiteral("Fabricante"), {}, -1, false},
        {QStringLiteral("Situacao"), {}, -1, false},
    };
}

} // namespace

// ==================================================================== creation

TFrm_Cad_Cla::TFrm_Cad_Cla(AppContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_dm(ctx.dm())
{
    // The busy cursor stays on for the whole construction and goes back to normal only at its last
    // line.
    usar("Ampuleta");
    setObjectName(QStringLiteral("Frm_Cad_Cla"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // criaMenu creates MainMenu, so it must run before setMenuBar puts that menu above the tabs.
    criaMenu();
    root->setMenuBar(MainMenu);

    // The page "Cadastro" is added first, and many methods switch to it with setCurrentIndex(0); a
    // tab inserted before it would send them all to another page.
    Pag_Control = new QTabWidget(this);
    Pag_Control->setObjectName(QStringLiteral("Pag_Control"));
    PagDados = new QWidget;
    PagDados->setObjectName(QStringLiteral("PagDados"));
    Pag_His = new QWidget;
    Pag_His->setObjectName(QStringLiteral("Pag_His"));
    Pag_LG = new QWidget;
    Pag_LG->setObjectName(QStringLiteral("Pag_LG"));
    PagPesquisa = new QWidget;
    PagPesquisa->setObjectName(QStringLiteral("PagPesquisa"));
    H_Fiscalizada = new QWidget;
    H_Fiscalizada->setObjectName(QStringLiteral("H_Fiscalizada"));
    Pag_Control->addTab(PagDados, QStringLiteral("Cadastro"));
    Pag_Control->addTab(Pag_His, QStringLiteral("Histórico"));
    Pag_Control->addTab(Pag_LG, QStringLiteral("Lista Geral"));
    Pag_Control->addTab(PagPesquisa, QStringLiteral("Pesquisa"));
    Pag_Control->addTab(H_Fiscalizada, QStringLiteral("Histórico das Fiscalizações"));
    root->addWidget(Pag_Control);

    // The builders fill the page widgets created above. They must also create Painel_Dados and
    // Painel_His before the loop below installs the filter on them.
    criaPaginaCadastro();
    criaPaginaHistorico();
    criaPaginaLista();
    criaPaginaPesquisa();
    criaPaginaFiscalizadas();
    // The filter lets eventFilter give these panels their popup and redo the layout when they are
    // resized.
    for (QWidget* w : {Painel_Dados, Painel_His})
        w->installEventFilter(this);

    // The lists and grids over the data module's data sets.
    if (m_dm) {
        // The city list is keyed by CodCid; carregaPasta sets a case's code on it to get the city
        // name shown.
        DBL_Cid->setList(m_dm->QCid, QStringLiteral("CodCid"), QStringLiteral("Município"));
        DBLFab->setList(m_dm->QFab, QStringLiteral("CodFab"), QStringLiteral("Fabricante"));
        // LGeral and DBLoc share QUlvex, so a row chosen in either list is the case that
        // "Cadastro" loads, and the navigator moves on that same data set.
        LGeral->setDataset(m_dm->QUlvex);
        DBLoc->setDataset(m_dm->QUlvex);
        DBGrid2->setDataset(m_dm->Ds_Fiscalizadas);
    }
    LGeral->setColumns({
        {QStringLiteral("Contador"), {}, -1, false},
        {QStringLiteral("Pasta"), {}, larguraPasta(LGeral, 50), true},
        {QStringLiteral("Data de Abertura"), {}, 90, true},
        {QStringLiteral("Nº de Lacre"), {}, 100, true},
        {QStringLiteral("Critérios"), {}, -1, false},
        {QStringLiteral("Emissora"), {}, 200, true},
        {QStringLiteral("Freq/Canal"), {}, -1, true},
        {QStringLiteral("Potência"), {}, 50, true},
        {QStringLiteral("Endereço"), {}, 200, true},
        {QStringLiteral("Cep"), {}, -1, false},
        {QStringLiteral("Bairro"), {}, 100, true},
        {QStringLiteral("Fone"), {}, -1, false},
        {QStringLiteral("Tipo"), {}, -1, false},
        {QStringLiteral("Cidade"), {}, 100, true},
        {QStringLiteral("Ação Judicial"), {}, -1, false},
        {QStringLiteral("Deslacre"), {}, -1, false},
        {QStringLiteral("Histórico"), {}, -1, false},
        {QStringLiteral("Movimentado Para"), {}, 100, true},
        {QStringLiteral("Fabricante"), {}, -1, false},
    });
    DBGrid2->setColumns({
        {QStringLiteral("Código"), {}, 30, true},
        {QStringLiteral("PASTA ULVEX"), QStringLiteral("PASTA"), 60, true},
        {QStringLiteral("NOME DA ENTIDADE"), {}, 150, true},
        {QStringLiteral("FREQUÊNCIA"), {}, 50, true},
        {QStringLiteral("ENDEREÇO"), {}, 150, true},
        {QStringLiteral("CIDADE"), {}, 100, true},
        {QStringLiteral("Data"), {}, 80, true},
        {QStringLiteral("ATIVIDADE"), {}, 50, true},
        {QStringLiteral("MISSÃO"), {}, 80, true},
        {QStringLiteral("CPF_CNPJ DA ENTIDADE"), {}, 80, true},
        {QStringLiteral("SERVIÇO"), {}, 80, true},
        {QStringLiteral("POTÊNCIA"), {}, 50, true},
        {QStringLiteral("FISCAIS"), {}, 80, true},
        {QStringLiteral("REPRESENTANTE"), {}, 150, true},
        {QStringLiteral("CPF REPRESENTANTE"), {}, 80, true},
        {QStringLiteral("ENDEREÇO REPRESENTANTE"), {}, 150, true},
        {QStringLiteral("OBSERVAÇÃO"), {}, -1, false},
        {QStringLiteral("DENÚNCIA/OFÍCIO"), {}, 80, true},
        {QStringLiteral("REGIÃO"), {}, 80, true},
        {QStringLiteral("I_AERONALTICA"), {}, 40, true},
        {QStringLiteral("FISCAL A"), {}, 60, true},
        {QStringLiteral("FISCAL B"), {}, 60, true},
    });
    // The search grid's Pasta width is measured with DBLoc's own font.
    DBLoc->setColumns(colunasPesquisa(DBLoc));
    instalaGrades();

    // The list pages follow the user's choice of row.
    connect(LGeral, &DBGrid::clicked, this, &TFrm_Cad_Cla::LGeralCellClick);
    connect(DBLoc, &DBGrid::clicked, this, &TFrm_Cad_Cla::DBLocCellClick);
    connect(LGeral, &DBGrid::doubleClicked, this, [this] { Pag_Control->setCurrentIndex(0); });
    // Before switching to "Cadastro", the search grid's current folder goes into Pasta_Atual;
    // without a data module an empty text goes there.
    connect(DBLoc, &DBGrid::doubleClicked, this, [this] {
        m_ctx.shared().Pasta_Atual = m_dm ? m_dm->QUlvex->text(QStringLiteral("Pasta")) : QString();
        Pag_Control->setCurrentIndex(0);
    });
    connect(LGeral, &DBGrid::titleClicked, this, &TFrm_Cad_Cla::LGeralTitleClick);
    connect(DBLoc, &DBGrid::titleClicked, this, &TFrm_Cad_Cla::DBLocTitleClick);
    LGeral->installEventFilter(this);
    DBLoc->installEventFilter(this);

    // Navigation, layouts and keys: the shared navigator.
    m_nav = new RecordNavigator(this);
    if (m_dm)
        m_nav->setDataset(m_dm->QUlvex);
    // The SP_*Click methods below make the same moves, so the toolbar buttons and direct calls
    // reach the same rows.
    m_nav->bindMove(SP_F, RecordNavigator::Move::Prior);
    m_nav->bindMove(SP_P, RecordNavigator::Move::First);
    m_nav->bindMove(SP_N, RecordNavigator::Move::Last);
    m_nav->bindMove(SP_L, RecordNavigator::Move::Next);
    m_nav->setAfterMove([this] {
        limpaCampos();
        carregaPasta();
    });
    // These are the panels the navigator switches between browseLayout and editLayout, which
    // layoutNavegacao and layoutEdicao call.
    m_nav->setPanels({Painel_Nav, Painel_OK, Painel_Dados, true});
    connect(B_Ins, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_InsClick);
    connect(B_Alt, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_AltClick);
    connect(B_Conf, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_ConfClick);
    connect(B_Cancel, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_CancelClick);
    connect(B_Del, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_DelClick);
    connect(B_Loc, &QPushButton::clicked, this, &TFrm_Cad_Cla::B_LocClick);
    connect(BtnLocPasta, &QPushButton::clicked, this, &TFrm_Cad_Cla::BtnLocPastaClick);
    connect(BtnFiltrar, &QPushButton::clicked, this, &TFrm_Cad_Cla::BtnFiltrarClick);
    connect(BtnRefreh, &QPushButton::clicked, this, &TFrm_Cad_Cla::BtnRefrehClick);
    connect(BtnFechar, &QPushButton::clicked, this, &TFrm_Cad_Cla::BtnFecharClick);
    connect(B_sai, &QPushButton::clicked, this, &TFrm_Cad_Cla::sair);
    connect(Sair1, &QAction::triggered, this, &TFrm_Cad_Cla::sair);
    connect(Pag_Control, &QTabWidget::currentChanged, this, &TFrm_Cad_Cla::paginaMudou);

    // The change marks are installed before the keys and commands. The filter it puts on each edit
    // control is what lets focus-out and key events reach eventFilter.
    instalaMarcas();
    {
        // Insert and Delete only where the button itself could be pressed
        // (browsing, with the right); Esc cancels an entry, else closes.
        RecordNavigator::Keys keys;
        keys.insert = B_Ins;
        keys.change = B_Alt;
        keys.editing = Painel_Dados;
        keys.onInsert = [this] { B_InsClick(); };
        keys.onChange = [this] { B_AltClick(); };
        keys.onCancel = [this] { B_CancelClick(); };
        keys.onClose = [this] { close(); };
        m_nav->setKeys(std::move(keys));
    }
    // Print, file and editing commands, the field popup, the other menus.
    instalaComandos();

    // Creation steps.
    ordemAtual = QStringLiteral("Contador");
    // A value of -1 means no counter has been saved yet; the two search buttons overwrite it with
    // the counter of the row they end on.
    contadorSalvo = -1;
    // The mode lives in B_Conf's "tag" property. It must be set before layoutNavegacao or anything
    // else calls modo().
    B_Conf->setProperty("tag", int(Navegacao));
    layoutNavegacao();
    Pag_Control->setCurrentIndex(0);
    BtnFechar->hide();
    LReg->clear();
    LReg_p->clear();
    // The criteria must be read before any case loads, because selecionaCriterio and
    // definicaoCriterio look only at the combo and list filled here.
    carregaCriterios();
    m_ctx.shared().Cadastro_Aberto = true;
    // The data module keeps a pointer to this window; fecha and the destructor clear it only while
    // it still points here.
    if (m_dm)
        m_dm->setJanelaCadastro(this);
    m_ctx.registerWindow(QStringLiteral("TFrm_Cad_Cla"), this);
    attachRights(m_ctx, this, QStringLiteral("Frm_Cad_Cla"), naDisabled);
    // A log-off waits for no answer: from it until the next login the window
    // closes without asking, and a question it has open goes away.
    if (TUserControl* acesso = m_ctx.access()) {
        // While m_semPergunta is set, closeEvent and podeSair close without asking; any question
        // already open is rejected by fechaDialogos.
        connect(acesso, &TUserControl::loggedOff, this, [this] {
            m_semPergunta = true;
            fechaDialogos();
        });
        connect(acesso, &TUserControl::loginSucess, this, [this] { m_semPergunta = false; });
    }

    // The menu bar's height is added to 513, so the area below the menu keeps that height whatever
    // the menu's font.
    resize(790, 513 + MainMenu->sizeHint().height());
    usar("Normal");
}

// The registration is cleared only when the data module still points at this window, so a newer
// window's registration survives this one's deletion.
TFrm_Cad_Cla::~TFrm_Cad_Cla()
{
    if (m_dm && m_dm->janelaCadastro() == this)
        m_dm->setJanelaCadastro(nullptr);
    m_ctx.unregisterWindow(QStringLiteral("TFrm_Cad_Cla"), this);
}

// Runs the window modally. The object is freed by the explicit delete after exec returns, not by
// closing, so delete-on-close is turned off.
void TFrm_Cad_Cla::executar(AppContext& ctx, QWidget* parent)
{
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    auto* janela = new TFrm_Cad_Cla(ctx, parent);
    janela->setAttribute(Qt::WA_DeleteOnClose, false);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    janela->exec();
    delete janela;
}

void TFrm_Cad_Cla::usar(const char* cursor) const
{
    // Callers pass literal cursor names, read here as Latin-1.
    UFunction::Muda_Cursor(QString::fromLatin1(cursor));
}

TFrm_Cad_Cla::Modo TFrm_Cad_Cla::modo() const
{
    // Reads back the mode that setModo and the constructor store in B_Conf's tag.
    return Modo(B_Conf->property("tag").toInt());
}

// The combo gets each definition and m_codigosCriterio gets the code at the same index, so index i
// of one matches index i of the other. A missing or closed data set leaves both empty. The loop
// runs recordCount times from the first row and leaves Q_Crit past its last row.
void TFrm_Cad_Cla::carregaCriterios()
{
    CBcrit->clear();
    m_codigosCriterio.clear();
    Dataset* q = m_dm ? m_dm->Q_Crit : nullptr;
    if (!q || !q->isOpen())
        return;
    q->first();
    const qint64 n = q->recordCount();
    for (qint64 i = 0; i < n; ++i) {
        CBcrit->addItem(q->text(QStringLiteral("Definição")));
        m_codigosCriterio << q->text(QStringLiteral("Critérios"));
        q->next();
    }
}

// ==================================================================== events

void TFrm_Cad_Cla::showEvent(QShowEvent* event)
{
    // Only the first show does the work below; later show events just reach the base class.
    QDialog::showEvent(event);
    if (m_mostrado)
        return;
    m_mostrado = true;
    usar("Ampuleta");
    // The previous screen name is kept so that fecha can restore it. It is not overwritten when
    // the shared value already names this window.
    if (m_ctx.shared().Tela_Ativa != QLatin1String(kTela))
        m_telaAnterior = m_ctx.shared().Tela_Ativa;
    m_ctx.shared().Tela_Ativa = QString::fromLatin1(kTela);
    setPanelColor(Painel_Dados,
                  colorFromBgr(m_ctx.config().colour(QStringLiteral("Frm_Cad_Cla_Painel_Dados"))));

    // The search panel starts hidden and disabled; only mostraPesquisa brings it back.
    P_Loc->setEnabled(false);
    P_Loc->hide();
    limpaCampos();
    carregaPasta();

    layoutNavegacao();
    Novo1->setEnabled(false);
    Pag_Control->setCurrentIndex(0);
    ajustaLayout();
    posicionaConfirmacao();
    BtnFechar->hide();
    // A file named when the program started is loaded into the history.
    const QString inicial = m_ctx.startFile();
    // A start file is loaded only when its path names an existing regular file.
    if (!inicial.isEmpty() && QFileInfo(inicial).isFile())
        abreArquivoHistorico(inicial);
    // The second status panel reads "Modificado" while the history document has unsaved edits.
    StatusPanel[1]->setText(MHis->isModified() ? QStringLiteral("Modificado") : QString());
    usar("Normal");
}

bool TFrm_Cad_Cla::podeSair()
{
    // While browsing there is nothing unsaved, so the window may close without a question.
    if (modo() == Navegacao)
        return true;
    // Yes is the default button and Cancel the escape answer, so Esc keeps the window open.
    const DialogService::Button resposta = m_ctx.dialogs().question(
        this, QString::fromLatin1(kTituloAplicacao),
        QStringLiteral("Os dados desta Pasta ainda não foram gravados.") + QLatin1Char('\r')
            + QStringLiteral("Deseja gravá-los antes de sair?"),
        DialogService::Yes | DialogService::No | DialogService::Cancel, DialogService::Yes, DialogService::Cancel);
    // The question is modal, and a log-off may reject it while it is open; the flags are therefore
    // checked again after it returns, before its answer is used.
    if (m_fechado || m_semPergunta)
        return false; // a log-off came meanwhile: it decides what happens to the window
    switch (resposta) {
    case DialogService::Yes:
        B_ConfClick();
        // B_ConfClick may refuse to save; in that case the mode stays off browse and false keeps
        // the window open.
        return modo() == Navegacao; // a refused save keeps the window open on the input
    case DialogService::No:
        B_CancelClick();
        return true;
    default:
        return false;
    }
}

void TFrm_Cad_Cla::sair()
{
    if (podeSair())
        close();
}

// accept() and reject() arrive here without passing through closeEvent, so fecha runs here as
// well. Its m_fechado guard makes the second call do nothing.
void TFrm_Cad_Cla::done(int r)
{
    // Ended by the program (reject()): no question.
    fecha();
    QDialog::done(r);
}

void TFrm_Cad_Cla::closeEvent(QCloseEvent* event)
{
    // The close box asks, as "Sair" does, when a case is being entered or
    // changed; during a log-off nothing waits for an answer.
    if (!m_fechado && !m_semPergunta && !podeSair()) {
        event->ignore();
        return;
    }
    // fecha is guarded by m_fechado, so the body runs once whether the window ends through this
    // path, through done, or both.
    fecha();
    QDialog::closeEvent(event);
}

void TFrm_Cad_Cla::fechaDialogos()
{
    // A question or a date dialog open over the window.
    for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (d->isVisible())
            d->reject();
    }
}

// The steps run in this order: open dialogs go first, then the flag is set so no question is asked
// again, then the shared screen name and the open-window flag are restored, and the data module's
// link is released. Closing QUlvex makes the next opening reload the list in the window's order,
// through step 2 of carregaPasta.
void TFrm_Cad_Cla::fecha()
{
    if (m_fechado)
        return;
    fechaDialogos();
    usar("Ampuleta");
    m_fechado = true;
    if (!m_telaAnterior.isEmpty())
        m_ctx.shared().Tela_Ativa = m_telaAnterior;
    m_ctx.shared().Cadastro_Aberto = false;
    if (m_dm) {
        if (m_dm->janelaCadastro() == this)
            m_dm->setJanelaCadastro(nullptr);
        // The next opening starts on the whole list; the inspected entities
        // go back to their own statement.
        m_dm->QUlvex->close();
        m_dm->Ds_Fiscalizadas->close();
        // The parameters are cleared before the statement is replaced, so no value left from a
        // narrower statement reaches the new one.
        m_dm->Ds_Fiscalizadas->clearParams();
        m_dm->Ds_Fiscalizadas->setCommandText(QStringLiteral("select * from [Entidades Fiscalizadas]"));
        m_dm->Ds_Fiscalizadas->open();
    }
    usar("Normal");
}

void TFrm_Cad_Cla::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The layout is adjusted after the base class has applied the new size.
    ajustaLayout();
}

void TFrm_Cad_Cla::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // An activation that arrives after the window was closed changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !m_fechado) {
        const QString tela = QString::fromLatin1(kTela);
        if (m_ctx.shared().Tela_Ativa != tela) {
            m_telaAnterior = m_ctx.shared().Tela_Ativa;
            m_ctx.shared().Tela_Ativa = tela;
        }
    }
}

bool TFrm_Cad_Cla::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        // The data panel carries the main window's popup (panel colours,
        // fonts), while browsing too: the panel's own controls are disabled
        // then and pass the click on to it. Enabled, they give the field popup.
        if (watched == Painel_Dados) {
            // The popup is fetched by name from the context; when there is none, the event goes on
            // to the default handling.
            if (auto* pm1 = m_ctx.window<QMenu>(QStringLiteral("PM1"))) {
                pm1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
        }
        break;
    case QEvent::Resize:
        // Only these four panels trigger a new layout; a resize of any other watched widget passes
        // through.
        if (watched == Painel_Dados || watched == Painel_His || watched == PainelHis
            || watched == Painel_Pesq)
            ajustaLayout();
        break;
    case QEvent::FocusOut: {
        auto* fe = static_cast<QFocusEvent*>(event);
        // Focus lost to a popup, such as a combo's drop-down, is not leaving the control, and
        // focus changes during a load mark nothing.
        if (fe->reason() != Qt::PopupFocusReason && !m_carregando)
            saiuDoControle(qobject_cast<QWidget*>(watched));
        break;
    }
    case QEvent::FocusIn: {
        // Entering a grid, not the focus coming back with the window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // The watched object is compared with each of the seven grids that grade returns, and
        // gradeEntrou is told the number of the one that matched.
        for (int n = 1; n <= 7; ++n) {
            if (watched == grade(n))
                gradeEntrou(n);
        }
        break;
    }
    case QEvent::ShortcutOverride:
        // The field popup's keys win over the main menu's in its controls.
        if (auto* campo = qobject_cast<QWidget*>(watched); carregaMED(campo)
            && teclaMED(campo, static_cast<QKeyEvent*>(event), false)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (auto* campo = qobject_cast<QWidget*>(watched); carregaMED(campo)
            && teclaMED(campo, static_cast<QKeyEvent*>(event), true))
            return true;
        break;
    case QEvent::KeyRelease: {
        // Moving through a list with the keys shows the case as a click does.
        auto* ke = static_cast<QKeyEvent*>(event);
        switch (ke->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (watched == LGeral)
                LGeralCellClick();
            else if (watched == DBLoc)
                DBLocCellClick();
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_Cad_Cla::paginaMudou(int index)
{
    // The file, edit and language menus are shown only on "Cadastro". The history grids are loaded
    // on the first visit to their page after they have been flagged as pending, and ligaGrades is
    // told whether that page is now current.
    const bool cadastro = index == 0;
    Arquivo1->menuAction()->setVisible(cadastro);
    Editar1->menuAction()->setVisible(cadastro);
    Linguagem1->menuAction()->setVisible(cadastro);
    if (Pag_Control->widget(index) == Pag_His && m_gradesPendentes)
        carregaGrades();
    ligaGrades(Pag_Control->widget(index) == Pag_His);
    if (Pag_Control->widget(index) == H_Fiscalizada) {
        usar("Ampuleta");
        historicoFiscalizacoes();
        usar("Normal");
    }
}

// ==================================================================== layouts

void TFrm_Cad_Cla::layoutNavegacao()
{
    // This is the reverse of layoutEdicao: the read-only edits show the city and manufacturer,
    // while the lookup combos are hidden.
    m_nav->browseLayout();
    Painel_Dados->show();
    E_Cid->show();
    E_Fab->show();
    DBL_Cid->hide();
    DBLFab->hide();
    Novo1->setEnabled(false);
    InserirData1->setEnabled(true);
    AlterarData1->setEnabled(true);
    // The lists move the case shown only while browsing.
    LGeral->setEnabled(true);
    DBLoc->setEnabled(true);
}

void TFrm_Cad_Cla::reabreListas()
{
    // The city and manufacturer lists are shared: another window may have
    // left them on a search. A case is entered or changed on the whole lists.
    if (!m_dm)
        return;
    // The previous flag is restored rather than cleared, because a caller may itself be in the
    // middle of a load; while the flag is set, the refilled lists mark no control.
    const bool carregando = m_carregando;
    m_carregando = true;
    m_dm->Abre_Municipios();
    m_dm->Abre_Consulta(QStringLiteral("select * from Fabricante"), m_dm->QFab);
    m_carregando = carregando;
}

void TFrm_Cad_Cla::layoutEdicao()
{
    // The lists are reopened before the lookup combos appear, so they offer every city and
    // manufacturer.
    reabreListas();
    m_nav->editLayout();
    Painel_Dados->show();
    Novo1->setEnabled(true);
    // The related records of a new case wait until it has its folder.
    InserirData1->setEnabled(modo() != Inclusao);
    AlterarData1->setEnabled(modo() != Inclusao);
    E_Fab->hide();
    E_Cid->hide();
    DBLFab->show();
    DBL_Cid->show();
    LGeral->setEnabled(false);
    DBLoc->setEnabled(false);
    Pag_Control->setCurrentIndex(0);
    posicionaConfirmacao();
}

void TFrm_Cad_Cla::atualizaContadores()
{
    Dataset* q = m_dm ? m_dm->QUlvex : nullptr;
    // A closed or missing list counts 0, and then the current row is 0 as well.
    const qint64 total = q && q->isOpen() ? q->recordCount() : 0;
    const qint64 atual = total > 0 ? q->recNo() : 0;
    const QString t = UFunction::Conta_Registros(atual, total);
    // The counters' panels keep their sizes as minimums: the text shows whole.
    for (const auto& [rotulo, painelContador, minimo] :
         {std::tuple{LReg, PQuant, 84}, std::tuple{LRegLG, PQuant1, 110}, std::tuple{LReg_p, PQuant2, 110}}) {
        rotulo->setText(t);
        // Each panel takes the wider of its minimum and the text plus 14 pixels; for a 90-pixel
        // text, PQuant gets 104 and PQuant1 and PQuant2 keep 110.
        const int precisa = rotulo->fontMetrics().horizontalAdvance(t) + 14;
        painelContador->setFixedWidth(qMax(minimo, precisa));
    }
}

void TFrm_Cad_Cla::setCorFiltrar(bool vermelho)
{
    QPalette pal = BtnFiltrar->palette();
    // When the flag is off, the text colour comes back from the application palette. The
    // "corVermelha" property records which state the button is in.
    pal.setColor(QPalette::ButtonText, vermelho ? colorFromBgr(kVermelho)
                                                : QApplication::palette().color(QPalette::ButtonText));
    BtnFiltrar->setPalette(pal);
    BtnFiltrar->setProperty("corVermelha", vermelho);
}

void TFrm_Cad_Cla::setCorQuantidade(bool vermelho)
{
    for (QFrame* f : {PQuant, PQuant1, PQuant2}) {
        QPalette pal = f->palette();
        // The count panels are set the same way on their Window role; off, they take the
        // application's Button colour.
        pal.setColor(QPalette::Window, vermelho ? colorFromBgr(kVermelho)
                                                : QApplication::palette().color(QPalette::Button));
        f->setPalette(pal);
        f->setProperty("corVermelha", vermelho);
    }
}

// ==================================================================== loading

void TFrm_Cad_Cla::limpaCampos()
{
    usar("Ampuleta");
    // Clearing the fields raises the loading flag, so no clear counts as a change. The saved flag
    // is put back afterwards, because carregaPasta may already have raised it.
    const bool carregando = m_carregando;
    m_carregando = true;
    for (QLineEdit* e : {E_Nome, E_Freq, E_Canal, E_Pot, E_End, E_Bairro, E_Cep, E_Fone, E_Lacre,
                         E_Fab, E_Mov})
        e->clear();
    E_Cid->setEditText(QString());
    MHis->clear();
    MHis->document()->setModified(false);
    // The pickers are cleared with the fields: a case without a date shows none.
    for (QDateEdit* d : {Dt_Ini, Dt_Vis})
        d->setDate(d->minimumDate());
    m_carregando = carregando;
    // The marks are removed only from these controls. The others are left for zeraAlteracoes,
    // which carregaPasta calls after it has loaded the new case.
    for (const QWidget* w : {static_cast<QWidget*>(MHis), static_cast<QWidget*>(Lac),
                             static_cast<QWidget*>(AJ), static_cast<QWidget*>(CBcrit),
                             static_cast<QWidget*>(Sit), static_cast<QWidget*>(DBL_Cid),
                             static_cast<QWidget*>(DBLFab)})
        desmarca(w);
    usar("Normal");
}

QVariant TFrm_Cad_Cla::valorDoCaso(const QString& coluna) const
{
    // Names are matched case-folded through the index that carregaPasta builds. An unknown column
    // gives an invalid QVariant, which texto turns into whatever displayText gives for it.
    const auto it = m_indiceCaso.constFind(coluna.toCaseFolded());
    return it == m_indiceCaso.cend() ? QVariant() : m_caso.value(*it);
}

QString TFrm_Cad_Cla::definicaoCriterio(const QVariant& codigo)
{
    // The criteria are few and read once with the window: their definitions
    // are looked up here rather than in the database for every case.
    const QString t = texto(codigo);
    if (t.isEmpty())
        return {};
    // The codes are looked up in the list kept parallel to the combo, so an empty or unknown code
    // gives an empty definition.
    const int i = int(m_codigosCriterio.indexOf(t));
    return i >= 0 ? CBcrit->itemText(i) : QString();
}

void TFrm_Cad_Cla::selecionaCriterio(const QVariant& codigo)
{
    // The items one after the other from the first; with no match the last stays chosen.
    const QString definicao = definicaoCriterio(codigo);
    for (int i = 0; i < CBcrit->count(); ++i) {
        // setCurrentIndex does not emit activated, the signal instalaMarcas connects to, so
        // walking the items marks nothing.
        CBcrit->setCurrentIndex(i);
        if (CBcrit->itemText(i) == definicao)
            break;
    }
}

QString TFrm_Cad_Cla::codigoCriterio(const QString& definicao) const
{
    const int i = CBcrit->findText(definicao, Qt::MatchExactly);
    // Finds the definition in the combo and returns the code at the same index. The size check
    // covers a combo that holds more items than there are codes.
    return i >= 0 && i < m_codigosCriterio.size() ? m_codigosCriterio.at(i) : QString();
}

void TFrm_Cad_Cla::reabreCadastro()
{
    if (m_dm)
        m_dm->Ordena_Cadastro(QString::fromLatin1(kTabela), ordemAtual);
}

// An empty folder, or a missing or closed list, finds nothing. The indexed lookup is tried first,
// and the row-by-row locate runs only when it fails.
bool TFrm_Cad_Cla::localizaPasta(const QString& pasta)
{
    Dataset* q = m_dm ? m_dm->QUlvex : nullptr;
    if (!q || !q->isOpen() || pasta.isEmpty())
        return false;
    if (localizaPastaPeloIndice(pasta))
        return true;
    return q->locate(QStringLiteral("Pasta"), pasta);
}

bool TFrm_Cad_Cla::listaPorContador() const
{
    // The caller must have checked m_dm. The result is true only while the list is browsing, a
    // database is present, and the statement, with its spaces collapsed and case ignored, is the
    // whole table either unordered or ordered by Contador.
    Dataset* q = m_dm->QUlvex;
    if (q->state() != DatasetState::Browse || !m_dm->database())
        return false;
    const QString tabela = QStringLiteral("SELECT * FROM [") + QString::fromLatin1(kTabela) + QLatin1Char(']');
    const QString comando = q->commandText().simplified();
    return comando.compare(tabela, Qt::CaseInsensitive) == 0
        || comando.compare(tabela + QStringLiteral(" order by Contador"), Qt::CaseInsensitive) == 0;
}

bool TFrm_Cad_Cla::vaiParaContadorPeloIndice(qint64 contador)
{
    // The case's place is the number of cases before it in `Contador` order,
    // or the list's length less the cases after it, whichever side is the
    // shorter: a range of the counter's own index, not the cases' rows.
    sql::Database* db = m_dm->database();
    Dataset* q = m_dm->QUlvex;
    const QString tabela = QString::fromLatin1(kTabela);
    sql::ResultSet maior;
    if (!db->query(QStringLiteral("SELECT Max(Contador) FROM [") + tabela + QLatin1Char(']'), {}, &maior)
        || maior.isEmpty())
        return false;
    // The side is chosen against half of the highest counter. For example, with a maximum of 1000,
    // counter 700 counts the 120 cases after it, so a list of 900 rows gives row 780; counter 300
    // counts the 250 before it, giving row 251.
    const bool contaDepois = contador > maior.value(0, 0).toLongLong() / 2;
    sql::ResultSet conta;
    if (!db->query(QStringLiteral("SELECT Count(*) FROM [") + tabela + QStringLiteral("] WHERE Contador ")
                       + (contaDepois ? QStringLiteral("> ") : QStringLiteral("< ")) + QString::number(contador),
                   {}, &conta)
        || conta.isEmpty())
        return false;
    const qint64 n = conta.value(0, 0).toLongLong();
    // recNo counts from 1, which is why the count of earlier cases gets 1 added.
    const qint64 linha = contaDepois ? q->recordCount() - n : n + 1;
    const qint64 onde = q->recNo();
    // The row reached must really hold the counter asked for; otherwise the list goes back to
    // where it was and the caller falls back to locate.
    if (q->setRecNo(linha) && q->value(QStringLiteral("Contador")).toLongLong() == contador)
        return true;
    q->setRecNo(onde);
    return false;
}

bool TFrm_Cad_Cla::localizaPastaPeloIndice(const QString& pasta)
{
    // On the whole list in `Contador` order (as it usually is): two indexed
    // lookups instead of reading the list down to the case. In any other
    // list, or when the place does not hold the case (the list read before
    // another workstation's change), the list is searched row by row.
    if (!listaPorContador())
        return false;
    sql::ResultSet rs;
    // With several cases in one folder, Min(Contador) picks the earliest. A folder that is not in
    // the table gives null, and the caller then searches row by row.
    if (!m_dm->database()->query(QStringLiteral("SELECT Min(Contador) FROM [") + QString::fromLatin1(kTabela)
                                     + QStringLiteral("] WHERE Pasta = :pasta"),
                                 {{QStringLiteral("pasta"), pasta}}, &rs)
        || rs.isEmpty() || rs.value(0, 0).isNull())
        return false;
    return vaiParaContadorPeloIndice(rs.value(0, 0).toLongLong());
}

bool TFrm_Cad_Cla::localizaContador(qint64 contador)
{
    Dataset* q = m_dm ? m_dm->QUlvex : nullptr;
    if (!q || !q->isOpen() || contador < 0)
        return false;
    // When the current row already holds the counter, no query runs at all.
    if (!q->isEmpty() && q->value(QStringLiteral("Contador")).toLongLong() == contador)
        return true;
    if (listaPorContador() && vaiParaContadorPeloIndice(contador))
        return true;
    return q->locate(QStringLiteral("Contador"), contador);
}

bool TFrm_Cad_Cla::sincronizaCaso()
{
    // There is nothing to find without a data module, or while no case is loaded (counter -1).
    if (!m_dm || m_contadorCaso < 0)
        return false;
    if (localizaContador(m_contadorCaso))
        return true;
    // The list holds other rows (an empty search result, another order):
    // back to the whole list, on the case shown.
    usar("Sql");
    // The fallback reopens the list in the window's order and clears the filter state before it
    // searches again, so a failure here still leaves the whole list shown.
    reabreCadastro();
    semFiltro();
    const bool achou = localizaContador(m_contadorCaso);
    atualizaContadores();
    usar("Normal");
    return achou;
}

void TFrm_Cad_Cla::carregaPasta()
{
    if (!m_dm)
        return;
    Dataset* q = m_dm->QUlvex;
    SharedFields& s = m_ctx.shared();
    // The loading flag stays raised for the whole load, so no value set below counts as a user's
    // change.
    m_carregando = true;

    // 1. A folder asked for by another window.
    if (s.Ir_Para_Marcador) {
        s.Ir_Para_Marcador = false;
        if (!q->isOpen())
            reabreCadastro();
        if (q->isOpen()) {
            // The result is not checked: when the folder is not found, the row the list is already
            // on is the one shown.
            localizaPasta(s.Pasta_Atual);
        } else {
            m_ctx.fn().Mensagem(QStringLiteral("Ocorreu um Erro no Banco Favor Informar ao ")
                                + QLatin1Char('\r') + QStringLiteral("Administrador do Banco de Dados"));
            // The flag is lowered before BtnRefrehClick, which loads the first row.
            // Ir_Para_Marcador is already false by then, so that second load cannot come back to
            // this branch.
            m_carregando = false;
            BtnRefrehClick();
            return;
        }
    }
    // 2. A closed list is opened in the window's order.
    if (!q->isOpen()) {
        usar("Sql");
        reabreCadastro();
        usar("Normal");
    }
    usar("Sql");

    m_caso.clear();
    m_contadorCaso = -1;
    if (q->isOpen() && !q->isEmpty()) {
        const QList<sql::ColumnInfo>& colunas = q->columns();
        // The column index is rebuilt only when the names, compared position by position, differ
        // from the last list read.
        bool mesmas = colunas.size() == m_colunasCaso.size();
        for (qsizetype i = 0; mesmas && i < colunas.size(); ++i)
            mesmas = colunas.at(i).name == m_colunasCaso.at(i);
        if (!mesmas) {
            m_colunasCaso.clear();
            m_indiceCaso.clear();
            for (const sql::ColumnInfo& c : colunas) {
                // The first of two columns of one name, as a lookup by name finds.
                if (!m_indiceCaso.contains(c.name.toCaseFolded()))
                    m_indiceCaso.insert(c.name.toCaseFolded(), int(m_colunasCaso.size()));
                m_colunasCaso << c.name;
            }
        }
        m_caso.reserve(m_colunasCaso.size());
        // Every column of the current row is copied by position. m_caso was emptied above, so no
        // value from the previous case remains when the list is empty.
        for (int i = 0; i < m_colunasCaso.size(); ++i)
            m_caso.append(q->value(i));
        auto v = [this](const char16_t* coluna) { return valorDoCaso(QString::fromUtf16(coluna)); };
        auto t = [&v](const char16_t* coluna) { return texto(v(coluna)); };
        // The counter identifies the case shown; sincronizaCaso and mostraLinhaAtual compare the
        // list's row against it.
        m_contadorCaso = v(u"Contador").toLongLong();

        // 3.
        L_Cod->setText(t(u"Contador"));
        L_pasta->setText(t(u"Pasta"));
        const QDate abertura = comoData(v(u"Data de Abertura"));
        // An invalid date leaves Dt_Ini at the minimum date that limpaCampos set.
        if (abertura.isValid())
            Dt_Ini->setDate(abertura);
        // 4.
        E_Lacre->setText(t(u"Nº de Lacre").isEmpty() ? QStringLiteral("000000") : t(u"Nº de Lacre"));
        // 5.
        selecionaCriterio(v(u"Critérios"));
        // 6.
        E_Nome->setText(t(u"Emissora"));
        E_Freq->setText(t(u"Freq/Canal"));
        E_Pot->setText(t(u"Potência").isEmpty() ? QStringLiteral("NV") : t(u"Potência"));
        E_End->setText(t(u"Endereço"));
        E_Cep->setText(t(u"Cep").isEmpty() ? QStringLiteral("00.000-000") : t(u"Cep"));
        E_Bairro->setText(t(u"Bairro"));
        E_Fone->setText(t(u"Fone"));
        // 7.
        static const QStringList tipos = {QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("I"),
                                          QStringLiteral("O")};
        // The type letter's index in this list chooses the item; an empty or unknown letter gives
        // -1, which leaves no item selected.
        tip->setCurrentIndex(int(tipos.indexOf(t(u"Tipo"))));
        // 8. The city list holds every city: the name of the case's city code
        // comes from it; without a code (or a code without a city) the case's
        // own city text shows.
        const bool temCidade = DBL_Cid->setKeyValue(v(u"CodCid"));
        E_Cid->setEditText(temCidade ? DBL_Cid->currentText() : t(u"Cidade"));
        // 9.
        AJ->setChecked(v(u"Ação Judicial").toBool());
        Lac->setChecked(v(u"Deslacre").toBool());
        // 10.
        const QString mhis = q->hasField(QStringLiteral("Mhis")) ? t(u"Mhis") : QString();
        MHis->setPlainText(!mhis.isEmpty() ? mhis : t(u"Histórico"));
        // The history is marked unmodified after loading, so the textChanged handler sees later
        // edits as the user's.
        MHis->document()->setModified(false);
        // 11.
        E_Mov->setText(t(u"Movimentado Para"));
        E_Fab->setText(t(u"Fabricante").isEmpty() ? QStringLiteral("SEM IDENTIFICAÇÃO") : t(u"Fabricante"));
        DBLFab->setKeyValue(v(u"CodFab"));
        // 12. (the prior-inspection date once the related records are read)
        const QVariant situacao = v(u"Situacao");
        // A null value, or one outside the combo's range, gives -1 and no selection; for example,
        // 5 in a three-item combo.
        const int sit = situacao.isNull() ? -1 : situacao.toInt();
        Sit->setCurrentIndex(sit >= 0 && sit < Sit->count() ? sit : -1);
    } else {
        L_Cod->clear();
        L_pasta->clear();
    }
    // 13.
    carregaHistorico();
    if (m_contadorCaso >= 0)
        mostraDataVistoria();
    // 14.
    zeraAlteracoes();
    atualizaContadores();
    guardaExibido();
    m_carregando = false;
    usar("Normal");
}

// ==================================================================== navigation

void TFrm_Cad_Cla::SP_FClick()
{
    // Each arrow delegates to the navigator, which then runs the clear-and-load step set in the
    // constructor.
    m_nav->move(RecordNavigator::Move::Prior);
}

void TFrm_Cad_Cla::SP_PClick()
{
    m_nav->move(RecordNavigator::Move::First);
}

void TFrm_Cad_Cla::SP_NClick()
{
    m_nav->move(RecordNavigator::Move::Last);
}

void TFrm_Cad_Cla::SP_LClick()
{
    m_nav->move(RecordNavigator::Move::Next);
}

void TFrm_Cad_Cla::LGeralCellClick()
{
    // While a case is being entered or changed, a click in the list neither moves nor reloads
    // anything.
    if (modo() != Navegacao)
        return;
    atualizaContadores();
    limpaCampos();
    carregaPasta();
}

void TFrm_Cad_Cla::DBLocCellClick()
{
    if (modo() != Navegacao)
        return;
    atualizaContadores();
    // The request flag is cleared so carregaPasta shows the clicked row instead of searching for
    // Pasta_Atual.
    m_ctx.shared().Ir_Para_Marcador = false;
    limpaCampos();
    carregaPasta();
}

// ==================================================================== reload and searches

void TFrm_Cad_Cla::semFiltro()
{
    // Only the filter's display and state are reset here; the list itself is left as it is, and
    // the callers reopen it.
    P_Loc->hide();
    P_Loc->setEnabled(false);
    setCorQuantidade(false);
    emit m_ctx.statusMessage(3, QString());
    BtnFiltrar->setText(QStringLiteral("Filtrar"));
    setCorFiltrar(false);
    filtroAtivo = false;
    sqlFiltro.clear();
}

void TFrm_Cad_Cla::BtnRefrehClick()
{
    // The order matters: the list is reopened on its first row before the filter state is dropped
    // and that row is loaded.
    zeraAlteracoes();
    usar("Sql");
    reabreCadastro();
    if (m_dm && m_dm->QUlvex->isOpen())
        m_dm->QUlvex->first();
    semFiltro();
    usar("Ampuleta");
    limpaCampos();
    carregaPasta();
    usar("Normal");
}

void TFrm_Cad_Cla::B_LocClick()
{
    if (!m_dm)
        return;
    // An active filter is first dropped with a full refresh, so the new search runs on the whole
    // table.
    if (filtroAtivo)
        BtnRefrehClick();
    filtroAtivo = false;
    sqlFiltro.clear();

    const QString padrao = QStringLiteral("Informação a Ser Procurado");
    const QString resposta = m_ctx.dialogs().input(this, QStringLiteral("Localizar"),
                                                   QStringLiteral("Entre com Algum Dado da Rádio."), padrao);
    Dataset* q = m_dm->QUlvex;
    // An answer equal to the prompt's default text starts no search.
    if (resposta != padrao) {
        usar("Sql");
        QString procura = resposta;
        // Only the setting "0" passes the text through Padrao_Pesquisa; any other value searches
        // it as typed.
        if (m_ctx.config().PesquisaExata.trimmed() == QLatin1String("0"))
            procura = UFunction::Padrao_Pesquisa(procura);
        const bool achou = m_dm->Procura_Registros(QString::fromLatin1(kTabela), QStringLiteral("todos"), q,
                                                   nullptr, procura);
        if (achou) {
            usar("Ampuleta");
            // The statement that Procura_Registros left on the list is kept, so that
            // LGeralTitleClick can reorder the result.
            sqlFiltro = q->commandText();
            limpaCampos();
            carregaPasta();
            m_ctx.shared().Pasta_Atual = q->text(QStringLiteral("Pasta"));
            filtroAtivo = true;
            mostraPesquisa();
            usar("Normal");
        } else {
            usar("Normal");
            m_ctx.fn().Mensagem(QStringLiteral("Esta Aplicação não foi Encontrada."));
            atualizaContadores();
        }
    }
    // The counter is saved whether or not the search found anything: it is that of the row the
    // list is on now.
    if (q->isOpen() && !q->isEmpty())
        contadorSalvo = q->value(QStringLiteral("Contador")).toLongLong();
    usar("Normal");
}

void TFrm_Cad_Cla::BtnLocPastaClick()
{
    if (!m_dm)
        return;
    filtroAtivo = false;
    sqlFiltro.clear();
    const QString padrao = QStringLiteral("Número Da Pasta");
    const QString resposta = m_ctx.dialogs().input(
        this, QStringLiteral("Localizar"), QStringLiteral("Entre com Número da Pasta da Rádio."), padrao);
    if (resposta == padrao)
        return;
    usar("Sql");
    // The folder is trimmed before the search; when nothing is found, the current case stays on
    // screen.
    if (localizaPasta(resposta.trimmed())) {
        usar("Ampuleta");
        limpaCampos();
        carregaPasta();
    } else {
        usar("Normal");
        m_ctx.fn().Mensagem(QStringLiteral("Não Foi Possivel localizar Pasta"));
    }
    Dataset* q = m_dm->QUlvex;
    if (q->isOpen() && !q->isEmpty())
        contadorSalvo = q->value(QStringLiteral("Contador")).toLongLong();
    usar("Normal");
}

void TFrm_Cad_Cla::mostraPesquisa()
{
    // The data panel is disabled while a result is shown, so no case can be edited on a filtered
    // list, and the tag that filtroPronto reads goes to 0.
    P_Loc->setEnabled(true);
    P_Loc->show();
    setCorFiltrar(true);
    BtnFiltrar->setProperty("tag", 0);
    Painel_Dados->setEnabled(false);
    Novo1->setEnabled(false);
    Pag_Control->setCurrentWidget(PagPesquisa);
    BtnFechar->show();
    atualizaContadores();
}

void TFrm_Cad_Cla::BtnFecharClick()
{
    usar("Ampuleta");
    BtnFechar->hide();
    Pag_Control->setCurrentIndex(0);
    setCorFiltrar(false);
    // The current folder is kept before BtnRefrehClick reopens the list on its first row, then
    // searched for again in the whole list; if it is not found, the first row stays.
    if (m_dm)
        m_ctx.shared().Pasta_Atual = m_dm->QUlvex->text(QStringLiteral("Pasta"));
    BtnRefrehClick();
    if (localizaPasta(m_ctx.shared().Pasta_Atual)) {
        limpaCampos();
        carregaPasta();
    }
    usar("Normal");
}

// ==================================================================== search window hand-off

void TFrm_Cad_Cla::setSearchOpener(SearchOpener opener)
{
    // The opener is replaced for every window of this class, not only this one.
    searchOpener() = std::move(opener);
}

int TFrm_Cad_Cla::filtroPronto() const
{
    // The tag is 0 from the moment a search starts until one of the search-result methods below
    // sets it back to 1.
    return BtnFiltrar->property("tag").toInt();
}

void TFrm_Cad_Cla::BtnFiltrarClick()
{
    if (!searchOpener())
        return; // the search window is not part of this program yet
    // The window is prepared for a result before the opener runs: old statement gone, search panel
    // hidden, editing locked, close button shown.
    sqlFiltro.clear();
    P_Loc->hide();
    P_Loc->setEnabled(false);
    BtnFiltrar->setProperty("tag", 0);
    Painel_Dados->setEnabled(false);
    Novo1->setEnabled(false);
    setCorFiltrar(true);
    Pag_Control->setCurrentIndex(0);
    BtnFechar->show();
    // The search is told which table to search through the shared fields; DBLocTitleClick reads
    // the same fields back to reorder.
    m_ctx.shared().Tabela_Pesquisa = QString::fromLatin1(kTabela);
    searchOpener()(*this);
}

void TFrm_Cad_Cla::filtroEncontrado(const QString& selecao)
{
    emit m_ctx.statusMessage(3, QStringLiteral("Você esta usado FILTRO"));
    // The selection is kept as the filter statement that title clicks append their order to; the
    // count panels are coloured after the row is loaded.
    sqlFiltro = selecao;
    filtroAtivo = true;
    mostraPesquisa();
    limpaCampos();
    carregaPasta();
    setCorQuantidade(true);
    usar("Normal");
}

void TFrm_Cad_Cla::filtroVazio()
{
    setCorFiltrar(false);
    // An empty result sets the tag back to 1 and returns to the whole list on the page "Cadastro".
    BtnFiltrar->setProperty("tag", 1);
    BtnRefrehClick();
    Pag_Control->setCurrentIndex(0);
}

void TFrm_Cad_Cla::pesquisaFechada()
{
    // A closed search leaves the current list and colours alone; it only sets the tag back to 1
    // and keeps the close button.
    BtnFiltrar->setProperty("tag", 1);
    BtnFechar->show();
}

void TFrm_Cad_Cla::pesquisaAbandonada()
{
    BtnFiltrar->setProperty("tag", 1);
    BtnFechar->show();
    setCorFiltrar(false);
    setCorQuantidade(false);
    emit m_ctx.statusMessage(3, QString());
}

// ==================================================================== sorting

void TFrm_Cad_Cla::LGeralTitleClick(const QString& field)
{
    if (!m_dm || field.isEmpty())
        return;
    Dataset* q = m_dm->QUlvex;
    usar("Sql");
    // The field is bracketed; for example, Bairro gives the order "[Bairro]".
    const QString chave = QStringLiteral("[") + field + QStringLiteral("]");
    if (filtroAtivo) {
        // With a filter, the stored statement is reopened with the order added. Without one, the
        // data module orders the whole table, while ordemAtual stays unchanged, so reabreCadastro
        // later returns to that order.
        q->close();
        q->clearParams();
        q->setCommandText(sqlFiltro + QStringLiteral(" order by ") + chave);
        const sql::Status st = q->open();
        // A failed open is shown as a message; mostraLinhaAtual then finds the list closed and
        // only updates the counters.
        if (!st)
            m_ctx.fn().Mensagem(st.message());
    } else {
        m_dm->Ordena_Cadastro(QString::fromLatin1(kTabela), chave);
    }
    mostraLinhaAtual();
    usar("Normal");
}

void TFrm_Cad_Cla::mostraLinhaAtual()
{
    // The reordered list starts on its first row: that case is shown, so that
    // the case on the page "Cadastro" is always the list's current row.
    Dataset* q = m_dm->QUlvex;
    // The fields reload only when the first row's counter differs from the case shown, which saves
    // a load when the order kept it first.
    if (q->isOpen() && !q->isEmpty() && q->value(QStringLiteral("Contador")).toLongLong() != m_contadorCaso) {
        limpaCampos();
        carregaPasta();
    }
    atualizaContadores();
}

void TFrm_Cad_Cla::DBLocTitleClick(const QString& field)
{
    if (!m_dm || field.isEmpty())
        return;
    Dataset* q = m_dm->QUlvex;
    SharedFields& s = m_ctx.shared();
    // The order is stored in the shared fields. With a filter, the statement is rebuilt from the
    // shared table and condition; without one, it is the whole table.
    s.Ordem_Pesquisa = QStringLiteral("[") + field + QStringLiteral("]");
    q->close();
    const QString sqlText = filtroAtivo
        ? QStringLiteral("Select * from [") + s.Tabela_Pesquisa + QStringLiteral("] where ")
              + s.Filtro_Pesquisa + QStringLiteral(" Order By ") + s.Ordem_Pesquisa
        : QStringLiteral("select * from [Cadastro de Clandestinas] order by ") + s.Ordem_Pesquisa;
    q->clearParams();
    q->setCommandText(sqlText);
    // Any nonzero setting shows the statement before it runs.
    if (m_ctx.config().DM_Mostra_SQL != 0)
        m_ctx.fn().Mensagem(sqlText);
    const sql::Status st = q->open();
    if (!st)
        m_ctx.fn().Mensagem(st.message());
    mostraLinhaAtual();
}

// ==================================================================== changed marks

namespace {

QVariant valorDoControle(const QWidget* w)
{
    // The lookup test must come before the QComboBox test, since the lookups are used as
    // QComboBox; they compare by key text, and the other combos by index. Any other widget gives
    // an invalid QVariant.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* l = qobject_cast<const DBLookupComboBox*>(w))
        return texto(l->keyValue());
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentIndex();
    if (auto* b = qobject_cast<const QCheckBox*>(w))
        return b->isChecked();
    if (auto* d = qobject_cast<const QDateEdit*>(w))
        return d->date();
    return {};
}

} // namespace

void TFrm_Cad_Cla::instalaMarcas()
{
    // The filter brings these controls' focus-out and key events to eventFilter. activated and
    // clicked come only from the user, so loads that set the values do not reach controleMudou.
    for (QWidget* w : std::initializer_list<QWidget*>{
             E_Nome, E_Freq, E_Canal, E_Pot, E_End, E_Bairro, E_Cep, E_Fone, E_Lacre, E_Mov, MHis,
             CBcrit, Sit, tip, DBL_Cid, DBLFab, Lac, AJ})
        w->installEventFilter(this);
    for (QComboBox* c : {CBcrit, Sit, tip, static_cast<QComboBox*>(DBL_Cid), static_cast<QComboBox*>(DBLFab)})
        connect(c, &QComboBox::activated, this, [this, c] { controleMudou(c); });
    for (QCheckBox* b : {Lac, AJ})
        connect(b, &QCheckBox::clicked, this, [this, b] { controleMudou(b); });
    // The opening date counts as changed when it differs from the case's;
    // the prior-inspection picker's own changes are never stored.
    connect(Dt_Ini, &QDateEdit::dateChanged, this, [this] { controleMudou(Dt_Ini); });
    connect(Dt_Vis, &QDateEdit::dateChanged, this, [this] {
        if (!m_carregando)
            marca(Dt_Vis);
    });
    // The mark follows the document's modified flag, so edits that bring the flag back to
    // unmodified also remove the mark.
    connect(MHis, &QTextEdit::textChanged, this, [this] {
        if (m_carregando)
            return;
        if (MHis->document()->isModified())
            marca(MHis);
        else
            desmarca(MHis);
    });
}

void TFrm_Cad_Cla::guardaExibido()
{
    // E_Fab is kept so the manufacturer lookup can be compared by name; E_Canal and Dt_Vis get no
    // baseline.
    m_exibido.clear();
    for (QWidget* w : std::initializer_list<QWidget*>{
             E_Nome, E_Freq, E_Pot, E_End, E_Bairro, E_Cep, E_Fone, E_Lacre, E_Mov, E_Fab, MHis,
             CBcrit, Sit, tip, DBL_Cid, DBLFab, Lac, AJ, Dt_Ini})
        m_exibido.insert(w, valorDoControle(w));
}

void TFrm_Cad_Cla::controleMudou(QWidget* control)
{
    // Nothing is marked during a load, and this method never removes a mark.
    if (m_carregando || !control)
        return;
    if (control == DBLFab) {
        // A manufacturer counts as changed when the name chosen differs from the one shown.
        if (DBLFab->currentIndex() >= 0 && DBLFab->currentText() != m_exibido.value(E_Fab).toString())
            marca(DBLFab);
        return;
    }
    if (valorDoControle(control) != m_exibido.value(control))
        marca(control);
}

void TFrm_Cad_Cla::saiuDoControle(QWidget* control)
{
    if (!control)
        return;
    auto* e = qobject_cast<QLineEdit*>(control);
    // These text fields get their apostrophes changed to asterisks when focus leaves them; in the
    // frequency and channel fields a dot becomes a comma, so 98.5 becomes 98,5.
    if (e == E_Nome || e == E_End || e == E_Bairro || e == E_Cep || e == E_Fone || e == E_Mov
        || e == E_Lacre) {
        if (e->text().contains(QLatin1Char('\'')))
            e->setText(QString(e->text()).replace(QLatin1Char('\''), QLatin1Char('*')));
    } else if (e == E_Freq || e == E_Canal) {
        if (e->text().contains(QLatin1Char('.')))
            e->setText(QString(e->text()).replace(QLatin1Char('.'), QLatin1Char(',')));
        if (e == E_Canal)
            return; // nothing loads or stores the channel
    } else if (control == MHis) {
        // The asterisks replace apostrophes only when the text differs from the one loaded.
        // insertText sets the modified flag, so the flag is put back as it was.
        if (MHis->toPlainText() != m_exibido.value(MHis).toString()) {
            // Apostrophes become asterisks; the formatting of the text stays.
            QTextDocument* doc = MHis->document();
            const bool modificado = doc->isModified();
            QTextCursor c = doc->find(QStringLiteral("'"));
            while (!c.isNull()) {
                c.insertText(QStringLiteral("*"));
                c = doc->find(QStringLiteral("'"), c);
            }
            doc->setModified(modificado);
        }
    } else if (control != E_Pot && control != CBcrit && control != Sit && control != tip
               && control != DBL_Cid && control != DBLFab && control != Lac && control != AJ) {
        return;
    }
    controleMudou(control);
}

QStringList TFrm_Cad_Cla::controlesAlterados() const
{
    // The names of the marked controls come back sorted, so the same set of changes always gives
    // the same list.
    QStringList nomes;
    for (const QWidget* w : m_alterados)
        nomes << w->objectName();
    nomes.sort();
    return nomes;
}

void TFrm_Cad_Cla::zeraAlteracoes()
{
    m_alterados.clear();
}

// ==================================================================== data module hooks

void TFrm_Cad_Cla::mostrarCodigo(const QString& contador)
{
    // The data module can set the code label without a reload of the case.
    L_Cod->setText(contador);
}

void TFrm_Cad_Cla::corDataVistoria(const QColor& cor)
{
    // The date of a prior inspection shows in white; on a dark ground, so that it can be read.
    QPalette pal = Dt_Vis->palette();
    // Only white text gets a background of its own, given in blue-green-red order; any other
    // colour is put on the palette's Base colour. The "corTexto" property records the colour's
    // name.
    const bool branco = cor == QColor(Qt::white);
    const QColor fundo = branco ? colorFromBgr(0x800000) : QApplication::palette().color(QPalette::Base);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Text, cor);
        pal.setColor(g, QPalette::Base, fundo);
    }
    Dt_Vis->setPalette(pal);
    Dt_Vis->setProperty("corTexto", cor.name());
}

void TFrm_Cad_Cla::cancelarAlteracao()
{
    B_CancelClick();
}

void TFrm_Cad_Cla::substituirHistorico(const QString& textoHistorico)
{
    // The history's formatting is dropped: the text is set as plain text.
    MHis->setPlainText(textoHistorico);
}

void TFrm_Cad_Cla::salvarHistorico(const QString& titulo)
{
    // An empty file name means no file was chosen, so nothing is written.
    const QString arquivo = m_ctx.dialogs().saveFile(this, titulo, RichTextFile::defaultFilter());
    if (arquivo.isEmpty())
        return;
    // Written aside and renamed: a failure leaves the old file whole.
    QString erro;
    if (!MHis->saveFile(arquivo, &erro))
        m_ctx.fn().Mensagem(erro);
}

} // namespace ulvex
