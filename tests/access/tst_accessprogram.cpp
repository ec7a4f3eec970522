// The access layer in the assembled program, with the real dialog service:
// a log-off (after the idle time) while a real input box and windows opened
// from the menu are up, a users database that cannot be opened, the
// configuration step that waits for a login, and a first start's users
// database.

#include "workflows/TForm_Cad_Func.h"
#include "AccessGuiFixture.h"

#include "access/core/MainMenu.h"
#include "access/gui/TCadUser.h"
#include "access/gui/TLoginWindow.h"
#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "registry/TFrm_Cad_Cid.h"
#include "registry/TFrm_Cad_Cla.h"
#include "tests/support/OfficeFixture.h"
#include "widgets/QtDialogService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace ulvex;
using namespace ulvex::testutil;
using ulvex::test::OfficeFixture;

namespace {

// Finds the fields and the OK button by object name, so renaming them in the login window breaks
// every test that logs in this way.
void loginWith(TLoginWindow* w, const QString& login, const QString& password)
{
    w->findChild<QLineEdit*>("EditUsuario")->setText(login);
    w->findChild<QLineEdit*>("EditSenha")->setText(password);
    QTest::mouseClick(w->findChild<QPushButton*>("btOK"), Qt::LeftButton);
}

// The windows shown, by objectName, but the main window.
QStringList shownWindows(QWidget* main)
{
    // Sorted so comparisons with an expected list do not depend on the order Qt returns top-level
    // widgets in.
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible windows count: windows that are hidden but not yet deleted are still in
        // topLevelWidgets and must not read as open.
        if (w != main && w->isVisible() && w->isWindow())
            names << w->objectName();
    }
    names.sort();
    return names;
}

// Answers every real message box as it comes up, keeping its text, and
// notes (and closes) a configuration dialog, which must never open here.
class Watchdog : public QObject {
public:
    // Polls every 15 ms from init to cleanup. Any message box gets its text recorded and is
    // accepted, so a blocking exec returns instead of hanging the test. Tests then assert on
    // texts.
    Watchdog()
    {
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                box->accept();
            }
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // Searches all top-level windows by object name, not only the active modal one, so
                // a configuration window shown without being modal is still caught.
                if (w->objectName() == QLatin1String("Frm_Config") && w->isVisible()) {
                    configurationShown = true;
                    w->close();
                }
            }
        });
        m_timer.start();
    }
    QStringList texts;
    bool configurationShown = false;

private:
    QTimer m_timer;
};

} // namespace

class TestAccessProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void idleLogoffEndsTheOpenPasswordBox();
    void logoffClosesMenuWindows_data();
    void logoffClosesMenuWindows();
    void unopenableUsersDatabaseRefusesEveryLogin();
    void configurationWaitsForTheLogin();
    void dataModuleWhileTheLoginIsUp_data();
    void dataModuleWhileTheLoginIsUp();
    void firstStartGivesTheInitialRights();
    void demoFirstStartGivesEveryRight();

private:
    // The program's main window with the access layer and the menu commands.
    void assemble();
    // Shows the main window and logs in through the login window.
    void start(const QString& login, const QString& password);
    bool passwordIs(const QString& login, const QString& password);

    // Rebuilt for each test function in init; its settings hold the users-database location that
    // the access layer reads.
    std::unique_ptr<OfficeFixture> m_office;
    // The real Qt dialog service, set on the context in init, so message boxes are real widgets
    // that the watchdog can see and answer.
    QtDialogService m_qt;
    std::unique_ptr<Watchdog> m_watchdog;
    QString m_users;
    std::unique_ptr<TFormPrin> m_main;
    // Raw pointer returned by installAccessLayer; set to null in cleanup after the main window is
    // reset.
    TUserControl* m_core = nullptr;
    // Counts the access layer's terminate requests, which the handler set in assemble turns into
    // an increment instead of ending the process.
    int m_terminated = 0;
    // User ids written by AddUser; used to select maria in the users window and to match ana's id
    // in the log rows.
    int m_maria = 0;
    int m_ana = 0;
};

void TestAccessProgram::initTestCase()
{
    ulvex::test::quietOffscreen();
    // Set once for the run, so anything that reads the system user name sees the same value in
    // every test.
    qputenv("USER", "fiscal");
}

