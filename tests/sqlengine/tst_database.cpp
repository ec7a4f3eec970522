// The database connection: opening, catalog, widths, values, cursors,
// transactions, two connections at once, and the file as the stock sqlite3
// tool sees it.

#include "Fixture.h"

#include "sqlengine/Database.h"
#include "tests/support/TestBackend.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace ulvex::sql;

// QtTest runs each private slot as a test function, and a slot named X_data supplies the rows for
// X. init() runs before every test, so each test gets its own new temporary folder.
class DatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void openFailures_data();
    void openFailures();
    void catalogTypes_data();
    void catalogTypes();
    void tableNamesAndFieldsByName();
    void widths_data();
    void widths();
    void valuesReadBack();
    void quoteKeepsValuesValues_data();
    void quoteKeepsValuesValues();
    void displayText_data();
    void displayText();
    void lastInsertIdAndRowsAffected();
    void preparedLikeExecute_data();
    void preparedLikeExecute();
    void preparedRefusals();
    void cursorPages();
    void cursorWithTop();
    void cursorsOfTheSameText();
    void writeTransaction();
    void twoConnections();
    void halfReadCursorDoesNotPinTheFile();
    void countThenPages();
    void catalogFollowsOtherConnections();
    void listsAfterAnotherConnectionChangesTheTable();
    void stockToolReadsAndWrites();

private:
    // Kept outside the slots so QtTest never runs it on its own; stockToolReadsAndWrites calls it
    // when the tests run against the server backend.
    void serverToolReadsAndWrites();

private:
    // Every database a test opens is located through this, from the per-test folder made in init()
    // and a name. serverToolReadsAndWrites hands the same result to the tool as a server address.
    QString path(const QString& name) const { return ulvex::test::databaseLocation(m_dir->path(), name); }
    // Two connections to a new main database where the first made [Região]
    // (with `extra`, a text column before [REGIÃO], when given) and one row.
    bool twoConnectionsOverRegiao(const QString& extra, std::unique_ptr<Database>* a, std::unique_ptr<Database>* b)
    {
        // a is made by fixture::create. b opens the same location before [Região] exists, so b is
        // a second connection whose catalog does not yet know the table.
        const QString file = path("m.db");
        *a = fixture::create(file);
        Status st;
        *b = *a ? Database::open(file, {}, &st) : nullptr;
        if (!*b)
            return false;
        // With extra = "Meio" the three pieces are "[Meio] TEXT(50), ", "[Meio], " and "'m', ".
        // They put a column before [REGIÃO] in the table, in the insert's column list and in its
        // values. With an empty extra all three are empty, and the table is Código, REGIÃO,
        // Cidade.
        const QString coluna = extra.isEmpty() ? QString() : bracket(extra) + QStringLiteral(" TEXT(50), ");
        const QString nome = extra.isEmpty() ? QString() : bracket(extra) + QStringLiteral(", ");
        const QString valor = extra.isEmpty() ? QString() : QStringLiteral("'m', ");
        // && short-circuits, so the row is inserted only after the table was created; both steps
        // run on a.
        return (*a)->execute(QStringLiteral("CREATE TABLE [Região] ([Código] COUNTER PRIMARY KEY, %1[REGIÃO] TEXT(50), "
                                            "Cidade TEXT(50))").arg(coluna)).ok()
            && (*a)->execute(QStringLiteral("INSERT INTO [Região] (%1[REGIÃO], Cidade) VALUES (%2'Norte', 'Interior')")
                                 .arg(nome, valor)).ok();
    }
    // Replaced in init() before each test. Destroying the previous QTemporaryDir removes that
    // test's folder and files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A QVERIFY in init() fails the test about to run when no temporary folder could be made.
void DatabaseTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each row names something open() must refuse, plus a fragment its Status message must contain.
// With the server backend the rows are server addresses built from the environment, and the early
// return skips the file rows.
void DatabaseTest::openFailures_data()
{
    QTest::addColumn<QString>("file");     // relative to the temporary folder
    QTest::addColumn<QByteArray>("content"); // written first when not empty
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("missing, no create") << "missing.db" << QByteArray() << false << "não existe";
    QTest::newRow("no name") << "" << QByteArray() << true << "Nenhum arquivo";
    if (ulvex::test::onServer()) {
        // Addresses are used as they are.
        const QString base = qEnvironmentVariable("ULVEX_TEST_SERVER");
        QString server = base;
        // Puts a password into the user part of the address; open() must refuse an address that
        // carries one.
        server.replace(QLatin1String("ulvex@"), QLatin1String("ulvex:segredo@"));
        QTest::newRow("password in the address") << server << QByteArray() << true << "senha";
        // Cutting at the last '/' drops the database name from the address.
        QTest::newRow("no database in the address") << base.left(base.lastIndexOf(QLatin1Char('/')))
                                                    << QByteArray() << true << "não indica o banco";
        // Everything from the last ':' on is replaced by port 1 and a database name, where the
        // test expects no server to answer.
        QString noServer = base.left(base.lastIndexOf(QLatin1Char(':'))) + QStringLiteral(":1/x");
        QTest::newRow("no server there") << noServer << QByteArray() << true << "Não foi possível conectar";
        // A port number above 65535 is refused with its own message.
        QTest::newRow("bad port") << QStringLiteral("postgresql://ulvex@localhost:99999/x") << QByteArray() << true
                                  << "Porta inválida";
        return;
    }
    // The file rows are a folder that does not exist even with create on, a 4096-byte file of 'x'
    // that is not a database, and the temporary folder itself.
    QTest::newRow("missing folder") << "no/such/folder/x.db" << QByteArray() << true << "não existe";
    QTest::newRow("not a database") << "text.db" << QByteArray(4096, 'x') << false << "não é um banco de dados";
    QTest::newRow("a folder") << "." << QByteArray() << false << "pasta";
}

void DatabaseTest::openFailures()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, messagePart);
    // Empty names and server addresses go to open() as they are; any other name is placed in the
    // test's folder.
    QString p = file.isEmpty() || file.startsWith(QLatin1String("postgresql://")) ? file : path(file);
    // content is written before opening, so the "not a database" row finds an existing file filled
    // with text.
    if (!content.isEmpty()) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    OpenOptions o;
    o.create = create;
    Status st;
    auto db = Database::open(p, o, &st);
    // Both a null database and a failed Status are required. QVERIFY2 prints the whole message
    // when the expected fragment is missing.
    QVERIFY(!db);
    QVERIFY(!st.ok());
    QVERIFY2(st.message().contains(messagePart), qPrintable(st.message()));
}

