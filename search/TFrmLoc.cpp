/*
 * A modal search dialog that turns ticked criteria into an SQL condition and opens the matching
 * records for the window that called it. instalar hooks both caller kinds to the static abrir
 * overloads. abrir builds a dialog on the stack, calls preparar with a mode that sets labels,
 * visible criteria and the shared Tabela_Pesquisa, names the caller, and runs exec. Values the
 * user types or chooses are kept in the shared Ultimos_Valores and refilled on the next show.
 * btnLocClick joins one term per ticked criterion and runs buscaCadastro for CadCla or buscaJanela
 * otherwise; each search reports a hit or a miss back to the caller. done and btnSairClick tell
 * the caller that the window closed or was abandoned.
 */
#include "search/TFrmLoc.h"

#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/recordwindow/Botoes.h"
#include "dataui/recordwindow/KeyPreview.h"
#include "dataui/recordwindow/RecordWindow.h"
#include "registry/TFrm_Cad_Cla.h"
#include "widgets/PanelColor.h"

#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/UFunction.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Panel1's colour, passed through colorFromBgr.
constexpr qint32 kCorPanel1 = 0xF0CAA6;
const QString kNaoEncontrado = QStringLiteral("Não foi encontrado nenhum registro com estes dados");

// The two pictures of BtnLimpar: a bin, full while remembered values exist.
QPixmap lixeira(bool cheia)
{
    // Drawn at 24 × 24 to match the icon size set on BtnLimpar.
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(60, 60, 60), 1.5));
    // Only the full bin gets the two extra rectangles above the lid.
    if (cheia) {
        g.setBrush(QColor(250, 250, 240));
        g.drawRect(QRectF(7, 1.5, 6, 6));
        g.setBrush(QColor(200, 225, 255));
        g.drawRect(QRectF(11, 2.5, 6, 5));
    }
    g.setBrush(QColor(150, 160, 170));
    g.drawRect(QRectF(4, 7, 16, 2.5));
    g.setBrush(QColor(190, 200, 210));
    g.drawPolygon(QPolygonF({QPointF(6, 10), QPointF(18, 10), QPointF(16.5, 22), QPointF(7.5, 22)}));
    for (double x : {9.5, 12.0, 14.5})
        g.drawLine(QPointF(x, 12), QPointF(x, 20));
    return p;
}

// What each caller gives the window before it is shown.
struct Preparo {
    // Matched exactly by preparoDe. A mode with no row gets the default labels and leaves the
    // table alone.
    const char* modo;
    const char* titulo;
    // Written to Tabela_Pesquisa by preparar.
    const char* tabela;
    // Labels for CB1, CB5 and CB8.
    const char* caixa1;
    const char* caixa5;
    const char* caixa8; // nullptr: hidden
    // Shows and enables the region and regional lookups, criteria 9 and 10.
    bool regioes;
};

// Only DEN turns the regions on, and only PAVD hides the eighth criterion.
const Preparo kPreparos[] = {
    {"CadCla", "Filtrar Entidade Não Outorgada.", "Cadastro de Clandestinas", "Lacre:", "Bairro:",
     "Movimentado Para", false},
    {"EF", "Filtrar Entidades Fiscalizadas", "Entidades Fiscalizadas", "Denúncia / Ofício", "Fiscal", "Missão",
     false},
    {"PAVD", "Filtrar Controle de PAVDs", "Controle PAVDs_RD", "Número do SICAP", "Número PAVD", nullptr, false},
    {"DEN", "Filtrar Denúncias", "Denúncias", "Denúncia", "Fiscal", "Protocolo", true},
};

// Returns nullptr for an unknown or empty mode, which preparar treats as the default layout.
const Preparo* preparoDe(const QString& modo)
{
    for (const Preparo& p : kPreparos)
        if (modo == QLatin1String(p.modo))
            return &p;
    return nullptr;
}

bool configurado(const QString& valor)
{
    // Only the text "1", with surrounding blanks ignored, counts as set: " 1 " is set, "true" is
    // not.
    return valor.trimmed() == QLatin1String("1");
}

} // namespace