void TestAccessProgram::init()
{
    m_office = std::make_unique<OfficeFixture>(5);
    QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    m_users = m_office->path("usuarios.db");
    // Left empty, so the access layer prepares its tables the first time it gets ready.
    QVERIFY(createEmptyDatabase(m_users));
    // The CUser entry is where assemble's creation steps look for the users database.
    QVERIFY(m_office->ctx().store().writeText(QString::fromLatin1(kChave), "CUser", m_users));
    m_office->ctx().setDialogs(&m_qt);
    m_watchdog = std::make_unique<Watchdog>();
    m_terminated = 0;
}

// The main window goes first, while the office context it was built on still exists.
void TestAccessProgram::cleanup()
{
    m_main.reset();
    m_core = nullptr;
    m_watchdog.reset();
    m_office.reset();
}

void TestAccessProgram::assemble()
{
    AppContext& ctx = m_office->ctx();
    const QString log = ctx.config().Log;
    m_main = std::make_unique<TFormPrin>(ctx);
    // The creation steps read the settings again: keep the office's log.
    ctx.config().Log = log;
    // Both options are zeroed after the main window is built, because its creation steps read the
    // settings again and would overwrite values set earlier.
    ctx.config().DM_Mostra_SQL = 0;
    ctx.config().DM_Grava_Arq_SQL = 0;
    m_core = installAccessLayer(*m_main);
    bindMenuCommands(*m_main);
    // The layer is found as a child of the returned core; its terminate handler counts instead of
    // ending the test process.
    m_core->findChild<AccessLayer*>()->setTerminateHandler([this] { ++m_terminated; });
}

void TestAccessProgram::start(const QString& login, const QString& password)
{
    // The responder is queued before show, because showing the main window brings up the modal
    // login window, and its exec would block before any later line could arm it.
    whenModal<TLoginWindow>([=](TLoginWindow* w) { loginWith(w, login, password); });
    m_main->show();
    // Waits for a completed login, unlike the shell tests' start, which only waits for the login
    // to begin.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->isLoggedIn(), 5000);
}

bool TestAccessProgram::passwordIs(const QString& login, const QString& password)
{
    TUserDef user;
    bool found = false;
    // Checks the stored credentials directly in the store, bypassing the login window, so a test
    // can see which password was actually saved. The result is true only when the call succeeds
    // and the user was found.
    return m_core->store().checkCredentials(login, password, &user, &found).ok() && found;
}

