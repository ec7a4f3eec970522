/*
 * Runs UserStore against a new SQLite users database for each test. init builds a temporary
 * directory, an empty database file, a connection and a store sealed with kKey, and cleanup tears
 * them down in reverse order. Most tests call prepare first, which creates the tables, the Admin
 * user and its eight menu rights. They then drive the store's user, profile, rights and log
 * methods, and check the results through the store or, when the sqlite3 tool is installed, through
 * raw SQL on the file. The last four tests use missing, corrupt, read-only and locked databases
 * and expect failing statuses with messages.
 */
#include "AccessTestUtil.h"

#include "access/core/AccessSetup.h"
#include "access/core/MainMenu.h"
#include "access/core/RightsTree.h"
#include "access/core/Seal.h"
#include "access/core/UserStore.h"

#include <QTest>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

// Seal key shared by every store and every SealText, UnsealText and validRights call below;
// expected sealed values only match when both sides use the same key.
constexpr quint16 kKey = 1979;

// Only the seal key is set; every other AccessSettings field keeps its default.
AccessSettings settings()
{
    AccessSettings s;
    s.encryptKey = kKey;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, so no test
// sees another test's users, rights or log rows.
class TestUserStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartCreatesTablesAdminAndRights();
    void adminWithoutRightsGetsThemAgain();
    void credentials_data();
    void credentials();
    void sealedPasswordComparedExactly();
    void tamperedPasswordCannotLogIn();
    void tamperedKeyOnRightsGrantsNothing();
    void numberingSharesUsersAndProfiles();
    void changeUserKeepsPassword();
    void emptyPassword();
    void deleteUserRemovesEveryRight();
    void deleteProfileLeavesUsersWithoutProfile();
    void saveRightsReplacesRows();
    void grantMenuItemWithEnclosingItems();
    void grantEverything();
    void logWriterAndFilter();
    void passwordsThatCannotBeStored_data();
    void passwordsThatCannotBeStored();
    void unsealableLoginRefused();

    void missingDatabase();
    void notADatabase();
    void readOnlyDatabase();
    void lockedDatabase();

private:
    // Full path of the database file; tests pass it to the sqlite3 helper to read or change rows
    // outside the store.
    QString m_path;
    // Declared in dependency order: the store refers to the connection, which opens a file inside
    // the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TUCADOConn> m_conn;
    std::unique_ptr<UserStore> m_store;
};

// If any QVERIFY here fails, init returns early and Qt Test does not run the test body, so the
// tests never see half-built members.
void TestUserStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = ulvex::testutil::usersLocation(m_dir->path(), QStringLiteral("usuarios.db"));
    // The file must exist beforehand; missingDatabase shows that connecting to a path with no file
    // fails and creates nothing.
    QVERIFY(createEmptyDatabase(m_path));
    m_conn = std::make_unique<TUCADOConn>(m_path);
    QVERIFY(m_conn->connect().ok());
    // The store keeps a reference to *m_conn, so the connection must stay alive as long as the
    // store does.
    m_store = std::make_unique<UserStore>(*m_conn, settings());
}

// The store goes before the connection it refers to, and the connection goes before the directory,
// so the database file is closed when the directory is removed.
void TestUserStore::cleanup()
{
    m_store.reset();
    m_conn.reset();
    m_dir.reset();
}

