// The barcode element: every symbology read back by zbarimg over a table of
// texts, the folder label's geometry pixel by pixel, blank texts, guard bars,
// the redraw rule, LegendaPos, printing on a page and the data-field link.

#include "barcode/TBrvQrDbBarCode.h"
#include "data/module/Dataset.h"
#include "tests/barcode/Zbar.h"
#include "tests/support/OfficeFixture.h"

#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

// Registers TBarCodeTipo with Qt's meta-type system, which the addColumn<TBarCodeTipo> columns and
// QFETCH(TBarCodeTipo, ...) below need to carry the symbology through the data tables.
Q_DECLARE_METATYPE(ulvex::TBarCodeTipo)

namespace {

// A pixel counts as dark when its grey level is below 128, the middle of 0 to 255, so a smoothed
// edge pixel falls on whichever side it is nearer.
bool dark(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 128;
}

// Row `y` of the picture from x0 on, '1' dark and '0' light.
QString rowModules(const QImage& img, int y, int x0, int count, int w = 1)
{
    // One sample per module, pixel x0 + i × w for i from 0 to count − 1: with w = 2 and count = 3
    // it reads x0, x0 + 2 and x0 + 4, while the default w = 1 reads consecutive pixels.
    QString s;
    for (int i = 0; i < count; ++i)
        s += dark(img, x0 + i * w, y) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Code 39 characters as bar and space widths (n narrow, w wide), bar first.
QString code39Modules(const QString& elements)
{
    // Each character gets one light module before and after it, so two characters in a row are
    // parted by two light modules; nine elements with three wide make 3 × 3 + 6 = 15 modules, 17
    // with the light ones.
    QString m = QStringLiteral("0");
    bool bar = true;
    for (QChar e : elements) {
        // A wide element spans three modules and a narrow one spans one; bar and space alternate,
        // starting with a bar.
        m += QString(e == QLatin1Char('w') ? 3 : 1, bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return m + QLatin1Char('0');
}

// The tests that look for caption ink set this font on the element, so the caption is drawn in one
// named family at 8 points.
QFont legendaFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    return f;
}

} // namespace

class TestBarcode : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        // Without zbarimg the whole run fails instead of skipping, since decode checks run
        // throughout the tests.
        if (!test::haveZbar())
            QFAIL("zbarimg (zbar-tools) is needed: scripts/setup.sh test installs it");
    }

