// The administrator's command-line tools: ulvexctl init, user and log, run
// as the real binary.

#include "AccessTestUtil.h"

#include "access/core/MainMenu.h"
#include "access/core/Seal.h"
#include "access/core/UserStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

// Outcome of one run of the binary; code stays -1 when the process did not finish within the
// timeout or did not exit normally, so such runs fail every comparison with 0, 1 or 2.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// Each test starts from a fresh temporary directory in which init() has already run "ulvexctl
// init", so every test sees only the administrator and the eight initial rights rows.
class TestCtlAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void initPreparesUsersDatabase();
    void initDemoGrantsEverything();
    void userAddListAndPasswd();
    void userAddErrors_data();
    void userAddErrors();
    void grantItemsWithEnclosingOnes();
    void grantAll();
    void grantErrors();
    void logCommand();
    void missingUsersDatabase();
    void changesAreLogged();
    void passwordNotOnTheCommandLine_data();
    void passwordNotOnTheCommandLine();
    void passwordAskedOnTheTerminal_data();
    void passwordAskedOnTheTerminal();
    void noInitialRightsBehindTheBack();
    void pathsCommand();

private:
    // Runs the real binary; `input` goes to its standard input.
    Run ulvexctl(const QStringList& args, const QByteArray& input = {});
    // UCLog's lines, oldest first: "IdUser|Nivel|MSG".
    QStringList logLines();
    // Checks a login against the users database directly through UserStore, bypassing the binary;
    // returns true only when the check succeeds and the user is found, and copies the user out
    // when asked.
    bool login(const QString& login, const QString& password, TUserDef* user = nullptr);

    // Replaced in init() for every test; holds m.db, u.db and the ulvex.reg settings file, so no
    // test sees another's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_users;
};