// ==================================================================== creation

TFrmLoc::TFrmLoc(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmLoc"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setModal(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Holds the criteria grid, so it must exist before criaCriterios runs.
    Painel = new QWidget(this);
    Painel->setObjectName(QStringLiteral("Painel"));
    root->addWidget(Painel, 1);
    criaCriterios();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    setPanelColor(Panel1, colorFromBgr(kCorPanel1));
    auto* botoes = new QHBoxLayout(Panel1);
    botoes->setContentsMargins(8, 6, 8, 6);
    BtnLimpar = botaoRegistro(Panel1, "BtnLimpar", QStringLiteral("Limpar Dados Anteriores"));
    BtnLimpar->setIconSize(QSize(24, 24));
    // Made 30 wider than its current width to leave room for the icon.
    BtnLimpar->setFixedWidth(BtnLimpar->width() + 30);
    btnLoc = botaoRegistro(Panel1, "btnLoc", QStringLiteral("Localizar Dados no Banco"));
    btnSair = botaoRegistro(Panel1, "btnSair", QStringLiteral("&Sair"));
    for (QPushButton* b : {BtnLimpar, btnLoc, btnSair})
        b->setMinimumHeight(32);
    botoes->addWidget(BtnLimpar);
    botoes->addStretch();
    botoes->addWidget(btnLoc);
    botoes->addStretch();
    botoes->addWidget(btnSair);
    root->addWidget(Panel1);
    // Needs BtnLimpar, so it runs only after the button is made.
    mostraLixeira();

    // The bool from btnLocClick is dropped here; pastaDaEstacao is the caller that reads it.
    connect(btnLoc, &QPushButton::clicked, this, [this] { btnLocClick(); });
    connect(BtnLimpar, &QPushButton::clicked, this, &TFrmLoc::BtnLimparClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmLoc::btnSairClick);

    // Enter moves to the next control; Esc leaves.
    new KeyPreview(this, [this](QKeyEvent* e, QWidget* focus) {
        // Enter is tried first. Esc inside a multi-line control is left to that control.
        if (KeyPreview::enterAsTab(this, e, focus))
            return true;
        if (e->key() == Qt::Key_Escape && !KeyPreview::isMultiLine(focus)) {
            btnSairClick();
            return true;
        }
        return false;
    });

    // The main window's popup (panel colour) on the panel.
    if (auto* pm1 = ctx.window<QWidget>(QStringLiteral("PM1"))) {
        Painel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(Painel, &QWidget::customContextMenuRequested, this, [this, pm1](const QPoint& pos) {
            // Calls the main window's popup slot by name, with the click mapped to global
            // coordinates.
            QMetaObject::invokeMethod(pm1, "popup", Q_ARG(QPoint, Painel->mapToGlobal(pos)));
        });
    }

    // Without the data module, the region lookups get no lists.
    if (TDM1* dm = ctx.dm()) {
        DBC_9->setList(dm->QRegiao, QStringLiteral("Código"), QStringLiteral("REGIÃO"));
        DBC_10->setList(dm->QRegional, QStringLiteral("Cod da Regional"), QStringLiteral("Regional"));
    }
    // The search runs as the exactness setting says, shown or not.
    Pesquisa_Exata->setChecked(configurado(ctx.config().PesquisaExata));
    // Starts in the default layout. abrir and pastaDaEstacao call preparar again with their own
    // mode.
    preparar(QString());
    setFixedSize(497, 426);
    // Registered under the same name the destructor unregisters.
    ctx.registerWindow(QStringLiteral("TFrmLoc"), this);
}

TFrmLoc::~TFrmLoc()
{
    m_ctx.unregisterWindow(QStringLiteral("TFrmLoc"), this);
}