    void decodes_data()
    {
        // Each row gives a symbology, the text handed to the element, the module width in pixels
        // (passed as the pen width), whether the caption is drawn, and the one text zbarimg must
        // read back.
        QTest::addColumn<TBarCodeTipo>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<QString>("expected");

        const auto row = [](const char* name, TBarCodeTipo t, const QString& text, int w, bool cap,
                            const QString& expected) { QTest::newRow(name) << t << text << w << cap << expected; };
        // Code 128 A: upper case, digits, punctuation and control characters;
        // characters the set lacks (lower case, accents) are left out.
        row("128A default text", btCode128A, QStringLiteral("789786260021"), 1, false, QStringLiteral("789786260021"));
        // Rows with the caption on check that drawing it below the bars leaves the symbol
        // readable.
        row("128A folder", btCode128A, QStringLiteral("12/2005"), 1, true, QStringLiteral("12/2005"));
        row("128A punctuation", btCode128A, QStringLiteral("ULVEX [A-Z]_^ @!"), 2, false,
            QStringLiteral("ULVEX [A-Z]_^ @!"));
        // "Abc1" reads as "A1": the lower-case b and c are dropped before encoding.
        row("128A lower case left out", btCode128A, QStringLiteral("Abc1"), 1, false, QStringLiteral("A1"));
        // The tab is a control character, which code set A holds.
        row("128A control character", btCode128A, QStringLiteral("A\tB"), 1, false, QStringLiteral("A\tB"));
        // Code 128 B: every printable character.
        row("128B mixed", btCode128B, QStringLiteral("Ulvex 12/2005 {x|y}~"), 1, true,
            QStringLiteral("Ulvex 12/2005 {x|y}~"));
        row("128B one char", btCode128B, QStringLiteral("a"), 1, false, QStringLiteral("a"));
        // "Ação" reads as "Ao": ç and ã are dropped.
        row("128B accents left out", btCode128B, QStringLiteral("Ação"), 2, false, QStringLiteral("Ao"));
        // Code 128 C: pairs of digits; an odd last digit reads as typed.
        row("128C even", btCode128C, QStringLiteral("123456"), 1, false, QStringLiteral("123456"));
        // 12 and 34 go as pairs and the last 5 leaves set C, as code128Values traces value by
        // value.
        row("128C odd", btCode128C, QStringLiteral("12345"), 1, true, QStringLiteral("12345"));
        row("128C one digit", btCode128C, QStringLiteral("7"), 2, false, QStringLiteral("7"));
        row("128C leading zeros", btCode128C, QStringLiteral("0012"), 1, false, QStringLiteral("0012"));
        // Non-digits are dropped before pairing, so "12/2005" becomes the pairs 12, 20 and 05.
        row("128C digits only", btCode128C, QStringLiteral("12/2005"), 1, false, QStringLiteral("122005"));
        // Only 1, 2 and 3 remain, an odd count, so the last digit takes the odd-digit path.
        row("128C odd mixed", btCode128C, QStringLiteral("a1b2c3"), 3, false, QStringLiteral("123"));
        // Code 39.
        row("39 folder", btCode39, QStringLiteral("12/2005"), 1, true, QStringLiteral("12/2005"));
        // Code 39 drops lower case, leaving "-1"; the caption still shows "ab-1", as captions
        // checks.
        row("39 ab-1", btCode39, QStringLiteral("ab-1"), 1, true, QStringLiteral("-1"));
        row("39 full set", btCode39, QStringLiteral("ULVEX $/+%. 0123456789"), 1, false,
            QStringLiteral("ULVEX $/+%. 0123456789"));
        // The star is dropped from the text, so "A*B" reads as "AB".
        row("39 star left out", btCode39, QStringLiteral("A*B"), 2, false, QStringLiteral("AB"));
        row("39 wide modules", btCode39, QStringLiteral("3/1993"), 3, true, QStringLiteral("3/1993"));
        // EAN-13: padded or cut to 12 digits, check digit appended.
        row("EAN13 default", btCodeEAN13, QStringLiteral("789786260021"), 1, true, QStringLiteral("7897862600218"));
        // "123" is padded on the left to 000000000123; 1×3 + 2×1 + 3×3 = 14, so the check digit is
        // 6.
        row("EAN13 three digits", btCodeEAN13, QStringLiteral("123"), 1, false, QStringLiteral("0000000001236"));
        // The thirteenth digit typed, 0, is cut off and the check digit recomputed as 7.
        row("EAN13 thirteen digits", btCodeEAN13, QStringLiteral("5901234123450"), 2, true,
            QStringLiteral("5901234123457"));
        // The dashes are dropped, leaving twelve digits.
        row("EAN13 non-digits", btCodeEAN13, QStringLiteral("4006-3813-3393"), 1, false, QStringLiteral("4006381333931"));
        // EAN-13 carries its first digit in the parity pattern of the left half, so one row per
        // leading digit 0 to 9 covers every pattern; each string is twelve digits plus the
        // expected check digit.
        const char* parity[] = {"0123456789012", "1123456789011", "2123456789010", "3123456789019",
                                "4123456789018", "5123456789017", "6123456789016", "7123456789015",
                                "8123456789014", "9123456789013"};
        // left(12) strips the check digit, so the element must compute it itself.
        for (int d = 0; d < 10; ++d)
            QTest::newRow(qPrintable(QStringLiteral("EAN13 parity %1").arg(d)))
                << btCodeEAN13 << QString::fromLatin1(parity[d]).left(12) << 1 << false
                << QString::fromLatin1(parity[d]);
        // EAN-8.
        row("EAN8 seven digits", btCodeEAN8, QStringLiteral("1234567"), 1, true, QStringLiteral("12345670"));
        // "12" pads to 0000012; weights 3, 1, 3, … from the left give 1×1 + 2×3 = 7, so the check
        // digit is 3.
        row("EAN8 padded", btCodeEAN8, QStringLiteral("12"), 2, false, QStringLiteral("00000123"));
        // Cut to the first seven digits 5512345, whose weighted sum 53 gives check digit 7.
        row("EAN8 cut", btCodeEAN8, QStringLiteral("5512345999"), 1, false, QStringLiteral("55123457"));
        // UPC-A.
        row("UPCA eleven digits", btCodeUPCA, QStringLiteral("03600029145"), 1, true, QStringLiteral("036000291452"));
        // Cut to the first eleven digits 12345678901, whose weighted sum 98 gives check digit 2.
        row("UPCA cut", btCodeUPCA, QStringLiteral("123456789012345"), 2, false, QStringLiteral("123456789012"));
        // "7" pads to 00000000007; 7×3 = 21 gives check digit 9.
        row("UPCA padded", btCodeUPCA, QStringLiteral("7"), 1, false, QStringLiteral("000000000079"));
        // Interleaved 2 of 5: an odd count gets a leading zero.
        row("I25 odd", btCode2e5I, QStringLiteral("123"), 1, true, QStringLiteral("0123"));
        row("I25 even", btCode2e5I, QStringLiteral("1234"), 2, false, QStringLiteral("1234"));
        row("I25 long", btCode2e5I, QStringLiteral("9876543210"), 1, false, QStringLiteral("9876543210"));
        // Non-digits are dropped, leaving six digits, an even count, so no zero is added.
        row("I25 folder", btCode2e5I, QStringLiteral("12/2005"), 1, true, QStringLiteral("122005"));
    }

