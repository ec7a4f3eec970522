// The sample office: sizes as asked, consistent links, folder numbers running
// per year in creation order, and the same rows for the same seed. Checked
// with the stock sqlite3 tool where it can answer.

#include "data/core/DemoOffice.h"
#include "data/core/Schema.h"
#include "sqlengine/Database.h"
#include "tests/data/SqliteTool.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;
using ulvex::test::sqlite;

namespace {

// The seven tables that hold a case's child rows. Each child row is tied to its case by Pasta.
const char* const kChildTables[] = {
    "Clan_Novas Denúncias", "Clan_Ofícios á Emissora", "Clan_Ofícios à DPF", "Clan_Ofícios ao Reclamante",
    "Clan_Fiscalização",    "Clan_Representação",      "Clan_Vistorias Prévias",
};

} // namespace

// Builds sample offices with DemoOffice::fill and inspects them mostly through sqlite3, so the
// checks do not rely on the program's own engine.
class TestDemoOffice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A new database with the schema and a sample office; empty path on failure.
    QString build(const QString& name, const DemoOptions& options, DemoCounts* counts = nullptr)
    {
        const QString path = m_dir.filePath(name);
        // Any file of the same name from an earlier row is removed, so creation starts from an
        // empty database.
        QFile::remove(path);
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        std::unique_ptr<sql::Database> db = sql::Database::open(path, o, &s);
        if (!db) {
            qWarning() << s.message();
            return {};
        }
        // Status is true on success. fill runs only if Schema::create succeeded, and s keeps
        // whichever call failed, together with its statement.
        if (!(s = Schema::create(*db)) || !(s = DemoOffice::fill(*db, options, counts))) {
            qWarning() << s.message() << s.statement();
            return {};
        }
        return path;
    }

    // One number from the stock tool.
    // One number from the stock tool; -1, and `counted` false, when the tool
    // failed or printed no number.
    static qint64 number(const QString& db, const QString& query, bool* counted = nullptr)
    {
        // counted is cleared first, so every early return reports that no number was read.
        if (counted)
            *counted = false;
        const test::SqliteRun r = sqlite(db, query);
        if (!r.ok()) {
            qWarning() << r.err;
            return -1;
        }
        bool ok = false;
        // trimmed drops sqlite3's final newline before parsing.
        const qint64 n = r.out.trimmed().toLongLong(&ok);
        if (!ok) {
            qWarning() << "not a number:" << r.out;
            return -1;
        }
        if (counted)
            *counted = true;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // QSKIP in initTestCase skips every slot of the class, since all of them query with
        // sqlite3.
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
    }

    void sizesAndLinks_data()
    {
        QTest::addColumn<int>("cases");
        QTest::addColumn<int>("children");
        // Even with zero cases, the other registers are checked below for rows.
        QTest::newRow("empty register") << 0 << 0;
        QTest::newRow("one case") << 1 << 0;
        QTest::newRow("small") << 40 << 2;
        QTest::newRow("default size") << 400 << 3;
        QTest::newRow("many children") << 150 << 9;
    }
    void sizesAndLinks()
    {
        QFETCH(int, cases);
        QFETCH(int, children);
        DemoOptions o;
        o.cases = cases;
        o.childrenPerCase = children;
        DemoCounts counts;
        const QString db = build(QStringLiteral("sizes.db"), o, &counts);
        QVERIFY(!db.isEmpty());

        QCOMPARE(counts.cases, qint64(cases));
        // For example, 150 cases with 9 children each must give 1350 child rows.
        QCOMPARE(counts.childRows, qint64(cases) * children);
        QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\"")), qint64(cases));
        qint64 childRows = 0;
        for (const char* t : kChildTables) {
            bool counted = false;
            const qint64 n = number(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(t)), &counted);
            QVERIFY2(counted, t); // the table is there and the tool counted its rows
            // With at least 7 child rows in all, such as 40 × 2 = 80, each of the seven tables
            // must get some. 1 × 0 = 0 skips this check.
            if (qint64(cases) * children >= 7)
                QVERIFY2(n > 0, t); // every kind of child row is present
            childRows += n;
            // Every child row belongs to a case.
            QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"%1\" c WHERE NOT EXISTS (SELECT 1 FROM "
                                               "\"Cadastro de Clandestinas\" k WHERE k.\"Pasta\" = c.\"Pasta\")")
                                    .arg(QString::fromUtf8(t))),
                     qint64(0));
        }
        // The seven counts must add up to the total fill reported.
        QCOMPARE(childRows, qint64(cases) * children);

        // The other registers are there, whatever the number of cases.
        for (const char* t : {"Municípios", "FISCAL", "Entidades Fiscalizadas", "DENÚNCIAS",
                              "Denúncias_Radar_Pendentes", "Controle PAVDs_RD", "Entidades Fiscalizadas - 2005"})
            QVERIFY2(number(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(t))) > 0, t);

        // Each query counts the rows that break a link or a rule; every count must be 0.
        const QStringList dangling = {
            // Entities filed under a folder name an existing case.
            "SELECT count(*) FROM \"Entidades Fiscalizadas\" e WHERE \"PASTA ULVEX\" IS NOT NULL AND NOT EXISTS "
            "(SELECT 1 FROM \"Cadastro de Clandestinas\" k WHERE k.\"Pasta\" = e.\"PASTA ULVEX\")",
            "SELECT count(*) FROM \"Denúncias_Radar_Pendentes\" e WHERE \"Pasta ULVEX\" IS NOT NULL AND NOT EXISTS "
            "(SELECT 1 FROM \"Cadastro de Clandestinas\" k WHERE k.\"Pasta\" = e.\"Pasta ULVEX\")",
            // Codes refer to rows of their tables.
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"CodCid\" IS NOT NULL AND \"CodCid\" NOT IN "
            "(SELECT \"CodCid\" FROM \"Municípios\")",
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"CodFab\" NOT IN (SELECT \"CodFab\" FROM \"Fabricante\")",
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Critérios\" NOT IN (SELECT \"Critérios\" FROM \"Critérios\")",
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" k JOIN \"Municípios\" m ON m.\"CodCid\" = k.\"CodCid\" "
            "WHERE m.\"Município\" <> k.\"Cidade\"",
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Situacao\" NOT IN (0, 1, 2)",
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Tipo\" NOT IN ('R', 'C', 'I', 'O')",
            "SELECT count(*) FROM \"Clan_Fiscalização\" WHERE \"Resultado\" NOT IN (SELECT \"Resultado\" FROM \"Clan_Resultado\")",
            "SELECT count(*) FROM \"Clan_Vistorias Prévias\" WHERE \"Situação\" NOT IN (SELECT \"Resultado\" FROM \"Clan_Resultado\")",
            "SELECT count(*) FROM \"DENÚNCIAS\" WHERE \"FISCAL\" NOT IN (SELECT \"CODIGO\" FROM \"FISCAL\") "
            "OR \"AÇÃO\" NOT IN (SELECT \"Código\" FROM \"AÇÃO\") "
            "OR \"LOGRADOURO\" NOT IN (SELECT \"Código\" FROM \"Logradouro\") "
            "OR \"CodCid\" NOT IN (SELECT \"CodCid\" FROM \"Municípios\") "
            "OR \"CodRegional\" NOT IN (SELECT \"Cod da Regional\" FROM \"Regionais\") "
            "OR \"CODRegião\" NOT IN (SELECT \"Código\" FROM \"Região\")",
            "SELECT count(*) FROM \"Municípios\" WHERE \"Regional\" NOT IN (SELECT \"Cod da Regional\" FROM \"Regionais\")",
            "SELECT count(*) FROM \"FISCAL\" WHERE \"CIDADE\" NOT IN (SELECT \"CodCid\" FROM \"Municípios\")",
            "SELECT count(*) FROM \"Entidades Fiscalizadas\" WHERE \"FISCAL A\" NOT IN (SELECT \"NOME\" FROM \"FISCAL\") "
            "OR (\"FISCAL B\" IS NOT NULL AND \"FISCAL B\" NOT IN (SELECT \"NOME\" FROM \"FISCAL\"))",
            // A case's child rows are not older than the case.
            "SELECT count(*) FROM \"Clan_Fiscalização\" f JOIN \"Cadastro de Clandestinas\" k ON k.\"Pasta\" = f.\"Pasta\" "
            "WHERE f.\"Data de Fiscalização\" < k.\"Data de Abertura\"",
        };
        for (const QString& q : dangling)
            QVERIFY2(number(db, q) == 0, qPrintable(q));
    }

    // Folder numbers: N/YYYY, unique, 1..n within each year, and the auto-number
    // order is the order of creation (so the next number follows the last case).
    void folderNumbers()
    {
        DemoOptions o;
        o.cases = 600;
        o.childrenPerCase = 1;
        const QString db = build(QStringLiteral("folders.db"), o);
        QVERIFY(!db.isEmpty());
        // 600 distinct Pasta values for 600 cases, so no folder number repeats.
        QCOMPARE(number(db, QStringLiteral("SELECT count(DISTINCT \"Pasta\") FROM \"Cadastro de Clandestinas\"")), qint64(600));
        // Each Pasta is a number with no leading zero, a slash and four digits, and those digits
        // are the year of the case's opening date.
        QCOMPARE(number(db, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Pasta\" NOT GLOB "
                                           "'[1-9]*/[0-9][0-9][0-9][0-9]' OR substr(\"Pasta\", -4) <> "
                                           "strftime('%Y', \"Data de Abertura\")")),
                 qint64(0));
        // CAST of text such as 12/2005 to INTEGER keeps the leading 12. For each year, the group
        // gives the count and the lowest and highest number.
        const test::SqliteRun years = sqlite(
            db, QStringLiteral("SELECT substr(\"Pasta\", -4), count(*), min(CAST(\"Pasta\" AS INTEGER)), "
                               "max(CAST(\"Pasta\" AS INTEGER)) FROM \"Cadastro de Clandestinas\" GROUP BY 1"));
        QVERIFY(years.ok());
        // The 600 cases must reach every year from 2003 to 2026, which makes 24 groups.
        QCOMPARE(years.lines().size(), 2026 - 2003 + 1);
        for (const QString& line : years.lines()) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // With distinct numbers, a minimum of 1 and a maximum equal to the count mean the
            // numbers are exactly 1 to the count.
            QCOMPARE(f[2], QStringLiteral("1"));
            QCOMPARE(f[3], f[1]);
        }
        // In Contador order, dates never go back and numbers run on.
        const test::SqliteRun order = sqlite(
            db, QStringLiteral("SELECT \"Pasta\", \"Data de Abertura\" FROM \"Cadastro de Clandestinas\" ORDER BY \"Contador\""));
        QVERIFY(order.ok());
        QString lastDate;
        int lastYear = 0, lastNumber = 0;
        for (const QString& line : order.lines()) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // ISO date text sorts as the dates do, so a text comparison checks date order.
            QVERIFY(f[1] >= lastDate);
            const int year = f[0].section(QLatin1Char('/'), 1).toInt();
            const int n = f[0].section(QLatin1Char('/'), 0, 0).toInt();
            // A case follows its predecessor's number in the same year and restarts at 1 in a new
            // year: after 7/2004 comes 8/2004 or 1/2005.
            QCOMPARE(n, year == lastYear ? lastNumber + 1 : 1);
            lastDate = f[1];
            lastYear = year;
            lastNumber = n;
        }
        // The last case in Contador order falls in 2026.
        QCOMPARE(lastYear, 2026);
    }

    // The same options give the same rows; another seed gives others.
    void deterministic()
    {
        DemoOptions o;
        o.cases = 120;
        o.childrenPerCase = 4;
        const QString a = build(QStringLiteral("a.db"), o);
        const QString b = build(QStringLiteral("b.db"), o);
        // Only the seed changes for c.db, so any difference comes from the seed.
        o.seed += 1;
        const QString c = build(QStringLiteral("c.db"), o);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
        const auto dump = [](const QString& db) {
            const test::SqliteRun r = sqlite(db, QStringLiteral(".dump"));
            return QCryptographicHash::hash(r.out.toUtf8(), QCryptographicHash::Sha256);
        };
        QCOMPARE(dump(a), dump(b));
        QVERIFY(dump(a) != dump(c));
    }

    // Values as the windows expect them.
    void valuesReadAsReal()
    {
        DemoOptions o;
        o.cases = 200;
        const QString db = build(QStringLiteral("values.db"), o);
        QVERIFY(!db.isEmpty());
        // Each query counts the rows that break an expected value form; every count must be 0.
        const QStringList zero = {
            // Dates are stored as ISO text (the layer's form).
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Data de Abertura\" NOT GLOB "
            "'[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]'",
            "SELECT count(*) FROM \"Denúncias_Radar_Pendentes\" WHERE \"Hora\" NOT GLOB "
            "'[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'",
            // Values the program cuts on insert fit the cut.
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE length(\"Emissora\") > 25 "
            "OR length(\"Freq/Canal\") > 5 OR length(\"Movimentado Para\") > 30 OR length(\"Pasta\") > 15",
            // Yes/No are 0 or 1.
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Ação Judicial\" NOT IN (0, 1) "
            "OR \"Deslacre\" NOT IN (0, 1)",
            "SELECT count(*) FROM \"DENÚNCIAS\" WHERE \"UNIDADE\" NOT IN ('KHz', 'MHz', 'GHz') "
            "OR \"PRIORIDADE\" NOT IN ('ALTA', 'NORMAL', 'BAIXA')",
            // Pending complaint numbers identify a row.
            "SELECT count(*) - count(DISTINCT \"Número da Denúncia\") FROM \"Denúncias_Radar_Pendentes\"",
            // A sealed case carries a seal number.
            "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Deslacre\" = 1 AND \"Nº de Lacre\" = '000000'",
        };
        for (const QString& q : zero)
            QVERIFY2(number(db, q) == 0, qPrintable(q));
        // The default regional and region rows stay first.
        QCOMPARE(sqlite(db, QStringLiteral("SELECT \"Regional\" FROM \"Regionais\" WHERE \"Cod da Regional\" = 1")).out.trimmed(),
                 QStringLiteral("Não Definido"));
        // The row for BELO HORIZONTE must appear exactly once.
        QVERIFY(number(db, QStringLiteral("SELECT count(*) FROM \"Região\" WHERE \"Cidade\" = 'BELO HORIZONTE'")) == 1);
        // Some entities of 2007 for the inspected-entities window's first view.
        QVERIFY(number(db, QStringLiteral("SELECT count(*) FROM \"Entidades Fiscalizadas\" WHERE \"Data\" LIKE '2007%'")) > 0);
    }

    void badOptions_data()
    {
        QTest::addColumn<int>("cases");
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("firstYear");
        QTest::addColumn<int>("lastYear");
        QTest::newRow("negative cases") << -1 << 3 << 2003 << 2026;
        QTest::newRow("negative children") << 10 << -2 << 2003 << 2026;
        QTest::newRow("years reversed") << 10 << 3 << 2026 << 2003;
        // 50000 cases within a single year must be refused.
        QTest::newRow("too many for one year") << 50000 << 0 << 2026 << 2026;
    }
    void badOptions()
    {
        QFETCH(int, cases);
        QFETCH(int, children);
        QFETCH(int, firstYear);
        QFETCH(int, lastYear);
        DemoOptions o;
        o.cases = cases;
        o.childrenPerCase = children;
        o.firstYear = firstYear;
        o.lastYear = lastYear;
        // checkOptions returns a non-empty message for each bad set of options.
        QVERIFY(!DemoOffice::checkOptions(o).isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("bad.db"));
        sql::OpenOptions open;
        open.create = true;
        sql::Status s;
        auto db = sql::Database::open(path, open, &s);
        QVERIFY(db);
        // fill, given the same options, must fail too and give a message.
        const sql::Status r = DemoOffice::fill(*db, o);
        QVERIFY(!r);
        QVERIFY(!r.message().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDemoOffice)
#include "tst_demooffice.moc"
