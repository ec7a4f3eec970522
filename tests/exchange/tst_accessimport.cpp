// Bringing an Access database in: tables and columns placed into the schema
// by name (case, accents, unknown columns), types converted, auto-number
// keys kept and continued, a refused row undone; and the mdbtools reader on
// the two public test databases, checked against mdb-export.

#include "exchange/core/AccessImport.h"
#include "formats/mdb/MdbReader.h"
#include "tests/support/OfficeFixture.h"

#include <QProcess>
#include <QTest>

using namespace ulvex;
using mdb::MemoryTableSource;
using mdb::SourceColumn;
using mdb::SourceTable;
using mdb::SourceType;
using test::OfficeFixture;

namespace {

// Folder of the Access test databases, below the test data directory given by the build.
const QString kData = QStringLiteral(ULVEX_TEST_DATA "/mdb/");

// Rows of mdb-export's CSV (quoted fields may hold line breaks).
QList<QStringList> mdbExport(const QString& file, const QString& table)
{
    QProcess p;
    // -D and -T make dates and date-times come out in one fixed text form, which mdbFixtures
    // builds again from the reader's values.
    p.start(QStringLiteral("mdb-export"), {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                                           QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    // A run that does not end within 60 seconds, or fails, gives an empty list; the test checks
    // for that.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A small CSV parser. A row ends only at a newline, and commas or newlines inside quotes
    // belong to the field.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote inside quotes is one literal quote, so "a""b" gives a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // The first row is mdb-export's heading line, which is why callers skip row 0.
    return rows;
}

} // namespace

// Tests of the Access import against a fresh office database for each test, and of the mdbtools
// reader against mdb-export.
class TestAccessImport : public QObject {
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so no test sees another's rows or tables.
    std::unique_ptr<OfficeFixture> m_office;

    // Plans the import from the source's tables and the current catalog, copies inside one write
    // transaction and commits only on success. The catalog is refreshed either way, so tables made
    // by the copy can be looked up afterwards.
    sql::Status copy(mdb::TableSource& src, bool all, QList<AccessCount>* counts, AccessPlan* planOut = nullptr)
    {
        sql::Database& db = m_office->db();
        const AccessPlan plan = planAccessImport(src.tables(), db.catalog(), all);
        if (planOut)
            *planOut = plan;
        sql::WriteTransaction tx(db);
        sql::Status s = copyAccessTables(src, db, plan, counts);
        // On failure the commit is skipped; refusedRowUndoesEverything expects no rows to remain
        // in any table.
        if (s)
            s = tx.commit();
        db.refreshCatalog();
        return s;
    }

private slots:
    void initTestCase() { test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(0);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    }
    void cleanup() { m_office.reset(); }

    void placing()
    {
        MemoryTableSource src;
        // Case differs: placed; the key kept; an unknown column listed.
        src.addTable({QStringLiteral("fiscal"),
                      {{QStringLiteral("codigo"), SourceType::LongInteger, 0, true},
                       {QStringLiteral("Nome"), SourceType::Text, 150},
                       {QStringLiteral("INICIO"), SourceType::DateTime},
                       {QStringLiteral("Apelido"), SourceType::Text, 20},
                       {QStringLiteral("Foto"), SourceType::Ole}}},
                     {{qlonglong(10), QStringLiteral("Ana D'Ávila"), QDate(1899, 1, 1), QStringLiteral("A"), QVariant()},
                      {qlonglong(20), QStringLiteral("Bia"), QDateTime(QDate(2005, 3, 4), QTime(8, 30), Qt::UTC),
                       QStringLiteral("B"), QVariant()}});
        // Accented letters in another case are the same name; without the accent it is another.
        src.addTable({QStringLiteral("CADASTRO DE CLANDESTINAS"),
                      {{QStringLiteral("CONTADOR"), SourceType::LongInteger, 0, true},
                       {QStringLiteral("PASTA"), SourceType::Text, 15},
                       {QStringLiteral("AÇÃO JUDICIAL"), SourceType::Boolean},
                       {QStringLiteral("Potência"), SourceType::Currency},
                       {QStringLiteral("CodCid"), SourceType::Integer}}},
                     {{qlonglong(7), QStringLiteral("1/2006"), true, 12.5, qlonglong(3)}});
        src.addTable({QStringLiteral("Municipios"), {{QStringLiteral("Município"), SourceType::Text, 50}}},
                     {{QStringLiteral("Recife")}});
        src.addTable({QStringLiteral("Umsätze"), {{QStringLiteral("Betrag"), SourceType::Double}}}, {{1.5}});

        QList<AccessCount> counts;
        AccessPlan plan;
        // With all false, only source tables that match an existing table are copied.
        QVERIFY(copy(src, false, &counts, &plan));
        // Municipios does not match Municípios, since the accent differs; Umsätze has no table at
        // all.
        QCOMPARE(plan.unplacedTables, (QStringList{QStringLiteral("Municipios"), QStringLiteral("Umsätze")}));
        QCOMPARE(plan.tables.size(), 2);
        // The target takes the schema's spelling, FISCAL, not the source's fiscal.
        QCOMPARE(plan.tables[0].target, QStringLiteral("FISCAL"));
        // Only the columns found in FISCAL are copied. The others are listed with the reason in
        // Portuguese.
        QCOMPARE(plan.tables[0].targetColumns, (QStringList{"CODIGO", "NOME", "INICIO"}));
        QCOMPARE(plan.tables[0].unplaced,
                 (QStringList{"Apelido (não existe na tabela FISCAL)", "Foto (não existe na tabela FISCAL)"}));
        // AÇÃO JUDICIAL and Ação Judicial count as one name, so the whole table is placed.
        QCOMPARE(plan.tables[1].target, QStringLiteral("Cadastro de Clandestinas"));
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts[0].rows, 2);

        // A QDate source value lands as a date alone; the UTC QDateTime lands with its time.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT CODIGO, NOME, INICIO FROM FISCAL ORDER BY CODIGO")),
                 QStringLiteral("10|Ana D'Ávila|1899-01-01\n20|Bia|2005-03-04 08:30:00"));
        // The Currency value 12.5 is expected as 12,5 in the sqlite3 output.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Contador, Pasta, \"Ação Judicial\", \"Potência\", CodCid "
                                                  "FROM \"Cadastro de Clandestinas\"")),
                 QStringLiteral("7|1/2006|1|12,5|3"));
        // The key numbering continues after the keys brought in.
        sql::ExecResult r;
        QVERIFY(m_office->db().execute(QStringLiteral("INSERT INTO FISCAL (NOME) VALUES ('Nova')"), {}, &r));
        // 20 was the highest key brought in, so the next automatic key is 21.
        QCOMPARE(r.lastInsertId, 21);
        QVERIFY(m_office->db().execute(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Pasta) VALUES ('2/2006')"),
                                       {}, &r));
        // Likewise 8 follows the imported key 7.
        QCOMPARE(r.lastInsertId, 8);
        // Both targets received rows, so both are listed.
        QCOMPARE(nonEmptyTargets(m_office->db(), plan), (QStringList{"FISCAL", "Cadastro de Clandestinas"}));
    }

    void tablesMadeOnRequest()
    {
        MemoryTableSource src;
        src.addTable({QStringLiteral("Municipios"),
                      {{QStringLiteral("Id"), SourceType::LongInteger, 0, true},
                       {QStringLiteral("Nome"), SourceType::Text, 40},
                       {QStringLiteral("Criado"), SourceType::DateTime},
                       {QStringLiteral("Ativo"), SourceType::Boolean},
                       {QStringLiteral("Foto"), SourceType::Ole}}},
                     {{qlonglong(5), QStringLiteral("Olinda"), QDate(1537, 3, 12), false, QVariant()}});
        QList<AccessCount> counts;
        AccessPlan plan;
        // With all true, a source table without a match is made in the database rather than left
        // out.
        QVERIFY(copy(src, true, &counts, &plan));
        QVERIFY(plan.unplacedTables.isEmpty());
        // OLE columns are never copied; the reason names the type.
        QCOMPARE(plan.tables[0].unplaced, QStringList{QStringLiteral("Foto (objeto OLE)")});
        // Beside Municípios, which keeps its own rows.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Id, Nome, Criado, Ativo FROM Municipios")),
                 QStringLiteral("5|Olinda|1537-03-12|0"));
        const sql::TableInfo* t = m_office->db().catalog().table(QStringLiteral("Municipios"));
        QVERIFY(t);
        // The source's key flag makes the new column an auto-number.
        QCOMPARE(t->columns[0].type, sql::FieldType::AutoNumber);
        // The Text size 40 becomes the column width.
        QCOMPARE(t->columns[1].width, 40);
        // The existing accented table is still there beside the new one.
        QVERIFY(m_office->db().catalog().table(QStringLiteral("Municípios")));
    }

    void refusedRowUndoesEverything()
    {
        MemoryTableSource src;
        src.addTable({QStringLiteral("FISCAL"), {{QStringLiteral("NOME"), SourceType::Text, 150}}},
                     {{QStringLiteral("Ana")}, {QStringLiteral("Bia")}});
        src.addTable({QStringLiteral("Entidades Fiscalizadas"),
                      {{QStringLiteral("Data"), SourceType::Text, 20}, {QStringLiteral("NOME DA ENTIDADE"), SourceType::Text}}},
                     {{QStringLiteral("01/02/2006"), QStringLiteral("Rádio")}, {QStringLiteral("ontem"), QStringLiteral("FM")}});
        QList<AccessCount> counts;
        // The second row of Entidades Fiscalizadas holds ontem, which the Data column refuses.
        const sql::Status s = copy(src, false, &counts);
        QVERIFY(!s);
        // The message names the table and the row counted from 1, and then the value.
        QVERIFY2(s.message().startsWith(QStringLiteral("Tabela Entidades Fiscalizadas, registro 2: ")), qPrintable(s.message()));
        QVERIFY(s.message().contains(QStringLiteral("ontem")));
        // FISCAL was copied before the refused row and is still empty, so the whole import is
        // undone.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM FISCAL")).toInt(), 0);
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas]")).toInt(), 0);
    }

    void accessControlTablesOnly()
    {
        // A users database: only the four access-control tables are placed.
        QVERIFY(m_office->db().execute(QStringLiteral("CREATE TABLE UCTabUsers (UCIdUser INT, UCLogin VARCHAR(30))")));
        m_office->db().refreshCatalog();
        MemoryTableSource src;
        src.addTable({QStringLiteral("UCTABUSERS"), {{QStringLiteral("UCIdUser"), SourceType::LongInteger},
                                                     {QStringLiteral("UCLogin"), SourceType::Text, 30}}},
                     {{qlonglong(1), QStringLiteral("Admin")}});
        src.addTable({QStringLiteral("FISCAL"), {{QStringLiteral("NOME"), SourceType::Text}}}, {{QStringLiteral("x")}});
        // The name list limits which tables may be placed, even with all true. UCTABUSERS matches
        // UCTabUsers without regard to case; UCTabRights has no source table, and nothing is
        // planned for it.
        const AccessPlan plan = planAccessImport(src.tables(), m_office->db().catalog(), true,
                                                 {QStringLiteral("UCTabUsers"), QStringLiteral("UCTabRights")});
        QCOMPARE(plan.tables.size(), 1);
        QCOMPARE(plan.tables[0].target, QStringLiteral("UCTabUsers"));
        // FISCAL exists in the schema but is not in the list, so it is reported as not placed.
        QCOMPARE(plan.unplacedTables, QStringList{QStringLiteral("FISCAL")});
    }

    void mdbFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("tables");
        // One database of each Jet version, with the table names in the order the reader gives
        // them.
        QTest::newRow("Jet 3") << "nwind.mdb" << "Jet 3"
                               << QStringList{"Order Details", "Orders", "Products", "Shippers", "Categories",
                                              "Customers", "Employees", "Suppliers", "Umsätze"};
        QTest::newRow("Jet 4") << "DateTestDatabase.mdb" << "Jet 4" << QStringList{"DateTest"};
    }
    void mdbFixtures()
    {
        QFETCH(QString, file);
        QFETCH(QString, version);
        QFETCH(QStringList, tables);
        QString error;
        // A null reader means the open failed, with the reason in error.
        auto reader = mdb::MdbReader::open(kData + file, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->version(), version);
        QStringList names;
        for (const SourceTable& t : reader->tables())
            names << t.name;
        QCOMPARE(names, tables);
        // Every table: as many rows as mdb-export gives, and the same text.
        for (const SourceTable& t : reader->tables()) {
            const QList<QStringList> expected = mdbExport(kData + file, t.name);
            QVERIFY2(!expected.isEmpty(), qPrintable(t.name));
            QList<mdb::SourceRow> rows;
            // The callback keeps every row and returns true each time.
            QVERIFY(reader->readRows(t.name, [&](const mdb::SourceRow& r) { rows.append(r); return true; }, &error));
            // The CSV has one heading row more than the reader gives rows.
            QCOMPARE(rows.size(), expected.size() - 1);
            for (int r = 0; r < rows.size(); ++r) {
                for (int c = 0; c < t.columns.size(); ++c) {
                    const QVariant& v = rows[r][c];
                    // value(c) gives an empty string when the CSV row is shorter than the column
                    // list.
                    const QString& e = expected[r + 1].value(c);
                    switch (t.columns[c].type) {
                    case SourceType::Text:
                    case SourceType::Memo:
                        QCOMPARE(v.toString(), e);
                        break;
                    case SourceType::LongInteger:
                    case SourceType::Integer:
                    case SourceType::Byte:
                        // A null number is compared as an empty field, which is how mdb-export
                        // writes it.
                        QCOMPARE(v.isNull() ? QString() : QString::number(v.toLongLong()), e);
                        break;
                    case SourceType::Currency:
                        // Currency is compared with four decimals, for example 12.5 as 12.5000.
                        QCOMPARE(v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 4), e);
                        break;
                    case SourceType::DateTime:
                        // mdb-export cannot show dates before 1900 or after about 2700.
                        if (!v.isNull() && v.toDate().year() >= 1900 && v.toDate().year() < 2700)
                            QCOMPARE(QDateTime(v.toDate(), v.typeId() == QMetaType::QDateTime ? v.toDateTime().time()
                                                                                             : QTime(0, 0),
                                               Qt::UTC)
                                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     e);
                        break;
                    // Values of other types are not compared.
                    default:
                        break;
                    }
                }
            }
        }
    }

    void datesBefore1900()
    {
        QString error;
        auto reader = mdb::MdbReader::open(kData + QStringLiteral("DateTestDatabase.mdb"), &error);
        QVERIFY(reader);
        QList<mdb::SourceRow> rows;
        QVERIFY(reader->readRows(QStringLiteral("DateTest"), [&](const mdb::SourceRow& r) { rows.append(r); return true; },
                                 &error));
        // DateTest has six rows, including dates outside the range mdb-export can show.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[1][1], QVariant(QDate(9999, 1, 1)));
        QCOMPARE(rows[2][1], QVariant(QDate(1898, 1, 1)));
        QCOMPARE(rows[2][2], QVariant(QDate(1899, 1, 1)));
        QCOMPARE(rows[3][1], QVariant(QDate(632, 1, 1)));
        // Before day zero the time of day still counts forward.
        QCOMPARE(mdb::MdbReader::dateOfDayNumber(-1.25), QVariant(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)));
        QCOMPARE(mdb::MdbReader::dateOfDayNumber(1.5), QVariant(QDateTime(QDate(1899, 12, 31), QTime(12, 0), Qt::UTC)));
        // A day number past 9999-12-31 cannot be a date and comes back as the plain Double.
        QCOMPARE(mdb::MdbReader::dateOfDayNumber(2958466.0).typeId(), QMetaType::Double);
    }

    void notAnAccessDatabase()
    {
        QString error;
        QVERIFY(!mdb::MdbReader::open(QStringLiteral(ULVEX_TEST_DATA "/mdb/README.md"), &error));
        // A file that is not an Access database gets this Portuguese message.
        QVERIFY(error.contains(QStringLiteral("não é um banco de dados do Access")));
        // Opening fails for this path too, and for a buffer of 4096 zero bytes.
        QVERIFY(!mdb::MdbReader::open(kData + QStringLiteral("nada.mdb"), &error));
        QVERIFY(!mdb::MdbReader::fromData(QByteArray(4096, '\0'), &error));
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"
