// ulvexctl barcode, run as an administrator would: the PNG it writes is the
// element's picture and reads back with zbarimg; bad arguments are refused.

#include "barcode/TBrvQrDbBarCode.h"
#include "tests/barcode/Zbar.h"
#include "tests/ctl/CtlRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

// Runs ulvexctl barcode for each supported symbology and compares the PNG it writes, pixel for
// pixel, with the image a TBrvQrDbBarCode element draws from the same type, module width, caption
// flag and text. The PNG must also decode with zbarimg to the expected text. Bad arguments must
// give the listed exit code and message and leave no file behind. Every run sets ULVEX_SETTINGS to
// a file inside the temporary directory. initTestCase must pass first, and it fails the whole run
// when zbarimg is absent.
class TestCtlBarcode : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    test::CtlRun ctl(const QStringList& args)
    {
        // The subcommand and the settings variable are added here, so each data row only holds the
        // barcode options.
        return test::runUlvexctl(QStringList{QStringLiteral("barcode")} + args,
                                 {{QStringLiteral("ULVEX_SETTINGS"), m_dir.filePath(QStringLiteral("ulvex.reg"))}});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (!test::haveZbar())
            QFAIL("zbarimg (zbar-tools) is needed");
    }

    void writesDecodablePng_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("code128a") << "code128a" << "ULVEX-14" << QStringList{} << "ULVEX-14";
        QTest::newRow("code128b") << "code128b" << "Pasta 12/2005" << QStringList{"--caption"} << "Pasta 12/2005";
        QTest::newRow("code128c") << "code128c" << "12345" << QStringList{"--module", "2"} << "12345";
        QTest::newRow("code39") << "code39" << "12/2005" << QStringList{"--caption"} << "12/2005";
        // Expected texts are longer where the symbology adds a check digit: the 12-digit EAN-13
        // input reads back as 13 digits, EAN-8 goes from 7 to 8 and UPC-A from 11 to 12.
        QTest::newRow("ean13") << "ean13" << "789786260021" << QStringList{"--caption"} << "7897862600218";
        QTest::newRow("ean8") << "ean8" << "1234567" << QStringList{} << "12345670";
        QTest::newRow("upca") << "upca" << "03600029145" << QStringList{"--caption", "--module", "3"} << "036000291452";
        // Interleaved 2 of 5 encodes digits in pairs, so the odd-length '123' is expected back
        // padded to '0123'.
        QTest::newRow("i2of5") << "i2of5" << "123" << QStringList{} << "0123";
    }

    void writesDecodablePng()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        const QString png = m_dir.filePath(type + QStringLiteral(".png"));
        const test::CtlRun r = ctl(QStringList{"--type", type, "--text", text, "--out", png} + extra);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
        const QImage written(png);
        QVERIFY(!written.isNull());

        // The same picture as the element draws.
        TBrvQrDbBarCode element;
        TBarCodeTipo tipo = btCode128A;
        QVERIFY(barcodeTypeFromName(type, &tipo));
        element.setTipo(tipo);
        const qsizetype m = extra.indexOf(QStringLiteral("--module"));
        // The pen width is the number after --module, so '--module 2' gives a 2-pixel pen; without
        // the option width 1 is used, which is what the comparison expects the tool to default to.
        element.setPen(QPen(Qt::black, m >= 0 ? extra.at(m + 1).toInt() : 1));
        element.setLegenda(extra.contains(QStringLiteral("--caption")));
        element.setTexto(text);
        // Comparing sizes first makes a mismatch report dimensions instead of a bare image
        // inequality. The PNG is converted to RGB32 before the pixel comparison, which assumes the
        // element's image is in that format.
        QCOMPARE(written.size(), element.image().size());
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), element.image());

        // The i25 minimum length of 4 lets zbarimg accept the 4-digit '0123', and UPC-A reading is
        // switched on only for that row. The result must be a one-element list, so an extra symbol
        // also fails.
        QStringList options{QStringLiteral("-Si25.min-length=4")};
        if (type == QLatin1String("upca"))
            options << QStringLiteral("-Supca.enable");
        QCOMPARE(test::zbarDecode(written, options), QStringList{expected});
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Invalid values exit with 1, while a missing required option is a usage error with 2, as
        // the last row shows.
        QTest::newRow("unknown type") << QStringList{"--type", "qrcode", "--text", "1", "--out", "x.png"} << 1
                                      << "Tipo de código de barras desconhecido: qrcode";
        QTest::newRow("blank text") << QStringList{"--type", "code39", "--text", "  ", "--out", "x.png"} << 1
                                    << "Texto em branco";
        QTest::newRow("bad module") << QStringList{"--type", "code39", "--text", "1", "--out", "x.png", "--module", "0"}
                                    << 1 << "Largura de módulo inválida: 0";
        QTest::newRow("not png") << QStringList{"--type", "code39", "--text", "1", "--out", "x.jpg"} << 1
                                 << "O arquivo de saída deve ser .png";
        QTest::newRow("missing text") << QStringList{"--type", "code39", "--out", "x.png"} << 2
                                      << "Informe --type, --text e --out.";
    }

    void refusesBadArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const test::CtlRun r = ctl(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The rows use the relative name x.png, which the child resolves against the working
        // directory it inherits from the test, so this checks that no file was created there.
        QVERIFY(!QFile::exists(QStringLiteral("x.png")));
    }
};

QTEST_MAIN(TestCtlBarcode)
#include "tst_ctlbarcode.moc"
