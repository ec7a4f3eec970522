/*
 * Drives TUserControl end to end against a fresh users database in a temporary folder. init
 * creates the database and a settings store holding EncryptKey 4321, then builds an AppContext.
 * Each test makes a core wired to a scripted login window and a fake main menu. Logins are a queue
 * of credentials that FakeUi tries in turn, and an empty queue acts as a cancel. The tests check
 * the first-start message, menu and window rights, log-off locking, idle log-off, refusal on a
 * missing database or bad key, and the current-user provider.
 */
#include "AccessTestUtil.h"

#include "access/core/Seal.h"
#include "access/core/UserControl.h"
#include "core/AppContext.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"

#include <QSignalSpy>
#include <QTest>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

// The login window, scripted: each call logs in with the next credentials
// (or cancels when the list is used up).
class FakeUi : public AccessUi {
public:
    QList<QPair<QString, QString>> logins;
    int shown = 0;
    int terminated = 0;
    std::function<void()> onShow;
    // Counts each showing and runs the onShow hook first, so a test can capture state at that
    // moment. It then tries queued credentials until one is accepted, and rejected entries stay
    // removed from the queue.
    bool login(TUserControl& core) override
    {
        ++shown;
        if (onShow)
            onShow();
        while (!logins.isEmpty()) {
            const auto next = logins.takeFirst();
            if (core.CheckCredentials(next.first, next.second))
                return true;
        }
        return false;
    }
    void terminate() override { ++terminated; }
    // Windows of the session, and what each loses at the log-off.
    QStringList lostAtLogoff;
    int closed = 0;
    QStringList closeSessionWindows() override
    {
        ++closed;
        return lostAtLogoff;
    }
};

class FakeMenu : public MenuRightsTarget {
public:
    QList<MenuItemDef> items = {{"Cadastro1", "&Cadastro", ""},
                                {"Cidades1", "C&idades", "Cadastro1"},
                                {"Segurana1", "&Segurança", ""},
                                {"rocarSenha1", "Trocar Senha", "Segurana1"},
                                {"", "-", "Segurana1"}};
    QHash<QString, bool> state;
    int applied = 0;
    QList<MenuItemDef> menuItems() const override { return items; }
    void applyMenuRights(const QHash<QString, bool>& granted) override
    {
        ++applied;
        state = granted;
    }
};

class FakeWindow : public RightsApplier {
public:
    explicit FakeWindow(QString form) : m_form(std::move(form)) {}
    QHash<QString, bool> locked; // name -> locked
    QString formName() const override { return m_form; }
    TUCNotAllowed notAllowed() const override { return naDisabled; }
    // Records each control's lock state by name so tests can see what the core locked or unlocked.
    void unlockControl(const QString& name) override { locked[name] = false; }
    void lockControl(const QString& name) override { locked[name] = true; }

private:
    QString m_form;
};

} // namespace

class TestUserControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartShowsMessageOnce();
    void startRunsOnce();
    void menuRights_data();
    void menuRights();
    void windowRightsAndLogoffLock();
    void cancelledLoginEndsProgram();
    void idleLogsOffWithoutActivity();
    void idleKeepsUserWithActivity();
    void missingDatabaseLetsNobodyIn();
    void badSealKeyKeepsDatabaseClosed();
    void pollerStartsLoginWhenConnected();
    void currentUserProvider();
    void attachWithoutFactoryIsHarmless();

private:
    std::unique_ptr<TUserControl> makeCore();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_users;
    std::unique_ptr<SettingsStore> m_store;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<AppContext> m_ctx;
    FakeUi m_ui;
    FakeMenu m_menu;
};

void TestUserControl::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_users = ulvex::testutil::usersLocation(m_dir->path(), QStringLiteral("usuarios.db"));
    QVERIFY(createEmptyDatabase(m_users));
    m_store = std::make_unique<SettingsStore>(m_dir->filePath("ulvex.reg"));
    // The seal key the core reads; firstStartShowsMessageOnce checks that the stored admin
    // password was sealed with 4321.
    QVERIFY(m_store->writeInt(QString::fromLatin1(kChave), "EncryptKey", 4321));
    m_dialogs.clear();
    m_ctx = std::make_unique<AppContext>(m_store.get(), &m_dialogs);
    m_ctx->config().CUser = m_users;
    // Assigning fresh fakes clears the scripted logins, hooks and counters left over from the
    // previous test.
    m_ui = FakeUi();
    m_menu = FakeMenu();
}