void TestUserStore::firstStartCreatesTablesAdminAndRights()
{
    // prepare sets this only when it had to create the Admin account or its rights, which tells
    // the caller to show initialMessage.
    bool messageDue = false;
    QVERIFY(m_store->prepare(&messageDue).ok());
    QVERIFY(messageDue);
    for (const char* t : {"UCTabUsers", "UCTabRights", "UCTabRightsEX", "UCLog"})
        QVERIFY2(m_conn->TableExists(QString::fromLatin1(t)), t);
    // The lower-case name is found too, so TableExists ignores case in table names.
    QVERIFY(m_conn->TableExists(QStringLiteral("uctabusers")));

    // The sqlite3 helper prints rows with columns joined by '|', as in the expected
    // "1|Admin|Admin|U|-1|0".
    if (haveSqlite3()) {
        // Seen from outside with the stock tool.
        QCOMPARE(sqlite3(m_path, "select UCIdUser, UCUserName, UCLogin, UCTypeRec, UCPrivileged, "
                                 "UCProfile from UCTabUsers"),
                 QStringLiteral("1|Admin|Admin|U|-1|0"));
        // Password and key are stored sealed; the key seals the id, the Admin name and the
        // password run together, "1" + "Admin" + "tesgo7351".
        QCOMPARE(sqlite3(m_path, "select UCPassword from UCTabUsers"), SealText("tesgo7351", kKey));
        QCOMPARE(sqlite3(m_path, "select UCKey from UCTabUsers"),
                 SealText("1Admintesgo7351", kKey));
        // The rows in the order they were written.
        const bool server = ulvex::test::onServer();
        // ctid on a server and rowid on SQLite give the order rows were written: each of the four
        // menu items is followed by its Segurana1 row, eight rows in all, matching the count
        // below.
        QCOMPARE(sqlite3(m_path, server ? "select string_agg(UCCompName, ',' order by ctid) from UCTabRights"
                                        : "select group_concat(UCCompName, ',') from (select UCCompName "
                                          "from UCTabRights order by rowid)"),
                 QStringLiteral("ControledeUsurios1,Segurana1,PerfildeUsurios1,Segurana1,"
                                "rocarSenha1,Segurana1,LogDoSistema1,Segurana1"));
        QCOMPARE(sqlite3(m_path, "select count(*) from UCTabRights where UCIdUser = 1 and UCModule "
                                 "= 'ADOBasic'"),
                 QStringLiteral("8"));
        // Each rights row's key seals the holder id followed by the component name, here "1" +
        // "ControledeUsurios1".
        QCOMPARE(sqlite3(m_path, server ? "select UCKey from UCTabRights order by ctid limit 1"
                                        : "select UCKey from UCTabRights where rowid = 1"),
                 SealText("1ControledeUsurios1", kKey));
        QCOMPARE(sqlite3(m_path, "select count(*) from UCTabRightsEX"), QStringLiteral("0"));
    }
    // The message gives the Admin login and password, with \r as the line break.
    QCOMPARE(m_store->initialMessage(),
             QStringLiteral("ATENÇÃO Login Inicial:\r\rUsuário : Admin\rSenha : tesgo7351\r\r"
                            "Defina as permissões para este usuário."));

    // Second start: nothing new, no message.
    QVERIFY(m_store->prepare(&messageDue).ok());
    // Admin and its rights already exist, so the second prepare writes nothing, leaves messageDue
    // false and there is still one user.
    QVERIFY(!messageDue);
    QList<UserRow> users;
    QVERIFY(m_store->users(&users).ok());
    QCOMPARE(users.size(), 1);
}

// prepare checks Admin's rights as well as the Admin row: after the rights are emptied, it writes
// all eight back and asks for the first-start message again.
void TestUserStore::adminWithoutRightsGetsThemAgain()
{
    QVERIFY(m_store->prepare().ok());
    QVERIFY(m_store->saveRights(1, {}, {}).ok());
    bool messageDue = false;
    QVERIFY(m_store->prepare(&messageDue).ok());
    QVERIFY(messageDue);
    QList<RightRow> rows;
    QVERIFY(m_store->rightsRows(1, &rows).ok());
    QCOMPARE(rows.size(), 8);
}

// Columns: login, password, expected user id, where 0 means not found. Logins match ignoring case,
// accented letters included, but not with the accent dropped; passwords match case-sensitively;
// quotes neither match nor break the lookup.
void TestUserStore::credentials_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("user");
    QTest::newRow("admin") << "Admin" << "tesgo7351" << 1;
    QTest::newRow("login in lower case") << "admin" << "tesgo7351" << 1;
    QTest::newRow("login in upper case") << "ADMIN" << "tesgo7351" << 1;
    QTest::newRow("wrong password") << "Admin" << "tesgo7352" << 0;
    QTest::newRow("password case matters") << "Admin" << "TESGO7351" << 0;
    QTest::newRow("unknown login") << "ninguem" << "tesgo7351" << 0;
    QTest::newRow("quote in login finds nobody") << "x' or '1'='1" << "tesgo7351" << 0;
    QTest::newRow("quote in password") << "Admin" << "x' or '1'='1" << 0;
    QTest::newRow("accented login ignoring case") << "josé" << "Senha1" << 2;
    QTest::newRow("accented login upper") << "JOSÉ" << "Senha1" << 2;
    QTest::newRow("accent itself matters") << "jose" << "Senha1" << 0;
    QTest::newRow("apostrophe login") << "d'ávila" << "a'b" << 3;
    QTest::newRow("empty login") << "" << "" << 0;
}

