// Copying a sheet into a table: every row comes in (the last one too), values
// as the sheet holds them, each destination's columns, stop and skip rules,
// one transaction (a refused row or a cancel leaves nothing), and the
// destination a file name calls for. The copy that reads the sheet on a
// thread of its own while it inserts ends as reading it whole, then copying.

#include "exchange/core/XlsImport.h"
#include "tests/exchange/SheetFixtures.h"
#include "tests/exchange/ZipWriter.h"
#include "tests/support/OfficeFixture.h"

#include <QTest>

using namespace ulvex;
using test::entity;
using test::entityHeadings;
using test::OfficeFixture;
using test::SheetRows;

namespace {

// A cell of hand-made sheet XML: text inline, or a number when `number`.
QByteArray cell(const char* ref, const QString& value, bool number = false)
{
    // A numeric cell holds its text in a plain value element with no type attribute, and a text
    // cell is an inline string; for example, cell("B2", "20", true) gives <c r="B2"><v>20</v></c>.
    if (number)
        return QByteArray("<c r=\"") + ref + "\"><v>" + value.toUtf8() + "</v></c>";
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value.toUtf8() + "</t></is></c>";
}

// Rows of FISCAL (NOME, CREDENCIAL) from sheet row `from` to `to`, in
// columns A and B.
QByteArray fiscalRows(int from, int to)
{
    // Every row gets both a text key and a number, so no key cell is empty; for example,
    // fiscalRows(2, 3) yields row 2 with "Fiscal 2" and 20, and row 3 with "Fiscal 3" and 30.
    QByteArray x;
    for (int r = from; r <= to; ++r) {
        const QByteArray n = QByteArray::number(r);
        x += "<row r=\"" + n + "\">" + cell("A" + n, QStringLiteral("Fiscal %1").arg(r))
             + cell("B" + n, QString::number(r * 10), true) + "</row>";
    }
    return x;
}

// Heading row 1 for the FISCAL sheets built by hand, with NOME in A1 and CREDENCIAL in B1 as text
// cells; cases prepend it to fiscalRows and row.
const QByteArray kFiscalHeading = "<row r=\"1\">" + cell("A1", "NOME") + cell("B1", "CREDENCIAL") + "</row>";

// Only the row number goes into the row element; the cell references passed in are used as given,
// so callers keep them on the same row.
QByteArray row(int r, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

} // namespace

// Each case either loads a whole sheet and copies it, or reads a workbook while copying. It then
// checks the result fields and the table through the fixture's database.
class TestXlsImport : public QObject {
    Q_OBJECT

private:
    // Built anew by init and dropped by cleanup, so each test works on its own fixture database.
    std::unique_ptr<OfficeFixture> m_office;
    // One temporary directory for the whole test case; every sheet file is written into it.
    QTemporaryDir m_dir;

    // The name goes through sql::bracket, so names with spaces and hyphens such as "Entidades
    // Fiscalizadas - 2006" can be counted.
    int count(const QString& table)
    {
        return m_office->scalar(QStringLiteral("SELECT Count(*) FROM ") + sql::bracket(table)).toInt();
    }
    // Writes the rows to a file, loads it into a Sheet and runs a fresh XlsImport on the whole
    // sheet. A copy of the loaded sheet goes to `loaded` when the caller needs it, for example for
    // its name.
    XlsImportResult import(const SheetRows& rows, const QString& table, sheet::Sheet* loaded = nullptr,
                           const QString& file = QStringLiteral("planilha.xlsx"))
    {
        sheet::Sheet s;
        // qFatal and not QVERIFY, because QVERIFY returns from the function and this helper must
        // return a result.
        if (!test::loadSheet(m_dir, rows, &s, file))
            qFatal("sheet not written");
        if (loaded)
            *loaded = s;
        // No progress or showStatement callback is set here, so the copy runs to its end unless a
        // row is refused.
        XlsImport copy(m_office->db());
        return copy.run(s, table);
    }

private slots:
    void initTestCase() { test::quietOffscreen(); }
    void init()
    {
        // QVERIFY2 shows the fixture's own error text when it fails to open.
        m_office = std::make_unique<OfficeFixture>(0);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    }
    void cleanup() { m_office.reset(); }

