// City-code repair benchmark: the repair (CorrecaoCodCid, as the repair
// window runs it, events processed between batches) over every case of the
// sample office, against one UPDATE with a join run by the stock sqlite3 tool
// on the same file. Each run starts from the same copy, every case's code
// lost; the stock tool's time is less the time it takes to start and run
// "select 1". Best of three, wall and processor time.
//
//   bench_codcid [--cases N] [--dir FOLDER]

#include "bench/common/BenchOffice.h"
#include "exchange/maintenance/CorrecaoCodCid.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "tests/support/ScriptedDialogService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace ulvex;

namespace {

// Each measurement is taken this many times, and only the smallest of them is reported.
constexpr int kRuns = 3;

// Takes the list by value so sorting leaves the caller's list as it was; the smallest value is the
// best run, so {12.5, 9.8, 11.0} gives 9.8, and an empty list gives 0.
double best(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.first();
}

// Uses nanoseconds rather than elapsed() so short runs keep their fractions of a millisecond.
double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Sums user and system time from getrusage unless userOnly is set; for example utime 1 s 250000 µs
// and stime 0 s 500000 µs give 1000 + 750 = 1750 ms. With RUSAGE_CHILDREN only children already
// waited for are counted.
double cpuMs(int who, bool userOnly = false)
{
    rusage u{};
    getrusage(who, &u);
    if (userOnly)
        return double(u.ru_utime.tv_sec) * 1000.0 + double(u.ru_utime.tv_usec) / 1000.0;
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0)
        + (double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0);
}

// Removes the target and its -wal and -shm files first: QFile::copy does not overwrite an existing
// file, and leftover companion files would not belong to the new copy.
bool copyFresh(const QString& from, const QString& to)
{
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(s));
    return QFile::copy(from, to);
}