void TestAccessProgram::idleLogoffEndsTheOpenPasswordBox()
{
    // Admin sets maria's password and goes idle with the box open; joao,
    // without rights, logs in next.
    assemble();
    // The tables are prepared before users are added; AddUser writes maria's id into m_maria so
    // she can be selected in the users window later.
    QVERIFY(m_core->ensureReady().ok());
    QVERIFY(m_core->AddUser("maria", "Mar1a#", false, 0, "", "Maria", &m_maria).ok());
    QVERIFY(m_core->AddUser("joao", "j0ao!", false, 0, "", "João").ok());
    start("Admin", "tesgo7351");
    TUCIdle* idle = m_core->idle();
    // Stopped so that no idle log-off happens until the test arms it with a short timeout while
    // the password box is open.
    idle->stop();

    bool masked = false;
    QPointer<QInputDialog> box;
    // These start values fail the checks if the login-window callback never runs: the box counts
    // as shown, and the user name reads "?".
    bool boxShownAtLogin = true;
    QStringList shownAtLogin;
    QString statusAtLogin;
    QString usuarioAtLogin = QStringLiteral("?");
    // The nested responders chain the modal windows: the users window, then its password box, then
    // the login window raised by the idle log-off. Each one is armed before the action that opens
    // the next.
    whenModal<TCadUser>([&](TCadUser* users) {
        QVERIFY(users->selectUser(m_maria));
        whenModal<QInputDialog>([&](QInputDialog* b) {
            box = b;
            masked = b->textEchoMode() == QLineEdit::Password;
            b->setTextValue(QStringLiteral("s3nhaNova"));
            render(b, "users-password-box");
            whenModal<TLoginWindow>([&](TLoginWindow* login) {
                // Stopped again once the login window is up, so a second idle tick cannot log off
                // in the middle of the new login.
                idle->stop();
                // The QPointer becomes null if the box was deleted, so this is false whether the
                // box was deleted or only hidden.
                boxShownAtLogin = box && box->isVisible();
                shownAtLogin = shownWindows(m_main.get());
                statusAtLogin = m_main->statusText(1);
                usuarioAtLogin = m_office->ctx().fn().Usuario_Atual();
                render(m_main.get(), "main-at-idle-login");
                render(login, "login-after-idle");
                // A box left behind would now take joao's answer.
                whenModal<QInputDialog>(
                    [](QInputDialog* left) {
                        // Runs only if a password box is still modal within the 400 ms given
                        // below. It would then accept joao's text as maria's password, which the
                        // final checks rule out.
                        left->setTextValue(QStringLiteral("doJoao1"));
                        left->accept();
                    },
                    400);
                loginWith(login, "joao", "j0ao!");
            });
            // Armed only after the password box is up, with a 100 ms timeout, so the log-off lands
            // while the box's exec is still running.
            idle->setTimeout(100);
            idle->start();
        });
        // Clicked after the inner responder is queued, because the click opens the password box
        // and blocks.
        users->findChild<QPushButton*>("BtPass")->click();
    });
    // Opens the users window modally; the whole responder chain above runs inside its event loop.
    m_main->menuItem("ControledeUsurios1")->trigger();
    // Gives the nested event loops time to unwind after joao's login, before the checks run.
    QTest::qWait(500);

    QVERIFY(masked);
    QVERIFY(!boxShownAtLogin);
    QCOMPARE(shownAtLogin, QStringList{QStringLiteral("LoginWindow")});
    // Nobody is named while nobody is logged in.
    QCOMPARE(statusAtLogin, QStringLiteral("Usuário: "));
    QCOMPARE(usuarioAtLogin, QString());
    QCOMPARE(m_core->currentUser().UserLogin, QStringLiteral("joao"));
    QCOMPARE(m_main->statusText(1), QStringLiteral("Usuário: joao"));
    QVERIFY(shownWindows(m_main.get()).isEmpty());
    // Maria's password is the one she had.
    QVERIFY(passwordIs("maria", "Mar1a#"));
    // Neither the text typed before the log-off nor the text a leftover box could have taken from
    // joao was saved.
    QVERIFY(!passwordIs("maria", "s3nhaNova"));
    QVERIFY(!passwordIs("maria", "doJoao1"));
    // No message box came up during the whole flow.
    QVERIFY(m_watchdog->texts.isEmpty());
}

// item is the menu action's object name. logged is the window caption expected in the log; it is
// empty when nothing was typed, since nothing is then logged.
void TestAccessProgram::logoffClosesMenuWindows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("typing"); // a new record being typed at the log-off
    QTest::addColumn<QString>("logged");
    QTest::newRow("cities, new city") << "Cidades1" << true << "Cadastro de Cidades.";
    QTest::newRow("cities, browsing") << "Cidades1" << false << "";
    QTest::newRow("registry, new case") << "CadastrodeClandestinasSQL1" << true
                                        << "Cadastro de Entidades Clandestinas.";
}