void TFrmLoc::criaCriterios()
{
    auto* grid = new QGridLayout(Painel);
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Index 0 is unused so that the indices match criterion numbers 1 to 10.
    const char* nomes[] = {"", "CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7", "CB8", "CB9", "CB10"};
    const char* legendas[] = {"",        "Lacre:",  "Nome:",  "Frequência:", "Endereço:", "Bairro:",
                              "Cidade:", "Histórico / Observação", "Fiscal", "Região", "Regional"};
    const char* edits[] = {"", "E_lacre", "E_Nome", "E_Freq", "E_End", "E_Bairro", "E_Cid", "E_Hist", "E_Fiscal"};
    // Pointers to the member fields, so each new edit lands in its own named member.
    QLineEdit** alvos[] = {nullptr, &E_lacre, &E_Nome, &E_Freq, &E_End, &E_Bairro, &E_Cid, &E_Hist, &E_Fiscal};
    for (int n = 1; n <= kCriterios; ++n) {
        CB[n] = new QCheckBox(QString::fromUtf8(legendas[n]), Painel);
        CB[n]->setObjectName(QString::fromLatin1(nomes[n]));
        CB[n]->setMinimumWidth(170);
        grid->addWidget(CB[n], n - 1, 0);
        QWidget* valor = nullptr;
        // Criteria 1 to 8 are free text; 9 and 10 are lookup combos.
        if (n <= 8) {
            auto* e = new QLineEdit(Painel);
            e->setObjectName(QString::fromLatin1(edits[n]));
            e->installEventFilter(this);
            *alvos[n] = e;
            valor = e;
        } else {
            auto* l = new DBLookupComboBox(Painel);
            l->setObjectName(n == 9 ? QStringLiteral("DBC_9") : QStringLiteral("DBC_10"));
            l->installEventFilter(this);
            (n == 9 ? DBC_9 : DBC_10) = l;
            // A choice ticks the box and is remembered.
            connect(l, &QComboBox::activated, this, [this, n] {
                // Choosing an entry ticks the criterion and stores the key in slot n-1. For
                // example, DBC_10 writes slot 9.
                CB[n]->setChecked(true);
                DBLookupComboBox* lookup = n == 9 ? DBC_9 : DBC_10;
                if (!lookup->keyValue().isNull())
                    m_ctx.shared().Ultimos_Valores[n - 1] = lookup->keyValue().toString();
                mostraLixeira();
            });
            valor = l;
        }
        grid->addWidget(valor, n - 1, 1);
    }
    CB1 = CB[1];
    CB2 = CB[2];
    CB3 = CB[3];
    CB4 = CB[4];
    CB5 = CB[5];
    CB6 = CB[6];
    CB7 = CB[7];
    CB8 = CB[8];
    CB9 = CB[9];
    CB10 = CB[10];
    Pesquisa_Exata = new QCheckBox(QStringLiteral("Pesquisa Exata"), Painel);
    Pesquisa_Exata->setObjectName(QStringLiteral("Pesquisa_Exata"));
    // Spans both columns on the row after the last criterion.
    grid->addWidget(Pesquisa_Exata, kCriterios, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kCriterios + 1, 1);
}

// Criteria 9 and 10, and any number outside 1..8, give nullptr, so callers that dereference the
// result loop only up to 8.
QLineEdit* TFrmLoc::edit(int criterio) const
{
    switch (criterio) {
    case 1:
        return E_lacre;
    case 2:
        return E_Nome;
    case 3:
        return E_Freq;
    case 4:
        return E_End;
    case 5:
        return E_Bairro;
    case 6:
        return E_Cid;
    case 7:
        return E_Hist;
    case 8:
        return E_Fiscal;
    default:
        return nullptr;
    }
}

// ==================================================================== callers

