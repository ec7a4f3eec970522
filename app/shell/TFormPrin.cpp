/*
 * Builds and runs the main window: a coloured background panel with a stretched picture, a menu
 * bar built from a shared definition, a right-click popup that other windows can borrow, and a
 * four-panel status bar. Menu and popup items reach behaviour only through runCommand, which looks
 * up a table keyed by the item's objectName, so setCommand changes what an item does. The
 * constructor loads the settings copies and resolves the users database path. The first show fills
 * the status bar, loads the configured picture and then emits accessLayerStart through a queued
 * call. The users database opens lazily in usersDatabase and is reopened through
 * reconnectUsersDatabase; Tela_Ativa in the shared state decides which panels Altera_Cor
 * recolours.
 */
#include "app/shell/TFormPrin.h"

#include "access/core/MainMenu.h"
#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "core/Colors.h"
#include "core/Config.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "core/Version.h"
#include "app/shell/ShellPictures.h"
#include "app/shell/TFrm_Config.h"
#include "app/shell/TFrm_Sobre.h"
#include "sqlengine/Address.h"
#include "sqlengine/Database.h"
#include "widgets/PanelColor.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Value written to Tela_Ativa while this window is active; Altera_Cor compares against it to pick
// the main panel as a target.
const char* const kFormPrin = "FORMPRIN";

// Shown by buildUsersConnection when the second check still finds no usable CUser path.
QString usersPathError() { return QStringLiteral("Erro ao Ler Base de Usuários"); }

} // namespace

// Delegates with an empty configuration step, so runConfiguration falls back to the TFrm_Config
// dialog.
TFormPrin::TFormPrin(AppContext& ctx, QWidget* parent) : TFormPrin(ctx, ConfigurationStep(), parent) {}

TFormPrin::TFormPrin(AppContext& ctx, ConfigurationStep configure, QWidget* parent)
    : QMainWindow(parent), m_ctx(ctx), m_configure(std::move(configure))
{
    setObjectName(QStringLiteral("FormPrin"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowIcon(QIcon(shellpictures::emblem()));
    resize(1024, 700);

    // Background panel with the picture over it.
    m_painel = new QWidget(this);
    m_painel->setObjectName(QStringLiteral("Painel_Prin"));
    // Initial colour only; the end of the constructor replaces it with the stored Painel_Prin
    // colour once the settings copies are loaded.
    setPanelColor(m_painel, colorFromBgr(12104799));
    auto* layout = new QVBoxLayout(m_painel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_im = new PictureBox(m_painel);
    m_im->setObjectName(QStringLiteral("IM"));
    m_im->setStretch(true);
    layout->addWidget(m_im);
    setCentralWidget(m_painel);
    // Starts the built-in picture, which arrives asynchronously; a picture file loaded during the
    // first show supersedes it.
    useBuiltInPicture();

    buildMenu();
    // Built after the central widgets because buildPopup attaches the popup to m_painel and m_im.
    buildPopup();
    buildStatusBar();
    installDefaultCommands();

    // Registration comes before the creation steps, since the configuration dialog they may open
    // finds the main window through the context.
    m_ctx.setMainWindow(this);
    m_ctx.registerWindow(QStringLiteral("TFormPrin"), this);
    connect(&m_ctx, &AppContext::statusMessage, this, &TFormPrin::setStatusText);

    // Creation steps.
    Carrega_Config(m_ctx);
    buildUsersConnection();
    setPanelColor(m_painel, colorFromBgr(m_ctx.config().colour(QStringLiteral("Painel_Prin"))));
    m_ctx.shared().Cadastro_Aberto = false;
}

TFormPrin::~TFormPrin()
{
    m_ctx.unregisterWindow(QStringLiteral("TFormPrin"), this);
    // Clears the main window only if no other window has taken that role meanwhile.
    if (m_ctx.mainWindow() == this)
        m_ctx.setMainWindow(nullptr);
}

// ------------------------------------------------------------------ menu

void TFormPrin::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuPrin"));
    // The one definition of the menu: an item that others name as their
    // parent is a submenu.
    const QList<MenuItemDef>& definition = mainMenuDefinition();
    // First pass collects every name used as a parent. In the second pass those names become
    // submenus and the rest become actions. A parent must come before its children in the
    // definition, otherwise menus.value returns null and the child lands on the menu bar itself.
    QSet<QString> parents;
    for (const MenuItemDef& e : definition)
        parents.insert(e.parent);
    QHash<QString, QMenu*> menus;
    for (const MenuItemDef& e : definition) {
        const QString& name = e.name;
        QMenu* parentMenu = e.parent.isEmpty() ? nullptr : menus.value(e.parent);
        QAction* action = nullptr;
        if (parents.contains(name)) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(e.caption) : bar->addMenu(e.caption);
            menu->setObjectName(name + QStringLiteral("_Menu"));
            menus.insert(name, menu);
            action = menu->menuAction();
        } else {
            action = parentMenu ? parentMenu->addAction(e.caption) : bar->addAction(e.caption);
            // Triggers look the command up by name at run time, so a command bound after the menu
            // is built still works, and an unbound item does nothing.
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        // Submenu actions get the bare name too, which is what menuItem and setCommand key on.
        action->setObjectName(name);
    }
    // Alt+X runs the Sair1 command only when the definition has that item.
    if (QAction* sair = menuItem(QStringLiteral("Sair1"))) {
        sair->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    }
}

QList<QAction*> TFormPrin::menuItems() const
{
    QList<QAction*> out;
    // Depth-first walk: a submenu's own action is listed before the items inside it. Example: a
    // menu File holding Open and Sair1 yields File, Open, Sair1.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            out << a;
            if (QMenu* m = a->menu())
                walk(m->actions());
        }
    };
    walk(menuBar()->actions());
    return out;
}

