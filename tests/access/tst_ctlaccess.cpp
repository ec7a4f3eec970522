// The administrator's command-line tools: ulvexctl init, user and log, run
// as the real binary.

#include "AccessTestUtil.h"

#include "access/core/MainMenu.h"
#include "access/core/Seal.h"
#include "access/core/UserStore.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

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

private:
    Run ulvexctl(const QStringList& args);
    bool login(const QString& login, const QString& password, TUserDef* user = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_users;
};

void TestCtlAccess::initTestCase()
{
    QVERIFY2(QFileInfo::exists(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl")), "ulvexctl not built");
}

void TestCtlAccess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_users = m_dir->filePath("u.db");
    if (QByteArray(QTest::currentTestFunction()) == "initDemoGrantsEverything")
        return;
    const Run r = ulvexctl({"init", "--main", m_dir->filePath("m.db"), "--users", m_users});
    QVERIFY2(r.code == 0, qPrintable(r.err));
}

Run TestCtlAccess::ulvexctl(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ULVEX_SETTINGS", m_dir->filePath("ulvex.reg"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl"), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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
    if (!store.checkCredentials(login, password, &u, &found))
        return false;
    if (user)
        *user = u;
    return found;
}

void TestCtlAccess::initPreparesUsersDatabase()
{
    QVERIFY(haveSqlite3());
    // The four tables, the administrator, exactly the eight initial rows.
    QCOMPARE(sqlite3(m_users, "select name from sqlite_master where type = 'table' and name like "
                              "'UC%' order by name"),
             QStringLiteral("UCLog\nUCTabRights\nUCTabRightsEX\nUCTabUsers"));
    QCOMPARE(sqlite3(m_users, "select UCIdUser, UCLogin, UCPrivileged from UCTabUsers"),
             QStringLiteral("1|Admin|-1"));
    QCOMPARE(sqlite3(m_users, "select group_concat(UCCompName, ',') from (select UCCompName from "
                              "UCTabRights order by rowid)"),
             QStringLiteral("ControledeUsurios1,Segurana1,PerfildeUsurios1,Segurana1,rocarSenha1,"
                            "Segurana1,LogDoSistema1,Segurana1"));
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRightsEX"), QStringLiteral("0"));
    QVERIFY(login("Admin", "tesgo7351"));
    QCOMPARE(ulvexctl({"user", "list"}).out, QStringLiteral("1\tAdmin\tAdmin\t0\n"));
}

void TestCtlAccess::initDemoGrantsEverything()
{
    const Run r = ulvexctl({"init", "--demo", "--cases", "5", "--main", m_dir->filePath("m.db"),
                            "--users", m_users});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(login("admin", "tesgo7351"));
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
    Run r = ulvexctl({"user", "add", "--login", "ana", "--password", "k7Lp2", "--name",
                      "Ana Souza", "--email", "ana@x.org", "--privileged"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("2\n"));
    r = ulvexctl({"user", "add", "--login", "d'ávila", "--password", "a'b", "--name", "Zé D'Ávila"});
    QCOMPARE(r.code, 0);
    QCOMPARE(ulvexctl({"user", "list"}).out,
             QStringLiteral("1\tAdmin\tAdmin\t0\n2\tana\tAna Souza\t0\n3\td'ávila\tZé D'Ávila\t0\n"));
    TUserDef u;
    QVERIFY(login("ANA", "k7Lp2", &u));
    QVERIFY(u.UserPrivileged);
    QCOMPARE(u.UserEmail, QStringLiteral("ana@x.org"));
    QVERIFY(login("D'ÁVILA", "a'b"));

    // An office whose administrator forgot the password.
    r = ulvexctl({"user", "passwd", "admin", "Nova9x"});
    QCOMPARE(r.code, 0);
    QVERIFY(login("Admin", "Nova9x"));
    QVERIFY(!login("Admin", "tesgo7351"));
}

void TestCtlAccess::userAddErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no login") << QStringList{"--password", "x", "--name", "N"} << 2
                              << "Informe --login.";
    QTest::newRow("taken login") << QStringList{"--login", "ADMIN", "--password", "x", "--name", "N"}
                                 << 1 << "Já existe o usuário com o login \"Admin\"";
    QTest::newRow("password too long")
        << QStringList{"--login", "b", "--password", QString(23, 'x'), "--name", "N"} << 1
        << "A senha pode ter no máximo 22 caracteres.";
    QTest::newRow("unknown profile")
        << QStringList{"--login", "b", "--password", "x", "--name", "N", "--profile", "7"} << 1
        << "Não existe o perfil 7.";
    QTest::newRow("bad profile")
        << QStringList{"--login", "b", "--password", "x", "--name", "N", "--profile", "um"} << 2
        << "Perfil inválido";
}