// Admin is id 1, so JOSÉ gets 2 and D'Ávila gets 3, the ids the data rows expect.
void TestUserStore::credentials()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, user);
    QVERIFY(m_store->prepare().ok());
    int id = 0;
    QVERIFY(m_store->AddUser("JOSÉ", "Senha1", false, 0, "jose@example.org", "José Souza", &id).ok());
    QCOMPARE(id, 2);
    QVERIFY(m_store->AddUser("D'Ávila", "a'b", false, 0, "", "Ana D'Ávila", &id).ok());
    QCOMPARE(id, 3);
    TUserDef u;
    bool found = false;
    QVERIFY(m_store->checkCredentials(login, password, &u, &found).ok());
    QCOMPARE(found, user != 0);
    if (found) {
        QCOMPARE(u.UserID, user);
        // The password in the returned definition equals the one typed, which the case-sensitive
        // match makes identical to the stored one.
        QCOMPARE(u.UserPassword, password);
    }
}

// Builds a different password whose seal differs from Admin's only in the case of one letter, to
// show that stored seals are compared case-sensitively.
void TestUserStore::sealedPasswordComparedExactly()
{
    QVERIFY(m_store->prepare().ok());
    const QString sealed = SealText("tesgo7351", kKey);
    // A password whose seal differs from the stored one only in letter case.
    QString other;
    // Flips the case of one letter at a time, unseals it, and keeps the result only if sealing it
    // again gives back exactly the flipped text. The loop stops at the first such candidate.
    for (int i = 0; i < sealed.size() && other.isEmpty(); ++i) {
        if (!sealed[i].isLetter())
            continue;
        QString flipped = sealed;
        flipped[i] = sealed[i].isUpper() ? sealed[i].toLower() : sealed[i].toUpper();
        const QString candidate = UnsealText(flipped, kKey);
        if (SealText(candidate, kKey) == flipped)
            other = candidate;
    }
    QVERIFY(!other.isEmpty());
    QVERIFY(other != QLatin1String("tesgo7351"));
    // The two seals are equal when case is ignored, yet the login below must fail.
    QCOMPARE(SealText(other, kKey).compare(sealed, Qt::CaseInsensitive), 0);
    TUserDef u;
    bool found = true;
    QVERIFY(m_store->checkCredentials("Admin", other, &u, &found).ok());
    QVERIFY(!found);
}

// Writing a new sealed password straight into UCPassword leaves UCKey built from the old one.
// After that, neither the new password nor the old one logs in, so the store refuses rows whose
// key and password disagree.
void TestUserStore::tamperedPasswordCannotLogIn()
{
    if (!haveSqlite3())
        QSKIP("sqlite3 not installed");
    QVERIFY(m_store->prepare().ok());
    int id = 0;
    QVERIFY(m_store->AddUser("maria", "velha1", false, 0, "", "Maria", &id).ok());
    bool ok = false;
    sqlite3(m_path,
            QStringLiteral("update UCTabUsers set UCPassword = '%1' where UCLogin = 'maria'")
                .arg(SealText("nova22", kKey)),
            &ok);
    QVERIFY(ok);
    for (const char* password : {"nova22", "velha1"}) {
        TUserDef u;
        bool found = true;
        QVERIFY(m_store->checkCredentials("maria", QString::fromLatin1(password), &u, &found).ok());
        QVERIFY2(!found, password);
    }
}

// The row is stored under holder 1, but its key seals "2Cidades1". rightsRows returns it raw,
// giving nine rows, while validRights recomputes each key for holder 1 and drops it.
void TestUserStore::tamperedKeyOnRightsGrantsNothing()
{
    if (!haveSqlite3())
        QSKIP("sqlite3 not installed");
    QVERIFY(m_store->prepare().ok());
    bool ok = false;
    // A row inserted outside the layer, with another holder's key.
    sqlite3(m_path,
            QStringLiteral("insert into UCTabRights values (1, 'ADOBasic', 'Cidades1', '%1')")
                .arg(SealText("2Cidades1", kKey)),
            &ok);
    QVERIFY(ok);
    QList<RightRow> rows;
    QVERIFY(m_store->rightsRows(1, &rows).ok());
    QCOMPARE(rows.size(), 9);
    const QSet<QString> valid = validRights(1, rows, kKey);
    QVERIFY(!valid.contains("Cidades1"));
    QVERIFY(valid.contains("Segurana1"));
}