QAction* TFormPrin::menuItem(const QString& itemName) const
{
    // Searches every QAction child of the window at any depth, so PM1's items are found as well;
    // with duplicate names the first one found is returned.
    const QList<QAction*> all = findChildren<QAction*>(itemName);
    return all.isEmpty() ? nullptr : all.first();
}

void TFormPrin::setCommand(const QString& itemName, Command command)
{
    // An empty function means unbind; stored, it would make hasCommand true and runCommand throw
    // std::bad_function_call.
    if (command)
        m_commands.insert(itemName, std::move(command));
    else
        m_commands.remove(itemName);
}

bool TFormPrin::hasCommand(const QString& itemName) const
{
    return m_commands.contains(itemName);
}

bool TFormPrin::runCommand(const QString& itemName)
{
    const auto it = m_commands.constFind(itemName);
    if (it == m_commands.constEnd())
        return false;
    // Copied before the call: if the command rebinds its own name with setCommand, the stored
    // function is replaced while it runs, and this copy keeps the running one alive.
    const Command command = it.value(); // the command may rebind itself
    command();
    return true;
}

void TFormPrin::installDefaultCommands()
{
    // Sair1 and Sair2 both close; FazerLogoff1 only emits logoffRequested and leaves the handling
    // to whoever listens.
    setCommand(QStringLiteral("Sair1"), [this] { close(); });
    setCommand(QStringLiteral("Sair2"), [this] { close(); });
    setCommand(QStringLiteral("CapasdePastas1"), [this] { capasDePastas(); });
    setCommand(QStringLiteral("Opes1"), [this] { runConfiguration(); });
    setCommand(QStringLiteral("Sobre2"), [this] { showAbout(); });
    setCommand(QStringLiteral("FazerLogoff1"), [this] { emit logoffRequested(); });
    // Both colour commands record the target code in Painel_Alvo before the dialog opens; the code
    // also chooses which panel byCode recolours in Altera_Cor.
    setCommand(QStringLiteral("AlterarCores1"), [this] {
        m_ctx.shared().Painel_Alvo = QStringLiteral("CE");
        Altera_Cor(QStringLiteral("CE"));
    });
    setCommand(QStringLiteral("CoresPainelBotes1"), [this] {
        m_ctx.shared().Painel_Alvo = QStringLiteral("NAV");
        Altera_Cor(QStringLiteral("NAV"));
    });
    setCommand(QStringLiteral("Fontes1"), [this] { chooseFont(); });
}

// ------------------------------------------------------------------ popup and colours

