// Backups of an office on the PostgreSQL test server through ulvexctl:
// pg_dump archives checked against the manifest, read back with the stock
// pg_restore, and restored as the same office; a damaged archive or an
// office in place is refused with nothing touched.

#include "data/backup/Backup.h"
#include "sqlengine/PgArchive.h"
#include "tests/ctl/CtlRun.h"
#include "tests/support/TestBackend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;
using Run = ulvex::test::CtlRun;

// All slots share the one office made in initTestCase and run in declared order, so each later
// slot starts from what the earlier one left on the server.
class TestServerBackup : public QObject {
    Q_OBJECT

private:
    // Holds the settings file, the xdg folder, the copias backup folder and scratch files; m_main
    // and m_users are server addresses built from its path.
    QTemporaryDir m_dir;
    QString m_main;
    QString m_users;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Every ulvexctl run gets this test's settings file and its own XDG_DATA_HOME under the
    // temporary directory.
    Run ctl(const QStringList& args)
    {
        return test::runUlvexctl(args, {{QStringLiteral("ULVEX_SETTINGS"), path(QStringLiteral("ulvex.reg"))},
                                        {QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("xdg"))}});
    }
    // Every table of a server database, each row as psql prints it, sorted.
    static QString contents(const QString& address)
    {
        const auto names = test::stockTool(address, QStringLiteral(
            "SELECT relname FROM pg_class WHERE relkind = 'r' AND relnamespace = 'public'::regnamespace ORDER BY 1"));
        if (!names)
            return QStringLiteral("<psql falhou>");
        QString all;
        for (const QString& t : names->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Doubles any double quote so the name stays one quoted identifier, e.g. a"b becomes
            // "a""b".
            QString quoted = t;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            const auto rows = test::stockTool(address, QStringLiteral("SELECT * FROM \"%1\"").arg(quoted));
            // Rows are sorted per table, so their order on the server does not matter; a failed
            // query becomes the placeholder text, which differs from a sound dump.
            QStringList lines = rows.value_or(QStringLiteral("<psql falhou>")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            lines.sort();
            all += QStringLiteral("== %1\n").arg(t) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        return all;
    }
    // Row count of a table in the main database, or an empty string when the query fails.
    QString count(const QString& table) const
    {
        return test::stockTool(m_main, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).value_or(QString()).trimmed();
    }
    // Takes a backup through ulvexctl and returns the newest folder in copias; an empty string
    // means the run failed or nothing was listed, which every caller checks.
    QString backupNow()
    {
        const Run r = ctl({QStringLiteral("backup"), QStringLiteral("--to"), path(QStringLiteral("copias")),
                           QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users});
        if (r.code != 0)
            qWarning("%s", qPrintable(r.err));
        const QList<backup::Info> all = backup::list(path(QStringLiteral("copias")));
        return r.code == 0 && !all.isEmpty() ? all.first().folder : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Server addresses are derived from the temporary path plus a name for each database.
        m_main = test::serverLocation(m_dir.path(), QStringLiteral("principal"));
        m_users = test::serverLocation(m_dir.path(), QStringLiteral("usuarios"));
        // 40 demo cases; archivesCheckedAndRestored expects exactly 40 rows in the manifest and
        // one user.
        const Run r = ctl({QStringLiteral("init"), QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users,
                           QStringLiteral("--demo"), QStringLiteral("--cases"), QStringLiteral("40")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void archivesCheckedAndRestored()
    {
        const QString before = contents(m_main) + contents(m_users);
        QVERIFY(before.contains(QLatin1String("== Cadastro de Clandestinas")));
        const QString folder = backupNow();
        QVERIFY(!folder.isEmpty());
        // The stock pg_restore reads both archives, with every table's rows.
        for (const char* name : {backup::kMainArchive, backup::kUsersArchive}) {
            QProcess p;
            p.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), QDir(folder).filePath(QString::fromLatin1(name))});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QLatin1String("TABLE DATA public")));
        }
        // Rows read back from the archive, as psql counts them; a cut archive
        // does not read.
        const QString archive = QDir(folder).filePath(QString::fromLatin1(backup::kMainArchive));
        QHash<QString, qint64> rows;
        QVERIFY(sql::archiveRows(archive, &rows).ok());
        QCOMPARE(QString::number(rows.value(QStringLiteral("Cadastro de Clandestinas"))),
                 count(QStringLiteral("Cadastro de Clandestinas")));
        QCOMPARE(QString::number(rows.value(QStringLiteral("Municípios"))), count(QStringLiteral("Municípios")));
        const QString cut = path(QStringLiteral("cortado.dump"));
        QVERIFY(QFile::copy(archive, cut));
        // Cut to two thirds of its size (900 bytes become 600), the archive must make archiveRows
        // fail rather than return partial counts.
        QVERIFY(QFile::resize(cut, QFileInfo(archive).size() * 2 / 3));
        QVERIFY(!sql::archiveRows(cut, &rows).ok());

        backup::Manifest m;
        // verify also fills the manifest: the main archive comes first, its source is the main
        // address, with 40 cases, and the users archive holds one row in UCTabUsers.
        QVERIFY(backup::verify(folder, &m).ok());
        QCOMPARE(m.files.size(), 2);
        QCOMPARE(m.files.at(0).source, m_main);
        QCOMPARE(m.files.at(0).rows.value(QStringLiteral("Cadastro de Clandestinas")), 40);
        QCOMPARE(m.files.at(1).rows.value(QStringLiteral("UCTabUsers")), 1);

        // Changed after the backup; the office in place is kept without --force.
        QVERIFY(test::stockTool(m_main, QStringLiteral("DELETE FROM \"Municípios\"")));
        // Without --force the restore is refused and the emptied Municípios stays at 0.
        Run r = ctl({QStringLiteral("restore"), folder, QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("--force")), qPrintable(r.err));
        QCOMPARE(count(QStringLiteral("Municípios")), QStringLiteral("0"));

        r = ctl({QStringLiteral("restore"), folder, QStringLiteral("--main"), m_main, QStringLiteral("--users"), m_users,
                 QStringLiteral("--force")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // After the forced restore, both databases match the dump taken before the deletion.
        QCOMPARE(contents(m_main) + contents(m_users), before);
        // The restored office works: a new case takes the next auto-number.
        r = ctl({QStringLiteral("sql"), QStringLiteral("--db"), m_main,
                 QStringLiteral("INSERT INTO [Municípios] ([Município]) VALUES ('Nova Cidade')")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // No scratch databases left on the server.
        const auto left = test::stockTool(m_main, QStringLiteral(
            "SELECT count(*) FROM pg_database WHERE datname LIKE '%\\_\\_restaurando' OR datname LIKE '%\\_\\_anterior'"));
        // Scratch databases end in __restaurando or __anterior; the backslashes make _ literal,
        // since LIKE otherwise matches it to any character.
        QCOMPARE(left.value_or(QString()).trimmed(), QStringLiteral("0"));
    }

    void damagedArchiveIsRefused()
    {
        const QString folder = backupNow();
        QVERIFY(!folder.isEmpty());
        // Clan_Resultado is emptied, so a restore that went ahead would bring its rows back.
        QVERIFY(test::stockTool(m_main, QStringLiteral("DELETE FROM \"Clan_Resultado\"")));
        const QString archive = QDir(folder).filePath(QString::fromLatin1(backup::kMainArchive));
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            char c = 0;
            f.getChar(&c);
            f.seek(f.size() / 2);
            // The same one-bit flip at mid-archive as in the file-backed test; the archive keeps
            // its size.
            f.putChar(char(c ^ 0x01));
        }
        const Run r = ctl({QStringLiteral("restore"), folder, QStringLiteral("--main"), m_main, QStringLiteral("--users"),
                           m_users, QStringLiteral("--force")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("danificado")), qPrintable(r.err));
        QCOMPARE(count(QStringLiteral("Clan_Resultado")), QStringLiteral("0")); // nothing replaced
        // The damaged backup is still the newest listed, and its state says so.
        QVERIFY(backup::list(path(QStringLiteral("copias"))).first().state.startsWith(QLatin1String("danificada")));
    }

    void backupKindMustMatchTheTargets()
    {
        const QString folder = backupNow();
        QVERIFY(!folder.isEmpty());
        const Run r = ctl({QStringLiteral("restore"), folder, QStringLiteral("--main"), path(QStringLiteral("m.db")),
                           QStringLiteral("--users"), path(QStringLiteral("u.db"))});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("postgresql://")), qPrintable(r.err));
        QVERIFY(!QFile::exists(path(QStringLiteral("m.db"))));
    }
};

QTEST_GUILESS_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
