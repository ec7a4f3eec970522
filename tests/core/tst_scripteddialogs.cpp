// The tests' dialog double: records, scripted answers, cancelled defaults,
// the show callback and print previews rendered to PDF (read back with the
// poppler tools).

#include "tests/support/ScriptedDialogService.h"

#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using ulvex::DialogService;
using ulvex::PrinterChoice;
using ulvex::ScriptedDialogService;
using Kind = ScriptedDialogService::Kind;

namespace {

class TwoPages : public ulvex::Printable {
public:
    QString title() const override { return QStringLiteral("Lista de Lacradas"); }
    QPageLayout pageLayout() const override
    {
        // pdfinfo later expects "595 x 842 pts (A4)", which is A4 in points: 210 mm × 72 / 25.4 ≈
        // 595 and 297 mm × 72 / 25.4 ≈ 842.
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    }
    // The preview checks rely on exactly two pages: pdfinfo must report "Pages: 2", and the text
    // of both pages must appear in order.
    int pageCount() const override { return 2; }
    // page is zero-based, so page 0 prints "Página 1 de 2" and page 1 prints "Página 2 de 2".
    void paintPage(QPainter* p, int page) const override
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(5); // millimetres
        p->setFont(f);
        // The bbox check later looks for this word at (20, 30): 20 mm is 56.7 pt from the left
        // edge and 30 mm is 85.0 pt from the top.
        p->drawText(QPointF(20, 30), QStringLiteral("Página %1 de 2 - Não Localizado").arg(page + 1));
        // The frame spans 10 to 200 mm across and 10 to 287 mm down, which is the A4 sheet (210 by
        // 297 mm) less the 10 mm margins set in pageLayout.
        p->drawRect(QRectF(10, 10, 190, 277));
    }
};

