// Engine-layer benchmark on a main database of 100,000 cases and 300,000
// inspections: translating and running the outcome-list statement, opening
// the database, and the quick search (LIKE over every column) against the
// stock sqlite3 tool running the same search on the same file.
//
//   bench_sqlengine [--cases N] [--keep FILE]

#include "sqlengine/Database.h"
#include "sqlengine/Translator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace ulvex::sql;

namespace {

// An Access-style statement with bracketed names, `!` member access and the named parameters
// :Resultado, :Datai and :Dataf. Its WHERE repeats the join condition alongside the outcome and
// date range, and `params` in main fills it.
const char* kQRel =
    "SELECT Clan_Fiscalização.Pasta, Clan_Fiscalização.[Data de Fiscalização], Clan_Fiscalização.Resultado, "
    "[Cadastro de Clandestinas].Emissora, [Cadastro de Clandestinas].Endereço, [Cadastro de Clandestinas].Bairro, "
    "[Cadastro de Clandestinas].Cidade, [Cadastro de Clandestinas].Cep, [Cadastro de Clandestinas].[Nº de Lacre], "
    "[Cadastro de Clandestinas].Critérios, [Cadastro de Clandestinas].[Freq/Canal], [Cadastro de Clandestinas].Potência\n"
    "FROM [Cadastro de Clandestinas] INNER JOIN Clan_Fiscalização ON [Cadastro de Clandestinas].Pasta = Clan_Fiscalização.Pasta\n"
    "WHERE (([Clan_Fiscalização]![Pasta]=[Cadastro de Clandestinas]![Pasta] And [Clan_Fiscalização]![Resultado]=:Resultado) "
    "And [Clan_Fiscalização]![Data de Fiscalização]>=:Datai And [Clan_Fiscalização]![Data de Fiscalização]<=:Dataf  )\n"
    "ORDER BY Clan_Fiscalização.[Data de Fiscalização];\n";

// The schema is written with Access types (COUNTER, TEXT(n), YESNO, MEMO, LONG) and is run by
// build through the layer. It indexes Pasta on both tables for the join, and the inspection date
// for the range.
const QStringList kSchema = {
    "CREATE TABLE [Cadastro de Clandestinas] ([Contador] COUNTER, [Pasta] TEXT(255), [Data de Abertura] DATETIME, "
    "[Nº de Lacre] TEXT(255), [Critérios] INTEGER, [Emissora] TEXT(255), [Freq/Canal] TEXT(255), [Potência] TEXT(255), "
    "[Endereço] TEXT(255), [Cep] TEXT(255), [Bairro] TEXT(255), [Fone] TEXT(255), [Tipo] TEXT(1), [Cidade] TEXT(255), "
    "[Ação Judicial] YESNO, [Deslacre] YESNO, [Histórico] MEMO, [Movimentado Para] TEXT(255), [Fabricante] TEXT(100), "
    "[CodCid] LONG, [Mhis] MEMO, [Situacao] INTEGER, [CodFab] INTEGER)",
    "CREATE TABLE Clan_Fiscalização (Pasta TEXT(255), [Data de Fiscalização] DATETIME, Resultado TEXT(255), [Nun Ofício] TEXT(255))",
    "CREATE INDEX CadPasta ON [Cadastro de Clandestinas] (Pasta)",
    "CREATE INDEX FisPasta ON Clan_Fiscalização (Pasta)",
    "CREATE INDEX FisData ON Clan_Fiscalização ([Data de Fiscalização])",
};

const QStringList kOutcomes = {"LACRADO", "APREENDIDA", "IMPEDIDO DE VISTORIAR", "DESATIVADO", "LOCAL FECHADO",
                               "NÃO LOCALIZADO", "AMPARADO JUDICIALMENTE"};
const QStringList kNames = {"Rádio", "FM", "Comunitária", "Nova", "Vida", "Esperança", "Águas", "Claras", "Sol", "Luz",
                            "Jovem", "Cidade", "Ação", "Gospel", "Brasil", "Estrela", "Paraíso", "Maranatha", "Onda",
                            "Sertão", "Liberdade", "Popular", "Boa", "Nova Era", "Mix"};
const QStringList kStreets = {"Rua", "Avenida", "Travessa", "Praça", "Alameda", "Estrada"};
const QStringList kWords = {"São", "João", "Maria", "José", "Paulo", "Pedro", "Antônio", "Conceição", "Bela", "Vista",
                            "Jardim", "Santa", "Luzia", "Independência", "Tiradentes", "Floresta", "Aurora", "Brasília"};
const QStringList kCities = {"São Paulo", "Campinas", "Santos", "Sorocaba", "Ribeirão Preto", "São José dos Campos",
                             "Jundiaí", "Piracicaba", "Bauru", "Franca", "Guarujá", "Taubaté", "Limeira", "Marília"};

QString pick(QRandomGenerator& r, const QStringList& l)
{
    // bounded(n) yields 0 to n − 1, so each element is picked with equal chance.
    return l.at(int(r.bounded(quint32(l.size()))));
}

// The best of several runs: the machine is shared, and the best run is the
// one least disturbed by others.
double bestMs(QList<double> v)
{
    // The list is taken by value, so sorting leaves the caller's list alone. An empty list gives
    // 0.
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.first();
}

// Processor time used so far, by this process or by its finished children.
double cpuMs(int who)
{
    // Sums user and system time: seconds × 1000 plus microseconds / 1000. For example, 1 s user
    // and 0 s system with 250000 + 500000 µs gives 1000 + 750 = 1750 ms. With RUSAGE_CHILDREN,
    // only children that have already been waited for are counted.
    rusage u{};
    getrusage(who, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0)
        + (double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0);
}

// Prints the failure under the `what` label and returns the status as a bool, so callers write `if
// (!check(...)) return`.
bool check(const Status& st, const char* what)
{
    if (!st) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(st.message()));
        return false;
    }
    return true;
}

