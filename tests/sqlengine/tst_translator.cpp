// The dialect translator: statement in -> statement out, and statement run
// against a small database -> rows out.

#include "Fixture.h"

#include "sqlengine/Database.h"
#include "sqlengine/Translator.h"
#include "tests/support/TestBackend.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ulvex::sql;

namespace {

// Builds a Params list from "name=value" strings, splitting each entry at its first '=' only, so
// "a=b=c" gives name "a" and value "b=c". Every value goes in as text; tests that need a number
// parameter build Params directly. An entry with no '=' gets index -1, and Qt's left(-1) and
// mid(0) both return the whole string, so name and value are the same text.
Params toParams(const QStringList& list)
{
    Params p;
    for (const QString& kv : list) {
        // indexOf returns qsizetype; the cast keeps eq an int for left() and mid().
        const int eq = int(kv.indexOf(QLatin1Char('=')));
        // Entries are appended in list order, so the parameters keep the order the data row gives
        // them.
        p.append({kv.left(eq), kv.mid(eq + 1)});
    }
    return p;
}

// Report statement with three named parameters, :Resultado, :Datai and :Dataf. Its WHERE clause
// mixes bracketed names, the ! qualifier and redundant parentheses, and the ON and WHERE both
// compare Pasta. The translation rows and the row rows both use it, so it is checked for its exact
// translated text and for the rows it returns.
const char* kQRel =
    "SELECT Clan_Fiscalização.Pasta, Clan_Fiscalização.[Data de Fiscalização], Clan_Fiscalização.Resultado, "
    "[Cadastro de Clandestinas].Emissora, [Cadastro de Clandestinas].Endereço, [Cadastro de Clandestinas].Bairro, "
    "[Cadastro de Clandestinas].Cidade, [Cadastro de Clandestinas].Cep, [Cadastro de Clandestinas].[Nº de Lacre], "
    "[Cadastro de Clandestinas].Critérios, [Cadastro de Clandestinas].[Freq/Canal], [Cadastro de Clandestinas].Potência\n"
    "FROM [Cadastro de Clandestinas] INNER JOIN Clan_Fiscalização ON [Cadastro de Clandestinas].Pasta = Clan_Fiscalização.Pasta\n"
    "WHERE (([Clan_Fiscalização]![Pasta]=[Cadastro de Clandestinas]![Pasta] And [Clan_Fiscalização]![Resultado]=:Resultado) "
    "And [Clan_Fiscalização]![Data de Fiscalização]>=:Datai And [Clan_Fiscalização]![Data de Fiscalização]<=:Dataf  )\n"
    "ORDER BY Clan_Fiscalização.[Data de Fiscalização];\n";

} // namespace

// Qt Test class whose private slots run in declaration order, each *_data slot filling the table
// its partner reads with QFETCH. Most slots share one database built in initTestCase, so a test
// that writes to it must undo its changes or leave them harmless for the slots after it.
// accessControlStatements is the exception and opens its own database for each data row.
class TranslatorTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot. If it fails, m_db stays empty and no later slot has a
    // database.
    void initTestCase();
    void translation_data();
    void translation();
    void serverTranslation_data();
    void serverTranslation();
    void rows_data();
    void rows();
    void malformed_data();
    void malformed();
    // Not data driven: it creates two tables, checks them and drops them again on the shared
    // database.
    void identifiersKeepAccentsApart();
    void resultColumnNames_data();
    void resultColumnNames();
    void accessControlStatements_data();
    void accessControlStatements();
    void integerColumns_data();
    void integerColumns();
    void numberParameters_data();
    void numberParameters();
    void functionArguments_data();
    void functionArguments();
    void engineMessages_data();
    void engineMessages();
    void limits_data();
    void limits();

private:
    // Holds the directory of the shared database. Its files are removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first: the database is closed before its directory
    // is deleted.
    std::unique_ptr<Database> m_db;
};

void TranslatorTest::initTestCase()
{
    // A temporary directory that could not be created makes the whole case fail here, before any
    // database path is built from it.
    QVERIFY(m_dir.isValid());
    // fixture::create builds and fills the shared database whose catalog and rows every
    // translation and row expectation below depends on.
    m_db = fixture::create(ulvex::test::databaseLocation(m_dir.path(), QStringLiteral("main.db")));
    QVERIFY(m_db);
}

