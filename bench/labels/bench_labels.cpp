// Folder-label benchmark: the label sheets of 100 and of 1,000 folders
// written to PDF (two columns, colour), each run in a process of its own so
// that its peak memory is its own. The time should grow with the labels
// (at most 11 times for ten times the labels) and the memory stay flat.
//
//   bench_labels [--office FILE] [--columns 1|2]
//   bench_labels --run N --office FILE [--columns 1|2]   (one run; used by the above)

#include "bench/common/BenchOffice.h"
#include "bench/common/Rss.h"
#include "data/module/Dataset.h"
#include "reportengine/DatasetSource.h"
#include "reports/labels/LabelQueries.h"
#include "reports/labels/LabelReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace ulvex;

namespace {

QString option(const QStringList& args, const QString& name, const QString& fallback)
{
    const qsizetype at = args.indexOf(name);
    return at > 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// One run: the first N folders to PDF. Prints "ms rssKb pages".
int runOnce(const QString& office, int labels, int columns)
{
    sql::Status st;
    auto db = sql::Database::open(office, sql::OpenOptions{}, &st);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    const long before = bench::maxRssKb();
    QElapsedTimer t;
    t.start();
    Dataset rows;
    rows.setDatabase(db.get());
    rows.setCommandText(labels::rangeStatement(1, labels));
    if (!(st = rows.open())) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    report::DatasetSource source(&rows);
    const labels::LabelNotes notes = labels::inspectLabels(source);
    const auto r = labels::labelReport(&source, {columns, true});
    QTemporaryDir dir;
    QString error;
    if (!r->writePdf(dir.filePath(QStringLiteral("etiquetas.pdf")), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld %ld %ld %d\n", static_cast<long long>(t.elapsed()), before, bench::maxRssKb(), notes.labels);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    const int columns = option(args, QStringLiteral("--columns"), QStringLiteral("2")).toInt();
    const QString office =
        option(args, QStringLiteral("--office"), QDir::temp().filePath(QStringLiteral("ulvex-bench-labels.db")));
    if (args.contains(QStringLiteral("--run")))
        return runOnce(office, option(args, QStringLiteral("--run"), QStringLiteral("100")).toInt(), columns);

    if (!bench::makeOffice(office, 1000, 1))
        return 1;
    struct Result {
        int labels;
        double ms;
        long rssBefore;
        long rss;
    };
    QList<Result> results;
    for (int labels : {100, 1000}) {
        QProcess p;
        p.start(QGuiApplication::applicationFilePath(),
                {QStringLiteral("--run"), QString::number(labels), QStringLiteral("--office"), office,
                 QStringLiteral("--columns"), QString::number(columns)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "run of %d labels failed: %s\n", labels, p.readAllStandardError().constData());
            return 1;
        }
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
        if (f.size() < 4)
            return 1;
        results.append({f.at(3).trimmed().toInt(), f.at(0).toDouble(), f.at(1).toLong(), f.at(2).toLong()});
    }
    for (const Result& r : results)
        std::printf("%5d labels, %d column(s): %8.0f ms (%.2f ms per label), peak RSS %ld KB (%+ld KB over the open database)\n",
                    r.labels, columns, r.ms, r.ms / r.labels, r.rss, r.rss - r.rssBefore);
    std::printf("time ratio 1000/100: %.2f (at most 11); peak RSS ratio: %.2f\n", results[1].ms / results[0].ms,
                double(results[1].rss) / double(results[0].rss));
    return 0;
}