    void decodes()
    {
        QFETCH(TBarCodeTipo, tipo);
        QFETCH(QString, texto);
        QFETCH(int, module);
        QFETCH(bool, caption);
        QFETCH(QString, expected);

        TBrvQrDbBarCode bc;
        bc.setTipo(tipo);
        bc.setTexto(texto);
        // The pen's width sets the module width in pixels.
        bc.setPen(QPen(Qt::black, module));
        bc.setLegenda(caption);
        const QImage img = bc.image();
        QVERIFY(!img.isNull());
        // The drawn image is exactly as wide as the element reports.
        QCOMPARE(img.width(), bc.width());
        // Sets zbarimg's least accepted Interleaved 2 of 5 length to 4, the length of the shortest
        // rows here, "0123" and "1234".
        QStringList options{QStringLiteral("-Si25.min-length=4")};
        // UPC-A rows expect twelve-digit UPC-A texts, so zbarimg's UPC-A decoder is switched on
        // for those rows only.
        if (tipo == btCodeUPCA)
            options << QStringLiteral("-Supca.enable");
        // Exactly one symbol must be found; zbarDecode gives an empty list when the file can't be
        // saved or zbarimg runs past its time.
        QCOMPARE(test::zbarDecode(img, options), QStringList{expected});
    }