void TranslatorTest::translation_data()
{
    // Each row holds the source statement, its parameters as "name=value" strings and the exact
    // embedded-dialect text the translator must produce.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    // Every child query binds its one :pasta parameter to the same folder value.
    const QStringList pasta{QStringLiteral("pasta=1/2006")};

    // The child queries of the data module.
    QTest::newRow("QNova_D")
        << QStringLiteral("SELECT [Clan_Novas Denúncias].[ID], [Clan_Novas Denúncias].[Data de Nova Denúncia], "
                          "[Clan_Novas Denúncias].[Data Ofício de Finalização],[Clan_Novas Denúncias].[Nun Ofício]\n"
                          "FROM [Clan_Novas Denúncias]\nWHERE (([Clan_Novas Denúncias]![Pasta]=:pasta))\n"
                          "ORDER BY [Clan_Novas Denúncias].[Data de Nova Denúncia];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Novas Denúncias\".\"ID\", \"Clan_Novas Denúncias\".\"Data de Nova Denúncia\", "
                          "\"Clan_Novas Denúncias\".\"Data Ofício de Finalização\", \"Clan_Novas Denúncias\".\"Nun Ofício\" "
                          "FROM \"Clan_Novas Denúncias\" WHERE ((\"Clan_Novas Denúncias\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Novas Denúncias\".\"Data de Nova Denúncia\"");
    // This table name differs from the next row's only by an acute versus a grave accent. The
    // translations keep each spelling, and the rows test later checks that the two stay separate
    // tables.
    QTest::newRow("QEmissora")
        << QStringLiteral("SELECT [Clan_Ofícios á Emissora].[Data Ofício à Emissora], [Clan_Ofícios á Emissora].[Nun Ofício]\n"
                          "FROM [Clan_Ofícios á Emissora]\nWHERE (([Clan_Ofícios á Emissora]![Pasta]=:pasta))\n"
                          "ORDER BY [Clan_Ofícios á Emissora].[Data Ofício à Emissora];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Ofícios á Emissora\".\"Data Ofício à Emissora\", \"Clan_Ofícios á Emissora\".\"Nun Ofício\" "
                          "FROM \"Clan_Ofícios á Emissora\" WHERE ((\"Clan_Ofícios á Emissora\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Ofícios á Emissora\".\"Data Ofício à Emissora\"");
    // Grave-accent twin of the previous row. It must not resolve to the acute-accent table.
    QTest::newRow("QOFDPF")
        << QStringLiteral("SELECT [Clan_Ofícios à DPF].[Data Ofício DPF], [Clan_Ofícios à DPF].[Nun Ofício]\n"
                          "FROM [Clan_Ofícios à DPF]\nWHERE (([Clan_Ofícios à DPF]![Pasta]=:pasta))\n"
                          "ORDER BY [Clan_Ofícios à DPF].[Data Ofício DPF];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Ofícios à DPF\".\"Data Ofício DPF\", \"Clan_Ofícios à DPF\".\"Nun Ofício\" "
                          "FROM \"Clan_Ofícios à DPF\" WHERE ((\"Clan_Ofícios à DPF\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Ofícios à DPF\".\"Data Ofício DPF\"");
    // Same shape as the other child queries. Brackets become double quotes, the ! qualifier
    // becomes '.', :pasta becomes ?1, and text equality gains COLLATE NOCASE.
    QTest::newRow("QReclama")
        << QStringLiteral("SELECT [Clan_Ofícios ao Reclamante].[Data Ofício ao Reclamante], [Clan_Ofícios ao Reclamante].[Nun Ofício]\n"
                          "FROM [Clan_Ofícios ao Reclamante]\nWHERE (([Clan_Ofícios ao Reclamante]![Pasta]=:pasta))\n"
                          "ORDER BY [Clan_Ofícios ao Reclamante].[Data Ofício ao Reclamante];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Ofícios ao Reclamante\".\"Data Ofício ao Reclamante\", \"Clan_Ofícios ao Reclamante\".\"Nun Ofício\" "
                          "FROM \"Clan_Ofícios ao Reclamante\" WHERE ((\"Clan_Ofícios ao Reclamante\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Ofícios ao Reclamante\".\"Data Ofício ao Reclamante\"");
    // The source has a lower-case "order by", a bare accented table name and a trailing ';'. The
    // output has upper-case keywords, every name quoted and the ';' and newlines gone.
    QTest::newRow("QFiscal")
        << QStringLiteral("SELECT Clan_Fiscalização.[Data de Fiscalização], Clan_Fiscalização.Resultado\n"
                          "FROM Clan_Fiscalização\nWHERE (([Clan_Fiscalização]![Pasta]=:pasta)) "
                          "order by Clan_Fiscalização.[Data de Fiscalização];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Fiscalização\".\"Data de Fiscalização\", \"Clan_Fiscalização\".\"Resultado\" "
                          "FROM \"Clan_Fiscalização\" WHERE ((\"Clan_Fiscalização\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Fiscalização\".\"Data de Fiscalização\"");
    // A bare table name after FROM is quoted like a bracketed one, and the newline inside the
    // column list becomes a single space after the comma.
    QTest::newRow("QRepresenta")
        << QStringLiteral("SELECT [Clan_Representação].[Data Representação], [Clan_Representação].[Nun Ofício],\n"
                          "[Clan_Representação].[Pasta] FROM Clan_Representação\nWHERE (([Clan_Representação]![Pasta]=:pasta))\n"
                          "ORDER BY Clan_Representação.[Data Representação];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Representação\".\"Data Representação\", \"Clan_Representação\".\"Nun Ofício\", "
                          "\"Clan_Representação\".\"Pasta\" FROM \"Clan_Representação\" "
                          "WHERE ((\"Clan_Representação\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Representação\".\"Data Representação\"");
    // A bare column name such as Situação is quoted too. The Pasta condition gets the same NOCASE
    // treatment as the other child queries.
    QTest::newRow("QVistoPre")
        << QStringLiteral("SELECT [Clan_Vistorias Prévias].[Data da Vistoria Prévia], [Clan_Vistorias Prévias].Situação\n"
                          "FROM [Clan_Vistorias Prévias]\nWHERE (([Clan_Vistorias Prévias]![Pasta]=:pasta))\n"
                          "ORDER BY [Clan_Vistorias Prévias].[Data da Vistoria Prévia];")
        << pasta
        << QStringLiteral("SELECT \"Clan_Vistorias Prévias\".\"Data da Vistoria Prévia\", \"Clan_Vistorias Prévias\".\"Situação\" "
                          "FROM \"Clan_Vistorias Prévias\" WHERE ((\"Clan_Vistorias Prévias\".\"Pasta\" COLLATE NOCASE = ?1)) "
                          "ORDER BY \"Clan_Vistorias Prévias\".\"Data da Vistoria Prévia\"");

    // The outcome list; a parameter with an accented letter compares through the
    // connection's own collation, a plain one through the index-friendly NOCASE.
    const QString qrelOut = QStringLiteral(
        "SELECT \"Clan_Fiscalização\".\"Pasta\", \"Clan_Fiscalização\".\"Data de Fiscalização\", \"Clan_Fiscalização\".\"Resultado\", "
        "\"Cadastro de Clandestinas\".\"Emissora\", \"Cadastro de Clandestinas\".\"Endereço\", \"Cadastro de Clandestinas\".\"Bairro\", "
        "\"Cadastro de Clandestinas\".\"Cidade\", \"Cadastro de Clandestinas\".\"Cep\", \"Cadastro de Clandestinas\".\"Nº de Lacre\", "
        "\"Cadastro de Clandestinas\".\"Critérios\", \"Cadastro de Clandestinas\".\"Freq/Canal\", \"Cadastro de Clandestinas\".\"Potência\" "
        "FROM \"Cadastro de Clandestinas\" INNER JOIN \"Clan_Fiscalização\" ON \"Cadastro de Clandestinas\".\"Pasta\" COLLATE NOCASE = \"Clan_Fiscalização\".\"Pasta\" "
        "WHERE ((\"Clan_Fiscalização\".\"Pasta\" COLLATE NOCASE = \"Cadastro de Clandestinas\".\"Pasta\" AND \"Clan_Fiscalização\".\"Resultado\" COLLATE %1 = ?1) "
        "AND \"Clan_Fiscalização\".\"Data de Fiscalização\" >= ?2 AND \"Clan_Fiscalização\".\"Data de Fiscalização\" <= ?3) "
        "ORDER BY \"Clan_Fiscalização\".\"Data de Fiscalização\"");
    // "LACRADO" has only plain letters, so the Resultado comparison uses NOCASE. The two dates are
    // bound as ?2 and ?3 with no COLLATE clause, and the text-to-text Pasta comparisons in ON and
    // WHERE always take NOCASE.
    QTest::newRow("QRel plain")
        << QString::fromUtf8(kQRel) << QStringList{"Resultado=LACRADO", "Datai=01/01/1998", "Dataf=31/12/2007"}
        << qrelOut.arg(QLatin1String("NOCASE"));
    // Same statement, but the value contains Ã, so %1 becomes ulvex_ci. The collation is chosen
    // from the bound value, not from the statement text.
    QTest::newRow("QRel accented")
        << QString::fromUtf8(kQRel) << QStringList{"Resultado=NÃO LOCALIZADO", "Datai=01/01/1998", "Dataf=31/12/2007"}
        << qrelOut.arg(QLatin1String("ulvex_ci"));

    // Search terms.
    QTest::newRow("Procura_Registros one column")
        << QStringLiteral("Select DISTINCT * from [Cadastro de Clandestinas] Where ([Movimentado Para] Like '%joão%') ")
        << QStringList()
        << QStringLiteral("SELECT DISTINCT * FROM \"Cadastro de Clandestinas\" WHERE (\"Movimentado Para\" LIKE '%joão%')");
    // Each bracketed column is quoted, Like becomes LIKE and the doubled spaces between the OR
    // terms collapse to one. LIKE gets no COLLATE clause, unlike '='.
    QTest::newRow("Procura_Registros todos")
        << QStringLiteral("Select DISTINCT * from [Municípios] Where ([CodCid] Like '%sa%')  or ([Município] Like '%sa%')  or "
                          "([Localidade] Like '%sa%') ")
        << QStringList()
        << QStringLiteral("SELECT DISTINCT * FROM \"Municípios\" WHERE (\"CodCid\" LIKE '%sa%') OR (\"Município\" LIKE '%sa%') "
                          "OR (\"Localidade\" LIKE '%sa%')");
    // The double-quoted "%r%dio%" is a string here and comes out single-quoted. Text '=' gains
    // COLLATE NOCASE, the redundant parentheses around the qualified column stay, and the missing
    // space before ORDER BY is supplied.
    QTest::newRow("search CadCla")
        << QStringLiteral("select * from [Cadastro de Clandestinas] where  [Nº de Lacre] = '123' and "
                          "([Cadastro de Clandestinas].Emissora) LIKE \"%r%dio%\"ORDER BY [Cadastro de Clandestinas].Contador")
        << QStringList()
        << QStringLiteral("SELECT * FROM \"Cadastro de Clandestinas\" WHERE \"Nº de Lacre\" COLLATE NOCASE = '123' AND "
                          "(\"Cadastro de Clandestinas\".\"Emissora\") LIKE '%r%dio%' ORDER BY \"Cadastro de Clandestinas\".\"Contador\"");
    // Column names are written in the catalog's spelling, not the statement's: [Observação] comes
    // out as "OBSERVAÇÃO". The row relies on the fixture having stored these two columns in upper
    // case.
    QTest::newRow("search EF, case of column names")
        << QStringLiteral("select * from [Entidades Fiscalizadas] where ([Entidades Fiscalizadas].[Observação]) LIKE \"%obs%\" "
                          "and ([Entidades Fiscalizadas].[Nome da Entidade]) LIKE \"%ação%\"ORDER BY [Entidades Fiscalizadas].Código")
        << QStringList()
        << QStringLiteral("SELECT * FROM \"Entidades Fiscalizadas\" WHERE (\"Entidades Fiscalizadas\".\"OBSERVAÇÃO\") LIKE '%obs%' "
                          "AND (\"Entidades Fiscalizadas\".\"NOME DA ENTIDADE\") LIKE '%ação%' ORDER BY \"Entidades Fiscalizadas\".\"Código\"");
    // [entidades Fiscalizadas] resolves to "Entidades Fiscalizadas". Data is a date column, so
    // LIKE wraps it in ulvex_datetext, and ORDER BY on the date gets no sort collation.
    QTest::newRow("year of entities: LIKE on a date")
        << QStringLiteral("Select * from [entidades Fiscalizadas] where ([Entidades Fiscalizadas].Data Like '%2007%') Order by Data")
        << QStringList()
        << QStringLiteral("SELECT * FROM \"Entidades Fiscalizadas\" WHERE (ulvex_datetext(\"Entidades Fiscalizadas\".\"Data\") LIKE '%2007%') "
                          "ORDER BY \"Data\"");
    // Catalog spelling again: CÓDIGO is written "Código" and [nome da entidade] "NOME DA
    // ENTIDADE", so names are matched case-insensitively, including accented letters. ORDER BY on
    // a text column gains COLLATE ulvex_sort before DESC.
    QTest::newRow("CÓDIGO for Código, ORDER BY text")
        << QStringLiteral("select CÓDIGO, [nome da entidade] from [ENTIDADES FISCALIZADAS] order by [NOME DA ENTIDADE] desc")
        << QStringList()
        << QStringLiteral("SELECT \"Código\", \"NOME DA ENTIDADE\" FROM \"Entidades Fiscalizadas\" "
                          "ORDER BY \"NOME DA ENTIDADE\" COLLATE ulvex_sort DESC");

    // Writing statements of the registry.
    QTest::newRow("update inspection date")
        << QStringLiteral("UPDATE [Clan_Fiscalização]SET [Data de Fiscalização] = '05/03/2006', Resultado = 'LACRADO' "
                          "WHERE [Clan_Fiscalização].pasta = \"12/2006\" and [Clan_Fiscalização].[Data de Fiscalização] = #04/10/2006#")
        << QStringList()
        << QStringLiteral("UPDATE \"Clan_Fiscalização\" SET \"Data de Fiscalização\" = '2006-03-05', \"Resultado\" = 'LACRADO' "
                          "WHERE \"Clan_Fiscalização\".\"Pasta\" COLLATE NOCASE = '12/2006' AND "
                          "\"Clan_Fiscalização\".\"Data de Fiscalização\" = '2006-04-10'");
    // Upper-case table and column names resolve to the catalog's spelling. The text 'Fulano
    // 01/02/2008' stays as written because Movimentado Para is not a date column, and CONTADOR = 5
    // gets no COLLATE because it is an integer.
    QTest::newRow("update moved-to, upper-case names")
        << QStringLiteral("UPDATE [CADASTRO DE CLANDESTINAS] SET  [Movimentado para] = 'Fulano 01/02/2008' WHERE CONTADOR = 5")
        << QStringList()
        << QStringLiteral("UPDATE \"Cadastro de Clandestinas\" SET \"Movimentado Para\" = 'Fulano 01/02/2008' WHERE \"Contador\" = 5");
    // A quoted '3' assigned to an integer column becomes the bare number 3.
    QTest::newRow("city code repair: text into an integer")
        << QStringLiteral("UPDATE [Cadastro de Clandestinas] SET CodCid = '3' WHERE  [Cadastro de Clandestinas].Contador = 4")
        << QStringList()
        << QStringLiteral("UPDATE \"Cadastro de Clandestinas\" SET \"CodCid\" = 3 WHERE \"Cadastro de Clandestinas\".\"Contador\" = 4");
    // Column types drive the literals. The date '25/12/2007' is read day/month/year and becomes
    // ISO '2007-12-25', the Yes/No texts '1' and '0' become 1 and 0, and '-1' for Situacao becomes
    // -1. A Yes/No comparison with -1, seen in a later row, becomes 1 instead.
    QTest::newRow("case insert, Yes/No as '1'/'0', day/month/year")
        << QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], [Ação Judicial], Deslacre, Situacao) "
                          "VALUES('3/2007', '25/12/2007', '1', '0', '-1')")
        << QStringList()
        << QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (\"Pasta\", \"Data de Abertura\", \"Ação Judicial\", \"Deslacre\", \"Situacao\") "
                          "VALUES ('3/2007', '2007-12-25', 1, 0, -1)");
    // "Delete * from" loses the '*'. :pCampo becomes ?1, with no COLLATE because CodCid is an
    // integer.
    QTest::newRow("Delete * From with parameter")
        << QStringLiteral("Delete * from [Municípios] Where CodCid= :pCampo ") << QStringList{"pCampo=3"}
        << QStringLiteral("DELETE FROM \"Municípios\" WHERE \"CodCid\" = ?1");
    // A DELETE with no WHERE still translates. Only the '*' is dropped.
    QTest::newRow("Delete * From, no condition")
        << QStringLiteral("Delete * From [Clan_Resultado]") << QStringList()
        << QStringLiteral("DELETE FROM \"Clan_Resultado\"");

    // Access-control statements, on tables the layer creates.
    QTest::newRow("users table")
        << QStringLiteral("Create Table UCTabUsers( UCIdUser int, UCUserName varchar(30), UCLogin varchar(30), UCPassword varchar(30), "
                          "UCEmail varchar(150), UCPrivileged int, UCTypeRec char(1), UCProfile int, UCKey varchar(255) )")
        << QStringList()
        << QStringLiteral("CREATE TABLE \"UCTabUsers\" (\"UCIdUser\" INTEGER CONSTRAINT \"range:UCIdUser\" CHECK(\"UCIdUser\" IS NULL OR (typeof(\"UCIdUser\")='integer' AND \"UCIdUser\" BETWEEN -2147483648 AND 2147483647)), "
                          "\"UCUserName\" VARCHAR(30) COLLATE NOCASE CONSTRAINT \"width:UCUserName\" CHECK(length(\"UCUserName\")<=30), "
                          "\"UCLogin\" VARCHAR(30) COLLATE NOCASE CONSTRAINT \"width:UCLogin\" CHECK(length(\"UCLogin\")<=30), "
                          "\"UCPassword\" VARCHAR(30) COLLATE NOCASE CONSTRAINT \"width:UCPassword\" CHECK(length(\"UCPassword\")<=30), "
                          "\"UCEmail\" VARCHAR(150) COLLATE NOCASE CONSTRAINT \"width:UCEmail\" CHECK(length(\"UCEmail\")<=150), "
                          "\"UCPrivileged\" INTEGER CONSTRAINT \"range:UCPrivileged\" CHECK(\"UCPrivileged\" IS NULL OR (typeof(\"UCPrivileged\")='integer' AND \"UCPrivileged\" BETWEEN -2147483648 AND 2147483647)), "
                          "\"UCTypeRec\" VARCHAR(1) COLLATE NOCASE CONSTRAINT \"width:UCTypeRec\" CHECK(length(\"UCTypeRec\")<=1), "
                          "\"UCProfile\" INTEGER CONSTRAINT \"range:UCProfile\" CHECK(\"UCProfile\" IS NULL OR (typeof(\"UCProfile\")='integer' AND \"UCProfile\" BETWEEN -2147483648 AND 2147483647)), "
                          "\"UCKey\" VARCHAR(255) COLLATE NOCASE CONSTRAINT \"width:UCKey\" CHECK(length(\"UCKey\")<=255))");
    // Each int becomes INTEGER with a CHECK named "range:<column>" that allows NULL or a true
    // integer in the 32-bit range. Each varchar(n) becomes VARCHAR(n) COLLATE NOCASE with a
    // "width:<column>" length check. The users-table row above also turns char(1) into VARCHAR(1).
    QTest::newRow("log table")
        << QStringLiteral("Create Table UCLog ( IdUser int ,MSG varchar(250), Data varchar(14), Nivel Int)") << QStringList()
        << QStringLiteral("CREATE TABLE \"UCLog\" (\"IdUser\" INTEGER CONSTRAINT \"range:IdUser\" CHECK(\"IdUser\" IS NULL OR (typeof(\"IdUser\")='integer' AND \"IdUser\" BETWEEN -2147483648 AND 2147483647)), "
                          "\"MSG\" VARCHAR(250) COLLATE NOCASE CONSTRAINT \"width:MSG\" CHECK(length(\"MSG\")<=250), "
                          "\"Data\" VARCHAR(14) COLLATE NOCASE CONSTRAINT \"width:Data\" CHECK(length(\"Data\")<=14), \"Nivel\" INTEGER CONSTRAINT \"range:Nivel\" CHECK(\"Nivel\" IS NULL OR (typeof(\"Nivel\")='integer' AND \"Nivel\" BETWEEN -2147483648 AND 2147483647)))");
    // Names are resolved to catalog spelling ([PASTA] to "Pasta", contador to "Contador"), DESC is
    // kept, and the trailing WITH IGNORE NULL clause does not appear in the output.
    QTest::newRow("CREATE INDEX passes through")
        << QStringLiteral("CREATE UNIQUE INDEX PastaIdx ON [cadastro de clandestinas] ([PASTA] DESC, contador) WITH IGNORE NULL")
        << QStringList()
        << QStringLiteral("CREATE UNIQUE INDEX \"PastaIdx\" ON \"Cadastro de Clandestinas\" (\"Pasta\" DESC, \"Contador\")");

    // Dialect features.
    QTest::newRow("double-quoted strings and empty strings")
        << QStringLiteral("select * from Clan_Resultado where Resultado = \"it's\" or Resultado = \"\" or Resultado = '' or Resultado = 'a\"\"b'")
        << QStringList()
        << QStringLiteral("SELECT * FROM \"Clan_Resultado\" WHERE \"Resultado\" COLLATE NOCASE = 'it''s' OR \"Resultado\" COLLATE NOCASE = '' "
                          "OR \"Resultado\" COLLATE NOCASE = '' OR \"Resultado\" COLLATE NOCASE = 'a\"\"b'");
    // #12/31/2007 23:00# is read month/day/year and gains seconds: '2007-12-31 23:00:00'. The ISO
    // literal #2008-01-01# comes out unchanged.
    QTest::newRow("date literal with time, ISO literal")
        << QStringLiteral("select Data from [Entidades Fiscalizadas] where Data between #12/31/2007 23:00# and #2008-01-01#")
        << QStringList()
        << QStringLiteral("SELECT \"Data\" FROM \"Entidades Fiscalizadas\" WHERE \"Data\" BETWEEN '2007-12-31 23:00:00' AND '2008-01-01'");
    // On Yes/No columns True, -1 and '1' all become 1, and the lower-case [ação judicial] resolves
    // to "Ação Judicial".
    QTest::newRow("Yes/No: True, -1, '1'")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Ação Judicial] = True and Deslacre <> -1 and [ação judicial] = '1'")
        << QStringList()
        << QStringLiteral("SELECT \"Pasta\" FROM \"Cadastro de Clandestinas\" WHERE \"Ação Judicial\" = 1 AND \"Deslacre\" <> 1 AND \"Ação Judicial\" = 1");
    // '&' becomes '||', with each column operand wrapped in coalesce(x,'') so a Null reads as
    // empty text, while the literal ' - ' is left bare. Nz becomes coalesce and IIf becomes CASE.
    // Unnamed result expressions get Expr1000, Expr1001 in order, and the aliased one keeps T.
    QTest::newRow("& concatenation, Nz, IIf")
        << QStringLiteral("select Pasta & ' - ' & [Movimentado Para] as T, Nz([Movimentado Para], 'nada'), "
                          "IIf([Ação Judicial] = True, 'sim', 'não') from [Cadastro de Clandestinas]")
        << QStringList()
        << QStringLiteral("SELECT (coalesce(\"Pasta\",'') || ' - ' || coalesce(\"Movimentado Para\",'')) AS \"T\", "
                          "coalesce(\"Movimentado Para\", 'nada') AS \"Expr1000\", "
                          "(CASE WHEN \"Ação Judicial\" = 1 THEN 'sim' ELSE 'não' END) AS \"Expr1001\" "
                          "FROM \"Cadastro de Clandestinas\"");
    // UCase, LCase, Left, Right and Mid map to ulvex_ functions, while Trim and Len map to the
    // built-in trim and length. The seven unnamed results are numbered Expr1000 to Expr1006.
    QTest::newRow("text functions")
        << QStringLiteral("select UCase(Emissora), lcase(Emissora), Trim(Cidade), Len(Cidade), Left(Pasta, 1), Right(Pasta, 4), "
                          "Mid(Pasta, 3, 2) from [Cadastro de Clandestinas]")
        << QStringList()
        << QStringLiteral("SELECT ulvex_upper(\"Emissora\") AS \"Expr1000\", ulvex_lower(\"Emissora\") AS \"Expr1001\", "
                          "trim(\"Cidade\") AS \"Expr1002\", length(\"Cidade\") AS \"Expr1003\", "
                          "ulvex_left(\"Pasta\", 1) AS \"Expr1004\", ulvex_right(\"Pasta\", 4) AS \"Expr1005\", "
                          "ulvex_mid(\"Pasta\", 3, 2) AS \"Expr1006\" FROM \"Cadastro de Clandestinas\"");
    // Year, Month and Day become CAST(strftime(...) AS INTEGER) with %Y, %m and %d. Now() becomes
    // local datetime and Date() local date. Aliases are added only in the select list, so the
    // WHERE expressions stay unnamed.
    QTest::newRow("date functions, Max, Count")
        << QStringLiteral("select Year([Data de Abertura]), Month([Data de Abertura]), Day([Data de Abertura]), Max(Contador), "
                          "Count(*) from [Cadastro de Clandestinas] where [Data de Abertura] <= Now() and Year(Date()) > 2000")
        << QStringList()
        << QStringLiteral("SELECT CAST(strftime('%Y', \"Data de Abertura\") AS INTEGER) AS \"Expr1000\", "
                          "CAST(strftime('%m', \"Data de Abertura\") AS INTEGER) AS \"Expr1001\", "
                          "CAST(strftime('%d', \"Data de Abertura\") AS INTEGER) AS \"Expr1002\", max(\"Contador\") AS \"Expr1003\", "
                          "count(*) AS \"Expr1004\" FROM \"Cadastro de Clandestinas\" "
                          "WHERE \"Data de Abertura\" <= datetime('now', 'localtime') AND "
                          "CAST(strftime('%Y', date('now', 'localtime')) AS INTEGER) > 2000");
    // TOP 2 becomes a trailing LIMIT 2 after ORDER BY, and DISTINCT stays in front of the '*'.
    // Contador is an integer, so its ORDER BY has no collation.
    QTest::newRow("TOP, DISTINCT *")
        << QStringLiteral("select distinct top 2 * from [Cadastro de Clandestinas] order by Contador desc;")
        << QStringList()
        << QStringLiteral("SELECT DISTINCT * FROM \"Cadastro de Clandestinas\" ORDER BY \"Contador\" DESC LIMIT 2");
    // Table aliases are quoted like names. ORDER BY Cidade names the alias of a text column, so it
    // still gains COLLATE ulvex_sort, and the integer ON comparison gets no COLLATE.
    QTest::newRow("LEFT OUTER JOIN and aliases")
        << QStringLiteral("select c.Pasta, m.[Município] as Cidade from [Cadastro de Clandestinas] c LEFT OUTER JOIN Municípios AS m "
                          "ON c.CodCid = m.CodCid order by Cidade")
        << QStringList()
        << QStringLiteral("SELECT \"c\".\"Pasta\", \"m\".\"Município\" AS \"Cidade\" FROM \"Cadastro de Clandestinas\" \"c\" "
                          "LEFT OUTER JOIN \"Municípios\" AS \"m\" ON \"c\".\"CodCid\" = \"m\".\"CodCid\" ORDER BY \"Cidade\" COLLATE ulvex_sort");
    // The ! qualifiers become '.', and a comma join is kept as a comma join.
    QTest::newRow("comma join with ! qualifiers")
        << QStringLiteral("SELECT [Cadastro de Clandestinas].Pasta, Municípios.Município FROM Municípios, [Cadastro de Clandestinas] "
                          "WHERE [Municípios]![CodCid]=[Cadastro de Clandestinas]![CodCid]")
        << QStringList()
        << QStringLiteral("SELECT \"Cadastro de Clandestinas\".\"Pasta\", \"Municípios\".\"Município\" FROM \"Municípios\", "
                          "\"Cadastro de Clandestinas\" WHERE \"Municípios\".\"CodCid\" = \"Cadastro de Clandestinas\".\"CodCid\"");
    // On a text column the COLLATE NOCASE goes before IN so it covers the whole list. On a date
    // column each listed text is converted day/month/year, so '10/04/2006' becomes '2006-04-10'.
    QTest::newRow("IN list on text and on dates")
        << QStringLiteral("select * from Clan_Fiscalização where Resultado in ('lacrado', 'Apreendida') and [Data de Fiscalização] "
                          "not in ('10/04/2006')")
        << QStringList()
        << QStringLiteral("SELECT * FROM \"Clan_Fiscalização\" WHERE \"Resultado\" COLLATE NOCASE IN ('lacrado', 'Apreendida') AND "
                          "\"Data de Fiscalização\" NOT IN ('2006-04-10')");
    // In an INSERT ... SELECT, both the target column list and the inner SELECT are translated.
    // LIKE keeps its pattern and gets no collation.
    QTest::newRow("INSERT ... SELECT")
        << QStringLiteral("insert into [Clan_Resultado] (Codigo, Resultado) select Contador, Emissora from [Cadastro de Clandestinas] "
                          "where Cidade like 's%'")
        << QStringList()
        << QStringLiteral("INSERT INTO \"Clan_Resultado\" (\"Codigo\", \"Resultado\") SELECT \"Contador\", \"Emissora\" "
                          "FROM \"Cadastro de Clandestinas\" WHERE \"Cidade\" LIKE 's%'");
    // Count becomes count in both the select list and HAVING. ORDER BY on the alias N comes out
    // with COLLATE ulvex_sort DESC.
    QTest::newRow("GROUP BY, HAVING, Count")
        << QStringLiteral("select Resultado, Count(*) as N from Clan_Fiscalização group by Resultado having Count(*) > 1 order by N desc")
        << QStringList()
        << QStringLiteral("SELECT \"Resultado\", count(*) AS \"N\" FROM \"Clan_Fiscalização\" GROUP BY \"Resultado\" "
                          "HAVING count(*) > 1 ORDER BY \"N\" COLLATE ulvex_sort DESC");
    // Date minus a number uses ulvex_datesub, date plus a number uses ulvex_dateadd, and date
    // minus date uses ulvex_datediff. Each call is wrapped in its own parentheses, so it keeps its
    // place among the comparison operators.
    QTest::newRow("date arithmetic counts days")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Data de Abertura] >= Now() - 30 "
                          "and [Data de Abertura] + 1 < Date() and Date() - [Data de Abertura] > 2")
        << QStringList()
        << QStringLiteral("SELECT \"Pasta\" FROM \"Cadastro de Clandestinas\" WHERE \"Data de Abertura\" >= "
                          "(ulvex_datesub(datetime('now', 'localtime'), 30)) AND (ulvex_dateadd(\"Data de Abertura\", 1)) < "
                          "date('now', 'localtime') AND (ulvex_datediff(date('now', 'localtime'), \"Data de Abertura\")) > 2");
    // The table and the alias come out quoted, while the column inside max is written as given,
    // unquoted.
    QTest::newRow("user-table statements")
        << QStringLiteral("Select Max(UCIdUser) as IdUser from UCTabUsers") << QStringList()
        << QStringLiteral("SELECT max(UCIdUser) AS \"IdUser\" FROM \"UCTabUsers\"");
}