void TFormPrin::buildPopup()
{
    m_pm1 = new QMenu(this);
    m_pm1->setObjectName(QStringLiteral("PM1"));
    // Registered under PM1 so other windows can fetch this single popup instead of building their
    // own.
    m_ctx.registerWindow(QStringLiteral("PM1"), m_pm1); // other windows show it on their panels
    const struct {
        const char* name;
        const char* caption;
    } items[] = {
        {"AlterarCores1", "Cores Painel Dados"},
        {"CoresPainelBotes1", "Cores Painel Botões"},
        {"Fontes1", "Alterar Fontes"},
    };
    // Popup items go through runCommand with the same names as the defaults, so rebinding
    // AlterarCores1 changes the popup item and any menu item of that name together.
    for (const auto& item : items) {
        const QString name = QString::fromLatin1(item.name);
        QAction* a = m_pm1->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    }
    sharePopup(m_painel);
    sharePopup(m_im);
}

void TFormPrin::sharePopup(QWidget* widget)
{
    if (!widget)
        return;
    // With CustomContextMenu the widget emits a widget-local point, mapped to global before
    // popping up; the connection's context is m_pm1, so it ends when the popup is destroyed.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, m_pm1,
            [this, widget](const QPoint& pos) { m_pm1->popup(widget->mapToGlobal(pos)); });
}

void TFormPrin::Altera_Cor(const QString& painel)
{
    // Which window is active decides the targets; the colour dialog itself
    // takes the activation while it is open.
    QWidget* active = QApplication::activeWindow();
    const QColor current = panelColor(m_painel);
    // The dialog starts from the main panel's current colour, whichever window ends up as the
    // target.
    const std::optional<QColor> chosen = m_ctx.dialogs().color(active ? active : this, current);
    if (!chosen)
        return;
    const QColor color = *chosen;
    // Integer BGR form used both for the registry and for the settings copies.
    const qint32 value = colorToBgr(color);
    const QString tela = m_ctx.shared().Tela_Ativa;

    // Each setting is written under kChave with an empty text and the colour as the integer value.
    auto store = [this, value](const QString& setting) {
        try {
            m_ctx.fn().Grava_Registro(QString::fromLatin1(kChave), setting, QString(), value);
        } catch (const UlvexError&) {
            // A colour that cannot be stored stays until the program ends.
        }
    };
    auto colour = [&color](QWidget* window, const QString& panel) {
        if (window)
            setPanelColor(window->findChild<QWidget*>(panel), color);
    };
    // Windows found by class name are recoloured only when visible and equal to the window active
    // when Altera_Cor started, so a background window of that class is left alone.
    auto openAndActive = [this, active](const char* windowClass) -> QWidget* {
        QWidget* w = m_ctx.window<QWidget>(QString::fromLatin1(windowClass));
        return (w && w->isVisible() && w == active) ? w : nullptr;
    };

    // The checks are independent rather than an else-if chain: a Tela_Ativa match and an
    // active-window match can both recolour and store in one call.
    if (tela == QLatin1String(kFormPrin)) {
        setPanelColor(m_painel, color);
        store(QStringLiteral("Painel_Prin"));
    }
    // LOC and CadCla go by Tela_Ativa alone and recolour the registered window without checking
    // that it is visible or active.
    if (tela == QLatin1String("LOC")) {
        colour(m_ctx.window<QWidget>(QStringLiteral("TFrmLoc")), QStringLiteral("Painel"));
        store(QStringLiteral("FrmLoc_Painel"));
    }
    if (QWidget* w = openAndActive("TFormRel")) {
        colour(w, QStringLiteral("Painel1"));
        colour(w, QStringLiteral("Painel2"));
        store(QStringLiteral("FormRel_Painel1"));
        store(QStringLiteral("FormRel_Painel2"));
    }
    if (tela == QLatin1String("CadCla")) {
        colour(m_ctx.window<QWidget>(QStringLiteral("TFrm_Cad_Cla")),
               QStringLiteral("Painel_Dados"));
        store(QStringLiteral("Frm_Cad_Cla_Painel_Dados"));
    }
    if (QWidget* w = openAndActive("TFrm_Cad_Cid")) {
        colour(w, QStringLiteral("Painel_Dados"));
        store(QStringLiteral("Frm_Cad_Cid_Painel_Dados"));
    }
    if (QWidget* w = openAndActive("TFrm_Config")) {
        colour(w, QStringLiteral("Painel_Dados"));
        store(QStringLiteral("Frm_Config_Painel"));
    }
    if (QWidget* w = openAndActive("TForm_Cad_Pavd")) {
        colour(w, QStringLiteral("Painel_Dados"));
        store(QStringLiteral("Form_Cad_PAVD_Painel_Dados"));
    }

    // The inspected-entities and complaints windows also take the colour
    // into the settings copies, so it shows when they open again.
    auto byCode = [&](QWidget* w, const QString& prefix) {
        // Any other code returns here, so nothing is recoloured or stored for it. Example: painel
        // NAV with prefix Form_Cad_Denuncia_ colours Painel_Nav and writes
        // Form_Cad_Denuncia_Painel_Nav to both the copy and the registry.
        QString panel;
        if (painel == QLatin1String("CE"))
            panel = QStringLiteral("Painel_Dados");
        else if (painel == QLatin1String("CONF"))
            panel = QStringLiteral("Painel_Conf");
        else if (painel == QLatin1String("NAV"))
            panel = QStringLiteral("Painel_Nav");
        else
            return;
        colour(w, panel);
        const QString setting = prefix + panel;
        m_ctx.config().setColour(setting, value);
        store(setting);
    };
    if (tela == QLatin1String("FRM_FISCALIZADA"))
        byCode(m_ctx.window<QWidget>(QStringLiteral("TForm_Cad_Fiscalizada")),
               QStringLiteral("Form_Cad_Fiscalizada_"));
    if (QWidget* w = openAndActive("TForm_Cad_Denuncia"))
        byCode(w, QStringLiteral("Form_Cad_Denuncia_"));
}

