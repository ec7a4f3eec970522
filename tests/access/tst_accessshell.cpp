/*
 * Drives the access layer inside the main window with scripted dialogs. It covers the login on
 * first show, rights applied to menu items, pop-up actions and window buttons, log-off by command
 * or by idle time, and windows opened from the security menu. init builds a fresh temporary users
 * database, settings and context for each test function, installs the access layer on the main
 * window, and counts terminate requests; cleanup releases the main window first. Each test queues
 * its answer to the modal login window before the step that shows it, because that window blocks
 * until answered.
 */
#include "AccessGuiFixture.h"

#include "access/gui/AccessLayer.h"
#include "app/program/Program.h"
#include "access/gui/TCadUser.h"
#include "access/gui/TLoginWindow.h"
#include "access/gui/TUCControls.h"
#include "app/shell/TFormPrin.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

// Same helper as in the program tests: fills the fields by object name and clicks OK.
void loginWith(TLoginWindow* w, const QString& login, const QString& password)
{
    w->findChild<QLineEdit*>("EditUsuario")->setText(login);
    w->findChild<QLineEdit*>("EditSenha")->setText(password);
    QTest::mouseClick(w->findChild<QPushButton*>("btOK"), Qt::LeftButton);
}

// A window of the cities' kind with its three controlled buttons.
class CitiesLike : public QWidget {
public:
    explicit CitiesLike(AppContext& ctx)
    {
        // Named like the cities window, so rights stored for Frm_Cad_Cid apply to its buttons.
        // B_Loc is made too, but no right covers it.
        setObjectName("Frm_Cad_Cid");
        for (const char* name : {"B_Ins", "B_Alt", "B_Del", "B_Loc"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
        }
        // Attached after the buttons exist, so they are found as children. With naDisabled a
        // denied button is disabled but stays visible.
        attachRights(ctx, this, "Frm_Cad_Cid", naDisabled);
    }
    QPushButton* button(const char* name) const { return findChild<QPushButton*>(name); }
};

} // namespace

class TestAccessShell : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstShowAsksForLogin();
    void logoffLocksWindowsAndChangesUser();
    void securityItemsOpenTheWindows();
    void idleWatcherThroughTheApplication();
    void logoffClosesTheAdministrationWindows();

private:
    // Shows the main window and logs in through the login window.
    void start(const QString& login, const QString& password);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    // Scripted: messages are recorded here instead of shown, so tests can count and read them.
    ScriptedDialogService m_dialogs;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<TFormPrin> m_main;
    TUserControl* m_core = nullptr;
    int m_terminated = 0;
};

void TestAccessShell::init()
{
    qputenv("USER", "fiscal");
    m_dir = std::make_unique<QTemporaryDir>();
    const QString users = ulvex::testutil::usersLocation(m_dir->path(), QStringLiteral("usuarios.db"));
    QVERIFY(createEmptyDatabase(users));
    m_store = std::make_unique<SettingsStore>(m_dir->filePath("ulvex.reg"));
    QVERIFY(m_store->layDownDefaults());
    QVERIFY(m_store->writeText(QString::fromLatin1(kChave), "CUser", users));
    m_dialogs.clear();
    m_ctx = std::make_unique<AppContext>(m_store.get(), &m_dialogs);
    m_main = std::make_unique<TFormPrin>(*m_ctx);
    m_core = installAccessLayer(*m_main);
    QVERIFY(m_core);
    // The context must hand out the same core that installAccessLayer returned.
    QCOMPARE(m_ctx->access(), m_core);
    m_terminated = 0;
    m_core->findChild<AccessLayer*>()->setTerminateHandler([this] { ++m_terminated; });
}

// Reverse order of creation: the main window before the context it uses, and the store before the
// folder with its file.
void TestAccessShell::cleanup()
{
    m_main.reset();
    m_ctx.reset();
    m_store.reset();
    m_dir.reset();
}

void TestAccessShell::start(const QString& login, const QString& password)
{
    whenModal<TLoginWindow>([&](TLoginWindow* w) { loginWith(w, login, password); });
    m_main->show();
    // Waits only for the login to start; callers then wait for isLoggedIn themselves.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->loginStarted(), 5000);
}