    void captions_data()
    {
        QTest::addColumn<TBarCodeTipo>("tipo");
        QTest::addColumn<QString>("texto");
        // parts lists the caption's pieces in order, taken from encodeBarcode alone, with no
        // element or picture involved.
        QTest::addColumn<QStringList>("parts");
        // Unlike the bars, which drop lower case, the caption keeps the text as typed.
        QTest::newRow("39 keeps the text") << btCode39 << QStringLiteral("ab-1") << QStringList{QStringLiteral("ab-1")};
        // The caption shows only the digits that were encoded.
        QTest::newRow("128C digits") << btCode128C << QStringLiteral("12/345") << QStringList{QStringLiteral("12345")};
        // The caption leaves out the zero added for the odd count.
        QTest::newRow("I25 without the added zero") << btCode2e5I << QStringLiteral("123") << QStringList{QStringLiteral("123")};
        // Leading digit, then six digits, then six ending in the check digit 8.
        QTest::newRow("EAN13 three parts") << btCodeEAN13 << QStringLiteral("789786260021")
                                           << QStringList{QStringLiteral("7"), QStringLiteral("897862"), QStringLiteral("600218")};
        // Four and four digits, the second group ending in the check digit 0 (weighted sum 60).
        QTest::newRow("EAN8 two parts") << btCodeEAN8 << QStringLiteral("1234567")
                                        << QStringList{QStringLiteral("1234"), QStringLiteral("5670")};
        // Number-system digit, two groups of five, then the check digit 2 on its own.
        QTest::newRow("UPCA four parts") << btCodeUPCA << QStringLiteral("03600029145")
                                         << QStringList{QStringLiteral("0"), QStringLiteral("36000"),
                                                        QStringLiteral("29145"), QStringLiteral("2")};
    }

    void captions()
    {
        QFETCH(TBarCodeTipo, tipo);
        QFETCH(QString, texto);
        QFETCH(QStringList, parts);
        QStringList texts;
        for (const CaptionPart& p : encodeBarcode(tipo, texto).caption)
            texts << p.text;
        QCOMPARE(texts, parts);
    }

    // The folder label's barcode: Code 39, Esquerda 10, Superior 0, Altura 15,
    // caption on at 10.
    void folderLabelGeometry()
    {
        TBrvQrDbBarCode bc;
        bc.setTipo(btCode39);
        bc.setEsquerda(10);
        bc.setSuperior(0);
        bc.setAltura(15);
        bc.setLegenda(true);
        bc.setLegendaPos(10);
        bc.setLegendaFont(legendaFont());
        // mmToPixels(6.88) yields the 26-pixel height that the image size check below expects.
        bc.setHeight(TBrvQrDbBarCode::mmToPixels(6.88));
        bc.setTexto(QStringLiteral("12/2005"));

        QString expected;
        // Start pattern, the seven characters of "12/2005", stop pattern; the first and last
        // strings are the same start/stop character, and equal strings stand for equal characters
        // (the two 2s, the two 0s).
        for (const char* e : {"nwnnwnwnn", "wnnwnnnnw", "nnwwnnnnw", "nwnwnnnwn", "nnwwnnnnw",
                              "nnnwwnwnn", "nnnwwnwnn", "wnnwwnnnn", "nwnnwnwnn"})
            expected += code39Modules(QString::fromLatin1(e));
        // Nine characters × 17 modules = 153.
        QCOMPARE(expected.size(), 153);
        QCOMPARE(bc.pattern().modules, expected);
        // Esquerda 10 plus 153 one-pixel modules = 163.
        QCOMPARE(bc.width(), 163);

        const QImage img = bc.image();
        QCOMPARE(img.size(), QSize(163, 26));
        // Bars from y 0 to 15: every row the same, white left of x 10.
        for (int y = 0; y < 15; ++y) {
            // With Superior 0 and Altura 15, rows 0 to 14 carry the bars, one pixel per module
            // from x 10.
            QCOMPARE(rowModules(img, y, 10, 153), expected);
            QCOMPARE(rowModules(img, y, 0, 10), QString(10, QLatin1Char('0')));
        }
        // The caption from y 15: ink under the first characters, none above.
        bool ink = false;
        // Rows from y 15 to the bottom, x 10 to 59: the caption must leave ink somewhere there.
        for (int y = 15; y < img.height(); ++y)
            for (int x = 10; x < 60; ++x)
                ink = ink || dark(img, x, y);
        QVERIFY(ink);
        // Read back through zbarDecode's 20-pixel margin and threefold scale.
        QCOMPARE(test::zbarDecode(img), QStringList{QStringLiteral("12/2005")});
    }