// Runs an external tool and returns its standard output as UTF-8. It returns an empty string if
// the tool does not finish within 30 s or exits non-zero, so the callers' contains checks fail
// instead of hanging.
QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestScriptedDialogs : public QObject {
    Q_OBJECT

private slots:
    // With nothing queued, every call answers as a cancelled dialog. input returns its default
    // text. inputQuery returns false and leaves the value alone. question returns the escape
    // button. The path pickers return empty strings, color and font return no value, and
    // printerSetup leaves the choice unchanged.
    void emptyQueuesCancel()
    {
        ScriptedDialogService d;
        QCOMPARE(d.input(nullptr, QStringLiteral("CAPA DE PASTA"), QStringLiteral("Entre com Número da Pasta."),
                         QStringLiteral("Número da Pasta")),
                 QStringLiteral("Número da Pasta"));
        QString value = QStringLiteral("antes");
        QVERIFY(!d.inputQuery(nullptr, QStringLiteral("t"), QStringLiteral("p"), &value));
        QCOMPARE(value, QStringLiteral("antes"));
        QCOMPARE(d.question(nullptr, QStringLiteral("Ulvex"), QStringLiteral("Confirma?"),
                            DialogService::Yes | DialogService::No, DialogService::Yes, DialogService::No),
                 DialogService::No);
        QCOMPARE(d.openFile(nullptr, QStringLiteral("Abrir"), QStringLiteral("Excel|*.xls")), QString());
        QCOMPARE(d.saveFile(nullptr, QStringLiteral("Salvar"), QStringLiteral("Texto|*.txt")), QString());
        QCOMPARE(d.chooseFolder(nullptr, QStringLiteral("Pasta")), QString());
        QVERIFY(!d.color(nullptr, Qt::red).has_value());
        QVERIFY(!d.font(nullptr, QFont()).has_value());
        PrinterChoice choice;
        choice.printerName = QStringLiteral("antes");
        QVERIFY(!d.printerSetup(nullptr, &choice));
        QCOMPARE(choice.printerName, QStringLiteral("antes"));
        // There are nine calls above and nine interactions: each call is recorded even when it is
        // cancelled, and none of them is marked answered.
        QCOMPARE(d.interactions().size(), 9);
        for (const auto& i : d.interactions())
            QVERIFY(!i.answered);
    }

    // Answers are taken in queue order. The three input-type entries go to the first input, the
    // second input and then inputQuery. Because of cancelInput, the second input falls back to its
    // default.
    void scriptedAnswersInOrder()
    {
        ScriptedDialogService d;
        d.answerInput(QStringLiteral("12/2006"));
        d.cancelInput();
        d.answerInput(QStringLiteral("kt47pw"));
        d.answerQuestion(DialogService::Yes);
        d.answerQuestion(DialogService::Cancel);
        d.answerOpenFile(QStringLiteral("/tmp/a.xls"));
        d.answerSaveFile(QStringLiteral("/tmp/b.txt"));
        d.answerFolder(QStringLiteral("/tmp"));
        d.answerColor(QColor(1, 2, 3));
        // A queued nullopt scripts a cancelled colour dialog, so the second color call below gets
        // no value.
        d.answerColor(std::nullopt);
        QFont font(QStringLiteral("DejaVu Serif"), 14);
        d.answerFont(font);
        PrinterChoice pc;
        pc.printerName = QStringLiteral("Laser");
        pc.copies = 2;
        d.answerPrinter(pc);

        QCOMPARE(d.input(nullptr, QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("12/2006"));
        // The second queued entry is the cancel, so this call returns its own default text "d".
        QCOMPARE(d.input(nullptr, QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("d")), QStringLiteral("d"));
        QString v;
        QVERIFY(d.inputQuery(nullptr, QStringLiteral("t"), QStringLiteral("Entre com a Senha de Autorização."), &v));
        QCOMPARE(v, QStringLiteral("kt47pw"));
        const auto yesNo = DialogService::Yes | DialogService::No | DialogService::Cancel;
        QCOMPARE(d.question(nullptr, {}, {}, yesNo, DialogService::Yes, DialogService::No), DialogService::Yes);
        QCOMPARE(d.question(nullptr, {}, {}, yesNo, DialogService::Yes, DialogService::No), DialogService::Cancel);
        QCOMPARE(d.openFile(nullptr, {}, {}), QStringLiteral("/tmp/a.xls"));
        QCOMPARE(d.saveFile(nullptr, {}, {}), QStringLiteral("/tmp/b.txt"));
        QCOMPARE(d.chooseFolder(nullptr, {}), QStringLiteral("/tmp"));
        QCOMPARE(d.color(nullptr, Qt::white), std::optional<QColor>(QColor(1, 2, 3)));
        QVERIFY(!d.color(nullptr, Qt::white).has_value());
        QCOMPARE(d.font(nullptr, QFont())->family(), QStringLiteral("DejaVu Serif"));
        PrinterChoice got;
        QVERIFY(d.printerSetup(nullptr, &got));
        QCOMPARE(got.printerName, QStringLiteral("Laser"));
        QCOMPARE(got.copies, 2);
        // This holds once every queued entry, the cancellation and the nullopt colour included,
        // has been taken.
        QVERIFY(d.allAnswersUsed());

        // Only the two input calls count under Kind::Input; inputQuery is recorded under another
        // kind. The cancelled input stores the default it returned as its answer.
        const auto inputs = d.interactions(Kind::Input);
        QCOMPARE(inputs.size(), 2);
        QVERIFY(inputs[0].answered);
        QVERIFY(!inputs[1].answered);
        QCOMPARE(inputs[1].answer, QStringLiteral("d"));
        const auto q = d.interactions(Kind::Question).first();
        QCOMPARE(q.buttons, yesNo);
        QCOMPARE(q.defaultButton, DialogService::Yes);
        QCOMPARE(q.escapeButton, DialogService::No);
        // The question's answer is recorded as the button's name, "Yes" here, alongside the
        // buttons, default and escape it was shown with.
        QCOMPARE(q.answer, QStringLiteral("Yes"));
    }

    // message records its text, which messages() lists. last() points at the most recent
    // interaction. clear() empties the record, after which last() returns null.
    void recordsWhatIsShown()
    {
        ScriptedDialogService d;
        d.message(nullptr, QStringLiteral("Ulvex"), QStringLiteral("Erro ao Gravar na Base de Dados"),
                  DialogService::Icon::Error);
        d.openFile(nullptr, QStringLiteral("Abrir Tabela"), QStringLiteral("Excel|*.xls"), QStringLiteral("/dados"));
        QCOMPARE(d.messages(), QStringList{QStringLiteral("Erro ao Gravar na Base de Dados")});
        const auto& m = d.interactions().at(0);
        QCOMPARE(m.kind, Kind::Message);
        QCOMPARE(m.title, QStringLiteral("Ulvex"));
        QCOMPARE(m.icon, DialogService::Icon::Error);
        const auto* last = d.last();
        QVERIFY(last);
        QCOMPARE(last->kind, Kind::OpenFile);
        QCOMPARE(last->filter, QStringLiteral("Excel|*.xls"));
        QCOMPARE(last->defaultText, QStringLiteral("/dados"));
        d.clear();
        QVERIFY(d.interactions().isEmpty());
        QVERIFY(!d.last());
    }

    void showCallback()
    {
        ScriptedDialogService d;
        QStringList seen;
        // nested makes the callback open the inner box only once, the first time it sees
        // "primeira".
        int nested = 0;
        // The callback runs inside the dialog call, before the call returns, which is why the
        // inner message is opened and recorded during the outer input.
        d.setOnShow([&](const ScriptedDialogService::Interaction& i) {
            seen << i.text;
            // The box is recorded but not yet answered while it shows.
            QVERIFY(!i.answered);
            // A box opened while another shows is recorded after it.
            if (i.text == u"primeira" && nested++ == 0)
                d.message(nullptr, QStringLiteral("Ulvex"), QStringLiteral("dentro"));
        });
        d.answerInput(QStringLiteral("resposta"));
        QCOMPARE(d.input(nullptr, QStringLiteral("t"), QStringLiteral("primeira"), QString()), QStringLiteral("resposta"));
        // Both boxes reached the callback, outer first, and the inner box became the second
        // interaction.
        QCOMPARE(seen, (QStringList{QStringLiteral("primeira"), QStringLiteral("dentro")}));
        // Once input has returned, the outer box's record carries its scripted answer and is
        // marked answered.
        QCOMPARE(d.interactions().at(0).answer, QStringLiteral("resposta"));
        QVERIFY(d.interactions().at(0).answered);
        QCOMPARE(d.interactions().at(1).text, QStringLiteral("dentro"));
    }

    void closeAllEndsTheBoxShowing()
    {
        // A log-off while a box shows: it returns as cancelled, its answer
        // stays for the next box, and what it was is recorded.
        ScriptedDialogService d;
        d.answerInput(QStringLiteral("guardada"));
        d.answerQuestion(DialogService::Yes);
        // closeAll runs while the question is showing. That box ends cancelled and returns its
        // escape button, No; the input box that follows does not trigger it.
        d.setOnShow([&](const ScriptedDialogService::Interaction& i) {
            if (i.kind == ScriptedDialogService::Kind::Question)
                d.closeAll();
        });
        QString value = QStringLiteral("antes");
        QCOMPARE(d.question(nullptr, QStringLiteral("t"), QStringLiteral("Grava?"),
                            DialogService::Yes | DialogService::No, DialogService::Yes, DialogService::No),
                 DialogService::No);
        // inputQuery still receives "guardada" from the input queue, because closeAll ended only
        // the box that was showing and dropped no queued answers.
        QVERIFY(d.inputQuery(nullptr, QStringLiteral("t"), QStringLiteral("Senha : "), &value,
                             DialogService::Echo::Password));
        QCOMPARE(value, QStringLiteral("guardada"));
        // closeAllCount counts the calls to closeAll, one here.
        QCOMPARE(d.closeAllCount(), 1);
        QVERIFY(d.interactions().at(0).closed);
        QVERIFY(!d.interactions().at(0).answered);
        QVERIFY(!d.interactions().at(1).closed);
        // The echo mode passed to inputQuery is recorded with the interaction.
        QCOMPARE(d.interactions().at(1).echo, DialogService::Echo::Password);
        QVERIFY(!d.allAnswersUsed()); // the question's Yes is still queued
    }

    // With no folder set, printPreview only records the title and page count. After
    // setPreviewPdfFolder it also writes a PDF into that folder and records its path.
    void printPreviewRecordsAndRenders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScriptedDialogService d;
        TwoPages doc;
        d.printPreview(nullptr, doc);
        QCOMPARE(d.last()->kind, Kind::PrintPreview);
        QCOMPARE(d.last()->title, QStringLiteral("Lista de Lacradas"));
        QCOMPARE(d.last()->pageCount, 2);
        QVERIFY(d.last()->pdfPath.isEmpty());

        d.setPreviewPdfFolder(dir.path());
        d.printPreview(nullptr, doc);
        const QString pdf = d.last()->pdfPath;
        QVERIFY(QFile::exists(pdf));

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        // QSKIP ends the test as skipped when the poppler tools are absent. The recording and
        // file-existence checks above have already run by then.
        if (pdftotext.isEmpty() || pdfinfo.isEmpty())
            QSKIP("poppler-utils not installed");
        // -layout keeps the page's physical layout, and the trailing "-" sends the text to
        // standard output, which run captures.
        const QString text = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Página 1 de 2 - Não Localizado")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Página 2 de 2")));
        // Page 1's text comes before page 2's, so the pages were rendered in order.
        QVERIFY(text.indexOf(QStringLiteral("Página 1")) < text.indexOf(QStringLiteral("Página 2")));
        const QString info = run(pdfinfo, {pdf});
        // pdfinfo pads after "Pages:", so the pattern accepts any run of spaces before the 2.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +2\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));
        // The Printable's title shows up in pdfinfo's output, so the PDF carries it as metadata.
        QVERIFY(info.contains(QStringLiteral("Lista de Lacradas")));

        // Text drawn 30 mm from the top sits there on the sheet: 30 mm = 85 pt.
        const QString bbox = run(pdftotext, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                             QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        // The pattern matches the first word starting with "Página" in the page-1 bbox output (-f
        // 1 -l 1). It captures xMin, yMin and yMax in points from the top-left corner.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Página"));
        const auto m = word.match(bbox);
        QVERIFY2(m.hasMatch(), qPrintable(bbox));
        // 20 × 72 / 25.4 = 56.7 pt; within 2 pt means the left edge landed where the painter put
        // it.
        QVERIFY(qAbs(m.captured(1).toDouble() - 20 * 72 / 25.4) < 2); // left edge at 20 mm
        // captured(3) is the word box's yMax, which sits close to the baseline drawn at 85.0 pt;
        // hence the wider 4 pt tolerance.
        QVERIFY(qAbs(m.captured(3).toDouble() - 30 * 72 / 25.4) < 4); // baseline near 30 mm
    }
};

// QTEST_MAIN provides a GUI application object, which QFont and QPainter need; the settings tests
// get by with QTEST_GUILESS_MAIN.
QTEST_MAIN(TestScriptedDialogs)
#include "tst_scripteddialogs.moc"