void TFrmLoc::preparar(const QString& modo)
{
    modoPesquisa = modo;
    const Preparo* p = preparoDe(modo);
    // Kept only for CadCla. pastaDaEstacao overrides it with "Fiscalizada" after this call.
    destinoPesquisa = modo == QLatin1String("CadCla") ? modo : QString();
    tituloPesquisa = p ? QString::fromUtf8(p->titulo) : QString::fromUtf8(kCaption);
    CB1->setText(QString::fromUtf8(p ? p->caixa1 : "Lacre:"));
    CB5->setText(QString::fromUtf8(p ? p->caixa5 : "Bairro:"));
    // The eighth criterion shows in the default layout and in any mode that names it. PAVD, with
    // nullptr, hides it.
    const bool oitava = !p || p->caixa8;
    CB8->setText(QString::fromUtf8(p && p->caixa8 ? p->caixa8 : "Fiscal"));
    CB8->setVisible(oitava);
    E_Fiscal->setVisible(oitava);
    E_Fiscal->clear();
    const bool regioes = p && p->regioes;
    // Hidden and disabled together. montaCondicao skips disabled boxes, so a hidden region
    // criterion never reaches the query even if it is ticked.
    for (QWidget* w : std::initializer_list<QWidget*>{CB9, CB10, DBC_9, DBC_10}) {
        w->setVisible(regioes);
        w->setEnabled(regioes);
    }
    if (regioes) {
        // The lists are read again, so that new regions show.
        if (TDM1* dm = m_ctx.dm()) {
            // Closing and reopening re-reads the datasets before the lookups reload their lists.
            for (Dataset* ds : {dm->QRegiao, dm->QRegional}) {
                ds->close();
                ds->open();
            }
            DBC_9->reloadList();
            DBC_10->reloadList();
        }
        // Nothing chosen until the user chooses.
        DBC_9->setCurrentIndex(-1);
        DBC_10->setCurrentIndex(-1);
    }
    // An unknown mode leaves Tabela_Pesquisa as it was.
    if (p)
        m_ctx.shared().Tabela_Pesquisa = QString::fromUtf8(p->tabela);
    setWindowTitle(tituloPesquisa);
}

void TFrmLoc::setChamador(TFrm_Cad_Cla* registro)
{
    // Only one caller kind is set at a time. done, btnSairClick and the searches report to
    // whichever one is set.
    m_registro = registro;
    m_janela = nullptr;
}

void TFrmLoc::setChamador(RecordWindow* janela)
{
    m_janela = janela;
    m_registro = nullptr;
}

void TFrmLoc::abrir(AppContext& ctx, TFrm_Cad_Cla& registro)
{
    // Built on the stack: exec returns once the window closes, and the destructor unregisters it
    // at the end of scope.
    TFrmLoc loc(ctx, &registro);
    loc.preparar(QStringLiteral("CadCla"));
    loc.setChamador(&registro);
    loc.exec();
}

void TFrmLoc::abrir(AppContext& ctx, RecordWindow& janela, const QString& modo)
{
    TFrmLoc loc(ctx, &janela);
    loc.preparar(modo);
    // The table is the caller's own.
    if (!janela.tabela().isEmpty())
        ctx.shared().Tabela_Pesquisa = janela.tabela();
    loc.setChamador(&janela);
    loc.exec();
}

void TFrmLoc::instalar()
{
    // After this call, each caller's search command opens this dialog with that caller's own
    // context.
    TFrm_Cad_Cla::setSearchOpener([](TFrm_Cad_Cla& registro) { abrir(registro.context(), registro); });
    RecordWindow::setSearchOpener(
        [](RecordWindow& janela, const QString& modo) { abrir(janela.context(), janela, modo); });
}

QString TFrmLoc::pastaDaEstacao(AppContext& ctx, const QString& nome, const QString& cidade,
                                const QString& frequencia)
{
    TDM1* dm = ctx.dm();
    if (!dm)
        return {};
    // This window is never shown: criteria are filled in code and the search runs directly.
    TFrmLoc loc(ctx, ctx.mainWindow());
    loc.preparar(QStringLiteral("CadCla"));
    // With "Fiscalizada", buscaCadastro returns right after opening the dataset, without calling
    // the caller back or closing.
    loc.destinoPesquisa = QStringLiteral("Fiscalizada");
    // Pairs criterion numbers with values: 2 for name, 6 for city, 3 for frequency. Blank values
    // are skipped.
    const QPair<int, QString> valores[] = {{2, nome}, {6, cidade}, {3, frequencia}};
    bool algum = false;
    for (const auto& [criterio, valor] : valores) {
        if (valor.trimmed().isEmpty())
            continue;
        loc.edit(criterio)->setText(valor);
        loc.CB[criterio]->setChecked(true);
        algum = true;
    }
    QString pasta;
    // A folder comes back only when the search succeeds and exactly one record matches. Zero or
    // several matches give an empty string.
    if (algum && loc.btnLocClick() && dm->QUlvex->recordCount() == 1)
        pasta = dm->QUlvex->text(QStringLiteral("Pasta")).trimmed();
    loc.modoPesquisa.clear();
    return pasta;
}

