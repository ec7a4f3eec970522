// The list report TQRRel and the folder cover TQRPasta, written to PDF and
// read back with pdftotext: titles, columns and rows in order, page numbers,
// the outcome period, the cover's texts and a long history on a second page.

#include "tests/reports/RelatoriosFixture.h"
#include "tests/support/PdfTools.h"

#include "data/module/Dataset.h"
#include "reportengine/DatasetSource.h"
#include "reports/ListasRelatorio.h"
#include "reports/TQRPasta.h"
#include "reports/TQRRel.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;

// Renders the list report and the folder cover from the fixture database and checks the text
// pdftotext reads back from each PDF. Each case builds a Dataset on the fixture's connection,
// wraps it in a DatasetSource, hands that to TQRRel or TQRPasta and calls writePdf; the checks
// then work on lines from test::pdfText. The fixture is made once in initTestCase and shared by
// every case in declaration order, so rows a case adds stay for the cases after it: the 150
// outcome rows and the RTF history are kept, while the duplicated folder row is deleted again.
class TstRelatorios : public QObject {
    Q_OBJECT
private:
    // Holds the PDFs and PNGs unless ULVEX_TEST_OUT is set; it and its files go away with the test
    // object.
    QTemporaryDir m_dir;
    // Built in initTestCase rather than the constructor, so it exists only once the offscreen
    // setup and the tool check have passed.
    std::unique_ptr<test::RelatoriosFixture> m_f;

    // ULVEX_TEST_OUT keeps the files written there, to look at.
    QString out(const QString& name) const
    {
        // With the variable empty the name lands in m_dir; otherwise it is joined to that folder
        // with a slash, and the folder is not created here.
        const QString keep = qEnvironmentVariable("ULVEX_TEST_OUT");
        return keep.isEmpty() ? m_dir.filePath(name) : keep + QLatin1Char('/') + name;
    }

    // The outcome list of `resultado` in a period, written to `pdf`.
    bool listaResultado(const QString& resultado, const QString& de, const QString& ate, const QString& pdf)
    {
        Dataset q;
        // The dataset needs its database before preparaListaResultado sets the command and the
        // period parameters on it.
        q.setDatabase(&m_f->db());
        preparaListaResultado(q, resultado, de, ate);
        // A query that does not open returns false, so the calling QVERIFY fails before any
        // rendering.
        if (!q.open())
            return false;
        // The source refers to q, which is declared first and so is destroyed after both rows and
        // r.
        report::DatasetSource rows(&q);
        TQRRel r(&rows);
        // The title is set after construction; outcomeListRows looks for exactly this text in the
        // PDF.
        r.QRTitulo->setText(QStringLiteral("Lista das Emissoras Lacradas"));
        return r.writePdf(pdf);
    }

    // Writes the cover of folder `pasta` to `pdf`; when `pages` is given it receives the page
    // count of the layout.
    bool capa(const QString& pasta, const QString& pdf, int* pages = nullptr)
    {
        Dataset q;
        q.setDatabase(&m_f->db());
        q.setCommandText(sqlCapa());
        // pCampo carries the folder number the cover query selects on.
        q.setParam(QStringLiteral("pCampo"), pasta);
        if (!q.open())
            return false;
        report::DatasetSource row(&q);
        TQRPasta c(&row);
        // The count is taken from the layout before writing, so longHistoryContinues can compare
        // it with what pdfinfo reports for the file.
        if (pages)
            *pages = c.pageCount();
        return c.writePdf(pdf);
    }

