// The .xls writer, read back with freexl: every kind of cell, strings long
// and short, 8-bit and wide, across record boundaries, sheets past 65,536
// rows, a workbook big enough for the allocation table's extension, column
// widths, sheet names, and a cancelled or failed writing that leaves the
// chosen name as it was.

#include "tests/formats/SheetReaders.h"

#include "formats/export/SheetExport.h"
#include "formats/sheet/SheetCells.h"
#include "formats/xls/XlsWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;
using ulvex::test::ReadBook;
using ulvex::test::ReadCell;

namespace {

// Makes n characters drawn from a fixed list that mixes Greek, CJK, accented and symbol
// characters, starting at an offset of seed; n=3 and seed=0 give the list's first three
// characters.
QString wideText(int n, int seed)
{
    // Several of these characters lie outside Latin-1, so any string made from them cannot be
    // stored as 8-bit.
    static const QString letters = QStringLiteral("ΑΒΓΔΕΖΗΘ中文字ãõçé✓–");
    QString s;
    for (int i = 0; i < n; ++i)
        s += letters.at((i + seed) % letters.size());
    return s;
}

// Makes n lowercase letters that step by 7 through the alphabet: seed 0 gives "aho…", and because
// 7 and 26 share no factor, every letter appears in each run of 26.
QString plainText(int n, int seed)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'a' + (i * 7 + seed) % 26);
    return s;
}

} // namespace

// Each private slot writes a file into m_dir, which is removed when the test object is destroyed.
class TestXlsWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Writes the rows and finishes the file, then reads it back with freexl; a failed writeRow or
    // finish returns ok false carrying the writer's message.
    ReadBook write(const QString& name, const QList<QVariantList>& rows)
    {
        xls::XlsWriter w(file(name));
        for (const QVariantList& r : rows)
            if (!w.writeRow(r))
                return {false, w.errorString(), {}};
        if (!w.finish())
            return {false, w.errorString(), {}};
        return test::readXls(file(name));
    }

