/*
 * Builds a record dialog around one dataset, made of three stacked panels: data (a form page and a
 * list page), confirmation and navigation. A RecordNavigator does the moves, switches the browse
 * and edit layouts and handles the keys. The buttons drive the dataset's insert, edit, post,
 * cancel and remove, and also searching and sorting. Filtering goes through a search opener shared
 * by the whole program. The filter state lives in filtroAtivo and sqlFiltro, and in BtnFiltrar's
 * "tag" property, which is 1 when a new search may start.
 */
#include "dataui/recordwindow/RecordWindow.h"

#include "data/module/TDM1.h"
#include "dataui/recordwindow/Botoes.h"
#include "dataui/recordwindow/RecordNavigator.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "widgets/PanelColor.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/DialogService.h"
#include "core/UFunction.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

constexpr qint32 kCorDados = 12639424;  // 0xC0DCC0
constexpr qint32 kCorConf = 255;        // 0x0000FF
constexpr qint32 kCorNav = 15780518;    // 0xF0CAA6
constexpr qint32 kCorPanel1 = 8421376;  // 0x808000
constexpr qint32 kVermelho = 255;
// Padding inside the panels, also used as the y offset of the navigation and confirmation boxes.
constexpr int kMargem = 4;

RecordWindow::SearchOpener& searchOpener()
{
    // One opener for every RecordWindow; it stays empty until setSearchOpener is called.
    static RecordWindow::SearchOpener opener;
    return opener;
}

} // namespace

