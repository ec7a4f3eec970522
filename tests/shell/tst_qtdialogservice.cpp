// The program's dialog service on real Qt dialogs, answered by clicking
// them offscreen; page painting checked with poppler's tools.

#include "OnModal.h"
#include "widgets/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ulvex;
using Button = DialogService::Button;
Q_DECLARE_METATYPE(ulvex::DialogService::Button)
Q_DECLARE_METATYPE(ulvex::DialogService::Buttons)

namespace {

using ulvex::testing::onModal;

// Returns the first descendant button whose text matches exactly, with any `&` mnemonic included,
// so "&Sim" matches but "Sim" does not. Returns null when no button matches.
QAbstractButton* buttonWithText(QWidget* box, const QString& text)
{
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Pages with a caption and a 10 mm black square at a known place.
class SquarePages : public Printable {
public:
    explicit SquarePages(int pages) : m_pages(pages) {}
    QString title() const override { return QStringLiteral("Quadrados"); }
    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    int pageCount() const override { return m_pages; }
    // Page p, counted from 0, draws its caption at (20, 20) and a 10 by 10 square starting at x =
    // 20 + 20p, y = 30. For example, page 1's square spans x 40 to 50. With the 5-unit font these
    // units are read as millimetres.
    void paintPage(QPainter* p, int page) const override
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(5); // 5 mm
        p->setFont(font);
        p->drawText(QPointF(20, 20), QStringLiteral("Página %1").arg(page + 1));
        p->fillRect(QRectF(20 + page * 20, 30, 10, 10), Qt::black);
    }

private:
    int m_pages;
};

} // namespace

