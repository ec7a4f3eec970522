// ulvexctl report, run as an administrator would: the cover, an outcome
// list and the general list written to PDF and read back with pdftotext;
// a folder that does not exist, bad dates, an unknown column and an
// unwritable file end with status 1 and a clear message.

#include "tests/ctl/CtlRun.h"
#include "tests/reports/RelatoriosFixture.h"
#include "tests/support/PdfTools.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

class TestCtlReport : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::RelatoriosFixture> m_f;

    test::CtlRun ctl(const QStringList& args)
    {
        // --db with the fixture's main database is appended after the subcommand's own arguments,
        // so every report run here, the refused ones included, names that database.
        return test::runUlvexctl(QStringList{QStringLiteral("report")} + args
                                     + QStringList{QStringLiteral("--db"), m_f->office->mainPath()},
                                 {{QStringLiteral("ULVEX_SETTINGS"), m_dir.filePath(QStringLiteral("ulvex.reg"))}});
    }
    QString pdf(const QString& name) const { return m_dir.filePath(name); }

    // Collapses the whitespace of each matching line with simplified(), so the column spacing
    // pdftotext produces does not affect the startsWith checks.
    static QStringList linesWith(const QString& text, const QString& needle)
    {
        QStringList found;
        for (const QString& l : text.split(QLatin1Char('\n'))) {
            if (l.contains(needle))
                found << l.simplified();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        QVERIFY(m_dir.isValid());
        if (!test::havePdfTools())
            QFAIL("pdftotext and pdfinfo (poppler-utils) are needed");
        m_f = std::make_unique<test::RelatoriosFixture>();
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
    }

    void cover()
    {
        const test::CtlRun r = ctl({"cover", "--pasta", "12/2006", "--out", pdf("capa.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The cover for folder 12/2006 is expected to take two pages.
        QCOMPARE(r.out, QStringLiteral("2 página(s) gravada(s) em %1\n").arg(pdf("capa.pdf")));
        const QString text = test::pdfText(pdf("capa.pdf"));
        QVERIFY(text.contains(QStringLiteral("Capa de Pasta")));
        QVERIFY(text.contains(QStringLiteral("RÁDIO LIBERDADE")));
        QVERIFY(text.contains(QStringLiteral("Coração Eucarístico")));
        QVERIFY(text.contains(QStringLiteral("40. Fiscalização em São José")));
    }

    void outcomes()
    {
        const test::CtlRun r = ctl({"outcomes", "--resultado", "LACRADO", "--from", "01/01/2006", "--to", "31/12/2006",
                                    "--out", pdf("lacradas.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = test::pdfText(pdf("lacradas.pdf"));
        QVERIFY(text.contains(QStringLiteral("Lista das Emissoras Lacradas")));
        const QStringList rows = linesWith(text, QStringLiteral(" MHz"));
        // Three LACRADO rows fall in the range, and the first and last sit on its two end days, so
        // both bounds must be inclusive.
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].startsWith(QStringLiteral("RÁDIO AÇÃO FM 01/01/2006")));
        QVERIFY(rows[2].startsWith(QStringLiteral("RÁDIO AÇÃO FM 31/12/2006")));
        // The whole list fits on one page, so the last text line is the page footer.
        QCOMPARE(test::textLines(text).last().simplified(), QStringLiteral("Página: 1"));
    }

    void general()
    {
        const test::CtlRun r = ctl({"general", "--order", "Emissora", "--out", pdf("geral.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = test::pdfText(pdf("geral.pdf"));
        QVERIFY(text.contains(QStringLiteral("Lista geral de Entidades Cadastradas.")));
        const QStringList rows = linesWith(text, QStringLiteral(" MHz"));
        // --order Emissora sorts by name: five rows, ALFA first and SÃO JOSÉ COMUNITÁRIA last.
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].startsWith(QStringLiteral("ALFA ")));
        QVERIFY(rows[4].startsWith(QStringLiteral("SÃO JOSÉ COMUNITÁRIA ")));
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = m_dir.filePath(QStringLiteral("x.pdf"));
        QTest::newRow("no such folder") << QStringList{"cover", "--pasta", "999/1900", "--out", out} << 1
                                        << QStringLiteral("A pasta 999/1900 não existe.\n");
        // Day 32 has the dd/mm/aaaa shape but must still be rejected, so the date itself is
        // validated, not only its pattern.
        QTest::newRow("bad date") << QStringList{"outcomes", "--resultado", "LACRADO", "--from", "32/01/2006", "--out", out}
                                  << 1 << QStringLiteral("Data inválida em --from: 32/01/2006 (use dd/mm/aaaa).\n");
        QTest::newRow("not a date") << QStringList{"outcomes", "--resultado", "LACRADO", "--to", "ontem", "--out", out} << 1
                                    << QStringLiteral("Data inválida em --to: ontem (use dd/mm/aaaa).\n");
        // A start after the end is refused outright instead of giving an empty list.
        QTest::newRow("start after end")
            << QStringList{"outcomes", "--resultado", "LACRADO", "--from", "31/12/2006", "--to", "01/01/2006", "--out", out}
            << 1 << QStringLiteral("A data inicial (31/12/2006) é posterior à data final (01/01/2006).\n");
        QTest::newRow("unknown column") << QStringList{"general", "--order", "Nada", "--out", out} << 1
                                        << QStringLiteral("Coluna desconhecida em --order: Nada\n");
        QTest::newRow("unwritable file") << QStringList{"general", "--out", "/nao/existe/geral.pdf"} << 1
                                         << QStringLiteral("Não foi possível gravar o arquivo /nao/existe/geral.pdf.\n");
    }
    void refused()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const test::CtlRun r = ctl(args);
        QCOMPARE(r.code, code);
        // Messages are compared whole, including the trailing newline, so any extra stderr output
        // fails.
        QCOMPARE(r.err, message);
        // The unwritable-file row targets a path outside the temporary directory, so no row may
        // leave x.pdf behind.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
    }

    void usage()
    {
        const test::CtlRun r = ctl({"cover", "--pasta", "1/2006"});
        // A missing --out is a usage error with status 2, unlike the status 1 of refused values.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Informe o arquivo PDF com --out ARQUIVO.")));
    }
};

QTEST_MAIN(TestCtlReport)
#include "tst_ctlreport.moc"