private slots:
    // Each row pairs a value written into a single cell with the kind and text that freexl is
    // expected to report back for it.
    void cells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");

        QTest::newRow("text") << QVariant(QStringLiteral("RADIO ALFA")) << "text" << "RADIO ALFA";
        QTest::newRow("accented text") << QVariant(QStringLiteral("AÇÃO São João"))
                                       << "text" << "AÇÃO São João";
        QTest::newRow("text beyond Latin-1") << QVariant(QStringLiteral("Ωμέγα – 中文 ✓"))
                                             << "text" << "Ωμέγα – 中文 ✓";
        QTest::newRow("quotes") << QVariant(QStringLiteral("D'Ávila \"FM\"")) << "text" << "D'Ávila \"FM\"";
        QTest::newRow("line break") << QVariant(QStringLiteral("linha 1\nlinha 2")) << "text"
                                    << "linha 1\nlinha 2";
        QTest::newRow("empty text") << QVariant(QString()) << "null" << "";
        QTest::newRow("null") << QVariant() << "null" << "";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << "int" << "42";
        QTest::newRow("negative") << QVariant(qlonglong(-7)) << "int" << "-7";
        // 2 to the 40th is expected back as a double, not an int, while its text stays exact.
        QTest::newRow("large integer") << QVariant(qlonglong(1) << 40) << "double" << "1099511627776";
        QTest::newRow("fraction") << QVariant(3.25) << "double" << "3.25";
        QTest::newRow("yes") << QVariant(true) << "int" << "1";
        QTest::newRow("date") << QVariant(QDate(2007, 5, 12)) << "date" << "2007-05-12";
        QTest::newRow("date early in 1900") << QVariant(QDate(1900, 2, 1)) << "date" << "1900-02-01";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2007, 5, 12), QTime(14, 30, 5)))
                                       << "datetime" << "2007-05-12 14:30:05";
        // A time on 1899-12-30 is expected back with kind time rather than datetime.
        QTest::newRow("time of day") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(8, 15)))
                                     << "time" << "08:15:00";
        // A date before 1900 is expected back as text in day/month/year form, not as a date.
        QTest::newRow("date before 1900") << QVariant(QDate(1850, 1, 2)) << "text" << "02/01/1850";
    }

    void cells()
    {
        QFETCH(QVariant, value);
        // A header row above and a "fim" cell beside the tested cell check that it does not
        // disturb its neighbours.
        const ReadBook book = write(QStringLiteral("celula.xls"), {{QStringLiteral("Valor"), QStringLiteral("fim")},
                                                                  {value, QStringLiteral("fim")}});
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].name, QStringLiteral("Plan1"));
        QCOMPARE(book.sheets[0].rows.size(), 2);
        QCOMPARE(book.sheets[0].cell(0, 0).value, QStringLiteral("Valor"));
        QTEST(book.sheets[0].cell(1, 0).kind, "kind");
        QTEST(book.sheets[0].cell(1, 0).value, "text");
        QCOMPARE(book.sheets[0].cell(1, 1).value, QStringLiteral("fim"));
    }

    void textBeyondTheCellLimitIsCut()
    {
        // A 40,000-character text is cut to exactly kMaxCellText characters.
        QCOMPARE(sheet::sheetCell(QString(40000, QLatin1Char('x'))).text.size(), sheet::kMaxCellText);
        // A surrogate pair at the limit is not cut in two.
        const QString par = QString(sheet::kMaxCellText - 1, QLatin1Char('x')) + QStringLiteral("😀");
        // The emoji is a surrogate pair whose second half would fall past the limit, so the whole
        // pair is dropped and the length is kMaxCellText - 1.
        QCOMPARE(sheet::sheetCell(par).text.size(), sheet::kMaxCellText - 1);
    }

    // Thousands of strings, 8-bit and wide, long and repeated: the string
    // table runs over many continued records, some strings split across two.
    void stringsAcrossRecords()
    {
        QList<QVariantList> rows;
        rows << QVariantList{QStringLiteral("N"), QStringLiteral("Texto"), QStringLiteral("Largo"),
                             QStringLiteral("Cidade")};
        // Lengths vary with i % 97 and i % 53, and every third row repeats "São José", mixing
        // repeated and unique strings.
        for (int i = 0; i < 3000; ++i)
            rows << QVariantList{i, plainText(250 + i % 97, i), wideText(120 + i % 53, i),
                                 i % 3 ? QStringLiteral("BELO HORIZONTE") : QStringLiteral("São José")};
        // Strings larger than a record, of each width (freexl reads a string
        // over two records at most).
        rows << QVariantList{-1, plainText(8200, 5), wideText(4100, 3), QStringLiteral("FIM")};
        // The integer column is compared through toString as well: an int value of 5 is expected
        // as "5", as QString::number writes it.
        const ReadBook book = write(QStringLiteral("textos.xls"), rows);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].rows.size(), rows.size());
        // Reports only the first differing cell, with its length and opening characters, instead
        // of dumping whole strings.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) {
                const ReadCell got = book.sheets[0].cell(r, c);
                const QString want = rows[r][c].toString();
                if (got.value != want)
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 (%4 characters) instead of %5 characters")
                                         .arg(r)
                                         .arg(c)
                                         .arg(got.value.left(20))
                                         .arg(got.value.size())
                                         .arg(want.size())));
            }
    }

    // A sheet holds 65,536 rows; the next rows go to a sheet that repeats the header.
    void rowsPastOneSheet()
    {
        xls::XlsWriter w(file(QStringLiteral("muitas.xls")));
        QVERIFY(w.writeRow({QStringLiteral("Código"), QStringLiteral("Nome")}));
        // With one header row and 70,000 data rows, the first sheet holds the header plus 65,535
        // data rows.
        const int total = 70000;
        for (int i = 1; i <= total; ++i)
            QVERIFY(w.writeRow({i, QStringLiteral("linha %1").arg(i)}));
        QVERIFY2(w.finish(), qPrintable(w.errorString()));
        const ReadBook book = test::readXls(file(QStringLiteral("muitas.xls")));
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 2);
        QCOMPARE(book.sheets[0].name, QStringLiteral("Plan1"));
        QCOMPARE(book.sheets[1].name, QStringLiteral("Plan1 (2)"));
        // The first sheet is full at 65,536 rows, counting its header.
        QCOMPARE(book.sheets[0].rows.size(), 65536);
        // The second sheet holds its repeated header plus the 70,000 - 65,535 = 4,465 remaining
        // rows, 4,466 in all.
        QCOMPARE(book.sheets[1].rows.size(), 1 + total - 65535);
        QCOMPARE(book.sheets[0].cell(65535, 1).value, QStringLiteral("linha 65535"));
        QCOMPARE(book.sheets[1].cell(0, 0).value, QStringLiteral("Código"));
        // Data row 65,536 is the first one on the second sheet, directly under the repeated
        // header.
        QCOMPARE(book.sheets[1].cell(1, 0).value, QStringLiteral("65536"));
        QCOMPARE(book.sheets[1].cell(1, 1).value, QStringLiteral("linha 65536"));
        QCOMPARE(book.sheets[1].cell(total - 65535, 1).value, QStringLiteral("linha %1").arg(total));
    }

    // Past 7 MB the allocation table needs more sectors than the header lists.
    void bigWorkbook()
    {
        xls::XlsWriter w(file(QStringLiteral("grande.xls")));
        for (int i = 0; i < 9000; ++i)
            QVERIFY(w.writeRow({i, plainText(1000, i) + QString::number(i)}));
        QVERIFY2(w.finish(), qPrintable(w.errorString()));
        // 109 listed sectors, each mapping 128 sectors of 512 bytes, cover 7,143,424 bytes; a
        // larger file must use the extension chain.
        QVERIFY(QFileInfo(file(QStringLiteral("grande.xls"))).size() > 109LL * 128 * 512);
        const ReadBook book = test::readXls(file(QStringLiteral("grande.xls")));
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].rows.size(), 9000);
        // Sampling every 97th row, plus the last, checks the whole span without comparing all
        // 9,000 rows.
        for (int i = 0; i < 9000; i += 97)
            QCOMPARE(book.sheets[0].cell(i, 1).value, plainText(1000, i) + QString::number(i));
        QCOMPARE(book.sheets[0].cell(8999, 1).value, plainText(1000, 8999) + QStringLiteral("8999"));
    }

    void columnsFitTheirContents()
    {
        const ReadBook book = write(
            QStringLiteral("largura.xls"),
            {{QStringLiteral("Código"), QStringLiteral("Data"), QStringLiteral("NOME"), QString(), QStringLiteral("OBS")},
             {1, QDate(2007, 1, 2), QStringLiteral("RÁDIO COMUNITÁRIA SÃO JOÃO"), QVariant(),
              QStringLiteral("curta\n") + QString(300, QLatin1Char('y'))}});
        QVERIFY2(book.ok, qPrintable(book.error));
        const QList<double>& w = book.sheets[0].widths;
        // Five columns are written, so five widths are expected, even though the fourth column is
        // empty.
        QCOMPARE(w.size(), 5);
        QCOMPARE(w[0], sheet::columnWidth(6));  // "Código"
        QCOMPARE(w[1], sheet::columnWidth(10)); // a date shows dd/mm/yyyy
        QCOMPARE(w[2], sheet::columnWidth(26));
        // Column 3 has only an empty header and a null cell, so no width record is expected and
        // the reader's zero shows through.
        QCOMPARE(w[3], 0.0);                     // nothing written: the default
        // The OBS cell has a 300-character line after the break, so its width is expected to be
        // capped at kMaxColumnWidth.
        QCOMPARE(w[4], double(sheet::kMaxColumnWidth));
    }

    void sheetNames()
    {
        xls::XlsWriter w(file(QStringLiteral("nomes.xls")));
        QVERIFY(w.addSheet(QStringLiteral("Entidades")));
        QVERIFY(w.writeRow({QStringLiteral("a")}));
        // A name that differs only in case counts as a duplicate and is expected back as
        // "entidades (2)".
        QVERIFY(w.addSheet(QStringLiteral("entidades")));
        QVERIFY(w.writeRow({QStringLiteral("b")}));
        // The characters /, :, [ and ] are expected to come back as underscores.
        QVERIFY(w.addSheet(QStringLiteral("2007/2008: [todas]")));
        // A sheet added without a name is expected to be named by its position, Plan4, and to read
        // back with no rows.
        QVERIFY(w.addSheet());
        QVERIFY(w.finish());
        const ReadBook book = test::readXls(file(QStringLiteral("nomes.xls")));
        QVERIFY2(book.ok, qPrintable(book.error));
        QStringList names;
        for (const auto& s : book.sheets)
            names << s.name;
        QCOMPARE(names, (QStringList{"Entidades", "entidades (2)", "2007_2008_ _todas_", "Plan4"}));
        QCOMPARE(book.sheets[1].cell(0, 0).value, QStringLiteral("b"));
        QCOMPARE(book.sheets[3].rows.size(), 0);
    }

    void emptyWorkbook()
    {
        // Writing no rows at all still yields a valid book with one empty sheet.
        const ReadBook book = write(QStringLiteral("vazio.xls"), {});
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        QCOMPARE(book.sheets[0].rows.size(), 0);
    }

    void replacesAnExistingFile()
    {
        const QString path = file(QStringLiteral("existente.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old content is not a spreadsheet, so the file only reads back if it was fully
        // replaced.
        f.write("conteúdo antigo");
        f.close();
        const ReadBook book = write(QStringLiteral("existente.xls"), {{QStringLiteral("novo")}});
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].cell(0, 0).value, QStringLiteral("novo"));
    }

    void cancelledLeavesTheNameAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lista.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("antigo");
        f.close();
        {
            xls::XlsWriter w(path);
            QVERIFY(w.writeRow({QStringLiteral("x"), 1}));
            // Cancel after a row has been written: the existing lista.xls must keep its old bytes.
            w.cancel();
        }
        {
            // A writer destroyed without finish or cancel must leave no outra.xls behind.
            xls::XlsWriter w(dir.filePath(QStringLiteral("outra.xls")));
            QVERIFY(w.writeRow({QStringLiteral("x"), 1}));
            // gone without finishing
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("antigo"));
        // Hidden files are listed too, so a leftover temporary file would make this comparison
        // fail.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lista.xls")});
    }

    void unwritableFolder()
    {
        // The process id keeps the folder name from matching a directory that happens to exist at
        // the root.
        xls::XlsWriter w(QStringLiteral("/sem-pasta-%1/lista.xls").arg(QCoreApplication::applicationPid()));
        QVERIFY(!w.open());
        QVERIFY(w.errorString().startsWith(QStringLiteral("Não foi possível criar o arquivo /sem-pasta-")));
        QVERIFY(!w.writeRow({1}));
        QVERIFY(!w.finish());
    }

    void tooManyColumns()
    {
        xls::XlsWriter w(file(QStringLiteral("colunas.xls")));
        QVariantList row;
        for (int i = 0; i < 257; ++i)
            row << i;
        // 257 values exceed the 256-column limit, so the row is refused and the message names both
        // numbers.
        QVERIFY(!w.writeRow(row));
        QCOMPARE(w.errorString(), QStringLiteral("A planilha .xls aceita no máximo 256 colunas; a lista tem 257."));
        QVERIFY(!w.finish());
        // A refused first row leaves nothing on disk, not even an empty file.
        QVERIFY(!QFile::exists(file(QStringLiteral("colunas.xls"))));
    }

    // ------------------------------------------------------------ export

    void exportStopsWhenAsked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("parada.xls"));
        int next = 0;
        // The source yields up to 1,000 rows and counts how many were taken through next.
        sheet::FunctionRowSource rows([&next](QVariantList* row, QString*) {
            if (next >= 1000)
                return false;
            *row = {next++, QStringLiteral("x")};
            return true;
        });
        qint64 seen = 0;
        // The progress callback returns false once it is given a count of 300, which asks the
        // export to stop.
        const sheet::ExportResult r = sheet::exportRows(path, {QStringLiteral("N"), QStringLiteral("T")}, rows,
                                                        [&seen](qint64 n) {
                                                            seen = n;
                                                            return n < 300;
                                                        },
                                                        100);
        QCOMPARE(r.outcome, sheet::ExportResult::Cancelled);
        QCOMPARE(seen, 300);
        // next equal to 300 shows that the stop came before any further row was pulled from the
        // source.
        QCOMPARE(next, 300); // no row is read after the stop
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void exportOfAFailingSource()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("falha.xls"));
        int next = 0;
        sheet::FunctionRowSource rows([&next](QVariantList* row, QString* error) {
            // The source fails after five rows and reports its reason through the error pointer.
            if (next == 5) {
                *error = QStringLiteral("disco cheio");
                return false;
            }
            *row = {next++};
            return true;
        });
        const sheet::ExportResult r = sheet::exportRows(path, {QStringLiteral("N")}, rows);
        QCOMPARE(r.outcome, sheet::ExportResult::Failed);
        // The source's own message is passed up unchanged as the export error.
        QCOMPARE(r.error, QStringLiteral("disco cheio"));
        // A failed export leaves neither the target nor any temporary file in the folder.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void exportWritesTheHeaderAndEveryRow()
    {
        const QString path = file(QStringLiteral("exportado.xls"));
        int next = 0;
        sheet::FunctionRowSource rows([&next](QVariantList* row, QString*) {
            if (next >= 3)
                return false;
            ++next;
            *row = {next, QDate(2007, 1, next), QStringLiteral("Nome %1").arg(next)};
            return true;
        });
        const sheet::ExportResult r =
            sheet::exportRows(path, {QStringLiteral("Código"), QStringLiteral("Data"), QStringLiteral("NOME")}, rows);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // r.rows counts only the source's rows, not the header.
        QCOMPARE(r.rows, 3);
        const ReadBook book = test::readXls(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        // The header plus three data rows gives four rows on the sheet.
        QCOMPARE(book.sheets[0].rows.size(), 4);
        QCOMPARE(book.sheets[0].cell(0, 1).value, QStringLiteral("Data"));
        QCOMPARE(book.sheets[0].cell(3, 1).value, QStringLiteral("2007-01-03"));
        QCOMPARE(book.sheets[0].cell(3, 2).value, QStringLiteral("Nome 3"));
    }
};

// Runs every private slot under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