void TestUserControl::cleanup()
{
    // Released in reverse order of creation: the context was given the store, and both use the
    // temporary folder.
    m_ctx.reset();
    m_store.reset();
    m_dir.reset();
}

std::unique_ptr<TUserControl> TestUserControl::makeCore()
{
    // Tests expect the context's access() to point at this core until the core is destroyed, as
    // firstStartShowsMessageOnce and currentUserProvider check.
    auto core = std::make_unique<TUserControl>(*m_ctx);
    core->setUi(&m_ui);
    core->setMainMenu(&m_menu);
    return core;
}

void TestUserControl::firstStartShowsMessageOnce()
{
    {
        // The first core lives in its own scope and is destroyed before a second core opens the
        // same database. The admin created at first start then logs in without the message.
        auto core = makeCore();
        QCOMPARE(m_ctx->access(), core.get());
        // The login is typed in lower case, yet the stored login comes back as "Admin", so login
        // matching ignores case.
        m_ui.logins = {{"admin", "tesgo7351"}};
        core->BeginLogin();
        QCOMPARE(m_dialogs.messages().size(), 1);
        const auto& box = m_dialogs.interactions().first();
        QCOMPARE(box.title, QStringLiteral("Information"));
        QCOMPARE(box.text, QStringLiteral("ATENÇÃO Login Inicial:\r\rUsuário : Admin\rSenha : "
                                          "tesgo7351\r\rDefina as permissões para este usuário."));
        QCOMPARE(core->currentUser().UserID, 1);
        QCOMPARE(core->currentUser().UserLogin, QStringLiteral("Admin"));
        // The key configured in the settings sealed the stored password.
        if (haveSqlite3())
            QCOMPARE(sqlite3(m_users, "select UCPassword from UCTabUsers"),
                     SealText("tesgo7351", 4321));
    }
    m_dialogs.clear();
    auto again = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    again->BeginLogin();
    QVERIFY(m_dialogs.messages().isEmpty());
    QVERIFY(again->isLoggedIn());
}

void TestUserControl::startRunsOnce()
{
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->BeginLogin();
    // A second BeginLogin has no effect: the window shows once and the menu rights are applied
    // once.
    core->BeginLogin();
    QCOMPARE(m_ui.shown, 1);
    QCOMPARE(m_menu.applied, 1);
}

void TestUserControl::menuRights_data()
{
    QTest::addColumn<QStringList>("userRights");
    QTest::addColumn<QStringList>("profileRights");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<QStringList>("enabled");
    QTest::newRow("no rows: everything disabled")
        << QStringList{} << QStringList{} << false << QStringList{};
    QTest::newRow("held by the profile only")
        << QStringList{} << QStringList{"Cadastro1", "Cidades1"} << false
        << QStringList{"Cadastro1", "Cidades1"};
    QTest::newRow("user and profile add up")
        << QStringList{"Segurana1"} << QStringList{"Cadastro1"} << false
        << QStringList{"Segurana1", "Cadastro1"};
    // Tampering overwrites the user's keys with the seal of "1Cadastro1", a key for id 1 rather
    // than this user, so validation rejects every row.
    QTest::newRow("tampered key grants nothing")
        << QStringList{"Cadastro1", "Cidades1"} << QStringList{} << true << QStringList{};
}

void TestUserControl::menuRights()
{
    QFETCH(QStringList, userRights);
    QFETCH(QStringList, profileRights);
    QFETCH(bool, tamper);
    QFETCH(QStringList, enabled);
    auto core = makeCore();
    QVERIFY(core->ensureReady().ok());
    int profile = 0;
    QVERIFY(core->store().addProfile("Fiscais", &profile).ok());
    int user = 0;
    QVERIFY(core->AddUser("ana", "k7Lp2", false, profile, "", "Ana", &user).ok());
    for (const QString& r : userRights)
        QVERIFY(core->GrantRight(user, r).ok());
    for (const QString& r : profileRights)
        QVERIFY(core->GrantRight(profile, r).ok());
    if (tamper) {
        // Needs the sqlite3 tool, because the tampering writes straight into the table.
        QVERIFY(haveSqlite3());
        bool ok = false;
        sqlite3(m_users, QStringLiteral("update UCTabRights set UCKey = '%1' where UCIdUser = %2")
                             .arg(SealText("1Cadastro1", 4321))
                             .arg(user),
                &ok);
        QVERIFY(ok);
    }
    m_ui.logins = {{"ana", "k7Lp2"}};
    core->BeginLogin();
    QCOMPARE(core->currentUser().UserID, user);
    QCOMPARE(core->currentUser().ProfileID, profile);
    // Every item gets a state; disabled ones stay visible (the target's rule).
    QCOMPARE(m_menu.state.size(), m_menu.items.size() - 1 + 1);
    for (const MenuItemDef& item : m_menu.items)
        QCOMPARE(m_menu.state.value(item.name), enabled.contains(item.name));
}