void TestAccessShell::firstShowAsksForLogin()
{
    bool mainVisibleAtLogin = false;
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        mainVisibleAtLogin = m_main->isVisible();
        render(m_main.get(), "main-at-login");
        // Typed in lower case, yet the status bar below shows "Admin", so this login matches
        // regardless of letter case.
        loginWith(w, "admin", "tesgo7351");
    });
    m_main->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_core->isLoggedIn(), 5000);
    QVERIFY(mainVisibleAtLogin);
    // The initial message came first.
    QCOMPARE(m_dialogs.messages().size(), 1);
    QVERIFY(m_dialogs.messages().first().startsWith("ATENÇÃO Login Inicial:"));
    QCOMPARE(m_main->statusText(1), QStringLiteral("Usuário: Admin"));

    // Only the security items the administrator starts with are enabled;
    // every other item is disabled but visible.
    const QSet<QString> granted = {"Segurana1", "ControledeUsurios1", "PerfildeUsurios1",
                                   "LogDoSistema1", "rocarSenha1"};
    // Every menu item stays visible and is enabled exactly when its name is in granted.
    for (QAction* a : m_main->menuItems()) {
        QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
        QCOMPARE(a->isEnabled(), granted.contains(a->objectName()));
    }
    // The pop-up's items are ruled by their extra rights: hidden here.
    for (const char* name : {"AlterarCores1", "CoresPainelBotes1", "Fontes1"}) {
        // Looked up in the pop-up menu first, then anywhere under the main window.
        QAction* a = m_main->PM1()->findChild<QAction*>(name);
        if (!a)
            a = m_main->findChild<QAction*>(name);
        QVERIFY2(a, name);
        QVERIFY2(!a->isVisible(), name);
        QVERIFY2(!a->isEnabled(), name);
    }
    render(m_main.get(), "main-after-login");
}

void TestAccessShell::logoffLocksWindowsAndChangesUser()
{
    {
        // Prepare: a user with the log-off item and a cities button.
        TUCADOConn conn(m_ctx->config().CUser);
        // A separate connection and UserStore prepare the tables and grant ana's rights; both are
        // released when this block ends, before the login.
        QVERIFY(conn.connect().ok());
        UserStore store(conn, TUserControl::settingsFrom(*m_ctx));
        QVERIFY(store.prepare().ok());
        int ana = 0;
        QVERIFY(store.AddUser("ana", "k7Lp2", false, 0, "", "Ana", &ana).ok());
        // The definition given has the item and Segurana1, so the grant covers the log-off item
        // under Segurana1.
        QVERIFY(store.grantMenuItem(ana, "FazerLogoff1", {{"Segurana1", "&Segurança", ""},
                                                          {"FazerLogoff1", "Fazer Logoff",
                                                           "Segurana1"}})
                    .ok());
        // Extra rights: one button of the cities window and one pop-up action of the main window.
        QVERIFY(store.GrantExtraRight(ana, "B_Ins", "Frm_Cad_Cid").ok());
        QVERIFY(store.GrantExtraRight(ana, "AlterarCores1", "FormPrin").ok());
    }
    start("ana", "k7Lp2");
    QTRY_VERIFY(m_core->isLoggedIn());
    QCOMPARE(m_main->statusText(1), QStringLiteral("Usuário: ana"));
    QVERIFY(m_main->menuItem("FazerLogoff1")->isEnabled());
    QVERIFY(m_main->findChild<QAction*>("AlterarCores1")->isVisible());
    QVERIFY(!m_main->findChild<QAction*>("Fontes1")->isVisible());

    // A window opened while logged in gets its rights at once: one line.
    CitiesLike cities(*m_ctx);
    QVERIFY(cities.button("B_Ins")->isEnabled());
    QVERIFY(!cities.button("B_Alt")->isEnabled());
    QVERIFY(cities.button("B_Alt")->isVisibleTo(&cities)); // naDisabled: still visible
    QVERIFY(cities.button("B_Loc")->isEnabled());          // not under rights
    // B_Del was not granted, so the rights lock it.
    QVERIFY(TUCControls::isLocked(cities.button("B_Del")));

    // Log-off: the windows are locked before the login window shows.
    bool insLockedAtLogin = false;
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        insLockedAtLogin = !cities.button("B_Ins")->isEnabled();
        loginWith(w, "Admin", "tesgo7351");
    });
    // Runs the log-off. The queued responder logs in as Admin inside it, so the lines after it see
    // Admin's rights.
    QVERIFY(m_main->runCommand("FazerLogoff1"));
    QVERIFY(insLockedAtLogin);
    QCOMPARE(m_core->currentUser().UserLogin, QStringLiteral("Admin"));
    QCOMPARE(m_main->statusText(1), QStringLiteral("Usuário: Admin"));
    QVERIFY(!cities.button("B_Ins")->isEnabled()); // Admin holds no extra rights
    QVERIFY(!m_main->menuItem("FazerLogoff1")->isEnabled());
    QVERIFY(!m_main->findChild<QAction*>("AlterarCores1")->isVisible());
    // Two appliers are registered, one for the main window and one for the cities window, and both
    // were applied again at the new login.
    QCOMPARE(m_core->appliers().size(), 2); // the main window and the cities
}

