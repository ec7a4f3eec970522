// Import benchmarks.
//  1. A 100,000-row .xlsx sheet of inspected entities copied into its table
//     (read, typed and inserted in one transaction, as ulvexctl import-xls
//     does: reading on a worker thread while the copy inserts), against the
//     stock sqlite3 tool's .import of the same rows as CSV into a new table
//     of a fresh database (made from the CSV's header). Target: at least a
//     third of sqlite3's throughput. Also shown: the window's way (the sheet
//     read whole to be shown, then copied).
//  2. The Access import of the larger public test database (nwind.mdb, every
//     table made with --all): rows per second.
//
//   bench_import [--rows N] [--mdb FILE] [--keep DIR | --from DIR]
//   (--keep writes the workbook and the CSV into DIR and leaves them there;
//   --from takes them from there, as --keep left them, for profiling)

#include "data/core/Schema.h"
#include "exchange/core/AccessImport.h"
#include "exchange/core/Workbooks.h"
#include "exchange/core/XlsImport.h"
#include "formats/mdb/MdbReader.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cstdio>
#include <ctime>

using namespace ulvex;

namespace {

const QString kTable = QStringLiteral("Entidades Fiscalizadas - 2006");

// CPU time of the whole process (every thread) or of this thread, in milliseconds.
qint64 cpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::unique_ptr<sql::Database> newOffice(const QString& path)
{
    sql::OpenOptions o;
    o.create = true;
    sql::Status s;
    auto db = sql::Database::open(path, o, &s);
    if (!db || !Schema::create(*db)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
    return db;
}

// The sheet's columns: every column of the table but the key.
QStringList headings()
{
    QStringList h;
    for (const Schema::Column& c : Schema::table(kTable)->columns)
        if (c.name != QStringLiteral("Código"))
            h << c.name;
    return h;
}

QString text(int row, int column)
{
    return QStringLiteral("Texto %1 da coluna %2 - São João").arg(row).arg(column);
}

void writeWorkbookAndCsv(const QString& xlsx, const QString& csv, int rows)
{
    const QStringList h = headings();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(xlsx.toUtf8().constData(), &options);
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "dd/mm/yyyy");
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Plan1");
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        std::exit(1);
    }
    QTextStream ts(&out);
    for (int c = 0; c < h.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), h[c].toUtf8().constData(), nullptr);
    ts << h.join(QLatin1Char(',')) << '\n';
    for (int r = 1; r <= rows; ++r) {
        const QDate d = QDate(2006, 1, 1).addDays(r % 365);
        lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
        worksheet_write_datetime(ws, lxw_row_t(r), 0, &dt, dateFmt);
        ts << d.toString(QStringLiteral("yyyy-MM-dd"));
        for (int c = 1; c < h.size(); ++c) {
            QString v;
            if (h[c] == QStringLiteral("OBSERVAÇÃO") || h[c] == QStringLiteral("CPF REPRESENTANTE")
                || h[c] == QStringLiteral("CPF_CNPJ DA ENTIDADE"))
                v = QString::number(10000000 + r);
            else if (h[c] == QStringLiteral("I_AERONALTICA"))
                v = QStringLiteral("NÃO");
            else if (h[c] == QStringLiteral("REGIÃO"))
                v = QStringLiteral("Interior");
            else
                v = text(r, c);
            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), nullptr);
            ts << ',' << v;
        }
        ts << '\n';
    }
    ts.flush();
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("rows"), QString(), QStringLiteral("N"), QStringLiteral("100000")},
                       {QStringLiteral("mdb"), QString(), QStringLiteral("FILE"),
                        QStringLiteral(ULVEX_SOURCE_DIR "/tests/data/mdb/nwind.mdb")},
                       {QStringLiteral("keep"), QString(), QStringLiteral("DIR")},
                       {QStringLiteral("from"), QString(), QStringLiteral("DIR")}});
    parser.process(app);
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    QTemporaryDir dir;

    // 1. The sheet.
    const bool reuse = parser.isSet(QStringLiteral("from"));
    const QDir files(reuse                                ? parser.value(QStringLiteral("from"))
                     : parser.isSet(QStringLiteral("keep")) ? parser.value(QStringLiteral("keep"))
                                                            : dir.path());
    const QString xlsx = files.filePath(QStringLiteral("entidades.xlsx"));
    const QString csv = files.filePath(QStringLiteral("entidades.csv"));
    if (!reuse)
        writeWorkbookAndCsv(xlsx, csv, rows);
    {
        // As ulvexctl import-xls copies: the sheet read on a worker thread
        // while the rows already read are inserted.
        auto db = newOffice(dir.filePath(QStringLiteral("ulvex.db")));
        QElapsedTimer t;
        t.start();
        const qint64 cpu0 = cpuMs();
        const qint64 mainCpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        sheet::Problem problem;
        auto wb = openWorkbook(xlsx, &problem);
        if (!wb) {
            std::fprintf(stderr, "cannot open the workbook\n");
            return 1;
        }
        XlsImport copy(*db);
        const XlsImportResult r = copy.run(*wb, 0, kTable);
        const qint64 ms = t.elapsed();
        const qint64 cpu = cpuMs() - cpu0;
        const qint64 mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpu0;
        if (r.outcome != XlsImportResult::Outcome::Done || r.inserted != rows) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.reason));
            return 1;
        }
        wb.reset();
        db.reset();

        // As the window copies: the sheet read whole (to be shown), then copied.
        qint64 wholeMs = 0, readMs = 0;
        {
            auto db2 = newOffice(dir.filePath(QStringLiteral("ulvex2.db")));
            QElapsedTimer tw;
            tw.start();
            auto wb2 = openWorkbook(xlsx, &problem);
            sheet::Sheet s;
            if (!wb2 || !wb2->readSheet(0, &s, nullptr)) {
                std::fprintf(stderr, "cannot read the workbook\n");
                return 1;
            }
            readMs = tw.elapsed();
            XlsImport copy2(*db2);
            const XlsImportResult r2 = copy2.run(s, kTable);
            wholeMs = tw.elapsed();
            if (r2.outcome != XlsImportResult::Outcome::Done || r2.inserted != rows) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(r2.reason));
                return 1;
            }
        }
        // The stock tool's own path: a new table made from the CSV's header.
        QElapsedTimer t2;
        t2.start();
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {dir.filePath(QStringLiteral("sqlite3.db")),
                                            QStringLiteral(".import --csv %1 entidades").arg(csv)});
        p.waitForFinished(-1);
        const qint64 ms2 = t2.elapsed();
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 .import failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        const double ours = rows * 1000.0 / double(std::max<qint64>(ms, 1));
        const double theirs = rows * 1000.0 / double(std::max<qint64>(ms2, 1));
        std::printf("xlsx import: %d rows x %lld columns in %lld ms: %.0f rows/s\n", rows,
                    qlonglong(headings().size()), qlonglong(ms), ours);
        std::printf("  CPU %lld ms: copying thread %lld ms, reading thread %lld ms\n", qlonglong(cpu),
                    qlonglong(mainCpu), qlonglong(cpu - mainCpu));
        std::printf("read whole, then copied (the window's way): %lld ms (reading %lld ms, copy %lld ms)\n",
                    qlonglong(wholeMs), qlonglong(readMs), qlonglong(wholeMs - readMs));
        std::printf("sqlite3 .import of the same rows as CSV: %lld ms: %.0f rows/s\n", qlonglong(ms2), theirs);
        std::printf("ratio: %.2f (target at least 0.33)\n", ours / theirs);
    }

    // 2. The Access database.
    {
        QString error;
        auto reader = mdb::MdbReader::open(parser.value(QStringLiteral("mdb")), &error);
        if (!reader) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        auto db = newOffice(dir.filePath(QStringLiteral("mdb.db")));
        QElapsedTimer t;
        t.start();
        const AccessPlan plan = planAccessImport(reader->tables(), db->catalog(), true);
        QList<AccessCount> counts;
        sql::WriteTransaction tx(*db);
        const sql::Status s = copyAccessTables(*reader, *db, plan, &counts);
        if (!s || !tx.commit()) {
            std::fprintf(stderr, "mdb import failed: %s\n", qPrintable(s.message()));
            return 1;
        }
        const qint64 ms = t.elapsed();
        qint64 n = 0;
        for (const AccessCount& c : counts)
            n += c.rows;
        std::printf("import-mdb of %s: %lld rows in %lld tables in %lld ms: %.0f rows/s\n",
                    qPrintable(parser.value(QStringLiteral("mdb"))), qlonglong(n), qlonglong(counts.size()),
                    qlonglong(ms), n * 1000.0 / double(std::max<qint64>(ms, 1)));
    }
    return 0;
}
