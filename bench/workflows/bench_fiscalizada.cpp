// Inspected-entities benchmarks on the sample office with 300,000 entities:
//   - opening a year's list in the window and sorting it by name, against
//     the stock sqlite3 tool running the same selection (target <= 1.5x);
//   - exporting 100,000 rows to .xls and to .xlsx as the window exports
//     its list, against `sqlite3 -csv` writing the same rows: time, ratio
//     and peak memory. Each export runs in a process of its own, so that its
//     peak memory is its own; 10,000 rows are exported too, to show that
//     memory does not grow with the rows.
//
//   bench_fiscalizada [--entities N] [--rows R] [--dir FOLDER]
//
// The database is kept in FOLDER (default: the temporary folder) and reused
// by the next run.

#include "bench/common/BenchOffice.h"
#include "bench/common/BenchSession.h"
#include "bench/common/BenchTools.h"
#include "workflows/TForm_Cad_Fiscalizada.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "tests/support/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace ulvex;

namespace {

using bench::best;
using bench::kRuns;
using bench::ms;

// Peak resident memory of this process image (VmHWM: unlike ru_maxrss it
// does not carry the parent's peak over the exec).
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// `sqlite3 -csv -header` writing the result of a statement to `output`:
// best wall time of three runs, and the processor time of its best run.
double csvMs(const QString& file, const QString& statement, const QString& output, double* cpuMs)
{
    QList<double> wall, cpu;
    for (int i = 0; i < kRuns; ++i) {
        const double antes = cpuSeconds(RUSAGE_CHILDREN);
        QProcess p;
        p.setStandardOutputFile(output);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), file, statement});
        if (!p.waitForFinished(900000) || p.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
            return -1;
        }
        wall << ms(t);
        cpu << (cpuSeconds(RUSAGE_CHILDREN) - antes) * 1000;
    }
    *cpuMs = best(cpu);
    return best(wall);
}