void TestAccessProgram::logoffClosesMenuWindows()
{
    QFETCH(QString, item);
    QFETCH(bool, typing);
    QFETCH(QString, logged);
    assemble();
    QVERIFY(m_core->ensureReady().ok());
    QVERIFY(m_core->AddUser("ana", "k7Lp2", false, 0, "", "Ana", &m_ana).ok());
    QVERIFY(m_core->AddUser("joao", "j0ao!", false, 0, "", "João").ok());
    // Grants ana only this one item, checked against the main menu definition, so her session can
    // open just that window.
    QVERIFY(m_core->store().grantMenuItem(m_ana, item, mainMenuDefinition()).ok());
    // Row counts taken before the session and compared at the end, to show that the typed record
    // was never stored.
    const QString cities = m_office->sqlite3("select count(*) from \"Municípios\"");
    const QString cases = m_office->sqlite3("select count(*) from \"Cadastro de Clandestinas\"");
    start("ana", "k7Lp2");
    TUCIdle* idle = m_core->idle();
    idle->stop();

    QStringList shownAtLogin;
    // Matches any QDialog, because the item opens either the cities window or the registry window;
    // the cast below tells them apart.
    whenModal<QDialog>([&](QDialog* w) {
        if (typing) {
            if (auto* cid = qobject_cast<TFrm_Cad_Cid*>(w)) {
                // Starts an insert and types a value, leaving unsaved input that the log-off must
                // discard and record.
                cid->B_InsClick();
                cid->E_Cid->setText(QStringLiteral("Cidade Nova"));
            } else if (auto* cla = qobject_cast<TFrm_Cad_Cla*>(w)) {
                cla->B_InsClick();
                cla->E_Nome->setText(QStringLiteral("Rádio Nova"));
            }
        }
        whenModal<TLoginWindow>([&](TLoginWindow* login) {
            idle->stop();
            shownAtLogin = shownWindows(m_main.get());
            loginWith(login, "joao", "j0ao!");
        });
        // Armed only once the window is up, so the 100 ms log-off happens while that window is
        // open.
        idle->setTimeout(100);
        idle->start();
    });
    // Opens the window modally; the responders above run inside its event loop.
    m_main->menuItem(item)->trigger();

    // The window closed without asking, before the login window showed,
    // and what was typed went nowhere.
    QCOMPARE(shownAtLogin, QStringList{QStringLiteral("LoginWindow")});
    QCOMPARE(m_core->currentUser().UserLogin, QStringLiteral("joao"));
    QVERIFY(shownWindows(m_main.get()).isEmpty());
    QCOMPARE(m_office->sqlite3("select count(*) from \"Municípios\""), cities);
    QCOMPARE(m_office->sqlite3("select count(*) from \"Cadastro de Clandestinas\""), cases);
    QVERIFY2(m_watchdog->texts.isEmpty(), qPrintable(m_watchdog->texts.join('|')));
    // The log names the window that lost input, under the user logged off.
    const QString log = sqlite3(m_users, "select IdUser || '|' || Nivel || '|' || MSG from UCLog");
    // A window that was only being browsed has nothing unsaved, so no row is written and the
    // tool's trimmed output is empty.
    if (logged.isEmpty())
        QCOMPARE(log, QString());
    else
        QCOMPARE(log, QStringLiteral("%1|1|Logoff por inatividade de ana: dados não gravados "
                                     "descartados em: %2")
                          .arg(m_ana)
                          .arg(logged));
}

void TestAccessProgram::unopenableUsersDatabaseRefusesEveryLogin()
{
    // This path is never created; the test checks at the end that the refused logins did not
    // create it either.
    const QString missing = m_office->path("sumiu.db");
    QVERIFY(m_office->ctx().store().writeText(QString::fromLatin1(kChave), "CUser", missing));
    assemble();
    bool refused = false;
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        render(w, "login");
        // Two attempts, with the user name in two letter cases; both must be refused, and each one
        // repeats the missing-database message.
        loginWith(w, "Admin", "tesgo7351");
        loginWith(w, "admin", "tesgo7351");
        refused = !m_core->isLoggedIn();
        // Cancelling the login window ends the run through the terminate handler, which raises
        // m_terminated to 1.
        QTest::mouseClick(w->findChild<QPushButton*>("BtCancela"), Qt::LeftButton);
    });
    m_main->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_terminated == 1, 5000);
    QVERIFY(refused);
    QVERIFY(!m_watchdog->configurationShown);
    // The file must still be absent, so opening the users database did not create it.
    QVERIFY(!QFile::exists(missing));
    // Said before the login window, then at each attempt.
    QCOMPARE(m_watchdog->texts.size(), 3);
    // Every message names the missing path with native separators, which is why the expected text
    // converts the path with toNativeSeparators.
    for (const QString& text : std::as_const(m_watchdog->texts)) {
        QVERIFY2(text.startsWith(QStringLiteral("A base de usuários \"%1\" não existe.")
                                     .arg(QDir::toNativeSeparators(missing))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Nenhum login é possível sem ela.")), qPrintable(text));
    }
}

void TestAccessProgram::configurationWaitsForTheLogin()
{
    // The main database cannot be opened at the start: its configuration
    // step comes after the login, under the user's rights, and the data
    // module connects then.
    QVERIFY(m_office->ctx().store().writeText(QString::fromLatin1(kChave), "Banco",
                                              m_office->path("sumiu.db")));
    // Scripted dialogs record messages instead of showing them; the settings are the office's,
    // where Banco now points at a missing file.
    ScriptedDialogService dialogs;
    Startup startup(&dialogs, m_office->settingsPath());
    startup.setShowSplash(false);
    int configured = 0;
    bool loggedInThen = false;
    // The configure hook counts its calls and records whether a user was logged in and the main
    // window was its parent. It then writes the real main database path, so the data module can
    // connect afterwards.
    startup.hooks().configure = [&](AppContext& ctx, QWidget* parent) {
        ++configured;
        loggedInThen = ctx.access() && ctx.access()->isLoggedIn() && parent == startup.mainWindow();
        ctx.store().writeText(QString::fromLatin1(kChave), "Banco", m_office->mainPath());
    };
    assembleProgram(startup);
    startup.start({QStringLiteral("ulvex")});
    QCOMPARE(configured, 0);
    QVERIFY(startup.configurationWaiting());
    QVERIFY(!startup.context().dm()->conectado());

    // The login window comes up, and with it no configuration step.
    int configuredAtLogin = -1;
    // configuredAtLogin captures the count while the login window is up; it must still be 0 then.
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        configuredAtLogin = configured;
        loginWith(w, "Admin", "tesgo7351");
    });
    // The responder is queued before finish, because finish brings up the login window.
    startup.finish();
    QTRY_COMPARE_WITH_TIMEOUT(configured, 1, 5000);
    QCOMPARE(configuredAtLogin, 0);
    QVERIFY(loggedInThen);
    QVERIFY(!startup.configurationWaiting());
    QVERIFY(startup.context().dm()->conectado());
}