    void guardBarsReachBelow_data()
    {
        QTest::addColumn<TBarCodeTipo>("tipo");
        QTest::addColumn<QList<int>>("guards");  // dark guard modules (1-based)
        // EAN-13 and UPC-A have 95 modules with guards at 1–3, 46–50 and 93–95; EAN-8 has 67 with
        // guards at 1–3, 32–36 and 65–67; only the dark modules of each guard are listed.
        QTest::newRow("EAN13") << btCodeEAN13 << QList<int>{1, 3, 47, 49, 93, 95};
        QTest::newRow("EAN8") << btCodeEAN8 << QList<int>{1, 3, 33, 35, 65, 67};
        QTest::newRow("UPCA") << btCodeUPCA << QList<int>{1, 3, 47, 49, 93, 95};
    }

    void guardBarsReachBelow()
    {
        QFETCH(TBarCodeTipo, tipo);
        QFETCH(QList<int>, guards);
        TBrvQrDbBarCode bc;
        bc.setTipo(tipo);
        // The same eleven digits serve all three types: padded for EAN-13, cut for EAN-8, as typed
        // for UPC-A.
        bc.setTexto(QStringLiteral("12345678901"));
        bc.setPen(QPen(Qt::black, 2));
        const QImage& img = bc.picture();
        const int w = 2;
        // Module m starts at Esquerda + (m − 1) × w; with the default Esquerda 10 and w 2, module
        // 47 starts at x 102.
        const auto xOf = [&](int module) { return bc.esquerda() + (module - 1) * w; };
        for (int m : guards) {
            // Altura is a y coordinate, not a height: guard bars run from Superior through Altura
            // + 11 and stop at Altura + 12, so with the defaults 10 and 60 they are dark at y 71
            // and light at y 72.
            QVERIFY(dark(img, xOf(m), bc.superior()));
            QVERIFY2(dark(img, xOf(m), bc.altura() + 11), qPrintable(QString::number(m)));
            QVERIFY(!dark(img, xOf(m), bc.altura() + 12));
        }
        // The data modules stop at Altura.
        const QString modules = bc.pattern().modules;
        // Modules 4 to 29 lie in the left data half for all three types, past the start guard and
        // before any centre guard.
        for (int m = 4; m < 30; ++m) {
            if (modules.at(m - 1) == QLatin1Char('1')) {
                QVERIFY(dark(img, xOf(m), bc.altura() - 1));
                // Data bars stop one row above Altura, eleven rows shorter than the guards.
                QVERIFY(!dark(img, xOf(m), bc.altura()));
            }
        }
    }

    void blankTextLeavesElementBlank_data()
    {
        QTest::addColumn<TBarCodeTipo>("tipo");
        QTest::addColumn<QString>("texto");
        // Walks the enum as integers from btCode128A to btCodeUPCA, naming each row by
        // barcodeTypeNames() at that index.
        for (int t = btCode128A; t <= btCodeUPCA; ++t) {
            QTest::newRow(qPrintable(barcodeTypeNames().at(t) + QStringLiteral(" empty")))
                << TBarCodeTipo(t) << QString();
            // Three spaces count as blank, just like an empty text.
            QTest::newRow(qPrintable(barcodeTypeNames().at(t) + QStringLiteral(" blanks")))
                << TBarCodeTipo(t) << QStringLiteral("   ");
        }
    }

    void blankTextLeavesElementBlank()
    {
        QFETCH(TBarCodeTipo, tipo);
        QFETCH(QString, texto);
        TBrvQrDbBarCode bc;
        bc.setTipo(tipo);
        bc.setLegenda(true);
        bc.setTexto(texto);
        // A blank text draws nothing, even with the caption on, and the width falls back to
        // kCanvasWidth.
        QVERIFY(bc.picture().isNull());
        QVERIFY(bc.image().isNull());
        QCOMPARE(bc.width(), TBrvQrDbBarCode::kCanvasWidth);
    }