// Tests only the translator, with no execution. It reads the shared database's catalog, and its
// text must equal the expected string character for character.
void TranslatorTest::translation()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    // The embedded engine's text, whichever backend the suite runs on.
    Translation t;
    // Params are passed as well as the catalog because the chosen collation can depend on a bound
    // value, as the two QRel rows show.
    const Status st = translate(statement, toParams(params), CatalogIndex(m_db->catalog()), &t, Dialect::Sqlite);
    // On failure the translator's message becomes the test's failure text.
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(t.sql, expected);
}

void TranslatorTest::serverTranslation_data()
{
    // Same three columns as translation_data, but the expected text is the server dialect's.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    // The server dialect numbers parameters $1, $2 and so on. Text equality takes the column's
    // ulvex_ci collation even for a plain value, where the embedded dialect would use NOCASE.
    QTest::newRow("folder look-up: the column's collation, $n slots")
        << QStringLiteral("SELECT Emissora FROM [Cadastro de Clandestinas] WHERE Pasta = :pasta")
        << QStringList{"pasta=1/2006"}
        << QStringLiteral("SELECT \"Emissora\" FROM \"Cadastro de Clandestinas\" WHERE \"Pasta\" COLLATE ulvex_ci = $1");
    // LIKE lowers both sides with ulvex_lower, compares them under the "C" collation and sets
    // ESCAPE '' so no character in the pattern acts as an escape.
    QTest::newRow("LIKE folded, no escape character")
        << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Emissora Like '%águas%'") << QStringList()
        << QStringLiteral("SELECT \"Pasta\" FROM \"Cadastro de Clandestinas\" WHERE ulvex_lower(\"Emissora\") COLLATE \"C\" "
                          "LIKE ulvex_lower('%águas%') ESCAPE ''");
    // A text key is sorted through ulvex_sortkey under "C". NULLS LAST on DESC and NULLS FIRST on
    // the ascending integer key both place Null as the lowest value.
    QTest::newRow("ORDER BY text: the sort key, Null first")
        << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] ORDER BY Emissora DESC, Contador") << QStringList()
        << QStringLiteral("SELECT \"Pasta\" FROM \"Cadastro de Clandestinas\" ORDER BY ulvex_sortkey(\"Emissora\") "
                          "COLLATE \"C\" DESC NULLS LAST, \"Contador\" NULLS FIRST");
    // Yes/No values, whether '1' or True, become the boolean TRUE instead of 1.
    QTest::newRow("Yes/No as true and false")
        << QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Deslacre = '1' WHERE [Ação Judicial] = True")
        << QStringList()
        << QStringLiteral("UPDATE \"Cadastro de Clandestinas\" SET \"Deslacre\" = TRUE WHERE \"Ação Judicial\" = TRUE");
    // An INSERT into Municípios gains RETURNING "CodCid", so the server reports the auto-number it
    // assigned.
    QTest::newRow("insert tells the auto-number")
        << QStringLiteral("INSERT INTO Municípios (Município) VALUES ('Bauru')") << QStringList()
        << QStringLiteral("INSERT INTO \"Municípios\" (\"Município\") VALUES ('Bauru') RETURNING \"CodCid\"");
    // Before '||', a number is cast to text and a date goes through ulvex_datetext. Both are then
    // wrapped in coalesce, as in the embedded dialect.
    QTest::newRow("& with a number and a date")
        << QStringLiteral("SELECT CodCid & '-' & [Data de Abertura] FROM [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("SELECT (coalesce(CAST(\"CodCid\" AS text),'') || '-' || coalesce(ulvex_datetext(\"Data de Abertura\"),'')) "
                          "AS \"Expr1000\" FROM \"Cadastro de Clandestinas\"");
    // Year becomes extract(year ...) on the value cast to timestamp, then cast to integer.
    QTest::newRow("year of a date")
        << QStringLiteral("SELECT Year([Data de Abertura]) FROM [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("SELECT CAST(extract(year FROM CAST(\"Data de Abertura\" AS timestamp)) AS integer) AS \"Expr1000\" "
                          "FROM \"Cadastro de Clandestinas\"");
    // Four type mappings in one table. COUNTER with the PrimaryKey constraint becomes an identity
    // integer primary key on the column itself, TEXT(20) becomes text COLLATE ulvex_ci with a
    // char_length check, YESNO becomes boolean DEFAULT FALSE, and DATETIME becomes timestamp(0).
    QTest::newRow("text width and key on the server")
        << QStringLiteral("CREATE TABLE Tipos (Id COUNTER, Nome TEXT(20), Ativo YESNO, Quando DATETIME, "
                          "CONSTRAINT PrimaryKey PRIMARY KEY (Id))")
        << QStringList()
        << QStringLiteral("CREATE TABLE \"Tipos\" (\"Id\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                          "\"Nome\" text COLLATE ulvex_ci CONSTRAINT \"width:Nome\" CHECK(char_length(\"Nome\")<=20), "
                          "\"Ativo\" boolean DEFAULT FALSE, \"Quando\" timestamp(0))");
}

void TranslatorTest::serverTranslation()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    Translation t;
    // Same check as translation, with Dialect::PostgreSql chosen explicitly whichever backend the
    // suite runs on.
    const Status st = translate(statement, toParams(params), CatalogIndex(m_db->catalog()), &t, Dialect::PostgreSql);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(t.sql, expected);
}

void TranslatorTest::rows_data()
{
    // The expected column lists one entry per result row in order, with values joined by '|'. A
    // Null or empty value shows as nothing between the bars, and dates read back as dd/mm/yyyy.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("expected");

    // Only the two LACRADO inspections dated in 2007 are returned, ordered by inspection date.
    // Empty fields stand for the columns the fixture leaves blank.
    QTest::newRow("QRel LACRADO in 2007")
        << QString::fromUtf8(kQRel) << QStringList{"Resultado=LACRADO", "Datai=01/01/2007", "Dataf=31/12/2007"}
        << QStringList{"2/2006|01/02/2007|LACRADO|belo som|||Campinas||456|||", "2/2007|20/06/2007|LACRADO|Ágape|||Santos|||||"};
    // The lower-case "não localizado" matches the stored "NÃO LOCALIZADO", so the ulvex_ci path
    // ignores case on Ã. The end date 02/02/2007 equals the row's date, and the row is still
    // included.
    QTest::newRow("QRel with a lower-case accented outcome")
        << QString::fromUtf8(kQRel) << QStringList{"Resultado=não localizado", "Datai=01/01/1998", "Dataf=02/02/2007"}
        << QStringList{"1/2007|02/02/2007|NÃO LOCALIZADO|JOÃO FM|||são paulo|||||"};
    // Datai and Dataf equal the two rows' dates exactly. Both rows come back, so >= and <= include
    // the ends of the period.
    QTest::newRow("QRel: both ends of the period included")
        << QString::fromUtf8(kQRel) << QStringList{"Resultado=lacrado", "Datai=10/04/2006", "Dataf=01/02/2007"}
        << QStringList{"1/2006|10/04/2006|LACRADO|Rádio Águas|||São Paulo||123|1||",
                       "2/2006|01/02/2007|LACRADO|belo som|||Campinas||456|||"};
    // The rows are ordered by Data de Nova Denúncia, which puts ID 2 (1 February) before ID 1 (1
    // March). This shows the dates are compared as dates, not as dd/mm text.
    QTest::newRow("QNova_D")
        << QStringLiteral("SELECT [Clan_Novas Denúncias].[ID], [Clan_Novas Denúncias].[Data de Nova Denúncia], "
                          "[Clan_Novas Denúncias].[Data Ofício de Finalização],[Clan_Novas Denúncias].[Nun Ofício] "
                          "FROM [Clan_Novas Denúncias] WHERE (([Clan_Novas Denúncias]![Pasta]=:pasta)) "
                          "ORDER BY [Clan_Novas Denúncias].[Data de Nova Denúncia];")
        << QStringList{"pasta=1/2006"} << QStringList{"2|01/02/2006|15/03/2006|", "1|01/03/2006||10/2006"};
    // Each branch of the UNION ALL reads its own table, so the acute and grave spellings return
    // different rows.
    QTest::newRow("acute and grave tables kept apart")
        << QStringLiteral("select [Nun Ofício] from [Clan_Ofícios á Emissora] union all select [Nun Ofício] from [Clan_Ofícios à DPF]")
        << QStringList() << QStringList{"E-1", "D-1"};
    // 'joão fm' matches JOÃO FM and 'BELO SOM' matches belo som, but 'agape' does not match Ágape,
    // so only two folders come back, in Contador order.
    QTest::newRow("text equality ignores case, not accents")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where Emissora = 'joão fm' or Emissora = 'BELO SOM' "
                          "or Emissora = 'agape' order by Contador")
        << QStringList() << QStringList{"2/2006", "1/2007"};
    // The upper-case parameter 'SÃO PAULO' matches both stored spellings of the city, which gives
    // two rows.
    QTest::newRow("text parameter equality ignores case")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where Cidade = :c order by Contador")
        << QStringList{"c=SÃO PAULO"} << QStringList{"1/2006", "1/2007"};
    // The pattern '%joão%' finds the stored text even if its case differs, including the case of
    // ã.
    QTest::newRow("LIKE ignores case for every letter")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Movimentado Para] Like '%joão%'")
        << QStringList() << QStringList{"1/2006"};
    // '%joao%' without the accent finds nothing, so an empty list is expected.
    QTest::newRow("LIKE keeps accents apart")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Movimentado Para] Like '%joao%'")
        << QStringList() << QStringList();
    // '_' stands for exactly one character, so here it matches the accented Á.
    QTest::newRow("LIKE with _ on an accented letter")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where Emissora Like '_gape'")
        << QStringList() << QStringList{"2/2007"};
    // The '%' between r and dio spans the accented á in 'Rádio'.
    QTest::newRow("search pattern with wildcards for accents")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where ([Cadastro de Clandestinas].Emissora) LIKE \"%r%dio%\"")
        << QStringList() << QStringList{"1/2006"};
    // Because the date column is matched through its text form, '%2007%' finds the entities dated
    // in 2007.
    QTest::newRow("LIKE on a date matches dd/mm/yyyy")
        << QStringLiteral("Select [NOME DA ENTIDADE] from [Entidades Fiscalizadas] where ([Entidades Fiscalizadas].Data Like '%2007%') Order by Data")
        << QStringList() << QStringList{"Rádio Ação", "ÚLTIMA FM"};
    // '01/02/%' matches only if the text starts with the day and then the month.
    QTest::newRow("LIKE on a date: day and month")
        << QStringLiteral("Select [NOME DA ENTIDADE] from [Entidades Fiscalizadas] where Data Like '01/02/%'")
        << QStringList() << QStringList{"RADIO X"};
    // Ordering folds both case and accents, so Ágape sorts among the a's and belo som comes before
    // JOÃO FM. A plain binary comparison would put upper-case and accented letters elsewhere.
    QTest::newRow("ORDER BY sorts accented letters with their base letter")
        << QStringLiteral("select Emissora from [Cadastro de Clandestinas] order by Emissora")
        << QStringList() << QStringList{"Ágape", "belo som", "JOÃO FM", "Rádio Águas"};
    // ORDER BY 1 refers to the first result column. DESC gives exactly the reverse of the previous
    // row.
    QTest::newRow("ORDER BY a column number")
        << QStringLiteral("select Emissora from [Cadastro de Clandestinas] order by 1 desc")
        << QStringList() << QStringList{"Rádio Águas", "JOÃO FM", "belo som", "Ágape"};
    // Stored Yes/No values read back as 1 or 0, and the rows are ordered by folder text.
    QTest::newRow("Yes/No written '1' reads back as 1")
        << QStringLiteral("select Pasta, [Ação Judicial], Deslacre from [Cadastro de Clandestinas] where [Ação Judicial] = True order by Pasta")
        << QStringList() << QStringList{"1/2006|1|0", "2/2007|1|1"};
    // -1 compared with a Yes/No column means true, and '0' means false. Only 2/2006 is true for
    // Deslacre and false for Ação Judicial.
    QTest::newRow("Yes/No compared with -1 and '0'")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where Deslacre = -1 and [Ação Judicial] = '0'")
        << QStringList() << QStringList{"2/2006"};
    // #3/6/2006# is 6 March 2006, month first, and 2/2006 opened that day, so it is included by
    // >=.
    QTest::newRow("date literal is month/day/year")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Data de Abertura] >= #3/6/2006# order by Contador")
        << QStringList() << QStringList{"2/2006", "1/2007", "2/2007"};
    // A text parameter is read day first, so '06/03/2006' is the same 6 March and finds 2/2006.
    QTest::newRow("date text parameter is day/month/year")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Data de Abertura] = :d")
        << QStringList{"d=06/03/2006"} << QStringList{"2/2006"};
    // A time later that day is greater than the bare date, and the value reads back with its time
    // of day.
    QTest::newRow("date with time of day reads back with it")
        << QStringLiteral("select Data from [Entidades Fiscalizadas] where Data > #12/31/2007#")
        << QStringList() << QStringList{"31/12/2007 23:10:00"};
    // A column that holds only a time of day reads back as hh:mm:ss.
    QTest::newRow("time of day alone")
        << QStringLiteral("select Hora from DENÚNCIAS") << QStringList() << QStringList{"14:30:00"};
    // Contador 3 has no Movimentado Para, so '&' gives "1/2007-" instead of Null.
    QTest::newRow("& reads Null as empty text")
        << QStringLiteral("select Pasta & '-' & [Movimentado Para] from [Cadastro de Clandestinas] where Contador = 3")
        << QStringList() << QStringList{"1/2007-"};
    // Upper- and lower-casing also apply to Á and á.
    QTest::newRow("UCase and LCase on accented letters")
        << QStringLiteral("select UCase(Emissora), LCase(Emissora) from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{"RÁDIO ÁGUAS|rádio águas"};
    // For 'Rádio Águas' (11 characters), Left 5 is 'Rádio', Right 5 is 'Águas' and Mid(7, 3)
    // starts at the 7th character, counting from 1, giving 'Águ'. Trim removes the spaces at both
    // ends only.
    QTest::newRow("Trim, Len, Left, Right, Mid")
        << QStringLiteral("select Trim('  a b  '), Len(Emissora), Left(Emissora, 5), Right(Emissora, 5), Mid(Emissora, 7, 3) "
                          "from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{"a b|11|Rádio|Águas|Águ"};
    // InStr ignores case and counts from 1: 'ÁGUAS' is found at 7 in 'Rádio Águas'. Text that is
    // not found gives 0.
    QTest::newRow("InStr ignores case")
        << QStringLiteral("select InStr(Emissora, 'ÁGUAS'), InStr(Emissora, 'x') from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{"7|0"};
    // Right with length 0 returns empty text rather than Null or an error.
    QTest::newRow("Right with zero length")
        << QStringLiteral("select Right(Pasta, 0) from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{""};
    // IIf takes a Yes/No column directly as its condition. Nz replaces the Null of Contador 3 with
    // 'ninguém'.
    QTest::newRow("IIf, Nz")
        << QStringLiteral("select IIf(Deslacre, 'sim', 'não'), Nz([Movimentado Para], 'ninguém') from [Cadastro de Clandestinas] "
                          "where Contador in (2, 3) order by Contador")
        << QStringList() << QStringList{"sim|maria", "não|ninguém"};
    // Contador 4 opened on 15/06/2007. The parts come back as plain integers without leading
    // zeros.
    QTest::newRow("Year, Month, Day of a date")
        << QStringLiteral("select Year([Data de Abertura]), Month([Data de Abertura]), Day([Data de Abertura]) "
                          "from [Cadastro de Clandestinas] where Contador = 4")
        << QStringList() << QStringList{"2007|6|15"};
    // Max keeps the date type, so it reads as dd/mm/yyyy. Count(*) counts the fixture's four
    // folders.
    QTest::newRow("Max of a date reads as a date, Count")
        << QStringLiteral("select Max([Data de Abertura]), Count(*) from [Cadastro de Clandestinas]")
        << QStringList() << QStringList{"15/06/2007|4"};
    // Max over Contador, 1 to 4, gives 4 under the alias.
    QTest::newRow("Max with an alias")
        << QStringLiteral("Select Max(Contador) as IdUser from [Cadastro de Clandestinas]")
        << QStringList() << QStringList{"4"};
    // TOP 2 with Contador descending returns Contador 4 and 3.
    QTest::newRow("TOP")
        << QStringLiteral("select top 2 Pasta from [Cadastro de Clandestinas] order by Contador desc")
        << QStringList() << QStringList{"2/2007", "1/2007"};
    // Contador 1 opened on 05/03/2006. Adding 1 gives 06/03, subtracting 1 gives 04/03, and 2 +
    // date gives 07/03. Subtracting 1 March gives 4 days, and 6 March 18:00 minus 5 March 00:00
    // gives 1.75 days.
    QTest::newRow("date plus and minus days, date minus date")
        << QStringLiteral("select [Data de Abertura] + 1, [Data de Abertura] - 1, 2 + [Data de Abertura], "
                          "[Data de Abertura] - #3/1/2006#, #3/6/2006 18:00# - [Data de Abertura] "
                          "from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{"06/03/2006|04/03/2006|07/03/2006|4|1.75"};
    // 0.5 of a day is 12 hours. 28 Feb 2006 + 1 is 1 March because 2006 is not a leap year, 1 Jan
    // 2007 - 1 is 31 Dec 2006, and 3 Nov 2018 + 1 is 4 Nov.
    QTest::newRow("fractions of a day are hours; month and year ends")
        << QStringLiteral("select #3/5/2006# + 0.5, #2/28/2006# + 1, #1/1/2007# - 1, #11/3/2018# + 1")
        << QStringList() << QStringList{"05/03/2006 12:00:00|01/03/2006|31/12/2006|04/11/2018"};
    // #6/16/2007# - 1 is 15 June 2007, the date of 2/2007, which >= includes. Adding 30 days to
    // the earliest date, 05/03/2006, gives a date in April, so the second branch matches nothing.
    QTest::newRow("date arithmetic in a condition")
        << QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Data de Abertura] >= #6/16/2007# - 1 "
                          "or [Data de Abertura] + 30 < #3/10/2006# order by Contador")
        << QStringList() << QStringList{"2/2007"};
    // 36500 days back from today and one day ahead of now together cover all four opening dates.
    QTest::newRow("date arithmetic against today")
        << QStringLiteral("select Count(*) from [Cadastro de Clandestinas] where [Data de Abertura] > Date() - 36500 "
                          "and [Data de Abertura] < Now() + 1")
        << QStringList() << QStringList{"4"};
    // '+' binds tighter than '&', so the day is added first and the moved date is joined as
    // dd/mm/yyyy text.
    QTest::newRow("a moved date in a text")
        << QStringLiteral("select Pasta & ' ' & [Data de Abertura] + 1 from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList() << QStringList{"1/2006 06/03/2006"};
    // A Null date plus 1, and a Null date minus another date, both stay Null and read as empty.
    QTest::newRow("a missing date stays missing")
        << QStringLiteral("select [Data Ofício de Finalização] + 1, [Data Ofício de Finalização] - [Data de Nova Denúncia] "
                          "from [Clan_Novas Denúncias] where ID = 1")
        << QStringList() << QStringList{"|"};
    // The text parameter '10' counts as ten days: 05/03/2006 + 10 = 15/03/2006.
    QTest::newRow("number of days as a parameter")
        << QStringLiteral("select [Data de Abertura] + :n from [Cadastro de Clandestinas] where Contador = 1")
        << QStringList{"n=10"} << QStringList{"15/03/2006"};
    // DISTINCT * over Clan_Resultado returns its two rows in Codigo order.
    QTest::newRow("DISTINCT *")
        << QStringLiteral("SELECT DISTINCT * FROM Clan_Resultado order by Codigo")
        << QStringList() << QStringList{"1|LACRADO", "2|NÃO LOCALIZADO"};
    // The join condition is also repeated in WHERE with ! qualifiers. Contador 2 to 4 each match
    // one city.
    QTest::newRow("INNER JOIN with ! in the condition")
        << QStringLiteral("SELECT [Cadastro de Clandestinas].Pasta, [Cadastro de Clandestinas].Emissora, Municípios.Município "
                          "FROM Municípios INNER JOIN [Cadastro de Clandestinas] ON Municípios.CodCid = [Cadastro de Clandestinas].CodCid "
                          "WHERE (([Cadastro de Clandestinas]![Contador]>=2 And [Cadastro de Clandestinas]![Contador]<=4 "
                          "And [Municípios]![CodCid]=[Cadastro de Clandestinas]![CodCid])) order by [Cadastro de Clandestinas].Contador")
        << QStringList() << QStringList{"2/2006|belo som|Campinas", "1/2007|JOÃO FM|São Paulo", "2/2007|Ágape|Santos"};
    // Campinas, CodCid 2, is excluded by the WHERE. Santos has no 'apreendida' inspection, so its
    // Resultado is empty. São Paulo has one folder with an APREENDIDA inspection and one without,
    // and the lower-case 'apreendida' matches it.
    QTest::newRow("LEFT OUTER JOIN keeps unmatched rows")
        << QStringLiteral("select m.Município, f.Resultado from Municípios m left outer join [Cadastro de Clandestinas] c on "
                          "m.CodCid = c.CodCid left outer join Clan_Fiscalização f on f.Pasta = c.Pasta and f.Resultado = 'apreendida' "
                          "where m.CodCid <> 2 order by m.Município, c.Pasta")
        << QStringList() << QStringList{"Santos|", "São Paulo|APREENDIDA", "São Paulo|"};
    // The comma join with 'santos' in lower case finds the Santos folder.
    QTest::newRow("comma join")
        << QStringLiteral("select c.Pasta, m.Município from [Cadastro de Clandestinas] c, Municípios m where c.CodCid = m.CodCid "
                          "and m.Município = 'santos'")
        << QStringList() << QStringList{"2/2007|Santos"};
    // 'f-100' matches F-100 regardless of case, and "%AÇÃO%" matches 'Rádio Ação', so LIKE also
    // ignores case on accented letters. '*' returns every column in table order, including the
    // time.
    QTest::newRow("search of the complaints window")
        << QStringLiteral("select * from [DENÚNCIAS] where  [ID] = 'f-100' and ([Denúncias].[Nome]) LIKE \"%AÇÃO%\"")
        << QStringList() << QStringList{"1|P1|05/05/2007|F-100|7|Rádio Ação|14:30:00"};
    // Ties on the count, both 1, are broken by Resultado, so APREENDIDA comes before NÃO
    // LOCALIZADO.
    QTest::newRow("GROUP BY with Count, ordered by the count")
        << QStringLiteral("select Resultado, Count(*) as N from Clan_Fiscalização group by Resultado order by N desc, Resultado")
        << QStringList() << QStringList{"LACRADO|3", "APREENDIDA|1", "NÃO LOCALIZADO|1"};
    // The upper-case parameter CAMPINAS matches the stored 'Campinas', and '*' returns all five
    // city columns.
    QTest::newRow("Busca_Campo style")
        << QStringLiteral("Select * from [Municípios] Where Município = :pCampo ") << QStringList{"pCampo=CAMPINAS"}
        << QStringList{"2|Campinas|Interior|2|"};
}

void TranslatorTest::rows()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, params);
    QFETCH(QStringList, expected);
    ResultSet rs;
    // Goes through the whole Database path, translation and execution together, against the shared
    // database's current rows.
    const Status st = m_db->query(statement, toParams(params), &rs);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(fixture::rowsText(rs), expected);
}

void TranslatorTest::numberParameters_data()
{
    // Each row passes one parameter :c as a QVariant of a specific numeric type instead of as
    // text.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("expected");
    // In "Contador + 0 < :c" no column sits directly opposite :c, so its kind has to come from the
    // value itself. Contador runs from 1 to 4.
    const QString sum = QStringLiteral("select count(*) from [Cadastro de Clandestinas] where Contador + 0 < :c");
    // 2 as qint64: only Contador 1 is below it.
    QTest::newRow("64-bit integer in arithmetic") << sum << QVariant(qint64(2)) << QStringList{"1"};
    // 3 as int: Contador 1 and 2.
    QTest::newRow("integer in arithmetic") << sum << QVariant(int(3)) << QStringList{"2"};
    // 2.5 stays a fraction, not truncated to 2 or rounded to 3, so Contador 1 and 2 are counted.
    QTest::newRow("double in arithmetic") << sum << QVariant(2.5) << QStringList{"2"};
    // Compared directly with the integer column, 2 again counts only Contador 1.
    QTest::newRow("integer met by a column")
        << QStringLiteral("select count(*) from [Cadastro de Clandestinas] where Contador < :c") << QVariant(qint64(2))
        << QStringList{"1"};
    // With no column in the expression at all, 21 * 2 gives 42. The WHERE only makes the query
    // return a single row.
    QTest::newRow("computed with a literal") << QStringLiteral("select :c * 2 from Clan_Resultado where Codigo = 1")
                                             << QVariant(qint64(21)) << QStringList{"42"};
}

void TranslatorTest::numberParameters()
{
    // Numbers given as numbers keep their kind where no column tells it.
    QFETCH(QString, statement);
    QFETCH(QVariant, value);
    QFETCH(QStringList, expected);
    ResultSet rs;
    // Builds Params directly because toParams would turn the number into text.
    const Status st = m_db->query(statement, Params{{QStringLiteral("c"), value}}, &rs);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(fixture::rowsText(rs), expected);
}

void TranslatorTest::malformed_data()
{
    // messagePart only needs to appear somewhere in the message, so the wording around it can
    // change without breaking a row.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("messagePart");

    // A null QString and a statement of nothing but ';' and spaces are expected to give the same
    // message.
    QTest::newRow("empty") << QString() << QStringList() << QStringLiteral("vazia");
    QTest::newRow("only ;") << QStringLiteral(" ; ") << QStringList() << QStringLiteral("vazia");
    // Text that starts with no statement keyword is refused.
    QTest::newRow("not a statement") << QStringLiteral("hello world") << QStringList() << QStringLiteral("esperava SELECT");
    // Unbalanced parentheses are reported in both directions, one row for a missing ')' and one
    // for an extra ')'.
    QTest::newRow("open parenthesis") << QStringLiteral("select * from Clan_Resultado where (Codigo = 1")
                                      << QStringList() << QStringLiteral("sem fechamento");
    QTest::newRow("closing parenthesis") << QStringLiteral("select * from Clan_Resultado where Codigo = 1)")
                                         << QStringList() << QStringLiteral("sem abertura");
    // An unterminated quote and an unclosed '[' each have their own message.
    QTest::newRow("open string") << QStringLiteral("select * from Clan_Resultado where Resultado = 'abc")
                                 << QStringList() << QStringLiteral("aspas");
    QTest::newRow("open bracket") << QStringLiteral("select * from [Clan_Resultado") << QStringList()
                                  << QStringLiteral("colchetes");
    // Anything after the first ';' is refused, so no second statement runs.
    QTest::newRow("two statements") << QStringLiteral("select * from Clan_Resultado; drop table Clan_Resultado")
                                    << QStringList() << QStringLiteral("após o fim");
    // A named parameter with no value given is refused, and the message includes the parameter's
    // name with its ':'.
    QTest::newRow("parameter without value") << QStringLiteral("select * from Clan_Resultado where Codigo = :x")
                                             << QStringList() << QStringLiteral(":x");
    // Month 13 and day 45 make the # literal invalid.
    QTest::newRow("bad date literal") << QStringLiteral("select * from Clan_Fiscalização where [Data de Fiscalização] = #13/45/2006#")
                                      << QStringList() << QStringLiteral("Data inválida");
    // A text compared with a date column must convert to a date. The message names the column.
    QTest::newRow("text that is no date") << QStringLiteral("select * from Clan_Fiscalização where [Data de Fiscalização] = 'ontem'")
                                          << QStringList() << QStringLiteral("Data de Fiscalização");
    // A day-32 parameter for a date comparison is refused as well.
    QTest::newRow("date parameter that is no date")
        << QStringLiteral("select * from Clan_Fiscalização where [Data de Fiscalização] >= :Datai")
        << QStringList{"Datai=32/01/2006"} << QStringLiteral("data válida");
    // An unknown column type in CREATE TABLE is refused, and the message quotes the type word.
    QTest::newRow("unknown type") << QStringLiteral("create table X (a WIDGET)") << QStringList()
                                  << QStringLiteral("WIDGET");
    // Unknown columns and unknown tables get messages that name them.
    QTest::newRow("unknown column reaches the engine")
        << QStringLiteral("select NoSuchColumn from Clan_Resultado") << QStringList() << QStringLiteral("Campo desconhecido: NoSuchColumn");
    QTest::newRow("unknown table") << QStringLiteral("select * from [Sem Tabela]") << QStringList()
                                   << QStringLiteral("Tabela desconhecida: Sem Tabela");
    // A Yes/No column refuses text that is none of the accepted true/false forms, and an integer
    // column refuses text that is not a number.
    QTest::newRow("Yes/No that is not") << QStringLiteral("update [Cadastro de Clandestinas] set Deslacre = 'talvez'")
                                        << QStringList() << QStringLiteral("Sim/Não");
    QTest::newRow("number that is not") << QStringLiteral("update [Cadastro de Clandestinas] set CodCid = 'dois'")
                                        << QStringList() << QStringLiteral("número");
    // An INSERT whose value count differs from its column count is refused.
    QTest::newRow("values and columns differ")
        << QStringLiteral("insert into Clan_Resultado (Codigo, Resultado) values (1)") << QStringList()
        << QStringLiteral("número de valores");
    // A '.' with no name on either side is refused as a qualifier.
    QTest::newRow("stray qualifier") << QStringLiteral("select . from Clan_Resultado") << QStringList()
                                     << QStringLiteral("Qualificador");
    // A date can only take + and -: multiplying it is refused.
    QTest::newRow("date times a number")
        << QStringLiteral("select [Data de Abertura] * 2 from [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("somada ou subtraída");
    // Adding two dates is refused, and so is subtracting a date from a number, each with its own
    // message.
    QTest::newRow("two dates added")
        << QStringLiteral("select [Data de Abertura] + Date() from [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("somar duas datas");
    QTest::newRow("a number minus a date")
        << QStringLiteral("select 1 - [Data de Abertura] from [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("subtrair uma data");
    // A parameter used as a number of days must be numeric.
    QTest::newRow("days that are no number")
        << QStringLiteral("select [Data de Abertura] + :n from [Cadastro de Clandestinas]") << QStringList{"n=muitos"}
        << QStringLiteral("número de dias");
    // Format and DateAdd are refused by name with a distinct message, separate from the
    // unknown-function message used for Foo.
    QTest::newRow("Format is not taken for the engine's own format")
        << QStringLiteral("select Format([Data de Abertura], 'yyyy') from [Cadastro de Clandestinas]") << QStringList()
        << QStringLiteral("A função Format não é aceita");
    QTest::newRow("DateAdd") << QStringLiteral("select DateAdd('d', 1, Now())") << QStringList()
                             << QStringLiteral("A função DateAdd não é aceita");
    QTest::newRow("unknown function") << QStringLiteral("select Foo(1) from Clan_Resultado") << QStringList()
                                      << QStringLiteral("Função desconhecida: Foo");
    // Left called with one argument is refused for its argument count.
    QTest::newRow("wrong number of arguments") << QStringLiteral("select Left(Resultado) from Clan_Resultado")
                                               << QStringList() << QStringLiteral("Número errado de argumentos");
    // TOP ... PERCENT is refused.
    QTest::newRow("TOP PERCENT") << QStringLiteral("select top 5 percent * from Clan_Resultado") << QStringList()
                                 << QStringLiteral("PERCENT");
}

void TranslatorTest::malformed()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, params);
    QFETCH(QString, messagePart);
    ResultSet rs;
    // Goes through Database::query, so errors from translation and from execution both end up in
    // this one Status.
    const Status st = m_db->query(statement, toParams(params), &rs);
    QVERIFY(!st.ok());
    QVERIFY2(st.message().contains(messagePart), qPrintable(st.message()));
    // Whatever the failure, the Status carries the statement exactly as the caller wrote it.
    QCOMPARE(st.statement(), statement);
}

void TranslatorTest::identifiersKeepAccentsApart()
{
    // A table whose name differs from another only by an accent is another table.
    QVERIFY(m_db->execute(QStringLiteral("create table [Ação] (Nome text(10))")).ok());
    // Differs from [Ação] only by accents, so it must create a second table rather than fail as a
    // duplicate.
    QVERIFY(m_db->execute(QStringLiteral("create table [Acao] (Nome text(10))")).ok());
    // AÇÃO in upper case resolves to [Ação] and ACAO resolves to [Acao]. Each table gets one
    // marker row.
    QVERIFY(m_db->execute(QStringLiteral("insert into AÇÃO (nome) values ('com')")).ok());
    QVERIFY(m_db->execute(QStringLiteral("insert into ACAO (nome) values ('sem')")).ok());
    ResultSet rs;
    // [ação] in lower case reads the accented table. rs is then reused, and the test expects the
    // next query to replace its contents.
    QVERIFY(m_db->query(QStringLiteral("select nome from [ação]"), &rs).ok());
    QCOMPARE(fixture::rowsText(rs), QStringList{"com"});
    QVERIFY(m_db->query(QStringLiteral("select nome from acao"), &rs).ok());
    QCOMPARE(fixture::rowsText(rs), QStringList{"sem"});
    // Same name in another case is the same table.
    const Status again = m_db->execute(QStringLiteral("create table [AÇÃO] (x int)"));
    // [AÇÃO] differs from the existing [Ação] only in case, so CREATE must fail.
    QVERIFY(!again.ok());
    // Dropping with mixed case removes the accented table. Both drops leave the shared database as
    // it was for the later slots.
    QVERIFY(m_db->execute(QStringLiteral("drop table [AçÃo]")).ok());
    QVERIFY(m_db->execute(QStringLiteral("drop table ACAO")).ok());
}

void TranslatorTest::resultColumnNames_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    // The bracketed lower-case [município] comes back as the catalog's "Município".
    QTest::newRow("columns keep their names")
        << QStringLiteral("select [município], CodCid from Municípios") << QStringList{"Município", "CodCid"};
    // Only unnamed expressions are numbered, in order: Count 1000, the '&' expression 1001, the
    // aliased one keeps Nome, and Len takes 1002.
    QTest::newRow("expressions are numbered")
        << QStringLiteral("select Count(*), UCase(Município) & '!', Município as Nome, Len(Localidade) from Municípios group by Município, Localidade")
        << QStringList{"Expr1000", "Expr1001", "Nome", "Expr1002"};
    // '*' expands to all five columns of Municípios in catalog order. TOP does not change the
    // names.
    QTest::newRow("star and top")
        << QStringLiteral("select top 1 * from Municípios")
        << QStringList{"CodCid", "Município", "Localidade", "Regional", "Regional DPF"};
}

void TranslatorTest::resultColumnNames()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, names);
    ResultSet rs;
    // Statements without parameters use the overload of query that takes no Params.
    const Status st = m_db->query(statement, &rs);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QStringList got;
    // Collects the names in result order, so the test checks both the names and the column order.
    for (const ColumnInfo& c : rs.columns)
        got << c.name;
    QCOMPARE(got, names);
}

