// The report engine: bands and pages, word wrap, columns, cut bands, the
// three targets, and rows read as pages are laid out. PDFs are read back
// with pdftotext.

#include "reportengine/DatasetSource.h"
#include "reportengine/Report.h"

#include "tests/support/OfficeFixture.h"
#include "tests/support/PdfTools.h"
#include "tests/support/ScriptedDialogService.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;
using namespace ulvex::report;

namespace {

// Rows held in a list; counts the rows it was asked for.
class ListSource : public DataSource {
public:
    explicit ListSource(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}
    // Every call increments seeks, whether or not the row exists.
    bool seek(qint64 row) override
    {
        ++seeks;
        // A row outside 0..size-1 clears the current row and returns false. With 3 rows, seek(3)
        // fails and value() then gives an invalid QVariant.
        m_row = row >= 0 && row < m_rows.size() ? row : -1;
        return m_row >= 0;
    }
    // With no current row, value is an invalid QVariant and text is an empty string.
    QVariant value(const QString& field) const override { return m_row >= 0 ? m_rows[m_row].value(field) : QVariant(); }
    QString text(const QString& field) const override { return value(field).toString(); }
    int seeks = 0;

private:
    QList<QVariantMap> m_rows;
    qint64 m_row = -1;
};

// Builds n rows whose single field "Nome" is the prefix plus the index, zero-padded to four digits
// and counted from 1. For example, numbered(2) gives "Linha 0001" and "Linha 0002". If n is zero
// or less, the list is empty.
QList<QVariantMap> numbered(int n, const QString& prefix = QStringLiteral("Linha"))
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({{QStringLiteral("Nome"), QStringLiteral("%1 %2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'))}});
    return rows;
}

// A list report: header, column header, one field per row, "Página:" footer.
void listReport(Report& r)
{
    Band& header = r.addBand(BandType::PageHeader, 15);
    header.addText(QStringLiteral("Cabeçalho da Lista"), {0, 2}, Font(14, true))->placement = Placement::Centered;
    Band& columns = r.addBand(BandType::ColumnHeader, 7);
    columns.addText(QStringLiteral("Nome da Emissora"), {0, 1}, Font(10));
    Band& detail = r.addBand(BandType::Detail, 5);
    detail.addField(QStringLiteral("Nome"), {0, 0, 120, 0}, Font(10));
    Band& footer = r.addBand(BandType::PageFooter, 8);
    // The expression is evaluated with each page's PrintContext, so every page prints its own
    // number.
    footer.addExpression([](const PrintContext& c) { return QStringLiteral("Página: %1").arg(c.page); },
                         {0, 1, 0, 0}, Font(10, true))
        ->placement = Placement::Right;
}

} // namespace

class TstReportEngine : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // ULVEX_TEST_OUT keeps the files written there, to look at.
    QString out(const QString& name) const
    {
        const QString keep = qEnvironmentVariable("ULVEX_TEST_OUT");
        // When ULVEX_TEST_OUT is set, files go to that folder instead of the temporary one, which
        // is removed together with the test object.
        return keep.isEmpty() ? m_dir.filePath(name) : keep + QLatin1Char('/') + name;
    }
    QString pdf(const QString& name) const { return out(name); }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        QVERIFY(m_dir.isValid());
        // Skipping inside initTestCase skips every test in the class, since they all read their
        // PDFs back with these tools.
        if (!test::havePdfTools())
            QSKIP("pdftotext / pdfinfo missing (poppler-utils)");
    }

    // Rows in order over several pages, the header and the page number on each.
    void rowsOverPages()
    {
        ListSource rows(numbered(120));
        Report r(QStringLiteral("Lista"));
        listReport(r);
        r.setDataSource(&rows);
        QString error;
        QVERIFY2(r.writePdf(pdf("lista.pdf"), &error), qPrintable(error));
        const int pages = test::pdfPages(pdf("lista.pdf"));
        QCOMPARE(pages, r.pageCount());
        QVERIFY(pages >= 3);
        int expected = 1;
        // Each page must start with the two headers and end with its own footer. The lines in
        // between are rows, and expected carries over from page to page, so rows must continue
        // across pages with none skipped or repeated.
        for (int p = 1; p <= pages; ++p) {
            const QStringList lines = test::textLines(test::pdfText(pdf("lista.pdf"), p));
            QCOMPARE(lines.first(), QStringLiteral("Cabeçalho da Lista"));
            QCOMPARE(lines.at(1), QStringLiteral("Nome da Emissora"));
            QCOMPARE(lines.last(), QStringLiteral("Página: %1").arg(p));
            for (int i = 2; i < lines.size() - 1; ++i)
                QCOMPARE(lines.at(i), QStringLiteral("Linha %1").arg(expected++, 4, 10, QLatin1Char('0')));
        }
        // 120 rows end with "Linha 0120", which leaves the counter at 121.
        QCOMPARE(expected, 121);
    }

    // A word-wrapped field makes its row taller; the next row starts below it.
    void wrappedFieldGrowsItsBand()
    {
        QList<QVariantMap> list = numbered(3);
        // Only the middle row is long, so any extra lines can only come from that row.
        list[1][QStringLiteral("Nome")] = QStringLiteral("primeira palavra segunda palavra terceira palavra quarta palavra quinta");
        ListSource rows(list);
        Report r;
        Band& detail = r.addBand(BandType::Detail, 5);
        // A 40-wide field cannot hold the long text on one line, so wrapping has to grow the
        // 5-high band.
        detail.addField(QStringLiteral("Nome"), {0, 0, 40, 0}, Font(10))->wordWrap = true;
        r.setDataSource(&rows);
        QVERIFY(r.writePdf(pdf("wrap.pdf")));
        const QStringList lines = test::textLines(test::pdfText(pdf("wrap.pdf")));
        QCOMPARE(lines.first(), QStringLiteral("Linha 0001"));
        QCOMPARE(lines.last(), QStringLiteral("Linha 0003"));
        QVERIFY(lines.size() >= 5); // the long one took several lines between them
        // Joining the middle lines with spaces gives back the original text, so wrapping breaks
        // only at spaces and drops no word.
        QCOMPARE(lines.mid(1, lines.size() - 2).join(QLatin1Char(' ')), list[1][QStringLiteral("Nome")].toString());
    }

    // Label sheets: columns are filled top to bottom, then the next column.
    void columnsFillDownFirst()
    {
        ListSource rows(numbered(16, QStringLiteral("E")));
        Report r;
        r.setPaper(QSizeF(216, 279));
        r.setMargins(QMarginsF(4, 21, 3, 10));
        r.setColumns(2, 5);
        // Margins are left 4, top 21, right 3, bottom 10, and 5 is the gap between the two
        // columns: (216 - 4 - 3 - 5) / 2 = 102.
        QCOMPARE(r.columnWidth(), (216.0 - 7 - 5) / 2);
        Band& detail = r.addBand(BandType::Detail, 33.6);
        // Without stretch, every row takes exactly 33.6. The usable height is 279 - 21 - 10 = 248,
        // and 248 / 33.6 ≈ 7.4, so 7 rows fit in each column and 14 on a page. Of the 16 rows, 15
        // and 16 go to page 2.
        detail.stretch = false;
        detail.addField(QStringLiteral("Nome"), {20, 2, 0, 0}, Font(12));
        r.setDataSource(&rows);
        QVERIFY(r.writePdf(pdf("colunas.pdf")));
        QCOMPARE(r.pageCount(), 2);
        const QStringList page1 = test::textLines(test::pdfText(pdf("colunas.pdf"), 1));
        QCOMPARE(page1.size(), 7);
        for (int i = 0; i < 7; ++i) {
            // pdftotext puts both columns on one text line. Line i holds row i + 1 from the left
            // column and row i + 8 from the right one, which shows that the left column is filled
            // before the right.
            const QStringList two = page1.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QCOMPARE(two, QStringList({QStringLiteral("E"), QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                       QStringLiteral("E"), QStringLiteral("%1").arg(i + 8, 4, 10, QLatin1Char('0'))}));
        }
        QCOMPARE(test::textLines(test::pdfText(pdf("colunas.pdf"), 2)),
                 QStringList({QStringLiteral("E 0015"), QStringLiteral("E 0016")}));
    }

    // A splittable band taller than the room left continues on the next page,
    // cut between lines: every line is printed once, under the page header.
    void longRichTextContinuesOnNextPage()
    {
        QStringList paragraphs;
        for (int i = 1; i <= 90; ++i)
            paragraphs << QStringLiteral("Parágrafo %1 do histórico, com ação e atenção.").arg(i);
        Report r;
        Band& header = r.addBand(BandType::PageHeader, 12);
        header.addText(QStringLiteral("Cabeçalho"), {0, 2}, Font(12));
        // The rich text starts 40 down with room for 50, far less than 90 paragraphs need. Because
        // the title band is splittable, the remainder has to continue on the next page.
        Band& title = r.addBand(BandType::Title, 100);
        title.splittable = true;
        title.addText(QStringLiteral("Título"), {0, 0}, Font(12));
        RichTextElement* rt = title.addRichText({5, 40, 150, 50});
        rt->setText(paragraphs.join(QLatin1Char('\n')));
        Band& footer = r.addBand(BandType::PageFooter, 10);
        footer.addExpression([](const PrintContext& c) { return QStringLiteral("Folha %1").arg(c.page); }, {0, 2, 0, 0},
                             Font(10));
        QVERIFY(r.writePdf(pdf("rico.pdf")));
        QCOMPARE(r.pageCount(), 2);
        const QStringList all = test::textLines(test::pdfText(pdf("rico.pdf"), 0, false));
        QStringList found;
        for (const QString& l : all) {
            if (l.startsWith(QStringLiteral("Parágrafo")))
                found << l;
        }
        // Only the paragraph lines are kept, so this comparison proves that each paragraph was
        // printed exactly once and in order, with nothing lost at the cut.
        QCOMPARE(found, paragraphs);
        const QStringList page2 = test::textLines(test::pdfText(pdf("rico.pdf"), 2, false));
        QCOMPARE(page2.first(), QStringLiteral("Cabeçalho"));
        // The continuation on page 2 does not repeat the title band's fixed text.
        QVERIFY(!page2.contains(QStringLiteral("Título")));
        QCOMPARE(page2.last(), QStringLiteral("Folha 2"));
    }

    // Without rows: the page is printed with its fixed texts, or not at all.
    void emptyData_data()
    {
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<int>("pages");
        QTest::newRow("printed when empty") << true << 1;
        QTest::newRow("nothing when empty") << false << 0;
    }
    void emptyData()
    {
        QFETCH(bool, printIfEmpty);
        QFETCH(int, pages);
        ListSource rows({});
        Report r;
        listReport(r);
        r.setDataSource(&rows);
        r.setPrintIfEmpty(printIfEmpty);
        // The page count is checked without writing anything. With printIfEmpty off, an empty
        // source gives no pages at all.
        QCOMPARE(r.pageCount(), pages);
        if (pages) {
            QVERIFY(r.writePdf(pdf("vazio.pdf")));
            // Only the fixed texts appear, because the detail band never prints without rows.
            QCOMPARE(test::textLines(test::pdfText(pdf("vazio.pdf"))),
                     QStringList({QStringLiteral("Cabeçalho da Lista"), QStringLiteral("Nome da Emissora"),
                                  QStringLiteral("Página: 1")}));
        }
    }

    // A report without data prints its detail band once.
    void noDataPrintsDetailOnce()
    {
        Report r;
        Band& detail = r.addBand(BandType::Detail, 50);
        detail.addText(QStringLiteral("Etiqueta livre"), {1, 1}, Font(10));
        // With no data source set, the detail band is laid out once, on one page.
        QCOMPARE(r.pageCount(), 1);
        QVERIFY(r.writePdf(pdf("livre.pdf")));
        QCOMPARE(test::textLines(test::pdfText(pdf("livre.pdf"))), QStringList({QStringLiteral("Etiqueta livre")}));
    }

    void unwritablePdfFails_data()
    {
        QTest::addColumn<QString>("path");
        // The three paths fail in different ways: the parent folder does not exist, the path is a
        // folder, or the place cannot be written to.
        QTest::newRow("missing folder") << QStringLiteral("/nao/existe/relatorio.pdf");
        QTest::newRow("a folder") << QStringLiteral("/tmp");
        QTest::newRow("read-only place") << QStringLiteral("/proc/relatorio.pdf");
    }
    void unwritablePdfFails()
    {
        QFETCH(QString, path);
        Report r;
        r.addBand(BandType::Detail, 5).addText(QStringLiteral("x"), {0, 0}, Font(10));
        QString error;
        QVERIFY(!r.writePdf(path, &error));
        // The error names the exact path that was given.
        QCOMPARE(error, QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
    }

    // The preview and the print entry of the dialog service get the report
    // as a Printable; its pages are the same as the PDF's.
    void previewAndPrintThroughTheDialogService()
    {
        ListSource rows(numbered(70));
        Report r(QStringLiteral("Relatório de teste"));
        listReport(r);
        r.setDataSource(&rows);
        ScriptedDialogService dialogs;
        dialogs.setPreviewPdfFolder(m_dir.path());
        r.preview(dialogs, nullptr);
        // No printer answer is queued, so the set-up is cancelled and false is returned. The
        // service still records this as the first Print interaction, with an empty pdfPath.
        QVERIFY(!r.printWithSetup(dialogs, nullptr)); // set-up cancelled: nothing printed
        PrinterChoice choice;
        choice.printerName = QStringLiteral("Sala 2");
        dialogs.answerPrinter(choice);
        PrinterChoice chosen;
        // The printer answer queued above is copied back into chosen.
        QVERIFY(r.printWithSetup(dialogs, nullptr, &chosen));
        QCOMPARE(chosen.printerName, QStringLiteral("Sala 2"));

        const auto previews = dialogs.interactions(ScriptedDialogService::Kind::PrintPreview);
        const auto prints = dialogs.interactions(ScriptedDialogService::Kind::Print);
        QCOMPARE(previews.size(), 1);
        QCOMPARE(prints.size(), 2);
        QCOMPARE(previews[0].title, QStringLiteral("Relatório de teste"));
        QVERIFY(prints[1].pdfPath.endsWith(QStringLiteral("print-2.pdf")));
        QVERIFY(prints[0].pdfPath.isEmpty());
        QVERIFY(r.writePdf(pdf("direto.pdf")));
        // The preview PDF and the second print PDF must match a direct writePdf in page count and
        // in text.
        for (const QString& path : {previews[0].pdfPath, prints[1].pdfPath}) {
            QCOMPARE(test::pdfPages(path), r.pageCount());
            QCOMPARE(test::pdfText(path), test::pdfText(pdf("direto.pdf")));
        }
    }

    // The printer target lays pages out as the PDF does, and keeps a page range.
    void printerTarget()
    {
        ListSource rows(numbered(200));
        Report r(QStringLiteral("Impressão"));
        listReport(r);
        r.setDataSource(&rows);
        QVERIFY(r.writePdf(pdf("referencia.pdf")));
        QPrinter printer(QPrinter::HighResolution);
        // A QPrinter with PdfFormat writes a file that can be read back and compared with the
        // output of writePdf.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf("impressora.pdf"));
        QVERIFY(r.print(&printer));
        QCOMPARE(test::pdfPages(pdf("impressora.pdf")), r.pageCount());
        QCOMPARE(test::pdfText(pdf("impressora.pdf")), test::pdfText(pdf("referencia.pdf")));

        QPrinter range(QPrinter::HighResolution);
        range.setOutputFormat(QPrinter::PdfFormat);
        range.setOutputFileName(pdf("pagina2.pdf"));
        // Asking for pages 2 to 2 must produce exactly one page, the same as page 2 of the
        // reference.
        range.setPrintRange(QPrinter::PageRange);
        range.setFromTo(2, 2);
        QVERIFY(r.print(&range));
        QCOMPARE(test::pdfPages(pdf("pagina2.pdf")), 1);
        QCOMPARE(test::pdfText(pdf("pagina2.pdf")), test::pdfText(pdf("referencia.pdf"), 2));
    }

    // Rows come from a dataset page by page: after a long report the dataset
    // holds no more rows than its page cache, and its current row is where it was.
    void datasetRowsAreReadAsPagesAreLaidOut()
    {
        test::OfficeFixture office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        sql::Database& db = office.db();
        QVERIFY(bool(db.execute(QStringLiteral("CREATE TABLE Lista (N INTEGER, Nome TEXT)"))));
        // The recursive query inserts rows 1 to 6000. The name takes the last four characters of
        // '0000' followed by i: for i = 7 that gives '0007', and for 6000 it gives '6000'.
        office.sqlite3(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 6000) "
                                      "INSERT INTO Lista SELECT i, 'Linha ' || substr('0000' || i, -4) FROM s;"));
        QCOMPARE(office.scalar(QStringLiteral("SELECT Count(*) FROM Lista")).toInt(), 6000);
        Dataset ds;
        ds.setDatabase(&db);
        ds.setCommandText(QStringLiteral("SELECT * FROM Lista ORDER BY N"));
        // With 100 rows per page and at most 4 pages, the cache may hold at most 400 rows. The
        // check below holds that limit even after all 6000 rows are read.
        ds.setPageSize(100);
        ds.setMaxPages(4);
        QVERIFY(bool(ds.open()));
        // The current row is moved to 10 before the report runs, and it must still be 10
        // afterwards.
        QVERIFY(ds.setRecNo(10));
        DatasetSource rows(&ds);
        Report r;
        listReport(r);
        r.setDataSource(&rows);
        QVERIFY(r.writePdf(pdf("dataset.pdf")));
        QVERIFY(ds.cachedRows() <= 400);
        QCOMPARE(ds.recNo(), qint64(10));
        const QString text = test::pdfText(pdf("dataset.pdf"));
        QVERIFY(text.contains(QStringLiteral("Linha 0001")));
        QVERIFY(text.contains(QStringLiteral("Linha 6000")));
        // Rows 2999 and 3000 must keep their order in the text.
        QVERIFY(text.indexOf(QStringLiteral("Linha 2999")) < text.indexOf(QStringLiteral("Linha 3000")));
    }