    void defaults()
    {
        TBrvQrDbBarCode bc;
        QCOMPARE(bc.texto(), QStringLiteral("789786260021"));
        QCOMPARE(bc.tipo(), btCode128A);
        QCOMPARE(bc.esquerda(), 10);
        QCOMPARE(bc.superior(), 10);
        QCOMPARE(bc.altura(), 60);
        QCOMPARE(bc.legenda(), false);
        QCOMPARE(bc.legendaPos(), 11);
        QCOMPARE(bc.moduleWidth(), 1);
        QCOMPARE(bc.height(), 75);
        // The default picture is drawn and reads as its text.
        QCOMPARE(test::zbarDecode(bc.image()), QStringList{QStringLiteral("789786260021")});
        // Start A, twelve characters, check, stop.
        QCOMPARE(bc.width(), 10 + 14 * 11 + 13);
    }

    void tipoSetsLegendaPos_data()
    {
        QTest::addColumn<TBarCodeTipo>("tipo");
        QTest::addColumn<int>("pos");
        // EAN-13 and UPC-A put the caption at 2; the other types take Esquerda, set to 25
        // beforehand so it differs from the default 10.
        QTest::newRow("EAN13") << btCodeEAN13 << 2;
        QTest::newRow("UPCA") << btCodeUPCA << 2;
        QTest::newRow("EAN8") << btCodeEAN8 << 25;
        QTest::newRow("39") << btCode39 << 25;
        QTest::newRow("128C") << btCode128C << 25;
        QTest::newRow("I25") << btCode2e5I << 25;
    }

    void tipoSetsLegendaPos()
    {
        QFETCH(TBarCodeTipo, tipo);
        QFETCH(int, pos);
        TBrvQrDbBarCode bc;
        bc.setEsquerda(25);
        bc.setTipo(tipo);
        QCOMPARE(bc.legendaPos(), pos);
        // A later LegendaPos wins.
        bc.setLegendaPos(40);
        QCOMPARE(bc.legendaPos(), 40);
    }

    // Every assignment draws the picture again.
    void assignmentsRedraw()
    {
        TBrvQrDbBarCode bc;
        bc.setTipo(btCode39);
        bc.setTexto(QStringLiteral("A"));
        const QImage a = bc.image();
        bc.setTexto(QStringLiteral("B"));
        QVERIFY(bc.image() != a);
        QCOMPARE(test::zbarDecode(bc.image()), QStringList{QStringLiteral("B")});

        // Esquerda moves the first module (Code 39 opens with a light one).
        bc.setEsquerda(30);
        // With Esquerda 30, x 30 is the leading light module and x 31 the first bar; y 20 lies
        // inside the default bars (Superior 10, Altura 60).
        QVERIFY(!dark(bc.picture(), 30, 20));
        QVERIFY(dark(bc.picture(), 31, 20));
        // Superior and Altura bound the bars.
        bc.setSuperior(5);
        bc.setAltura(40);
        // The bars now cover y 5 to 39: Superior inclusive, Altura exclusive.
        QVERIFY(!dark(bc.picture(), 31, 4));
        QVERIFY(dark(bc.picture(), 31, 5));
        QVERIFY(dark(bc.picture(), 31, 39));
        QVERIFY(!dark(bc.picture(), 31, 40));
        // The pen's width is the module width.
        const int narrow = bc.width();
        bc.setPen(QPen(Qt::black, 2));
        // For "B" (start, B, stop: 51 modules) the width goes from 30 + 51 = 81 to 30 + 102 = 132,
        // so only the part right of Esquerda doubles.
        QCOMPARE(bc.width() - 30, 2 * (narrow - 30));
        // The caption appears at LegendaPos, under the bars.
        bc.setLegendaFont(legendaFont());
        bc.setLegenda(true);
        bc.setLegendaPos(60);
        // Looks for ink in an 8-pixel-wide strip from x0, between Altura (y 40) and the element's
        // bottom.
        const auto inkFrom = [&](int x0) {
            for (int y = 40; y < bc.height(); ++y)
                for (int x = x0; x < x0 + 8; ++x)
                    if (dark(bc.picture(), x, y))
                        return true;
            return false;
        };
        QVERIFY(inkFrom(60));
        // Nothing at x 45 to 52, although bars lie above it: the caption starts at LegendaPos, not
        // at the bars' left edge.
        QVERIFY(!inkFrom(45));
        bc.setLegenda(false);
        // Turning the caption off removes its ink on the next draw.
        QVERIFY(!inkFrom(60));
    }