void TranslatorTest::accessControlStatements_data()
{
    // Run in order on a users database; a statement that returns rows is
    // compared with the rows given ("-" for a statement without rows).
    QTest::addColumn<QStringList>("statements");
    // One expected entry per statement, in step: {"-"} means run it with execute and expect no
    // rows, and anything else is the exact row list of a query.
    QTest::addColumn<QList<QStringList>>("expected");

    // The four CREATE TABLE statements every data row starts with.
    const QStringList create = {
        "Create Table UCTabUsers( UCIdUser int, UCUserName varchar(30), UCLogin varchar(30), UCPassword varchar(30), "
        "UCEmail varchar(150), UCPrivileged int, UCTypeRec char(1), UCProfile int, UCKey varchar(255) )",
        "Create Table UCTabRights( UCIdUser int, UCModule varchar(50), UCCompName varchar(50), UCKey varchar(255) )",
        "Create Table UCTabRightsEX( UCIdUser int, UCModule varchar(50), UCCompName varchar(50), UCFormName varchar(50), "
        "UCKey varchar(255) )",
        "Create Table UCLog ( IdUser int ,MSG varchar(250), Data varchar(14), Nivel Int)",
    };
    // One {"-"} per CREATE, so expected starts at the same length as create before each row
    // appends its own part.
    QList<QStringList> none(create.size(), QStringList{"-"});

    // Max over an empty table returns one row holding Null, which reads as {""} and so runs as a
    // query rather than as {"-"}. Login 'admin' finds 'Admin' because the VARCHAR columns compare
    // with NOCASE. Select * lists the columns in table order, with UCTypeRec before UCProfile,
    // whatever order the INSERT used, and UCPrivileged keeps -1 because it is a plain int.
    QTest::newRow("first administrator")
        << create + QStringList{
               "Select Max(UCIdUser) as IdUser from UCTabUsers",
               "Insert into UCTabUsers( UCIdUser, UCUserName, UCLogin, UCPassword, UCEmail, UCPrivileged, UCProfile, "
               "UCTypeRec, UCKey) VALUES(1, 'Admin', 'Admin', 'hJ2Y', 'admin@exemplo.br', -1, 0, 'U', 'k1')",
               "Insert into UCTabRights( UCIdUser, UCModule, UCCompName, UCKey) Values( 1, 'ADOBasic', 'Cidades1', 'x')",
               "INSERT INTO UCTabRightsEX( UCIdUser, UCModule, UCFormName, UCCompName, UCKey) VALUES (1, 'ADOBasic', "
               "'Frm_Cad_Cla', 'B_Del', 'y')",
               "Select UCIdUser as idUser from UCTabUsers where UCLogin = 'admin'",
               "Select * from UCTabUsers Where UCLogin = 'ADMIN' and UCPassword = 'hJ2Y'",
               "SELECT UCPassword FROM UCTabUsers\nINNER JOIN UCTabRights ON UCTabUsers.uciduser = UCTabRights.uciduser\n"
               "WHERE UCTabUsers.UCLogin = 'admin' and  UCTabRights.UCCompName = 'cidades1'",
               "Select  UCIdUser as IdUser, UCModule as Modulo, UCCompName as ObjName, UCKey as UCKey  from UCTabRights tab "
               "Where tab.UCIdUser = 1 and tab.UCModule = 'ADOBasic'",
               "Select  UCIdUser as IdUser, UCModule as Modulo, UCCompName as ObjName, UCKey as UCKey , UCFormName as FormName "
               "from UCTabRightsEX tab1 Where tab1.UCIdUser = 1 and tab1.UCModule = 'ADOBasic'",
           }
        << none + QList<QStringList>{
               {""},
               {"-"},
               {"-"},
               {"-"},
               {"1"},
               {"1|Admin|Admin|hJ2Y|admin@exemplo.br|-1|U|0|k1"},
               {"hJ2Y"},
               {"1|ADOBasic|Cidades1|x"},
               {"1|ADOBasic|B_Del|y|Frm_Cad_Cla"},
           };
    // Starts again from empty tables. Setting UCProfile to Null removes user 3 from profile 2, and
    // the empty password reads back as nothing after the '|'. The DELETE compares the 14-character
    // Data texts with integers, which removes the 2024 entry and keeps the 2023 one, as the final
    // Select MSG shows.
    QTest::newRow("users, profiles and the log")
        << create + QStringList{
               "INSERT INTO UCTabUsers(UCIdUser, UCUserName, UCTypeRec) Values(2,'Fiscais','P')",
               "Insert into UCTabUsers( UCIdUser, UCUserName, UCLogin, UCPassword, UCEmail, UCPrivileged, UCProfile, "
               "UCTypeRec, UCKey) VALUES(3, 'José', 'jose', '', 'j@x', 0, 2, 'U', 'k3')",
               "Update UCTabUsers Set UCUserName = 'José da Silva', UCLogin = 'jose', UCEmail = 'j@x', UCPrivileged = 0, "
               "UCProfile = 2, UCKey = 'k4' where UCIdUser = 3",
               "UPDATE UCTabUsers SET UCUserName = 'Fiscais de campo' WHERE UCIdUser = 2",
               "Select UCIdUser as IdUser from UCTabUsers Where UCTypeRec = 'U' AND UCProfile = 2",
               "Update UCTabUsers Set UCProfile = Null Where UCProfile = 2",
               "Select UCLogin as login, UCPassword as senha from UCTabUsers where UCIdUser = 3",
               "Insert into UCLog( IdUser, MSG, Data, Nivel) Values ( 3, 'Log apagado', '20240315101500', 2)",
               "Insert into UCLog( IdUser, MSG, Data, Nivel) Values ( 3, 'Outro', '20230101000000', 1)",
               "Select UCIdUser as idUser, UCUserName as Nome from UCTabUsers where UCTypeRec  = 'U' order by UCUserName",
               "Delete from UCLog Where (data >=20240101000000) and (Data<=20241231235959 ) and nivel >= 0 and UCLog.idUser = 3",
               "Select MSG from UCLog",
               "Delete from UCTabRights where UCIdUser = 3",
           }
        << none + QList<QStringList>{
               {"-"}, {"-"}, {"-"}, {"-"},
               {"3"},
               {"-"},
               {"jose|"},
               {"-"}, {"-"},
               {"3|José da Silva"},
               {"-"},
               {"Outro"},
               {"-"},
           };
}