// Table and column names differ in case from the schema, for example "CADASTRO DE CLANDESTINAS",
// "AÇÃO JUDICIAL", and "Observação" for [OBSERVAÇÃO], so lookups must ignore case, accented
// letters included. Width is the n of TEXT(n) and 0 for every other type. CodCid, declared LONG,
// must read as Integer.
void DatabaseTest::catalogTypes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");

    QTest::newRow("auto-number") << "CADASTRO DE CLANDESTINAS" << "contador" << int(FieldType::AutoNumber) << 0;
    QTest::newRow("text width") << "Cadastro de Clandestinas" << "Emissora" << int(FieldType::Text) << 25;
    QTest::newRow("date") << "Cadastro de Clandestinas" << "data de abertura" << int(FieldType::DateTime) << 0;
    QTest::newRow("Yes/No") << "Cadastro de Clandestinas" << "AÇÃO JUDICIAL" << int(FieldType::YesNo) << 0;
    QTest::newRow("memo") << "Cadastro de Clandestinas" << "histórico" << int(FieldType::Memo) << 0;
    QTest::newRow("integer") << "Cadastro de Clandestinas" << "CodCid" << int(FieldType::Integer) << 0;
    QTest::newRow("accented upper-case column") << "Entidades Fiscalizadas" << "Observação" << int(FieldType::Memo) << 0;
    QTest::newRow("10 wide") << "clan_representação" << "PASTA" << int(FieldType::Text) << 10;
}

void DatabaseTest::catalogTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, width);
    // Empty tables are enough here, because only the catalog is read.
    auto db = fixture::create(path("m.db"), false);
    QVERIFY(db);
    const TableInfo* t = db->catalog().table(table);
    QVERIFY(t);
    // A negative index means no column matched, and it is checked before at() so a miss fails as a
    // test instead of indexing out of range.
    const int i = t->columnIndex(column);
    QVERIFY(i >= 0);
    QCOMPARE(int(t->columns.at(i).type), type);
    QCOMPARE(t->columns.at(i).width, width);
}

void DatabaseTest::tableNamesAndFieldsByName()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    // Names keep their accents exactly as created, so tables whose names differ only by à and á
    // are both listed.
    const QStringList names = db->tableNames();
    QVERIFY(names.contains(QStringLiteral("Clan_Ofícios á Emissora")));
    QVERIFY(names.contains(QStringLiteral("Clan_Ofícios à DPF")));
    // Only the file backend has sqlite_sequence, so this check is skipped on the server.
    if (!ulvex::test::onServer())
        QVERIFY(names.contains(QStringLiteral("sqlite_sequence"))); // system tables are listed too
    ResultSet rs;
    QVERIFY(db->query(QStringLiteral("select * from [Entidades Fiscalizadas] order by Código"), &rs).ok());
    QCOMPARE(rs.rowCount(), 3);
    // value(row, name) finds the column ignoring case, so "nome da entidade" finds [NOME DA
    // ENTIDADE].
    QCOMPARE(rs.value(0, QStringLiteral("nome da entidade")).toString(), QStringLiteral("RADIO X"));
    QCOMPARE(rs.value(1, QStringLiteral("Observação")).toString(), QStringLiteral("sem observação"));
    QCOMPARE(rs.columnIndex(QStringLiteral("no such")), -1);
    // Query columns carry the catalog's type and the source table's name with its original
    // spelling.
    QCOMPARE(rs.columns.at(rs.columnIndex(QStringLiteral("DATA"))).type, FieldType::DateTime);
    QCOMPARE(rs.columns.at(0).table, QStringLiteral("Entidades Fiscalizadas"));
}

// Each row runs a statement against a bounded text column and expects either success or exactly
// this message. Exactly 25 characters pass in the 25-wide Emissora and 26 fail, whether the value
// is bound as :v or written as a literal, and with accented characters too.
void DatabaseTest::widths_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("value"); // bound as :v when the statement has it
    QTest::addColumn<QString>("error"); // empty: accepted

    const QString msg = QStringLiteral("O valor é longo demais para o campo Emissora (máximo 25 caracteres).");
    QTest::newRow("insert, exactly 25") << "insert into [Cadastro de Clandestinas] (Pasta, Emissora) values ('1/2020', :v)"
                                        << QString(25, QLatin1Char('x')) << QString();
    QTest::newRow("insert, 26 accented") << "insert into [Cadastro de Clandestinas] (Pasta, Emissora) values ('1/2020', :v)"
                                         << QString(26, QChar(0xE7)) << msg;
    QTest::newRow("insert literal, 26")
        << "insert into [Cadastro de Clandestinas] (Pasta, Emissora) values ('1/2020', 'abcdefghijklmnopqrstuvwxyz')"
        << QString() << msg;
    QTest::newRow("update literal, 26")
        << "update [Cadastro de Clandestinas] set Emissora = 'abcdefghijklmnopqrstuvwxyz' where Contador = 1"
        << QString() << msg;
    // Here the new value is computed from the old one, so its length is not visible in the
    // statement text. Per the row name the engine's own check refuses it, still with the same
    // message.
    QTest::newRow("update by expression: the engine's check")
        << "update [Cadastro de Clandestinas] set Emissora = Emissora & 'abcdefghijklmnopqrstuvwxyz'"
        << QString() << msg;
    // [Nun Ofício] is TEXT(30) in Clan_Novas Denúncias but TEXT(255) in three other tables. The 31
    // appended characters alone exceed 30, so the narrow table's width must be the one applied.
    QTest::newRow("engine's check on a name that has other widths in other tables")
        << "update [Clan_Novas Denúncias] set [Nun Ofício] = [Nun Ofício] & 'abcdefghijklmnopqrstuvwxyz12345'"
        << QString()
        << (ulvex::test::onServer()
                // The server names the table too: the width is that table's.
                ? QStringLiteral("O valor é longo demais para o campo Nun Ofício (máximo 30 caracteres).")
                : QStringLiteral("O valor é longo demais para o campo Nun Ofício."));
    // A table created in plain SQL with char(1) still gets a width of 1: 'UU' is two characters.
    QTest::newRow("users table char(1)") << "insert into UCTabUsers (UCIdUser, UCTypeRec) values (1, 'UU')"
                                         << QString()
                                         << QStringLiteral("O valor é longo demais para o campo UCTypeRec (máximo 1 caracteres).");
}

void DatabaseTest::widths()
{
    QFETCH(QString, statement);
    QFETCH(QString, value);
    QFETCH(QString, error);
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    // UCTabUsers is created by this test, using plain int and char(1) instead of the dialect's
    // type names.
    QVERIFY(db->execute(QStringLiteral("Create Table UCTabUsers( UCIdUser int, UCTypeRec char(1) )")).ok());
    Params p;
    // Only statements that mention :v get a parameter; the literal rows run with none.
    if (statement.contains(QLatin1String(":v")))
        p.append({QStringLiteral("v"), value});
    // A snapshot taken before the statement, to prove a refusal leaves every row as it was. The
    // update without a WHERE would otherwise touch all four rows, and nothing may be cut or
    // half-written.
    ResultSet before;
    QVERIFY(db->query(QStringLiteral("select * from [Cadastro de Clandestinas]"), &before).ok());
    const Status st = db->execute(statement, p);
    // An empty expected error means the statement must succeed, and nothing more is checked.
    if (error.isEmpty()) {
        QVERIFY2(st.ok(), qPrintable(st.message()));
        return;
    }
    QVERIFY(!st.ok());
    QCOMPARE(st.message(), error);
    // Nothing was cut or written.
    ResultSet after;
    QVERIFY(db->query(QStringLiteral("select * from [Cadastro de Clandestinas]"), &after).ok());
    QCOMPARE(fixture::rowsText(after), fixture::rowsText(before));
}