void TestAccessShell::securityItemsOpenTheWindows()
{
    start("Admin", "tesgo7351");
    QTRY_VERIFY(m_core->isLoggedIn());
    bool opened = false;
    whenModal<TCadUser>([&](TCadUser* w) {
        opened = w->parentWidget() == m_main.get();
        w->accept();
    });
    m_main->menuItem("ControledeUsurios1")->trigger();
    QVERIFY(opened);
}

void TestAccessShell::idleWatcherThroughTheApplication()
{
    start("Admin", "tesgo7351");
    QTRY_VERIFY(m_core->isLoggedIn());
    TUCIdle* idle = m_core->idle();
    idle->stop();
    // Activity reaches the watcher through the application's filter.
    QVERIFY(!idle->activityMarked());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_main.get(), &move);
    QVERIFY(idle->activityMarked());
    // A tick with activity marked keeps the session.
    idle->tick();
    QVERIFY(m_core->isLoggedIn());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(m_main->menuBar(), &key);
    QVERIFY(idle->activityMarked());
    idle->tick();
    QVERIFY(m_core->isLoggedIn());
    // A whole interval without activity: log-off and the login window.
    bool loginShown = false;
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        loginShown = true;
        QTest::mouseClick(w->findChild<QPushButton*>("BtCancela"), Qt::LeftButton);
    });
    // No event since the last tick, so this tick logs off and shows the login window; the cancel
    // then ends the run once.
    idle->tick();
    QVERIFY(loginShown);
    QVERIFY(!m_core->isLoggedIn());
    QCOMPARE(m_terminated, 1);
    // After the cancelled login nobody is logged in, so every menu item is disabled.
    for (QAction* a : m_main->menuItems())
        QVERIFY(!a->isEnabled());
}

void TestAccessShell::logoffClosesTheAdministrationWindows()
{
    start("Admin", "tesgo7351");
    QTRY_VERIFY(m_core->isLoggedIn());
    // The users window is open when the idle time runs out: the next user
    // logs in and does not find it.
    bool usersOpenAfterLogin = false;
    whenModal<TCadUser>([&](TCadUser*) {
        whenModal<TLoginWindow>([&](TLoginWindow* w) {
            loginWith(w, "Admin", "tesgo7351");
            // Checks 200 ms after the new login whether the users window is still modal, and
            // rejects it if so, so that the test cannot hang.
            QTimer::singleShot(200, [&] {
                if (auto* users = qobject_cast<TCadUser*>(QApplication::activeModalWidget())) {
                    usersOpenAfterLogin = true;
                    users->reject();
                }
            });
        });
        // Stopped so that only the manual tick below drives the log-off.
        m_core->idle()->stop();
        m_core->idle()->tick(); // no activity marked: log-off
    });
    m_main->menuItem("ControledeUsurios1")->trigger();
    // Leaves time for the 200 ms single shot to run before the check.
    QTest::qWait(300);
    QVERIFY(!usersOpenAfterLogin);
    QVERIFY(m_core->isLoggedIn());
}

QTEST_MAIN(TestAccessShell)
#include "tst_accessshell.moc"