void TranslatorTest::accessControlStatements()
{
    QFETCH(QStringList, statements);
    QFETCH(QList<QStringList>, expected);
    // A fresh directory per data row, so each row's CREATE TABLE statements start on an empty
    // database rather than the shared one.
    QTemporaryDir dir;
    OpenOptions o;
    // Without create the open call would not make a new file at the path.
    o.create = true;
    Status st;
    auto db = Database::open(ulvex::test::databaseLocation(dir.path(), QStringLiteral("users.db")), o, &st);
    QVERIFY(db);
    // Guards against a data row whose two lists drifted out of step, before any index is used.
    QCOMPARE(statements.size(), expected.size());
    for (int i = 0; i < statements.size(); ++i) {
        // Turns any two-character backslash-n sequence in a statement into a real newline before
        // running it.
        const QString s = QString(statements.at(i)).replace(QLatin1String("\\n"), QLatin1String("\n"));
        // A {"-"} entry sends the statement to execute. Every other entry, including {""}, goes to
        // query and has its rows compared.
        if (expected.at(i) == QStringList{"-"}) {
            st = db->execute(s);
            // The failing statement is appended to the message, so a failure shows which step of
            // the sequence broke.
            QVERIFY2(st.ok(), qPrintable(st.message() + QLatin1String("\n") + s));
            continue;
        }
        ResultSet rs;
        st = db->query(s, &rs);
        QVERIFY2(st.ok(), qPrintable(st.message() + QLatin1String("\n") + s));
        QCOMPARE(fixture::rowsText(rs), expected.at(i));
    }
}


