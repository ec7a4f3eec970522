// The workbook readers: typed cells from .xlsx (shared and inline strings,
// numbers, booleans, dates by number format) and .xls (freexl), the used
// range, sheet names, and damaged, locked and foreign files refused with
// their reason.

#include "exchange/core/Workbooks.h"
#include "formats/sheet/SheetCells.h"
#include "formats/xlsx/XlsxReader.h"
#include "tests/exchange/SheetFixtures.h"
#include "tests/exchange/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;
using sheet::CellValue;
using sheet::Problem;

Q_DECLARE_METATYPE(sheet::Problem)

namespace {

// One letter per cell, taken from "ETND" by the kind's integer value: 0 'E', 1 'T', 2 'N', 3 'D'.
// The expected strings depend on the order of CellValue::Kind.
QString kinds(const sheet::CellRow& row)
{
    QString s;
    for (const CellValue& c : row)
        s += QLatin1Char("ETND"[int(c.kind())]);
    return s;
}

} // namespace

class TestWorkbooks : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test object, shared by all slots; each test uses its own
    // file names.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns null when the file is refused, with the reason in problem.
    std::unique_ptr<sheet::Workbook> open(const QString& file, Problem* problem)
    {
        return openWorkbook(file, problem);
    }

private slots:
    // The same rows are written once with a shared-string table and once with inline strings, and
    // both must read the same.
    void typedCells_data()
    {
        QTest::addColumn<bool>("inlineStrings");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings") << true;
    }
    void typedCells()
    {
        QFETCH(bool, inlineStrings);
        const QString file = path(inlineStrings ? "inline.xlsx" : "shared.xlsx");
        const test::SheetRows rows = {
            {QStringLiteral("Data"), QStringLiteral("NOME DA ENTIDADE"), QStringLiteral("Nº"), QStringLiteral("Hora"),
             QStringLiteral("Ativa")},
            {QDate(2006, 3, 5), QStringLiteral("Rádio \"Voz\" d'Água"), 12, QTime(14, 30), true},
            {QDateTime(QDate(2007, 12, 31), QTime(23, 59, 58)), QStringLiteral("Ação Comunitária"), 98.5, QVariant(),
             false},
            {QDate(1900, 1, 15), QVariant(), -0.25, QVariant(), QVariant()},
        };
        QVERIFY(test::writeXlsx(file, {{QStringLiteral("Fiscalizações"), rows}}, inlineStrings));
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        QVERIFY(wb);
        QCOMPARE(wb->sheetNames(), QStringList{QStringLiteral("Fiscalizações")});
        sheet::Sheet s;
        QString error;
        QVERIFY2(wb->readSheet(0, &s, &error), qPrintable(error));
        QCOMPARE(s.rows.size(), 4);
        // Rows and columns are 1-based sheet positions; the data start at row 1.
        QCOMPARE(s.firstRow, 1);
        QCOMPARE(s.columnCount(), 5);
        QCOMPARE(kinds(s.rows[0]), QStringLiteral("TTTTT"));
        QCOMPARE(kinds(s.rows[1]), QStringLiteral("DTNDN"));
        QCOMPARE(kinds(s.rows[2]), QStringLiteral("DTNEN"));
        // The fourth row has five values but only three cells: the trailing empty cells are not
        // stored.
        QCOMPARE(kinds(s.rows[3]), QStringLiteral("DEN"));
        QCOMPARE(s.cell(0, 2).textValue(), QStringLiteral("Nº"));
        QCOMPARE(s.cell(1, 0).dateVariant(), QVariant(QDate(2006, 3, 5)));
        QCOMPARE(s.cell(1, 1).textValue(), QStringLiteral("Rádio \"Voz\" d'Água"));
        QCOMPARE(s.cell(1, 2).numberValue(), 12.0);
        // A time-only value is kind D, shown as "14:30:00".
        QCOMPARE(s.cell(1, 3).toText(), QStringLiteral("14:30:00"));
        // Booleans are read as numbers: true gives 1.0 and false gives 0.0.
        QCOMPARE(s.cell(1, 4).numberValue(), 1.0);
        QCOMPARE(s.cell(2, 0).toText(), QStringLiteral("31/12/2007 23:59:58"));
        // Numbers are shown with a decimal comma, as in "98,5" and "-0,25".
        QCOMPARE(s.cell(2, 2).toText(), QStringLiteral("98,5"));
        QCOMPARE(s.cell(2, 4).numberValue(), 0.0);
        // Before 01/03/1900 the 1900 date system counts a day too many.
        QCOMPARE(s.cell(3, 0).dateVariant(), QVariant(QDate(1900, 1, 15)));
        QCOMPARE(s.cell(3, 2).toText(), QStringLiteral("-0,25"));
        QCOMPARE(s.cell(3, 4).kind(), CellValue::Kind::Empty);
    }

    // Serials in the 1900 system: 1900-01-01 is 1 and noon on 28 February is 59.5. 1 March is 61,
    // skipping 60, the 29 February 1900 the system counts. 2006-03-05 at 06:00 is 38781.25, a
    // quarter of a day.
    void dateSerials_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<double>("serial"); // 1900 system
        QTest::newRow("first day") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << 1.0;
        QTest::newRow("last day before the phantom") << QDateTime(QDate(1900, 2, 28), QTime(12, 0)) << 59.5;
        QTest::newRow("first of March 1900") << QDateTime(QDate(1900, 3, 1), QTime(0, 0)) << 61.0;
        QTest::newRow("a case date") << QDateTime(QDate(2006, 3, 5), QTime(6, 0)) << 38781.25;
    }
    void dateSerials()
    {
        // The writers' serial and the readers' day number are one rule, both ways.
        QFETCH(QDateTime, when);
        QFETCH(double, serial);
        QCOMPARE(sheet::dateSerial(when.date(), when.time()), serial);
        // The false argument selects the 1900 system; true selects 1904, as used below.
        const CellValue read = CellValue::date(sheet::dayNumberFromSerial(serial, false));
        QCOMPARE(read.dateValue(), when.date());
        QCOMPARE(read.timeValue(), when.time());
        // The 1904 system counts from 01/01/1904: 1462 days fewer.
        if (when.date().year() > 1904)
            QCOMPARE(CellValue::date(sheet::dayNumberFromSerial(serial - 1462, true)).dateValue(), when.date());
    }

    void xmlForms()
    {
        // References, CDATA, comments, prefixes, phonetic runs and line ends in
        // the sheet and the shared strings.
        const QString file = path("formas.xlsx");
        const QByteArray data =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a &amp; b&#231;</t></is></c>"
            "<c r=\"B1\" t=\"str\"><f>1</f><v><![CDATA[<x>]]></v></c><c r=\"C1\"/>"
            "<c r=\"D1\"><!-- n --><v> 2.5 </v></c><c r=\"E1\" t=\"s\"><v>0</v></c></row>\r\n"
            "<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r=\"2\">"
            "<x:c r=\"A2\" t=\"inlineStr\"><x:is><x:r><x:t>S\xC3\xA3o</x:t></x:r><x:rPh><x:t>ignorado</x:t></x:rPh>"
            "<x:r><x:t xml:space=\"preserve\"> Jo\xC3\xA3o\r\n2</x:t></x:r></x:is></x:c></x:row>";
        // Arguments: the sheet's row XML, no workbook extra, then a shared-string table whose
        // entry 0 is "x<y".
        QVERIFY(test::writeZip(file, test::minimalXlsx(data, {}, "<si><t>x&lt;y</t></si>")));
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        QVERIFY(wb);
        sheet::Sheet s;
        QString error;
        QVERIFY2(wb->readSheet(0, &s, &error), qPrintable(error));
        // C1 has no value and reads as Empty; D1's " 2.5 " is read as a number despite the comment
        // and spaces.
        QCOMPARE(kinds(s.rows[0]), QStringLiteral("TTENT"));
        QCOMPARE(s.cell(0, 0).textValue(), QStringLiteral("a & bç"));
        QCOMPARE(s.cell(0, 1).textValue(), QStringLiteral("<x>"));
        QCOMPARE(s.cell(0, 3).numberValue(), 2.5);
        QCOMPARE(s.cell(0, 4).textValue(), QStringLiteral("x<y"));
        // The two runs are joined and the phonetic rPh text is dropped. "\r\n" inside the text
        // becomes "\n", as XML line-end handling requires.
        QCOMPARE(s.cell(1, 0).textValue(), QStringLiteral("São João\n2"));
    }

    // Two sheets are written, so index 1 exercises a sheet other than the first.
    void xlsByOurWriter()
    {
        // The same cells through freexl.
        const QString file = path("livro.xls");
        const test::SheetRows rows = {
            {QStringLiteral("Data"), QStringLiteral("Nome"), QStringLiteral("Nº"), QStringLiteral("Hora"),
             QStringLiteral("Ativa")},
            {QDate(2006, 3, 5), QStringLiteral("Rádio \"Voz\" d'Água"), 12, QTime(14, 30), true},
            {QDateTime(QDate(2007, 12, 31), QTime(23, 59, 58)), QStringLiteral("Ação"), 98.5, QVariant(), false},
            {QDate(1900, 1, 15), QVariant(), -0.25},
        };
        QVERIFY(test::writeXls(file, {{QStringLiteral("Capa"), {{QStringLiteral("x")}}},
                                      {QStringLiteral("Fiscalizações"), rows}}));
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        // On failure, problemText gives the refusal reason in the test log.
        QVERIFY2(wb, qPrintable(problemText(problem)));
        QCOMPARE(wb->sheetNames(), (QStringList{QStringLiteral("Capa"), QStringLiteral("Fiscalizações")}));
        sheet::Sheet s;
        QString error;
        QVERIFY2(wb->readSheet(1, &s, &error), qPrintable(error));
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(kinds(s.rows[1]), QStringLiteral("DTNDN"));
        QCOMPARE(kinds(s.rows[2]), QStringLiteral("DTNEN"));
        QCOMPARE(s.cell(1, 0).dateVariant(), QVariant(QDate(2006, 3, 5)));
        QCOMPARE(s.cell(1, 1).textValue(), QStringLiteral("Rádio \"Voz\" d'Água"));
        QCOMPARE(s.cell(1, 3).toText(), QStringLiteral("14:30:00"));
        QCOMPARE(s.cell(1, 4).numberValue(), 1.0);
        QCOMPARE(s.cell(2, 0).toText(), QStringLiteral("31/12/2007 23:59:58"));
        QCOMPARE(s.cell(2, 2).toText(), QStringLiteral("98,5"));
        QCOMPARE(s.cell(3, 0).dateVariant(), QVariant(QDate(1900, 1, 15)));
        QCOMPARE(s.cell(3, 2).toText(), QStringLiteral("-0,25"));
    }

    // sheetIndex ignores case, including the accented "Ú", and a trailing "$"; an unknown name
    // gives -1.
    void sheetNamesAndIndex()
    {
        const QString file = path("names.xlsx");
        QVERIFY(test::writeXlsx(file, {{QStringLiteral("Plan1"), {{QStringLiteral("a")}}},
                                       {QStringLiteral("Denúncias"), {{QStringLiteral("b")}}}}));
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        QVERIFY(wb);
        QCOMPARE(wb->sheetNames(), (QStringList{QStringLiteral("Plan1"), QStringLiteral("Denúncias")}));
        QCOMPARE(wb->sheetIndex(QStringLiteral("DENÚNCIAS")), 1);
        QCOMPARE(wb->sheetIndex(QStringLiteral("Plan1$")), 0);
        QCOMPARE(wb->sheetIndex(QStringLiteral("Plan2")), -1);
        sheet::Sheet s;
        // readSheet accepts nullptr for the error text.
        QVERIFY(wb->readSheet(1, &s, nullptr));
        QCOMPARE(s.name, QStringLiteral("Denúncias"));
        QCOMPARE(s.cell(0, 0).textValue(), QStringLiteral("b"));
    }

    // Column C is 3, so the used range starts at row 3, column 3. Rows 3 to 5 give 3 rows, with
    // the missing row 4 present as empty cells. cell(0,1) is D3 and cell(2,1) is D5, both relative
    // to the range.
    void usedRange()
    {
        // A sheet whose first cells are C3: the used range starts there.
        const QString file = path("range.xlsx");
        QVERIFY(test::writeZip(file, test::minimalXlsx(
                                         "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>Data</t></is></c>"
                                         "<c r=\"D3\" t=\"inlineStr\"><is><r><t>NO</t></r><r><t>ME</t></r>"
                                         "<rPh><t>x</t></rPh></is></c></row>"
                                         "<row r=\"5\"><c r=\"D5\"><v>7</v></c></row>")));
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        QVERIFY(wb);
        sheet::Sheet s;
        QVERIFY(wb->readSheet(0, &s, nullptr));
        QCOMPARE(s.firstRow, 3);
        QCOMPARE(s.firstColumn, 3);
        QCOMPARE(s.rows.size(), 3);
        // The runs "NO" and "ME" join into "NOME"; the phonetic "x" is dropped.
        QCOMPARE(s.cell(0, 1).textValue(), QStringLiteral("NOME"));
        QCOMPARE(s.cell(1, 0).kind(), CellValue::Kind::Empty);
        QCOMPARE(s.cell(2, 1).numberValue(), 7.0);
    }

    // Worked: A1 has style 1, custom format 164, so it is a date. Serial 38781 is 2006-03-05 in
    // the 1900 system; in the 1904 system 1462 more days give 2010-03-06.
    void datesByStyle()
    {
        // Style 1 is a custom date format, style 2 a number format; 1904 dates.
        const QByteArray styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[$-416]dd/mm/yyyy;@\"/>"
                                  "<numFmt numFmtId=\"165\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
                                  "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";
        // B1 (format 165, quoted "d") stays a Number. C1's t="d" ISO text is read the same under
        // either epoch. E1's error value #N/A reads as Empty, and F1 yields its stored result.
        const QByteArray data = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>38781</v></c><c r=\"B1\" s=\"2\"><v>38781</v></c>"
                                "<c r=\"C1\" t=\"d\"><v>2006-03-05T10:00:00</v></c>"
                                "<c r=\"D1\" t=\"s\"><v>0</v></c><c r=\"E1\" t=\"e\"><v>#N/A</v></c>"
                                "<c r=\"F1\" t=\"str\"><f>A1</f><v>fórmula</v></c></row>";
        for (bool epoch1904 : {false, true}) {
            const QString file = path(epoch1904 ? "d1904.xlsx" : "d1900.xlsx");
            QVERIFY(test::writeZip(file, test::minimalXlsx(data, epoch1904 ? "<workbookPr date1904=\"1\"/>" : "",
                                                           "<si><t xml:space=\"preserve\"> a&amp;b </t></si>", styles)));
            Problem problem = Problem::None;
            auto wb = open(file, &problem);
            QVERIFY(wb);
            sheet::Sheet s;
            QString error;
            QVERIFY2(wb->readSheet(0, &s, &error), qPrintable(error));
            QCOMPARE(s.cell(0, 0).dateVariant(), QVariant(epoch1904 ? QDate(2010, 3, 6) : QDate(2006, 3, 5)));
            QCOMPARE(s.cell(0, 1).kind(), CellValue::Kind::Number);
            QCOMPARE(s.cell(0, 2).toText(), QStringLiteral("05/03/2006 10:00:00"));
            QCOMPARE(s.cell(0, 3).textValue(), QStringLiteral(" a&b "));
            QCOMPARE(s.cell(0, 4).kind(), CellValue::Kind::Empty);
            QCOMPARE(s.cell(0, 5).textValue(), QStringLiteral("fórmula"));
        }
    }

    // Built-in ids 14 and 20 are dates with no code, id 4 is not. For custom codes, date letters
    // count only outside colour brackets ("Red" holds a d), quotes ("dias") and backslash escapes
    // ("\d"); the locale prefix and "[h]" still give a date.
    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("built-in date") << 14 << "" << true;
        QTest::newRow("built-in time") << 20 << "" << true;
        QTest::newRow("built-in number") << 4 << "" << false;
        QTest::newRow("day month year") << 164 << "dd/mm/yyyy" << true;
        QTest::newRow("locale prefix") << 164 << "[$-416]d/m/yy" << true;
        QTest::newRow("elapsed hours") << 164 << "[h]:mm" << true;
        QTest::newRow("decimals") << 164 << "0.00" << false;
        QTest::newRow("colour") << 164 << "[Red]0.00" << false;
        QTest::newRow("quoted letters") << 164 << "\"dias\" 0" << false;
        QTest::newRow("escaped letter") << 164 << "0\\d" << false;
        QTest::newRow("general") << 164 << "General" << false;
        QTest::newRow("scientific") << 164 << "0.00E+00" << false;
        QTest::newRow("negative section") << 164 << "0.00;[Red]-0.00" << false;
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(xlsx::isDateFormat(id, code), date);
    }

    // kind picks how refused() builds the file. atOpen is the Problem when opening fails; when it
    // is None, opening succeeds and atSheet is the Problem from reading sheet 0.
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<Problem>("atOpen");  // None: opens, the sheet is refused
        QTest::addColumn<Problem>("atSheet");
        QTest::newRow("text file") << "texto.xlsx" << 0 << Problem::NotSpreadsheet << Problem::None;
        QTest::newRow("truncated workbook") << "cortado.xlsx" << 1 << Problem::Damaged << Problem::None;
        QTest::newRow("zip of something else") << "outro.xlsx" << 2 << Problem::NotSpreadsheet << Problem::None;
        QTest::newRow("broken sheet XML") << "xml.xlsx" << 3 << Problem::None << Problem::Damaged;
        QTest::newRow("missing shared string") << "sst.xlsx" << 4 << Problem::None << Problem::Damaged;
        QTest::newRow("bad cell reference") << "ref.xlsx" << 5 << Problem::None << Problem::Damaged;
        QTest::newRow("encrypted sheet") << "senha.xlsx" << 6 << Problem::None << Problem::Locked;
        QTest::newRow("missing file") << "naoexiste.xlsx" << 7 << Problem::Missing << Problem::None;
        QTest::newRow("folder") << "pasta.xlsx" << 8 << Problem::Unreadable << Problem::None;
        QTest::newRow("broken compound file") << "cfb.xls" << 9 << Problem::Damaged << Problem::None;
        QTest::newRow("empty file") << "vazio.xls" << 10 << Problem::NotSpreadsheet << Problem::None;
        // Found by the fuzz target: freexl reads past a string of this file.
        QTest::newRow("string freexl overreads") << "overlong-string.xls" << 11 << Problem::Damaged << Problem::None;
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(Problem, atOpen);
        QFETCH(Problem, atSheet);
        const QString file = path(name);
        // One numeric cell, used as the sheet in case 6.
        const QByteArray row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        switch (kind) {
        case 0: {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Semicolon-separated text, neither a zip nor a compound file.
            f.write("Data;Nome\n01/01/2006;Rádio\n");
            break;
        }
        case 1: {
            QVERIFY(test::writeXlsx(file, {{QStringLiteral("Plan1"), {{QStringLiteral("a"), 1}}}}));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The half kept still begins like a zip, while the central directory stored at a zip's
            // end is gone; the expected result is Damaged, not NotSpreadsheet.
            QVERIFY(f.resize(f.size() / 2));
            break;
        }
        case 2:
            // A valid zip with no workbook parts.
            QVERIFY(test::writeZip(file, {{QStringLiteral("leiame.txt"), "nada"}}));
            break;
        case 3:
            // The cell's closing tag is missing, so the sheet XML is malformed; the workbook still
            // opens and the fault shows only when the sheet is read.
            QVERIFY(test::writeZip(file, test::minimalXlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")));
            break;
        case 4:
            // Index 3 refers past the single shared string, which is index 0.
            QVERIFY(test::writeZip(file, test::minimalXlsx("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row>", {},
                                                           "<si><t>só um</t></si>")));
            break;
        case 5:
            // "1A" puts digits before the column letters.
            QVERIFY(test::writeZip(file, test::minimalXlsx("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")));
            break;
        case 6:
            // The third argument names the sheet part; this row expects Locked when that sheet is
            // read.
            QVERIFY(test::writeZip(file, test::minimalXlsx(row), QStringLiteral("xl/worksheets/sheet1.xml")));
            break;
        case 7:
            // Nothing is created, so the file is Missing.
            break;
        case 8:
            // A folder under the file's name is Unreadable rather than Missing.
            QVERIFY(QDir(m_dir.path()).mkpath(name));
            break;
        case 11:
            QVERIFY(QFile::copy(QStringLiteral(ULVEX_TEST_DATA "/xls/") + name, file));
            break;
        case 9:
        case 10: {
            // The compound-file signature and nothing a workbook needs.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Kind 10 writes nothing, leaving an empty file; kind 9 writes the signature followed
            // by 1024 zero bytes.
            if (kind == 9)
                f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(1024, '\0'));
            break;
        }
        }
        Problem problem = Problem::None;
        auto wb = open(file, &problem);
        if (atOpen != Problem::None) {
            QVERIFY(!wb);
            QCOMPARE(problem, atOpen);
            // Every refusal at open has a non-empty reason text.
            QVERIFY(!problemText(problem).isEmpty());
            return;
        }
        QVERIFY(wb);
        sheet::Sheet s;
        QString error;
        // The fourth argument receives the problem; the refused sheet is left with no rows.
        QVERIFY(!wb->readSheet(0, &s, &error, &problem));
        QCOMPARE(problem, atSheet);
        QVERIFY(s.rows.isEmpty());
        // Read row by row: the same fault.
        QString rowsError;
        Problem rowsProblem = Problem::None;
        // A callback that returns true for every row; reading still fails, with the same problem
        // and error text as readSheet.
        QCOMPARE(wb->readRows(0, [](sheet::SheetRow&&, double) { return true; }, &rowsError, &rowsProblem),
                 sheet::RowsRead::Failed);
        QCOMPARE(rowsProblem, problem);
        QCOMPARE(rowsError, error);
    }
};

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "tst_workbooks.moc"
