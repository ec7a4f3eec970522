// The main database's tables, columns, types, widths, keys and reference rows,
// checked through the engine layer and with the stock sqlite3 tool.

#include "data/core/Schema.h"
#include "sqlengine/Database.h"
#include "tests/data/SqliteTool.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;
using ulvex::test::sqlite;

namespace {

// Every table with its columns in order. Types: A auto-number key, K integer
// key, I integer, D date/time, B Yes/No, M long text, Tn text n wide.
const char* const kExpected[] = {
    "Cadastro de Clandestinas|Contador:A|Pasta:T255|Data de Abertura:D|Nº de Lacre:T255|Critérios:I|"
    "Emissora:T255|Freq/Canal:T255|Potência:T255|Endereço:T255|Cep:T255|Bairro:T255|Fone:T255|Tipo:T1|"
    "Cidade:T255|Ação Judicial:B|Deslacre:B|Histórico:M|Movimentado Para:T255|Fabricante:T255|CodCid:I|"
    "Mhis:M|Situacao:I|CodFab:I",
    "Clan_Novas Denúncias|Pasta:T255|ID:A|Data de Nova Denúncia:D|Data Ofício de Finalização:D|Nun Ofício:T30",
    "Clan_Ofícios á Emissora|Pasta:T255|Data Ofício à Emissora:D|Nun Ofício:T255|ID:A",
    "Clan_Ofícios à DPF|Pasta:T255|Data Ofício DPF:D|Nun Ofício:T255|ID:A",
    "Clan_Ofícios ao Reclamante|Pasta:T255|Data Ofício ao Reclamante:D|Nun Ofício:T255|ID:A",
    "Clan_Fiscalização|Pasta:T255|Data de Fiscalização:D|Resultado:T255|Nun Ofício:T255|ID:A",
    "Clan_Representação|Pasta:T10|Data Representação:D|Nun Ofício:T30|ID:A",
    "Clan_Vistorias Prévias|Pasta:T255|Data da Vistoria Prévia:D|Situação:T255|ID:A",
    "Clan_Resultado|Codigo:A|Resultado:T255",
    "Municípios|CodCid:A|Município:T255|Localidade:T255|Regional:I|Regional DPF:T255",
    "Fabricante|CodFab:A|Fabricante:T255",
    "Critérios|Critérios:K|Definição:T255",
    "Situacao|Codigo:K|Descricao:T50",
    "Regionais|Cod da Regional:A|Regional:T255",
    "Região|Código:A|REGIÃO:T50|Cidade:T255",
    "AÇÃO|Código:A|NOME:T255",
    "Logradouro|Código:A|NOME:T255",
    "FISCAL|CODIGO:A|NOME:T150|CREDENCIAL:T50|FONE:T50|EMAIL:T150|INICIO:D|SAIDA:D|RUA:T250|NUM:T10|"
    "COMPL:T50|BAIRRO:T150|CIDADE:I|CEP:T10|FONER:T15|FONEC:T15",
    "Entidades Fiscalizadas|@entities",
    "Entidades Interrompidas - 2002|@entities",
    "Entidades Fiscalizadas - 2003|@entities",
    "Entidades Fiscalizadas - 2004|@entities",
    "Entidades Fiscalizadas - 2005|@entities",
    "Entidades Fiscalizadas - 2006|@entities",
    "Controle PAVDs_RD|Código:A|DATA SOLICITAÇÃO:D|NOME DA ENTIDADE:T250|ENDEREÇO:T250|CEP:T250|CIDADE:T250|"
    "FREQUÊNCIA:T250|LOCALIZAÇÃO:T250|PAVD:T250|DATA DENÚNCIA:D|N SICAP:T250|N OFÍCIO AO DENUNCIADO:T250|"
    "DENÚNCIA:T250|OBSERVAÇÃO:M",
    "Denúncias_Radar_Pendentes|Número da Denúncia:T50|Data:D|Hora:D|Motivo:T250|Status no Focus:T250|"
    "Denúncia Relacionada:T250|Pasta ULVEX:T250|Encaminhamento:T250|OBSERVAÇÃO:M|Obs No Radar:M|"
    "Nome do Reclamado:T250|Frequência do Reclamado:T250|Endereço do Reclamado:T250|Bairro do Reclamado:T250|"
    "Cidade do Reclamado:T250|Distrito do Reclamado:T250|CEP do Reclamado:T250|Região:T250|"
    "Estado do Reclamado:T250|Telefone do Reclamado:T250|Nome do Reclamante:T250|Endereço do Reclamante:T250|"
    "Bairro do Reclamante:T250|Cidade do Reclamante:T250|Estado do Reclamante:T250|CEP do Reclamante:T250|"
    "Telefone do Reclamante:T250|Fax do Reclamante:T250|E-mail do Reclamante:T250",
    "DENÚNCIAS|Código:A|Protocolo:T30|Data:D|ID:T150|ANO:T4|NOME:T250|FREQUÊNCIA:T25|LOGRADOURO:I|"
    "ENDEREÇO:T250|CIDADE:T250|AÇÃO:I|Data_Ação:D|DESTINO:T250|ORIGEM:T250|FISCAL:I|OBSERVAÇÃO:M|CodCid:I|"
    "CodRegional:I|CODRegião:I|Bairro:T250|UNIDADE:T5|PRIORIDADE:T10",
};
// The shared column list for the six tables marked "@entities" in kExpected, in the same
// "name:type" format.
const char* const kEntityColumns =
    "Código:A|Data:D|NOME DA ENTIDADE:T250|CPF_CNPJ DA ENTIDADE:T16|ENDEREÇO:T250|CIDADE:T250|"
    "FREQUÊNCIA:T250|SERVIÇO:T250|POTÊNCIA:T250|ATIVIDADE:T250|MISSÃO:T250|FISCAIS:T250|REPRESENTANTE:T250|"
    "CPF REPRESENTANTE:T12|ENDEREÇO REPRESENTANTE:T250|OBSERVAÇÃO:M|DENÚNCIA/OFÍCIO:T250|PASTA ULVEX:T250|"
    "REGIÃO:T50|I_AERONALTICA:T3|FISCAL A:T100|FISCAL B:T100";

// Parallel lists: types[i] is the type code of columns[i].
struct Expected {
    QString table;
    QStringList columns;
    QStringList types;
};

// Splits each kExpected line on '|', takes the table name first and splits each remaining part at
// its last colon, so "Pasta:T255" gives column "Pasta" and type "T255"; a table whose only part is
// "@entities" takes kEntityColumns instead.
QList<Expected> expectedTables()
{
    QList<Expected> out;
    for (const char* line : kExpected) {
        QStringList parts = QString::fromUtf8(line).split(QLatin1Char('|'));
        Expected e;
        e.table = parts.takeFirst();
        if (parts.size() == 1 && parts.first() == QLatin1String("@entities"))
            parts = QString::fromUtf8(kEntityColumns).split(QLatin1Char('|'));
        for (const QString& p : parts) {
            const qsizetype colon = p.lastIndexOf(QLatin1Char(':'));
            e.columns.append(p.left(colon));
            e.types.append(p.mid(colon + 1));
        }
        out.append(e);
    }
    return out;
}

// Turns the catalog's column description into the same code letters kExpected uses so whole lists
// compare directly; an integer primary key gives K (Critérios, Situacao), text without a width
// compares as M, and any other type gives "?", which matches no expected code and fails the
// comparison.
QString typeCode(const sql::ColumnInfo& c)
{
    switch (c.type) {
    case sql::FieldType::AutoNumber:
        return QStringLiteral("A");
    case sql::FieldType::Integer:
        return c.primaryKey ? QStringLiteral("K") : QStringLiteral("I");
    case sql::FieldType::DateTime:
        return QStringLiteral("D");
    case sql::FieldType::YesNo:
        return QStringLiteral("B");
    case sql::FieldType::Memo:
        return QStringLiteral("M");
    case sql::FieldType::Text:
        return c.width > 0 ? QStringLiteral("T%1").arg(c.width) : QStringLiteral("M");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

// One main database is built in initTestCase and shared by every test; tests that write roll back
// through WriteTransaction or delete their rows, so reference rows and empty-table assumptions
// hold for the tests that follow.
class TestSchema : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The same file is also opened by the stock sqlite3 tool while m_db keeps it open.
    QString m_path;
    std::unique_ptr<sql::Database> m_db;

    // Returns the display text of one column for every row; a failing query is only logged, so the
    // caller notices it through its own comparison of the list.
    QStringList column(const QString& statement, int col = 0)
    {
        sql::ResultSet rs;
        const sql::Status s = m_db->query(statement, &rs);
        if (!s)
            qWarning() << s.message();
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out.append(sql::displayText(rs.value(r, col)));
        return out;
    }

    // A new main database with the whole schema, in the test's folder.
    std::unique_ptr<sql::Database> novoBanco(const QString& nome)
    {
        // Creates a separate file in the test folder with the full schema; the result is null if
        // opening or Schema::create fails, but only the opening error is logged.
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        auto db = sql::Database::open(m_dir.filePath(nome), o, &s);
        if (!db)
            qWarning() << s.message();
        else if (!Schema::create(*db))
            db.reset();
        return db;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("main.db"));
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        m_db = sql::Database::open(m_path, o, &s);
        QVERIFY2(m_db, qPrintable(s.message()));
        s = Schema::create(*m_db);
        // The failing statement is printed along with the message, so a schema error points at the
        // exact CREATE.
        QVERIFY2(s, qPrintable(s.message() + QLatin1Char('\n') + s.statement()));
    }

    void everyTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("types");
        // One data row per table, named after the table, so a failure names the table.
        for (const Expected& e : expectedTables())
            QTest::newRow(qPrintable(e.table)) << e.table << e.columns << e.types;
    }