// Users and profiles take ids from one sequence: ana 2, Fiscais 3, bia 4. users() lists only users
// and profiles() only profiles.
void TestUserStore::numberingSharesUsersAndProfiles()
{
    QVERIFY(m_store->prepare().ok());
    int a = 0, p = 0, b = 0;
    QVERIFY(m_store->AddUser("ana", "x1", false, 0, "", "Ana", &a).ok());
    QVERIFY(m_store->addProfile("Fiscais", &p).ok());
    QVERIFY(m_store->AddUser("bia", "x2", true, p, "", "Bia", &b).ok());
    QCOMPARE(a, 2);
    QCOMPARE(p, 3);
    QCOMPARE(b, 4);
    QList<UserRow> users;
    QVERIFY(m_store->users(&users).ok());
    QCOMPARE(users.size(), 3); // ordered by login: Admin, ana, bia
    QCOMPARE(users[2].login, QStringLiteral("bia"));
    // The profile id given to AddUser is stored and read back, and so is the privileged flag.
    QCOMPARE(users[2].profile, p);
    QVERIFY(users[2].privileged);
    QVERIFY(!users[1].privileged);
    QList<ProfileRow> profiles;
    QVERIFY(m_store->profiles(&profiles).ok());
    QCOMPARE(profiles.size(), 1);
    QCOMPARE(profiles[0].name, QStringLiteral("Fiscais"));
}

// ChangeUser takes no password, so the stored one stays; the new login works with it, and the old
// login no longer matches anyone.
void TestUserStore::changeUserKeepsPassword()
{
    QVERIFY(m_store->prepare().ok());
    int id = 0;
    QVERIFY(m_store->AddUser("ana", "segredo", false, 0, "", "Ana", &id).ok());
    QVERIFY(m_store->ChangeUser(id, "ana.paula", true, 0, "ana@x.org", "Ana Paula").ok());
    TUserDef u;
    bool found = false;
    QVERIFY(m_store->checkCredentials("ana.paula", "segredo", &u, &found).ok());
    QVERIFY(found);
    QCOMPARE(u.UserName, QStringLiteral("Ana Paula"));
    QCOMPARE(u.UserEmail, QStringLiteral("ana@x.org"));
    QVERIFY(u.UserPrivileged);
    QVERIFY(m_store->checkCredentials("ana", "segredo", &u, &found).ok());
    QVERIFY(!found);
}

// A null password is stored as empty: logging in with an empty password then succeeds, and the
// previous password fails.
void TestUserStore::emptyPassword()
{
    QVERIFY(m_store->prepare().ok());
    QVERIFY(m_store->SetUserPassword(1, QString()).ok());
    TUserDef u;
    bool found = false;
    QVERIFY(m_store->checkCredentials("Admin", QString(), &u, &found).ok());
    QVERIFY(found);
    QCOMPARE(u.UserPassword, QString());
    QVERIFY(m_store->checkCredentials("Admin", "tesgo7351", &u, &found).ok());
    QVERIFY(!found);
}

// deleteUser must remove both menu and control rights, because ids are reused: bia gets the
// deleted ana's number and would otherwise inherit her rows.
void TestUserStore::deleteUserRemovesEveryRight()
{
    QVERIFY(m_store->prepare().ok());
    int id = 0;
    QVERIFY(m_store->AddUser("ana", "x1", false, 0, "", "Ana", &id).ok());
    QVERIFY(m_store->GrantRight(id, "Cidades1").ok());
    QVERIFY(m_store->GrantExtraRight(id, "B_Del", "Frm_Cad_Cid").ok());
    QVERIFY(m_store->deleteUser(id).ok());
    // A later user with the same number starts without them.
    int again = 0;
    QVERIFY(m_store->AddUser("bia", "x2", false, 0, "", "Bia", &again).ok());
    QCOMPARE(again, id);
    QSet<QString> menu, controls;
    QVERIFY(m_store->holderRights(again, &menu, &controls).ok());
    QVERIFY(menu.isEmpty());
    QVERIFY(controls.isEmpty());
}