void TFormPrin::chooseFont()
{
    // Only the main window's font is set; Qt passes it on to child widgets that have not set their
    // own.
    const std::optional<QFont> chosen = m_ctx.dialogs().font(this, font());
    if (chosen)
        setFont(*chosen);
}

// ------------------------------------------------------------------ commands

void TFormPrin::setFolderCoverHandler(FolderCoverHandler handler)
{
    m_folderCover = std::move(handler);
}

void TFormPrin::capasDePastas()
{
    const QString padrao = QStringLiteral("Número da Pasta");
    const QString pasta = m_ctx.dialogs().input(this, QStringLiteral("CAPA DE PASTA"),
                                                QStringLiteral("Entre com Número da Pasta."),
                                                padrao);
    // Cancelling, or leaving the suggested text unchanged, does nothing; with no handler set, a
    // typed number is dropped silently.
    if (pasta.isEmpty() || pasta == padrao)
        return;
    if (m_folderCover && !m_folderCover(pasta))
        m_ctx.fn().Mensagem(QStringLiteral("Houve um ERRO, Favor contatar o Desenvolvedor"));
}

void TFormPrin::showAbout()
{
    // Modal and on the stack, so the about box is destroyed when exec returns.
    TFrm_Sobre about(m_ctx, this);
    about.exec();
}

void TFormPrin::setConfigurationStep(ConfigurationStep step)
{
    m_configure = std::move(step);
}

void TFormPrin::runConfiguration()
{
    // A supplied step replaces the built-in dialog completely, including the settings reload that
    // TFrm_Config::run does after exec.
    if (m_configure) {
        m_configure(this);
        return;
    }
    TFrm_Config::run(m_ctx, this);
}

// ------------------------------------------------------------------ users database

bool TFormPrin::usersPathUsable() const
{
    const QString path = m_ctx.config().CUser.trimmed();
    // An empty path and the literal vazio both count as not configured.
    return !path.isEmpty() && path != QLatin1String("vazio");
}

bool TFormPrin::buildUsersConnection()
{
    // At most two checks: the first failure runs the configuration step and reloads the copies,
    // the second shows usersPathError. Only the path is recorded here; usersDatabase opens the
    // database later.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (usersPathUsable()) {
            m_usersPath = m_ctx.config().CUser.trimmed();
            return true;
        }
        if (attempt == 0) {
            runConfiguration();
            Carrega_Config(m_ctx);
        }
    }
    m_usersPath.clear();
    m_ctx.fn().Mensagem(usersPathError());
    return false;
}

