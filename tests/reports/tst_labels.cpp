// The label reports printed from the label window through the dialog
// double's preview, read back as an office would check a sheet: pdftoppm at
// 300 dpi, zbarimg on every label's barcode, the colours of the year
// pictures sampled, pdftotext for names and cities.

#include "tests/barcode/Zbar.h"
#include "tests/reports/LabelFixture.h"
#include "tests/support/PdfTools.h"

#include "reports/labelwindow/TForm_Etq.h"
#include "reportengine/DatasetSource.h"
#include "reports/labels/LabelReport.h"
#include "richtext/RichTextEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;
using ulvex::test::LabelFixture;

namespace {

// A sheet's geometry (mm): where the first label sits, label size, column step.
struct Sheet {
    double left;
    double top;
    double labelHeight;
    double columnStep;
    int perColumn;
    QRectF year; // inside the label
};

const Sheet kOne = {10, 1, 25.40, 0, 12, {2.12, 0.79, 18.26, 22.49}};
const Sheet kTwo = {4, 21, 33.60, 102 + 5, 7, {1.85, 1.06, 18.26, 31.75}};

constexpr double kDpi = 300;

QPoint dots(double xMm, double yMm)
{
    return QPoint(qRound(xMm * kDpi / 25.4), qRound(yMm * kDpi / 25.4));
}

// Top-left of label `i` (0-based, in print order) on its page.
QPointF labelAt(const Sheet& s, int i)
{
    const int column = s.columnStep > 0 ? (i / s.perColumn) % 2 : 0;
    const int row = i % s.perColumn;
    return QPointF(s.left + column * s.columnStep, s.top + row * s.labelHeight);
}

// Colour of the year picture's upper or lower block on label `i`, taken in
// the middle of the block.
QColor yearBlock(const QImage& page, const Sheet& s, int i, bool upper)
{
    const QPointF at = labelAt(s, i);
    const double x = at.x() + s.year.left() + s.year.width() * 32.0 / 64;
    const double y = at.y() + s.year.top() + s.year.height() * (upper ? 27.0 : 82.0) / 109;
    return page.pixelColor(dots(x, y));
}

bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestLabels : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LabelFixture> m_f;
    TForm_Etq* m_w = nullptr;
    QTemporaryDir m_pdfs;

    ScriptedDialogService& dialogs() { return m_f->dialogs(); }

    void openWindow(int columns, bool colour)
    {
        m_f->ctx().config().RelCol = columns - 1;
        m_f->ctx().config().RelCor = colour ? 1 : 0;
        m_w = m_f->abre();
        dialogs().setPreviewPdfFolder(m_pdfs.path());
    }

    void range(const QString& from, const QString& to) { m_f->intervalo(from, to); }

    // The PDF of the last preview.
    QString previewPdf()
    {
        const auto previews = dialogs().interactions(ScriptedDialogService::Kind::PrintPreview);
        return previews.isEmpty() ? QString() : previews.last().pdfPath;
    }