bool build(Database& db, int cases, int inspectionsPerCase)
{
    for (const QString& s : kSchema) {
        if (!check(db.execute(s), "schema"))
            return false;
    }
    // A fixed seed makes every build produce the same data.
    QRandomGenerator r(20240601);
    QElapsedTimer t;
    t.start();
    // All inserts go into one write transaction, committed once at the end.
    if (!check(db.beginWrite(), "begin"))
        return false;
    const QString insCase = QStringLiteral(
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], [Nº de Lacre], [Critérios], Emissora, "
        "[Freq/Canal], [Potência], [Endereço], Cep, Bairro, Fone, Tipo, Cidade, [Ação Judicial], Deslacre, [Histórico], "
        "[Movimentado Para], CodCid, Situacao) VALUES (:p, :d, :l, :c, :e, :f, :w, :a, :cep, :b, :fone, :t, :cid, :aj, "
        ":dl, :h, :m, :codcid, :s)");
    const QString insFis = QStringLiteral(
        "INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado, [Nun Ofício]) VALUES (:p, :d, :r, :n)");
    QHash<int, int> perYear;
    for (int i = 0; i < cases; ++i) {
        // Spreads the cases in order over 23 years. With 100000 cases, i = 0 gives 2003, i = 50000
        // gives 2014, and i = 99999 gives 2025.
        const int year = 2003 + i * 23 / cases;
        // A counter per year makes each Pasta unique, such as "1/2003", "2/2003" and then
        // "1/2004".
        const int n = ++perYear[year];
        const QString pasta = QStringLiteral("%1/%2").arg(n).arg(year);
        // bounded(365) gives an offset of 0 to 364 days from the first of January.
        const QDate opened = QDate(year, 1, 1).addDays(qint64(r.bounded(365)));
        const QString name = pick(r, kNames) + QLatin1Char(' ') + pick(r, kNames);
        const QString street = pick(r, kStreets) + QLatin1Char(' ') + pick(r, kWords) + QLatin1Char(' ') + pick(r, kWords)
            + QStringLiteral(", %1").arg(r.bounded(1, 3000));
        // The two-string arg fills %1 and %2, and the next two calls fill %3 and %4. The frequency
        // is 87.5 plus 0 to 19.9, so 87.5 to 107.4.
        const QString hist = QStringLiteral("Denúncia recebida em %1. Fiscalização realizada; emissora %2 operando em %3 MHz. %4")
                                 .arg(opened.toString(QStringLiteral("dd/MM/yyyy")), name)
                                 .arg(87.5 + r.bounded(200) / 10.0)
                                 .arg(pick(r, kWords));
        // The elements of a braced list are evaluated in order, so the random draws happen in a
        // fixed sequence and the seed reproduces the rows. "f" draws its own frequency, so it can
        // differ from the one in "h". "t" is one letter of "RCIO", and "m" is filled in about a
        // quarter of cases, otherwise left empty.
        const Params p{{"p", pasta},
                       {"d", opened.toString(QStringLiteral("dd/MM/yyyy"))},
                       {"l", QString::number(r.bounded(100000, 999999))},
                       {"c", QString::number(r.bounded(1, 6))},
                       {"e", name},
                       {"f", QString::number(87.5 + r.bounded(200) / 10.0)},
                       {"w", QStringLiteral("%1 W").arg(r.bounded(10, 500))},
                       {"a", street},
                       {"cep", QStringLiteral("%1-%2").arg(r.bounded(10000, 99999)).arg(r.bounded(100, 999))},
                       {"b", pick(r, kWords) + QLatin1Char(' ') + pick(r, kWords)},
                       {"fone", QStringLiteral("(11) %1-%2").arg(r.bounded(2000, 9999)).arg(r.bounded(1000, 9999))},
                       {"t", QStringLiteral("RCIO").mid(int(r.bounded(4)), 1)},
                       {"cid", pick(r, kCities)},
                       {"aj", r.bounded(10) == 0 ? "1" : "0"},
                       {"dl", r.bounded(3) == 0 ? "1" : "0"},
                       {"h", hist},
                       {"m", r.bounded(4) == 0 ? pick(r, kWords) + QStringLiteral(" 01/02/2008") : QString()},
                       {"codcid", QString::number(r.bounded(1, 15))},
                       {"s", QString::number(r.bounded(3))}};
        if (!check(db.execute(insCase, p), "insert case"))
            return false;
        for (int k = 0; k < inspectionsPerCase; ++k) {
            // Inspections fall 30 to 899 days after the opening, so a case opened late in 2025 can
            // be inspected as late as 2028, beyond the whole-period end of 31/12/2026.
            const QDate d = opened.addDays(qint64(r.bounded(30, 900)));
            const Params q{{"p", pasta},
                           {"d", d.toString(QStringLiteral("dd/MM/yyyy"))},
                           {"r", pick(r, kOutcomes)},
                           {"n", QStringLiteral("%1/%2").arg(r.bounded(1, 999)).arg(d.year())}};
            if (!check(db.execute(insFis, q), "insert inspection"))
                return false;
        }
    }
    if (!check(db.commit(), "commit"))
        return false;
    std::printf("built %d cases and %d inspections through the layer in %.1f s\n", cases, cases * inspectionsPerCase,
                double(t.elapsed()) / 1000.0);
    return true;
}

