#pragma once

// The access-control core: the login cycle (start, credential check, log-off),
// the current user, the rights of the main menu and of every registered
// window, the idle watcher and the auto-start poller. No widgets: windows and
// the main menu are reached through the small interfaces below, which the
// widget layer implements.

#include "access/core/RightsModel.h"
#include "access/core/UserStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace ulvex {

class AppContext;
class TUserControl;

// One window's controls under rights (the per-window applier).
class RightsApplier {
public:
    virtual ~RightsApplier() = default;
    virtual QString formName() const = 0;
    virtual TUCNotAllowed notAllowed() const = 0;
    // By objectName; an unknown name is skipped.
    virtual void unlockControl(const QString& name) = 0;
    virtual void lockControl(const QString& name) = 0;
};

// The main menu whose items are under rights.
class MenuRightsTarget {
public:
    virtual ~MenuRightsTarget() = default;
    // The menu's items, every level, in menu order.
    virtual QList<MenuItemDef> menuItems() const = 0;
    // Enables (and shows) the granted items; the others are disabled and
    // stay visible. Items missing from `granted` are not granted.
    virtual void applyMenuRights(const QHash<QString, bool>& granted) = 0;
};

// The layer's windows, as the core needs them.
class AccessUi {
public:
    virtual ~AccessUi() = default;
    // Shows the login window modally; true after a successful login, false
    // when the user chose to end the program.
    virtual bool login(TUserControl& core) = 0;
    // Ends the program (the login was cancelled).
    virtual void terminate() = 0;
    // A log-off: ends every open modal box and closes every window but the
    // main one, without asking. Returns the titles of the windows whose
    // unsaved input was dropped.
    virtual QStringList closeSessionWindows() = 0;
};

// The idle watcher: logs the user off when a whole timeout passes without
// activity (a key press or a mouse movement anywhere in the program).
class TUCIdle : public QObject {
    Q_OBJECT
public:
    explicit TUCIdle(TUserControl* userControl, QObject* parent = nullptr);

    int timeout() const { return m_timer.interval(); }
    void setTimeout(int milliseconds);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Called by the application-wide activity filter.
    void noteActivity() { m_active = true; }
    bool activityMarked() const { return m_active; }
    // One timer tick (public for tests).
    void tick();

signals:
    void OnIdle();

private:
    TUserControl* m_userControl;
    QTimer m_timer;
    bool m_active = false;
};

// Polls the users connection from the start until the login begins, and
// hands the start of the login to the main thread once it is connected.
class TUCRun : public QThread {
    Q_OBJECT
public:
    explicit TUCRun(TUserControl* userControl);
    ~TUCRun() override;

protected:
    void run() override;

private:
    TUserControl* m_userControl;
};

class TUserControl : public QObject {
    Q_OBJECT
public:
    // Timeout of the idle watcher: 5 h 33 min 20 s.
    static constexpr int kIdleTimeout = 20000000;
    // Seal key used when the settings hold none (the shipped default).
    static constexpr quint16 kDefaultEncryptKey = 1979;

    // Reads EncryptKey (and the users database path) from the context's
    // settings; a stored key that is not a 16-bit number keeps the users
    // database closed (ensureReady() says why). Registers itself as the
    // context's access layer and as the provider of the current user's login.
    explicit TUserControl(AppContext& ctx, QObject* parent = nullptr);
    TUserControl(AppContext& ctx, const AccessSettings& settings, QObject* parent = nullptr);
    ~TUserControl() override;

    // The settings the context's store gives: EncryptKey (a deployment
    // setting; the shipped default when missing). `error` is set when the
    // stored value is not a 16-bit number.
    static AccessSettings settingsFrom(AppContext& ctx, QString* error = nullptr);

    AppContext& context() const { return m_ctx; }
    UserStore& store() { return m_store; }
    TUCADOConn& connection() { return m_conn; }
    TUCIdle* idle() const { return m_idle; }
    const TUserDef& currentUser() const { return m_user; }
    bool isLoggedIn() const { return m_user.UserID != 0; }
    // The password changed by the user in the change-password window.
    void setCurrentPassword(const QString& password) { m_user.UserPassword = password; }
    QString SealText(const QString& text) const { return m_store.SealText(text); }
    QString UnsealText(const QString& text) const { return m_store.UnsealText(text); }

    void setUi(AccessUi* ui) { m_ui = ui; }
    AccessUi* ui() const { return m_ui; }
    void setMainMenu(MenuRightsTarget* menu) { m_menu = menu; }
    MenuRightsTarget* mainMenu() const { return m_menu; }
    // The users database path; default: the context's CUser setting.
    void setPathProvider(std::function<QString()> provider) { m_pathProvider = std::move(provider); }