    // UPC-A's check digit sits right of the bars and stays inside the element.
    void upcaCheckDigitInsideElement()
    {
        TBrvQrDbBarCode bc;
        bc.setTipo(btCodeUPCA);
        bc.setTexto(QStringLiteral("03600029145"));
        bc.setLegendaFont(legendaFont());
        bc.setLegenda(true);
        // 95 modules at the default module width 1, counted from the default Esquerda.
        const int barsEnd = bc.esquerda() + 95;
        QVERIFY(bc.width() > barsEnd + 1);
        const QImage img = bc.image();
        bool ink = false;
        // Searches below Altura and right of the bars, where the check digit is drawn.
        for (int y = bc.altura(); y < img.height(); ++y)
            for (int x = barsEnd + 1; x < img.width(); ++x)
                ink = ink || dark(img, x, y);
        QVERIFY(ink);
    }

    // Start C is 105, Code B is 100 and "5" in set B is 21; start A is 103, control character 1
    // becomes 64 + 1 = 65 and "Z" is 58; the check value is the start value plus each value times
    // its position, modulo 103.
    void code128Values()
    {
        // 12345: 12, 34, then 5 in code set B after Code B.
        QCOMPARE(encodeBarcode(btCode128C, QStringLiteral("12345")).values,
                 (QList<int>{105, 12, 34, 100, 21, (105 + 12 + 34 * 2 + 100 * 3 + 21 * 4) % 103}));
        // Code set A: lower case left out, control characters at 64 to 95.
        QCOMPARE(encodeBarcode(btCode128A, QStringLiteral("a\x01Z")).values,
                 (QList<int>{103, 65, 58, (103 + 65 + 58 * 2) % 103}));
        // Interleaved 2 of 5 of 123 encodes 01 and 23: start, two pairs, stop.
        const QString i25 = encodeBarcode(btCode2e5I, QStringLiteral("123")).modules;
        // Start 4 modules; each pair has 10 elements, 4 wide (3 modules) and 6 narrow, so 18
        // modules; two pairs give 36 and the stop adds 5, 45 in all.
        QCOMPARE(i25.size(), 4 + 2 * (2 * 3 * 2 + 3 * 2) + 5);
    }

    void typeNames()
    {
        TBarCodeTipo t = btCode128A;
        // The lower-case spelling "i2of5" is accepted.
        QVERIFY(barcodeTypeFromName(QStringLiteral("i2of5"), &t));
        QCOMPARE(t, btCode2e5I);
        QVERIFY(barcodeTypeFromName(QStringLiteral("UPCA"), &t));
        QCOMPARE(t, btCodeUPCA);
        // An unknown name returns false.
        QVERIFY(!barcodeTypeFromName(QStringLiteral("qr"), &t));
    }