QString quickSearch(const Catalog& catalog, const QString& text, bool dialect)
{
    // Builds an OR of LIKE terms over the table's columns as the catalog lists them, skipping the
    // opening date and the two YESNO columns. With `dialect` set, the statement uses Access
    // brackets for the layer; otherwise it uses double quotes for the sqlite3 tool. For Emissora
    // and "joão", the dialect term is "([Emissora] Like '%joão%') ".
    const TableInfo* t = catalog.table(QStringLiteral("Cadastro de Clandestinas"));
    QStringList terms;
    for (const ColumnInfo& c : t->columns) {
        if (c.name == QLatin1String("Data de Abertura") || c.name == QLatin1String("Ação Judicial")
            || c.name == QLatin1String("Deslacre"))
            continue;
        if (dialect)
            terms << QStringLiteral("([%1] Like '%%2%') ").arg(c.name, text);
        else
            terms << QStringLiteral("(\"%1\" LIKE '%%2%')").arg(c.name, text);
    }
    if (dialect)
        return QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ") + terms.join(QLatin1String(" or "));
    return QStringLiteral("SELECT DISTINCT * FROM \"Cadastro de Clandestinas\" WHERE ") + terms.join(QLatin1String(" OR "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int cases = 100000;
    QString keep;
    const QStringList args = app.arguments();
    // `i + 1 < size` means a flag given last without a value is ignored. A `--cases` value that is
    // not a number gives 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--cases"))
            cases = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--keep"))
            keep = args.at(i + 1);
    }
    QTemporaryDir dir;
    // A `--keep` file that already exists is reused without being rebuilt, so `--cases` then only
    // labels the output. Without `--keep`, the file goes away with the temporary folder.
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("bench.db")) : keep;
    // Existence is checked before the open, because opening with `create` makes the file.
    const bool exists = QFile::exists(file);
    Status st;
    OpenOptions o;
    o.create = true;
    auto db = Database::open(file, o, &st);
    if (!check(st, "open"))
        return 1;
    if (!exists && !build(*db, cases, 3))
        return 1;

    // (a) translating the outcome statement, without and with the cache.
    const Params params{{"Resultado", "LACRADO"}, {"Datai", "01/01/2003"}, {"Dataf", "31/12/2026"}};
    // The index is built once outside the loop, so the uncached timing covers translation alone.
    // Each timing is averaged over 2000 repetitions.
    const CatalogIndex index(db->catalog());
    QElapsedTimer t;
    const int reps = 2000;
    t.start();
    for (int i = 0; i < reps; ++i) {
        Translation tr;
        translate(QString::fromUtf8(kQRel), params, index, &tr);
    }
    const double translateMs = double(t.nsecsElapsed()) / 1e6 / reps;
    t.restart();
    for (int i = 0; i < reps; ++i) {
        QString out;
        // The Database's own translate, reported as the cached case.
        db->translate(QString::fromUtf8(kQRel), params, &out);
    }
    const double cachedMs = double(t.nsecsElapsed()) / 1e6 / reps;

    // (b) running it: the whole period, and one year.
    auto runQRel = [&](const Params& p, int* rows) {
        QList<double> v;
        for (int i = 0; i < 5; ++i) {
            ResultSet rs;
            QElapsedTimer e;
            e.start();
            if (!check(db->query(QString::fromUtf8(kQRel), p, &rs), "QRel"))
                return -1.0;
            v << double(e.nsecsElapsed()) / 1e6;
            *rows = rs.rowCount();
        }
        return bestMs(v);
    };
    int rowsAll = 0;
    int rowsYear = 0;
    int rowsAccent = 0;
    const double runAll = runQRel(params, &rowsAll);
    const double runYear = runQRel({{"Resultado", "LACRADO"}, {"Datai", "01/01/2007"}, {"Dataf", "31/12/2007"}}, &rowsYear);
    // An outcome value with a non-ASCII letter, for the same single year.
    const double runAccent = runQRel({{"Resultado", "NÃO LOCALIZADO"}, {"Datai", "01/01/2007"}, {"Dataf", "31/12/2007"}}, &rowsAccent);

    // (c) opening the database.
    QList<double> opens;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer e;
        e.start();
        // Opens with default options, so `create` is not set. Each `other` is destroyed at the end
        // of its iteration, while `db` stays open throughout.
        auto other = Database::open(file, {}, &st);
        opens << double(e.nsecsElapsed()) / 1e6;
        if (!other)
            return 1;
    }
    const double openMs = bestMs(opens);

    std::printf("\noutcome list (QRel), %lld cases\n", qlonglong(cases));
    std::printf("  translate (no cache)     %9.3f ms\n", translateMs);
    std::printf("  translate (cached)       %9.4f ms\n", cachedMs);
    // translate/run shows what share of the running time translation would add.
    std::printf("  run, whole period        %9.1f ms  (%d rows)   translate/run = %.5f\n", runAll, rowsAll, translateMs / runAll);
    std::printf("  run, one year            %9.1f ms  (%d rows)   translate/run = %.5f\n", runYear, rowsYear, translateMs / runYear);
    std::printf("  run, one year, accented  %9.1f ms  (%d rows)   translate/run = %.5f\n", runAccent, rowsAccent, translateMs / runAccent);
    std::printf("  open database            %9.2f ms             translate/open = %.4f\n", openMs, translateMs / openMs);

    // Quick search: LIKE over every column, the layer against the stock tool.
    std::printf("\nquick search, LIKE over every column of %d rows\n", cases);
    // "xyz" appears in none of the generated text. "joão" is lowercase, while the data holds
    // "João". "2007" occurs in Pasta values and dates.
    for (const QString& term : {QStringLiteral("xyz"), QStringLiteral("joão"), QStringLiteral("2007")}) {
        const QString statement = quickSearch(db->catalog(), term, true);
        const QString stockStatement = quickSearch(db->catalog(), term, false);
        // The three are run in turns, so that the load of other programs on the
        // machine falls on each alike; the best run of each counts.
        QList<double> grid, all, stock, gridCpu, allCpu, stockCpu;
        qint64 count = 0;
        int stockRows = -1;
        for (int i = 0; i < 7; ++i) {
            {
                // What a grid does: the exact count and the first page.
                QElapsedTimer e;
                e.start();
                const double c0 = cpuMs(RUSAGE_SELF);
                auto c = db->openCursor(statement, {}, &st);
                if (!c)
                    return check(st, "quick search cursor") ? 1 : 1;
                // The exact row count, then the first 100 rows, as a grid would show them.
                count = c->rowCount();
                QList<Row> page;
                c->fetch(0, 100, &page);
                grid << double(e.nsecsElapsed()) / 1e6;
                gridCpu << cpuMs(RUSAGE_SELF) - c0;
            }
            {
                // Every row read into memory.
                ResultSet rs;
                QElapsedTimer e;
                e.start();
                const double c0 = cpuMs(RUSAGE_SELF);
                if (!check(db->query(statement, &rs), "quick search"))
                    return 1;
                all << double(e.nsecsElapsed()) / 1e6;
                allCpu << cpuMs(RUSAGE_SELF) - c0;
            }
            {
                QProcess p;
                QElapsedTimer e;
                e.start();
                // The child's processor time is counted only once waitForFinished has reaped it,
                // so it is read again after the wait.
                const double c0 = cpuMs(RUSAGE_CHILDREN);
                p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, stockStatement});
                // The wait lasts at most 600000 ms, which is 10 minutes. A failure leaves the
                // rounds loop, so the sqlite3 lists can be empty and their best then reads 0.
                if (!p.waitForFinished(600000) || p.exitCode() != 0) {
                    std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
                    break;
                }
                stock << double(e.nsecsElapsed()) / 1e6;
                stockCpu << cpuMs(RUSAGE_CHILDREN) - c0;
                // Counts output lines, one per row in sqlite3's default output.
                stockRows = int(p.readAllStandardOutput().count('\n'));
            }
        }
        const double s = bestMs(stock);
        const double sc = bestMs(stockCpu);
        // A ratio is 0 when the sqlite3 figure is 0, for example when no tool run succeeded.
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("  '%s': %lld rows (sqlite3 printed %d)           elapsed  ratio   processor  ratio\n",
                    qPrintable(term), count, stockRows);
        std::printf("      sqlite3 tool                       %8.1f ms         %8.1f ms\n", s, sc);
        std::printf("      layer, count + first page          %8.1f ms  %5.2f  %8.1f ms  %5.2f\n", bestMs(grid),
                    ratio(bestMs(grid), s), bestMs(gridCpu), ratio(bestMs(gridCpu), sc));
        std::printf("      layer, every row read              %8.1f ms  %5.2f  %8.1f ms  %5.2f\n", bestMs(all),
                    ratio(bestMs(all), s), bestMs(allCpu), ratio(bestMs(allCpu), sc));
    }
    return 0;
}