    // Pictures: stretched to their box, or at their own size and clipped.
    void pictures()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        Report r;
        // With no margins on a 100 × 60 page, element positions are page millimetres.
        r.setPaper(QSizeF(100, 60));
        r.setMargins(QMarginsF(0, 0, 0, 0));
        Band& detail = r.addBand(BandType::Detail, 60);
        detail.addPicture(image, {0, 0, 50, 10});
        PictureElement* actual = detail.addPicture(QImage(), {0, 20, 20, 10});
        actual->fit = PictureElement::Fit::Actual;
        actual->setProvider([&image](const PrintContext&) { return image; });
        QVERIFY(r.writePdf(pdf("figuras.pdf")));
        // 254 dpi divided by 25.4 mm per inch gives 10 pixels per millimetre.
        const QString png = test::pdfPagePng(pdf("figuras.pdf"), 1, out(QStringLiteral("figuras")), 254);
        QVERIFY(!png.isEmpty());
        const QImage page(png); // 10 pixels per mm
        QVERIFY(!page.isNull());
        auto red = [&page](int xmm, int ymm) {
            // Sampling at mm × 10 + 5 reads the centre of each millimetre cell, away from the
            // edges.
            const QColor c = page.pixelColor(xmm * 10 + 5, ymm * 10 + 5);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        // The stretched picture fills its whole 50 × 10 box, and nothing shows just outside it.
        QVERIFY(red(0, 0) && red(49, 9));
        QVERIFY(!red(51, 5) && !red(10, 11));
        QVERIFY(red(0, 20) && red(19, 29)); // 200 px at 96 dpi is 53 mm: clipped at 20
        // 100 pixels high is about 26 mm, clipped to the box's 10, so y = 31 stays blank, and x =
        // 21 lies past the box's 20.
        QVERIFY(!red(21, 25) && !red(5, 31));
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before the test object is created and before qExec runs
    // it.
    QGuiApplication app(argc, argv);
    TstReportEngine t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_reportengine.moc"