sql::Database* TFormPrin::usersDatabase(QString* error)
{
    // Cached: once opened, later calls return the same database without rechecking CUser.
    if (m_usersDb)
        return m_usersDb.get();
    if (!usersPathUsable()) {
        if (error)
            *error = QStringLiteral("A base de usuários não está configurada (valor CUser).");
        return nullptr;
    }
    m_usersPath = m_ctx.config().CUser.trimmed();
    // A server address skips the file check; a local path must already exist, and create=false
    // below keeps open from making a new file.
    if (!sql::isServerAddress(m_usersPath) && !QFileInfo::exists(m_usersPath)) {
        if (error)
            *error = QStringLiteral("A base de usuários \"%1\" não existe.")
                         .arg(QDir::toNativeSeparators(m_usersPath));
        return nullptr;
    }
    sql::Status status;
    sql::OpenOptions options;
    options.create = false;
    m_usersDb = sql::Database::open(m_usersPath, options, &status);
    // On failure the pointer stays empty, so the next call tries again.
    if (!m_usersDb && error)
        *error = QStringLiteral("Não foi possível abrir a base de usuários \"%1\": %2")
                     .arg(QDir::toNativeSeparators(m_usersPath), status.message());
    return m_usersDb.get();
}

void TFormPrin::closeUsersDatabase()
{
    // The access layer disconnects before the reset so it never holds the destroyed database.
    if (TUserControl* access = m_ctx.access())
        access->connection().disconnect();
    m_usersDb.reset();
}

bool TFormPrin::reconnectUsersDatabase()
{
    closeUsersDatabase();
    QString error;
    // The cache is empty after closeUsersDatabase, so this reopens from the current CUser copy.
    if (!usersDatabase(&error)) {
        m_ctx.fn().Mensagem(error);
        return false;
    }
    // Without an access layer, opening the database alone counts as success.
    if (TUserControl* access = m_ctx.access()) {
        const sql::Status status = access->connection().connect();
        if (!status.ok()) {
            m_ctx.fn().Mensagem(status.message());
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ status bar

void TFormPrin::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StBar"));
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar::item { border: 1px solid palette(mid); border-radius: 2px; margin: 1px; }"));
    // Fixed pixel widths for panels 0 to 3; runShowSteps puts the date in 0, the user in 1 and the
    // IP in 2.
    const int widths[4] = {200, 200, 200, 100};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StBar_Painel%1").arg(i));
        label->setFixedWidth(widths[i]);
        label->setFrameShape(QFrame::NoFrame);
        label->setContentsMargins(4, 1, 4, 1);
        if (i == 3)
            label->setAlignment(Qt::AlignCenter);
        bar->addWidget(label);
        m_panels[i] = label;
    }
    setStatusBar(bar);
}

QString TFormPrin::statusText(int panel) const
{
    // Out-of-range panels read as empty and are ignored on write, so a statusMessage with a bad
    // index has no effect.
    return (panel >= 0 && panel < 4) ? m_panels[panel]->text() : QString();
}

void TFormPrin::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 4)
        m_panels[panel]->setText(text);
}

void TFormPrin::refreshUsuario()
{
    setStatusText(1, QStringLiteral("Usuário: ") + m_ctx.fn().Usuario_Atual());
}

QString TFormPrin::Dia_Semana(const QDate& date)
{
    // Qt counts Monday as 1; the names run from Sunday.
    static const char* const names[7] = {"Domingo",     "Segunda feira", "Terça feira",
                                         "Quarta feira", "Quinta feira",  "Sexta feira",
                                         "Sabado"};
    if (!date.isValid())
        return {};
    // dayOfWeek gives 1 for Monday through 7 for Sunday, and modulo 7 moves Sunday to index 0.
    // Example: Sunday gives 7 % 7 = 0, Domingo; Wednesday gives 3, Quarta feira.
    return QString::fromUtf8(names[date.dayOfWeek() % 7]);
}