// Deleting a profile sets UCProfile of its users to null, which users() reports as 0, and removes
// the rights granted to the profile's id.
void TestUserStore::deleteProfileLeavesUsersWithoutProfile()
{
    QVERIFY(m_store->prepare().ok());
    int p = 0, a = 0;
    QVERIFY(m_store->addProfile("Fiscais", &p).ok());
    QVERIFY(m_store->AddUser("ana", "x1", false, p, "", "Ana", &a).ok());
    QVERIFY(m_store->GrantRight(p, "Cidades1").ok());
    int count = 0;
    QVERIFY(m_store->profileUserCount(p, &count).ok());
    QCOMPARE(count, 1);
    QVERIFY(m_store->deleteProfile(p).ok());
    QList<UserRow> users;
    QVERIFY(m_store->users(&users).ok());
    QCOMPARE(users.last().profile, 0);
    if (haveSqlite3())
        QCOMPARE(sqlite3(m_path, "select count(*) from UCTabUsers where UCProfile is null"),
                 QStringLiteral("1"));
    QSet<QString> menu, controls;
    QVERIFY(m_store->holderRights(p, &menu, &controls).ok());
    QVERIFY(menu.isEmpty());
}

// saveRights replaces the holder's rows with exactly the given lists; control rights come back as
// RightsTree::controlKey(form, control) strings.
void TestUserStore::saveRightsReplacesRows()
{
    QVERIFY(m_store->prepare().ok());
    QVERIFY(m_store->saveRights(1, {"Cadastro1", "Cidades1"},
                                {{"Frm_Cad_Cid", "B_Ins"}, {"Frm_Cad_Cla", "B_Del"}})
                .ok());
    QSet<QString> menu, controls;
    QVERIFY(m_store->holderRights(1, &menu, &controls).ok());
    QCOMPARE(menu, (QSet<QString>{"Cadastro1", "Cidades1"}));
    QCOMPARE(controls, (QSet<QString>{RightsTree::controlKey("Frm_Cad_Cid", "B_Ins"),
                                      RightsTree::controlKey("Frm_Cad_Cla", "B_Del")}));
    QList<RightRow> rows;
    // Asking for the form name in lower case still finds the Frm_Cad_Cid rows.
    QVERIFY(m_store->extraRightsRows(1, "frm_cad_cid", &rows).ok());
    QCOMPARE(validRights(1, rows, kKey), QSet<QString>{"B_Ins"});
}

// Admin's eight first-start rows are cleared first, so the four rows counted afterwards come from
// the two grants alone: the two items plus the items enclosing them in mainMenuDefinition().
void TestUserStore::grantMenuItemWithEnclosingItems()
{
    QVERIFY(m_store->prepare().ok());
    QVERIFY(m_store->saveRights(1, {}, {}).ok());
    QVERIFY(m_store->grantMenuItem(1, "ratamentodeDenncias2", mainMenuDefinition()).ok());
    QVERIFY(m_store->grantMenuItem(1, "Cidades1", mainMenuDefinition()).ok());
    QSet<QString> menu, controls;
    QVERIFY(m_store->holderRights(1, &menu, &controls).ok());
    QCOMPARE(menu, (QSet<QString>{"ratamentodeDenncias2", "DennciasPendentesRADAR1", "Cadastro1",
                                  "Cidades1"}));
    QList<RightRow> rows;
    QVERIFY(m_store->rightsRows(1, &rows).ok());
    QCOMPARE(rows.size(), 4); // no duplicates for the shared enclosing item
}

// grantEverything can be repeated: the second call adds no rows. Afterwards every menu definition
// entry has a valid right, and every extraRights() entry has a control right.
void TestUserStore::grantEverything()
{
    QVERIFY(m_store->prepare().ok());
    QVERIFY(m_store->grantEverything(1, mainMenuDefinition()).ok());
    QList<RightRow> rows;
    QVERIFY(m_store->rightsRows(1, &rows).ok());
    const qsizetype once = rows.size();
    QVERIFY(m_store->grantEverything(1, mainMenuDefinition()).ok()); // twice: nothing new
    QVERIFY(m_store->rightsRows(1, &rows).ok());
    QCOMPARE(rows.size(), once);
    QCOMPARE(validRights(1, rows, kKey).size(), mainMenuDefinition().size());
    QSet<QString> menu, controls;
    QVERIFY(m_store->holderRights(1, &menu, &controls).ok());
    QCOMPARE(controls.size(), extraRights().size());
}

