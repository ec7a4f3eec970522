// Data-module benchmark on the sample office with 100,000 cases (and 10,000
// for comparison): opening QUlvex with its grid and reading RecordCount,
// moving to the last row, locating a Pasta, the quick search over every
// column (Procura_Registros with "todos"), and the memory the open grid
// holds. Each is set against the stock sqlite3 tool running the same
// statement on the same file (its own .timer, output discarded).
//
//   bench_datamodule [--cases N] [--small N] [--dir FOLDER]
//
// With --dir the databases are kept there and reused by the next run.
// Times are the best of several runs, as wall time and processor time: the
// machine is shared, and processor time is the steadier of the two.

#include "bench/common/BenchOffice.h"
#include "core/AppContext.h"
#include "core/Config.h"
#include "tests/support/ScriptedDialogService.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/DemoOffice.h"
#include "data/core/Schema.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <cstdio>

using namespace ulvex;

namespace {

constexpr int kRuns = 7;

struct Timing {
    double wall = 0;
    double cpu = 0;
};

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template <typename Fn> Timing timed(Fn&& fn)
{
    QElapsedTimer t;
    const double c = cpuMs();
    t.start();
    fn();
    return {double(t.nsecsElapsed()) / 1e6, cpuMs() - c};
}

Timing bestOf(const QList<Timing>& runs)
{
    if (runs.isEmpty())
        return {};
    Timing t{1e300, 1e300};
    for (const Timing& r : runs) {
        t.wall = qMin(t.wall, r.wall);
        t.cpu = qMin(t.cpu, r.cpu);
    }
    return t;
}

// Heap bytes in use, in KiB (RSS keeps pages the allocator has not given back).
long heapKb()
{
    return long(mallinfo2().uordblks / 1024);
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The stock tool's own timer for one statement, its output discarded.
Timing sqlite3Once(const QString& file, const QString& statement)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    p.write(QStringLiteral(".timer on\n.once /dev/null\n%1;\n").arg(statement).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed on: %s\n%s\n", qPrintable(statement),
                     p.readAllStandardError().constData());
        return {};
    }
    // "Run Time: real 0.266 user 0.198474 sys 0.028812"
    const QList<QByteArray> words = p.readAllStandardOutput().simplified().split(' ');
    Timing t;
    for (int i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "real")
            t.wall = words[i + 1].toDouble() * 1e3;
        else if (words[i] == "user" || words[i] == "sys")
            t.cpu += words[i + 1].toDouble() * 1e3;
    }
    return t;
}

Timing sqlite3Time(const QString& file, const QString& statement)
{
    QList<Timing> runs;
    for (int i = 0; i < 3; ++i)
        runs << sqlite3Once(file, statement);
    return bestOf(runs);
}



struct Figures {
    qint64 count = 0;
    Timing openGrid; // open QUlvex, grid shows its first page, RecordCount read
    Timing last;
    Timing locate;
    Timing search;
    qint64 found = 0;
    Timing searchCommon;
    qint64 foundCommon = 0;
    long gridHeapKb = 0;
    long scrolledHeapKb = 0;
    long gridRssKb = 0;
    long scrolledRssKb = 0;
    long allRowsKb = 0;
    Timing toolCount;
    Timing toolFirstPage;
    Timing toolAll;
    Timing toolLast;
    Timing toolLocate;
    Timing toolSearch;
    Timing toolSearchCommon;
};