void TestAccessProgram::dataModuleWhileTheLoginIsUp_data()
{
    QTest::addColumn<bool>("mainDatabaseThere");
    QTest::newRow("main database there") << true;
    QTest::newRow("main database gone") << false;
}

// As the program starts: the login does not wait for the data module, which
// is made once the login window is on screen; a main database that cannot be
// opened is said then, and its configuration step still waits for the login.
void TestAccessProgram::dataModuleWhileTheLoginIsUp()
{
    QFETCH(bool, mainDatabaseThere);
    if (!mainDatabaseThere)
        QVERIFY(m_office->ctx().store().writeText(QString::fromLatin1(kChave), "Banco",
                                                  m_office->path("sumiu.db")));
    ScriptedDialogService dialogs;
    Startup startup(&dialogs, m_office->settingsPath());
    startup.setShowSplash(false);
    // The data module is made only once the login window is up, so right after start the context
    // has none.
    startup.setDataModuleAfterLogin(true);
    int configured = 0;
    startup.hooks().configure = [&](AppContext& ctx, QWidget*) {
        ++configured;
        ctx.store().writeText(QString::fromLatin1(kChave), "Banco", m_office->mainPath());
    };
    assembleProgram(startup);
    startup.start({QStringLiteral("ulvex")});
    QVERIFY(!startup.context().dm());
    bool madeWhileUp = false;
    qsizetype messagesWhileUp = -1;
    whenModal<TLoginWindow>([&](TLoginWindow* w) {
        // Polls for the data module while the login window is modal; madeWhileUp is set only once
        // it exists.
        QTRY_VERIFY(startup.context().dm());
        madeWhileUp = true;
        // The message count at this point marks what was said while the login window was up; later
        // messages are excluded from the check below.
        messagesWhileUp = dialogs.messages().size();
        loginWith(w, "Admin", "tesgo7351");
    });
    startup.finish();
    TUserControl* core = startup.context().access();
    QTRY_VERIFY_WITH_TIMEOUT(core && core->isLoggedIn(), 5000);
    QVERIFY(madeWhileUp);
    // Said while the login window was up, after the login's own message.
    const QStringList ditas = dialogs.messages().mid(0, messagesWhileUp);
    // The missing-database message is among them only when Banco points at the missing file.
    QCOMPARE(ditas.contains(QStringLiteral("Este Banco não existe ou não está disponível.")), !mainDatabaseThere);
    QVERIFY(ditas.first().startsWith(QStringLiteral("ATENÇÃO Login Inicial:")));
    // The configure hook runs once, after the login, and only when the main database is missing.
    QTRY_COMPARE(configured, mainDatabaseThere ? 0 : 1);
    QTRY_VERIFY(startup.context().dm()->conectado());
    QTRY_VERIFY(startup.context().window<TForm_Cad_Func>());
}