void TestUserStore::logWriterAndFilter()
{
    QVERIFY(m_store->prepare().ok());
    int ana = 0;
    QVERIFY(m_store->AddUser("ana", "x1", false, 0, "", "Ana", &ana).ok());
    // 300 characters, more than the 250 kept, as the onlyAna check shows.
    const QString longText = QString(300, QLatin1Char('x'));
    // Levels 2, 0 and 1; user 0 matches no user row.
    QVERIFY(m_store->WriteLog(1, "Deletion of 'log'", 2).ok());
    QVERIFY(m_store->WriteLog(ana, longText, 0).ok());
    QVERIFY(m_store->WriteLog(0, "ninguém", 1).ok());
    LogFilter all;
    all.from = QDateTime::currentDateTime().addSecs(-60);
    all.to = QDateTime::currentDateTime().addSecs(60);
    QList<LogEntry> entries;
    QVERIFY(m_store->logEntries(all, &entries).ok());
    QCOMPARE(entries.size(), 3);
    for (const LogEntry& e : entries) {
        // The date is stored as 14 digits in yyyyMMddhhmmss form.
        QCOMPARE(e.data.size(), 14);
        QVERIFY(QDateTime::fromString(e.data, "yyyyMMddhhmmss").isValid());
    }
    LogFilter high = all;
    // Of the three entries only the level-2 one passes this filter, and its user name comes from
    // Admin's row.
    high.minLevel = 2;
    QVERIFY(m_store->logEntries(high, &entries).ok());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].msg, QStringLiteral("Deletion of 'log'"));
    QCOMPARE(entries[0].userName, QStringLiteral("Admin"));
    LogFilter onlyAna = all;
    onlyAna.userId = ana;
    QVERIFY(m_store->logEntries(onlyAna, &entries).ok());
    QCOMPARE(entries.size(), 1);
    // The stored message is cut to 250 characters.
    QCOMPARE(entries[0].msg.size(), 250);
    // An entry whose user is gone shows an empty name.
    QVERIFY(m_store->deleteUser(ana).ok());
    // The entry outlives its user; the name comes back empty rather than the entry being dropped.
    QVERIFY(m_store->logEntries(onlyAna, &entries).ok());
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].userName, QString());
    // Deleting what the filter matches.
    QVERIFY(m_store->deleteLog(high).ok());
    QVERIFY(m_store->logEntries(all, &entries).ok());
    QCOMPARE(entries.size(), 2);
    LogFilter old = all;
    // The from and to bounds restrict by date, so a range in 2001 returns nothing.
    old.from = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    old.to = QDateTime(QDate(2001, 12, 31), QTime(23, 59, 59));
    QVERIFY(m_store->logEntries(old, &entries).ok());
    QVERIFY(entries.isEmpty());
}

// Twenty-two characters is the longest password accepted; a password the seal cannot encode is
// refused with its own message.
void TestUserStore::passwordsThatCannotBeStored_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::newRow("longest") << QString(22, QLatin1Char('x')) << QString();
    QTest::newRow("one too long") << QString(23, QLatin1Char('x'))
                                  << "A senha pode ter no máximo 22 caracteres.";
    QTest::newRow("not sealable") << "日本"
                                  << "A senha contém caracteres que não podem ser gravados na "
                                     "base de usuários.";
}

// Each password goes through both AddUser and SetUserPassword on Admin; both must return the same
// message, or none when they succeed.
void TestUserStore::passwordsThatCannotBeStored()
{
    QFETCH(QString, password);
    QFETCH(QString, message);
    QVERIFY(m_store->prepare().ok());
    sql::Status s = m_store->AddUser("ana", password, false, 0, "", "Ana");
    QCOMPARE(s.message(), message);
    s = m_store->SetUserPassword(1, password);
    QCOMPARE(s.message(), message);
    // The administrator keeps the old password when the new one is refused.
    TUserDef u;
    bool found = false;
    // When the password is refused, Admin still logs in with the old password; when it is
    // accepted, with the new one.
    QVERIFY(m_store->checkCredentials("Admin", message.isEmpty() ? password : "tesgo7351", &u,
                                      &found)
                .ok());
    QVERIFY(found);
}