RecordWindow::RecordWindow(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Data panel with its two pages.
    Painel_Dados = new QWidget(this);
    Painel_Dados->setObjectName(QStringLiteral("Painel_Dados"));
    setPanelColor(Painel_Dados, colorFromBgr(kCorDados));
    auto* dadosLayout = new QVBoxLayout(Painel_Dados);
    dadosLayout->setContentsMargins(kMargem, kMargem, kMargem, kMargem);
    Pag_Control = new QTabWidget(Painel_Dados);
    Pag_Control->setObjectName(QStringLiteral("Pag_Control"));
    dadosLayout->addWidget(Pag_Control);

    Pag_CE = new QWidget;
    Pag_CE->setObjectName(QStringLiteral("Pag_CE"));
    Pag_Control->addTab(Pag_CE, QStringLiteral("Cadastro e Edição"));
    GB_Dados = new QGroupBox(Pag_CE);
    GB_Dados->setObjectName(QStringLiteral("GB_Dados"));
    // GB_Dados sits in no layout: its y stays 8, and place sets its x, triggered by the Pag_CE
    // resize filter.
    GB_Dados->move(0, 8);
    Pag_CE->installEventFilter(this);

    Pag_Lg = new QWidget;
    Pag_Lg->setObjectName(QStringLiteral("Pag_Lg"));
    Pag_Control->addTab(Pag_Lg, QStringLiteral("Listagem"));
    auto* lgLayout = new QVBoxLayout(Pag_Lg);
    lgLayout->setContentsMargins(0, 0, 0, 0);
    lgLayout->setSpacing(0);
    DBLG = new DBGrid(Pag_Lg);
    DBLG->setObjectName(QStringLiteral("DBLG"));
    DBLG->setReadOnly(true);
    lgLayout->addWidget(DBLG);
    Panel1 = new QWidget(Pag_Lg);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    setPanelColor(Panel1, colorFromBgr(kCorPanel1));
    auto* p1Layout = new QHBoxLayout(Panel1);
    p1Layout->setContentsMargins(kMargem, kMargem, kMargem, kMargem);
    BtnFechar = botaoRegistro(Panel1, "BtnFechar", QStringLiteral("Fechar Pesquisa"));
    p1Layout->addStretch();
    p1Layout->addWidget(BtnFechar);
    p1Layout->addStretch();
    // Hidden until ofereceFechar offers it.
    BtnFechar->hide();
    // The height comes from the button's size hint, so the panel keeps its height while the button
    // is hidden.
    Panel1->setFixedHeight(BtnFechar->sizeHint().height() + 2 * kMargem);
    lgLayout->addWidget(Panel1);
    root->addWidget(Painel_Dados, 1);

    // Confirmation panel.
    Painel_Conf = new QWidget(this);
    Painel_Conf->setObjectName(QStringLiteral("Painel_Conf"));
    setPanelColor(Painel_Conf, colorFromBgr(kCorConf));
    GB_Conf = new QGroupBox(QStringLiteral("Confirmação"), Painel_Conf);
    GB_Conf->setObjectName(QStringLiteral("GB_Conf"));
    auto* confLayout = new QHBoxLayout(GB_Conf);
    B_Conf = botaoRegistro(GB_Conf, "B_Conf", QStringLiteral("Confirmar"));
    B_Cancel = botaoRegistro(GB_Conf, "B_Cancel", QStringLiteral("Cancelar"));
    confLayout->addStretch();
    confLayout->addWidget(B_Conf);
    confLayout->addSpacing(40);
    confLayout->addWidget(B_Cancel);
    confLayout->addStretch();
    // At least 280 px wide. The box is positioned by hand and centred by place.
    GB_Conf->setFixedSize(QSize(qMax(280, GB_Conf->sizeHint().width()), GB_Conf->sizeHint().height()));
    Painel_Conf->setFixedHeight(GB_Conf->height() + 2 * kMargem);
    GB_Conf->move(0, kMargem);
    Painel_Conf->installEventFilter(this);
    root->addWidget(Painel_Conf);

    // Navigation panel.
    Painel_Nav = new QWidget(this);
    Painel_Nav->setObjectName(QStringLiteral("Painel_Nav"));
    setPanelColor(Painel_Nav, colorFromBgr(kCorNav));
    GB_Nav = new QGroupBox(QStringLiteral("Navegação"), Painel_Nav);
    GB_Nav->setObjectName(QStringLiteral("GB_Nav"));
    auto* navLayout = new QHBoxLayout(GB_Nav);
    navLayout->setSpacing(3);
    PQuant = new QFrame(GB_Nav);
    PQuant->setObjectName(QStringLiteral("PQuant"));
    PQuant->setFrameShape(QFrame::Panel);
    PQuant->setFrameShadow(QFrame::Sunken);
    PQuant->setAutoFillBackground(true);
    auto* pqLayout = new QHBoxLayout(PQuant);
    pqLayout->setContentsMargins(6, 2, 6, 2);
    LReg = new QLabel(PQuant);
    LReg->setObjectName(QStringLiteral("LReg"));
    LReg->setAlignment(Qt::AlignCenter);
    // Wide enough for six-digit counts, so the frame does not change width as the numbers grow.
    LReg->setMinimumWidth(LReg->fontMetrics().horizontalAdvance(QStringLiteral("000000 de 000000")));
    pqLayout->addWidget(LReg);
    navLayout->addWidget(PQuant);
    SP_F = setaRegistro(GB_Nav, "SP_F", QStyle::SP_ArrowLeft, QStringLiteral("Anterior"));
    SP_P = setaRegistro(GB_Nav, "SP_P", QStyle::SP_MediaSkipBackward, QStringLiteral("Primeiro"));
    SP_N = setaRegistro(GB_Nav, "SP_N", QStyle::SP_MediaSkipForward, QStringLiteral("Último"));
    SP_L = setaRegistro(GB_Nav, "SP_L", QStyle::SP_ArrowRight, QStringLiteral("Próximo"));
    for (QToolButton* b : {SP_F, SP_P, SP_N, SP_L})
        navLayout->addWidget(b);
    B_Ins = botaoRegistro(GB_Nav, "B_Ins", QStringLiteral("&Incluir"));
    B_Alt = botaoRegistro(GB_Nav, "B_Alt", QStringLiteral("&Alterar"));
    B_Loc = botaoRegistro(GB_Nav, "B_Loc", QStringLiteral("&Localizar"));
    BtnFiltrar = botaoRegistro(GB_Nav, "BtnFiltrar", QStringLiteral("&Filtrar"));
    B_Del = botaoRegistro(GB_Nav, "B_Del", QStringLiteral("&Deletar"));
    BtnRefreh = botaoRegistro(GB_Nav, "BtnRefreh", QStringLiteral("&Refreh"));
    B_sai = botaoRegistro(GB_Nav, "B_sai", QStringLiteral("&Sair"));
    for (QPushButton* b : {B_Ins, B_Alt, B_Loc, BtnFiltrar, B_Del, BtnRefreh, B_sai})
        navLayout->addWidget(b);
    // 1 means a search may be started; BtnFiltrarClick sets 0 while the search is open.
    BtnFiltrar->setProperty("tag", 1);
    // Set after every button is added; the window's starting width at the end of the constructor
    // depends on it.
    GB_Nav->setFixedSize(GB_Nav->sizeHint());
    Painel_Nav->setFixedHeight(GB_Nav->height() + 2 * kMargem);
    GB_Nav->move(0, kMargem);
    Painel_Nav->installEventFilter(this);
    root->addWidget(Painel_Nav);

    setPQuantColour(false);
    setFiltrarColour(false);

    // Navigation, layouts and keys: the shared navigator.
    m_nav = new RecordNavigator(this);
    m_nav->bindMove(SP_F, RecordNavigator::Move::Prior);
    m_nav->bindMove(SP_P, RecordNavigator::Move::First);
    m_nav->bindMove(SP_N, RecordNavigator::Move::Last);
    m_nav->bindMove(SP_L, RecordNavigator::Move::Next);
    m_nav->setAfterMove([this] { atualizarContador(); });
    // navigationOffWhileEditing is false, so Insert and Delete still reach their handlers while a
    // record is being entered. Only GB_Dados is switched, not the whole data panel.
    m_nav->setPanels({Painel_Nav, Painel_Conf, GB_Dados, false});
    connect(B_Ins, &QPushButton::clicked, this, &RecordWindow::B_InsClick);
    connect(B_Alt, &QPushButton::clicked, this, &RecordWindow::B_AltClick);
    connect(B_Del, &QPushButton::clicked, this, &RecordWindow::B_DelClick);
    connect(B_Conf, &QPushButton::clicked, this, &RecordWindow::B_ConfClick);
    connect(B_Cancel, &QPushButton::clicked, this, &RecordWindow::B_CancelClick);
    connect(B_Loc, &QPushButton::clicked, this, &RecordWindow::B_LocClick);
    connect(BtnRefreh, &QPushButton::clicked, this, &RecordWindow::BtnRefrehClick);
    connect(BtnFiltrar, &QPushButton::clicked, this, &RecordWindow::BtnFiltrarClick);
    connect(BtnFechar, &QPushButton::clicked, this, &RecordWindow::BtnFecharClick);
    connect(B_sai, &QPushButton::clicked, this, &QDialog::close);
    // A double click on a list row shows that record on the form page.
    connect(DBLG, &DBGrid::doubleClicked, this, [this] { Pag_Control->setCurrentIndex(0); });
    connect(DBLG, &DBGrid::titleClicked, this, &RecordWindow::DBLGTitleClick);

    // Applies the initial features, which sets the grid's row colouring and the keys through the
    // navigator.
    setFeatures(m_features);
    // At least 800 px wide, or the navigation box plus 40 px if that is wider.
    resize(qMax(800, GB_Nav->width() + 40), 540);
}