    QImage page(const QString& pdf, int number)
    {
        const QString png = test::pdfPagePng(pdf, number, m_pdfs.filePath(QStringLiteral("page%1").arg(number)), int(kDpi));
        return png.isEmpty() ? QImage() : QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    // The barcode of label `i`, read from its own part of the page.
    QStringList labelBarcode(const QImage& pg, const Sheet& s, int i)
    {
        const QPointF at = labelAt(s, i);
        const QRect cell(dots(at.x(), at.y()), dots(at.x() + 89, at.y() + s.labelHeight));
        return test::zbarDecode(pg.copy(cell), {}, 0, 1);
    }

private slots:
    void initTestCase()
    {
        ulvex::test::quietOffscreen();
        QVERIFY(m_pdfs.isValid());
        if (!test::haveZbar() || !test::havePdfTools())
            QFAIL("zbarimg (zbar-tools) and the poppler tools are needed");
    }
    void init()
    {
        m_f = std::make_unique<LabelFixture>();
        QVERIFY(m_f->ok);
    }
    void cleanup() { m_f.reset(); }

    // 12/2005 black over green, 3/1993 white over orange, 1/2090 white over
    // black, 5/2050 green over black, and the years the old pictures lacked
    // from their digits; a year that is not a number gets no colours. The
    // folders without a city are labelled and named.
    void oneColumnInColour()
    {
        openWindow(1, true);
        range(QStringLiteral("12/2005"), QStringLiteral("9/20X5"));
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        QCOMPARE(dialogs().messages(),
                 (QStringList{QStringLiteral("Ocorreu um erro e não foi possvel criar a etiqueta.\r"
                                             "Pasta(s) sem a figura do ano: 9/20X5"),
                              QStringLiteral("Etiqueta(s) impressa(s) sem a cidade, que não está cadastrada:\r"
                                             "7/2015, 8/2013")}));
        const QString pdf = previewPdf();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(test::pdfPages(pdf), 1);
        const QImage pg = page(pdf, 1);
        QVERIFY(!pg.isNull());
        pg.scaled(pg.size() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QDir::temp().filePath(QStringLiteral("etq-uma-coluna.png")));

        // Every folder number reads from the whole sheet and from its own label.
        QStringList expected;
        for (const test::LabelCase& c : test::labelCases())
            expected << QString::fromUtf8(c.pasta);
        QStringList read = test::zbarDecodeFile(m_pdfs.filePath(QStringLiteral("page1.png")));
        read.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(read, sorted);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(labelBarcode(pg, kOne, i), QStringList{expected.at(i)});

        const struct {
            QColor upper, lower;
        } years[] = {
            {QColor::fromRgb(0x000000), QColor::fromRgb(0x008000)}, // 12/2005
            {QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xFF8040)}, // 3/1993
            {QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0x000000)}, // 1/2090
            {QColor::fromRgb(0x008000), QColor::fromRgb(0x000000)}, // 5/2050
            {QColor::fromRgb(0x804000), QColor::fromRgb(0x008000)}, // 7/2015
            {QColor::fromRgb(0x804000), QColor::fromRgb(0xEF932C)}, // 8/2013
            {QColor::fromRgb(0xFFFFFF), QColor::fromRgb(0xFFFFFF)}, // 9/20X5: no year picture
        };
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(near(yearBlock(pg, kOne, i, true), years[i].upper),
                     qPrintable(expected.at(i) + QStringLiteral(" upper ") + yearBlock(pg, kOne, i, true).name()));
            QVERIFY2(near(yearBlock(pg, kOne, i, false), years[i].lower),
                     qPrintable(expected.at(i) + QStringLiteral(" lower ") + yearBlock(pg, kOne, i, false).name()));
        }

        const QString text = test::pdfText(pdf);
        for (const test::LabelCase& c : test::labelCases()) {
            QVERIFY2(text.contains(QString::fromUtf8(c.emissora)), c.emissora);
            QVERIFY2(text.contains(QString::fromUtf8(c.cidade)), c.cidade);
        }
        QCOMPARE(text.count(QStringLiteral("Pasta:")), 7);
        QCOMPARE(text.count(QStringLiteral("Cidade:")), 7);
    }

    // Two columns: 14 labels a sheet, the first column filled first.
    void twoColumnsInColour()
    {
        openWindow(2, true);
        range(LabelFixture::plainPasta(0), LabelFixture::plainPasta(15));
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        QVERIFY(dialogs().messages().isEmpty());
        const QString pdf = previewPdf();
        QCOMPARE(test::pdfPages(pdf), 2);
        const QImage first = page(pdf, 1);
        first.scaled(first.size() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QDir::temp().filePath(QStringLiteral("etq-duas-colunas.png")));
        for (int i = 0; i < 14; ++i)
            QCOMPARE(labelBarcode(first, kTwo, i), QStringList{LabelFixture::plainPasta(i)});
        const QImage second = page(pdf, 2);
        QCOMPARE(labelBarcode(second, kTwo, 0), QStringList{LabelFixture::plainPasta(14)});
        QCOMPARE(labelBarcode(second, kTwo, 1), QStringList{LabelFixture::plainPasta(15)});
        QVERIFY(labelBarcode(second, kTwo, 2).isEmpty());
        // 2001: black over brown.
        QVERIFY(near(yearBlock(first, kTwo, 9, true), QColor::fromRgb(0x000000)));
        QVERIFY(near(yearBlock(first, kTwo, 9, false), QColor::fromRgb(0x804000)));
        QVERIFY(test::pdfText(pdf, 2).contains(QStringLiteral("EMISSORA 16")));
    }

    // In black the texts are black and the year picture is in greys, in one
    // column and in two (which printed nothing before).
    void black_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("one column") << 1;
        QTest::newRow("two columns") << 2;
    }

    void black()
    {
        QFETCH(int, columns);
        openWindow(columns, false);
        QVERIFY(!m_w->CB_Cor->isChecked());
        range(QStringLiteral("12/2005"), QStringLiteral("5/2050"));
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        const QString pdf = previewPdf();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(test::pdfPages(pdf), 1);
        const QImage pg = page(pdf, 1);
        pg.scaled(pg.size() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QDir::temp().filePath(QStringLiteral("etq-preto-%1.png").arg(columns)));
        const Sheet& s = columns == 2 ? kTwo : kOne;
        const QStringList pastas{"12/2005", "3/1993", "1/2090", "5/2050"};
        for (int i = 0; i < pastas.size(); ++i)
            QCOMPARE(labelBarcode(pg, s, i), QStringList{pastas.at(i)});
        // No colour anywhere on the sheet.
        for (int y = 0; y < pg.height(); y += 3)
            for (int x = 0; x < pg.width(); x += 3) {
                const QColor c = pg.pixelColor(x, y);
                QVERIFY2(qAbs(c.red() - c.green()) <= 2 && qAbs(c.green() - c.blue()) <= 2,
                         qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(c.name())));
            }
        // 5/2050: green over black, in greys the upper block lighter.
        QVERIFY(yearBlock(pg, s, 3, true).red() > 60);
        QVERIFY(yearBlock(pg, s, 3, false).red() < 10);
        QVERIFY(test::pdfText(pdf).contains(QStringLiteral("RADIO DELTA")));
    }

    // On a printer of another resolution the sheet is the same: the
    // barcodes read and their captions print under them.
    void onAPrinter()
    {
        openWindow(1, true);
        range(QStringLiteral("12/2005"), QStringLiteral("5/2050"));
        report::DatasetSource rows(m_f->dm().QAcao);
        const auto r = labels::labelReport(&rows, {1, true});
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_pdfs.filePath(QStringLiteral("impressora.pdf"));
        printer.setOutputFileName(pdf);
        QVERIFY(r->print(&printer));
        QCOMPARE(test::pdfPages(pdf), 1);
        const QImage pg = page(pdf, 1);
        const QStringList pastas{"12/2005", "3/1993", "1/2090", "5/2050"};
        for (int i = 0; i < pastas.size(); ++i)
            QCOMPARE(labelBarcode(pg, kOne, i), QStringList{pastas.at(i)});
        // Each number twice: the folder field and the barcode's caption.
        const QString text = test::pdfText(pdf);
        for (const QString& p : pastas)
            QCOMPARE(text.count(p), 2);
    }

    void nothingSelected()
    {
        openWindow(1, true);
        QTest::mouseClick(m_w->Btn_Print, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Nenhuma pasta selecionada: use Filtrar antes de imprimir.")});
        QVERIFY(previewPdf().isEmpty());
    }

    // The free labels: the two editors' rich text, one under the other or
    // side by side on A4.
    void freeLabels_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("one column") << 1 << QSizeF(110, 309);
        QTest::newRow("two columns") << 2 << QSizeF(210, 297);
    }

    void freeLabels()
    {
        QFETCH(int, columns);
        QFETCH(QSizeF, paper);
        openWindow(1, true);
        m_w->PageControl1->setCurrentIndex(1);
        m_w->RE_1->setHtml(QStringLiteral("<b>Arquivo Geral</b><br>Caixa 12"));
        m_w->RE_2->setPlainText(QStringLiteral("Processos de 2015"));
        m_w->RBCol_L->setItemIndex(columns - 1);
        QTest::mouseClick(m_w->BtnPrint, Qt::LeftButton);
        const auto previews = dialogs().interactions(ScriptedDialogService::Kind::PrintPreview);
        QCOMPARE(previews.size(), 1);
        const QString pdf = previews.first().pdfPath;
        QCOMPARE(test::pdfPages(pdf), 1);
        const QStringList lines = test::textLines(test::pdfText(pdf, 0, false));
        QVERIFY(lines.contains(QStringLiteral("Arquivo Geral")));
        QVERIFY(lines.contains(QStringLiteral("Caixa 12")));
        QVERIFY(lines.contains(QStringLiteral("Processos de 2015")));
        QVERIFY(test::pdfText(pdf).isEmpty() == false);
        const QImage pg = page(pdf, 1);
        QCOMPARE(qRound(pg.width() * 25.4 / kDpi), qRound(paper.width()));
        pg.scaled(pg.size() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .save(QDir::temp().filePath(QStringLiteral("etq-livre-%1.png").arg(columns)));

        // An empty editor leaves its box empty; the tool bar's print button prints too.
        m_w->RE_1->clear();
        dialogs().clear();
        m_w->AcImprimir->trigger();
        const QString again = previewPdf();
        QVERIFY(!again.isEmpty());
        const QString text = test::pdfText(again);
        QVERIFY(!text.contains(QStringLiteral("Arquivo Geral")));
        QVERIFY(text.contains(QStringLiteral("Processos de 2015")));
    }
};

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