void TestCtlAccess::initTestCase()
{
    // Fails the whole suite at once, instead of failing every test separately, when the binary was
    // not built.
    QVERIFY2(QFileInfo::exists(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl")), "ulvexctl not built");
}

void TestCtlAccess::init()
{
    // Resetting the pointer destroys the previous test's QTemporaryDir, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    m_users = m_dir->filePath("u.db");
    // This test runs init itself with --demo, so it must start from a directory where nothing has
    // been initialized.
    if (QByteArray(QTest::currentTestFunction()) == "initDemoGrantsEverything")
        return;
    const Run r = ulvexctl({"init", "--main", m_dir->filePath("m.db"), "--users", m_users});
    QVERIFY2(r.code == 0, qPrintable(r.err));
}

Run TestCtlAccess::ulvexctl(const QStringList& args, const QByteArray& input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the binary at a settings file inside this test's directory, so the paths that init
    // records and later commands read stay within this test.
    env.insert("ULVEX_SETTINGS", m_dir->filePath("ulvex.reg"));
    // Keeps the operating-system user that the binary puts in its log lines equal to the effective
    // user that changesAreLogged looks up.
    env.remove("SUDO_USER");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl"), args);
    p.write(input);
    // Closing the channel gives the binary end of input; with empty input that is what the "no
    // password on standard input" case expects.
    p.closeWriteChannel();
    Run r;
    // Two minutes per run; on timeout the default Run (code -1, no output) comes back.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList TestCtlAccess::logLines()
{
    // Uses the sqlite3 command-line tool; rowid order is insertion order, e.g. "0|2|ulvexctl
    // (usuário do sistema ...): user add ana".
    return sqlite3(m_users, "select IdUser || '|' || Nivel || '|' || MSG from UCLog order by rowid")
        .split('\n', Qt::SkipEmptyParts);
}

bool TestCtlAccess::login(const QString& login, const QString& password, TUserDef* user)
{
    TUCADOConn conn(m_users);
    if (!conn.connect())
        return false;
    AccessSettings s;
    s.encryptKey = 1979; // the shipped default the settings hold
    UserStore store(conn, s);
    bool found = false;
    TUserDef u;
    // Fails both when the check itself reports an error and, below, when no matching user was
    // found.
    if (!store.checkCredentials(login, password, &u, &found))
        return false;
    if (user)
        *user = u;
    return found;
}

void TestCtlAccess::initPreparesUsersDatabase()
{
    // The checks below read the database with the sqlite3 tool, so it must be installed.
    QVERIFY(haveSqlite3());
    // The four tables, the administrator, exactly the eight initial rows.
    QCOMPARE(sqlite3(m_users, "select name from sqlite_master where type = 'table' and name like "
                              "'UC%' order by name"),
             QStringLiteral("UCLog\nUCTabRights\nUCTabRightsEX\nUCTabUsers"));
    QCOMPARE(sqlite3(m_users, "select UCIdUser, UCLogin, UCPrivileged from UCTabUsers"),
             QStringLiteral("1|Admin|-1"));
    // Eight rows in insertion order, alternating four entries with the same Segurana1 entry.
    QCOMPARE(sqlite3(m_users, "select group_concat(UCCompName, ',') from (select UCCompName from "
                              "UCTabRights order by rowid)"),
             QStringLiteral("ControledeUsurios1,Segurana1,PerfildeUsurios1,Segurana1,rocarSenha1,"
                            "Segurana1,LogDoSistema1,Segurana1"));
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRightsEX"), QStringLiteral("0"));
    // The administrator password that init creates.
    QVERIFY(login("Admin", "tesgo7351"));
    // Tab-separated columns: id, login, name and a final field that is 0 here.
    QCOMPARE(ulvexctl({"user", "list"}).out, QStringLiteral("1\tAdmin\tAdmin\t0\n"));
}

void TestCtlAccess::initDemoGrantsEverything()
{
    const Run r = ulvexctl({"init", "--demo", "--cases", "5", "--main", m_dir->filePath("m.db"),
                            "--users", m_users});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Lower-case "admin" works, so logins compare without regard to case.
    QVERIFY(login("admin", "tesgo7351"));
    // Demo init gives user 1 one right for each main-menu item and one extra right for each entry
    // of extraRights().
    QCOMPARE(sqlite3(m_users, "select count(distinct UCCompName) from UCTabRights where UCIdUser = 1"),
             QString::number(mainMenuDefinition().size()));
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRightsEX where UCIdUser = 1"),
             QString::number(extraRights().size()));
    // Keys made with the installation's seal key.
    QCOMPARE(sqlite3(m_users, "select UCKey from UCTabRightsEX where UCFormName = 'Frm_Cad_Cid' "
                              "and UCCompName = 'B_Del'"),
             SealText("1B_Del", 1979));
}

void TestCtlAccess::userAddListAndPasswd()
{
    Run r = ulvexctl({"user", "add", "--login", "ana", "--password-stdin", "--name", "Ana Souza",
                      "--email", "ana@x.org", "--privileged"},
                     "k7Lp2\n");
    QCOMPARE(r.code, 0);
    // The command prints the new user's id: 2, after the administrator's 1.
    QCOMPARE(r.out, QStringLiteral("2\n"));
    r = ulvexctl({"user", "add", "--login", "d'ávila", "--password-stdin", "--name", "Zé D'Ávila"},
                 "a'b");
    QCOMPARE(r.code, 0);
    QCOMPARE(ulvexctl({"user", "list"}).out,
             QStringLiteral("1\tAdmin\tAdmin\t0\n2\tana\tAna Souza\t0\n3\td'ávila\tZé D'Ávila\t0\n"));
    TUserDef u;
    QVERIFY(login("ANA", "k7Lp2", &u));
    QVERIFY(u.UserPrivileged);
    QCOMPARE(u.UserEmail, QStringLiteral("ana@x.org"));
    // Upper-casing the accented login still matches, and the quote in the password is kept.
    QVERIFY(login("D'ÁVILA", "a'b"));

    // An office whose administrator forgot the password.
    r = ulvexctl({"user", "passwd", "admin", "--password-stdin"}, "Nova9x\r\n");
    QCOMPARE(r.code, 0);
    QVERIFY(login("Admin", "Nova9x"));
    QVERIFY(!login("Admin", "tesgo7351"));
}

// Exit code 2 marks options that are missing or cannot be parsed; 1 marks values refused after
// checking them against the database or its limits.
void TestCtlAccess::userAddErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no login") << QStringList{"--password-stdin", "--name", "N"} << QByteArray("x")
                              << 2 << "Informe --login.";
    // "ADMIN" collides with "Admin" without regard to case; the message quotes the stored
    // spelling.
    QTest::newRow("taken login")
        << QStringList{"--login", "ADMIN", "--password-stdin", "--name", "N"} << QByteArray("x")
        << 1 << "Já existe o usuário com o login \"Admin\"";
    // 23 characters, one over the 22 allowed.
    QTest::newRow("password too long")
        << QStringList{"--login", "b", "--password-stdin", "--name", "N"} << QByteArray(23, 'x')
        << 1 << "A senha pode ter no máximo 22 caracteres.";
    QTest::newRow("no password on standard input")
        << QStringList{"--login", "b", "--password-stdin", "--name", "N"} << QByteArray() << 1
        << "A entrada padrão não trouxe a senha.";
    QTest::newRow("unknown profile")
        << QStringList{"--login", "b", "--password-stdin", "--name", "N", "--profile", "7"}
        << QByteArray("x") << 1 << "Não existe o perfil 7.";
    QTest::newRow("bad profile")
        << QStringList{"--login", "b", "--password-stdin", "--name", "N", "--profile", "um"}
        << QByteArray("x") << 2 << "Perfil inválido";
}

void TestCtlAccess::userAddErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run r = ulvexctl(QStringList{"user", "add"} + args, input);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // After any failure only the administrator's line is listed and nothing was logged.
    QCOMPARE(ulvexctl({"user", "list"}).out.count('\n'), 1);
    QVERIFY(logLines().isEmpty());
}

