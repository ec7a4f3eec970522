// ulvexctl with a PostgreSQL server: an office created on the server, and
// copy-db moving the sample office to the server and back, every table read
// the same with ulvexctl sql on the three databases.

#include "sqlengine/Database.h"
#include "tests/ctl/CtlRun.h"
#include "tests/support/TestBackend.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;
using Run = ulvex::test::CtlRun;

// Drives ulvexctl against PostgreSQL locations built by test::serverLocation. init must create an
// office on the server and refuse a second init unless --force is given. A password placed inside
// the address must be refused. copy-db must carry a local office to the server and back into new
// local files. The copies are compared table by table, with rows read through ulvexctl sql and
// sorted, on the local source, the server and the local return copy, for both the main and the
// users databases. Every run sets ULVEX_SETTINGS and XDG_DATA_HOME inside one temporary directory,
// so later runs use the settings that init wrote.
class TestCtlCopyDb : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString server(const QString& name) const { return test::serverLocation(m_dir.path(), name); }
    Run ctl(const QStringList& args)
    {
        return test::runUlvexctl(args, {{QStringLiteral("ULVEX_SETTINGS"), path(QStringLiteral("ulvex.reg"))},
                                        {QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("xdg"))}});
    }
    // Every row of a table as ulvexctl sql prints it, in a fixed order.
    QStringList rows(const QString& db, const QString& table)
    {
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db,
                           QStringLiteral("SELECT * FROM ") + sql::bracket(table)});
        // A failed query turns into a one-line list holding the error text, so the QCOMPARE that
        // follows prints the message instead of only reporting a mismatch.
        if (r.code != 0)
            return {QStringLiteral("error: ") + r.err};
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The statement has no ORDER BY, so sorting the printed lines makes the comparison
        // independent of the order each database returns rows in.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Opens the database directly through the SQL layer, not through ulvexctl, and returns an
    // empty list if the open fails. Names starting with sqlite_ are dropped, so only the office's
    // own tables are compared.
    static QStringList tables(const QString& db)
    {
        sql::Status st;
        auto d = sql::Database::open(db, {}, &st);
        QStringList names;
        if (!d)
            return names;
        for (const QString& t : d->tableNames()) {
            if (!t.startsWith(QLatin1String("sqlite_")))
                names << t;
        }
        return names;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void initOnTheServer()
    {
        const QString main = server(QStringLiteral("init-main"));
        const QString users = server(QStringLiteral("init-users"));
        Run r = ctl({QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"), users,
                     QStringLiteral("--demo"), QStringLiteral("--cases"), QStringLiteral("20")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Banco principal: ") + main));
        QVERIFY(r.out.contains(QStringLiteral("Pastas: 20")));
        r = ctl({QStringLiteral("sql"), QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The sql output puts a header line first and the value on the second line; value(1)
        // yields an empty string when that line is missing, so the comparison fails instead of
        // indexing out of range.
        QCOMPARE(r.out.split(QLatin1Char('\n')).value(1), QStringLiteral("20"));
        // A second init keeps the office unless told to replace it.
        r = ctl({QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"), users});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("já tem tabelas")) && r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
        r = ctl({QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"), users,
                 QStringLiteral("--force")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl({QStringLiteral("sql"), QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]")});
        // This init had no --demo, so the replaced office must be empty.
        QCOMPARE(r.out.split(QLatin1Char('\n')).value(1), QStringLiteral("0"));
    }

    void passwordNeverInTheAddress()
    {
        QString address = server(QStringLiteral("pw"));
        // A password is placed in the user part of the address; the tool must exit with 1 and a
        // message containing 'senha' instead of using it.
        address.replace(QStringLiteral("ulvex@"), QStringLiteral("ulvex:segredo@"));
        const Run r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), address, QStringLiteral("SELECT 1 AS x")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("senha")), qPrintable(r.err));
    }

    void toTheServerAndBack()
    {
        const QString main = path(QStringLiteral("m.db"));
        const QString users = path(QStringLiteral("u.db"));
        Run r = ctl({QStringLiteral("init"), QStringLiteral("--main"), main, QStringLiteral("--users"), users,
                     QStringLiteral("--demo"), QStringLiteral("--cases"), QStringLiteral("60")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString serverMain = server(QStringLiteral("copy-main"));
        const QString serverUsers = server(QStringLiteral("copy-users"));
        r = ctl({QStringLiteral("copy-db"), QStringLiteral("--from"), main, QStringLiteral("--to"), serverMain,
                 QStringLiteral("--users-from"), users, QStringLiteral("--users-to"), serverUsers});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // copy-db prints each table with its row count, tab-separated; 60 is the --cases value
        // given to init, and the users table holds 1 row.
        QVERIFY2(r.out.contains(QStringLiteral("Cadastro de Clandestinas\t60\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("UCTabUsers\t1\n")), qPrintable(r.out));
        const QString back = path(QStringLiteral("m2.db"));
        const QString backUsers = path(QStringLiteral("u2.db"));
        r = ctl({QStringLiteral("copy-db"), QStringLiteral("--from"), serverMain, QStringLiteral("--to"), back,
                 QStringLiteral("--users-from"), serverUsers, QStringLiteral("--users-to"), backUsers});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // Every table reads the same on the three.
        const QStringList names = tables(main);
        // Requiring more than 20 tables keeps the loop below from passing trivially over two empty
        // lists.
        QVERIFY(names.size() > 20);
        QCOMPARE(tables(back), names);
        for (const QString& t : names) {
            const QStringList original = rows(main, t);
            QCOMPARE(rows(serverMain, t), original);
            QCOMPARE(rows(back, t), original);
        }
        for (const QString& t : tables(users)) {
            const QStringList original = rows(users, t);
            QCOMPARE(rows(serverUsers, t), original);
            QCOMPARE(rows(backUsers, t), original);
        }

        // The auto-numbers go on from where the source left them.
        for (const QString& db : {main, serverMain, back}) {
            // One insert on each of the three databases. The Municípios rows must then match, so
            // the new auto-number on the server and in the return copy must continue from the
            // source's highest value, not restart.
            r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), db,
                     QStringLiteral("INSERT INTO [Municípios] ([Município]) VALUES ('Nova Cidade')")});
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        QCOMPARE(rows(serverMain, QStringLiteral("Municípios")), rows(main, QStringLiteral("Municípios")));
        QCOMPARE(rows(back, QStringLiteral("Municípios")), rows(main, QStringLiteral("Municípios")));

        // A destination that has tables is kept unless told otherwise.
        r = ctl({QStringLiteral("copy-db"), QStringLiteral("--from"), main, QStringLiteral("--to"), serverMain});
        // The server database already has tables from the copy above and this run gives no
        // --force, so it must stop with 1 and name --force.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCtlCopyDb)
#include "tst_ctlcopydb.moc"
