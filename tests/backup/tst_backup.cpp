// Backups of a live office and their restore: consistency while another
// process writes, the manifest, rotation, damaged backups, and a restored
// office identical to the one backed up.

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/backup/AutoBackup.h"
#include "data/backup/Backup.h"
#include "data/core/Office.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;

namespace {

// Runs the stock sqlite3 shell on one statement and returns its trimmed output; a 60 s timeout or
// nonzero exit returns "<erro: …>" with stderr, which never equals an expected count or "ok", so
// the comparisons fail.
QString sqlite3(const QString& db, const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, statement});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<erro: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Result of one ulvexctl run; status stays -1 when the process did not finish in time.
struct Ctl {
    int status = -1;
    QString out, err;
};

// Runs the ulvexctl binary named by ULVEXCTL with ULVEX_SETTINGS set to the given file, so each
// run reads this office's settings.
Ctl ulvexctl(const QStringList& args, const QString& settings)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVEX_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ULVEXCTL), args);
    Ctl r;
    // On a 120 s timeout the Ctl with status -1 is returned, which matches neither the 0 nor the 1
    // the tests expect.
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every table of a database as `ulvexctl sql` prints it.
QString dumpAll(const QString& db, const QString& settings)
{
    // Names come from sqlite_schema in sorted order, without SQLite's internal tables, so dumps of
    // equal databases list tables in the same order.
    const QStringList tables = sqlite3(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name "
                                                          "NOT LIKE 'sqlite_%' ORDER BY name"))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString all;
    for (const QString& t : tables) {
        const Ctl r = ulvexctl({QStringLiteral("sql"), QStringLiteral("--db"), db,
                                QStringLiteral("SELECT * FROM [%1]").arg(t)},
                               settings);
        // Each header carries the table name and ulvexctl's exit status, so a failing query shows
        // up as a differing status rather than a missing table.
        all += QStringLiteral("== %1 (%2)\n").arg(t).arg(r.status) + r.out;
    }
    return all;
}

// A fresh office in its own temporary directory: settings, main and users databases and a backup
// folder, all removed with the directory.
struct Office {
    QTemporaryDir dir;
    // These initialisers use dir, declared before them, so it already exists; store likewise comes
    // after settings.
    QString settings = dir.filePath(QStringLiteral("ulvex.reg"));
    QString main = dir.filePath(QStringLiteral("ulvex.db"));
    QString users = dir.filePath(QStringLiteral("usuarios.db"));
    QString backups = dir.filePath(QStringLiteral("copias"));
    SettingsStore store{settings};

    // Builds a demo office with the given number of cases and two child rows per case; a failure
    // is only logged, and the tests then fail on their own checks.
    explicit Office(int cases = 60)
    {
        OfficeOptions o;
        o.demo = true;
        o.demoOptions.cases = cases;
        o.demoOptions.childrenPerCase = 2;
        const sql::Status s = initOffice(store, main, users, o);
        if (!s)
            qWarning("%s", qPrintable(s.message()));
    }
    // keep goes straight into backup::Options; rotationKeepsN passes 2, the other tests leave 0.
    backup::Options options(int keep = 0) const
    {
        backup::Options o;
        o.main = main;
        o.users = users;
        o.destination = backups;
        o.keep = keep;
        return o;
    }
};

// Reads the manifest JSON of a backup folder; a missing or invalid file yields an empty object,
// whose lookups then fail the comparisons.
QJsonObject manifestOf(const QString& folder)
{
    QFile f(QDir(folder).filePath(QString::fromLatin1(backup::kManifest)));
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupWhileAnotherProcessWrites();
    void restoreGivesTheSameOffice();
    void changedByteIsRefusedAtRestore();
    void restoreRefusesAnExistingOffice();
    void rotationKeepsN();
    void unwritableFolder();
    void listShowsDateSizeAndState();
    void defaultFolderAndAutomaticBackup();
};