// ==================================================================== events

void TFrmLoc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reset the form. Shows that come from the window system
    // leave it as it is.
    if (event->spontaneous())
        return;
    UFunction::Muda_Cursor(QStringLiteral("Ampuleta"));
    setPanelColor(Painel, colorFromBgr(m_ctx.config().colour(QStringLiteral("FrmLoc_Painel"))));
    // Unlike the constructor, a value other than "1" or "0" leaves the box unchanged.
    const QString exata = m_ctx.config().PesquisaExata.trimmed();
    if (exata == QLatin1String("1"))
        Pesquisa_Exata->setChecked(true);
    else if (exata == QLatin1String("0"))
        Pesquisa_Exata->setChecked(false);
    // Criteria 1 to 7 are cleared on each show. The eighth edit and the lookups keep their
    // contents.
    for (int n = 1; n <= 7; ++n) {
        CB[n]->setChecked(false);
        edit(n)->clear();
    }
    setWindowTitle(tituloPesquisa);
    if (configurado(m_ctx.config().Pesquisa)) {
        const QStringList& ultimos = m_ctx.shared().Ultimos_Valores;
        for (int n = 1; n <= 8; ++n)
            edit(n)->setText(ultimos.value(n - 1));
        for (int n = 9; n <= 10; ++n) {
            bool ok = false;
            const int chave = ultimos.value(n - 1).toInt(&ok);
            if (ok)
                (n == 9 ? DBC_9 : DBC_10)->setKeyValue(chave);
        }
        mostraLixeira();
        // When any value is remembered, focus is not moved to the name field.
        if (temValoresAnteriores()) {
            UFunction::Muda_Cursor(QStringLiteral("Normal"));
            return;
        }
    } else {
        mostraLixeira();
    }
    if (modoPesquisa == QLatin1String("CadCla") || modoPesquisa == QLatin1String("EF"))
        E_Nome->setFocus();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
}

void TFrmLoc::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Saves the active screen once and claims Tela_Ativa for this window, so done can restore it.
    // Later activations are skipped because Tela_Ativa already names this window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !m_fechado
        && m_ctx.shared().Tela_Ativa != QLatin1String(kTela)) {
        m_ativado = true;
        m_telaAnterior = m_ctx.shared().Tela_Ativa;
        m_ctx.shared().Tela_Ativa = QString::fromLatin1(kTela);
    }
}

bool TFrmLoc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving an edit that has text ticks its criterion and remembers the value.
        for (int n = 1; n <= 8; ++n)
            if (watched == edit(n))
                saiuDoCampo(n);
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A click on a lookup ticks its criterion even before anything is chosen.
        if (watched == DBC_9)
            CB9->setChecked(true);
        else if (watched == DBC_10)
            CB10->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLoc::done(int result)
{
    // Runs once, and only while visible. m_fechado blocks a second report to the caller.
    if (!m_fechado && isVisible()) {
        m_fechado = true;
        // Restores Tela_Ativa only if changeEvent replaced it.
        if (m_ativado)
            m_ctx.shared().Tela_Ativa = m_telaAnterior;
        if (m_registro)
            m_registro->pesquisaFechada();
        else if (m_janela)
            m_janela->pesquisaFechada();
    }
    QDialog::done(result);
}

void TFrmLoc::reject()
{
    // The close box leaves the window as "Sair" does.
    if (!m_saindo) {
        btnSairClick();
        return;
    }
    QDialog::reject();
}

// ==================================================================== criteria

