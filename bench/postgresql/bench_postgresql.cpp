// The PostgreSQL backend on an office of 100,000 cases: the quick search and
// showing a case through the layer against psql running the same translated
// statements on the same server, and cases created per second by one
// workstation alone and by two at once.
//
//   bench_postgresql --server postgresql://USER@HOST:PORT/ [--cases N] [--create M]
//
// The office is built once in the server's databases ulvex_bench_N and
// ulvex_bench_N_users and kept for later runs.

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/Office.h"
#include "data/module/TDM1.h"
#include "sqlengine/Address.h"
#include "sqlengine/Database.h"
#include "tests/support/ScriptedDialogService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace ulvex;

namespace {

// The list is taken by value, so sorting it leaves the caller's list alone. The function returns
// the smallest time, or 0 for an empty list. For example, {12.4, 9.8, 11.0} gives 9.8.
double bestMs(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.first();
}

// The address is parsed again here, and only its dbname, host, port and user are used. -X skips
// psql's start-up file. -q, -A and -t keep the output bare, and -o /dev/null throws the rows away.
// Host, port and user are passed only when the address carries them.
QStringList psqlArgs(const QString& address)
{
    QString why;
    const auto a = sql::parseServerAddress(address, &why);
    QStringList args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                        QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-d"), a->dbname};
    if (!a->host.isEmpty())
        args << QStringLiteral("-h") << a->host;
    if (a->port > 0)
        args << QStringLiteral("-p") << QString::number(a->port);
    if (!a->user.isEmpty())
        args << QStringLiteral("-U") << a->user;
    return args;
}

// psql's elapsed time for the statements, less its own start-up and connection.
double psqlMs(const QString& address, const QStringList& statements, const QString& dir)
{
    // Each call rewrites psql.sql in dir, truncating it first. It then times the whole psql
    // process from start to exit, so start-up and connection are in the time. A non-zero exit
    // prints psql's errors, but the time is still returned and counted.
    auto run = [&](const QString& text) {
        QFile f(dir + QStringLiteral("/psql.sql"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        QProcess p;
        QElapsedTimer e;
        e.start();
        p.start(QStringLiteral("psql"), psqlArgs(address) << QStringLiteral("-f") << f.fileName());
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "psql: %s\n", p.readAllStandardError().constData());
        return double(e.nsecsElapsed()) / 1e6;
    };
    // There are five alternating pairs of runs. SELECT 1 measures psql's start-up and connection
    // alone. The best baseline is subtracted from the best full run. For example, a best full run
    // of 140 ms and a best baseline of 25 ms give 115 ms.
    QList<double> base;
    QList<double> full;
    for (int i = 0; i < 5; ++i) {
        base << run(QStringLiteral("SELECT 1;\n"));
        full << run(statements.join(QLatin1String(";\n")) + QStringLiteral(";\n"));
    }
    return bestMs(full) - bestMs(base);
}

// Worker: creates `count` cases as the data module does.
int createCases(const QString& settings, int count, const QString& tag)
{
    // The settings file is the one the parent wrote. The worker therefore reaches the same main
    // and users databases.
    SettingsStore store(settings);
    ScriptedDialogService dialogs;
    AppContext ctx(&store, &dialogs);
    // Each worker reports its tag as the current user, so the two workers run under different
    // users.
    ctx.setCurrentUserProvider([tag] { return tag; });
    Carrega_Config(ctx);
    // These three values are set after Carrega_Config, so they replace whatever was loaded for
    // them.
    ctx.config().DM_Mostra_SQL = 0;
    ctx.config().DM_Grava_Arq_SQL = 0;
    ctx.config().Log = QDir::tempPath() + QLatin1Char('/');
    TDM1 dm(ctx);
    // Exit codes: 2 if the data module cannot be created, 1 on the first failed insert, 0 when all
    // `count` cases are in. The parent checks only for 0.
    if (!dm.criar())
        return 2;
    for (int i = 0; i < count; ++i) {
        DadosClandestina d;
        // The tag and a counter make the name unique across workers. For example, worker W1's 18th
        // case is "W1-17".
        d.emissora = tag + QLatin1Char('-') + QString::number(i);
        d.dataAbertura = QDate::currentDate();
        // The next folder is fetched for each case, just before that case is inserted.
        if (!dm.Insere_Clandestina(QStringLiteral("Cadastro de Clandestinas"),
                                   dm.Proxima_Pasta(QStringLiteral("Cadastro de Clandestinas")), d))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Worker mode needs exactly four arguments after the program: --worker, the settings path, the
    // count and the tag. These are what the workers lambda passes.
    if (args.size() == 5 && args.at(1) == QLatin1String("--worker"))
        return createCases(args.at(2), args.at(3).toInt(), args.at(4));
    QString server;
    int cases = 100000;
    int create = 300;
    // Options are read in pairs. A flag in last place with no value is ignored, unknown words are
    // skipped, and a value that is not a number reads as 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--server"))
            server = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--cases"))
            cases = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--create"))
            create = args.at(i + 1).toInt();
    }
    QString why;
    const auto base = sql::parseServerAddress(server.endsWith(QLatin1Char('/')) ? server + QStringLiteral("postgres") : server, &why);
    if (!base) {
        std::fprintf(stderr, "usage: bench_postgresql --server postgresql://USER@HOST:PORT/ [--cases N] [--create M]\n%s\n",
                     qPrintable(why));
        return 2;
    }
    // The temporary folder holds the settings file and psql's script file. It is removed when dir
    // goes out of scope at the end of main.
    QTemporaryDir dir;
    // The two database names follow the case count, so --cases 5000 uses ulvex_bench_5000 and
    // ulvex_bench_5000_users.
    const QString main = base->withDatabase(QStringLiteral("ulvex_bench_%1").arg(cases)).toString();
    const QString users = base->withDatabase(QStringLiteral("ulvex_bench_%1_users").arg(cases)).toString();
    const QString settings = dir.filePath(QStringLiteral("ulvex.reg"));
    SettingsStore store(settings);

    sql::Status st;
    std::unique_ptr<sql::Database> db = sql::Database::open(main, {}, &st);
    // The office counts as built when the main database opens and its catalog has the cases table.
    // In any other case it is built again with force set.
    const bool built = db && db->catalog().table(QStringLiteral("Cadastro de Clandestinas"));
    if (!built) {
        // The connection to the main database is closed before initOffice runs and reopened
        // afterwards.
        db.reset();
        OfficeOptions o;
        o.demo = true;
        o.force = true;
        o.demoOptions.cases = cases;
        o.demoOptions.childrenPerCase = 3;
        QElapsedTimer t;
        t.start();
        st = initOffice(store, main, users, o);
        if (!st) {
            std::fprintf(stderr, "building the office: %s\n", qPrintable(st.message()));
            return 1;
        }
        std::printf("built the sample office of %d cases on the server in %.1f s\n", cases, double(t.elapsed()) / 1000.0);
        db = sql::Database::open(main, {}, &st);
    } else {
        // When the office already exists, initOffice is not called. The store gets its defaults
        // and the two addresses written by hand, so the workers and the data module read the same
        // Banco and CUser.
        store.layDownDefaults();
        store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), main);
        store.writeText(QString::fromLatin1(kChave), QStringLiteral("CUser"), users);
    }
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(st.message()));
        return 1;
    }
    sql::ResultSet rs;
    // The row count appears only in the heading of the quick-search table.
    db->query(QStringLiteral("SELECT Count(*) FROM [Cadastro de Clandestinas]"), &rs);
    const qint64 rows = rs.value(0, 0).toLongLong();

    // The quick search over every column, as the data module writes it.
    std::printf("\nquick search, LIKE over every column of %lld cases      layer ms   psql ms   ratio\n", rows);
    const sql::TableInfo* cases_ = db->catalog().table(QStringLiteral("Cadastro de Clandestinas"));
    for (const QString& term : {QStringLiteral("xyz"), QStringLiteral("joão"), QStringLiteral("2007")}) {
        QStringList terms;
        for (const sql::ColumnInfo& c : cases_->columns) {
            // These three columns are left out of the OR chain.
            if (c.name == QLatin1String("Data de Abertura") || c.name == QLatin1String("Ação Judicial")
                || c.name == QLatin1String("Deslacre"))
                continue;
            // Each remaining column gets the data module's condition for the term. The conditions
            // are joined with " or " into a single WHERE clause.
            terms << TDM1::condicaoProcura(c.name, term);
        }
        const QString statement = QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ")
            + terms.join(QStringLiteral(" or "));
        QString translated;
        // translate gives the server's text of the statement, so psql runs exactly what the layer
        // sends.
        if (!db->translate(statement, {}, &translated)) {
            std::fprintf(stderr, "translate failed\n");
            return 1;
        }
        QList<double> layer;
        qint64 found = 0;
        // There are five timed runs through the layer, and each includes reading every matching
        // row into the result set. found keeps the row count of the last run.
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            sql::ResultSet all;
            db->query(statement, &all);
            found = all.rowCount();
            layer << double(e.nsecsElapsed()) / 1e6;
        }
        const double p = psqlMs(main, {translated}, dir.path());
        // The padding keeps the columns aligned. For example, 'xyz' with 0 rows gets 34 - 3 - 1 =
        // 30 spaces.
        std::printf("  '%s' (%lld rows)%*s %9.1f %9.1f   %5.2f\n", qPrintable(term), found,
                    int(34 - term.size() - QString::number(found).size()), "", bestMs(layer), p, bestMs(layer) / p);
    }

    // Showing a case: the case and its seven lists of related records.
    {
        QStringList folders;
        db->query(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas]"), &rs);
        // The fixed seed 7 picks the same 200 folders on every run. A folder can be picked twice,
        // and none are picked when the table is empty.
        QRandomGenerator r(7);
        for (int i = 0; i < 200 && rs.rowCount() > 0; ++i)
            folders << rs.value(int(r.bounded(quint32(rs.rowCount()))), 0).toString();
        // This second data module, on the same settings file, is used only to read its datasets'
        // command texts, which are bound to :pasta below.
        SettingsStore s2(settings);
        ScriptedDialogService dialogs;
        AppContext ctx(&s2, &dialogs);
        TDM1 dm(ctx);
        QStringList statements = {QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] WHERE Pasta = :pasta")};
        for (Dataset* ds : {dm.QNova_D, dm.QEmissora, dm.QOFDPF, dm.QReclama, dm.QFiscal, dm.QRepresenta, dm.QVistoPre})
            statements << ds->commandText();
        QList<double> layer;
        // Each of the five rounds runs all eight statements for each of the 200 folders. The best
        // round is reported.
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer e;
            e.start();
            for (const QString& f : folders) {
                for (const QString& s : statements) {
                    sql::ResultSet one;
                    db->query(s, {{QStringLiteral("pasta"), f}}, &one);
                }
            }
            layer << double(e.nsecsElapsed()) / 1e6;
        }
        QStringList translated;
        for (const QString& f : folders) {
            for (const QString& s : statements) {
                QString text;
                db->translate(s, {{QStringLiteral("pasta"), f}}, &text);
                // replace changes text in place. The literal folder takes the place of $1, so psql
                // runs plain statements with no parameters.
                translated << text.replace(QStringLiteral("$1"), sql::quote(f));
            }
        }
        const double p = psqlMs(main, translated, dir.path());
        std::printf("\nshowing a case (8 statements), %lld folders      layer %8.1f ms  psql %8.1f ms  ratio %.2f\n",
                    qlonglong(folders.size()), bestMs(layer), p, bestMs(layer) / p);
    }

    // Cases created per second: one workstation alone, then two at once.
    auto workers = [&](int n) {
        // The lambda starts n copies of this program in worker mode, all on the same settings
        // file, with tags W0, W1 and so on. It times from the first start to the last exit. The
        // rate is n × create cases over that time; for example, 2 × 300 cases in 40 s is 15 per
        // second. The result is -1 if any worker failed.
        QList<QProcess*> ps;
        QElapsedTimer e;
        e.start();
        for (int i = 0; i < n; ++i) {
            auto* p = new QProcess;
            // Workers' errors go straight to this console, while their standard output stays with
            // the QProcess.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), settings, QString::number(create), QStringLiteral("W%1").arg(i)});
            ps << p;
        }
        bool ok = true;
        for (QProcess* p : ps) {
            p->waitForFinished(-1);
            ok = ok && p->exitCode() == 0;
            delete p;
        }
        const double s = double(e.nsecsElapsed()) / 1e9;
        return ok ? double(n * create) / s : -1.0;
    };
    // Both runs add their cases to the database, so the two-worker run starts on 300 more cases
    // than the single run did.
    const double alone = workers(1);
    const double two = workers(2);
    std::printf("\ncases created per second (%d each)   one workstation %.2f/s   two at once %.2f/s (%.2f of one)\n",
                create, alone, two, two / alone);
    return 0;
}