RecordWindow::~RecordWindow()
{
    // Only a window that called registerInContext is unregistered.
    if (!m_nomeContexto.isEmpty())
        m_ctx.unregisterWindow(m_nomeContexto, this);
}

void RecordWindow::registerInContext(const QString& className)
{
    m_nomeContexto = className;
    m_ctx.registerWindow(className, this);
}

// ---------------------------------------------------------------- declarations

void RecordWindow::setDataset(Dataset* dataset, const QString& tabela)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_nav->setDataset(dataset);
    m_tabela = tabela;
    // The base statement is taken only once, from the first dataset given. BtnRefrehClick and
    // showEvent restore it later.
    if (m_consultaBase.isEmpty() && dataset)
        m_consultaBase = dataset->commandText();
    DBLG->setDataset(dataset);
    if (dataset) {
        // A save on the way to a move or an insert failed.
        connect(dataset, &Dataset::errorOccurred, this, [this](const sql::Status&) {
            m_ctx.fn().Mensagem(QStringLiteral("Erro ao Gravar na Base de Dados"));
        });
        connect(dataset, &Dataset::rowChanged, this, &RecordWindow::atualizarContador);
    }
}

void RecordWindow::setFeatures(Features features)
{
    m_features = features;
    // Every feature flag is stored; RowColouring and Keys act at once, and the others are tested
    // when their operations run.
    DBLG->setRowColouring(features.testFlag(RowColouring));
    if (features.testFlag(Keys)) {
        RecordNavigator::Keys keys;
        keys.insert = B_Ins;
        keys.change = B_Alt;
        keys.cancel = B_Cancel;
        keys.editing = Painel_Dados;
        keys.onInsert = [this] { B_InsClick(); };
        keys.onChange = [this] { B_AltClick(); };
        keys.onCancel = [this] { B_CancelClick(); };
        keys.onClose = [this] { close(); };
        m_nav->setKeys(std::move(keys));
    } else {
        m_nav->clearKeys();
    }
}