void TFrmLoc::saiuDoCampo(int criterio)
{
    QLineEdit* e = edit(criterio);
    // Empty text neither ticks the criterion nor touches its remembered value.
    if (!e || e->text().isEmpty())
        return;
    CB[criterio]->setChecked(true);
    m_ctx.shared().Ultimos_Valores[criterio - 1] = e->text();
    mostraLixeira();
}

bool TFrmLoc::temValoresAnteriores() const
{
    // True when any slot holds text, the lookup slots included.
    for (const QString& v : m_ctx.shared().Ultimos_Valores)
        if (!v.isEmpty())
            return true;
    return false;
}

void TFrmLoc::mostraLixeira()
{
    const bool cheia = temValoresAnteriores();
    BtnLimpar->setIcon(QIcon(lixeira(cheia)));
    // The picture name is kept as a property alongside the icon.
    BtnLimpar->setProperty("picture", cheia ? QStringLiteral("LixeiraCheia") : QStringLiteral("LixeiraVazia"));
}

void TFrmLoc::BtnLimparClick()
{
    QStringList& ultimos = m_ctx.shared().Ultimos_Valores;
    // Every remembered slot is emptied, lookups included, but only edits 1 to 7 are cleared on
    // screen.
    for (QString& v : ultimos)
        v.clear();
    for (int n = 1; n <= 7; ++n)
        edit(n)->clear();
    mostraLixeira();
    E_lacre->setFocus();
}

QString TFrmLoc::termo(const QString& modo, int criterio, const QString& tabela, const QString& valor)
{
    // Most terms take the form ([table].column) LIKE '%value%', with the pattern quoted by
    // sql::quote.
    const QString t = QStringLiteral("([") + tabela + QStringLiteral("].");
    const QString contem = sql::quote(QStringLiteral("%") + valor + QStringLiteral("%"));
    auto como = [&](const QString& coluna) { return t + coluna + QStringLiteral(") LIKE ") + contem; };
    // The whole value; a pattern made of it by the pattern routine still
    // compares the whole value, by LIKE.
    const QString igual = valor.contains(QLatin1Char('%')) ? QStringLiteral(" LIKE ") : QStringLiteral(" = ");
    auto inteiro = [&](const QString& coluna) { return coluna + igual + sql::quote(valor); };
    auto chave = [&](const QString& coluna) {
        bool ok = false;
        const qlonglong n = valor.trimmed().toLongLong(&ok);
        // A key that isn't a whole number gives no term. For example, " 7 " gives
        // ([t].[CODRegião]) = 7, while "x" gives nothing.
        return ok ? t + coluna + QStringLiteral(") = ") + QString::number(n) : QString();
    };
    const bool cadCla = modo == QLatin1String("CadCla");
    const bool pavd = modo == QLatin1String("PAVD");
    const bool den = modo == QLatin1String("DEN");
    // An unknown mode yields no terms, so btnLocClick shows the "select at least one field"
    // message.
    if (!cadCla && !pavd && !den && modo != QLatin1String("EF"))
        return {};
    switch (criterio) {
    case 1:
        if (cadCla)
            return QStringLiteral(" ") + inteiro(QStringLiteral("[Nº de Lacre]"));
        if (pavd)
            return QStringLiteral(" ") + inteiro(QStringLiteral("[N SICAP]"));
        if (den)
            return QStringLiteral(" ") + inteiro(QStringLiteral("[ID]"));
        return QStringLiteral(" ") + inteiro(QStringLiteral("[DENÚNCIA/OFÍCIO]"));
    case 2:
        if (cadCla)
            return como(QStringLiteral("Emissora"));
        if (den)
            return como(QStringLiteral("[Nome]"));
        return como(QStringLiteral("[Nome da Entidade]"));
    case 3:
        if (cadCla)
            return QStringLiteral("(") + como(QStringLiteral("[Freq/Canal]")) + QStringLiteral(")");
        // Outside CadCla the whole frequency is compared, with = or LIKE as igual decides.
        return t + QStringLiteral("FREQUÊNCIA)") + igual + sql::quote(valor);
    case 4:
        return como(cadCla ? QStringLiteral("Endereço") : QStringLiteral("ENDEREÇO"));
    case 5:
        if (cadCla)
            return como(QStringLiteral("Bairro"));
        if (pavd)
            return como(QStringLiteral("PAVD"));
        if (den)
            // The complaint names its inspector by the employee's code.
            return t + QStringLiteral("FISCAL) IN (SELECT [FISCAL].CODIGO FROM [FISCAL] WHERE ([FISCAL].NOME) LIKE ")
                   + contem + QStringLiteral(")");
        return como(QStringLiteral("FISCAIS"));
    case 6:
        return como(cadCla ? QStringLiteral("Cidade") : QStringLiteral("CIDADE"));
    case 7:
        return como(cadCla ? QStringLiteral("Histórico") : QStringLiteral("[Observação]"));
    case 8:
        if (cadCla)
            return como(QStringLiteral("[Movimentado Para]"));
        // PAVD has no eighth criterion.
        if (pavd)
            return {};
        if (den)
            return como(QStringLiteral("[Protocolo]"));
        return como(QStringLiteral("[MISSÃO]"));
    case 9:
        // Region keys are used only in DEN.
        return den ? chave(QStringLiteral("[CODRegião]")) : QString();
    case 10:
        return den ? chave(QStringLiteral("[CodRegional]")) : QString();
    default:
        return {};
    }
}

