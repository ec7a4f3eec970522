// Benchmarks of the reports written to PDF, each run in a process of its own
// so that its peak memory is its own:
//   - the outcome list of 100 pages and of 1,000 pages: time and peak memory
//     must grow linearly (1,000 pages at most 11 times the 100-page run) and
//     memory stay flat;
//   - the general list of 100,000 cases, against the stock sqlite3 tool
//     writing the same rows as text.
//
//   bench_reports [FOLDER]   (default: a folder in the system's temporary one,
//                            kept between runs: the sample office takes a while)

#include "bench/common/BenchOffice.h"

#include "data/module/Dataset.h"
#include "reportengine/DatasetSource.h"
#include "reports/ListasRelatorio.h"
#include "reports/TQRRel.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include <sys/resource.h>

#include <cstdio>

using namespace ulvex;

namespace {

constexpr int kCases = 100000;
constexpr int kRowsPerPage = 75; // one line per inspection

// Peak resident memory of this process image (VmHWM: unlike ru_maxrss it
// does not carry the parent's peak over the exec).
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n')) {
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// `rows` inspections of the outcome `resultado`, on the office's folders in turn.
bool addInspections(sql::Database& db, const QString& resultado, int rows)
{
    sql::ResultSet pastas;
    if (!db.query(QStringLiteral("SELECT TOP 1000 Pasta FROM [Cadastro de Clandestinas] ORDER BY Contador"), &pastas)
        || pastas.isEmpty())
        return false;
    sql::ResultSet rs;
    if (!db.query(QStringLiteral("SELECT Count(*) FROM Clan_Fiscalização WHERE Resultado = ") + sql::quote(resultado), &rs))
        return false;
    if (rs.value(0, 0).toInt() >= rows)
        return true;
    sql::WriteTransaction tx(db);
    const QDate first(2000, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const QString pasta = pastas.value(i % pastas.rowCount(), 0).toString();
        const sql::Status st = db.execute(
            QStringLiteral("INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado) VALUES "
                           "(:p, :d, :r)"),
            {{QStringLiteral("p"), pasta},
             {QStringLiteral("d"), first.addDays(i / 40).toString(QStringLiteral("dd/MM/yyyy"))},
             {QStringLiteral("r"), resultado}});
        if (!st) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(st.message()));
            return false;
        }
    }
    return bool(tx.commit());
}

// Child: writes one report and prints "seconds peak-kB pages".
int child(const QStringList& args)
{
    const QString db = args.value(2), what = args.value(3), out = args.value(4);
    sql::Status st;
    auto base = sql::Database::open(db, {}, &st);
    if (!base) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    Dataset q;
    q.setDatabase(base.get());
    if (what == QLatin1String("general"))
        q.setCommandText(sqlListaGeral(QStringLiteral("Contador")));
    else
        preparaListaResultado(q, what, QStringLiteral("01/01/1990"), QStringLiteral("31/12/2100"));
    if (!(st = q.open())) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    report::DatasetSource rows(&q);
    TQRRel r(&rows);
    r.QRTitulo->setText(QStringLiteral("Lista"));
    QString error;
    if (!r.writePdf(out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%.3f %.3f %ld\n", double(t.nsecsElapsed()) / 1e9, cpuSeconds(), peakKb());
    return 0;
}

struct Run {
    double seconds = 0;
    double cpu = 0;
    long peak = 0;
    int pages = 0;
};

int pagesOf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(-1);
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (l.startsWith(QLatin1String("Pages:")))
            return l.mid(6).trimmed().toInt();
    }
    return -1;
}

bool runChild(const QString& db, const QString& what, const QString& out, Run* run)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), db, what, out});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
    run->seconds = f.value(0).toDouble();
    run->cpu = f.value(1).toDouble();
    run->peak = f.value(2).toLong();
    run->pages = pagesOf(out);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child"))
        return child(args);

    const QString folder = args.size() > 1 ? args[1] : QDir::temp().filePath(QStringLiteral("ulvex-bench-reports"));
    QDir().mkpath(folder);
    const QString db = QDir(folder).filePath(QStringLiteral("office-100k.db"));
    if (!bench::makeOffice(db, kCases, 0))
        return 1;

    // Rows per page of the list: one line per inspection.
    {
        sql::Status st;
        auto base = sql::Database::open(db, {}, &st);
        if (!base || !addInspections(*base, QStringLiteral("BENCH 100"), 100 * 78)
            || !addInspections(*base, QStringLiteral("BENCH 1000"), 1000 * 78))
            return 1;
    }

    Run small, large, general;
    if (!runChild(db, QStringLiteral("BENCH 100"), QDir(folder).filePath(QStringLiteral("lista-100.pdf")), &small)
        || !runChild(db, QStringLiteral("BENCH 1000"), QDir(folder).filePath(QStringLiteral("lista-1000.pdf")), &large)
        || !runChild(db, QStringLiteral("general"), QDir(folder).filePath(QStringLiteral("geral.pdf")), &general))
        return 1;
    for (const Run* r : {&small, &large})
        std::printf("outcome list  %5d pages: %7.2f s (cpu %6.2f s), peak %6ld kB\n", r->pages, r->seconds, r->cpu,
                    r->peak);
    const double timeRatio = large.cpu / small.cpu;
    const double pageRatio = double(large.pages) / small.pages;
    std::printf("  cpu time x%.2f (wall x%.2f) for x%.2f pages (limit x11), memory x%.2f\n", timeRatio,
                large.seconds / small.seconds, pageRatio,
                double(large.peak) / small.peak);

    // The same rows as text with the stock tool.
    QElapsedTimer t;
    t.start();
    QProcess tool;
    tool.setStandardOutputFile(QDir(folder).filePath(QStringLiteral("geral.txt")));
    tool.start(QStringLiteral("sqlite3"),
               {QStringLiteral("-separator"), QStringLiteral("\t"), db,
                QStringLiteral("SELECT * FROM \"Cadastro de Clandestinas\" ORDER BY Contador;")});
    tool.waitForFinished(-1);
    const double toolSeconds = double(t.nsecsElapsed()) / 1e9;
    std::printf("general list %6d cases, %5d pages: %7.2f s (cpu %6.2f s), peak %6ld kB\n", kCases, general.pages,
                general.seconds, general.cpu, general.peak);
    std::printf("  sqlite3 writing the rows as text: %.2f s; ratio x%.1f\n", toolSeconds, general.seconds / toolSeconds);

    const bool linear = timeRatio <= 11.0 && double(large.peak) <= 1.5 * double(small.peak);
    std::printf("%s\n", linear ? "linear: yes" : "linear: NO");
    return linear ? 0 : 2;
}