void DatabaseTest::valuesReadBack()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    ResultSet rs;
    // Contador = 3 is the third inserted row. Movimentado Para was never given for it, so that
    // field reads back as null.
    QVERIFY(db->query(QStringLiteral("select [Data de Abertura], [Ação Judicial], CodCid, Emissora, [Movimentado Para] "
                                     "from [Cadastro de Clandestinas] where Contador = 3"),
                      &rs).ok());
    // Values come back typed by their column: DATETIME without a time as QDate, YESNO as bool,
    // LONG as a 64-bit integer.
    QCOMPARE(rs.value(0, 0).typeId(), QMetaType::QDate);
    QCOMPARE(rs.value(0, 0).toDate(), QDate(2007, 1, 10));
    QCOMPARE(rs.value(0, 1).typeId(), QMetaType::Bool);
    QCOMPARE(rs.value(0, 1).toBool(), false);
    QCOMPARE(rs.value(0, 2).typeId(), QMetaType::LongLong);
    QCOMPARE(rs.value(0, 3).toString(), QStringLiteral("JOÃO FM"));
    QVERIFY(rs.value(0, 4).isNull());
    // Código = 3 is the only entity stored with a time part, so the same DATETIME column gives
    // QDateTime here. The variant type follows the stored value as well as the column.
    QVERIFY(db->query(QStringLiteral("select Data from [Entidades Fiscalizadas] where Código = 3"), &rs).ok());
    QCOMPARE(rs.value(0, 0).typeId(), QMetaType::QDateTime);
    QCOMPARE(rs.value(0, 0).toDateTime(), QDateTime(QDate(2007, 12, 31), QTime(23, 10)));
    // Dates bound as values, not text, work too.
    QVERIFY(db->query(QStringLiteral("select Pasta from [Cadastro de Clandestinas] where [Data de Abertura] = :d"),
                      {{QStringLiteral("d"), QDate(2006, 3, 6)}}, &rs).ok());
    // The bound QDate matches a row stored from dd/MM/yyyy text, and only that one row.
    QCOMPARE(fixture::rowsText(rs), QStringList{"2/2006"});
}

// Values that would end or change a literal if pasted in raw: an apostrophe, a quote-breaking
// condition, double quotes, brackets with a #…# date form and a ':p' that looks like a parameter,
// and a CR LF pair.
void DatabaseTest::quoteKeepsValuesValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("apostrophe") << QStringLiteral("D'Ávila");
    QTest::newRow("injection") << QStringLiteral("x' or '1'='1");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
    QTest::newRow("brackets and hash") << QStringLiteral("[a] #1/1/2000# :p");
    QTest::newRow("line break") << QStringLiteral("a\r\nb");
}

void DatabaseTest::quoteKeepsValuesValues()
{
    QFETCH(QString, value);
    auto db = fixture::create(path("m.db"));
    // The value is inserted and then looked up, both times through quote(). Finding exactly one
    // row with identical text shows the literal kept every character.
    QVERIFY(db);
    QVERIFY(db->execute(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, Endereço) VALUES ('9/2009', %1)")
                            .arg(quote(value))).ok());
    ResultSet rs;
    QVERIFY(db->query(QStringLiteral("select Pasta, Endereço from [Cadastro de Clandestinas] where Endereço = %1").arg(quote(value)),
                      &rs).ok());
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.value(0, 1).toString(), value);
    // quote doubles inner apostrophes and wraps the text in single quotes; bracket wraps a name in
    // [] and leaves spaces and º as they are.
    QCOMPARE(quote(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    QCOMPARE(bracket(QStringLiteral("Nº de Lacre")), QStringLiteral("[Nº de Lacre]"));
}

// The expected forms are: null gives empty, a date gives dd/MM/yyyy, and a date-time gives
// dd/MM/yyyy HH:mm:ss unless its time is midnight, in which case only the date shows. Booleans
// give 1 or 0, and numbers and text appear as they are.
void DatabaseTest::displayText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("date") << QVariant(QDate(2006, 3, 5)) << QStringLiteral("05/03/2006");
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2006, 3, 5), QTime(14, 7, 9))) << QStringLiteral("05/03/2006 14:07:09");
    QTest::newRow("midnight") << QVariant(QDateTime(QDate(2006, 3, 5), QTime(0, 0))) << QStringLiteral("05/03/2006");
    QTest::newRow("yes") << QVariant(true) << QStringLiteral("1");
    QTest::newRow("no") << QVariant(false) << QStringLiteral("0");
    QTest::newRow("number") << QVariant(qlonglong(42)) << QStringLiteral("42");
    QTest::newRow("text") << QVariant(QStringLiteral("Ágape")) << QStringLiteral("Ágape");
}

void DatabaseTest::displayText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ulvex::sql::displayText(value), text);
}

void DatabaseTest::lastInsertIdAndRowsAffected()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    ExecResult r;
    // The three fixture towns took CodCid 1 to 3, so the new row's id is 4.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO [Municípios] ([Município]) VALUES ('Sorocaba')"), {}, &r).ok());
    QCOMPARE(r.lastInsertId, 4);
    QVERIFY(!r.returnsRows);
    // Regional = 2 matches the two towns inserted with the text '2', so that text was stored as a
    // number that compares equal.
    QVERIFY(db->execute(QStringLiteral("UPDATE [Municípios] SET Localidade = 'x' WHERE Regional = 2"), {}, &r).ok());
    QCOMPARE(r.rowsAffected, 2);
    // The dialect accepts "Delete *". like 's%' ignores case and accent and matches São Paulo,
    // Santos and Sorocaba, which is 3 rows; Campinas stays.
    QVERIFY(db->execute(QStringLiteral("Delete * From [Municípios] Where Município like 's%'"), {}, &r).ok());
    QCOMPARE(r.rowsAffected, 3);
    // execute() also accepts a SELECT, and sets returnsRows instead of a row count.
    QVERIFY(db->execute(QStringLiteral("select * from [Municípios]"), {}, &r).ok());
    QVERIFY(r.returnsRows);
}