class TestQtDialogService : public QObject {
    Q_OBJECT

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "Access|*.mdb" << "Access (*.mdb)";
        QTest::newRow("several patterns") << "Imagem|*.jpg;*.bmp" << "Imagem (*.jpg *.bmp)";
        QTest::newRow("two kinds") << "Excel|*.xls|Todos|*.*" << "Excel (*.xls);;Todos (*.*)";
        QTest::newRow("trailing bar") << "Log|*.Log|" << "Log (*.Log)";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "Texto | *.txt ; *.rtf" << "Texto (*.txt *.rtf)";
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(QtDialogService::qtFilter(filter), expected);
    }

    // Each lone CR and each CRLF becomes one LF, so "a\r\rb" gives two line feeds and "a\r\nb"
    // gives one.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cr") << "Houver um Erro\r Execute" << "Houver um Erro\n Execute";
        QTest::newRow("crlf") << "a\r\nb" << "a\nb";
        QTest::newRow("lf") << "a\nb" << "a\nb";
        QTest::newRow("two cr") << "a\r\rb" << "a\n\nb";
    }
    void lineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QtDialogService::lineBreaks(text), expected);
    }

    void message()
    {
        QtDialogService dialogs;
        QString title, text;
        QStringList buttons;
        // The handler is given the message box and must click a button itself, otherwise the
        // blocking `message()` call would never return.
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            box->buttons().first()->click();
        });
        dialogs.message(nullptr, QStringLiteral("Ulvex"), QStringLiteral("Linha 1\rLinha 2"));
        QCOMPARE(title, QStringLiteral("Ulvex"));
        // The CR in the text must reach the box as an LF, the same conversion `lineBreaks` checks.
        QCOMPARE(text, QStringLiteral("Linha 1\nLinha 2"));
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    }

    // `escape` is the button the Esc key must map to. `press` is a button text with its `&`, or
    // "Esc". In the Esc rows `expected` equals `escape`.
    void question_data()
    {
        QTest::addColumn<DialogService::Buttons>("buttons");
        QTest::addColumn<Button>("escape");
        QTest::addColumn<QString>("press"); // button text, or "Esc"
        QTest::addColumn<Button>("expected");
        const DialogService::Buttons yesNo = DialogService::Yes | DialogService::No;
        const DialogService::Buttons yesNoCancel = yesNo | DialogService::Cancel;
        // Every row passes No as the default button, so the "yes" row also shows that a click wins
        // over the default.
        QTest::newRow("yes") << yesNo << DialogService::No << "&Sim" << DialogService::Yes;
        QTest::newRow("no") << yesNo << DialogService::No << "&Não" << DialogService::No;
        QTest::newRow("escape to no") << yesNo << DialogService::No << "Esc" << DialogService::No;
        QTest::newRow("escape to cancel")
            << yesNoCancel << DialogService::Cancel << "Esc" << DialogService::Cancel;
        QTest::newRow("ok cancel") << (DialogService::Ok | DialogService::Cancel)
                                   << DialogService::Cancel << "OK" << DialogService::Ok;
    }
    void question()
    {
        QFETCH(DialogService::Buttons, buttons);
        QFETCH(Button, escape);
        QFETCH(QString, press);
        QFETCH(Button, expected);
        QtDialogService dialogs;
        // `found` starts true so the Esc rows pass. Only a missing named button sets it false, and
        // Esc is then pressed so that `question()` still returns instead of blocking the test.
        bool found = true;
        onModal([&](QWidget* w) {
            if (press == QLatin1String("Esc")) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            QAbstractButton* b = buttonWithText(w, press);
            found = b != nullptr;
            if (b)
                b->click();
            else
                QTest::keyClick(w, Qt::Key_Escape);
        });
        const Button answer = dialogs.question(nullptr, QStringLiteral("Ulvex"),
                                               QStringLiteral("Confirma?"), buttons,
                                               DialogService::No, escape);
        QVERIFY(found);
        QCOMPARE(answer, expected);
    }

    void input_data()
    {
        // An empty `typed` means the dialog is rejected. The cancel row then expects the preset
        // text back, which is the third argument of `input()`.
        QTest::addColumn<QString>("typed"); // empty: cancel
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed") << "12/2006" << "12/2006";
        QTest::newRow("cancel") << "" << "Número da Pasta";
    }
    void input()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QtDialogService dialogs;
        QString label, initial;
        onModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            QVERIFY(dialog);
            label = dialog->labelText();
            // The initial text is read before anything is typed, to check that the third argument
            // is the preset value.
            initial = dialog->textValue();
            if (typed.isEmpty()) {
                dialog->reject();
            } else {
                dialog->setTextValue(typed);
                dialog->accept();
            }
        });
        const QString answer = dialogs.input(nullptr, QStringLiteral("CAPA DE PASTA"),
                                             QStringLiteral("Entre com Número da Pasta."),
                                             QStringLiteral("Número da Pasta"));
        QCOMPARE(label, QStringLiteral("Entre com Número da Pasta."));
        QCOMPARE(initial, QStringLiteral("Número da Pasta"));
        QCOMPARE(answer, expected);
    }

    void inputQueryCancelKeepsValue()
    {
        QtDialogService dialogs;
        // Rejecting the dialog makes `inputQuery` return false, and the caller's value must stay
        // "antes".
        onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QString value = QStringLiteral("antes");
        QVERIFY(!dialogs.inputQuery(nullptr, QStringLiteral("Ulvex"), QStringLiteral("?"), &value));
        QCOMPARE(value, QStringLiteral("antes"));
    }

    void closeAllEndsTheOpenBoxes()
    {
        // A question over a masked input box: closeAll() ends both, each
        // returning as cancelled once the stack unwinds.
        QtDialogService dialogs;
        bool masked = false;
        // Starting at Yes means that getting No proves `question()` returned its escape button.
        Button answer = DialogService::Yes;
        bool questionShown = false;
        onModal([&](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            QVERIFY(input);
            masked = input->textEchoMode() == QLineEdit::Password;
            input->setTextValue(QStringLiteral("digitado"));
            // This handler is registered inside the outer one, so it fires for the question opened
            // over the input box and not for the input box itself.
            onModal([&](QWidget* top) {
                questionShown = qobject_cast<QMessageBox*>(top) != nullptr;
                dialogs.closeAll();
            });
            answer = dialogs.question(input, QStringLiteral("Ulvex"), QStringLiteral("Grava?"),
                                      DialogService::Yes | DialogService::No, DialogService::Yes,
                                      DialogService::No);
        });
        QString value = QStringLiteral("antes");
        // Although "digitado" was typed, the box ends cancelled, so `inputQuery` returns false and
        // `value` keeps "antes".
        QVERIFY(!dialogs.inputQuery(nullptr, QStringLiteral("Ulvex"), QStringLiteral("Senha : "),
                                    &value, DialogService::Echo::Password));
        QVERIFY(masked);
        QVERIFY(questionShown);
        QCOMPARE(answer, DialogService::No);
        QCOMPARE(value, QStringLiteral("antes"));
        // No modal widget may remain once both boxes have returned.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        // A file dialog too.
        onModal([&](QWidget*) { dialogs.closeAll(); });
        // A file dialog ended by `closeAll()` yields an empty path.
        QCOMPARE(dialogs.openFile(nullptr, QStringLiteral("Abrir"), QStringLiteral("Todos|*.*")),
                 QString());
    }

    void previewShowsEveryPage()
    {
        QtDialogService dialogs;
        SquarePages doc(3);
        // Starting at -1 means a dialog without a preview widget fails the page count check.
        int pages = -1;
        QString title;
        onModal([&](QWidget* w) {
            title = w->windowTitle();
            if (auto* preview = w->findChild<QPrintPreviewWidget*>())
                pages = preview->pageCount();
            qobject_cast<QDialog*>(w)->reject();
        });
        dialogs.printPreview(nullptr, doc);
        QCOMPARE(title, QStringLiteral("Quadrados"));
        QCOMPARE(pages, 3);
    }

    void pagesInMillimetres_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("texts");
        // `from` 0 leaves the print range unset, so every page is printed. "second only" asks for
        // page 2, because `setFromTo` counts pages from 1.
        QTest::newRow("all pages") << 0 << 0
                                   << QStringList{QStringLiteral("Página 1"), QStringLiteral("Página 2")};
        QTest::newRow("second only") << 2 << 2 << QStringList{QStringLiteral("Página 2")};
    }
    void pagesInMillimetres()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("quadrados.pdf"));
        SquarePages doc(2);
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageLayout(doc.pageLayout());
            // With full-page mode and zero margins, painted positions are measured from the
            // paper's corner, which the pixel checks below rely on.
            printer.setFullPage(true);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            QtDialogService::paintDocument(&printer, doc);
        }

        // Text, page by page, as pdftotext reads it.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(20000));
        const QStringList pages = QString::fromUtf8(text.readAllStandardOutput())
                                      .split(u'\f', Qt::SkipEmptyParts);
        QStringList got;
        for (const QString& page : pages)
            if (!page.trimmed().isEmpty())
                got << page.trimmed();
        QCOMPARE(got, texts);

        // The square of the first printed page, rasterised at 254 dpi
        // (10 pixels per millimetre): page p has it at x = 20 + 20 p mm.
        QProcess raster;
        const QString base = dir.filePath(QStringLiteral("p"));
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-f"),
                      QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                      QStringLiteral("-png"), pdf, base});
        QVERIFY(raster.waitForFinished(20000));
        QDir d(dir.path());
        // Only page 1 is rasterised, so exactly one PNG file with the `p` prefix must exist.
        const QStringList pngs = d.entryList({QStringLiteral("p*.png")});
        QCOMPARE(pngs.size(), 1);
        const QImage image(d.filePath(pngs.first()));
        QVERIFY(!image.isNull());
        // The first printed page is document page `from` - 1 when a range is set, and page 0
        // otherwise.
        const int page = from > 0 ? from - 1 : 0;
        // For "second only": page = 1, so x = (20 + 20) * 10 = 400 px, and the square covers x 400
        // to 500 and y 300 to 400 px. The probes are (450, 350) inside, (450, 250) above, 370 to
        // the left and 530 to the right.
        const int x = (20 + page * 20) * 10;
        QCOMPARE(image.pixelColor(x + 50, 350), QColor(Qt::black));      // inside
        QCOMPARE(image.pixelColor(x + 50, 250), QColor(Qt::white));      // above
        QCOMPARE(image.pixelColor(x - 30, 350), QColor(Qt::white));      // left of it
        QCOMPARE(image.pixelColor(x + 130, 350), QColor(Qt::white));     // right of it
    }
};

QTEST_MAIN(TestQtDialogService)
#include "tst_qtdialogservice.moc"