QString TFrmLoc::montaCondicao() const
{
    const QString tabela = m_ctx.shared().Tabela_Pesquisa;
    QStringList termos;
    for (int n = 1; n <= kCriterios; ++n) {
        // Unticked and disabled criteria are skipped; preparar disables the hidden ones.
        if (!CB[n]->isChecked() || !CB[n]->isEnabled())
            continue;
        QString valor;
        if (n <= 8) {
            valor = edit(n)->text();
        } else {
            const QVariant k = (n == 9 ? DBC_9 : DBC_10)->keyValue();
            valor = k.isNull() ? QString() : k.toString();
        }
        // An empty value adds nothing, even when its box is ticked.
        if (valor.isEmpty())
            continue;
        const QString t = termo(modoPesquisa, n, tabela, valor);
        if (!t.isEmpty())
            termos << t;
    }
    // Terms are joined by " and ". For example, name and city give two LIKE terms joined that way.
    return termos.join(QStringLiteral(" and "));
}

// ==================================================================== search

bool TFrmLoc::btnLocClick()
{
    // With nothing typed and no lookup ticked, the search ends silently with false.
    bool vazio = !CB9->isChecked() && !CB10->isChecked();
    for (int n = 1; n <= 8 && vazio; ++n)
        vazio = edit(n)->text().isEmpty();
    if (vazio)
        return false;
    // Without exact search, each typed value is rewritten by Padrao_Pesquisa, and the edit then
    // shows the rewritten text.
    if (!Pesquisa_Exata->isChecked()) {
        for (int n = 1; n <= 8; ++n)
            if (!edit(n)->text().isEmpty())
                edit(n)->setText(UFunction::Padrao_Pesquisa(edit(n)->text()));
    }
    // Unticks the criteria whose edits are empty, so the boxes match what is searched.
    for (int n = 1; n <= 8; ++n)
        if (edit(n)->text().isEmpty())
            CB[n]->setChecked(false);

    const QString condicao = montaCondicao();
    if (condicao.isEmpty()) {
        m_ctx.fn().Mensagem(QStringLiteral("Selecione pelo menos um campo para ser procurado!"));
        CB1->setFocus();
        return false;
    }
    condicaoPesquisa = condicao;
    if (modoPesquisa == QLatin1String("CadCla"))
        return buscaCadastro(condicao);
    return buscaJanela(condicao);
}