void RecordWindow::addPanelColour(const QString& setting, QWidget* panel)
{
    // The pairs are coloured from the configuration on each programmatic show.
    m_cores.append({setting, panel});
}

DatePickerLink* RecordWindow::pairDatePicker(QDateEdit* picker, DBEdit* hidden)
{
    // The bound edit is hidden, so only the picker is seen; the returned link pairs the two.
    hidden->hide();
    return new DatePickerLink(picker, hidden, this);
}

QString RecordWindow::sortedQuery(const QString& key) const
{
    // The key is inserted as given: with tabela "Cidades" and key "[Nome]" the result is "SELECT *
    // FROM [Cidades] order by [Nome]".
    return QStringLiteral("SELECT * FROM [") + m_tabela + QStringLiteral("] order by ") + key;
}

void RecordWindow::setSearchOpener(SearchOpener opener)
{
    searchOpener() = std::move(opener);
}

bool RecordWindow::senhaConfere(const QString& resposta)
{
    // Only the answer is upper-cased before the comparison.
    return resposta.toUpper() == QLatin1String(kSenha);
}

int RecordWindow::filtroPronto() const
{
    // A missing property reads as 0, which counts as not ready.
    return BtnFiltrar->property("tag").toInt();
}

// ---------------------------------------------------------------- look

void RecordWindow::setPQuantColour(bool red)
{
    QPalette pal = PQuant->palette();
    pal.setColor(QPalette::Window,
                 red ? colorFromBgr(kVermelho) : QApplication::palette().color(QPalette::Button));
    PQuant->setPalette(pal);
    // The colour state is also kept as the property "corVermelha" on the widget.
    PQuant->setProperty("corVermelha", red);
}

void RecordWindow::setFiltrarColour(bool red)
{
    QPalette pal = BtnFiltrar->palette();
    pal.setColor(QPalette::ButtonText,
                 red ? colorFromBgr(kVermelho) : QApplication::palette().color(QPalette::WindowText));
    BtnFiltrar->setPalette(pal);
    BtnFiltrar->setProperty("corVermelha", red);
}

void RecordWindow::place(QWidget* panel, QWidget* box)
{
    // left = (panel width - box width) div 2, truncating towards zero.
    const int left = (panel->width() - box->width()) / 2;
    box->move(left, box->y());
}

void RecordWindow::centralizar()
{
    for (QWidget* panel : {Painel_Nav, Painel_Conf}) {
        // A hidden panel keeps a stale width, so it is widened to the window's width first;
        // otherwise its box would be centred wrongly when it shows.
        if (panel->isHidden() && panel->width() != width())
            panel->resize(width(), panel->height());
    }
    place(Painel_Nav, GB_Nav);
    place(Painel_Conf, GB_Conf);
    if (GB_Dados->width() < GB_Dados->sizeHint().width()
        || GB_Dados->height() < GB_Dados->sizeHint().height())
        GB_Dados->resize(GB_Dados->sizeHint().expandedTo(GB_Dados->size()));
    place(Pag_CE, GB_Dados);
}

// ---------------------------------------------------------------- modes

void RecordWindow::modoNavegacao()
{
    m_nav->browseLayout();
}

void RecordWindow::modoEdicao()
{
    m_nav->editLayout();
    // Under Filter, starting an input drops the filter state, so later sorting works on the whole
    // table.
    if (m_features.testFlag(Filter)) {
        filtroAtivo = false;
        sqlFiltro.clear();
    }
}