void TestAccessProgram::firstStartGivesTheInitialRights()
{
    QTemporaryDir dir;
    // XDG_DATA_HOME points into the temporary folder, so the first start writes its files there
    // and not in the real user data folder.
    qputenv("XDG_DATA_HOME", dir.filePath("dados").toLocal8Bit());
    const QString settings = dir.filePath("ulvex.reg");
    ScriptedDialogService dialogs;
    Startup startup(&dialogs, settings);
    startup.setShowSplash(false);
    DemoOptions demo;
    // Same demo options as the next test; only the --demo argument differs, and the results below
    // differ with it.
    demo.cases = 3;
    startup.setFirstStartDemo(demo);
    assembleProgram(startup);
    startup.start({QStringLiteral("ulvex")});
    QVERIFY(startup.firstStart());
    const QString users = startup.mainWindow()->usersDatabasePath();
    QVERIFY(QFile::exists(users));
    // Before the first login: the tables, nobody in them.
    QCOMPARE(sqlite3(users, "select count(*) from UCTabUsers"), QStringLiteral("0"));

    whenModal<TLoginWindow>([&](TLoginWindow* w) { loginWith(w, "Admin", "tesgo7351"); });
    startup.finish();
    TUserControl* core = startup.context().access();
    QTRY_VERIFY_WITH_TIMEOUT(core && core->isLoggedIn(), 5000);
    // Where the empty office's files are, then the initial login.
    QCOMPARE(dialogs.messages().size(), 2);
    // The first message is about where the empty office's files were put; the last is the
    // initial-login notice.
    QVERIFY(dialogs.messages().first().startsWith(QStringLiteral("Primeiro uso do Ulvex")));
    QVERIFY(dialogs.messages().last().startsWith(QStringLiteral("ATENÇÃO Login Inicial:")));
    // The admin's right rows in insertion order: four items, each followed by a Segurana1 row, for
    // 8 rows in all.
    QCOMPARE(sqlite3(users, "select group_concat(UCCompName, ',') from (select UCCompName from "
                            "UCTabRights where UCIdUser = 1 order by rowid)"),
             QStringLiteral("ControledeUsurios1,Segurana1,PerfildeUsurios1,Segurana1,rocarSenha1,"
                            "Segurana1,LogDoSistema1,Segurana1"));
    // No extra rights are given, so pop-up actions and window buttons that depend on them stay
    // off.
    QCOMPARE(sqlite3(users, "select count(*) from UCTabRightsEX"), QStringLiteral("0"));
    QVERIFY(!startup.mainWindow()->menuItem("CadastrodeClandestinasSQL1")->isEnabled());
    QVERIFY(startup.mainWindow()->menuItem("ControledeUsurios1")->isEnabled());
}

void TestAccessProgram::demoFirstStartGivesEveryRight()
{
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("dados").toLocal8Bit());
    ScriptedDialogService dialogs;
    Startup startup(&dialogs, dir.filePath("ulvex.reg"));
    startup.setShowSplash(false);
    DemoOptions demo;
    demo.cases = 3;
    startup.setFirstStartDemo(demo);
    assembleProgram(startup);
    // Only the --demo argument differs from the test above, and with it the users table already
    // holds one user before any login.
    startup.start({QStringLiteral("ulvex"), QStringLiteral("--demo")});
    QVERIFY(startup.firstStart());
    const QString users = startup.mainWindow()->usersDatabasePath();
    QCOMPARE(sqlite3(users, "select count(*) from UCTabUsers"), QStringLiteral("1"));
    // The employees window, kept for the run, is made with the first session.
    QVERIFY(!startup.context().window<TForm_Cad_Func>());

    whenModal<TLoginWindow>([&](TLoginWindow* w) { loginWith(w, "Admin", "tesgo7351"); });
    startup.finish();
    TUserControl* core = startup.context().access();
    QTRY_VERIFY_WITH_TIMEOUT(core && core->isLoggedIn(), 5000);
    // Made after the first login, yet kept hidden.
    QTRY_VERIFY(startup.context().window<TForm_Cad_Func>());
    QVERIFY(!startup.context().window<TForm_Cad_Func>()->isVisible());
    // More than the 8 rows that the first start without --demo gives.
    QVERIFY(sqlite3(users, "select count(*) from UCTabRights where UCIdUser = 1").toInt() > 8);
    QVERIFY(startup.mainWindow()->menuItem("CadastrodeClandestinasSQL1")->isEnabled());
    QVERIFY(startup.mainWindow()->menuItem("ControledeUsurios1")->isEnabled());
}

QTEST_MAIN(TestAccessProgram)
#include "tst_accessprogram.moc"