void TestBackup::backupWhileAnotherProcessWrites()
{
    // 400 cases instead of the default 60 give the copy more to read while the writer runs.
    Office office(400);
    QProcess writer;
    // The helper from backup_writer.cpp: it inserts for 20000 ms unless killed, after printing one
    // line once its database is open.
    writer.start(QStringLiteral(BACKUP_WRITER), {office.main, QStringLiteral("20000")});
    // Waits for that line, so inserts have begun before the first count.
    QVERIFY(writer.waitForReadyRead(10000));
    QTest::qWait(200); // rows already going in
    const int before = sqlite3(office.main, QStringLiteral("SELECT count(*) FROM [Cadastro de Clandestinas]")).toInt();
    QString folder;
    // before and after bracket the backup: rows counted just before it and 200 ms after it.
    const sql::Status s = backup::take(office.options(), &folder);
    QTest::qWait(200);
    const int after = sqlite3(office.main, QStringLiteral("SELECT count(*) FROM [Cadastro de Clandestinas]")).toInt();
    writer.kill();
    writer.waitForFinished();
    QVERIFY2(s.ok(), qPrintable(s.message()));
    // If after equals before, the writer was idle and the test would not have exercised a
    // concurrent write.
    QVERIFY2(after > before, "the writer kept writing during the backup");

    // The stock tool finds the copy sound, with the manifest's rows.
    const QString copy = QDir(folder).filePath(QString::fromLatin1(backup::kMainFile));
    QCOMPARE(sqlite3(copy, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const QJsonObject m = manifestOf(folder);
    // versao must have four dot-separated parts, that is exactly three dots.
    QCOMPARE(m.value("versao").toString().count('.'), 3);
    // The main database is expected as the first entry of arquivos; its registros maps table names
    // to row counts.
    const QJsonObject mainFile = m.value("arquivos").toArray().at(0).toObject();
    QCOMPARE(mainFile.value("arquivo").toString(), QString::fromLatin1(backup::kMainFile));
    const QJsonObject rows = mainFile.value("registros").toObject();
    const int copied = sqlite3(copy, QStringLiteral("SELECT count(*) FROM [Cadastro de Clandestinas]")).toInt();
    QCOMPARE(rows.value("Cadastro de Clandestinas").toInt(), copied);
    // The copy is one snapshot taken between the two counts, so its row count lies between them.
    QVERIFY(copied >= before && copied <= after);
    // Every table named in the manifest must match the copy's own count, not only the one the
    // writer fills.
    for (auto it = rows.begin(); it != rows.end(); ++it)
        QCOMPARE(sqlite3(copy, QStringLiteral("SELECT count(*) FROM [%1]").arg(it.key())).toInt(), it.value().toInt());
    // One file: no write-ahead log beside the copy.
    QVERIFY(!QFile::exists(copy + "-wal"));
    QVERIFY(backup::verify(folder).ok());
}

void TestBackup::restoreGivesTheSameOffice()
{
    Office office;
    // Both databases are dumped through ulvexctl before the backup, to compare with the restored
    // pair.
    const QString source = dumpAll(office.main, office.settings) + dumpAll(office.users, office.settings);
    QVERIFY(source.contains(QLatin1String("Cadastro de Clandestinas")));
    const Ctl made = ulvexctl({"backup", "--to", office.backups}, office.settings);
    QCOMPARE(made.status, 0);
    // list returns newest first (as rotationKeepsN checks); here only one backup exists.
    const QString folder = backup::list(office.backups).first().folder;
    // Changes after the backup are not in the restore.
    QCOMPARE(sqlite3(office.main, "DELETE FROM [Municípios]"), QString());

    const QString main2 = office.dir.filePath("novo/ulvex.db");
    const QString users2 = office.dir.filePath("novo/usuarios.db");
    // The target folder must exist before restoring into it.
    QVERIFY(QDir().mkpath(office.dir.filePath("novo")));
    const Ctl r = ulvexctl({"restore", folder, "--main", main2, "--users", users2}, office.settings);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(dumpAll(main2, office.settings) + dumpAll(users2, office.settings), source);
    // Counting hidden files too, exactly two entries means nothing such as a -wal file sits beside
    // the restored databases.
    QVERIFY(QDir(office.dir.filePath("novo")).entryList(QDir::Files | QDir::Hidden).size() == 2);
}

void TestBackup::changedByteIsRefusedAtRestore()
{
    Office office;
    QString folder;
    QVERIFY(backup::take(office.options(), &folder).ok());
    // The users copy is damaged and the main one is not, so the refusal must come before the main
    // file is replaced.
    const QString copy = QDir(folder).filePath(QString::fromLatin1(backup::kUsersFile));
    {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Flips the lowest bit of the mid-file byte: read it, seek back because getChar advanced
        // the position, write it XORed with 1; the size stays the same.
        f.seek(f.size() / 2);
        char c = 0;
        f.getChar(&c);
        f.seek(f.size() / 2);
        f.putChar(char(c ^ 0x01));
    }
    // The main database's bytes before the attempt, to show the refused restore left them
    // untouched.
    const QByteArray mainBefore = [&] {
        QFile f(office.main);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // --force is given, so the refusal can only come from the damage, not from the existing
    // office.
    const Ctl r = ulvexctl({"restore", folder, "--main", office.main, "--users", office.users, "--force"},
                           office.settings);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QLatin1String("danificado")), qPrintable(r.err));
    QFile f(office.main);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), mainBefore); // nothing replaced
    // The list says so too.
    QVERIFY(backup::list(office.backups).first().state.startsWith(QLatin1String("danificada")));
}

