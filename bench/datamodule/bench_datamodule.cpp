// Data-module benchmark on the sample office with 100,000 cases (and 10,000
// for comparison): opening QUlvex with its grid and reading RecordCount,
// moving to the last row, locating a Pasta, the quick search over every
// column (Procura_Registros with "todos"), and the memory the open grid
// holds. Each is set against the stock sqlite3 tool running the same
// statement on the same file.
//
//   bench_datamodule [--cases N] [--small N] [--dir FOLDER]
//
// With --dir the databases are kept there and reused by the next run.

#include "app/core/AppContext.h"
#include "app/core/Config.h"
#include "app/core/ScriptedDialogService.h"
#include "app/core/SettingsStore.h"
#include "app/core/UFunction.h"
#include "data/core/DemoOffice.h"
#include "data/core/Schema.h"
#include "data/module/TDM1.h"
#include "widgets/dataaware/DBGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <cstdio>

using namespace ulvex;

namespace {

constexpr int kRuns = 5;

double best(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.first();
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

// Wall time of the stock tool running one statement, output discarded,
// less the time it takes to start and run "select 1".
double sqlite3Ms(const QString& file, const QString& statement)
{
    auto once = [&](const QString& s) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, s});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed on: %s\n%s\n", qPrintable(s), p.readAllStandardError().constData());
            return -1.0;
        }
        return double(t.nsecsElapsed()) / 1e6;
    };
    QList<double> base, run;
    for (int i = 0; i < 3; ++i) {
        base << once(QStringLiteral("select 1"));
        run << once(statement);
    }
    return qMax(0.0, best(run) - best(base));
}

QString quickSearchForTool(const sql::Catalog& catalog, const QString& text)
{
    const sql::TableInfo* t = catalog.table(QStringLiteral("Cadastro de Clandestinas"));
    QStringList terms;
    for (const sql::ColumnInfo& c : t->columns) {
        if (c.name == QLatin1String("Data de Abertura") || c.name == QLatin1String("Ação Judicial")
            || c.name == QLatin1String("Deslacre"))
            continue;
        terms << QStringLiteral("(\"%1\" LIKE '%%2%')").arg(c.name, text);
    }
    return QStringLiteral("SELECT DISTINCT * FROM \"Cadastro de Clandestinas\" WHERE ") + terms.join(QLatin1String(" OR "));
}

bool makeOffice(const QString& file, int cases)
{
    if (QFile::exists(file))
        return true;
    QElapsedTimer t;
    t.start();
    sql::Status st;
    sql::OpenOptions o;
    o.create = true;
    auto db = sql::Database::open(file, o, &st);
    if (!db || !(st = Schema::create(*db))) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(st.message()));
        return false;
    }
    DemoOptions demo;
    demo.cases = cases;
    demo.childrenPerCase = 5;
    if (!(st = DemoOffice::fill(*db, demo))) {
        std::fprintf(stderr, "sample office: %s\n", qPrintable(st.message()));
        return false;
    }
    std::printf("built %d cases (%d child rows) in %.1f s\n", cases, cases * 5, double(t.elapsed()) / 1000.0);
    return true;
}

struct Figures {
    double openGrid = 0;   // open QUlvex, grid shows its first page, RecordCount read
    qint64 count = 0;
    double last = 0;
    double locate = 0;
    double search = 0;
    qint64 found = 0;
    double searchCommon = 0;
    qint64 foundCommon = 0;
    long gridKb = 0;
    long scrolledKb = 0;
    long gridHeapKb = 0;
    long scrolledHeapKb = 0;
    long allRowsKb = 0;
    double toolCount = 0;
    double toolFirstPage = 0;
    double toolAll = 0;
    double toolLast = 0;
    double toolLocate = 0;
    double toolSearch = 0;
    double toolSearchCommon = 0;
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

    // Memory before the grid exists.
    const long before = rssKb();
    const long heapBefore = heapKb();

    DBGrid grid;
    grid.resize(900, 600);
    grid.setDataset(q);
    grid.setRowColouring(true);
    grid.show();
    QApplication::processEvents();