void TestCtlAccess::grantItemsWithEnclosingOnes()
{
    QCOMPARE(ulvexctl({"user", "add", "--login", "ana", "--password-stdin", "--name", "A"}, "x").code,
             0);
    // Only two items are named, but four rows result: the two requested plus Cadastro1 and
    // DennciasPendentesRADAR1.
    const Run r = ulvexctl({"user", "grant", "ana", "ratamentodeDenncias2", "Cidades1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(sqlite3(m_users, "select group_concat(UCCompName, ',') from (select UCCompName from "
                              "UCTabRights where UCIdUser = 2 order by UCCompName)"),
             QStringLiteral("Cadastro1,Cidades1,DennciasPendentesRADAR1,ratamentodeDenncias2"));
    // Same key rule as in demo init: user 2 and "Cidades1" give "2Cidades1" sealed with 1979.
    QCOMPARE(sqlite3(m_users, "select UCKey from UCTabRights where UCIdUser = 2 and UCCompName = "
                              "'Cidades1'"),
             SealText("2Cidades1", 1979));
}

void TestCtlAccess::grantAll()
{
    QCOMPARE(ulvexctl({"user", "grant", "Admin", "--all"}).code, 0);
    // Counted across all users; after --all the distinct names equal the main-menu items.
    QCOMPARE(sqlite3(m_users, "select count(distinct UCCompName) from UCTabRights"),
             QString::number(mainMenuDefinition().size()));
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRightsEX"),
             QString::number(extraRights().size()));
}

