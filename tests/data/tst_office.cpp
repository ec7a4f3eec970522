// Setting up an office: both databases, the settings that point at them, the
// users-database hook, refusal to overwrite, and the first start.

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/Office.h"
#include "data/core/Schema.h"
#include "tests/data/SqliteTool.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;
using ulvex::test::sqlite;

// Test fixture whose functions run in declaration order and share one temporary folder and one
// hook counter, so each function keeps to its own file names (a/, b/, c10/, c01/, d/, e/, xdg/,
// f.reg, g.reg and so on) to avoid seeing another function's files.
class TestOffice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Bumped by the "test" users-database initialiser each time an office is built; tests compare
    // it before and after a call rather than to a fixed number, because several functions build
    // offices.
    int m_hookCalls = 0;

    // Only joins the name to the temporary folder; subfolders such as "a/" are not made here, so
    // createsBothAndRecordsPaths expects initOffice to create the parent folder itself.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The read status is ignored, so a missing or unreadable value comes back as an empty string.
    static QString setting(const SettingsStore& store, const QString& name)
    {
        QString v;
        store.readText(QString::fromLatin1(kChave), name, &v);
        return v;
    }
    // A file that cannot be opened yields an empty array, so a missing file compares equal to an
    // empty one.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The hook captures this, and it adds exactly one table, UCTest;
        // createsBothAndRecordsPaths relies on that when it expects ".tables" on the users
        // database to print only "UCTest".
        registerUsersDbInitialiser(QStringLiteral("test"), [this](sql::Database& db) {
            ++m_hookCalls;
            return db.execute(QStringLiteral("Create Table UCTest( UCIdUser int, UCLogin varchar(30))"));
        });
    }

    void createsBothAndRecordsPaths()
    {
        SettingsStore store(path(QStringLiteral("a.reg")));
        QVERIFY(!store.exists());
        const int calls = m_hookCalls;
        const sql::Status s = initOffice(store, path(QStringLiteral("a/main.db")), path(QStringLiteral("a/users.db")));
        QVERIFY2(s, qPrintable(s.message()));
        QCOMPARE(m_hookCalls, calls + 1);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("a/main.db"))));
        QVERIFY(QFileInfo::exists(path(QStringLiteral("a/users.db"))));
        // No leftover working file named after the main database with a ".novo" suffix may remain
        // once the call succeeds.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("a/main.db.novo"))));
        QCOMPARE(setting(store, QStringLiteral("Banco")), path(QStringLiteral("a/main.db")));
        QCOMPARE(setting(store, QStringLiteral("CUser")), path(QStringLiteral("a/users.db")));
        // A new store got the shipped initial values.
        qint32 relCor = 0;
        // The store did not exist before the call, so the shipped initial values were written;
        // RelCor is expected to start at 1.
        QCOMPARE(store.readInt(QString::fromLatin1(kChave), QStringLiteral("RelCor"), &relCor), SettingsStore::Status::Ok);
        QCOMPARE(relCor, 1);
        if (test::haveSqlite()) {
            // A new office has no cases but has the seven outcome rows that tst_schema's
            // referenceRows lists for Clan_Resultado.
            QCOMPARE(sqlite(path(QStringLiteral("a/main.db")), QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\"")).out.trimmed(),
                     QStringLiteral("0"));
            QCOMPARE(sqlite(path(QStringLiteral("a/main.db")), QStringLiteral("SELECT count(*) FROM \"Clan_Resultado\"")).out.trimmed(),
                     QStringLiteral("7"));
            QCOMPARE(sqlite(path(QStringLiteral("a/users.db")), QStringLiteral(".tables")).out.trimmed(), QStringLiteral("UCTest"));
        }
    }

    void keepsSettingsOfAnExistingStore()
    {
        SettingsStore store(path(QStringLiteral("b.reg")));
        // Writing first makes the store exist, so initOffice must keep RelCor at 0 instead of
        // writing the initial 1, while still recording the database path.
        QVERIFY(store.writeInt(QString::fromLatin1(kChave), QStringLiteral("RelCor"), 0));
        QVERIFY(initOffice(store, path(QStringLiteral("b/main.db")), path(QStringLiteral("b/users.db"))));
        // Starts at 7, a value neither expected outcome uses, so a failed read would show up as 7
        // rather than pass by chance.
        qint32 relCor = 7;
        store.readInt(QString::fromLatin1(kChave), QStringLiteral("RelCor"), &relCor);
        QCOMPARE(relCor, 0);
        QCOMPARE(setting(store, QStringLiteral("Banco")), path(QStringLiteral("b/main.db")));
    }

    void refusesToOverwrite_data()
    {
        QTest::addColumn<bool>("mainExists");
        QTest::addColumn<bool>("usersExists");
        QTest::newRow("main") << true << false;
        QTest::newRow("users") << false << true;
    }
    void refusesToOverwrite()
    {
        QFETCH(bool, mainExists);
        QFETCH(bool, usersExists);
        // The folder name encodes the data row, for example "c10/" for the main row and "c01/" for
        // the users row, so the two rows never share files.
        const QString dir = QStringLiteral("c%1%2/").arg(int(mainExists)).arg(int(usersExists));
        QDir().mkpath(path(dir));
        const QString main = path(dir + QStringLiteral("main.db"));
        const QString users = path(dir + QStringLiteral("users.db"));
        const QByteArray old = "not a database, but somebody's file";
        // Only the file flagged as existing receives the foreign bytes; the other path stays
        // absent.
        for (const auto& [exists, file] : {std::pair{mainExists, main}, std::pair{usersExists, users}}) {
            if (exists) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(old);
            }
        }
        SettingsStore store(path(dir + QStringLiteral("s.reg")));
        const sql::Status s = initOffice(store, main, users);
        QVERIFY(!s);
        // The refusal is expected to say which file already exists ("já existe").
        QVERIFY2(s.message().contains(QStringLiteral("já existe")), qPrintable(s.message()));
        // Nothing was touched.
        QCOMPARE(QFileInfo::exists(main), mainExists);
        QCOMPARE(QFileInfo::exists(users), usersExists);
        // Whichever file was there still holds exactly its original bytes.
        QCOMPARE(contents(mainExists ? main : users), old);
        // A refused call must not create the settings file either.
        QVERIFY(!store.exists());

        // With force set, the same call on the same store replaces both files; the Municípios
        // query then proves a real main database was written.
        OfficeOptions force;
        force.force = true;
        QVERIFY(initOffice(store, main, users, force));
        QVERIFY(contents(main) != old);
        QVERIFY(contents(users) != old);
        if (test::haveSqlite())
            QVERIFY(sqlite(main, QStringLiteral("SELECT count(*) FROM \"Municípios\"")).ok());
    }

    // A failing users-database initialiser leaves neither file behind.
    void failureLeavesNothing()
    {
        // This initialiser always fails, and the error is expected to carry both its registered
        // name and its own message.
        registerUsersDbInitialiser(QStringLiteral("broken"), [](sql::Database&) {
            return sql::Status::error(QStringLiteral("tabela recusada"));
        });
        SettingsStore store(path(QStringLiteral("d.reg")));
        OfficeOptions o;
        o.demo = true;
        // The demo content is requested too, so the cleanup is checked after more than the bare
        // schema has been written.
        o.demoOptions.cases = 10;
        const sql::Status s = initOffice(store, path(QStringLiteral("d/main.db")), path(QStringLiteral("d/users.db")), o);
        // This runs before the checks because a failing QVERIFY returns from the function and
        // would leave the failing hook registered for later tests.
        registerUsersDbInitialiser(QStringLiteral("broken"), [](sql::Database&) { return sql::Status(); });
        QVERIFY(!s);
        QVERIFY2(s.message().contains(QStringLiteral("broken")) && s.message().contains(QStringLiteral("tabela recusada")),
                 qPrintable(s.message()));
        // Lists files only, so any leftover, including a temporary working file, makes this fail.
        QVERIFY(QDir(path(QStringLiteral("d"))).entryList(QDir::Files).isEmpty());
        QVERIFY(!store.exists());
    }

    void badArguments_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("users");
        QTest::newRow("no main") << "" << "e/users.db";
        QTest::newRow("same file") << "e/x.db" << "e/x.db";
    }
    void badArguments()
    {
        QFETCH(QString, main);
        QFETCH(QString, users);
        SettingsStore store(path(QStringLiteral("e.reg")));
        const sql::Status s = initOffice(store, main.isEmpty() ? main : path(main), path(users));
        QVERIFY(!s);
        QVERIFY(!s.message().isEmpty());
        // A rejected call must not create the users file.
        QVERIFY(!QFileInfo::exists(path(users)));
    }

    // First start: the default paths under the user's data folder, an empty
    // office (or the sample office, asked for, under names of its own), and
    // files already there kept.
    void firstStart()
    {
        // Points the user's data folder into the temporary folder; the expected default paths
        // below all sit under <xdg>/ulvex/.
        qputenv("XDG_DATA_HOME", path(QStringLiteral("xdg")).toUtf8());
        const OfficePaths paths = defaultOfficePaths();
        QCOMPARE(paths.main, path(QStringLiteral("xdg/ulvex/ulvex.db")));
        QCOMPARE(paths.users, path(QStringLiteral("xdg/ulvex/ulvex-usuarios.db")));
        const OfficePaths demoPaths = defaultOfficePaths(true);
        QCOMPARE(demoPaths.main, path(QStringLiteral("xdg/ulvex/ulvex-demonstracao.db")));
        QCOMPARE(demoPaths.users, path(QStringLiteral("xdg/ulvex/ulvex-demonstracao-usuarios.db")));

        SettingsStore store(path(QStringLiteral("f.reg")));
        // A settings file that does not exist yet counts as a first start.
        QVERIFY(needsFirstStart(store));
        sql::Status s = initDefaultOffice(store, false);
        QVERIFY2(s, qPrintable(s.message()));
        QVERIFY(!needsFirstStart(store));
        QCOMPARE(setting(store, QStringLiteral("Banco")), paths.main);
        QCOMPARE(setting(store, QStringLiteral("CUser")), paths.users);
        if (test::haveSqlite()) {
            QCOMPARE(sqlite(paths.main, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\"")).out.trimmed(),
                     QStringLiteral("0"));
            // The criteria table must hold one row for each entry of Schema::criteria().
            QCOMPARE(sqlite(paths.main, QStringLiteral("SELECT count(*) FROM \"Critérios\"")).out.trimmed(),
                     QString::number(Schema::criteria().size()));
        }

        // The sample office, asked for.
        SettingsStore demoStore(path(QStringLiteral("d.reg")));
        // The sample office gets its own database names and a separate store, and 30 requested
        // cases should give 30 rows in the case table.
        DemoOptions demo;
        demo.cases = 30;
        QVERIFY(initDefaultOffice(demoStore, true, demo));
        QCOMPARE(setting(demoStore, QStringLiteral("Banco")), demoPaths.main);
        if (test::haveSqlite())
            QCOMPARE(sqlite(demoPaths.main, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\"")).out.trimmed(),
                     QStringLiteral("30"));

        // Settings lost, databases kept: they are used again, not rebuilt.
        const QByteArray before = contents(paths.main);
        SettingsStore fresh(path(QStringLiteral("g.reg")));
        QVERIFY(initDefaultOffice(fresh, false));
        QCOMPARE(contents(paths.main), before);
        QCOMPARE(setting(fresh, QStringLiteral("Banco")), paths.main);
        qunsetenv("XDG_DATA_HOME");
    }

    // A settings file without values is a first start as well; values the
    // store holds are a start like any other.
    void emptySettingsFileIsAFirstStart()
    {
        // Creates a zero-byte settings file.
        QFile f(path(QStringLiteral("vazio.reg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SettingsStore store(f.fileName());
        QVERIFY(store.exists());
        // The file exists yet this is still a first start, so needsFirstStart looks at the values
        // the store holds, not at whether the file is there.
        QVERIFY(needsFirstStart(store));
        // A single stored value is enough to end the first-start state.
        QVERIFY(store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), QStringLiteral("x.db")));
        QVERIFY(!needsFirstStart(store));
    }
};

// The runner needs no GUI, so the tests can run without a display.
QTEST_GUILESS_MAIN(TestOffice)
#include "tst_office.moc"