void TranslatorTest::integerColumns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("params");
    // Each row names the column a refusal message must start with, or is empty when the statement
    // must succeed.
    QTest::addColumn<QString>("refused"); // column named by the message; empty: accepted

    // %1 takes the value to assign to the integer column CodCid, either as a literal, as quoted
    // text or as an expression.
    const QString set = QStringLiteral("UPDATE [Cadastro de Clandestinas] SET CodCid = %1 WHERE Pasta = '1/2006'");
    // The same UPDATE with the value coming from the text parameter :v.
    const QString setP = QStringLiteral("UPDATE [Cadastro de Clandestinas] SET CodCid = :v WHERE Pasta = '1/2006'");
    // 1e300, 1.5, -0.5 and a 20-digit number are all refused: each is either not a whole number or
    // out of range.
    QTest::newRow("literal 1e300") << set.arg(QStringLiteral("1e300")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("literal 1.5") << set.arg(QStringLiteral("1.5")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("literal -0.5") << set.arg(QStringLiteral("-0.5")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("literal 20 digits") << set.arg(QStringLiteral("99999999999999999999")) << QStringList()
                                       << QStringLiteral("CodCid");
    // 2^31 is just above, and -2^31 - 1 just below, the 32-bit range the column allows.
    QTest::newRow("literal 2^31") << set.arg(QStringLiteral("2147483648")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("literal -2^31 - 1") << set.arg(QStringLiteral("-2147483649")) << QStringList()
                                       << QStringLiteral("CodCid");
    // Quoted text gets the same range and whole-number checks as a literal.
    QTest::newRow("text 2^31") << set.arg(QStringLiteral("'2147483648'")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("text 1.5") << set.arg(QStringLiteral("'1.5'")) << QStringList() << QStringLiteral("CodCid");
    QTest::newRow("parameter 2^31") << setP << QStringList{QStringLiteral("v=2147483648")} << QStringLiteral("CodCid");
    QTest::newRow("parameter 1e300") << setP << QStringList{QStringLiteral("v=1e300")} << QStringLiteral("CodCid");
    // "2,5" with a comma is refused like a fraction.
    QTest::newRow("parameter 2,5") << setP << QStringList{QStringLiteral("v=2,5")} << QStringLiteral("CodCid");
    // Here the value only exists once CodCid * 1.5 is computed, yet the row expects the same
    // message start.
    QTest::newRow("expression 1.5 (schema rule)") << set.arg(QStringLiteral("CodCid * 1.5")) << QStringList()
                                                  << QStringLiteral("CodCid");
    // An INSERT is checked too: 1e10 is out of range for Codigo.
    QTest::newRow("insert literal") << QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (1e10, 'x')")
                                    << QStringList() << QStringLiteral("Codigo");
    // From these rows, SHORT allows -32768 to 32767 and BYTE allows 0 to 255. A parameter is
    // checked the same way as a literal.
    QTest::newRow("short column") << QStringLiteral("INSERT INTO Tamanhos (Curto) VALUES (32768)") << QStringList()
                                  << QStringLiteral("Curto");
    QTest::newRow("byte column negative") << QStringLiteral("INSERT INTO Tamanhos (Byte1) VALUES (-1)") << QStringList()
                                          << QStringLiteral("Byte1");
    QTest::newRow("byte column 256 by parameter")
        << QStringLiteral("INSERT INTO Tamanhos (Byte1) VALUES (:v)") << QStringList{QStringLiteral("v=256")}
        << QStringLiteral("Byte1");
    // The exact 32-bit limits pass, the lower one given as text.
    QTest::newRow("largest 32-bit") << set.arg(QStringLiteral("2147483647")) << QStringList() << QString();
    QTest::newRow("smallest 32-bit by text") << set.arg(QStringLiteral("'-2147483648'")) << QStringList() << QString();
    // 3.0 is a whole number, so it is accepted.
    QTest::newRow("whole 3.0") << set.arg(QStringLiteral("3.0")) << QStringList() << QString();
    QTest::newRow("parameter 7") << setP << QStringList{QStringLiteral("v=7")} << QString();
    // The edges of the BYTE and SHORT ranges, plus a BIGINT value beyond 32 bits, all pass
    // together.
    QTest::newRow("byte 255, short -32768")
        << QStringLiteral("INSERT INTO Tamanhos (Byte1, Curto, Longo) VALUES (255, -32768, 9000000000)") << QStringList()
        << QString();
    // The range check applies only to values being written. A comparison with 1e300 is accepted.
    QTest::newRow("a comparison is no assignment")
        << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE CodCid = 1e300") << QStringList() << QString();
}

void TranslatorTest::integerColumns()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, params);
    QFETCH(QString, refused);
    // The shared database keeps Tamanhos once created, so it is made only on the first row that
    // runs. Creating it again would fail as a duplicate.
    if (!m_db->catalog().table(QStringLiteral("Tamanhos")))
        QVERIFY(m_db->execute(QStringLiteral("CREATE TABLE Tamanhos (Byte1 BYTE, Curto SHORT, Longo BIGINT)")));
    // Every row runs inside a write transaction and is rolled back, so accepted updates never
    // change the shared rows other slots read.
    QVERIFY(m_db->beginWrite());
    const Status st = m_db->execute(statement, toParams(params));
    // The rollback comes before any verification, so a failing check does not leave the
    // transaction open for the next row.
    QVERIFY(m_db->rollback());
    if (refused.isEmpty()) {
        QVERIFY2(st.ok(), qPrintable(st.message()));
        return;
    }
    QVERIFY(!st.ok());
    // The refusal text has a fixed start that includes the column name. The allowed range that
    // follows it is not checked.
    QVERIFY2(st.message().startsWith(QStringLiteral("O campo %1 aceita só números inteiros de ").arg(refused)),
             qPrintable(st.message()));
}

void TranslatorTest::functionArguments_data()
{
    QTest::addColumn<QString>("expression");
    // For accepted rows this column is the result value. For refused rows it is the start of the
    // message.
    QTest::addColumn<QString>("expected"); // the value, or the start of the message
    QTest::addColumn<bool>("refused");
    // Mid counts from 1: a start of 0 or below is refused, and so is a negative length. Left and
    // Right refuse a negative length too.
    QTest::newRow("Mid negative start and length") << QStringLiteral("Mid('abc', -1, -1)") << QStringLiteral("A função Mid não aceita início") << true;
    QTest::newRow("Mid start 0") << QStringLiteral("Mid('abc', 0, 1)") << QStringLiteral("A função Mid não aceita início") << true;
    QTest::newRow("Mid negative length") << QStringLiteral("Mid('abc', 2, -1)") << QStringLiteral("A função Mid não aceita comprimento") << true;
    QTest::newRow("Left negative") << QStringLiteral("Left('abc', -1)") << QStringLiteral("A função Left não aceita comprimento") << true;
    QTest::newRow("Right negative") << QStringLiteral("Right('abc', -1)") << QStringLiteral("A função Right não aceita comprimento") << true;
    // Mid without a length returns the rest of the text, counted in characters: 'ação' from 2
    // gives 'ção'.
    QTest::newRow("Mid rest") << QStringLiteral("Mid('ação', 2)") << QStringLiteral("ção") << false;
    QTest::newRow("Mid inside") << QStringLiteral("Mid('abcdef', 2, 3)") << QStringLiteral("bcd") << false;
    // A start past the end gives empty text. QString() compares equal to an empty result, so the
    // row accepts "".
    QTest::newRow("Mid past the end") << QStringLiteral("Mid('abc', 5, 1)") << QString() << false;
    // A length that runs past the end is cut at the end of the text.
    QTest::newRow("Mid length past the end") << QStringLiteral("Mid('abc', 3, 9)") << QStringLiteral("c") << false;
    // Left longer than the text returns the whole text, and Left 0 returns empty.
    QTest::newRow("Left longer than the text") << QStringLiteral("Left('ab', 5)") << QStringLiteral("ab") << false;
    QTest::newRow("Left 0") << QStringLiteral("Left('ab', 0)") << QString() << false;
}

void TranslatorTest::functionArguments()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    ResultSet rs;
    // Each expression is selected on its own with no FROM, so the answer is row 0, column 0 of the
    // result.
    const Status st = m_db->query(QStringLiteral("SELECT ") + expression + QStringLiteral(" AS v"), &rs);
    if (refused) {
        QVERIFY(!st.ok());
        QVERIFY2(st.message().startsWith(expected), qPrintable(st.message()));
        return;
    }
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(rs.value(0, 0).toString(), expected);
}

void TranslatorTest::engineMessages_data()
{
    QTest::addColumn<QString>("statement");
    // message is the user-facing wording checked by its start. original is a piece of the engine's
    // text, checked in detail().
    QTest::addColumn<QString>("message");  // what the user reads
    QTest::addColumn<QString>("original"); // the engine's text, kept as the detail
    // Selects which engine's wording the rows expect.
    const bool server = ulvex::test::onServer();
    // Each engine stops at its own place in the translated text.
    QTest::newRow("syntax") << QStringLiteral("SELECT Pasta AS FROM [Cadastro de Clandestinas]")
                            << (server ? QStringLiteral("Erro de sintaxe perto de") : QStringLiteral("Erro de sintaxe perto de \"AS\"."))
                            << (server ? QStringLiteral("syntax error") : QStringLiteral("near \"AS\": syntax error"));
    // These three rows leave original empty, so engineMessages skips the detail check for them.
    QTest::newRow("ESCAPE of two characters")
        << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Pasta LIKE 'a' ESCAPE 'ab'")
        << QStringLiteral("O caractere de escape do LIKE deve ser um único caractere.") << QString();
    QTest::newRow("pattern ending in its escape")
        << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE Pasta LIKE 'a!' ESCAPE '!'")
        << QStringLiteral("O padrão do LIKE termina com o caractere de escape.") << QString();
    QTest::newRow("Right negative") << QStringLiteral("SELECT Right('abc', -1) AS v")
                                    << QStringLiteral("A função Right não aceita comprimento negativo.") << QString();
    // An incomplete statement and an ambiguous column each get a user message plus the engine's
    // own wording, which differs between the two engines.
    QTest::newRow("incomplete") << QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] WHERE")
                                << QStringLiteral("Instrução SQL incompleta.")
                                << (server ? QStringLiteral("end of input") : QStringLiteral("incomplete input"));
    // Pasta exists in both listed tables, so naming it without a qualifier is ambiguous.
    QTest::newRow("ambiguous") << QStringLiteral("SELECT Pasta FROM Clan_Fiscalização, [Clan_Vistorias Prévias]")
                               << QStringLiteral("O campo Pasta existe em mais de uma tabela")
                               << (server ? QStringLiteral("is ambiguous") : QStringLiteral("ambiguous column name"));
    // The embedded engine's own limits; the server has larger ones.
    if (server)
        return;
    // 25 nested '&' operations. Each one grows in translation into a coalesce and a '||' group,
    // and the embedded engine's parser stack overflows on the result.
    QTest::newRow("nesting the translation deepens")
        << QStringLiteral("SELECT ") + QStringLiteral("(Pasta & ").repeated(25) + QStringLiteral("'x'")
               + QStringLiteral(")").repeated(25) + QStringLiteral(" AS v FROM [Cadastro de Clandestinas]")
        << QStringLiteral("Expressão aninhada demais.") << QStringLiteral("parser stack overflow");
    // One SELECT followed by 600 UNION terms exceeds the embedded engine's limit on compound
    // SELECTs.
    QTest::newRow("compound of many SELECTs")
        << QStringLiteral("SELECT 1 AS v") + QStringLiteral(" UNION SELECT 1").repeated(600)
        << QStringLiteral("Instrução com SELECTs unidos demais.") << QStringLiteral("too many terms in compound SELECT");
}