    // Names, order, types and widths as the engine layer's catalog reads them.
    void everyTable()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, types);
        // A null result means the catalog has no table under that exact name, accents included.
        const sql::TableInfo* info = m_db->catalog().table(table);
        QVERIFY2(info, qPrintable(table));
        QCOMPARE(info->name, table);
        QStringList names, codes;
        for (const sql::ColumnInfo& c : info->columns) {
            names.append(c.name);
            codes.append(typeCode(c));
        }
        // Compares the whole ordered lists, so a column in the wrong place fails as surely as a
        // missing one.
        QCOMPARE(names, columns);
        QCOMPARE(codes, types);
    }

    void noOtherTables()
    {
        QStringList expected;
        for (const Expected& e : expectedTables())
            expected.append(e.table);
        QStringList actual;
        // The engine's internal sqlite_ tables are left out; both lists are sorted so only the set
        // of names matters.
        for (const sql::TableInfo& t : m_db->catalog().tables)
            if (!t.name.startsWith(QLatin1String("sqlite_")))
                actual.append(t.name);
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    // The stock tool sees the same tables and columns, accents and all.
    void stockToolReadsSchema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const Expected& e : expectedTables())
            QTest::newRow(qPrintable(e.table)) << e.table << e.columns;
    }
    void stockToolReadsSchema()
    {
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        const test::SqliteRun tables = sqlite(m_path, QStringLiteral(".tables"));
        QVERIFY2(tables.ok(), qPrintable(tables.err));
        // The ".tables" output must contain the table name as the stock tool prints it.
        QVERIFY2(tables.out.contains(table), qPrintable(tables.out));
        const test::SqliteRun info = sqlite(
            m_path, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString(table).replace(QLatin1Char('\''), QLatin1String("''"))));
        QVERIFY2(info.ok(), qPrintable(info.err));
        QCOMPARE(info.lines(), columns);
    }

    // Acute and grave accents are different names; the stock tool writes and
    // the layer reads back.
    void stockToolWritesAccentedNames()
    {
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        // The two tables' names differ only by á versus à; one row goes into each, written by the
        // stock tool in its own quoting.
        const test::SqliteRun w = sqlite(
            m_path, QStringLiteral("INSERT INTO \"Clan_Ofícios á Emissora\" (\"Pasta\", \"Data Ofício à Emissora\", "
                                   "\"Nun Ofício\") VALUES ('7/2006', '2006-03-05', 'Of. 12');"
                                   "INSERT INTO \"Clan_Ofícios à DPF\" (\"Pasta\", \"Data Ofício DPF\") "
                                   "VALUES ('7/2006', '2006-04-01');"));
        QVERIFY2(w.ok(), qPrintable(w.err));
        sql::ResultSet rs;
        // Read back in the layer's dialect: bracketed names, '!' between table and column, and the
        // named parameter :pasta.
        sql::Status s = m_db->query(
            QStringLiteral("SELECT [Clan_Ofícios á Emissora].[Data Ofício à Emissora], [Clan_Ofícios á Emissora].[Nun Ofício] "
                           "FROM [Clan_Ofícios á Emissora] WHERE (([Clan_Ofícios á Emissora]![Pasta]=:pasta)) "
                           "ORDER BY [Clan_Ofícios á Emissora].[Data Ofício à Emissora];"),
            {{QStringLiteral("pasta"), QStringLiteral("7/2006")}}, &rs);
        QVERIFY2(s, qPrintable(s.message()));
        QCOMPARE(rs.rowCount(), 1);
        // The date stored as the text '2006-03-05' must come back as a QDate.
        QCOMPARE(rs.value(0, 0).toDate(), QDate(2006, 3, 5));
        QCOMPARE(rs.value(0, 1).toString(), QStringLiteral("Of. 12"));
        // The DPF table holds only its own row, showing the two accented names reach different
        // tables.
        QCOMPARE(column(QStringLiteral("select Pasta from [Clan_Ofícios à DPF]")), QStringList{QStringLiteral("7/2006")});
        // Both tables are emptied again so later tests start from the schema's own contents.
        QVERIFY(m_db->execute(QStringLiteral("Delete * From [Clan_Ofícios á Emissora]")));
        QVERIFY(m_db->execute(QStringLiteral("Delete * From [Clan_Ofícios à DPF]")));
    }

    // Columns the program cuts before writing are wide enough for every
    // writer; declared widths hold.
    void widths_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Emissora 255 (edit)") << "Cadastro de Clandestinas" << "Emissora" << 255 << true;
        QTest::newRow("Emissora 256") << "Cadastro de Clandestinas" << "Emissora" << 256 << false;
        QTest::newRow("Pasta 15 (insert cut)") << "Cadastro de Clandestinas" << "Pasta" << 15 << true;
        QTest::newRow("Movimentado Para 30") << "Cadastro de Clandestinas" << "Movimentado Para" << 30 << true;
        QTest::newRow("Freq/Canal 255") << "Cadastro de Clandestinas" << "Freq/Canal" << 255 << true;
        QTest::newRow("Histórico long") << "Cadastro de Clandestinas" << "Histórico" << 70000 << true;
        QTest::newRow("Representação Pasta 10") << "Clan_Representação" << "Pasta" << 10 << true;
        QTest::newRow("Representação Pasta 11") << "Clan_Representação" << "Pasta" << 11 << false;
        QTest::newRow("Nun Ofício 30") << "Clan_Novas Denúncias" << "Nun Ofício" << 30 << true;
        QTest::newRow("Nun Ofício 31") << "Clan_Novas Denúncias" << "Nun Ofício" << 31 << false;
        QTest::newRow("CPF 12") << "Entidades Fiscalizadas" << "CPF REPRESENTANTE" << 12 << true;
        QTest::newRow("CPF 13") << "Entidades Fiscalizadas" << "CPF REPRESENTANTE" << 13 << false;
        QTest::newRow("OBSERVAÇÃO long") << "Entidades Fiscalizadas" << "OBSERVAÇÃO" << 5000 << true;
        // UNIDADE is declared T5, so six characters must be rejected.
        QTest::newRow("UNIDADE 6") << "DENÚNCIAS" << "UNIDADE" << 6 << false;
    }
    void widths()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(bool, accepted);
        // Every insert is undone when tx goes out of scope, so no row from this test remains.
        sql::WriteTransaction tx(*m_db);
        // 'ã' takes two bytes in UTF-8, so accepting 255 of them (510 bytes) in Emissora shows
        // widths are counted in characters.
        const QString value = QString(length, QChar(u'ã'));
        // Names are bracketed because they contain spaces, slashes and accents.
        const sql::Status s = m_db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (:v)")
                                                .arg(sql::bracket(table), sql::bracket(column)),
                                            {{QStringLiteral("v"), value}});
        QCOMPARE(bool(s), accepted);
        // A rejection must name the column that was too wide.
        if (!accepted)
            QVERIFY2(s.message().contains(column), qPrintable(s.message()));
        // tx rolls back
    }

    void autoNumbers_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::newRow("Contador") << "Cadastro de Clandestinas" << "Contador" << "Pasta";
        QTest::newRow("ID") << "Clan_Novas Denúncias" << "ID" << "Pasta";
        QTest::newRow("ID of the inspections") << "Clan_Fiscalização" << "ID" << "Pasta";
        QTest::newRow("ID of the prior inspections") << "Clan_Vistorias Prévias" << "ID" << "Pasta";
        QTest::newRow("CodCid") << "Municípios" << "CodCid" << "Município";
        QTest::newRow("CODIGO") << "FISCAL" << "CODIGO" << "NOME";
        QTest::newRow("Código") << "DENÚNCIAS" << "Código" << "NOME";
    }
    // The database assigns rising keys on insert.
    void autoNumbers()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        sql::WriteTransaction tx(*m_db);
        // Starting at -1 lets the first key be any non-negative value; every later one must be
        // strictly larger.
        qint64 last = -1;
        for (int i = 0; i < 3; ++i) {
            sql::ExecResult r;
            // Fills one text column with x0, x1, x2 and leaves the key to the database.
            const sql::Status s = m_db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                    .arg(sql::bracket(table), sql::bracket(column),
                                                         sql::quote(QStringLiteral("x%1").arg(i))),
                                                {}, &r);
            QVERIFY2(s, qPrintable(s.message()));
            QVERIFY(r.lastInsertId > last);
            last = r.lastInsertId;
        }
        // Exactly three keys are expected, so the table must be empty beforehand; the largest key
        // must equal the last reported insert id.
        const QStringList keys = this->column(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                                  .arg(sql::bracket(key), sql::bracket(table)));
        QCOMPARE(keys.size(), 3);
        QCOMPARE(keys.last(), QString::number(last));
    }

    void referenceRows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("outcomes") << "select Resultado from Clan_Resultado order by Codigo"
                                  << QStringList{"LACRADO", "APREENDIDA", "IMPEDIDO DE VISTORIAR", "DESATIVADO",
                                                 "LOCAL FECHADO", "NÃO LOCALIZADO", "AMPARADO JUDICIALMENTE"};
        // '&' joins the code and description as text, giving rows such as "0=Ativada".
        QTest::newRow("states") << "SELECT Codigo & '=' & Descricao FROM [Situacao] order by Codigo"
                                << QStringList{"0=Ativada", "1=Fora do Ar", "2=Desativada"};
        QTest::newRow("regional") << "select Regional from Regionais where Regional = 'Não Definido'"
                                  << QStringList{"Não Definido"};
        QTest::newRow("interior") << "Select [REGIÃO] from [Região] where Cidade = 'Interior'"
                                  << QStringList{"INTERIOR"};
        QTest::newRow("fiscalizada") << "select NOME from AÇÃO where NOME = 'FISCALIZADA'"
                                     << QStringList{"FISCALIZADA"};
        QTest::newRow("street types")
            << "select NOME from Logradouro where NOME in ('RUA','AVENIDA','PRAÇA','TRAVESSA','ALAMEDA','RODOVIA','ESTRADA') order by Código"
            << QStringList{"RUA", "AVENIDA", "PRAÇA", "TRAVESSA", "ALAMEDA", "RODOVIA", "ESTRADA"};
        QTest::newRow("no type") << "select Fabricante from Fabricante where CodFab = 1"
                                 << QStringList{"SEM IDENTIFICAÇÃO"};
    }
    void referenceRows()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, expected);
        QCOMPARE(column(statement), expected);
    }

    // The registry lists the criteria by definition and treats a case's code
    // as the item's index in that list; a new case starts on the fourth item.
    void criteriaCodesFollowListOrder()
    {
        sql::ResultSet rs;
        // Sorted by definition, the criteria codes must run 0, 1, 2 and so on, matching each row's
        // position in the list.
        QVERIFY(m_db->query(QStringLiteral("SELECT * FROM [Critérios] order by [Definição]"), &rs));
        QVERIFY(rs.rowCount() >= 4);
        for (int i = 0; i < rs.rowCount(); ++i)
            QCOMPARE(rs.value(i, QStringLiteral("Critérios")).toInt(), i);
        // The row at position Schema::kDefaultCriterion in that order must be the definition
        // "DENÚNCIA".
        QCOMPARE(rs.value(Schema::kDefaultCriterion, QStringLiteral("Definição")).toString(),
                 QStringLiteral("DENÚNCIA"));
    }

    // The stock tool can still write a row the layer reads, after our schema.
    void stockToolWritesCase()
    {
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        // The stock tool inserts a case and reads it back in one run; "Contador > 0" prints 1 once
        // a key has been assigned.
        const test::SqliteRun w = sqlite(
            m_path, QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (\"Pasta\", \"Data de Abertura\", \"Emissora\", "
                                   "\"Ação Judicial\", \"Histórico\") VALUES ('99/2026', '2026-02-03', 'RÁDIO ESPERANÇA', 1, 'ok');"
                                   "SELECT \"Contador\" > 0, \"Emissora\" FROM \"Cadastro de Clandestinas\" WHERE \"Pasta\" = '99/2026';"));
        QVERIFY2(w.ok(), qPrintable(w.err));
        // The tool separates columns with a tab.
        QCOMPARE(w.lines(), QStringList{QStringLiteral("1\tRÁDIO ESPERANÇA")});
        sql::ResultSet rs;
        QVERIFY(m_db->query(QStringLiteral("select * from [Cadastro de Clandestinas] where Pasta = '99/2026'"), &rs));
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.value(0, QStringLiteral("Data de Abertura")).toDate(), QDate(2026, 2, 3));
        // The Yes/No value written as 1 must read back as true.
        QCOMPARE(rs.value(0, QStringLiteral("Ação Judicial")), QVariant(true));
        // Removes the row so the case table is empty again for other tests.
        QVERIFY(m_db->execute(QStringLiteral("Delete * From [Cadastro de Clandestinas] Where Pasta = '99/2026'")));
    }

    // Lookups by folder use an index (checked on the stock tool's plan).
    void lookupsUseIndexes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("case by folder") << "SELECT * FROM \"Cadastro de Clandestinas\" WHERE \"Pasta\" = '1/2006'";
        QTest::newRow("inspections by folder")
            << "SELECT * FROM \"Clan_Fiscalização\" WHERE \"Pasta\" = '1/2006' ORDER BY \"Data de Fiscalização\"";
        QTest::newRow("entities by folder") << "SELECT * FROM \"Entidades Fiscalizadas\" WHERE \"PASTA ULVEX\" = '1/2006'";
        QTest::newRow("pending by number")
            << "SELECT * FROM \"Denúncias_Radar_Pendentes\" WHERE \"Número da Denúncia\" = '123'";
        // A case's place in the registry's list.
        QTest::newRow("cases after a counter")
            << "SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE Contador > 5";
    }
    void lookupsUseIndexes()
    {
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        QFETCH(QString, query);
        // The tool's plan must show an index for the lookup; the pattern accepts both "USING
        // INDEX" and "USING COVERING INDEX".
        const test::SqliteRun plan = sqlite(m_path, QStringLiteral("EXPLAIN QUERY PLAN ") + query);
        QVERIFY2(plan.ok(), qPrintable(plan.err));
        QVERIFY2(plan.out.contains(QRegularExpression(QStringLiteral("USING (COVERING )?INDEX"))), qPrintable(plan.out));
    }

    // A main database from before an index gets it; a second run changes nothing.
    void missingIndexesAddedToAnOlderFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("sem-indice.db"));
        // A complete new file, from which two indexes are then dropped to stand for an older
        // database.
        auto db = novoBanco(QStringLiteral("sem-indice.db"));
        QVERIFY(db);
        QVERIFY(db->execute(QStringLiteral("DROP INDEX ix_cadastro_contador")));
        QVERIFY(db->execute(QStringLiteral("DROP INDEX ix_fiscalizacao_pasta")));
        const sql::Status s = Schema::addMissingIndexes(*db);
        QVERIFY2(s, qPrintable(s.message()));
        // A second run on a file that already has every index must also succeed.
        QVERIFY(Schema::addMissingIndexes(*db));
        // Closes the file before the stock tool reads it.
        db.reset();
        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        const test::SqliteRun names = sqlite(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name IN "
                                                                  "('ix_cadastro_contador', 'ix_fiscalizacao_pasta') "
                                                                  "ORDER BY name"));
        QCOMPARE(names.lines(), (QStringList{QStringLiteral("ix_cadastro_contador"),
                                             QStringLiteral("ix_fiscalizacao_pasta")}));
    }

    // A main database from before the child tables had their row key: the
    // key is added, every row keeps its values and place, the lookups keep
    // their index; a second run changes nothing.
    void childRowKeysAddedToAnOlderFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("antigo.db"));
        auto db = novoBanco(QStringLiteral("antigo.db"));
        QVERIFY(db);
        sql::Status s;
        // The table as it was made before.
        for (const QString& statement : {
                 QStringLiteral("DROP TABLE [Clan_Fiscalização]"),
                 QStringLiteral("CREATE TABLE [Clan_Fiscalização] (Pasta TEXT(255), [Data de Fiscalização] DATETIME, "
                                "Resultado TEXT(255), [Nun Ofício] TEXT(255))"),
                 QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado) "
                                "VALUES ('6/2019', '25/05/2019', 'LACRADO')"),
                 QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado, "
                                "[Nun Ofício]) VALUES ('6/2019', '25/05/2019', 'NÃO LOCALIZADO', '12/2019')"),
                 QStringLiteral("INSERT INTO [Clan_Fiscalização] (Pasta, [Data de Fiscalização], Resultado) "
                                "VALUES ('1/2005', '05/03/2006', 'APREENDIDA')")}) {
            s = db->execute(statement);
            QVERIFY2(s, qPrintable(s.message()));
        }
        // -1 confirms the rebuilt table has no ID column before the upgrade runs.
        QCOMPARE(db->catalog().table(QStringLiteral("Clan_Fiscalização"))->columnIndex(QStringLiteral("ID")), -1);

        s = Schema::addChildRowKeys(*db);
        QVERIFY2(s, qPrintable(s.message() + QLatin1Char('\n') + s.statement()));
        // A second run on the upgraded file must also succeed.
        QVERIFY(Schema::addChildRowKeys(*db));
        db.reset();

        if (!test::haveSqlite())
            QSKIP("sqlite3 is not installed");
        // ifnull prints a missing Nun Ofício as an empty field, so every line has five fields.
        const test::SqliteRun rows = sqlite(
            path, QStringLiteral("SELECT ID, Pasta, \"Data de Fiscalização\", Resultado, ifnull(\"Nun Ofício\", '') "
                                 "FROM \"Clan_Fiscalização\" ORDER BY ID"));
        QVERIFY2(rows.ok(), qPrintable(rows.err));
        // The keys follow insertion order (1, 2, 3), and the day-first dates come out as ISO text,
        // for example '25/05/2019' as 2019-05-25 and '05/03/2006' as 2006-03-05.
        QCOMPARE(rows.lines(), (QStringList{QStringLiteral("1\t6/2019\t2019-05-25\tLACRADO\t"),
                                            QStringLiteral("2\t6/2019\t2019-05-25\tNÃO LOCALIZADO\t12/2019"),
                                            QStringLiteral("3\t1/2005\t2006-03-05\tAPREENDIDA\t")}));
        const test::SqliteRun plan = sqlite(path, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM \"Clan_Fiscalização\" "
                                                                 "WHERE \"Pasta\" = '6/2019'"));
        // The rebuilt table must still have an index on Pasta.
        QVERIFY2(plan.out.contains(QLatin1String("USING INDEX")), qPrintable(plan.out));
        // A new row gets the next key.
        const test::SqliteRun add = sqlite(path, QStringLiteral("INSERT INTO \"Clan_Fiscalização\" (Pasta) VALUES ('9/2026');"
                                                                "SELECT max(ID) FROM \"Clan_Fiscalização\""));
        // After three rows the next insert must receive key 4.
        QCOMPARE(add.lines(), QStringList{QStringLiteral("4")});
        // No table whose name starts with Ulvex_Copia may remain after the upgrade.
        const test::SqliteRun tables = sqlite(path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'Ulvex_Copia%'"));
        QCOMPARE(tables.lines(), QStringList{QStringLiteral("0")});
    }

    // Closes the shared database before the temporary folder is removed.
    void cleanupTestCase() { m_db.reset(); }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