// Each row gives a statement, its parameter names and several lists of values. The test requires
// that one prepared statement run with each list matches a fresh execute() of the same values, in
// outcome, message and final rows.
void DatabaseTest::preparedLikeExecute_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QVariantList>>("runs");
    const QString insert = QStringLiteral(
        "INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura], Emissora, [Critérios], [Ação Judicial], "
        "CodCid) VALUES (:pasta, :data, :emissora, :crit, :acao, 1)");
    const QStringList names = {"pasta", "data", "emissora", "crit", "acao"};
    // The first list is used to prepare. Later lists give the same parameters as text, QDate, int,
    // bool, QDateTime, or null or empty strings, so each run's values have to be converted on
    // their own rather than by the first run's types.
    QTest::newRow("insert: texts, dates, numbers, yes/no") << insert << names
        << QList<QVariantList>{{"3/2008", "05/03/2008", "Rádio Sol", "2", "1"},
                               {"4/2008", QDate(2008, 4, 1), "Onda", 3, true},
                               {"5/2008", QString(), QString(), QString(), QString()},
                               {"6/2008", QDateTime(QDate(2008, 6, 1), QTime(10, 30)), "D'Ávila", "", "0"}};
    // Per the row name, the first four lists are refused: one each for too long an Emissora, an
    // impossible date, a number too large for the column, and a Yes/No that is neither. Both paths
    // must refuse them alike, and the last list still goes in.
    QTest::newRow("insert: refusals leave the other rows") << insert << names
        << QList<QVariantList>{{"7/2008", "05/03/2008", QString(26, QChar(0xE7)), "1", "1"},
                               {"8/2008", "31/02/2008", "x", "1", "1"},
                               {"9/2008", "01/03/2008", "x", "99999999999", "1"},
                               {"10/2008", "01/03/2008", "x", "1", "talvez"},
                               {"11/2008", "01/03/2008", "certo", "1", "0"}};
    // Plain and accented values compare under different collations.
    QTest::newRow("update: the comparison follows each value")
        << QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Fone = :fone WHERE Cidade = :cidade")
        << QStringList{"fone", "cidade"}
        << QList<QVariantList>{{"1", "SAO PAULO"}, {"2", "SÃO PAULO"}, {"3", "campinas"}, {"4", "são paulo"}};
}

void DatabaseTest::preparedLikeExecute()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, names);
    QFETCH(QList<QVariantList>, runs);
    // Two databases built from the same fixture. once runs each list through execute() and many
    // through one prepared statement, so their final tables can be compared row by row.
    auto once = fixture::create(path("once.db"));
    auto many = fixture::create(path("many.db"));
    QVERIFY(once && many);
    // values.value(i) gives an invalid QVariant when a list is shorter than names, so a short list
    // binds nulls.
    auto params = [&](const QVariantList& values) {
        Params p;
        for (int i = 0; i < names.size(); ++i)
            p.append({names[i], values.value(i)});
        return p;
    };
    Status st;
    // Preparing with the first list writes nothing. The loop then runs every list, the first
    // included, on both sides, and the final tables still match.
    auto prepared = many->prepareStatement(statement, params(runs.first()), &st);
    QVERIFY2(prepared, qPrintable(st.message()));
    for (const QVariantList& run : runs) {
        ExecResult r1, r2;
        const Status s1 = once->execute(statement, params(run), &r1);
        const Status s2 = prepared->execute(run, &r2);
        QCOMPARE(s2.ok(), s1.ok());
        QCOMPARE(s2.message(), s1.message());
        // Besides ok and message, the statement text a Status reports and the count of affected
        // rows must agree.
        QCOMPARE(s2.statement(), s1.statement());
        QCOMPARE(r2.rowsAffected, r1.rowsAffected);
    }
    ResultSet a, b;
    const QString all = QStringLiteral("select * from [Cadastro de Clandestinas] order by Contador");
    QVERIFY(once->query(all, &a).ok());
    QVERIFY(many->query(all, &b).ok());
    QCOMPARE(fixture::rowsText(b), fixture::rowsText(a));
}

void DatabaseTest::preparedRefusals()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    Status st;
    // A parameter with no value at prepare time is refused, and the message names it.
    QVERIFY(!db->prepareStatement(QStringLiteral("INSERT INTO [Municípios] ([Município]) VALUES (:m)"), {}, &st));
    QCOMPARE(st.message(), QStringLiteral("O parâmetro :m não tem valor."));
    // An unknown table fails already when preparing.
    QVERIFY(!db->prepareStatement(QStringLiteral("INSERT INTO [Nada] (x) VALUES (:m)"), {{"m", "1"}}, &st));
    QVERIFY(!st.message().isEmpty());
    // A CREATE TABLE cannot be prepared.
    QVERIFY(!db->prepareStatement(QStringLiteral("CREATE TABLE T (x TEXT(10))"), {}, &st));
    auto p = db->prepareStatement(QStringLiteral("INSERT INTO [Municípios] ([Município]) VALUES (:m)"), {{"m", "a"}}, &st);
    QVERIFY(p);
    // Values are matched to parameters by position. An empty list fails, and one value fills :m.
    QVERIFY(!p->execute({}).ok());
    QVERIFY(p->execute({QStringLiteral("Itu")}).ok());
    ResultSet rs;
    // Exactly one Itu row: the failed empty run wrote nothing.
    QVERIFY(db->query(QStringLiteral("select Count(*) from [Municípios] where [Município] = 'Itu'"), &rs).ok());
    QCOMPARE(rs.value(0, 0).toInt(), 1);
}