    void everyRowAndTheValuesAsHeld_data()
    {
        // The extension picks the writer: the same rows go through an .xlsx and an .xls file.
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx by libxlsxwriter") << "planilha.xlsx";
        QTest::newRow("xls by our writer") << "planilha.xls";
    }
    void everyRowAndTheValuesAsHeld()
    {
        QFETCH(QString, file);
        // No empty row after the data: the last row comes in too; a single
        // data row is a whole import.
        const QString table = QStringLiteral("Entidades Fiscalizadas - 2006");
        // Three ways to hold a date: a QDate, the text "06/03/2006" and a QDateTime, which keeps
        // its 10:30 time. The frequency 98.5 reads back as "98,5", and the text "104,9" comes back
        // as written.
        SheetRows rows{entityHeadings(),
                       entity(QDate(2006, 3, 5), QStringLiteral("Rádio \"Voz\" d'Água"), 98.5, QStringLiteral("1ª visita")),
                       entity(QStringLiteral("06/03/2006"), QStringLiteral("O'Brien FM"), QStringLiteral("104,9")),
                       entity(QDateTime(QDate(2006, 3, 7), QTime(10, 30)), QStringLiteral("Última"), 87)};
        const XlsImportResult r = import(rows, table, nullptr, file);
        QVERIFY2(r.outcome == XlsImportResult::Outcome::Done, qPrintable(r.reason));
        QCOMPARE(r.inserted, 3);
        QCOMPARE(count(table), 3);
        // Read back by the stock tool: quotes, accents and numbers as the sheet shows them.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT Data, \"NOME DA ENTIDADE\", \"FREQUÊNCIA\", "
                                                  "\"OBSERVAÇÃO\" FROM \"%1\" ORDER BY Data")
                                       .arg(table)),
                 QStringLiteral("2006-03-05|Rádio \"Voz\" d'Água|98,5|1ª visita\n"
                                "2006-03-06|O'Brien FM|104,9|\n"
                                "2006-03-07 10:30:00|Última|87|"));

        // A sheet with one data row, imported into the same table, adds to it: the count goes from
        // 3 to 4.
        QCOMPARE(import({entityHeadings(), entity(QDate(2006, 4, 1), QStringLiteral("Só uma"), 90)}, table, nullptr, file)
                     .inserted,
                 1);
        QCOMPARE(count(table), 4);
    }

    void variants_data()
    {
        // Each row names the destination table, the sheet, the expected inserted and skipped
        // counts and a check query.
        QTest::addColumn<QString>("table");
        QTest::addColumn<SheetRows>("rows");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("check"); // a query whose one value must equal `expected`
        QTest::addColumn<QString>("expected");

        const QVariantList h = entityHeadings();
        // Sheets using hx build their rows with entity(..., true), so headings and rows keep the
        // same shape.
        const QVariantList hx = entityHeadings(true);
        // All but the last column: the sheet's last heading is no column of
        // the table; the first row without a date stops the copy.
        QTest::newRow("2002: all but last")
            << "Entidades Interrompidas - 2002"
            << SheetRows{hx, entity(QDate(2002, 1, 2), "A", 1, {}, true), entity(QDate(2002, 1, 3), "B", 2, {}, true),
                         QVariantList{QVariant(), "C sem data"}, entity(QDate(2002, 1, 4), "D", 3, {}, true)}
            << 2 << 0 << "SELECT Count(*) FROM [Entidades Interrompidas - 2002]" << "2";
        // Double quotes, apostrophes and backticks in a name reach the column unchanged.
        QTest::newRow("2005: quotes kept")
            << "Entidades Fiscalizadas - 2005"
            << SheetRows{hx, entity(QDate(2005, 5, 5), "Rádio \"Alfa\" e 'Beta' `Gama`", 1, {}, true)}
            << 1 << 0 << "SELECT [NOME DA ENTIDADE] FROM [Entidades Fiscalizadas - 2005]"
            << "Rádio \"Alfa\" e 'Beta' `Gama`";
        QTest::newRow("2003: quotes kept")
            << "Entidades Fiscalizadas - 2003"
            << SheetRows{hx, entity(QDate(2003, 5, 5), "D'Ávila `FM`", 1, {}, true)}
            << 1 << 0 << "SELECT [NOME DA ENTIDADE] FROM [Entidades Fiscalizadas - 2003]" << "D'Ávila `FM`";
        // 2006: a row with no date but a name still comes in; both empty stops.
        QTest::newRow("2006: stops on two empty columns")
            << "Entidades Fiscalizadas - 2006"
            << SheetRows{h, entity(QDate(2006, 1, 2), "A", 1),
                         QVariantList{QVariant(), "Sem data", QVariant(), QVariant(), QVariant(), 5},
                         QVariantList{QVariant(), QVariant(), "123"}, entity(QDate(2006, 1, 4), "Depois", 3)}
            << 2 << 0 << "SELECT Count(*) FROM [Entidades Fiscalizadas - 2006] WHERE Data IS NULL" << "1";
        // Pending complaints: a key repeated on the next row is skipped, one
        // further apart comes in twice.
        const QVariantList rh{"Número da Denúncia", "Data", "Hora", "Motivo", "Coluna de controle"};
        // Trace of the keys 100, 100, 200, 100: the second 100 follows the first and is skipped.
        // The 100 after 200 comes in, which gives 3 inserted, 1 skipped and two rows with key 100.
        QTest::newRow("pending complaints: repeated keys")
            << "Denúncias_Radar_Pendentes"
            << SheetRows{rh, QVariantList{"100", QDate(2006, 1, 1), QTime(9, 15), "Interferência", "x"},
                         QVariantList{"100", QDate(2006, 1, 1), QTime(9, 15), "Interferência", "x"},
                         QVariantList{"200", QDate(2006, 1, 2), QTime(10, 0), "Rádio", "x"},
                         QVariantList{"100", QDate(2006, 1, 3), QTime(11, 0), "De novo", "x"}}
            << 3 << 1 << "SELECT Count(*) FROM [Denúncias_Radar_Pendentes] WHERE [Número da Denúncia] = '100'"
            << "2";
        // A QTime cell is stored as a time of day and reads back as "09:15:00".
        QTest::newRow("pending complaints: time of day")
            << "Denúncias_Radar_Pendentes"
            << SheetRows{rh, QVariantList{"300", QDate(2006, 1, 1), QTime(9, 15), "Interferência", "x"}}
            << 1 << 0 << "SELECT Hora FROM [Denúncias_Radar_Pendentes]" << "09:15:00";
        // PAVD: empty request and complaint dates become 01/01/1990.
        const QVariantList ph{"DATA SOLICITAÇÃO", "NOME DA ENTIDADE", "CIDADE", "Data Denúncia", "OBSERVAÇÃO"};
        // The first row has neither date and gets 01/01/1990 in both, with its quotes kept in
        // OBSERVAÇÃO. The second row has only four values, and the missing fifth still imports.
        QTest::newRow("PAVD: empty dates")
            << "Controle PAVDs_RD"
            << SheetRows{ph, QVariantList{QVariant(), "Rádio Sem Data", "Olinda", QVariant(), "\"aspas\""},
                         QVariantList{QDate(2006, 2, 3), "Com Data", QVariant(), QDate(2006, 2, 1)}}
            << 2 << 0
            << "SELECT [DATA SOLICITAÇÃO] & '|' & [DATA DENÚNCIA] & '|' & [OBSERVAÇÃO] FROM [Controle PAVDs_RD] "
               "WHERE [NOME DA ENTIDADE] = 'Rádio Sem Data'"
            << "01/01/1990|01/01/1990|\"aspas\"";
        // Any other table: all columns, stops at the first empty key.
        QTest::newRow("other: stops at an empty key")
            << "FISCAL"
            << SheetRows{QVariantList{"NOME", "CREDENCIAL", "INICIO"}, QVariantList{"Ana", 123, QDate(2001, 2, 3)},
                         QVariantList{QVariant(), "sem nome"}, QVariantList{"Bia", 456}}
            << 1 << 0 << "SELECT NOME & '|' & CREDENCIAL & '|' & INICIO FROM FISCAL" << "Ana|123|03/02/2001";
    }
    void variants()
    {
        QFETCH(QString, table);
        QFETCH(SheetRows, rows);
        QFETCH(int, inserted);
        QFETCH(int, skipped);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // Counting first makes the check hold whatever the table already held; the table must grow
        // by exactly `inserted`.
        const int before = count(table);
        const XlsImportResult r = import(rows, table);
        QVERIFY2(r.outcome == XlsImportResult::Outcome::Done, qPrintable(r.reason));
        QCOMPARE(r.inserted, inserted);
        QCOMPARE(r.skipped, skipped);
        QCOMPARE(count(table), before + inserted);
        // displayText turns the scalar into the text form that `expected` is written in.
        QCOMPARE(sql::displayText(m_office->scalar(check)), expected);
    }

    // Trace against the three stored rows: "RÁDIO ALFA" 05/03 98,5 matches the Alfa row except for
    // letter case and is skipped. "Rádio Alfa" 06/03 104,9 matches the name of Alfa, the date of
    // Beta and the frequency of Gama, so it comes in. The Gama row, whose date is text, is
    // skipped, and Rádio Nova comes in: 2 skipped, 2 inserted.
    void knownEntitiesSkipped()
    {
        // A row is already present when one row has its name, date and
        // frequency; matches spread over different rows are no match.
        const QString t = QStringLiteral("Entidades Fiscalizadas");
        sql::Database& db = m_office->db();
        for (const char* values : {"'05/03/2006', 'Rádio Alfa', '98,5'", "'06/03/2006', 'Rádio Beta', '100,1'",
                                   "'07/03/2006', 'Rádio Gama', '104,9'"})
            QVERIFY(db.execute(QStringLiteral("INSERT INTO [Entidades Fiscalizadas] (Data, [NOME DA ENTIDADE], "
                                              "[FREQUÊNCIA]) VALUES (%1)")
                                   .arg(QString::fromUtf8(values))));
        QCOMPARE(count(t), 3);
        const XlsImportResult r =
            import({entityHeadings(), entity(QDate(2006, 3, 5), QStringLiteral("RÁDIO ALFA"), QStringLiteral("98,5")),
                    entity(QDate(2006, 3, 6), QStringLiteral("Rádio Alfa"), QStringLiteral("104,9")),
                    entity(QStringLiteral("07/03/2006"), QStringLiteral("Rádio Gama"), QStringLiteral("104,9")),
                    entity(QDate(2006, 3, 8), QStringLiteral("Rádio Nova"), 90)},
                   t);
        QVERIFY2(r.outcome == XlsImportResult::Outcome::Done, qPrintable(r.reason));
        QCOMPARE(r.skipped, 2);
        QCOMPARE(r.inserted, 2);
        QCOMPARE(count(t), 5);
        // Only the mixed row inserted above has Alfa's name with Gama's frequency, so exactly one
        // such row proves it was inserted.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE "
                                                 "[NOME DA ENTIDADE] = 'Rádio Alfa' AND [FREQUÊNCIA] = '104,9'"))
                     .toInt(),
                 1);
    }

    void refusedRowUndoesTheCopy()
    {
        const QString t = QStringLiteral("Entidades Fiscalizadas - 2006");
        // One row imported first, so the count staying at 1 shows the refused copy left the
        // earlier data in place.
        QCOMPARE(import({entityHeadings(), entity(QDate(2006, 1, 1), QStringLiteral("Antes"), 1)}, t).inserted, 1);
        sheet::Sheet s;
        // 31/02/2006 is no real date. It sits on sheet row 4 (heading, A, B, C), so A and B,
        // already inserted in the same transaction, must be undone too.
        const XlsImportResult r = import({entityHeadings(), entity(QDate(2006, 1, 2), QStringLiteral("A"), 1),
                                          entity(QDate(2006, 1, 3), QStringLiteral("B"), 2),
                                          entity(QStringLiteral("31/02/2006"), QStringLiteral("C"), 3),
                                          entity(QDate(2006, 1, 5), QStringLiteral("D"), 4)},
                                         t, &s);
        QCOMPARE(r.outcome, XlsImportResult::Outcome::Failed);
        QCOMPARE(r.failedRow, 4);
        QCOMPARE(r.inserted, 0);
        QVERIFY2(r.reason.contains(QStringLiteral("31/02/2006")), qPrintable(r.reason));
        QVERIFY(r.statement.contains(QStringLiteral("'31/02/2006'")));
        QCOMPARE(count(t), 1);
        // The sheet name comes from the copy of the loaded sheet that import returns through `s`.
        const QString message = XlsImport::failureMessage(r, s.name);
        QVERIFY(message.startsWith(QStringLiteral("Não foi possível gravar a linha 4 da planilha \"Plan1\".\r")));
        QVERIFY(message.contains(r.reason));
        QVERIFY(message.endsWith(QStringLiteral("Nenhum registro foi importado.")));

        // A value too long for its column names the column.
        const XlsImportResult r2 = import({entityHeadings(), entity(QDate(2006, 1, 2), QString(300, QLatin1Char('x')), 1)}, t);
        QCOMPARE(r2.outcome, XlsImportResult::Outcome::Failed);
        QCOMPARE(r2.failedRow, 2);
        QVERIFY2(r2.reason.contains(QStringLiteral("NOME DA ENTIDADE")), qPrintable(r2.reason));
        QCOMPARE(count(t), 1);
    }

    void cancelLeavesNothing()
    {
        const QString t = QStringLiteral("Entidades Fiscalizadas - 2006");
        sheet::Sheet s;
        SheetRows rows{entityHeadings()};
        // Twenty data rows, so the cancel at 10 comes in the middle of the copy.
        for (int i = 1; i <= 20; ++i)
            rows.append(entity(QDate(2006, 1, i), QStringLiteral("E%1").arg(i), i));
        QVERIFY(test::loadSheet(m_dir, rows, &s));
        XlsImport copy(m_office->db());
        QList<int> seen;
        // The callback returns true while done is below 10. Returning false when done reaches 10
        // cancels, so 10 is the last value seen.
        copy.progress = [&](int done, int total) {
            seen.append(done);
            // QCOMPARE returns from the function it is in, so it runs inside an inner void lambda,
            // because the callback must return a bool.
            [&] { QCOMPARE(total, 20); }();
            return done < 10;
        };
        const XlsImportResult r = copy.run(s, t);
        QCOMPARE(r.outcome, XlsImportResult::Outcome::Cancelled);
        QCOMPARE(seen.last(), 10);
        QCOMPARE(count(t), 0);
        // Nothing holds the database: the next copy goes through.
        copy.progress = nullptr;
        QCOMPARE(copy.run(s, t).inserted, 20);
    }

    void statementsShown()
    {
        sheet::Sheet s;
        // Three headings, a row whose name has an apostrophe, a number and a date, and a row with
        // only its name.
        QVERIFY(test::loadSheet(m_dir,
                                {{"NOME", "CREDENCIAL", "INICIO"}, {"D'Ávila", 7.5, QDate(2001, 2, 3)}, {"Bia"}}, &s));
        XlsImport copy(m_office->db());
        QStringList shown;
        copy.showStatement = [&](const QString& sql) { shown.append(sql); };
        QCOMPARE(copy.run(s, QStringLiteral("FISCAL")).inserted, 2);
        // Each INSERT reaches showStatement: the apostrophe is doubled, 7.5 is written as '7,5',
        // the date as '03/02/2001', and the columns missing from "Bia"'s row as ''.
        QCOMPARE(shown,
                 (QStringList{"INSERT INTO [FISCAL]([NOME], [CREDENCIAL], [INICIO]) VALUES('D''Ávila', '7,5', '03/02/2001')",
                              "INSERT INTO [FISCAL]([NOME], [CREDENCIAL], [INICIO]) VALUES('Bia', '', '')"}));
    }

    void readWhileCopyingEndsAsReadingWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<SheetRows>("rows");    // written by the test writers when given
        QTest::addColumn<QByteArray>("xml");    // else the sheet's <sheetData>
        QTest::addColumn<QString>("table");
        // Kept as an int because the column holds the enum's value.
        QTest::addColumn<int>("outcome");       // XlsImportResult::Outcome
        QTest::addColumn<int>("inserted");

        using O = XlsImportResult::Outcome;
        const QString t06 = QStringLiteral("Entidades Fiscalizadas - 2006");
        SheetRows many{entityHeadings()};
        for (int i = 1; i <= 30; ++i)
            many.append(entity(QDate(2006, 1, i), QStringLiteral("Rádio \"%1\" d'Água").arg(i), 88 + i / 10.0));
        SheetRows refused = many;
        // Index 0 is the heading, so index 15 is the 15th data row, on sheet row 16. It comes
        // after several batches of 2, and the outcome must still be Failed with nothing kept.
        refused[15] = entity(QStringLiteral("31/02/2006"), QStringLiteral("Fevereiro"), 1);

        QTest::newRow("xlsx, many batches") << "a.xlsx" << many << QByteArray() << t06 << int(O::Done) << 30;
        QTest::newRow("xls, read whole first") << "a.xls" << many << QByteArray() << t06 << int(O::Done) << 30;
        QTest::newRow("refused row after some batches")
            << "a.xlsx" << refused << QByteArray() << t06 << int(O::Failed) << 0;
        // Keys 1, 1, 1, 2, 2, 1 in batches of two data rows: [1,1], [1,2], [2,1]. The third 1 and
        // the second 2 each repeat the last row of the previous batch, so the repeat check must
        // carry across batches: 3 inserted.
        QTest::newRow("pending complaints: repeated keys across batches")
            << "a.xlsx"
            << SheetRows{{"Número da Denúncia", "Data", "Hora", "Motivo", "Controle"},
                         {"1", QDate(2006, 1, 1), QTime(9, 0), "a", "x"}, {"1", QDate(2006, 1, 1), QTime(9, 0), "a", "x"},
                         {"1", QDate(2006, 1, 1), QTime(9, 0), "a", "x"}, {"2", QDate(2006, 1, 2), QTime(9, 0), "b", "x"},
                         {"2", QDate(2006, 1, 2), QTime(9, 0), "b", "x"}, {"1", QDate(2006, 1, 3), QTime(9, 0), "c", "x"}}
            << QByteArray() << "Denúncias_Radar_Pendentes" << int(O::Done) << 3;

        const SheetRows none;
        // Row 7 has only B7, so its key is empty: rows 2 to 6 come in (5 rows) and rows 8 to 12
        // never do.
        QTest::newRow("empty key stops; rows after it")
            << "a.xlsx" << none
            << kFiscalHeading + fiscalRows(2, 6) + row(7, cell("B7", "70", true)) + fiscalRows(8, 12)
            << "FISCAL" << int(O::Done) << 5;
        // Rows 6 to 8 are missing: only rows 2 to 5 come in.
        QTest::newRow("empty rows between stop the copy")
            << "a.xlsx" << none << kFiscalHeading + fiscalRows(2, 5) + fiscalRows(9, 12) << "FISCAL" << int(O::Done) << 4;
        // Headings start at B3. Row 6's INICIO is "ontem", which is refused, so the outcome is
        // Failed with nothing kept.
        QTest::newRow("heading not in the first row or column, refused row")
            << "a.xlsx" << none
            << row(3, cell("B3", "NOME") + cell("C3", "INICIO")) + row(4, cell("B4", "Ana") + cell("C4", "01/02/2003"))
                   + row(5, cell("B5", "Bia") + cell("C5", "02/02/2003"))
                   + row(6, cell("B6", "Cris") + cell("C6", "ontem")) + row(7, cell("B7", "Dani"))
            << "FISCAL" << int(O::Failed) << 0;
        // Row 9 has only C9, right of the last heading column. The outcome is Failed even though
        // its key cell is empty.
        QTest::newRow("a later row reaches further right")
            << "a.xlsx" << none << kFiscalHeading + fiscalRows(2, 8) + row(9, cell("C9", "nota")) << "FISCAL"
            << int(O::Failed) << 0;
        // Headings start in column B, and the later row 9 uses column A. Reading whole and reading
        // while copying must both end Failed.
        QTest::newRow("a later row reaches further left")
            << "a.xlsx" << none
            << row(1, cell("B1", "NOME") + cell("C1", "CREDENCIAL")) + row(2, cell("B2", "Ana") + cell("C2", "1"))
                   + row(3, cell("B3", "Bia") + cell("C3", "2")) + row(4, cell("B4", "Cris") + cell("C4", "3"))
                   + row(5, cell("B5", "Dani")) + row(9, cell("A9", "nota"))
            << "FISCAL" << int(O::Failed) << 0;
        // Rows appear as 2-4, 8-9, 5-7 in the XML, and all 8 still come in: the gap that stops a
        // copy is judged by row number, not by the order in the XML.
        QTest::newRow("rows out of order")
            << "a.xlsx" << none << kFiscalHeading + fiscalRows(2, 4) + fiscalRows(8, 9) + fiscalRows(5, 7)
            << "FISCAL" << int(O::Done) << 8;
        // A numeric cell holding "abc" makes the sheet unreadable, even after rows 2 to 10.
        QTest::newRow("damaged after some batches")
            << "a.xlsx" << none << kFiscalHeading + fiscalRows(2, 10) + row(11, cell("A11", "abc", true)) << "FISCAL"
            << int(O::Unreadable) << 0;
        // Row 2 holds 151 characters and row 11's cell element is never closed. The unreadable end
        // wins over the earlier refused row: the outcome is Unreadable.
        QTest::newRow("damaged, a refused row before")
            << "a.xlsx" << none
            << kFiscalHeading + row(2, cell("A2", QString(151, QLatin1Char('x')))) + fiscalRows(3, 10)
                   + "<row r=\"11\"><c r=\"A11\"><v>1</v></row>"
            << "FISCAL" << int(O::Unreadable) << 0;
        // Rows 2 to 3000 make sheet data large enough for the byte changed below to fall inside
        // it.
        QTest::newRow("archive damaged after some batches")
            << "inflate.xlsx" << none << kFiscalHeading + fiscalRows(2, 3000) << "FISCAL" << int(O::Unreadable) << 0;
        // A sheet with no cells fails, while one with only headings ends Done with 0 rows.
        QTest::newRow("no cells") << "a.xlsx" << none << QByteArray() << "FISCAL" << int(O::Failed) << 0;
        QTest::newRow("headings only") << "a.xlsx" << none << kFiscalHeading << "FISCAL" << int(O::Done) << 0;
        // "Apelido" is no column of FISCAL, so the copy fails before any row is kept.
        QTest::newRow("column not in the table")
            << "a.xlsx" << none << row(1, cell("A1", "NOME") + cell("B1", "Apelido")) + fiscalRows(2, 9) << "FISCAL"
            << int(O::Failed) << 0;
    }
    void readWhileCopyingEndsAsReadingWhole()
    {
        QFETCH(QString, file);
        QFETCH(SheetRows, rows);
        QFETCH(QByteArray, xml);
        QFETCH(QString, table);
        QFETCH(int, outcome);
        QFETCH(int, inserted);
        const QString path = m_dir.filePath(file);
        // Given rows go through the test writers; otherwise the XML becomes the sheet data of a
        // minimal .xlsx zip.
        if (!rows.isEmpty()) {
            const QList<test::SheetSpec> sheets{{QStringLiteral("Plan1"), rows}};
            QVERIFY(file.endsWith(QLatin1String(".xls")) ? test::writeXls(path, sheets) : test::writeXlsx(path, sheets));
        } else {
            QVERIFY(test::writeZip(path, test::minimalXlsx(xml)));
        }
        if (file == QLatin1String("inflate.xlsx")) {
            // A byte of the sheet's compressed data changed, past its start.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
            QVERIFY(at > 0);
            // 24 is the length of "xl/worksheets/sheet1.xml", so this flips a byte 2000 past the
            // end of the first place the name appears.
            bytes[at + 24 + 2000] = char(bytes[at + 24 + 2000] ^ 0x55);
            QVERIFY(f.seek(0));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        // Ordering by rowid compares the rows in insertion order, not just as a set.
        const QString dump = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table);

        // Read whole, then copied.
        XlsImportResult whole;
        {
            sheet::Problem problem = sheet::Problem::None;
            auto wb = openWorkbook(path, &problem);
            QVERIFY(wb);
            sheet::Sheet s;
            // readSheet fills whole.reason and whole.problem when it fails. The outcome is then
            // set to Unreadable, which is what the streamed run must report too.
            if (wb->readSheet(0, &s, &whole.reason, &whole.problem))
                whole = XlsImport(m_office->db()).run(s, table);
            else
                whole.outcome = XlsImportResult::Outcome::Unreadable;
        }
        QCOMPARE(int(whole.outcome), outcome);
        QCOMPARE(whole.inserted, inserted);

        // Read while copying, into another office, a row or two at a time.
        OfficeFixture other(0);
        QVERIFY(other.ok());
        sheet::Problem problem = sheet::Problem::None;
        auto wb = openWorkbook(path, &problem);
        QVERIFY(wb);
        XlsImport copy(other.db());
        // Two rows per batch and one queued batch force many small batches, with the reader
        // waiting on the inserts.
        copy.batchRows = 2;
        copy.queuedBatches = 1;
        QList<QPair<int, int>> seen;
        copy.progress = [&](int done, int total) {
            seen.append({done, total});
            return true;
        };
        const XlsImportResult streamed = copy.run(*wb, 0, table);
        QCOMPARE(int(streamed.outcome), int(whole.outcome));
        QCOMPARE(streamed.inserted, whole.inserted);
        QCOMPARE(streamed.skipped, whole.skipped);
        QCOMPARE(streamed.failedRow, whole.failedRow);
        QCOMPARE(streamed.reason, whole.reason);
        QCOMPARE(streamed.statement, whole.statement);
        QCOMPARE(streamed.problem, whole.problem);
        // The stock sqlite3 tool dumps both tables, so the stored values must match, not only the
        // counts.
        QCOMPARE(other.sqlite3(dump), m_office->sqlite3(dump));
        // Every progress report must stay between 1 and the total. A finished copy's last report
        // must reach the total.
        for (const auto& [done, total] : std::as_const(seen))
            QVERIFY2(done >= 1 && done <= total, qPrintable(QStringLiteral("%1 de %2").arg(done).arg(total)));
        if (streamed.outcome == XlsImportResult::Outcome::Done && !seen.isEmpty())
            QCOMPARE(seen.last().first, seen.last().second);
    }

    void readWhileCopyingCancelled()
    {
        const QString t = QStringLiteral("Entidades Fiscalizadas - 2006");
        SheetRows rows{entityHeadings()};
        // `i % 28 + 1` keeps each day between 1 and 28 of January, so every date is valid: i = 28
        // gives day 1.
        for (int i = 1; i <= 40; ++i)
            rows.append(entity(QDate(2006, 1, i % 28 + 1), QStringLiteral("E%1").arg(i), i));
        const QString path = m_dir.filePath(QStringLiteral("cancelar.xlsx"));
        QVERIFY(test::writeXlsx(path, {{QStringLiteral("Plan1"), rows}}));
        sheet::Problem problem = sheet::Problem::None;
        auto wb = openWorkbook(path, &problem);
        QVERIFY(wb);
        XlsImport copy(m_office->db());
        // Three rows per batch, so the cancel at 10 falls in the middle of the fourth batch.
        copy.batchRows = 3;
        copy.queuedBatches = 1;
        QList<int> seen;
        copy.progress = [&](int done, int) {
            seen.append(done);
            return done < 10;
        };
        const XlsImportResult r = copy.run(*wb, 0, t);
        QCOMPARE(r.outcome, XlsImportResult::Outcome::Cancelled);
        // Ten data rows after the heading row end on sheet row 11, which is what failedRow reports
        // for the cancel.
        QCOMPARE(r.failedRow, 11);
        QCOMPARE(seen.last(), 10);
        QCOMPARE(count(t), 0);
        // Nothing holds the database or the workbook: the next copy goes through.
        copy.progress = nullptr;
        QCOMPARE(copy.run(*wb, 0, t).inserted, 40);
        QCOMPARE(count(t), 40);
    }

    void destinationFromFileName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("destination");
        // A path and an upper-case extension are stripped, and 2002 keeps its "Interrompidas"
        // table.
        QTest::newRow("2002") << "/dados/Entidades Interrompidas - 2002.XLS" << "Entidades Interrompidas - 2002";
        // For 2003 and 2004 the older "interrompidas" file name leads to the "Fiscalizadas" table,
        // in any letter case.
        QTest::newRow("2003 older name") << "ENTIDADES INTERROMPIDAS - 2003.xls" << "Entidades Fiscalizadas - 2003";
        QTest::newRow("2004 older name") << "entidades interrompidas - 2004.xlsx" << "Entidades Fiscalizadas - 2004";
        QTest::newRow("2005") << "Entidades Fiscalizadas - 2005.xls" << "Entidades Fiscalizadas - 2005";
        QTest::newRow("2006") << "Entidades Fiscalizadas - 2006.xlsx" << "Entidades Fiscalizadas - 2006";
        QTest::newRow("pending") << "DENÚNCIAS_RADAR_PENDENTES.XLS" << "Denúncias_Radar_Pendentes";
        QTest::newRow("PAVD") << "Controle PAVDs_RD.xls" << "Controle PAVDs_RD";
        QTest::newRow("entities") << "Entidades Fiscalizadas.xls" << "Entidades Fiscalizadas";
        QTest::newRow("entities without extension") << "Entidades Fiscalizadas" << "Entidades Fiscalizadas";
        // An unknown file name gives an empty destination, and so does a known pattern whose table
        // the database lacks (2007).
        QTest::newRow("unknown") << "Planilha1.xls" << "";
        QTest::newRow("no such table") << "Entidades Fiscalizadas - 2007.xls" << "";
    }
    void destinationFromFileName()
    {
        QFETCH(QString, file);
        QFETCH(QString, destination);
        // The answer depends on the tables the fixture database holds, so it is passed in here.
        QStringList tables = m_office->db().tableNames();
        QCOMPARE(xlsDestinationFor(file, tables), destination);
    }
};

QTEST_GUILESS_MAIN(TestXlsImport)
#include "tst_xlsimport.moc"