void RecordWindow::atualizarContador()
{
    const qint64 count = m_dataset ? m_dataset->recordCount() : 0;
    // With 5 rows and the third current, the text is "3 de 5"; an empty or missing dataset gives
    // "0 de 0".
    const qint64 recNo = m_dataset && count > 0 ? m_dataset->recNo() : 0;
    LReg->setText(QString::number(recNo) + QStringLiteral(" de ") + QString::number(count));
}

// ---------------------------------------------------------------- operations

void RecordWindow::SP_FClick()
{
    // The SP_*Click methods do the same moves as the buttons, for callers that invoke them
    // directly.
    m_nav->move(RecordNavigator::Move::Prior);
}

void RecordWindow::SP_PClick()
{
    m_nav->move(RecordNavigator::Move::First);
}

void RecordWindow::SP_NClick()
{
    m_nav->move(RecordNavigator::Move::Last);
}

void RecordWindow::SP_LClick()
{
    m_nav->move(RecordNavigator::Move::Next);
}

void RecordWindow::B_InsClick()
{
    // The edit layout appears only when the dataset accepts the insert; the same holds for edit
    // below.
    if (m_dataset && m_dataset->insert())
        editaNaPrimeiraPagina();
}

void RecordWindow::B_AltClick()
{
    if (m_dataset && m_dataset->edit())
        editaNaPrimeiraPagina();
}

void RecordWindow::editaNaPrimeiraPagina()
{
    modoEdicao();
    Pag_Control->setCurrentIndex(0);
    // The focus goes to m_primeiroCampo only when the window has set one.
    if (m_primeiroCampo)
        m_primeiroCampo->setFocus();
    atualizarContador();
}

void RecordWindow::B_DelClick()
{
    // Only the confirmation panel is shown; the dataset stays in browse state, so Confirm then
    // takes the password and removal branch.
    modoEdicao();
}

void RecordWindow::B_ConfClick()
{
    if (!m_dataset)
        return;
    const DatasetState state = m_dataset->state();
    // Edit or Insert means saving; any other state means the deletion that B_DelClick asked for.
    if (state == DatasetState::Edit || state == DatasetState::Insert) {
        if (!validar())
            return; // the check has put the focus on the field to correct
        // Controls write as the user types; an edit still holding the focus
        // writes its text now.
        if (auto* edit = qobject_cast<DBEdit*>(QApplication::focusWidget()))
            edit->updateRecord();
        sql::Status st = m_dataset->post();
        if (!st) {
            m_ctx.fn().Mensagem(QStringLiteral("Erro ao Gravar na Base de Dados"));
            // saveFailed runs after the message; the dataset's state is read again afterwards.
            saveFailed();
            // The input stays in edit mode, for the user to correct it or to
            // cancel it (unless the window has dropped it).
            const DatasetState depois = m_dataset->state();
            // If the input survived the failure, the edit layout stays. If it was dropped, the
            // window returns to browsing.
            if (depois == DatasetState::Edit || depois == DatasetState::Insert) {
                atualizarContador();
                return;
            }
        }
        modoNavegacao();
        atualizarContador();
        return;
    }
    // Taken before the modal box and checked after it, because the session may end while the box
    // is open.
    const SessionCheck sessao(m_ctx);
    const QString resposta = m_ctx.dialogs().input(this, QStringLiteral("Senha"),
                                                   QStringLiteral("Entre com a Senha de Autorização."),
                                                   QString());
    if (!sessao.valid())
        return; // a log-off closed the box
    // A wrong password removes nothing; either way the window returns to browsing.
    if (senhaConfere(resposta)) {
        sql::Status st = m_dataset->remove();
        if (!st)
            m_ctx.fn().Mensagem(st.message());
    } else {
        m_ctx.fn().Mensagem(m_textos.recusaSenha);
    }
    modoNavegacao();
    atualizarContador();
}

bool RecordWindow::hasUnsavedInput() const
{
    return m_dataset && (m_dataset->state() == DatasetState::Edit
                         || m_dataset->state() == DatasetState::Insert);
}

void RecordWindow::discardAndClose()
{
    if (hasUnsavedInput()) {
        // Cancelling first means closeEvent never sees an input in progress.
        m_dataset->cancel();
        modoNavegacao();
    }
    close();
}