void DatabaseTest::cursorPages()
{
    auto db = fixture::create(path("m.db"), false);
    QVERIFY(db);
    // All 2500 inserts run in one write transaction, which must commit before the cursor reads
    // them.
    QVERIFY(db->beginWrite().ok());
    // Pasta runs from 1/2006 to 2500/2006, and the dates cycle through 300 days, passed as
    // dd/MM/yyyy text.
    for (int i = 1; i <= 2500; ++i) {
        QVERIFY(db->execute(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta, [Data de Abertura]) VALUES (:p, :d)"),
                            {{QStringLiteral("p"), QStringLiteral("%1/2006").arg(i)},
                             {QStringLiteral("d"), QDate(2006, 1, 1).addDays(i % 300).toString(QStringLiteral("dd/MM/yyyy"))}})
                    .ok());
    }
    QVERIFY(db->commit().ok());
    Status st;
    auto c = db->openCursor(QStringLiteral("select Contador, Pasta, [Data de Abertura] from [Cadastro de Clandestinas] order by Contador"),
                            {}, &st);
    QVERIFY2(c, qPrintable(st.message()));
    QCOMPARE(c->columns().size(), 3);
    QCOMPARE(c->columnIndex(QStringLiteral("pasta")), 1);
    // rowCount gives the full total before any fetch.
    QCOMPARE(c->rowCount(), qint64(2500));
    QList<Row> rows;
    // The last rows without reading the others.
    QVERIFY(c->fetch(2490, 100, &rows).ok());
    // fetch(2490, 100) reaches past the end and returns only the last 10 rows, without error.
    QCOMPARE(rows.size(), 10);
    QCOMPARE(rows.last().at(1).toString(), QStringLiteral("2500/2006"));
    QCOMPARE(rows.last().at(2).typeId(), QMetaType::QDate);
    // Sequential pages, then a jump back.
    qint64 seen = 0;
    // Pages of 200 start at offsets 0, 200, … 2400, and the last one holds 100 rows. Contador
    // starts at 1, so each page's first row has Contador off + 1.
    for (qint64 off = 0; off < 2500; off += 200) {
        QVERIFY(c->fetch(off, 200, &rows).ok());
        QCOMPARE(rows.first().at(0).toLongLong(), off + 1);
        seen += rows.size();
    }
    QCOMPARE(seen, qint64(2500));
    // Offset 17 is the 18th row, hence 18/2006.
    QVERIFY(c->fetch(17, 3, &rows).ok());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(1).toString(), QStringLiteral("18/2006"));
    // An offset past the end gives no rows and still succeeds, while a negative offset is an
    // error.
    QVERIFY(c->fetch(5000, 10, &rows).ok());
    QVERIFY(rows.isEmpty());
    QVERIFY(!c->fetch(-1, 10, &rows).ok());
    // A cursor over a statement that fails gives a Status.
    QVERIFY(!db->openCursor(QStringLiteral("select nada from [Cadastro de Clandestinas]"), {}, &st));
    QVERIFY(!st.ok());
}

// Cursors of one text share prepared statements: two open at once keep
// their own values and places, and one opened after a change of the table
// describes the new columns.
void DatabaseTest::cursorsOfTheSameText()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    const QString sql = QStringLiteral("select * from [Cadastro de Clandestinas] where Pasta like :p order by Contador");
    Status st;
    auto a = db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%/2006")}}, &st);
    QVERIFY2(a, qPrintable(st.message()));
    // b is opened while a is still open, with different parameter values, and each must keep its
    // own.
    auto b = db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%/2007")}}, &st);
    QVERIFY2(b, qPrintable(st.message()));
    QList<Row> ra, rb;
    QVERIFY(a->fetch(0, 1, &ra).ok());
    QVERIFY(b->fetch(0, 10, &rb).ok());
    QVERIFY(!ra.isEmpty() && !rb.isEmpty());
    const int pasta = a->columnIndex(QStringLiteral("Pasta"));
    QVERIFY(ra.first().at(pasta).toString().endsWith(QLatin1String("/2006")));
    QVERIFY(rb.first().at(pasta).toString().endsWith(QLatin1String("/2007")));
    // na is the number of /2006 rows, 2 in the fixture, so a read from offset 1 must return 1 row.
    const qint64 na = a->rowCount();
    // Reopening b twenty times, each time destroying the previous cursor, must give the same count
    // each time and leave a's place intact.
    for (int i = 0; i < 20; ++i) {
        b = db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%/2006")}}, &st);
        QVERIFY(b);
        QCOMPARE(b->rowCount(), na);
    }
    QVERIFY(a->fetch(1, 100, &ra).ok());
    QCOMPARE(qint64(ra.size()), na - 1);
    a.reset();
    b.reset();

    // The column count before the change, from a temporary cursor destroyed at the end of this
    // statement.
    const int antes = int(db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%")}}, &st)->columns().size());
    // One opened and not read yet while the table changes: its statement,
    // given back after, is not kept.
    auto aberto = db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%")}}, &st);
    QVERIFY(aberto);
    QVERIFY(db->execute(QStringLiteral("ALTER TABLE [Cadastro de Clandestinas] ADD COLUMN Extra TEXT(10)")).ok());
    aberto.reset();
    // Filling Extra through a new statement proves the column exists. The next cursor must show
    // antes + 1 columns and read 'x' under Extra, not a column list from before the change.
    QVERIFY(db->execute(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Extra = 'x'")).ok());
    auto c = db->openCursor(sql, {{QStringLiteral("p"), QStringLiteral("%")}}, &st);
    QVERIFY2(c, qPrintable(st.message()));
    QCOMPARE(int(c->columns().size()), antes + 1);
    QVERIFY(c->fetch(0, 1, &ra).ok());
    QCOMPARE(ra.first().at(c->columnIndex(QStringLiteral("Extra"))).toString(), QStringLiteral("x"));
}

void DatabaseTest::cursorWithTop()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    Status st;
    // The sort puts Ágape ahead of belo som, and JOÃO FM after them, so the first three Pasta
    // values are 2/2007, 2/2006 and 1/2007, and TOP cuts 1/2006.
    auto c = db->openCursor(QStringLiteral("select top 3 Pasta from [Cadastro de Clandestinas] order by Emissora"), {}, &st);
    QVERIFY(c);
    // rowCount respects TOP: 3, not the table's 4 rows.
    QCOMPARE(c->rowCount(), qint64(3));
    QList<Row> rows;
    // fetch(1, 10) skips the first row and stops at the TOP limit, which leaves 2 rows.
    QVERIFY(c->fetch(1, 10, &rows).ok());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).at(0).toString(), QStringLiteral("2/2006"));
    QCOMPARE(rows.at(1).at(0).toString(), QStringLiteral("1/2007"));
    // The cursor keeps the connection after the database object is gone.
    db.reset();
    QVERIFY(c->fetch(0, 1, &rows).ok());
    QCOMPARE(rows.at(0).at(0).toString(), QStringLiteral("2/2007"));
}

void DatabaseTest::writeTransaction()
{
    auto db = fixture::create(path("m.db"));
    QVERIFY(db);
    {
        // WriteTransaction begins a write when constructed, and status() tells whether that
        // succeeded.
        WriteTransaction t(*db);
        QVERIFY(t.status().ok());
        QVERIFY(db->inTransaction());
        QVERIFY(db->execute(QStringLiteral("Delete * From Clan_Resultado")).ok());
    } // not committed: rolled back
    QVERIFY(!db->inTransaction());
    ResultSet rs;
    QVERIFY(db->query(QStringLiteral("select count(*) from Clan_Resultado"), &rs).ok());
    // Both Clan_Resultado rows are back after the rollback.
    QCOMPARE(rs.value(0, 0).toInt(), 2);
    {
        WriteTransaction t(*db);
        QVERIFY(db->execute(QStringLiteral("Delete * From Clan_Resultado")).ok());
        // After commit() succeeds inside the scope, leaving the scope does not undo the delete,
        // and both rows stay gone.
        QVERIFY(t.commit().ok());
    }
    QVERIFY(db->query(QStringLiteral("select count(*) from Clan_Resultado"), &rs).ok());
    QCOMPARE(rs.value(0, 0).toInt(), 0);

    // A table created in a transaction that is rolled back is gone from the
    // catalog too, and a statement naming it is refused by the layer.
    QVERIFY(db->beginWrite().ok());
    QVERIFY(db->execute(QStringLiteral("CREATE TABLE Temporaria (x INTEGER)")).ok());
    QVERIFY(db->execute(QStringLiteral("INSERT INTO Temporaria (x) VALUES (1)")).ok());
    // Inside the transaction the catalog already knows the new table.
    QVERIFY(db->catalog().table(QStringLiteral("Temporaria")));
    QVERIFY(db->rollback().ok());
    QVERIFY(!db->catalog().table(QStringLiteral("Temporaria")));
    QVERIFY(!db->tableNames().contains(QStringLiteral("Temporaria")));
    QVERIFY(!db->execute(QStringLiteral("INSERT INTO Temporaria (x) VALUES (1)")).ok());
}