void TestUserControl::windowRightsAndLogoffLock()
{
    auto core = makeCore();
    QVERIFY(core->ensureReady().ok());
    int ana = 0;
    QVERIFY(core->AddUser("ana", "k7Lp2", false, 0, "", "Ana", &ana).ok());
    QVERIFY(core->GrantExtraRight(ana, "B_Ins", "Frm_Cad_Cid").ok());
    // The window name is given in upper case here and still applies to the Frm_Cad_Cid window.
    QVERIFY(core->GrantExtraRight(ana, "B_Del", "FRM_CAD_CID").ok());
    // A row for another window grants nothing here.
    QVERIFY(core->GrantExtraRight(ana, "B_Alt", "Frm_Cad_Cla").ok());

    FakeWindow cities("Frm_Cad_Cid");
    FakeWindow pavd("Form_Cad_Pavd");
    core->registerApplier(&cities);
    core->registerApplier(&pavd);
    // Nothing happens while nobody is logged in.
    core->ApplyWindowRights(&cities);
    QVERIFY(cities.locked.isEmpty());

    m_ui.logins = {{"ana", "k7Lp2"}};
    core->BeginLogin();
    // At login each registered window gets its extra rights: granted controls are unlocked and the
    // rest are locked. So the Form_Cad_Pavd window, with no grants, has all three controls locked.
    QCOMPARE(cities.locked.value("B_Ins"), false);
    QCOMPARE(cities.locked.value("B_Del"), false);
    QCOMPARE(cities.locked.value("B_Alt"), true);
    QCOMPARE(pavd.locked.size(), 3);
    for (bool locked : pavd.locked)
        QVERIFY(locked);

    // Log-off locks every registered window before the login window shows.
    int loggedOff = 0;
    connect(core.get(), &TUserControl::loggedOff, this, [&] { ++loggedOff; });
    QHash<QString, bool> atLogin;
    // The hook copies the cities window's locks at the moment the login window appears, proving
    // they were all locked by then.
    m_ui.onShow = [&] { atLogin = cities.locked; };
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->EndSession();
    QCOMPARE(loggedOff, 1);
    QCOMPARE(atLogin.size(), 3);
    for (bool locked : atLogin)
        QVERIFY(locked);
    QCOMPARE(core->currentUser().UserID, 1);
    // Admin holds no extra rights: everything stays locked.
    for (bool locked : cities.locked)
        QVERIFY(locked);
    core->unregisterApplier(&cities);
    core->unregisterApplier(&pavd);
    QVERIFY(core->appliers().isEmpty());
}

void TestUserControl::cancelledLoginEndsProgram()
{
    auto core = makeCore();
    // With no queued credentials FakeUi returns false. The test expects terminate once, and a menu
    // already set with every item off.
    core->BeginLogin(); // no credentials: the user cancels
    QCOMPARE(m_ui.terminated, 1);
    QVERIFY(!core->isLoggedIn());
    QVERIFY(m_menu.applied > 0);
    for (bool on : m_menu.state)
        QVERIFY(!on);
}

void TestUserControl::idleLogsOffWithoutActivity()
{
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->BeginLogin();
    QVERIFY(core->isLoggedIn());
    int idle = 0;
    connect(core->idle(), &TUCIdle::OnIdle, this, [&] { ++idle; });
    // A short timeout so the idle tick comes within the 2000 ms wait. The second login window then
    // finds an empty queue, and the program is terminated.
    core->idle()->setTimeout(30);
    // No activity: the first tick logs off and asks for a login (cancelled here).
    QTRY_VERIFY_WITH_TIMEOUT(idle == 1, 2000);
    QCOMPARE(m_ui.shown, 2);
    QVERIFY(!core->isLoggedIn());
    QCOMPARE(m_ui.terminated, 1);
}