void TestCtlAccess::userAddErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run r = ulvexctl(QStringList{"user", "add"} + args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(ulvexctl({"user", "list"}).out.count('\n'), 1);
}

void TestCtlAccess::grantItemsWithEnclosingOnes()
{
    QCOMPARE(ulvexctl({"user", "add", "--login", "ana", "--password", "x", "--name", "A"}).code, 0);
    const Run r = ulvexctl({"user", "grant", "ana", "ratamentodeDenncias2", "Cidades1"});
    QCOMPARE(r.code, 0);
    QCOMPARE(sqlite3(m_users, "select group_concat(UCCompName, ',') from (select UCCompName from "
                              "UCTabRights where UCIdUser = 2 order by UCCompName)"),
             QStringLiteral("Cadastro1,Cidades1,DennciasPendentesRADAR1,ratamentodeDenncias2"));
    QCOMPARE(sqlite3(m_users, "select UCKey from UCTabRights where UCIdUser = 2 and UCCompName = "
                              "'Cidades1'"),
             SealText("2Cidades1", 1979));
}

void TestCtlAccess::grantAll()
{
    QCOMPARE(ulvexctl({"user", "grant", "Admin", "--all"}).code, 0);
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
    r = ulvexctl({"user", "grant", "x' or '1'='1", "Cidades1"});
    QCOMPARE(r.code, 1);
    r = ulvexctl({"user", "grant", "Admin", "Cidades1", "NaoExiste1"});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("NaoExiste1"));
    r = ulvexctl({"user", "grant", "Admin", "--all", "Cidades1"});
    QCOMPARE(r.code, 2);
    r = ulvexctl({"user", "grant", "Admin"});
    QCOMPARE(r.code, 2);
    // Nothing was granted by the failed commands.
    QCOMPARE(sqlite3(m_users, "select count(*) from UCTabRights"), QStringLiteral("8"));
}

void TestCtlAccess::logCommand()
{
    {
        TUCADOConn conn(m_users);
        QVERIFY(conn.connect().ok());
        AccessSettings s;
        s.encryptKey = 1979;
        UserStore store(conn, s);
        QVERIFY(store.WriteLog(1, "Deletion of system log done", 2).ok());
        QVERIFY(store.WriteLog(0, "baixo", 0).ok());
    }
    QVERIFY(haveSqlite3());
    sqlite3(m_users, "update UCLog set Data = '20050607080910' where MSG = 'baixo'");
    Run r = ulvexctl({"log"});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith("\tHigh\tAdmin\tDeletion of system log done"));
    QCOMPARE(lines[1], QStringLiteral("07/06/2005 08:09:10\tLow\t\tbaixo"));
    r = ulvexctl({"log", "--level", "2"});
    QCOMPARE(r.out.count('\n'), 1);
    r = ulvexctl({"log", "--from", "01/01/2005", "--to", "07/06/2005"});
    QCOMPARE(r.out, lines[1] + "\n");
    r = ulvexctl({"log", "--to", "06/06/2005"});
    QCOMPARE(r.out, QString());
    r = ulvexctl({"log", "--from", "ontem"});
    QCOMPARE(r.code, 2);
}

void TestCtlAccess::missingUsersDatabase()
{
    QVERIFY(QFile::remove(m_users));
    const Run r = ulvexctl({"user", "list"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("u.db"), qPrintable(r.err));
    QVERIFY(!QFile::exists(m_users));
}

QTEST_GUILESS_MAIN(TestCtlAccess)
#include "tst_ctlaccess.moc"