void TranslatorTest::engineMessages()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QFETCH(QString, original);
    ResultSet rs;
    // Runs through the full query path, so these failures come from the engine after translation.
    const Status st = m_db->query(statement, &rs);
    QVERIFY(!st.ok());
    QVERIFY2(st.message().startsWith(message), qPrintable(st.message()));
    // detail() keeps the engine's own text. An empty original skips this check.
    if (!original.isEmpty())
        QVERIFY2(st.detail().contains(original), qPrintable(st.detail()));
    // As in malformed, the Status carries the caller's original statement, not the translated one.
    QCOMPARE(st.statement(), statement);
}

void TranslatorTest::limits_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // "SELECT 1" plus 2,500,000 copies of " + 1", four characters each, is about 10 million
    // characters, and the row expects the length refusal.
    const QString terms = QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(5000000 / 2);
    QTest::newRow("10 MB of 5 million terms") << terms << QStringLiteral("A instrução SQL é longa demais");
    // Each "+1" adds two terms, so kMaxStatementTerms/2 + 1 copies after the first 1 give more
    // than kMaxStatementTerms terms in a short statement.
    QTest::newRow("just over the terms")
        << QStringLiteral("SELECT 1") + QStringLiteral("+1").repeated(kMaxStatementTerms / 2 + 1)
        << QStringLiteral("A instrução SQL tem termos demais");
    // The row expects 99 nested parentheses to be past the nesting limit.
    QTest::newRow("99 parentheses") << QStringLiteral("SELECT ") + QStringLiteral("(").repeated(99) + QStringLiteral("1")
                                           + QStringLiteral(")").repeated(99)
                                    << QStringLiteral("Expressão aninhada demais (mais de");
    // One parenthesis past kMaxNesting is refused, and so are kMaxNesting + 1 nested UCase calls.
    QTest::newRow("parentheses past the limit")
        << QStringLiteral("SELECT ") + QStringLiteral("(").repeated(kMaxNesting + 1) + QStringLiteral("1")
               + QStringLiteral(")").repeated(kMaxNesting + 1)
        << QStringLiteral("Expressão aninhada demais (mais de");
    QTest::newRow("nested calls past the limit")
        << QStringLiteral("SELECT ") + QStringLiteral("UCase(").repeated(kMaxNesting + 1) + QStringLiteral("'a'")
               + QStringLiteral(")").repeated(kMaxNesting + 1)
        << QStringLiteral("Expressão aninhada demais");
    // Exactly kMaxNesting parentheses around 1 must run and return 1. An empty message marks this
    // row as one that succeeds.
    QTest::newRow("at the limit runs") << QStringLiteral("SELECT ") + QStringLiteral("(").repeated(kMaxNesting)
                                              + QStringLiteral("1") + QStringLiteral(")").repeated(kMaxNesting)
                                              + QStringLiteral(" AS v")
                                       << QString();
}

void TranslatorTest::limits()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    ResultSet rs;
    const Status st = m_db->query(statement, &rs);
    // Rows with no expected message must succeed and yield the value 1.
    if (message.isEmpty()) {
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(rs.value(0, 0).toInt(), 1);
        return;
    }
    QVERIFY(!st.ok());
    // Only the start of the message is checked, so wording after it, such as the limit value, can
    // vary.
    QVERIFY2(st.message().startsWith(message), qPrintable(st.message()));
    QVERIFY(st.detail().isEmpty()); // refused by the layer, never reaching the engine
}

QTEST_GUILESS_MAIN(TranslatorTest)
#include "tst_translator.moc"