void RecordWindow::B_CancelClick()
{
    if (m_dataset)
        m_dataset->cancel();
    modoNavegacao();
    atualizarContador();
}

void RecordWindow::B_LocClick()
{
    const QString padrao = QStringLiteral("Informação a Ser Procurado");
    const QString resposta =
        m_ctx.dialogs().input(this, QStringLiteral("Localizar"), m_textos.promptLocalizar, padrao);
    // An answer equal to the preset text counts as no search.
    if (resposta == padrao || !m_dataset)
        return;
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    TDM1* dm = m_ctx.dm();
    const bool achou = dm && dm->Procura_Registros(m_tabela, QStringLiteral("todos"), m_dataset,
                                                   nullptr, resposta);
    if (achou) {
        modoNavegacao();
        if (m_features.testFlag(Filter))
            sqlFiltro = m_dataset->commandText();
    } else {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        m_ctx.fn().Mensagem(m_textos.naoEncontrado);
    }
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    atualizarContador();
}

void RecordWindow::setFecharDisables(bool disables)
{
    m_fecharDesabilita = disables;
    if (disables) {
        // In this mode the button is always shown, and its current visibility becomes its enabled
        // state. Turning the mode off does not hide it again.
        BtnFechar->setEnabled(!BtnFechar->isHidden());
        BtnFechar->show();
    }
}

void RecordWindow::ofereceFechar(bool oferece)
{
    if (m_fecharDesabilita)
        BtnFechar->setEnabled(oferece);
    else
        BtnFechar->setVisible(oferece);
}