void TestCtlAccess::grantErrors()
{
    Run r = ulvexctl({"user", "grant", "ninguem", "Cidades1"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("Não existe o usuário \"ninguem\"."));
    // Quotes and SQL text in the login are taken as a plain login that does not exist, so the
    // command fails like any unknown login.
    r = ulvexctl({"user", "grant", "x' or '1'='1", "Cidades1"});
    QCOMPARE(r.code, 1);
    // One unknown item makes the whole command fail although Cidades1 exists; the count below
    // shows Cidades1 was not granted either.
    r = ulvexctl({"user", "grant", "Admin", "Cidades1", "NaoExiste1"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("NaoExiste1"));
    // --all together with item names, and no items at all, are usage errors (2).
    r = ulvexctl({"user", "grant", "Admin", "--all", "Cidades1"});
    QCOMPARE(r.code, 2);
    r = ulvexctl({"user", "grant", "Admin"});
    QCOMPARE(r.code, 2);
    // Nothing was granted by the failed commands, nor logged.
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRights"), QStringLiteral("8"));
    QVERIFY(logLines().isEmpty());
}

void TestCtlAccess::logCommand()
{
    {
        TUCADOConn conn(m_users);
        QVERIFY(conn.connect().ok());
        AccessSettings s;
        s.encryptKey = 1979;
        UserStore store(conn, s);
        // Written straight through UserStore: one level-2 entry by user 1 and one level-0 entry by
        // user 0.
        QVERIFY(store.WriteLog(1, "Deletion of system log done", 2).ok());
        QVERIFY(store.WriteLog(0, "baixo", 0).ok());
    }
    QVERIFY(haveSqlite3());
    // Dates are stored as yyyyMMddhhmmss text; 20050607080910 is printed as "07/06/2005 08:09:10".
    sqlite3(m_users, "update UCLog set Data = '20050607080910' where MSG = 'baixo'");
    Run r = ulvexctl({"log"});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // Columns: date and time, level name, login, message; only the end is compared because the
    // date is the moment of writing.
    QVERIFY(lines[0].endsWith("\tHigh\tAdmin\tDeletion of system log done"));
    // User 0 has no login, so the third column is empty.
    QCOMPARE(lines[1], QStringLiteral("07/06/2005 08:09:10\tLow\t\tbaixo"));
    r = ulvexctl({"log", "--level", "2"});
    // The level filter leaves only the High entry.
    QCOMPARE(r.out.count('\n'), 1);
    r = ulvexctl({"log", "--from", "01/01/2005", "--to", "07/06/2005"});
    // The entry at 08:09:10 on 07/06/2005 passes --to 07/06/2005, so the upper date covers that
    // whole day.
    QCOMPARE(r.out, lines[1] + "\n");
    r = ulvexctl({"log", "--to", "06/06/2005"});
    // Both entries are after 06/06/2005, so nothing is printed.
    QCOMPARE(r.out, QString());
    r = ulvexctl({"log", "--from", "ontem"});
    // A date that cannot be parsed is a usage error.
    QCOMPARE(r.code, 2);
}

void TestCtlAccess::missingUsersDatabase()
{
    QVERIFY(QFile::remove(m_users));
    const Run r = ulvexctl({"user", "list"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("u.db"), qPrintable(r.err));
    // The binary reports the missing file by name and does not create it.
    QVERIFY(!QFile::exists(m_users));
}

void TestCtlAccess::changesAreLogged()
{
    // Each change leaves one line (level 2, nobody logged in) naming the
    // operating-system user and the command; no password anywhere.
    const passwd* pw = ::getpwuid(::geteuid());
    QVERIFY(pw);
    const QString me = QStringLiteral("ulvexctl (usuário do sistema \"%1\"): ")
                           .arg(QString::fromLocal8Bit(pw->pw_name));
    // Each step's expected log text shows the login as stored, so "ANA" in the passwd step is
    // logged as "ana".
    const struct {
        QStringList args;
        QByteArray input;
        QString logged;
    } steps[] = {
        {{"user", "add", "--login", "ana", "--name", "Ana", "--password-stdin"}, "Segr3do!",
         "user add ana"},
        {{"user", "passwd", "ANA", "--password-stdin"}, "0utra#", "user passwd ana"},
        {{"user", "grant", "ana", "Cidades1", "Geral1"}, {}, "user grant ana Cidades1 Geral1"},
        {{"user", "grant", "ana", "--all"}, {}, "user grant ana --all"},
    };
    QStringList expected;
    for (const auto& step : steps) {
        const Run r = ulvexctl(step.args, step.input);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        if (!step.input.isEmpty())
            QVERIFY(!step.args.join(' ').contains(QString::fromUtf8(step.input)));
        // IdUser 0 and level 2, followed by the operating-system user and the command.
        expected << QStringLiteral("0|2|") + me + step.logged;
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), expected.size());
        // Only the start is compared, so the message may carry more text after the command.
        QVERIFY2(lines.last().startsWith(expected.last()), qPrintable(lines.last()));
    }
    const QString all = sqlite3(m_users, "select group_concat(MSG, ' ') from UCLog");
    // No password appears in any message, whatever the step.
    QVERIFY(!all.contains("Segr3do!") && !all.contains("0utra#"));
    QVERIFY(login("ana", "0utra#"));
    // Read-only commands leave nothing.
    QCOMPARE(ulvexctl({"user", "list"}).code, 0);
    QCOMPARE(ulvexctl({"log"}).code, 0);
    // The read-only commands added no line.
    QCOMPARE(logLines().size(), expected.size());
}

void TestCtlAccess::passwordNotOnTheCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("passwd LOGIN SENHA") << QStringList{"user", "passwd", "Admin", "Nova9x"};
    QTest::newRow("passwd --password") << QStringList{"user", "passwd", "Admin", "--password", "Nova9x"};
    QTest::newRow("passwd --password=") << QStringList{"user", "passwd", "Admin", "--password=Nova9x"};
    QTest::newRow("add --password")
        << QStringList{"user", "add", "--login", "b", "--name", "B", "--password", "Nova9x"};
}

void TestCtlAccess::passwordNotOnTheCommandLine()
{
    QFETCH(QStringList, args);
    const Run r = ulvexctl(args, "Nova9x\n");
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.startsWith("A senha não é aceita na linha de comando"), qPrintable(r.err));
    // The administrator's password is unchanged, and no user was added or logged.
    QVERIFY(login("Admin", "tesgo7351"));
    QVERIFY(!login("Admin", "Nova9x"));
    QCOMPARE(ulvexctl({"user", "list"}).out.count('\n'), 1);
    QVERIFY(logLines().isEmpty());
}

void TestCtlAccess::passwordAskedOnTheTerminal_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<bool>("changed");
    QTest::newRow("typed twice") << QByteArray("Term1nal\nTerm1nal\n") << true;
    QTest::newRow("not the same") << QByteArray("Term1nal\nTermina1\n") << false;
}