Figures measure(const QString& file, const QString& folder, bool withTool)
{
    Figures f;
    const QString settings = folder + QStringLiteral("/bench-") + QFileInfo(file).baseName() + QStringLiteral(".reg");
    QFile::remove(settings);
    SettingsStore store(settings);
    store.layDownDefaults();
    store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), file);
    ScriptedDialogService dialogs;
    AppContext ctx(&store, &dialogs);
    Carrega_Config(ctx);
    ctx.config().Log = folder + QLatin1Char('/');
    TDM1 dm(ctx);
    if (!dm.criar()) {
        std::fprintf(stderr, "data module: %s\n", qPrintable(dialogs.messages().join(QLatin1Char('|'))));
        return f;
    }
    Dataset* q = dm.QUlvex;
    const QString table = QStringLiteral("\"Cadastro de Clandestinas\"");

    // Memory before the grid exists.
    const long rssBefore = rssKb();
    const long heapBefore = heapKb();

    DBGrid grid;
    grid.resize(900, 600);
    grid.setDataset(q);
    grid.setRowColouring(true);
    grid.show();
    QApplication::processEvents();

    // (a) open the list with its grid, first page on screen, RecordCount read.
    QList<Timing> runs;
    for (int i = 0; i < kRuns; ++i) {
        q->close();
        QApplication::processEvents();
        runs << timed([&] {
            dm.Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QString());
            f.count = q->recordCount();
            grid.viewport()->repaint();
        });
    }
    f.openGrid = bestOf(runs);

    // (b) the last row.
    runs.clear();
    for (int i = 0; i < kRuns; ++i) {
        q->first();
        QApplication::processEvents();
        runs << timed([&] {
            q->last();
            grid.viewport()->repaint();
        });
    }
    f.last = bestOf(runs);

    // Memory the open grid holds, after it has shown the first and the last
    // pages, and after the whole list was scrolled through.
    f.gridRssKb = rssKb() - rssBefore;
    f.gridHeapKb = heapKb() - heapBefore;
    dm.Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QString());
    for (qint64 r = 1; r <= f.count; r += 40) {
        q->setRecNo(r);
        grid.viewport()->repaint();
    }
    f.scrolledRssKb = rssKb() - rssBefore;
    f.scrolledHeapKb = heapKb() - heapBefore;

    // (c) locate a Pasta 90% down the list.
    sql::ResultSet rs;
    dm.database()->query(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Contador = %1")
                             .arg(f.count * 9 / 10),
                         &rs);
    const QString pasta = rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    runs.clear();
    for (int i = 0; i < kRuns; ++i) {
        q->first();
        runs << timed([&] {
            if (!q->locate(QStringLiteral("Pasta"), pasta))
                std::fprintf(stderr, "locate failed\n");
        });
    }
    f.locate = bestOf(runs);

    // (d) the quick search over every column: a text found in a few rows (a
    // folder number) and a word found in many. The tool's runs alternate with
    // ours, so that a busy moment of the machine weighs on both alike.
    auto search = [&](const QString& text, qint64* found, Timing* tool) {
        QList<Timing> ours, other;
        for (int i = 0; i < kRuns; ++i) {
            ours << timed([&] {
                dm.Procura_Registros(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("todos"), q,
                                     nullptr, text);
                *found = q->recordCount();
                grid.viewport()->repaint();
            });
            if (withTool)
                other << sqlite3Once(file, bench::quickSearchForTool(dm.database()->catalog(), text));
        }
        *tool = bestOf(other);
        return bestOf(ours);
    };
    f.search = search(pasta, &f.found, &f.toolSearch);
    f.searchCommon = search(QStringLiteral("LIBERDADE"), &f.foundCommon, &f.toolSearchCommon);

    // For reference: every row read into memory at once.
    {
        const long rss = rssKb();
        const long heap = heapKb();
        sql::ResultSet all;
        dm.database()->query(QStringLiteral("select * from [Cadastro de Clandestinas]"), &all);
        f.allRowsKb = qMax(rssKb() - rss, heapKb() - heap);
    }

    if (withTool) {
        f.toolCount = sqlite3Time(file, QStringLiteral("SELECT count(*) FROM ") + table);
        f.toolFirstPage = sqlite3Time(file, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 200"));
        f.toolAll = sqlite3Time(file, QStringLiteral("SELECT * FROM ") + table);
        f.toolLast = sqlite3Time(file, QStringLiteral("SELECT * FROM ") + table
                                           + QStringLiteral(" LIMIT 1 OFFSET %1").arg(f.count - 1));
        f.toolLocate = sqlite3Time(file, QStringLiteral("SELECT * FROM ") + table
                                             + QStringLiteral(" WHERE Pasta = '") + pasta + QStringLiteral("'"));
    }
    return f;
}

void line(const char* what, const Timing& t)
{
    std::printf("  %-46s %8.1f ms wall %8.1f ms cpu\n", what, t.wall, t.cpu);
}

void tool(const char* what, const Timing& t, const Timing& ours)
{
    std::printf("      %-42s %8.1f ms wall %8.1f ms cpu   ratio %.2f wall, %.2f cpu\n", what, t.wall, t.cpu,
                t.wall > 0 ? ours.wall / t.wall : 0.0, t.cpu > 0 ? ours.cpu / t.cpu : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int cases = 100000;
    int small = 10000;
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--cases"))
            cases = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--small"))
            small = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--dir"))
            folder = args.at(i + 1);
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    const QString bigFile = folder + QStringLiteral("/office-%1.db").arg(cases);
    const QString smallFile = folder + QStringLiteral("/office-%1.db").arg(small);
    if (!bench::makeOffice(bigFile, cases) || !bench::makeOffice(smallFile, small))
        return 1;

    // The large office first: the small one's freed memory would hide growth.
    const Figures b = measure(bigFile, folder, true);
    const Figures s = measure(smallFile, folder, false);

    std::printf("\nQUlvex over %lld cases (best of %d runs)\n", b.count, kRuns);
    line("open list + grid first page + RecordCount", b.openGrid);
    tool("sqlite3 count(*)", b.toolCount, b.openGrid);
    tool("sqlite3 first 200 rows", b.toolFirstPage, b.openGrid);
    tool("sqlite3 the whole statement", b.toolAll, b.openGrid);
    line("move to the last row", b.last);
    tool("sqlite3 LIMIT 1 OFFSET n-1", b.toolLast, b.last);
    line("locate a Pasta (90% down the list)", b.locate);
    tool("sqlite3 WHERE Pasta = ...", b.toolLocate, b.locate);
    std::printf("  Procura_Registros \"todos\", %lld found\n", b.found);
    line("", b.search);
    tool("sqlite3 same search", b.toolSearch, b.search);
    std::printf("  Procura_Registros \"todos\", %lld found\n", b.foundCommon);
    line("", b.searchCommon);
    tool("sqlite3 same search", b.toolSearchCommon, b.searchCommon);
    std::printf("  memory held by the open grid (heap in use)    %8ld KiB after the first and last pages\n",
                b.gridHeapKb);
    std::printf("                                                %8ld KiB after scrolling through every row\n",
                b.scrolledHeapKb);
    std::printf("      (RSS growth %ld KiB and %ld KiB)\n", b.gridRssKb, b.scrolledRssKb);
    std::printf("      every row read into memory at once        %8ld KiB\n", b.allRowsKb);
    std::printf("\nopen list + grid first page + RecordCount: %d cases %.1f ms (%.1f cpu), %d cases %.1f ms "
                "(%.1f cpu)\n",
                int(s.count), s.openGrid.wall, s.openGrid.cpu, int(b.count), b.openGrid.wall, b.openGrid.cpu);
    std::printf("move to the last row:                      %d cases %.1f ms (%.1f cpu), %d cases %.1f ms "
                "(%.1f cpu)\n",
                int(s.count), s.last.wall, s.last.cpu, int(b.count), b.last.wall, b.last.cpu);
    return 0;
}