// Wall and processor time of the stock tool running a script on a fresh copy.
bool sqlite3Run(const QString& base, const QString& file, const QString& script, double* wall, double* cpu,
                double* user)
{
    if (!copyFresh(base, file))
        return false;
    // The script reaches sqlite3 as standard input from a temporary file; with -bail a failing
    // statement ends the tool with a nonzero exit code.
    QTemporaryFile f;
    if (!f.open())
        return false;
    f.write(script.toUtf8());
    f.flush();
    QProcess p;
    p.setStandardInputFile(f.fileName());
    p.setStandardOutputFile(QProcess::nullDevice());
    // Children's CPU is read before and after the wait, so the difference is this one child's
    // time.
    const double cpu0 = cpuMs(RUSAGE_CHILDREN);
    const double user0 = cpuMs(RUSAGE_CHILDREN, true);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), file});
    // Gives the tool at most 900000 ms, that is 15 minutes.
    if (!p.waitForFinished(900000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    *wall = ms(t);
    *cpu = cpuMs(RUSAGE_CHILDREN) - cpu0;
    *user = cpuMs(RUSAGE_CHILDREN, true) - user0;
    return true;
}

// On failure or timeout the output is empty and toLongLong returns 0.
qint64 count(const QString& file, const QString& where)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {file, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE ") + where});
    p.waitForFinished(120000);
    return p.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("cases"), QStringLiteral("cases in the sample office"), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the databases"), QStringLiteral("FOLDER"),
                      QDir::tempPath()});
    parser.process(app);
    const int cases = parser.value(QStringLiteral("cases")).toInt();
    const QString folder = parser.value(QStringLiteral("dir"));
    QDir().mkpath(folder);

    // The sample office, and a copy of it where every case has lost its code.
    const QString office = folder + QStringLiteral("/bench-codcid-%1.db").arg(cases);
    // The sample office holds the requested number of cases, at a path named by that number.
    if (!bench::makeOffice(office, cases, 1))
        return 1;
    const QString broken = folder + QStringLiteral("/bench-codcid-%1-sem-codigo.db").arg(cases);
    // The copy without codes is built once and reused later; it is written under ".part" and
    // renamed only after the UPDATE succeeds, so an interrupted build is never taken for a
    // finished one.
    if (!QFile::exists(broken)) {
        if (!copyFresh(office, broken + QStringLiteral(".part")))
            return 1;
        {
            sql::Status st;
            auto db = sql::Database::open(broken + QStringLiteral(".part"), sql::OpenOptions{}, &st);
            if (!db || !(st = db->execute(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET CodCid = Null")))) {
                std::fprintf(stderr, "%s\n", qPrintable(st.message()));
                return 1;
            }
        }
        QFile::rename(broken + QStringLiteral(".part"), broken);
    }
    const QString work = folder + QStringLiteral("/bench-codcid-trabalho.db");
    const QString settings = folder + QStringLiteral("/bench-codcid.reg");
    QFile::remove(settings);
    // The settings file is made afresh each time, and its "Banco" entry points at the work copy,
    // so the data module opens that copy.
    SettingsStore store(settings);
    store.layDownDefaults();
    store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), work);

    // One list per measure, one entry per run, reduced to the best at the end.
    QList<double> readUser, readWall, oursWall, oursCpu, oursUser, toolWall, toolCpu, toolUser, baseWall, baseCpu, baseUser;
    qint64 repaired = 0;
    qint64 matchedByTool = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Each run restores the work copy from the one without codes, so the repair and the tool
        // start from the same state.
        if (!copyFresh(broken, work))
            return 1;
        {
            ScriptedDialogService dialogs;
            AppContext ctx(&store, &dialogs);
            Carrega_Config(ctx);
            ctx.config().Log = folder + QLatin1Char('/');
            ctx.config().DM_Mostra_SQL = 0;
            TDM1 dm(ctx);
            ctx.setDm(&dm);
            if (!dm.criar() || !dm.QUlvex->open()) {
                std::fprintf(stderr, "data module: %s\n", qPrintable(dialogs.messages().join(QLatin1Char('|'))));
                return 1;
            }
            CorrecaoCodCid correcao(dm);
            const double cpu0 = cpuMs(RUSAGE_SELF);
            const double user0 = cpuMs(RUSAGE_SELF, true);
            QElapsedTimer t;
            t.start();
            double leitura = 0;
            // The first time progress reaches the writing phase, the elapsed and user time so far
            // are kept as the reading time; the check on leitura == 0 keeps only that first
            // moment. The callback processes events as the window would and always returns true.
            const CorrecaoCodCid::Resultado r = correcao.executar([&](const CorrecaoCodCid::Andamento& a) {
                if (a.fase == CorrecaoCodCid::Andamento::Fase::Gravacao && leitura == 0) {
                    leitura = ms(t);
                    readUser << cpuMs(RUSAGE_SELF, true) - user0;
                }
                QCoreApplication::processEvents();
                return true;
            });
            readWall << leitura;
            oursWall << ms(t);
            oursCpu << cpuMs(RUSAGE_SELF) - cpu0;
            oursUser << cpuMs(RUSAGE_SELF, true) - user0;
            if (r.falhou || r.interrompida) {
                std::fprintf(stderr, "repair failed: %s\n", qPrintable(dialogs.messages().join(QLatin1Char('|'))));
                return 1;
            }
            repaired = r.corrigidos;
        }
        double w = 0, c = 0, u = 0;
        // One UPDATE fills CodCid from the city whose name matches Cidade; the EXISTS clause
        // leaves rows with no matching city untouched.
        if (!sqlite3Run(broken, work, QStringLiteral("UPDATE \"Cadastro de Clandestinas\" SET CodCid = (SELECT M.CodCid "
                                                     "FROM \"Municípios\" M WHERE M.\"Município\" = \"Cadastro de "
                                                     "Clandestinas\".Cidade) WHERE EXISTS (SELECT 1 FROM \"Municípios\" M "
                                                     "WHERE M.\"Município\" = \"Cadastro de Clandestinas\".Cidade);\n"),
                        &w, &c, &u))
            return 1;
        toolWall << w;
        toolCpu << c;
        toolUser << u;
        // Rows that have a code after the tool's run; at exit this must equal the number the
        // repair reported.
        matchedByTool = count(work, QStringLiteral("CodCid IS NOT NULL"));
        // A run of "select 1" on a fresh copy measures the tool's start-up cost, which is
        // subtracted below.
        if (!sqlite3Run(broken, work, QStringLiteral("select 1;\n"), &w, &c, &u))
            return 1;
        baseWall << w;
        baseCpu << c;
        baseUser << u;
    }
    const double ow = best(oursWall), oc = best(oursCpu), ou = best(oursUser);
    // Start-up is subtracted, with a floor of 0.01 ms so the ratios never divide by zero or by a
    // negative; for example 420 ms less 15 ms gives 405 ms.
    const double tw = qMax(0.01, best(toolWall) - best(baseWall));
    const double tc = qMax(0.01, best(toolCpu) - best(baseCpu));
    const double tu = qMax(0.01, best(toolUser) - best(baseUser));
    std::printf("cases: %d; repaired by the repair: %lld; given a code by sqlite3: %lld\n", cases, repaired,
                matchedByTool);
    std::printf("                          elapsed    processor   of it, user\n");
    std::printf("repair (CorrecaoCodCid) %8.1f ms %8.1f ms %8.1f ms   (reading the list: %.1f ms elapsed, %.1f ms user)\n",
                ow, oc, ou, best(readWall), best(readUser));
    std::printf("sqlite3, one UPDATE     %8.1f ms %8.1f ms %8.1f ms\n", tw, tc, tu);
    std::printf("ratio                   %8.2f x  %8.2f x  %8.2f x\n", ow / tw, oc / tc, ou / tu);
    // Removes the work copy and its companion files; the other databases stay for later runs.
    for (const char* s : {"", "-wal", "-shm"})
        QFile::remove(work + QLatin1String(s));
    // The exit status reports whether the repair and the tool coded the same number of cases.
    return repaired == matchedByTool ? 0 : 1;
}