bool TFrmLoc::buscaCadastro(const QString& condicao)
{
    SharedFields& s = m_ctx.shared();
    TDM1* dm = m_ctx.dm();
    const QString tabela = s.Tabela_Pesquisa;
    // Order and filter go into the shared fields before the query is opened.
    s.Ordem_Pesquisa = QStringLiteral("Contador");
    s.Filtro_Pesquisa = condicao;
    const QString selecao = QStringLiteral("select * from [") + tabela + QStringLiteral("] where ") + condicao;
    sqlPesquisa = selecao + QStringLiteral("ORDER BY [") + tabela + QStringLiteral("].") + QStringLiteral("Contador");
    UFunction::Muda_Cursor(QStringLiteral("Sql"));
    if (m_ctx.config().DM_Mostra_SQL == 1)
        m_ctx.fn().Mensagem(sqlPesquisa);
    const bool aberto = dm && dm->Abre_Cadastro(sqlPesquisa);
    // Found means the data module opened the query and QUlvex holds at least one row;
    // pastaDaEstacao reads QUlvex afterwards.
    const bool achou = aberto && !dm->QUlvex->isEmpty();

    if (destinoPesquisa == QLatin1String("Fiscalizada")) {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        if (!achou)
            m_ctx.fn().Mensagem(QStringLiteral("Não foi encontrado nenhuma PASTA com estes dados"));
        return achou;
    }
    if (!achou) {
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        m_ctx.fn().Mensagem(kNaoEncontrado);
        if (m_registro)
            m_registro->filtroVazio();
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        return false;
    }
    // The caller gets the select without its ORDER BY part.
    if (m_registro)
        m_registro->filtroEncontrado(selecao);
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    if (isVisible())
        accept();
    return true;
}

bool TFrmLoc::buscaJanela(const QString& condicao)
{
    SharedFields& s = m_ctx.shared();
    TDM1* dm = m_ctx.dm();
    const QString tabela = s.Tabela_Pesquisa;
    const bool ef = modoPesquisa == QLatin1String("EF");
    QString filtro;
    // EF keeps the bare condition as the filter and orders by Código. Other modes pass the whole
    // select as the filter.
    if (ef) {
        s.Filtro_Pesquisa = condicao;
        s.Ordem_Pesquisa = QStringLiteral("Código");
        sqlPesquisa = QStringLiteral("select * from [") + tabela + QStringLiteral("] where ") + condicao
                      + QStringLiteral("ORDER BY [") + tabela + QStringLiteral("].") + QStringLiteral("Código");
        filtro = condicao;
    } else {
        QString c = condicao;
        // ORDER BY is added only when there are at least two terms, and the condition is then put
        // in parentheses.
        if (c.contains(QLatin1String(" and ")))
            c = QStringLiteral("(") + c + QStringLiteral(") ") + QStringLiteral("ORDER BY [") + tabela
                + QStringLiteral("].CÓDIGO");
        sqlPesquisa = QStringLiteral("select * from [") + tabela + QStringLiteral("] where ") + c;
        filtro = sqlPesquisa;
    }
    // The SQL is shown only in EF mode, when DM_Mostra_SQL is 1.
    if (ef && m_ctx.config().DM_Mostra_SQL == 1)
        m_ctx.fn().Mensagem(sqlPesquisa);
    Dataset* ds = m_janela ? m_janela->dataset() : nullptr;
    // Without a caller window there is no dataset to open into, so the search counts as not found.
    const bool achou = dm && ds && dm->Abre_Consulta(sqlPesquisa, ds);
    if (achou) {
        if (m_janela)
            m_janela->filtroEncontrado(filtro);
        UFunction::Muda_Cursor(QStringLiteral("Normal"));
        if (isVisible())
            accept();
        return true;
    }
    m_ctx.fn().Mensagem(kNaoEncontrado);
    if (m_janela)
        m_janela->filtroVazio();
    UFunction::Muda_Cursor(QStringLiteral("Normal"));
    return false;
}

void TFrmLoc::btnSairClick()
{
    m_saindo = true;
    if (m_registro)
        m_registro->pesquisaAbandonada();
    else if (m_janela)
        m_janela->pesquisaAbandonada();
    // Only criteria 1 to 7 are cleared.
    for (int n = 1; n <= 7; ++n) {
        CB[n]->setChecked(false);
        edit(n)->clear();
    }
    // QDialog::reject goes through done, so the caller hears pesquisaAbandonada first and then
    // pesquisaFechada.
    if (isVisible())
        QDialog::reject();
}

} // namespace ulvex
