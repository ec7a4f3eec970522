// Backing up a 100,000-case office: ulvexctl's backup (copy, manifest and
// check) against the stock sqlite3 tool's .backup of the same file, and how
// long a writer on another connection waits while the backup runs.
//
//   bench_backup [FOLDER] [CASES]

#include "../common/BenchOffice.h"

#include "data/backup/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

using namespace ulvex;

namespace {

double toolBackup(const QString& db, const QString& target)
{
    // Each timed run starts without the previous copy on disk.
    QFile::remove(target);
    QElapsedTimer t;
    t.start();
    QProcess p;
    // The database and the dot-command go as two arguments; the tool runs the command and exits,
    // so its start-up falls inside the time.
    p.start(QStringLiteral("sqlite3"), {db, QStringLiteral(".backup '%1'").arg(target)});
    // The exit status is not read; only the elapsed wall time is returned, in milliseconds.
    p.waitForFinished(-1);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Positional arguments: folder first, then case count; a missing one falls back to its
    // default, and a non-numeric count reads as 0.
    const QString folder = args.value(1, QDir::tempPath() + QStringLiteral("/ulvex-bench"));
    const int cases = args.value(2, QStringLiteral("100000")).toInt();
    QDir().mkpath(folder);
    const QString main = QDir(folder).filePath(QStringLiteral("backup-%1.db").arg(cases));
    const QString users = QDir(folder).filePath(QStringLiteral("backup-usuarios.db"));
    // makeOffice returns at once when the file exists, so a kept folder reuses its databases; the
    // users database is built with no cases.
    if (!bench::makeOffice(main, cases) || !bench::makeOffice(users, 0))
        return 1;
    std::printf("main database: %.1f MB\n", double(QFileInfo(main).size()) / 1048576.0);

    // The stock tool, best of 3.
    double tool = 1e18;
    for (int i = 0; i < 3; ++i)
        tool = std::min(tool, toolBackup(main, QDir(folder).filePath(QStringLiteral("tool-copy.db"))));

    // The engine layer's copy alone (what .backup does), best of 3.
    double copyOnly = 1e18;
    for (int i = 0; i < 3; ++i) {
        const QString target = QDir(folder).filePath(QStringLiteral("layer-copy.db"));
        QFile::remove(target);
        sql::OpenOptions opt;
        sql::Status s;
        // A fresh connection each run; only backupTo is inside the timer, not the open.
        auto db = sql::Database::open(main, opt, &s);
        QElapsedTimer t;
        t.start();
        s = db->backupTo(target);
        copyOnly = std::min(copyOnly, double(t.nsecsElapsed()) / 1e6);
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
    }
    std::printf("engine layer copy: %.0f ms  ratio %.2f\n", copyOnly, copyOnly / tool);

    // Ours, best of 3, each run a full backup (copy, manifest, check).
    double ours = 1e18;
    QTemporaryDir out;
    for (int i = 0; i < 3; ++i) {
        backup::Options o;
        o.main = main;
        o.users = users;
        // Each run gets its own destination, r0, r1 and r2, so no run meets the previous one's
        // files.
        o.destination = out.filePath(QStringLiteral("r%1").arg(i));
        QElapsedTimer t;
        t.start();
        QString stage;
        qint64 since = 0;
        // The callback fires on each progress report; a stage's time is printed when the name
        // changes, and only on the first run.
        o.progress = [&](const QString& now, double) {
            if (now == stage)
                return;
            if (!stage.isEmpty() && i == 0)
                std::printf("  %s: %lld ms\n", qPrintable(stage), t.elapsed() - since);
            stage = now;
            since = t.elapsed();
        };
        const sql::Status s = backup::take(o, nullptr);
        if (!s) {
            std::fprintf(stderr, "%s\n", qPrintable(s.message()));
            return 1;
        }
        // The last stage has no later change to close it, so its time is printed once take
        // returns.
        if (i == 0)
            std::printf("  %s: %lld ms\n", qPrintable(stage), t.elapsed() - since);
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("sqlite3 .backup: %.0f ms\nulvexctl backup (copy + manifest + check): %.0f ms  ratio %.2f\n", tool,
                ours, ours / tool);

    // A writer on another connection while a backup runs: its longest wait.
    std::atomic<bool> stop{false};
    std::atomic<qint64> longest{0};
    std::atomic<int> writes{0};
    // The writer updates one row per round, cycling Contador from 1 to 1000, and keeps its slowest
    // statement in microseconds.
    QThread* writer = QThread::create([&] {
        sql::OpenOptions opt;
        sql::Status s;
        auto db = sql::Database::open(main, opt, &s);
        for (int n = 0; !stop.load(); ++n) {
            QElapsedTimer t;
            t.start();
            db->execute(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Bairro = 'B%1' WHERE Contador = %2")
                            .arg(n)
                            .arg(1 + n % 1000));
            // Load and store are separate steps, but only this thread writes longest, so no update
            // is lost.
            longest = std::max<qint64>(longest.load(), t.nsecsElapsed() / 1000);
            ++writes;
            QThread::msleep(2);
        }
    });
    writer->start();
    // Gives the writer time to start its loop so writes are already under way when the backup
    // begins.
    QThread::msleep(100);
    backup::Options o;
    o.main = main;
    o.users = users;
    o.destination = out.filePath(QStringLiteral("concorrente"));
    QElapsedTimer t;
    t.start();
    const sql::Status s = backup::take(o, nullptr);
    const double during = double(t.nsecsElapsed()) / 1e6;
    // The writer stops only after the backup returns, so its longest wait spans the whole backup.
    stop = true;
    writer->wait();
    delete writer;
    std::printf("backup with a writer: %.0f ms (%s); %d writes meanwhile, longest write %.1f ms\n", during,
                s ? "ok" : qPrintable(s.message()), writes.load(), double(longest.load()) / 1000.0);
    return 0;
}