// Drops any filter or search: the colours and the tag are reset, and the base statement is
// reopened. If the open fails, the dataset stays closed.
void RecordWindow::BtnRefrehClick()
{
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    ofereceFechar(false);
    setFiltrarColour(false);
    BtnFiltrar->setProperty("tag", 1);
    setPQuantColour(false);
    if (m_dataset) {
        m_dataset->close();
        m_dataset->setCommandText(m_consultaBase);
        sql::Status st = m_dataset->open();
        if (!st)
            m_ctx.fn().Mensagem(st.message());
    }
    filtroAtivo = false;
    atualizarContador();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void RecordWindow::BtnFiltrarClick()
{
    // While a search is open the tag is 0, so a second click does nothing.
    if (filtroPronto() != 1)
        return;
    BtnFiltrar->setProperty("tag", 0);
    setFiltrarColour(true);
    Pag_Control->setCurrentIndex(0);
    // The search window reads the table name from the shared state.
    m_ctx.shared().Tabela_Pesquisa = m_tabela;
    setPQuantColour(true);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    abrirPesquisa();
}

void RecordWindow::abrirPesquisa()
{
    if (searchOpener()) {
        searchOpener()(*this, m_modoPesquisa);
        return;
    }
    // No search window in this program: back to the state before the click.
    BtnFiltrar->setProperty("tag", 1);
    setFiltrarColour(false);
    setPQuantColour(filtroAtivo);
}

void RecordWindow::aplicarFiltro(const QString& sql)
{
    if (!m_dataset)
        return;
    m_dataset->close();
    // Parameters of the previous statement are cleared so they do not carry over to the new one.
    m_dataset->clearParams();
    m_dataset->setCommandText(sql);
    sql::Status st = m_dataset->open();
    // On a failed open the dataset stays closed and the filter state is unchanged.
    if (!st) {
        m_ctx.fn().Mensagem(st.message());
        return;
    }
    filtroEncontrado(sql);
}

void RecordWindow::filtroEncontrado(const QString& filtro)
{
    filtroAtivo = true;
    sqlFiltro = filtro;
    setPQuantColour(true);
    // Status slot 3 carries the filter notice; pesquisaAbandonada clears it.
    emit m_ctx.statusMessage(3, QStringLiteral("Você esta usado FILTRO"));
    // Page 1 is the list, so the filtered rows are shown at once.
    Pag_Control->setCurrentIndex(1);
    atualizarContador();
}

void RecordWindow::filtroVazio()
{
    setFiltrarColour(false);
    BtnFiltrar->setProperty("tag", 1);
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    // An empty result brings back the whole table through the base statement.
    BtnRefrehClick();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void RecordWindow::pesquisaAbandonada()
{
    BtnFiltrar->setProperty("tag", 1);
    setFiltrarColour(false);
    ofereceFechar(true);
    setPQuantColour(false);
    emit m_ctx.statusMessage(3, QString());
}

void RecordWindow::pesquisaFechada()
{
    BtnFiltrar->setProperty("tag", 1);
    // Only the tag and the close-search button change: the colours and the filter state remain.
    ofereceFechar(true);
}

void RecordWindow::BtnFecharClick()
{
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    BtnFiltrar->setProperty("tag", 1);
    // The current code is read before the reload. After the base statement is reopened, the same
    // record is looked up again, and the first row is used when it is not found.
    const QVariant codigo = m_dataset ? m_dataset->value(m_campoCodigo) : QVariant();
    ofereceFechar(false);
    Pag_Control->setCurrentIndex(0);
    BtnRefrehClick();
    if (m_dataset && !m_dataset->locate(m_campoCodigo, codigo))
        m_dataset->first();
    setFiltrarColour(false);
    atualizarContador();
    setPQuantColour(false);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

QString RecordWindow::semOrdem(const QString& sql)
{
    const int cut = Dataset::orderByPosition(sql);
    // "SELECT * FROM [T] WHERE x=1 order by [A]" becomes "SELECT * FROM [T] WHERE x=1"; a negative
    // position means no order by, and the text is returned unchanged.
    return cut < 0 ? sql : sql.left(cut).trimmed();
}

void RecordWindow::DBLGTitleClick(const QString& field)
{
    if (!m_features.testFlag(Sorting) || !m_dataset || field.isEmpty())
        return;
    const QString chave = QStringLiteral("[") + field + QStringLiteral("]");
    m_dataset->close();
    // Under an active filter the sort keeps the filter's conditions; otherwise the whole table is
    // sorted. For field "Nome" the key is "[Nome]".
    const QString sql = filtroAtivo ? semOrdem(sqlFiltro) + QStringLiteral(" order by ") + chave
                                    : sortedQuery(chave);
    m_dataset->setCommandText(sql);
    sql::Status st = m_dataset->open();
    if (!st)
        m_ctx.fn().Mensagem(st.message()); // the dataset stays closed until BtnRefreh
    atualizarContador();
}

// ---------------------------------------------------------------- events

void RecordWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as restoring a minimised window, skip the setup below.
    if (event->spontaneous())
        return;
    // The stored colour is applied as it is, also 101 (a dark red) when the
    // setting is missing, as every window does.
    for (const auto& [setting, panel] : m_cores) {
        if (panel)
            setPanelColor(panel, colorFromBgr(m_ctx.config().colour(setting)));
    }
    if (m_dataset && !m_dataset->isOpen()) {
        // A search or a sort of an earlier opening may have left the shared
        // dataset on another statement: the window opens on its whole table.
        if (!m_consultaBase.isEmpty() && m_dataset->commandText() != m_consultaBase)
            m_dataset->setCommandText(m_consultaBase);
        sql::Status st = m_dataset->open();
        if (!st)
            m_ctx.fn().Mensagem(st.message());
    }
    // Every programmatic show starts in browse mode on the form page, with the boxes resized and
    // centred.
    modoNavegacao();
    atualizarContador();
    Pag_Control->setCurrentIndex(0);
    GB_Dados->adjustSize();
    centralizar();
}

void RecordWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    centralizar();
}

bool RecordWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The panels are resized by the layout; each resize centres its box again, keeping its y.
        if (watched == Painel_Nav)
            place(Painel_Nav, GB_Nav);
        else if (watched == Painel_Conf)
            place(Painel_Conf, GB_Conf);
        else if (watched == Pag_CE)
            place(Pag_CE, GB_Dados);
    }
    return QDialog::eventFilter(watched, event);
}

void RecordWindow::closeEvent(QCloseEvent* event)
{
    // With m_fechaDataset set, the next showEvent opens the dataset again on the base statement.
    if (m_fechaDataset && m_dataset)
        m_dataset->close();
    QDialog::closeEvent(event);
}

} // namespace ulvex