void TestUserControl::idleKeepsUserWithActivity()
{
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->BeginLogin();
    // The timer is stopped and ticks are driven by hand, so each tick() stands for one interval.
    core->idle()->stop();
    core->idle()->setTimeout(1000000);
    // Activity in every interval: never logged off.
    for (int i = 0; i < 5; ++i) {
        core->idle()->noteActivity();
        core->idle()->tick();
        QVERIFY(core->isLoggedIn());
    }
    // One whole interval without activity after the mark was cleared.
    core->idle()->noteActivity();
    core->idle()->tick();
    QVERIFY(core->isLoggedIn());
    // Only the second tick after the last noteActivity logs off, because the first one clears the
    // mark.
    core->idle()->tick();
    QVERIFY(!core->isLoggedIn());
}

void TestUserControl::missingDatabaseLetsNobodyIn()
{
    // Points the users database at a file that does not exist. The test expects an error dialog
    // and a failed CheckCredentials, both naming the file, and the file still absent afterwards.
    m_ctx->config().CUser = m_dir->filePath("sumiu.db");
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    sql::Status checkError;
    m_ui.onShow = [&] { core->CheckCredentials("Admin", "tesgo7351", &checkError); };
    core->BeginLogin();
    QVERIFY(!core->isLoggedIn());
    QCOMPARE(m_ui.terminated, 1);
    QVERIFY(!checkError.ok());
    QVERIFY(checkError.message().contains("sumiu.db"));
    QCOMPARE(m_dialogs.interactions().first().title, QStringLiteral("Error"));
    QVERIFY(m_dialogs.interactions().first().text.contains("sumiu.db"));
    QVERIFY(!QFile::exists(m_dir->filePath("sumiu.db")));
}

void TestUserControl::badSealKeyKeepsDatabaseClosed()
{
    // 70000 does not fit the 16-bit seal key. The test expects an error naming EncryptKey and a
    // database left with no tables.
    QVERIFY(m_store->writeInt(QString::fromLatin1(kChave), "EncryptKey", 70000));
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->BeginLogin();
    QVERIFY(!core->isLoggedIn());
    QCOMPARE(m_dialogs.interactions().first().title, QStringLiteral("Error"));
    QVERIFY(m_dialogs.interactions().first().text.contains("EncryptKey"));
    if (haveSqlite3())
        QCOMPARE(sqlite3(m_users, ulvex::test::onServer()
                                      ? "select count(*) from pg_tables where schemaname = current_schema()"
                                      : "select count(*) from sqlite_master"),
                 QStringLiteral("0"));
}

void TestUserControl::pollerStartsLoginWhenConnected()
{
    auto core = makeCore();
    m_ui.logins = {{"Admin", "tesgo7351"}};
    // No login has begun before the connection opens. Opening it starts the login through the
    // poller, and a later BeginLogin does not show the window again.
    QVERIFY(!core->loginStarted());
    // Connecting from elsewhere: the poller hands the login to this thread.
    core->connection().setPath(m_users);
    QVERIFY(core->connection().connect().ok());
    QTRY_VERIFY_WITH_TIMEOUT(core->loginStarted(), 2000);
    QVERIFY(core->isLoggedIn());
    core->BeginLogin();
    QCOMPARE(m_ui.shown, 1);
}

void TestUserControl::currentUserProvider()
{
    auto core = makeCore();
    QCOMPARE(m_ctx->usuarioAtual(), QString());
    m_ui.logins = {{"admin", "tesgo7351"}};
    core->BeginLogin();
    QCOMPARE(m_ctx->usuarioAtual(), QStringLiteral("Admin"));
    // After EndSession the new login emits loginSucess once, with the login as its second argument
    // and the typed password as its fourth.
    QSignalSpy spy(core.get(), &TUserControl::loginSucess);
    m_ui.logins = {{"Admin", "tesgo7351"}};
    core->EndSession();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("Admin"));
    QCOMPARE(spy.first().at(3).toString(), QStringLiteral("tesgo7351"));
    // Destroying the core clears the context's access pointer and its current user name.
    core.reset();
    QCOMPARE(m_ctx->access(), nullptr);
    QCOMPARE(m_ctx->usuarioAtual(), QString());
}

void TestUserControl::attachWithoutFactoryIsHarmless()
{
    auto core = makeCore();
    QObject window;
    // With an empty factory, neither attach nor attachRights registers an applier.
    TUserControl::setApplierFactory({});
    core->attach(&window, "Frm_Cad_Cid", naDisabled);
    attachRights(*m_ctx, &window, "Frm_Cad_Cid", naDisabled);
    QVERIFY(core->appliers().isEmpty());
}

QTEST_GUILESS_MAIN(TestUserControl)
#include "tst_usercontrol.moc"