    // Printed on a page: the picture's pixels at 1/96 inch, clipped to the
    // element's height, read back from a 300 dpi rendering of the PDF.
    void printsOnPage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QFAIL("pdftoppm (poppler-utils) is needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
        TBrvQrDbBarCode bc;
        bc.setTipo(btCode39);
        bc.setSuperior(0);
        bc.setAltura(15);
        bc.setLegenda(true);
        bc.setLegendaFont(legendaFont());
        bc.setHeight(TBrvQrDbBarCode::mmToPixels(6.88));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(1200);
            writer.setPageSize(QPageSize(QSizeF(110, 40), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter p(&writer);
            // Scales the painter so one unit is one millimetre, 1200 / 25.4 device dots per unit;
            // the page is 110 × 40 mm with no margins.
            p.scale(writer.resolution() / 25.4, writer.resolution() / 25.4);
            // Clipped below: a tall bar area would overflow the element.
            bc.setTexto(QStringLiteral("12/2005"));
            // Places the element's top-left corner at 20.9 mm, 16.14 mm on the page.
            bc.print(&p, QPointF(20.9, 16.14));
        }
        // 163 pixels at 96 per inch come to about 43.13 mm.
        QCOMPARE(bc.sizeMm().width(), 163 * 25.4 / 96);
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
        QVERIFY(ppm.waitForFinished(60000));
        const QString png = dir.filePath(QStringLiteral("page.png"));
        QCOMPARE(test::zbarDecodeFile(png), QStringList{QStringLiteral("12/2005")});
        const QImage page(png);
        const double dotsPerMm = 300 / 25.4;
        // The first bar is the pixel 11 of the element (2.91 to 3.18 mm): white before.
        const int yBars = qRound((16.14 + 1) * dotsPerMm);
        // 2.4 mm is about 9.1 pixels, inside the 10-pixel left margin; 11.5 pixels below samples
        // the middle of the first bar.
        QVERIFY(!dark(page, qRound((20.9 + 2.4) * dotsPerMm), yBars));
        QVERIFY(dark(page, qRound((20.9 + 11.5 * 25.4 / 96) * dotsPerMm), yBars));
        // Nothing below the element's bottom edge (6.88 mm).
        for (int x = qRound(20.9 * dotsPerMm); x < qRound(65 * dotsPerMm); ++x)
            QVERIFY(!dark(page, x, qRound((16.14 + 6.95) * dotsPerMm)));
    }

    // With a data source and field, each change of the field's value sets the text.
    void dataFieldLink()
    {
        test::OfficeFixture office(5);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        Dataset ds;
        ds.setDatabase(&office.db());
        ds.setCommandText(QStringLiteral("select Pasta from [Cadastro de Clandestinas] order by Contador"));
        TBrvQrDbBarCode bc;
        bc.setTipo(btCode39);
        bc.setDataSource(&ds);
        bc.setDataField(QStringLiteral("Pasta"));
        // The dataset isn't open yet, so texto keeps its default.
        QCOMPARE(bc.texto(), QStringLiteral("789786260021")); // closed: unchanged
        QVERIFY(ds.open().ok());
        const QString first = ds.text(QStringLiteral("Pasta"));
        // Opening the dataset puts it on its first row and sets the text from the field.
        QCOMPARE(bc.texto(), first);
        QVERIFY(ds.next());
        const QString second = ds.text(QStringLiteral("Pasta"));
        // The two rows must differ, or following the field couldn't be told from staying put.
        QVERIFY(second != first);
        QCOMPARE(bc.texto(), second);
        QCOMPARE(test::zbarDecode(bc.image()), QStringList{second});
        // A text set directly stays until the field's value changes.
        bc.setTexto(QStringLiteral("X1"));
        QCOMPARE(bc.texto(), QStringLiteral("X1"));
        // Moving back to the first row changes the field's value and replaces "X1".
        QVERIFY(ds.first());
        QCOMPARE(bc.texto(), first);
        // Another field follows at once.
        ds.close();
        ds.setCommandText(QStringLiteral("select Pasta, Emissora from [Cadastro de Clandestinas] order by Contador"));
        QVERIFY(ds.open().ok());
        // Setting a field on an open dataset takes its current value at once.
        bc.setDataField(QStringLiteral("Emissora"));
        QCOMPARE(bc.texto(), ds.text(QStringLiteral("Emissora")));
    }
};

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
