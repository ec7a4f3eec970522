/*
 * Runs the access-control cycle. A background poller waits for the users database connection and
 * queues BeginLogin onto the main thread, which prepares the database, shows the login window
 * through AccessUi and applies the main-menu rights. CheckCredentials fills the current user and
 * applies rights to every registered RightsApplier. endSession locks those appliers, clears the
 * user, closes the session windows and loops back to a new login. An idle timer ends the session
 * after a full interval with no activity noted, and rights come from the user's and the profile's
 * validated rows combined by computeRights.
 */
#include "access/core/UserControl.h"

#include "access/core/AccessSetup.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

#include <QCoreApplication>

namespace ulvex {

using sql::Status;

namespace {

TUserControl::ApplierFactory& applierFactory()
{
    // One factory for the whole process, shared by every TUserControl; setApplierFactory replaces
    // it and attach calls it.
    static TUserControl::ApplierFactory factory;
    return factory;
}

} // namespace

// ---------------------------------------------------------------- TUCIdle

TUCIdle::TUCIdle(TUserControl* userControl, QObject* parent)
    : QObject(parent), m_userControl(userControl)
{
    m_timer.setInterval(TUserControl::kIdleTimeout);
    connect(&m_timer, &QTimer::timeout, this, &TUCIdle::tick);
}

void TUCIdle::setTimeout(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void TUCIdle::tick()
{
    // A log-off comes only at a tick with no activity noted since the previous tick, that is,
    // after one whole quiet interval.
    if (m_active) {
        m_active = false;
        return;
    }
    // With nobody logged in, a quiet tick does nothing.
    if (m_userControl && m_userControl->isLoggedIn()) {
        m_userControl->EndIdleSession();
        emit OnIdle();
    }
}

// ---------------------------------------------------------------- TUCRun

TUCRun::TUCRun(TUserControl* userControl) : m_userControl(userControl) {}

TUCRun::~TUCRun()
{
    // Asks run() to stop, then blocks until the thread has finished, so it cannot keep using
    // m_userControl afterwards.
    requestInterruption();
    wait();
}

void TUCRun::run()
{
    while (!isInterruptionRequested()) {
        // Polled every 50 ms from the worker thread until the connection is up or interruption is
        // requested.
        if (m_userControl->connection().IsConnected()) {
            // BeginLogin runs once, on the main thread; it stops this poller.
            QMetaObject::invokeMethod(
                m_userControl, [uc = m_userControl] { uc->autoStartLogin(); },
                Qt::QueuedConnection);
            // Returning after the queued call means each poller run queues at most one start.
            return;
        }
        msleep(50);
    }
}

// ---------------------------------------------------------------- TUserControl

TUserControl::TUserControl(AppContext& ctx, QObject* parent)
    : TUserControl(ctx, Loaded::from(ctx), parent)
{
}

TUserControl::TUserControl(AppContext& ctx, const AccessSettings& settings, QObject* parent)
    : TUserControl(ctx, Loaded{settings, QString()}, parent)
{
}

TUserControl::Loaded TUserControl::Loaded::from(AppContext& ctx)
{
    Loaded l;
    // A bad stored key leaves its message in l.error, which the constructor keeps as
    // m_configError.
    l.settings = settingsFrom(ctx, &l.error);
    return l;
}

// m_store receives m_conn, which the member order constructs first.
TUserControl::TUserControl(AppContext& ctx, const Loaded& loaded, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_store(m_conn, loaded.settings), m_configError(loaded.error)
{
    init();
}

void TUserControl::init()
{
    m_ctx.setAccess(this);
    // Nobody's login while nobody is logged in.
    m_ctx.setCurrentUserProvider([this] { return isLoggedIn() ? m_user.UserLogin : QString(); });
    // The idle watcher is owned through its Qt parent; the poller has none and is deleted in the
    // destructor.
    m_idle = new TUCIdle(this, this);
    m_idle->start();
    m_poller = new TUCRun(this);
    m_poller->start();
}

TUserControl::~TUserControl()
{
    // Deleting the poller stops its thread and waits for it before the rest of this object is
    // destroyed.
    delete m_poller;
    m_poller = nullptr;
    // The context hooks are cleared only if they still point here, so a TUserControl registered
    // later is left in place.
    if (m_ctx.access() == this) {
        m_ctx.setAccess(nullptr);
        m_ctx.setCurrentUserProvider({});
    }
}

AccessSettings TUserControl::settingsFrom(AppContext& ctx, QString* error)
{
    AccessSettings settings;
    settings.encryptKey = encryptKeyFrom(ctx.store(), error);
    return settings;
}

QString TUserControl::usersPath() const
{
    return m_pathProvider ? m_pathProvider() : m_ctx.config().CUser;
}

void TUserControl::stopPoller()
{
    if (m_poller)
        m_poller->requestInterruption();
}

void TUserControl::reportError(const Status& status)
{
    m_ctx.dialogs().message(m_ctx.mainWindow(), QStringLiteral("Error"), status.message(),
                            DialogService::Icon::Error);
}

Status TUserControl::ensureReady(bool* messageDue)
{
    if (messageDue)
        *messageDue = false;
    // m_configError is set only at construction, so a bad key blocks the database for this
    // object's whole life.
    if (!m_configError.isEmpty())
        return Status::error(m_configError);
    if (!m_conn.database()) {
        m_conn.setPath(usersPath());
        const Status s = m_conn.connect();
        if (!s)
            return Status::error(s.message() + QLatin1Char('\r')
                                 + QStringLiteral("Nenhum login é possível sem ela. O administrador "
                                                  "deve corrigir o caminho com \"ulvexctl paths "
                                                  "--users ARQUIVO\"."));
    }
    // A database reconnected (another users database, say) is prepared again.
    if (m_prepared == m_conn.generation())
        return {};
    // Preparation runs only when the connection generation differs from the last one prepared. On
    // failure m_prepared is not updated, so the next call tries again.
    const Status s = m_store.prepare(messageDue);
    if (!s)
        return Status::error(QStringLiteral("Erro ao preparar a base de usuários \"%1\": %2")
                                 .arg(m_conn.path(), s.message()),
                             s.statement());
    m_prepared = m_conn.generation();
    return {};
}

bool TUserControl::runLogin()
{
    if (!m_ui)
        return false;
    // While this flag is set, endSession ignores log-offs, such as an idle tick.
    m_loggingIn = true;
    const bool ok = m_ui->login(*this);
    m_loggingIn = false;
    // Needs both the window's answer and a user actually set by CheckCredentials.
    return ok && isLoggedIn();
}

void TUserControl::disableAutoStart()
{
    m_autoStart = false;
    stopPoller();
}

void TUserControl::autoStartLogin()
{
    if (m_autoStart)
        BeginLogin();
}

void TUserControl::BeginLogin()
{
    // Guards against a second start, whether it comes from the poller or from the main window.
    if (m_loginStarted)
        return;
    m_loginStarted = true;
    stopPoller();

    bool messageDue = false;
    const Status s = ensureReady(&messageDue);
    // The error is reported, but the login window still comes up afterwards.
    if (!s) {
        // Said before the login window, which cannot succeed without the database.
        reportError(s);
    } else if (messageDue) {
        m_ctx.dialogs().message(m_ctx.mainWindow(), QStringLiteral("Information"),
                                m_store.initialMessage(), DialogService::Icon::Information);
    }
    const bool ok = runLogin();
    // Applied even when the login fails; with nobody logged in, the user and profile sets stay
    // empty.
    ApplyMenuRights();
    if (!ok && m_ui)
        m_ui->terminate();
    else if (ok)
        emit sessionStarted();
}

void TUserControl::EndSession()
{
    endSession(false);
}

void TUserControl::EndIdleSession()
{
    endSession(true);
}

void TUserControl::endSession(bool idle)
{
    // A log-off asked for during a login or during another log-off is dropped.
    if (m_loggingIn || m_endingSession)
        return;
    m_endingSession = true;
    // Saved before UserID is cleared, for the log line below.
    const int userId = m_user.UserID;
    const QString login = m_user.UserLogin;
    for (RightsApplier* applier : std::as_const(m_appliers))
        LockWindowControls(applier);
    // From here isLoggedIn() is false and the current-user provider returns an empty login.
    m_user.UserID = 0;
    m_ctx.newSession();
    emit loggedOff();
    // Nothing of this user stays open for the next: boxes and windows go
    // before the login window comes, unsaved input with them.
    const QStringList lost = m_ui ? m_ui->closeSessionWindows() : QStringList();
    // Written only when windows lost input and someone had been logged in.
    if (!lost.isEmpty() && userId != 0) {
        const QString text =
            (idle ? QStringLiteral("Logoff por inatividade") : QStringLiteral("Logoff"))
            + QStringLiteral(" de %1: dados não gravados descartados em: %2")
                  .arg(login, lost.join(QStringLiteral("; ")));
        // A log that cannot be written must not hold up the log-off.
        m_store.WriteLog(userId, text, 1);
    }
    // Cleared before the new login so a later log-off can run; m_loggingIn covers the login
    // itself.
    m_endingSession = false;
    const bool ok = runLogin();
    ApplyMenuRights();
    if (!ok && m_ui)
        m_ui->terminate();
    else if (ok)
        emit sessionStarted();
}

bool TUserControl::CheckCredentials(const QString& login, const QString& password, Status* error)
{
    bool messageDue = false;
    // A configuration or preparation failure skips the credential check and is returned through
    // error.
    Status s = ensureReady(&messageDue);
    if (s && messageDue)
        m_ctx.dialogs().message(m_ctx.mainWindow(), QStringLiteral("Information"),
                                m_store.initialMessage(), DialogService::Icon::Information);
    TUserDef user;
    bool found = false;
    if (s)
        s = m_store.checkCredentials(login, password, &user, &found);
    if (!s) {
        if (error)
            *error = s;
        return false;
    }
    // Wrong credentials return false and leave error untouched.
    if (!found)
        return false;
    m_user = user;
    m_ctx.newSession();
    emit loginSucess(m_user.UserID, m_user.UserLogin, m_user.UserName, m_user.UserPassword,
                     m_user.UserEmail, m_user.UserPrivileged);
    // An error box shown while applying lets events run, in which a window
    // (and its applier) may go.
    const QList<RightsApplier*> appliers = m_appliers;
    // Loops over a copy and checks membership again, so an applier unregistered during the loop is
    // skipped.
    for (RightsApplier* applier : appliers) {
        if (m_appliers.contains(applier))
            ApplyWindowRights(applier);
    }
    return true;
}

Status TUserControl::SetUserPassword(int id, const QString& password)
{
    return m_store.SetUserPassword(id, password);
}

void TUserControl::ApplyMenuRights()
{
    if (!m_menu)
        return;
    QStringList names;
    for (const MenuItemDef& item : m_menu->menuItems())
        names.append(item.name);
    QSet<QString> user;
    QSet<QString> profile;
    // With nobody logged in, both sets stay empty.
    if (isLoggedIn()) {
        QList<RightRow> rows;
        Status s = m_store.rightsRows(m_user.UserID, &rows);
        if (s)
            user = validRights(m_user.UserID, rows, m_store.settings().encryptKey);
        // Profile rights are read only for a positive ProfileID and only if the user's rows were
        // read.
        if (s && m_user.ProfileID > 0) {
            s = m_store.rightsRows(m_user.ProfileID, &rows);
            if (s)
                profile = validRights(m_user.ProfileID, rows, m_store.settings().encryptKey);
        }
        if (!s) {
            // Without readable rights nothing is granted.
            user.clear();
            profile.clear();
            reportError(s);
        }
    }
    m_menu->applyMenuRights(
        computeRights(names, m_user.UserID, user, m_user.ProfileID, profile));
}

void TUserControl::ApplyWindowRights(RightsApplier* applier)
{
    if (!applier || !isLoggedIn())
        return;
    const QStringList names = extraRightNames(applier->formName());
    // A window with no extra-rights items needs no database access.
    if (names.isEmpty())
        return;
    // Without a connection, every listed control is locked.
    if (!m_conn.IsConnected()) {
        LockWindowControls(applier);
        return;
    }
    const quint16 key = m_store.settings().encryptKey;
    QList<RightRow> rows;
    Status s = m_store.extraRightsRows(m_user.UserID, applier->formName(), &rows);
    QSet<QString> user;
    QSet<QString> profile;
    if (s)
        user = validRights(m_user.UserID, rows, key);
    if (s && m_user.ProfileID > 0) {
        s = m_store.extraRightsRows(m_user.ProfileID, applier->formName(), &rows);
        if (s)
            profile = validRights(m_user.ProfileID, rows, key);
    }
    if (!s) {
        LockWindowControls(applier);
        reportError(s);
        return;
    }
    const QHash<QString, bool> granted =
        computeRights(names, m_user.UserID, user, m_user.ProfileID, profile);
    // A name missing from granted counts as false and is locked.
    for (const QString& name : names) {
        if (granted.value(name))
            applier->unlockControl(name);
        else
            applier->lockControl(name);
    }
}

void TUserControl::LockWindowControls(RightsApplier* applier)
{
    if (!applier)
        return;
    for (const QString& name : extraRightNames(applier->formName()))
        applier->lockControl(name);
}

void TUserControl::registerApplier(RightsApplier* applier)
{
    // A null or already registered applier is ignored, so each is applied at most once per login.
    if (applier && !m_appliers.contains(applier))
        m_appliers.append(applier);
}

void TUserControl::unregisterApplier(RightsApplier* applier)
{
    m_appliers.removeAll(applier);
}

void TUserControl::attach(QObject* window, const QString& formName, TUCNotAllowed notAllowed)
{
    // Without an installed factory, attach does nothing.
    if (window && applierFactory())
        applierFactory()(*this, window, formName, notAllowed);
}

void TUserControl::setApplierFactory(ApplierFactory factory)
{
    applierFactory() = std::move(factory);
}

void attachRights(AppContext& ctx, QObject* window, const QString& formName,
                  TUCNotAllowed notAllowed)
{
    // Nothing happens when the context has no access layer.
    if (TUserControl* access = ctx.access())
        access->attach(window, formName, notAllowed);
}

} // namespace ulvex