void TestBackup::restoreRefusesAnExistingOffice()
{
    Office office;
    QString folder;
    QVERIFY(backup::take(office.options(), &folder).ok());
    // Empties Municípios, so a restore that did replace the file would show a nonzero count.
    QCOMPARE(sqlite3(office.main, "DELETE FROM [Municípios]"), QString());
    const Ctl refused = ulvexctl({"restore", folder, "--main", office.main, "--users", office.users}, office.settings);
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QLatin1String("--force")), qPrintable(refused.err));
    // Still 0: without --force the existing file was not replaced.
    QCOMPARE(sqlite3(office.main, "SELECT count(*) FROM [Municípios]"), QStringLiteral("0"));
    // With --force both files are replaced.
    const Ctl forced = ulvexctl({"restore", folder, "--main", office.main, "--users", office.users, "--force"},
                                office.settings);
    QVERIFY2(forced.status == 0, qPrintable(forced.err));
    QVERIFY(sqlite3(office.main, "SELECT count(*) FROM [Municípios]").toInt() > 0);
}

void TestBackup::rotationKeepsN()
{
    Office office(10);
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        QString folder;
        // keep = 2 on each of the four takes, so only the last two folders remain, newest first.
        QVERIFY(backup::take(office.options(2), &folder).ok());
        made << folder;
    }
    const QList<backup::Info> left = backup::list(office.backups);
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).folder, made.at(3));
    QCOMPARE(left.at(1).folder, made.at(2));
}

void TestBackup::unwritableFolder()
{
    Office office(5);
    // A plain file named arquivo blocks the path arquivo/copias, since no folder can be created
    // under a file.
    QFile blocker(office.dir.filePath("arquivo"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Ctl r = ulvexctl({"backup", "--to", office.dir.filePath("arquivo/copias")}, office.settings);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("Não foi possível criar a pasta de cópias de segurança")), qPrintable(r.err));
    // The failure goes only to stderr; stdout stays empty.
    QCOMPARE(r.out, QString());
}

void TestBackup::listShowsDateSizeAndState()
{
    Office office(5);
    QVERIFY(ulvexctl({"backup", "--to", office.backups}, office.settings).status == 0);
    const Ctl r = ulvexctl({"backup", "--list", "--to", office.backups}, office.settings);
    QCOMPARE(r.status, 0);
    // One backup gives one line of four tab-separated columns: date, size and state are checked
    // here, the fourth is not.
    const QStringList cols = r.out.trimmed().split('\t');
    QCOMPARE(cols.size(), 4);
    QVERIFY(QDateTime::fromString(cols.at(0), "dd/MM/yyyy hh:mm:ss").isValid());
    QVERIFY(cols.at(1).contains(QLatin1String("KB")) || cols.at(1).contains(QLatin1String("MB")));
    QCOMPARE(cols.at(2), QStringLiteral("verificada"));
}

void TestBackup::defaultFolderAndAutomaticBackup()
{
    Office office(5);
    // Without BackupPasta: "backups" beside the main database.
    QCOMPARE(backup::defaultFolder(office.store), office.dir.filePath("backups"));
    QVERIFY(office.store.writeText(QString::fromLatin1(kChave), "BackupPasta", office.backups));
    QCOMPARE(backup::defaultFolder(office.store), office.backups);

    // True for a folder with no backup yet, false once the job below has written one.
    QVERIFY(backup::AutoBackup::due(office.backups));
    backup::AutoBackup job;
    // The spies are attached before start, so no signal from the job's thread is missed.
    QSignalSpy done(&job, &backup::AutoBackup::finished);
    QSignalSpy progress(&job, &backup::AutoBackup::progress);
    QVERIFY(job.start(office.main, office.users, office.backups));
    // The job's thread may have ended before the spy waits.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 60000);
    // finished carries success first and a message second, printed when the job failed.
    QVERIFY2(done.first().at(0).toBool(), qPrintable(done.first().at(1).toString()));
    QVERIFY(!progress.isEmpty());
    QVERIFY(!backup::AutoBackup::due(office.backups));
    // A failure reports its reason.
    backup::AutoBackup failing;
    QSignalSpy failed(&failing, &backup::AutoBackup::finished);
    // start still returns true for a missing main database; the failure only arrives through
    // finished.
    QVERIFY(failing.start(office.dir.filePath("nao-existe.db"), office.users, office.backups));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 60000);
    QVERIFY(!failed.first().at(0).toBool());
    QVERIFY2(failed.first().at(1).toString().contains(QStringLiteral("não existe")), qPrintable(failed.first().at(1).toString()));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