// Child: exports the first `rows` entities as the window exports its list;
// prints "seconds peak-kB".
int exportChild(const QStringList& args)
{
    const QString file = args.value(2), out = args.value(3);
    const int rows = args.value(4).toInt();
    sql::Status st;
    auto db = sql::Database::open(file, {}, &st);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    Dataset ds;
    ds.setDatabase(db.get());
    ds.setCommandText(QStringLiteral("select * from [Entidades Fiscalizadas] where Código <= %1 order by Código").arg(rows));
    if (!(st = ds.open())) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    const sheet::ExportResult r = TForm_Cad_Fiscalizada::exportaLista(&ds, out, {});
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    std::printf("%.3f %ld %lld %.3f\n", double(t.nsecsElapsed()) / 1e9, peakKb(), r.rows, cpuSeconds(RUSAGE_SELF));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    if (rawArgs.value(1) == QLatin1String("--export-child"))
        return exportChild(rawArgs);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("entities"), QStringLiteral("entities in the sample office"), QStringLiteral("N"),
                      QStringLiteral("300000")});
    parser.addOption({QStringLiteral("rows"), QStringLiteral("rows exported"), QStringLiteral("R"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the database"), QStringLiteral("FOLDER"),
                      QDir::tempPath()});
    parser.process(app);
    const int entities = parser.value(QStringLiteral("entities")).toInt();
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const QString folder = parser.value(QStringLiteral("dir"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/bench-fiscalizada-%1.db").arg(entities);
    DemoOptions demo;
    demo.cases = 2000;
    demo.childrenPerCase = 1;
    demo.entities = entities;
    if (!bench::makeOffice(file, demo))
        return 1;

    bench::Session session(folder + QStringLiteral("/bench-fiscalizada.reg"));
    if (!session.open(file, folder))
        return 1;
    AppContext& ctx = session.ctx;
    TDM1& dm = *session.dm;
    sql::ResultSet total;
    dm.database()->query(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas]"), &total);
    std::printf("entities: %lld\n", total.value(0, 0).toLongLong());

    // ------------------------------------------------------------ a year's list, sorted
    QElapsedTimer abrir;
    abrir.start();
    TForm_Cad_Fiscalizada w(ctx);
    w.show();
    QApplication::processEvents();
    std::printf("window opened on the current year in %.1f ms\n", ms(abrir));
    const int ano = 2015;
    w.CBAno->setCurrentIndex(TForm_Cad_Fiscalizada::indiceDoAno(ano));
    QApplication::processEvents();
    QList<double> lista, ordem;
    qint64 linhas = 0;
    for (int i = 0; i < kRuns; ++i) {
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.carregaAno();
        QApplication::processEvents(); // the list painted
        lista << ms(t);
        linhas = w.dataset()->recordCount();
        QElapsedTimer s;
        s.start();
        w.DBLGTitleClick(QStringLiteral("NOME DA ENTIDADE"));
        QApplication::processEvents();
        ordem << ms(s);
    }
    const QString onde =
        QStringLiteral("FROM \"Entidades Fiscalizadas\" WHERE strftime('%d/%m/%Y', Data) LIKE '%%1%'").arg(ano);
    const double listaTool = bench::sqlite3Ms(file, QStringLiteral("SELECT * %1 ORDER BY Data;").arg(onde));
    const double ordemTool = bench::sqlite3Ms(file, QStringLiteral("SELECT * %1 ORDER BY \"NOME DA ENTIDADE\";").arg(onde));
    const double primeiraTool = bench::sqlite3Ms(
        file, QStringLiteral("SELECT count(*) %1;\nSELECT * %1 ORDER BY Data LIMIT 200;").arg(onde));
    std::printf("\nthe list of %d (%lld entities):\n", ano, linhas);
    std::printf("  window %.1f ms (statement, count, first page painted); stock sqlite3 whole list %.1f ms,"
                " count + first page %.1f ms; ratio to the whole list %.2f (target <= 1.5)\n",
                best(lista), listaTool, primeiraTool, listaTool > 0 ? best(lista) / listaTool : 0.0);
    std::printf("sorting it by NOME DA ENTIDADE:\n");
    std::printf("  window %.1f ms; stock sqlite3 whole ordered list %.1f ms; ratio %.2f (target <= 1.5)\n",
                best(ordem), ordemTool, ordemTool > 0 ? best(ordem) / ordemTool : 0.0);

    // ------------------------------------------------------------ export
    std::printf("\nexport of the first rows of the table, each in a process of its own:\n");
    for (int n : {rows / 10, rows}) {
        const QString csv = folder + QStringLiteral("/bench-exporta.csv");
        double csvCpu = 0;
        const double csvTempo = csvMs(
            file,
            QStringLiteral("SELECT * FROM \"Entidades Fiscalizadas\" WHERE \"Código\" <= %1 ORDER BY \"Código\";").arg(n),
            csv, &csvCpu);
        std::printf("  %d rows: sqlite3 -csv %.0f ms, processor %.0f ms (%.1f MB)\n", n, csvTempo, csvCpu,
                    double(QFileInfo(csv).size()) / 1e6);
        for (const char* ext : {"xls", "xlsx"}) {
            const QString out = folder + QStringLiteral("/bench-exporta.") + QString::fromLatin1(ext);
            QList<double> tempos;
            QList<double> cpus;
            long pico = 0;
            for (int i = 0; i < kRuns; ++i) {
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--export-child"), file, out, QString::number(n)});
                if (!p.waitForFinished(900000) || p.exitCode() != 0) {
                    std::fprintf(stderr, "export failed: %s\n", p.readAllStandardError().constData());
                    return 1;
                }
                const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
                tempos << f.value(0).toDouble() * 1000;
                cpus << f.value(3).toDouble() * 1000;
                pico = qMax(pico, f.value(1).toLong());
            }
            std::printf("    .%-4s %.0f ms, ratio to sqlite3 -csv %.2f; processor %.0f ms, ratio %.2f;"
                        " peak memory %.1f MB, file %.1f MB\n",
                        ext, best(tempos), csvTempo > 0 ? best(tempos) / csvTempo : 0.0, best(cpus),
                        csvCpu > 0 ? best(cpus) / csvCpu : 0.0, double(pico) / 1024.0,
                        double(QFileInfo(out).size()) / 1e6);
        }
    }
    return 0;
}