void TestCtlAccess::passwordAskedOnTheTerminal()
{
    QFETCH(QByteArray, typed);
    QFETCH(bool, changed);
    // Without a terminal and without --password-stdin nothing is read.
    Run r = ulvexctl({"user", "passwd", "Admin"}, "Term1nal\nTerm1nal\n");
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("Sem terminal para pedir a senha: use --password-stdin."), qPrintable(r.err));
    QVERIFY(logLines().isEmpty());

    // On a terminal (a pseudo-terminal made by script(1)) it is asked twice.
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("script(1) not installed");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ULVEX_SETTINGS", m_dir->filePath("ulvex.reg"));
    env.remove("SUDO_USER");
    p.setProcessEnvironment(env);
    // script -qec runs the command under a pseudo-terminal, writes its transcript to /dev/null and
    // returns the command's exit code.
    p.start("script", {"-qec", QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl user passwd Admin"),
                       "/dev/null"});
    QVERIFY(p.waitForStarted());
    // Typed line by line, as at a keyboard.
    for (const QByteArray& line : typed.split('\n')) {
        // Skips the empty piece that follows the last newline.
        if (line.isEmpty())
            continue;
        // Pauses between lines so each reaches the terminal separately, as typing does.
        QTest::qWait(300);
        p.write(line + "\n");
    }
    QVERIFY(p.waitForFinished(20000));
    const QString shown = QString::fromUtf8(p.readAll());
    // Exit code 0 only when both typed passwords match.
    QCOMPARE(p.exitCode() == 0, changed);
    QVERIFY2(shown.contains("Nova senha: ") && shown.contains("Repita a nova senha: "), qPrintable(shown));
    // What the terminal shows has the prompts but never the typed password.
    QVERIFY2(!shown.contains("Term1nal"), qPrintable(shown)); // not echoed
    QCOMPARE(login("Admin", "Term1nal"), changed);
    // A successful change leaves exactly one log line; a mismatch leaves none.
    QCOMPARE(logLines().size(), changed ? 1 : 0);
}

void TestCtlAccess::noInitialRightsBehindTheBack()
{
    // The administrator's rights all removed on purpose: the tools do not
    // give them back (only the program's start does, and says so).
    sqlite3(m_users, "delete from UCTabRights");
    QCOMPARE(ulvexctl({"user", "list"}).code, 0);
    QCOMPARE(ulvexctl({"log"}).code, 0);
    QCOMPARE(ulvexctl({"user", "add", "--login", "b", "--name", "B", "--password-stdin"}, "x").code, 0);
    QCOMPARE(ulvexctl({"user", "passwd", "b", "--password-stdin"}, "y").code, 0);
    // Adding a user and changing a password created no rights rows, for the administrator or
    // anyone else.
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRights"), QStringLiteral("0"));

    // A file without the layer's tables is refused, and left as it was.
    const QString other = m_dir->filePath("outro.db");
    // A SQLite file with no tables at all.
    QVERIFY(createEmptyDatabase(other));
    const Run r = ulvexctl({"user", "list", "--users", other});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("não é uma base de usuários do Ulvex"), qPrintable(r.err));
    // The refused file still has no schema objects.
    QCOMPARE(sqlite3(other, "select count(*) from sqlite_master"), QStringLiteral("0"));
}

void TestCtlAccess::pathsCommand()
{
    const QString main = m_dir->filePath("m.db");
    Run r = ulvexctl({"paths"});
    QCOMPARE(r.code, 0);
    // "Banco" is the main database and "CUser" the users database, as recorded by init.
    QCOMPARE(r.out, QStringLiteral("Banco\t%1\nCUser\t%2\n").arg(main, m_users));
    QTemporaryDir other;
    // A users database given as the main one, or the reverse, is refused with 1, as is a file that
    // does not exist.
    QCOMPARE(ulvexctl({"paths", "--users", main}).code, 1); // not a users database
    QCOMPARE(ulvexctl({"paths", "--main", m_users}).code, 1); // not a main database
    QCOMPARE(ulvexctl({"paths", "--users", other.filePath("nada.db")}).code, 1);
    // The recorded paths are unchanged after the three refusals.
    QCOMPARE(ulvexctl({"paths"}).out, r.out); // nothing written by the refusals
    const QString copy = m_dir->filePath("copia.db");
    // A copy of a valid users database is accepted and becomes the recorded users path.
    QVERIFY(QFile::copy(m_users, copy));
    r = ulvexctl({"paths", "--users", copy});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Banco\t%1\nCUser\t%2\n").arg(main, copy));
}

QTEST_GUILESS_MAIN(TestCtlAccess)
#include "tst_ctlaccess.moc"