void DatabaseTest::twoConnections()
{
    const QString file = path("shared.db");
    auto a = fixture::create(file);
    QVERIFY(a);
    OpenOptions o;
    // A 200 ms busy timeout for b, so its refused writes below come back without waiting long on
    // a.
    o.busyTimeoutMs = 200;
    Status st;
    auto b = Database::open(file, o, &st);
    QVERIFY2(b, qPrintable(st.message()));
    const bool server = ulvex::test::onServer();
    // The file backend must leave the database in WAL journal mode, which lets readers go on while
    // one connection writes.
    if (!server)
        QCOMPARE(fixture::sqlite3(file, QStringLiteral("PRAGMA journal_mode")).value_or(QString()).trimmed(), QStringLiteral("wal"));

    // A holds the write lock: B still reads, but cannot start writing.
    QVERIFY(a->beginWrite().ok());
    QVERIFY(a->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (3, 'APREENDIDA')")).ok());
    ResultSet rs;
    QVERIFY(b->query(QStringLiteral("select count(*) from Clan_Resultado"), &rs).ok());
    // b still counts 2, because a's uncommitted third row is not visible to it.
    QCOMPARE(rs.value(0, 0).toInt(), 2);
    // beginWrite on b fails while a holds the write, and the message says the database is in use.
    st = b->beginWrite();
    QVERIFY(!st.ok());
    QVERIFY2(st.message().contains(QLatin1String("em uso")), qPrintable(st.message()));
    st = b->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (4, 'DESATIVADO')"));
    // The file is locked whole; the server locks rows, so a single
    // statement of B's writes at once.
    QCOMPARE(st.ok(), server);
    QVERIFY(a->commit().ok());

    // After the commit B sees the row and can write.
    QVERIFY(b->query(QStringLiteral("select Resultado from Clan_Resultado order by Codigo"), &rs).ok());
    // After a's commit, b on the file backend has written nothing and sees three rows. On the
    // server its single insert already went in, which makes four.
    if (server)
        QCOMPARE(fixture::rowsText(rs), (QStringList{"LACRADO", "NÃO LOCALIZADO", "APREENDIDA", "DESATIVADO"}));
    else
        QCOMPARE(fixture::rowsText(rs), (QStringList{"LACRADO", "NÃO LOCALIZADO", "APREENDIDA"}));
    // On the file backend b's insert is repeated now that the lock is free, so a counts 4 on
    // either backend.
    if (!server)
        QVERIFY(b->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (4, 'DESATIVADO')")).ok());
    QVERIFY(a->query(QStringLiteral("select count(*) from Clan_Resultado"), &rs).ok());
    QCOMPARE(rs.value(0, 0).toInt(), 4);
}

void DatabaseTest::halfReadCursorDoesNotPinTheFile()
{
    const QString file = path("shared.db");
    auto a = fixture::create(file, false);
    QVERIFY(a);
    QVERIFY(a->beginWrite().ok());
    // 300 rows, Codigo 0 to 299, in one transaction.
    for (int i = 0; i < 300; ++i)
        QVERIFY(a->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (:c, 'X')"),
                           {{QStringLiteral("c"), QString::number(i)}}).ok());
    QVERIFY(a->commit().ok());
    Status st;
    auto b = Database::open(file, {}, &st);
    QVERIFY(b);

    // A reads the first page of a long list and stops there.
    auto c = a->openCursor(QStringLiteral("select Codigo from Clan_Resultado order by Codigo"), {}, &st);
    QVERIFY(c);
    QList<Row> rows;
    // Only the first 50 rows are read, and the cursor stays open partway through.
    QVERIFY(c->fetch(0, 50, &rows).ok());
    // Another workstation writes meanwhile.
    QVERIFY(b->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (1000, 'B')")).ok());
    // A sees it and may write after it.
    ResultSet rs;
    QVERIFY(a->query(QStringLiteral("select count(*) from Clan_Resultado"), &rs).ok());
    // 300 plus b's row: a's half-read cursor does not hide commits made by others.
    QCOMPARE(rs.value(0, 0).toInt(), 301);
    st = a->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (1001, 'A')"));
    QVERIFY2(st.ok(), qPrintable(st.message()));
    // A write transaction also begins and commits while the cursor is still open.
    QVERIFY(a->beginWrite().ok());
    QVERIFY(a->commit().ok());
    // The cursor goes on where it stopped.
    QVERIFY(c->fetch(50, 10, &rows).ok());
    // Codigo starts at 0, so offset 50 begins at 50. The rows 1000 and 1001 added since sort after
    // 299 and do not shift the page.
    QCOMPARE(rows.first().at(0).toInt(), 50);
}

void DatabaseTest::countThenPages()
{
    auto db = fixture::create(path("m.db"), false);
    QVERIFY(db);
    QVERIFY(db->beginWrite().ok());
    // 450 rows, Codigo 0 to 449 and Resultado R0 to R449.
    for (int i = 0; i < 450; ++i)
        QVERIFY(db->execute(QStringLiteral("INSERT INTO Clan_Resultado (Codigo, Resultado) VALUES (:c, :r)"),
                            {{QStringLiteral("c"), QString::number(i)}, {QStringLiteral("r"), QStringLiteral("R%1").arg(i)}})
                    .ok());
    QVERIFY(db->commit().ok());
    struct Case {
        QString statement;
        qint64 count;
    };
    // like 'r1%' ignores case and matches R1, R10–R19 and R100–R199, which is 1 + 10 + 100 = 111
    // rows. Codigo < 7 keeps 0 to 6, which is 7 rows.
    const QList<Case> cases = {
        {QStringLiteral("select Codigo, Resultado from Clan_Resultado order by Codigo"), 450},
        {QStringLiteral("select Codigo, Resultado from Clan_Resultado where Codigo < 7 order by Codigo"), 7},
        {QStringLiteral("select distinct Codigo, Resultado from Clan_Resultado where Resultado like 'r1%' order by Codigo"), 111},
        {QStringLiteral("select Codigo, Resultado from Clan_Resultado where Codigo < 0"), 0},
        // Sorted without an index: pages after a jump are read by stepping over rows.
        {QStringLiteral("select Codigo, Resultado from Clan_Resultado order by Resultado desc, Codigo"), 450},
        {QStringLiteral("select top 300 Codigo, Resultado from Clan_Resultado order by Resultado desc"), 300},
    };
    for (const Case& k : cases) {
        Status st;
        auto c = db->openCursor(k.statement, {}, &st);
        QVERIFY(c);
        QCOMPARE(c->rowCount(), k.count);
        // Pages across the rows the count kept and beyond: the same rows as one read.
        ResultSet all;
        QVERIFY(db->query(k.statement, &all).ok());
        QList<Row> got;
        // Offsets step by 30 until k.count + 30, so the final page is short or empty. Together the
        // pages must equal one query() of the same statement.
        for (qint64 off = 0; off < k.count + 30; off += 30) {
            QList<Row> page;
            QVERIFY(c->fetch(off, 30, &page).ok());
            got += page;
        }
        QCOMPARE(got, all.rows);
        QList<Row> page;
        // A jump back to offset 190 after reading everything. For the counts of 7, 111 and 0 this
        // is past the end, and both sides are empty.
        QVERIFY(c->fetch(190, 20, &page).ok());
        QCOMPARE(page, all.rows.mid(190, 20));
        // Jumps on a cursor that has not counted: forward past the end, back, forward.
        auto fresh = db->openCursor(k.statement, {}, &st);
        QVERIFY(fresh);
        QVERIFY(fresh->fetch(k.count + 5, 10, &page).ok());
        QVERIFY(page.isEmpty());
        QVERIFY(fresh->fetch(k.count > 3 ? k.count - 3 : 0, 10, &page).ok());
        QCOMPARE(page, all.rows.mid(k.count > 3 ? k.count - 3 : 0, 10));
        QVERIFY(fresh->fetch(1, 2, &page).ok());
        QCOMPARE(page, all.rows.mid(1, 2));
        QCOMPARE(fresh->rowCount(), k.count);
    }
}

// A list read once, then read again after another workstation dropped a
// column in the middle of its table: its rows come under their own columns,
// or the list says it must be opened again, never shifted into others.
void DatabaseTest::listsAfterAnotherConnectionChangesTheTable()
{
    std::unique_ptr<Database> a, b;
    // Meio sits between Código and REGIÃO, so dropping it moves every later column one place left.
    QVERIFY(twoConnectionsOverRegiao(QStringLiteral("Meio"), &a, &b));
    Status st;
    const QString lista = QStringLiteral("select * from [Região] order by [Código]");
    // b reads the list by query() and by cursor, twice over, before a changes the table.
    for (int vez = 0; vez < 2; ++vez) {
        ResultSet rs;
        QVERIFY(b->query(lista, &rs).ok());
        auto c = b->openCursor(lista, {}, &st);
        QVERIFY2(c, qPrintable(st.message()));
        QList<Row> rows;
        QVERIFY(c->fetch(0, 10, &rows).ok());
    }
    // The column is dropped through a, so b learns of it only from the file or server.
    QVERIFY(a->execute(QStringLiteral("ALTER TABLE [Região] DROP COLUMN Meio")).ok());

    ResultSet rs;
    st = b->query(lista, &rs);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    // Three columns remain, Código, REGIÃO and Cidade, and Cidade must still read Interior rather
    // than a neighbour's value.
    QCOMPARE(rs.columnCount(), 3);
    QCOMPARE(rs.value(0, rs.columnIndex(QStringLiteral("Cidade"))).toString(), QStringLiteral("Interior"));
    auto c = b->openCursor(lista, {}, &st);
    QVERIFY2(c, qPrintable(st.message()));
    QList<Row> rows;
    st = c->fetch(0, 10, &rows);
    // A cursor opened after the change may either read correctly or refuse with a request to
    // reopen the list; the test accepts both.
    if (st.ok()) {
        QCOMPARE(c->columns().size(), 3);
        QCOMPARE(rows.first().at(c->columnIndex(QStringLiteral("Cidade"))).toString(), QStringLiteral("Interior"));
    } else {
        QVERIFY2(st.message().contains(QStringLiteral("Abra-a de novo")), qPrintable(st.message()));
    }
}

void DatabaseTest::catalogFollowsOtherConnections()
{
    std::unique_ptr<Database> a, b;
    QVERIFY(twoConnectionsOverRegiao({}, &a, &b));
    Status st;
    // B has not seen the table; the unknown name makes it look again.
    ResultSet rs;
    // Lower-case table and column names, and 'INTERIOR' against the stored 'Interior', still
    // match, because names and text compare ignoring case.
    st = b->query(QStringLiteral("Select * from [região] where cidade = 'INTERIOR' order by Cidade"), &rs);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    // Código is 1 and there is no extra column, which gives "1|Norte|Interior".
    QCOMPARE(fixture::rowsText(rs), QStringList{"1|Norte|Interior"});
    QVERIFY(b->tableNames().contains(QStringLiteral("Região")));
    // a adds and fills a DATETIME column, and b's next query must see it, with the text read day
    // first as dd/MM/yyyy.
    QVERIFY(a->execute(QStringLiteral("ALTER TABLE [Região] ADD COLUMN Extra DATETIME")).ok());
    QVERIFY(a->execute(QStringLiteral("UPDATE [Região] SET Extra = '01/02/2003'")).ok());
    QVERIFY(b->query(QStringLiteral("select EXTRA from [Região]"), &rs).ok());
    QCOMPARE(rs.value(0, 0).toDate(), QDate(2003, 2, 1));
    QVERIFY(a->execute(QStringLiteral("ALTER TABLE [Região] DROP COLUMN extra")).ok());
    // After the drop, a's catalog is back to three columns, and the lower-case "extra" in the
    // statement matched Extra.
    QCOMPARE(a->catalog().table(QStringLiteral("Região"))->columns.size(), 3);
    QVERIFY(a->execute(QStringLiteral("DROP TABLE [Região]")).ok());
    QVERIFY(!a->catalog().table(QStringLiteral("Região")));
}

void DatabaseTest::stockToolReadsAndWrites()
{
    // The server backend is checked by serverToolReadsAndWrites; the checks below need a local
    // file and the sqlite3 tool.
    if (ulvex::test::onServer()) {
        serverToolReadsAndWrites();
        return;
    }
    if (!fixture::haveSqlite3())
        QSKIP("the sqlite3 tool is not installed");
    const QString file = path("m.db");
    {
        // The inner scope closes the layer's connection before the tool opens the file.
        auto db = fixture::create(file);
        QVERIFY(db);
        // Created with plain SQL types (int, varchar, char), whose rows the tool then writes and
        // the layer reads.
        QVERIFY(db->execute(QStringLiteral("Create Table UCTabUsers( UCIdUser int, UCUserName varchar(30), UCLogin varchar(30), UCTypeRec char(1) )")).ok());
    }
    QString err;
    // The tool's integrity check must print only "ok".
    QCOMPARE(fixture::sqlite3(file, QStringLiteral("PRAGMA integrity_check"), &err).value_or(QString()).trimmed(), QStringLiteral("ok"));
    // Reads the layer's rows with accented names, dates as ISO text, Yes/No as 1/0.
    QCOMPARE(fixture::sqlite3(file, QStringLiteral("SELECT Pasta, \"Data de Abertura\", \"Ação Judicial\" FROM "
                                                   "\"Cadastro de Clandestinas\" ORDER BY Contador LIMIT 2")).value_or(QString()),
             QStringLiteral("1/2006|2006-03-05|1\n2/2006|2006-03-06|0\n"));
    // Writes a row the layer reads back as typed values.
    QVERIFY(fixture::sqlite3(file, QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (Pasta, \"Data de Abertura\", "
                                                   "Emissora, Deslacre) VALUES ('7/2010', '2010-07-01', 'Onda Sul', 1)"), &err)
                .has_value());
    // An empty stderr shows the tool's insert went through without any message.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The width holds for the stock tool too, and the indexes stay usable.
    QVERIFY(fixture::sqlite3(file, QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (Emissora) VALUES "
                                                  "('abcdefghijklmnopqrstuvwxyz')"), &err).has_value() == false);
    QVERIFY2(err.contains(QLatin1String("CHECK constraint failed")), qPrintable(err));
    // The tool's plan for a Pasta lookup on Clan_Fiscalização must use an index, which the
    // schema's Pasta index provides.
    QVERIFY(fixture::sqlite3(file, QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM \"Clan_Fiscalização\" WHERE Pasta = '1/2006'"))
                .value_or(QString())
                .contains(QLatin1String("INDEX")));
    QVERIFY(fixture::sqlite3(file, QStringLiteral("INSERT INTO UCTabUsers VALUES (1, 'Admin', 'admin', 'U')")).has_value());

    Status st;
    // The layer reopens the file after the tool's writes and reads the tool's ISO date text and
    // its integer 1 as QDate and true.
    auto db = Database::open(file, {}, &st);
    QVERIFY(db);
    ResultSet rs;
    QVERIFY(db->query(QStringLiteral("select [Data de Abertura], Deslacre, Emissora from [Cadastro de Clandestinas] where pasta = '7/2010'"),
                      &rs).ok());
    QCOMPARE(rs.value(0, 0).toDate(), QDate(2010, 7, 1));
    QCOMPARE(rs.value(0, 1).toBool(), true);
    QCOMPARE(rs.value(0, 2).toString(), QStringLiteral("Onda Sul"));
    // 'ADMIN' matches 'Admin' ignoring case, and the alias keeps its own spelling as the column
    // name.
    QVERIFY(db->query(QStringLiteral("Select UCIdUser as idUser from UCTabUsers where UCLogin = 'x' or UCUserName = 'ADMIN'"), &rs).ok());
    QCOMPARE(fixture::rowsText(rs), QStringList{"1"});
    QCOMPARE(rs.columns.at(0).name, QStringLiteral("idUser"));
}