    // Lines of the text holding `needle`, in order.
    static QStringList linesWith(const QString& text, const QString& needle)
    {
        QStringList found;
        for (const QString& l : text.split(QLatin1Char('\n'))) {
            // Each hit is simplified, which turns the runs of spaces pdftotext uses for column
            // layout into single spaces, so expected lines can be written with one space between
            // columns.
            if (l.contains(needle))
                found << l.simplified();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        // Every case reads PDFs back, so the whole test stops at once when the tools are absent.
        if (!test::havePdfTools())
            QFAIL("pdftotext and pdfinfo (poppler-utils) are needed");
        m_f = std::make_unique<test::RelatoriosFixture>();
        // On a failed fixture the office object's error text is shown as the failure message.
        QVERIFY2(m_f->ok, qPrintable(m_f->office->error()));
    }

    // Header, column titles and the rows in date order; both ends of the
    // period included, a station inspected twice listed twice, one after the
    // period left out.
    void outcomeListRows()
    {
        const QString pdf = out(QStringLiteral("lacradas.pdf"));
        QVERIFY(listaResultado(QStringLiteral("LACRADO"), QStringLiteral("01/01/2006"), QStringLiteral("31/12/2006"), pdf));
        QCOMPARE(test::pdfPages(pdf), 1);
        const QString text = test::pdfText(pdf);
        const QStringList lines = test::textLines(text);
        // The first extracted line is the page header: the report name and the print time.
        QVERIFY(lines.first().contains(QStringLiteral("Relatório.")));
        QVERIFY(lines.first().contains(QStringLiteral("Impresso em:")));
        QVERIFY(text.contains(QStringLiteral("Lista das Emissoras Lacradas")));
        // The print time is only checked for its shape, since it changes on each run.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"))));
        // Exactly one line holds the column titles, so they are printed once on a one-page list.
        QCOMPARE(linesWith(text, QStringLiteral("Frequência")),
                 QStringList({QStringLiteral("Emissora Data Frequência Endereço Bairro Cidade")}));
        // " MHz" appears only in data rows; the three rows must come in date order, with
        // 01/01/2006 and 31/12/2006 both inside the period.
        QCOMPARE(linesWith(text, QStringLiteral(" MHz")),
                 QStringList({QStringLiteral("RÁDIO AÇÃO FM 01/01/2006 87,9 MHz Rua das Acácias, 100, fundos, próximo à praça da Centro ITAÚNA"),
                              QStringLiteral("SÃO JOSÉ COMUNITÁRIA 15/06/2006 104,5 MHz Avenida Brasil 20 Jardim Alvorada BETIM"),
                              QStringLiteral("RÁDIO AÇÃO FM 31/12/2006 87,9 MHz Rua das Acácias, 100, fundos, próximo à praça da Centro ITAÚNA")}));
        // The long address wraps in its column, under its first line.
        QCOMPARE(linesWith(text, QStringLiteral("matriz de São Sebastião")).size(), 2);
        // BETA FM is the inspection after the period, which the query must leave out.
        QVERIFY(!text.contains(QStringLiteral("BETA FM")));
        // The last line of the page is the footer with the page number.
        QCOMPARE(lines.last().simplified(), QStringLiteral("Página: 1"));
        // A picture of the page is kept for looking at when ULVEX_TEST_OUT is set.
        test::pdfPagePng(pdf, 1, out(QStringLiteral("lacradas")));
    }

    // A one-day period takes the inspections of that day.
    void periodOfOneDay()
    {
        const QString pdf = out(QStringLiteral("um-dia.pdf"));
        // From and to on the same day: only the 31/12/2006 inspection remains.
        QVERIFY(listaResultado(QStringLiteral("LACRADO"), QStringLiteral("31/12/2006"), QStringLiteral("31/12/2006"), pdf));
        const QString text = test::pdfText(pdf);
        QCOMPARE(linesWith(text, QStringLiteral(" MHz")).size(), 1);
        QVERIFY(text.contains(QStringLiteral("31/12/2006")));
    }

    // Many rows: several pages, each with its header, column titles and
    // "Página:" with its number; the rows keep their order across pages.
    void pagesAndPageNumbers()
    {
        // 150 DESATIVADO inspections of folder 2/2006 on consecutive days from 01/01/2008; the
        // last, addDays(149), is 29/05/2008, still inside the 2008 period.
        for (int i = 0; i < 150; ++i) {
            QVERIFY(m_f->exec(QStringLiteral("INSERT INTO Clan_Fiscalização (Pasta, [Data de Fiscalização], Resultado, "
                                             "[Nun Ofício]) VALUES ('2/2006', '%1', 'DESATIVADO', '%2')")
                                  .arg(QDate(2008, 1, 1).addDays(i).toString(QStringLiteral("dd/MM/yyyy")))
                                  .arg(i)));
        }
        const QString pdf = out(QStringLiteral("desativadas.pdf"));
        QVERIFY(listaResultado(QStringLiteral("DESATIVADO"), QStringLiteral("01/01/2008"), QStringLiteral("31/12/2008"), pdf));
        const int pages = test::pdfPages(pdf);
        QVERIFY(pages >= 2);
        // Walks the expected dates across all pages, one day per printed row.
        QDate expected(2008, 1, 1);
        for (int p = 1; p <= pages; ++p) {
            const QString text = test::pdfText(pdf, p);
            QVERIFY(text.contains(QStringLiteral("Relatório.")));
            QCOMPARE(linesWith(text, QStringLiteral("Frequência")).size(), 1);
            // Page p must end with "Página: p", so numbering runs 1, 2, … without gaps.
            QCOMPARE(test::textLines(text).last().simplified(), QStringLiteral("Página: %1").arg(p));
            for (const QString& l : linesWith(text, QStringLiteral(" MHz"))) {
                // A row out of order, repeated or skipped at a page break breaks the date
                // sequence; the failing line is shown.
                QVERIFY2(l.contains(expected.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(l));
                expected = expected.addDays(1);
            }
        }
        // After every page the walk has advanced exactly 150 days, so exactly 150 rows were
        // printed across the pages.
        QCOMPARE(expected, QDate(2008, 1, 1).addDays(150));
        test::pdfPagePng(pdf, 2, out(QStringLiteral("desativadas-2")));
    }

    // An empty list still prints its page.
    void emptyList()
    {
        const QString pdf = out(QStringLiteral("vazia.pdf"));
        // No LACRADO inspection lies in 1990, so the query returns no rows.
        QVERIFY(listaResultado(QStringLiteral("LACRADO"), QStringLiteral("01/01/1990"), QStringLiteral("31/12/1990"), pdf));
        const QString text = test::pdfText(pdf);
        QCOMPARE(test::pdfPages(pdf), 1);
        // The column titles still print with no rows under them.
        QVERIFY(text.contains(QStringLiteral("Emissora")));
        QVERIFY(linesWith(text, QStringLiteral(" MHz")).isEmpty());
        QCOMPARE(test::textLines(text).last().simplified(), QStringLiteral("Página: 1"));
    }

    // The cover's fixed texts and fields, accents kept, on one page.
    void coverTexts()
    {
        const QString pdf = out(QStringLiteral("capa-1-2006.pdf"));
        int pages = 0;
        // pageCount is read before writing, and 1/2006 has a short history.
        QVERIFY(capa(QStringLiteral("1/2006"), pdf, &pages));
        QCOMPARE(pages, 1);
        QCOMPARE(test::pdfPages(pdf), 1);
        const QStringList lines = test::textLines(test::pdfText(pdf));
        const QStringList expected = {
            QStringLiteral("Capa de Pasta"),
            QStringLiteral("Pasta: 1/2006"),
            QStringLiteral("Emissora"),
            QStringLiteral("Nome: RÁDIO AÇÃO FM"),
            QStringLiteral("Data da Abertura Frequência / Canal"),
            QStringLiteral("10/01/2006 87,9"),
            QStringLiteral("Endereço"),
            QStringLiteral("Bairro: Centro CEP: 35.680-000"),
            QStringLiteral("Município"),
            QStringLiteral("ITAÚNA"),
            QStringLiteral("Histórico:"),
            QStringLiteral("Denúncia recebida; emissora lacrada."),
        };
        // Simplified copies so the expected lines can be compared with single spaces.
        QStringList simplified;
        for (const QString& l : lines)
            simplified << l.simplified();
        int at = 0;
        for (const QString& e : expected) {
            // Searching from `at`, one past the previous hit, makes the expected lines appear in
            // this order while allowing other lines between them.
            const int i = int(simplified.indexOf(e, at));
            // On failure the message shows the missing line followed by every extracted line.
            QVERIFY2(i >= 0, qPrintable(e + QStringLiteral(" | ") + simplified.join(QStringLiteral(" | "))));
            at = i + 1;
        }
        // The lines are joined first because the long street address may wrap onto the next line.
        QVERIFY(simplified.join(QLatin1Char(' ')).contains(QStringLiteral("Logradouro: Rua das Acácias, 100, fundos")));
        // The cover ends with its print time as the last line.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(simplified.last()).hasMatch());
        test::pdfPagePng(pdf, 1, out(QStringLiteral("capa-1-2006")));
    }

    // A history longer than its box continues on a second page under the
    // page header: every paragraph is printed once, in order.
    void longHistoryContinues()
    {
        const QString pdf = out(QStringLiteral("capa-12-2006.pdf"));
        int pages = 0;
        QVERIFY(capa(QStringLiteral("12/2006"), pdf, &pages));
        QVERIFY(pages >= 2);
        QCOMPARE(test::pdfPages(pdf), pages);
        const QString all = test::pdfText(pdf, 0, false);
        // The history starts after the 10 characters of "Histórico:" (the ó is one QChar).
        QString history = all.mid(all.indexOf(QStringLiteral("Histórico:")) + 10);
        // Page header, footer time and page breaks come out of the run of text.
        history.remove(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")));
        history.remove(QStringLiteral("Capa de Pasta"));
        history.remove(QStringLiteral("Pasta:"));
        history.remove(QStringLiteral("12/2006"));
        // The remaining text must equal the fixture's 40 long-history paragraphs joined by spaces,
        // so none is lost or printed twice at the page break.
        QCOMPARE(history.simplified(), test::RelatoriosFixture::historicoLongo(40).join(QLatin1Char(' ')).simplified());
        const QStringList page2 = test::textLines(test::pdfText(pdf, 2));
        // The second page opens with the page header, then the folder number line.
        QCOMPARE(page2.at(0), QStringLiteral("Capa de Pasta"));
        QCOMPARE(page2.at(1).simplified(), QStringLiteral("Pasta: 12/2006"));
        // The station section stays on the first page.
        QVERIFY(!page2.contains(QStringLiteral("Emissora")));
        test::pdfPagePng(pdf, 1, out(QStringLiteral("capa-12-2006-1")));
        test::pdfPagePng(pdf, 2, out(QStringLiteral("capa-12-2006-2")));
    }

    // A folder number that matches nothing: the fixed texts, empty fields.
    void coverOfNoFolder()
    {
        const QString pdf = out(QStringLiteral("capa-vazia.pdf"));
        // No case has folder 999/1900, so the query returns no row.
        QVERIFY(capa(QStringLiteral("999/1900"), pdf));
        QCOMPARE(test::pdfPages(pdf), 1);
        const QStringList lines = test::textLines(test::pdfText(pdf));
        // The second line holds the label with no value after it.
        QCOMPARE(lines.at(1).simplified(), QStringLiteral("Pasta:"));
        QVERIFY(lines.contains(QStringLiteral("Município")));
        QVERIFY(lines.contains(QStringLiteral("Histórico:")));
    }

    // Two cases with one folder number: the cover shows the first.
    void coverOfDuplicatedFolder()
    {
        // Adds a second case, Contador 9, under folder 3/2006, which the fixture holds as ALFA.
        QVERIFY(m_f->exec(QStringLiteral("INSERT INTO [Cadastro de Clandestinas] (Contador, Pasta, Emissora) "
                                         "VALUES (9, '3/2006', 'GAMA')")));
        const QString pdf = out(QStringLiteral("capa-dupla.pdf"));
        int pages = 0;
        QVERIFY(capa(QStringLiteral("3/2006"), pdf, &pages));
        QCOMPARE(pages, 1);
        const QString text = test::pdfText(pdf);
        // Only the first matching case is printed, and the cover stays on one page.
        QVERIFY(text.contains(QStringLiteral("ALFA")));
        QVERIFY(!text.contains(QStringLiteral("GAMA")));
        // The extra case is removed so rtfHistory finds only ALFA under 3/2006.
        QVERIFY(m_f->exec(QStringLiteral("DELETE FROM [Cadastro de Clandestinas] WHERE Contador = 9")));
    }

    // A history stored as RTF prints as its text.
    void rtfHistory()
    {
        // RTF with a code page, hex escapes for the accented letters and a bold group; all must
        // come out as plain text.
        const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 Hist\\'f3rico com {\\b negrito} e a\\'e7\\'e3o.\\par}");
        // sql::quote makes the RTF, with its backslashes and braces, a single SQL string literal.
        QVERIFY(m_f->exec(QStringLiteral("UPDATE [Cadastro de Clandestinas] SET Histórico = ") + sql::quote(rtf)
                          + QStringLiteral(" WHERE Pasta = '3/2006'")));
        const QString pdf = out(QStringLiteral("capa-rtf.pdf"));
        QVERIFY(capa(QStringLiteral("3/2006"), pdf));
        const QString text = test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Histórico com negrito e ação.")), qPrintable(text));
        // No RTF control word may reach the PDF.
        QVERIFY(!text.contains(QStringLiteral("rtf1")));
    }
};

int main(int argc, char** argv)
{
    // The report renderer needs a QGuiApplication, created here before the test object.
    QGuiApplication app(argc, argv);
    TstRelatorios t;
    // Records the source path so test data can be found relative to this file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_relatorios.moc"
