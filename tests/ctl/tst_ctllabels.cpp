// ulvexctl report labels, run as an administrator would: the labels of a
// list of folders written to PDF, every barcode read back with zbarimg and
// the names and cities with pdftotext; folders without a city are printed
// and named; an unknown folder or a bad column count ends with status 1.

#include "tests/barcode/Zbar.h"
#include "tests/ctl/CtlRun.h"
#include "tests/reports/LabelFixture.h"
#include "tests/support/PdfTools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

// Runs ulvexctl report labels against the LabelFixture office and checks the PDF it writes. Page 1
// is turned into a PNG whose barcodes zbarimg must read as exactly the requested folders, and
// pdftotext must show the names and cities in register order. A folder without a registered city
// is still printed and named on stderr. Bad folder lists, three columns and a missing --out must
// fail with the listed status and message and leave no PDF. initTestCase fails the run when the
// poppler tools or zbarimg are missing.
class TestCtlLabels : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::LabelFixture> m_f;

    test::CtlRun ctl(const QStringList& args)
    {
        return test::runUlvexctl(QStringList{QStringLiteral("report"), QStringLiteral("labels")} + args,
                                 {{QStringLiteral("ULVEX_SETTINGS"), m_f->office->settingsPath()}});
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QStringList barcodes(const QString& pdf)
    {
        const QString png = test::pdfPagePng(pdf, 1, file(QStringLiteral("pagina")), 300);
        QStringList read = test::zbarDecodeFile(png);
        // Sorting makes the comparison ignore the order in which zbarimg finds the symbols.
        read.sort();
        return read;
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        QVERIFY(m_dir.isValid());
        if (!test::havePdfTools() || !test::haveZbar())
            QFAIL("the poppler tools and zbarimg are needed");
        m_f = std::make_unique<test::LabelFixture>();
        QVERIFY(m_f->ok);
    }

    void labels_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("one column, colour") << QStringList{};
        QTest::newRow("two columns, black") << QStringList{"--columns", "2", "--black"};
    }

    // The folders of the settings' database, printed in the order of the register.
    void labels()
    {
        QFETCH(QStringList, extra);
        const QString pdf = file(QStringLiteral("etiquetas.pdf"));
        // The folder list mixes spaces and commas, so it must be split and trimmed; the three
        // labels must fit on one page in both layouts.
        const test::CtlRun r = ctl(QStringList{"--pastas", "7/2015, 12/2005,3/1993", "--out", pdf} + extra);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("3 etiqueta(s), 1 página(s) gravada(s) em %1\n").arg(pdf));
        QCOMPARE(r.err, QStringLiteral("Etiqueta(s) impressa(s) sem a cidade, que não está cadastrada:\n7/2015\n"));
        // The expected list is in sorted order to match barcodes(), not in the order the labels
        // are printed.
        QCOMPARE(barcodes(pdf), (QStringList{"12/2005", "3/1993", "7/2015"}));
        const QString text = test::pdfText(pdf);
        for (const char* t : {"RADIO ALFA FM", "RADIO BETA", "RADIO SEM CIDADE", "ITAÚNA", "BELO HORIZONTE"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), t);
        // In the order of the register: 12/2005 above 3/1993 above 7/2015.
        QVERIFY(text.indexOf(QStringLiteral("RADIO ALFA FM")) < text.indexOf(QStringLiteral("RADIO BETA")));
        QVERIFY(text.indexOf(QStringLiteral("RADIO BETA")) < text.indexOf(QStringLiteral("RADIO SEM CIDADE")));
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Every missing folder is named in the order given, and finding 12/2005 does not let the
        // run succeed.
        QTest::newRow("unknown folder") << QStringList{"--pastas", "12/2005,99/1999,1/1900", "--out", "x.pdf"} << 1
                                        << "Pasta(s) não encontrada(s): 99/1999, 1/1900";
        QTest::newRow("three columns") << QStringList{"--pastas", "12/2005", "--columns", "3", "--out", "x.pdf"} << 1
                                       << "Quantidade de colunas inválida: 3";
        // A list holding only a blank and a comma counts as no folders and exits with 1, unlike a
        // missing --out, which is a usage error with 2.
        QTest::newRow("no folders") << QStringList{"--pastas", " , ", "--out", "x.pdf"} << 1
                                    << "Nenhuma pasta informada em --pastas.";
        QTest::newRow("missing out") << QStringList{"--pastas", "12/2005"} << 2 << "Informe --pastas e --out.";
    }

    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Only the x.pdf placeholder is moved into the temporary directory, where the check below
        // looks for it.
        for (QString& a : args)
            if (a == QLatin1String("x.pdf"))
                a = file(a);
        const test::CtlRun r = ctl(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(file(QStringLiteral("x.pdf"))));
    }
};

QTEST_MAIN(TestCtlLabels)
#include "tst_ctllabels.moc"