// The same as psql sees it: typed columns, the width rule, the folder index
// used by the translated folder look-up.
void DatabaseTest::serverToolReadsAndWrites()
{
    using ulvex::test::stockTool;
    // On the server backend path() yields the address that the tool receives as is.
    const QString address = path("m.db");
    auto db = fixture::create(address);
    QVERIFY(db);
    QString err;
    // The server shows dates with a zero time and booleans as t and f.
    QCOMPARE(stockTool(address, QStringLiteral("SELECT \"Pasta\", \"Data de Abertura\", \"Ação Judicial\" FROM "
                                               "\"Cadastro de Clandestinas\" ORDER BY \"Contador\" LIMIT 2"), &err)
                 .value_or(err),
             QStringLiteral("1/2006|2006-03-05 00:00:00|t\n2/2006|2006-03-06 00:00:00|f\n"));
    QVERIFY2(stockTool(address, QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (\"Pasta\", \"Data de Abertura\", "
                                               "\"Emissora\", \"Deslacre\") VALUES ('7/2010', '2010-07-01', 'Onda Sul', true)"),
                       &err).has_value(),
             qPrintable(err));
    // The width rule also stops the tool, with an error that names width:Emissora.
    QVERIFY(!stockTool(address, QStringLiteral("INSERT INTO \"Cadastro de Clandestinas\" (\"Emissora\") VALUES "
                                               "('abcdefghijklmnopqrstuvwxyz')"), &err).has_value());
    QVERIFY2(err.contains(QLatin1String("width:Emissora")), qPrintable(err));
    // Text columns compare ignoring case for every letter, accents kept.
    QCOMPARE(stockTool(address, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Cidade\" = 'SÃO PAULO'"))
                 .value_or(QString()),
             QStringLiteral("2\n"));
    // Without the accent no row matches, because only case is ignored.
    QCOMPARE(stockTool(address, QStringLiteral("SELECT count(*) FROM \"Cadastro de Clandestinas\" WHERE \"Cidade\" = 'SAO PAULO'"))
                 .value_or(QString()),
             QStringLiteral("0\n"));
    QString lookup;
    // translate() gives the server SQL the layer runs for this folder lookup. With sequential
    // scans turned off, the plan must name the CadPasta index.
    QVERIFY(db->translate(QStringLiteral("SELECT * FROM [Cadastro de Clandestinas] WHERE Pasta = '1/2006'"), {}, &lookup).ok());
    const QString plan = stockTool(address, QStringLiteral("SET enable_seqscan = off; EXPLAIN ") + lookup, &err).value_or(err);
    QVERIFY2(plan.contains(QLatin1String("Index Scan using \"CadPasta\"")) || plan.contains(QLatin1String("\"CadPasta\"")),
             qPrintable(lookup + QLatin1Char('\n') + plan));

    ResultSet rs;
    QVERIFY(db->query(QStringLiteral("select [Data de Abertura], Deslacre, Emissora from [Cadastro de Clandestinas] where pasta = '7/2010'"),
                      &rs).ok());
    // The row the tool wrote reads back through the layer as a typed date, a boolean and text.
    QCOMPARE(rs.value(0, 0).toDate(), QDate(2010, 7, 1));
    QCOMPARE(rs.value(0, 1).toBool(), true);
    QCOMPARE(rs.value(0, 2).toString(), QStringLiteral("Onda Sul"));
}

// QTEST_GUILESS_MAIN supplies a main() that needs no GUI, and the .moc include provides the
// Q_OBJECT code for the class declared in this .cpp.
QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