    // Opens the users database when needed and prepares its tables and the
    // initial administrator (once per connection). `messageDue` tells that
    // the initial rights were granted just now.
    sql::Status ensureReady(bool* messageDue = nullptr);

    // Start: tables, initial administrator, login, main-menu rights. Runs once.
    void BeginLogin();
    // Stops the poller that starts the login as soon as the users database
    // is connected (the main window then starts it when first shown).
    void disableAutoStart();
    bool loginStarted() const { return m_loginStarted; }
    // Log-off: locks every registered window, closes every open box and
    // window but the main one, asks for a new login and applies the
    // main-menu rights. Windows that lost unsaved input are named in the log.
    void EndSession();
    // The same, after the idle time: nothing waits for an answer.
    void EndIdleSession();
    // Checks a login and password; on success fills the current user, raises
    // loginSucess and applies every registered window's rights. A database
    // error returns false and sets `error`.
    bool CheckCredentials(const QString& login, const QString& password, sql::Status* error = nullptr);

    // Primitives (sql::Status carries the database's message).
    sql::Status AddUser(const QString& login, const QString& password, bool privileged, int profile,
                   const QString& email, const QString& name, int* newId = nullptr)
    {
        return m_store.AddUser(login, password, privileged, profile, email, name, newId);
    }
    sql::Status ChangeUser(int id, const QString& login, bool privileged, int profile,
                      const QString& email, const QString& name)
    {
        return m_store.ChangeUser(id, login, privileged, profile, email, name);
    }
    sql::Status SetUserPassword(int id, const QString& password);
    sql::Status GrantRight(int id, const QString& compName) { return m_store.GrantRight(id, compName); }
    sql::Status GrantExtraRight(int id, const QString& compName, const QString& formName)
    {
        return m_store.GrantExtraRight(id, compName, formName);
    }
    sql::Status WriteLog(const QString& text, int level)
    {
        return m_store.WriteLog(m_user.UserID, text, level);
    }

    // Rights.
    void ApplyMenuRights();
    void ApplyWindowRights(RightsApplier* applier);
    void LockWindowControls(RightsApplier* applier);
    void registerApplier(RightsApplier* applier);
    void unregisterApplier(RightsApplier* applier);
    const QList<RightsApplier*>& appliers() const { return m_appliers; }

    // Puts a window under rights: `window` is searched for the controls of
    // the extra-rights items of `formName`. The window gets its rights now
    // and after every login, and is locked at every log-off. One line per
    // window: ctx.access()->attach(this, "Frm_Cad_Cid", naDisabled).
    void attach(QObject* window, const QString& formName, TUCNotAllowed notAllowed);
    using ApplierFactory =
        std::function<void(TUserControl&, QObject*, const QString&, TUCNotAllowed)>;
    // Installed by the widget layer.
    static void setApplierFactory(ApplierFactory factory);

signals:
    // After every successful login.
    void loginSucess(int IdUser, const QString& Usuario, const QString& Nome,
                     const QString& Senha, const QString& Email, bool Privilegiado);
    // After the current user was logged off (nobody logged in), before the
    // session's windows are closed and the new login.
    void loggedOff();
    // After a login has completed (the login window closed, the main-menu
    // rights applied): at the start and after every log-off.
    void sessionStarted();
    // The login window was painted on screen (each time it comes up): work
    // the login does not need can run while the user types.
    void loginWindowShown();

private:
    friend class TUCRun;
    void autoStartLogin();
    void init();
    struct Loaded {
        AccessSettings settings;
        QString error;
        static Loaded from(AppContext& ctx);
    };
    TUserControl(AppContext& ctx, const Loaded& loaded, QObject* parent);
    void stopPoller();
    bool runLogin();
    void endSession(bool idle);
    void reportError(const sql::Status& status);
    QString usersPath() const;

    AppContext& m_ctx;
    TUCADOConn m_conn;
    UserStore m_store;
    TUserDef m_user;
    AccessUi* m_ui = nullptr;
    MenuRightsTarget* m_menu = nullptr;
    QList<RightsApplier*> m_appliers;
    TUCIdle* m_idle = nullptr;
    TUCRun* m_poller = nullptr;
    std::function<QString()> m_pathProvider;
    bool m_loginStarted = false;
    bool m_autoStart = true;
    bool m_loggingIn = false;
    bool m_endingSession = false;
    // Generation of the connection whose tables were prepared (0: none).
    quint64 m_prepared = 0;
    QString m_configError;
};

// Puts a window under rights when the context has an access layer.
void attachRights(AppContext& ctx, QObject* window, const QString& formName,
                  TUCNotAllowed notAllowed);

} // namespace ulvex