// AddUser refuses a login the seal cannot encode with a message, and ChangeUser refuses the same
// login for Admin.
void TestUserStore::unsealableLoginRefused()
{
    QVERIFY(m_store->prepare().ok());
    const sql::Status s = m_store->AddUser("日本", "x", false, 0, "", "Ana");
    QCOMPARE(s.message(), QStringLiteral("O login contém caracteres que não podem ser gravados na "
                                         "base de usuários."));
    QVERIFY(!m_store->ChangeUser(1, "日本", true, 0, "", "Admin").ok());
}

// Connecting to a path with no file fails, names the file in the message and creates no file. A
// store on that connection fails both checkCredentials and prepare, and sets found to false
// although it started true.
void TestUserStore::missingDatabase()
{
    TUCADOConn conn(m_dir->filePath("nao-existe.db"));
    const sql::Status s = conn.connect();
    QVERIFY(!s.ok());
    QVERIFY(s.message().contains("nao-existe.db"));
    QVERIFY(!conn.IsConnected());
    QVERIFY(!QFile::exists(m_dir->filePath("nao-existe.db")));
    UserStore store(conn, settings());
    TUserDef u;
    bool found = true;
    QVERIFY(!store.checkCredentials("Admin", "tesgo7351", &u, &found).ok());
    QVERIFY(!found);
    QVERIFY(!store.prepare().ok());
}

// 4096 bytes of 'z' are not a database; the failure may come from connect or from prepare, and
// either must carry a message.
void TestUserStore::notADatabase()
{
    const QString path = m_dir->filePath("lixo.db");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    TUCADOConn conn(path);
    sql::Status s = conn.connect();
    if (s) {
        UserStore store(conn, settings());
        s = store.prepare();
    }
    QVERIFY(!s.ok());
    QVERIFY(!s.message().isEmpty());
}

// On an unprepared database, prepare has to create tables, so it fails on a read-only connection.
// The message shows the full path on a server and only the file name on SQLite.
void TestUserStore::readOnlyDatabase()
{
    TUCADOConn conn(m_path);
    sql::OpenOptions o;
    o.readOnly = true;
    conn.setOpenOptions(o);
    QVERIFY(conn.connect().ok());
    UserStore store(conn, settings());
    const sql::Status s = store.prepare();
    QVERIFY(!s.ok());
    QVERIFY2(s.message().contains("somente leitura"), qPrintable(s.message()));
    QVERIFY(s.message().contains(ulvex::test::onServer() ? m_path : QStringLiteral("usuarios.db")));
    TUserDef u;
    bool found = true;
    QVERIFY(!store.checkCredentials("Admin", "tesgo7351", &u, &found).ok());
    QVERIFY(!found);

    // Prepared beforehand, a read-only database still lets users log in.
    QVERIFY(m_store->prepare().ok());
    QVERIFY(store.prepare().ok());
    QVERIFY(store.checkCredentials("Admin", "tesgo7351", &u, &found).ok());
    QVERIFY(found);
}

// other opens the file, creates a table, starts a write transaction and inserts a row, so it holds
// the write lock until the rollback at the end.
void TestUserStore::lockedDatabase()
{
    // Another workstation holds the file locked for writing.
    sql::OpenOptions o;
    sql::Status s;
    std::unique_ptr<sql::Database> other = sql::Database::open(m_path, o, &s);
    QVERIFY(other);
    QVERIFY(other->execute("Create Table Trava( X int )").ok());
    QVERIFY(other->beginWrite().ok());
    QVERIFY(other->execute("Insert into Trava (X) Values (1)").ok());

    TUCADOConn conn(m_path);
    sql::OpenOptions quick;
    // The 200 ms busy timeout makes the second connection give up quickly on the lock; the failure
    // may come from connect or from prepare.
    quick.busyTimeoutMs = 200;
    conn.setOpenOptions(quick);
    s = conn.connect();
    if (s) {
        UserStore store(conn, settings());
        s = store.prepare();
    }
    QVERIFY(!s.ok());
    QVERIFY(!s.message().isEmpty());
    QVERIFY(other->rollback().ok());
}

// QTEST_GUILESS_MAIN provides main with a QCoreApplication; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestUserStore)
#include "tst_userstore.moc"