    // (a) open the list with its grid, first page on screen, RecordCount read.
    QList<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        q->close();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        dm.Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QString());
        f.count = q->recordCount();
        grid.viewport()->repaint();
        runs << double(t.nsecsElapsed()) / 1e6;
    }
    f.openGrid = best(runs);

    // (b) the last row.
    runs.clear();
    for (int i = 0; i < kRuns; ++i) {
        q->first();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        q->last();
        grid.viewport()->repaint();
        runs << double(t.nsecsElapsed()) / 1e6;
    }
    f.last = best(runs);

    // Memory the open grid holds, after it has shown the first and the last
    // pages, and after the whole list was scrolled through.
    const long withGrid = rssKb();
    f.gridKb = withGrid - before;
    f.gridHeapKb = heapKb() - heapBefore;
    dm.Ordena_Cadastro(QStringLiteral("Cadastro de Clandestinas"), QString());
    for (qint64 r = 1; r <= f.count; r += 40) {
        q->setRecNo(r);
        grid.viewport()->repaint();
    }
    f.scrolledKb = rssKb() - before;
    f.scrolledHeapKb = heapKb() - heapBefore;

    // (c) locate a Pasta near the end of the list.
    sql::ResultSet rs;
    dm.database()->query(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Contador = %1")
                             .arg(f.count * 9 / 10),
                         &rs);
    const QString pasta = rs.isEmpty() ? QString() : rs.value(0, 0).toString();
    runs.clear();
    for (int i = 0; i < kRuns; ++i) {
        q->first();
        QElapsedTimer t;
        t.start();
        if (!q->locate(QStringLiteral("Pasta"), pasta))
            std::fprintf(stderr, "locate failed\n");
        runs << double(t.nsecsElapsed()) / 1e6;
    }
    f.locate = best(runs);


    // (d) the quick search over every column: a text found in a few rows (a
    // folder number) and a word found in many.
    const QString texto = pasta;
    const QString comum = QStringLiteral("LIBERDADE");
    auto search = [&](const QString& text, qint64* found) {
        QList<double> r;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            dm.Procura_Registros(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("todos"), q, nullptr, text);
            *found = q->recordCount();
            grid.viewport()->repaint();
            r << double(t.nsecsElapsed()) / 1e6;
        }
        return best(r);
    };
    f.search = search(texto, &f.found);
    f.searchCommon = search(comum, &f.foundCommon);

    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        auto ms = [](const std::function<void()>& fn) {
            QList<double> r;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer t;
                t.start();
                fn();
                r << double(t.nsecsElapsed()) / 1e6;
            }
            return best(r);
        };
        const QString base = QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] ");
        std::printf("detail: open only %.1f ms\n", ms([&] { q->close(); q->setCommandText(base); q->open(); }));
        std::printf("detail: recordCount %.1f ms\n", ms([&] {
            q->close(); q->setCommandText(base); q->open(); q->recordCount(); }));
        sql::Status st;
        std::printf("detail: layer cursor rowCount %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(base, {}, &st); c->rowCount(); }));
        std::printf("detail: openCursor only %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(base, {}, &st); }));
        std::printf("detail: layer count(*) of subquery %.1f ms\n", ms([&] {
            sql::ResultSet r; dm.database()->query(QStringLiteral("select count(*) from (SELECT * FROM [Cadastro de Clandestinas])"), &r); }));
        std::printf("detail: layer count(*) %.1f ms\n", ms([&] {
            sql::ResultSet r; dm.database()->query(QStringLiteral("select count(*) from [Cadastro de Clandestinas]"), &r); }));
        QString tr;
        dm.database()->translate(base, {}, &tr);
        std::printf("detail: translated: %s\n", qPrintable(tr));
        dm.Procura_Registros(QStringLiteral("Cadastro de Clandestinas"), QStringLiteral("todos"), q, nullptr, comum);
        const QString busca = q->commandText();
        std::printf("detail: layer search, all rows %.1f ms\n", ms([&] {
            sql::ResultSet r; dm.database()->query(busca, &r); }));
        std::printf("detail: layer search, first 200 %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(busca, {}, &st); QList<sql::Row> rows; c->fetch(0, 200, &rows); }));
        std::printf("detail: layer search, count %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(busca, {}, &st); c->rowCount(); }));
        dm.database()->translate(busca, {}, &tr);
        std::printf("detail: translated: %s\n", qPrintable(tr.left(400)));
        {
            auto c = dm.database()->openCursor(QStringLiteral("SELECT [Pasta] FROM (SELECT * FROM [Cadastro de Clandestinas] )"), {}, &st);
            std::printf("detail: projection: %s type %d\n", c ? "ok" : qPrintable(st.message()), c ? int(c->columns().first().type) : -1);
        }
        std::printf("detail: locate scan, 1 column %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas]"), {}, &st);
            QList<sql::Row> rows; for (qint64 o = 0; o < f.count; o += 2000) c->fetch(o, 2000, &rows); }));
        std::printf("detail: locate scan, all columns %.1f ms\n", ms([&] {
            auto c = dm.database()->openCursor(base, {}, &st);
            QList<sql::Row> rows; for (qint64 o = 0; o < f.count; o += 2000) c->fetch(o, 2000, &rows); }));
    }

    // For reference: every row read into memory at once.
    {
        const long b = rssKb();
        const long h = heapKb();
        sql::ResultSet all;
        dm.database()->query(QStringLiteral("select * from [Cadastro de Clandestinas]"), &all);
        f.allRowsKb = qMax(rssKb() - b, heapKb() - h);
    }

    if (withTool) {
        const QString table = QStringLiteral("\"Cadastro de Clandestinas\"");
        f.toolCount = sqlite3Ms(file, QStringLiteral("SELECT count(*) FROM ") + table);
        f.toolFirstPage = sqlite3Ms(file, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 200"));
        f.toolAll = sqlite3Ms(file, QStringLiteral("SELECT * FROM ") + table);
        f.toolLast = sqlite3Ms(file, QStringLiteral("SELECT * FROM ") + table
                                         + QStringLiteral(" LIMIT 1 OFFSET %1").arg(f.count - 1));
        f.toolLocate = sqlite3Ms(file, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Pasta = '")
                                           + pasta + QStringLiteral("'"));
        f.toolSearch = sqlite3Ms(file, quickSearchForTool(dm.database()->catalog(), texto));
        f.toolSearchCommon = sqlite3Ms(file, quickSearchForTool(dm.database()->catalog(), comum));
    }
    return f;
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
    if (!makeOffice(bigFile, cases) || !makeOffice(smallFile, small))
        return 1;

    const Figures b = measure(bigFile, folder, true);
    const Figures s = measure(smallFile, folder, false);

    std::printf("\nQUlvex over %lld cases (best of %d runs; sqlite3: wall time less its start-up)\n", b.count, kRuns);
    std::printf("  open list + grid first page + RecordCount  %8.1f ms\n", b.openGrid);
    std::printf("      sqlite3 count(*)                        %8.1f ms   ratio %.2f\n", b.toolCount,
                b.toolCount > 0 ? b.openGrid / b.toolCount : 0);
    std::printf("      sqlite3 count(*) + first 200 rows       %8.1f ms   ratio %.2f\n",
                b.toolCount + b.toolFirstPage,
                b.toolCount + b.toolFirstPage > 0 ? b.openGrid / (b.toolCount + b.toolFirstPage) : 0);
    std::printf("      sqlite3 the whole statement             %8.1f ms   ratio %.2f\n", b.toolAll,
                b.toolAll > 0 ? b.openGrid / b.toolAll : 0);
    std::printf("  move to the last row                        %8.1f ms\n", b.last);
    std::printf("      sqlite3 LIMIT 1 OFFSET n-1              %8.1f ms   ratio %.2f\n", b.toolLast,
                b.toolLast > 0 ? b.last / b.toolLast : 0);
    std::printf("  locate a Pasta (90%% down the list)          %8.1f ms\n", b.locate);
    std::printf("      sqlite3 WHERE Pasta = ...               %8.1f ms   ratio %.2f\n", b.toolLocate,
                b.toolLocate > 0 ? b.locate / b.toolLocate : 0);
    std::printf("  Procura_Registros \"todos\", %6lld found     %8.1f ms\n", b.found, b.search);
    std::printf("      sqlite3 same search                     %8.1f ms   ratio %.2f\n", b.toolSearch,
                b.toolSearch > 0 ? b.search / b.toolSearch : 0);
    std::printf("  Procura_Registros \"todos\", %6lld found     %8.1f ms\n", b.foundCommon, b.searchCommon);
    std::printf("      sqlite3 same search                     %8.1f ms   ratio %.2f\n", b.toolSearchCommon,
                b.toolSearchCommon > 0 ? b.searchCommon / b.toolSearchCommon : 0);
    std::printf("  memory held by the open grid, heap in use   %8ld KiB after the first and last pages\n",
                b.gridHeapKb);
    std::printf("                                              %8ld KiB after scrolling through every row\n",
                b.scrolledHeapKb);
    std::printf("      (RSS growth %ld KiB and %ld KiB)\n", b.gridKb, b.scrolledKb);
    std::printf("      every row read into memory at once      %8ld KiB\n", b.allRowsKb);
    std::printf("\nopen list + grid first page + RecordCount: %d cases %.1f ms, %d cases %.1f ms (ratio %.2f)\n",
                int(s.count), s.openGrid, int(b.count), b.openGrid, s.openGrid > 0 ? b.openGrid / s.openGrid : 0);
    std::printf("move to the last row:                      %d cases %.1f ms, %d cases %.1f ms\n", int(s.count),
                s.last, int(b.count), b.last);
    return 0;
}