QString TFormPrin::dateText(const QDate& date)
{
    // An invalid date gives an empty weekday and an empty date string, leaving only the blank.
    return Dia_Semana(date) + QLatin1Char(' ') + date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString TFormPrin::Ip_Local()
{
    // The first IPv4 address of an interface that is up and not the loopback;
    // failing that, any IPv4 address the host has.
    QHostAddress fallback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nif : interfaces) {
        const auto flags = nif.flags();
        // The fallback also comes only from interfaces that are up, though it may be a loopback or
        // not-running one; with no IPv4 address at all the result is empty.
        if (!flags.testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : nif.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (!a.isLoopback() && flags.testFlag(QNetworkInterface::IsRunning))
                return a.toString();
            if (fallback.isNull())
                fallback = a;
        }
    }
    return fallback.isNull() ? QString() : fallback.toString();
}

QString TFormPrin::versionText()
{
    return UFunction::Versao_Arquivo(QCoreApplication::applicationFilePath());
}

// ------------------------------------------------------------------ picture

void TFormPrin::useBuiltInPicture()
{
    // The built-in picture comes up as soon as it is decoded; a picture file
    // loaded meanwhile stays.
    const quint64 pedido = ++m_pedidoFundo;
    shellpictures::whenBackgroundReady(m_im, [this, pedido](const QPixmap& p) {
        if (pedido == m_pedidoFundo)
            m_im->setPixmap(p);
    });
}

bool TFormPrin::loadPicture(const QString& fileName)
{
    if (carregaFigura(fileName))
        return true;
    reportPictureError(fileName);
    return false;
}

bool TFormPrin::carregaFigura(const QString& fileName)
{
    // The counter is raised only on success, so after a failed file a pending built-in picture can
    // still appear.
    if (!m_im->load(fileName))
        return false;
    ++m_pedidoFundo; // the built-in picture, if still coming, is not wanted
    return true;
}

void TFormPrin::reportPictureError(const QString& fileName)
{
    // At most one message per window, however many loads fail.
    if (m_pictureErrorShown)
        return;
    m_pictureErrorShown = true;
    m_ctx.fn().Mensagem(QStringLiteral("Não foi possível carregar a imagem ") + fileName
                        + QLatin1Char('.'));
}

// ------------------------------------------------------------------ show, activation, keys

void TFormPrin::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, such as after a restore, skip the one-time steps.
    if (m_shown)
        return;
    m_shown = true;
    runShowSteps();
}

void TFormPrin::runShowSteps()
{
    const Config& cfg = m_ctx.config();
    m_ctx.shared().Tela_Ativa = QString::fromLatin1(kFormPrin);

    // The picture is reported after the other steps have run.
    const QString img = cfg.Img.trimmed();
    const bool wantsPicture = !img.isEmpty() && img != QLatin1String("vazio");
    // Loaded now but reported last, so the message does not interrupt the status and settings
    // steps.
    const bool pictureOk = !wantsPicture || carregaFigura(img);

    const int fundo = cfg.colour(QStringLiteral("FormPrin_Painel_Prin"));
    // A stored value of 101 keeps the colour the constructor set.
    if (fundo != 101)
        setPanelColor(m_painel, colorFromBgr(fundo));

    setStatusText(0, dateText(QDate::currentDate()));
    refreshUsuario();
    setStatusText(2, QStringLiteral("IP: ") + Ip_Local());
    // Appends to the current title; this runs once, so the version appears once.
    setWindowTitle(windowTitle() + QStringLiteral(" Versão ") + versionText());

    bool ok = false;
    // Only 0 or 1 change the shared flags; any other text, empty included, keeps their current
    // values.
    int n = cfg.Pesquisa.trimmed().toInt(&ok);
    if (ok && (n == 0 || n == 1))
        m_ctx.shared().Manter_Pesquisa = (n == 1);
    n = cfg.PesquisaExata.trimmed().toInt(&ok);
    if (ok && (n == 0 || n == 1))
        m_ctx.shared().Pesquisa_Exata = (n == 1);

    if (wantsPicture && !pictureOk)
        reportPictureError(img);

    // The login comes up over the painted window.
    QMetaObject::invokeMethod(this, &TFormPrin::accessLayerStart, Qt::QueuedConnection);
}

void TFormPrin::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Reclaims Tela_Ativa whenever this window becomes active, so a later Altera_Cor targets the
    // main panel.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_ctx.shared().Tela_Ativa = QString::fromLatin1(kFormPrin);
}

void TFormPrin::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes; Escape with modifiers and all other keys go to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace ulvex
