/*
 * Implements the DialogService calls with real Qt dialogs: message boxes with Portuguese button
 * captions, text input, file, folder, colour and font dialogs, printer set-up, printing and print
 * preview of a Printable. Every dialog is executed through `run`, which records the dialogs
 * currently open so `closeAll` can reject them from the innermost out. Buttons are translated both
 * ways through the single `kButtons` table. The last accepted printer settings are kept in
 * `m_lastPrinter` and reused by later set-ups that are given no choice, and by the preview.
 */
#include "widgets/QtDialogService.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

#include <utility>

namespace ulvex {

namespace {

// Lookups scan this table in both directions. A button missing from it maps to NoButton, so a new
// button needs an entry here and a caption in `buttonText`.
const std::pair<DialogService::Button, QMessageBox::StandardButton> kButtons[] = {
    {DialogService::Ok, QMessageBox::Ok},
    {DialogService::Cancel, QMessageBox::Cancel},
    {DialogService::Yes, QMessageBox::Yes},
    {DialogService::No, QMessageBox::No},
    {DialogService::Abort, QMessageBox::Abort},
    {DialogService::Retry, QMessageBox::Retry},
    {DialogService::Ignore, QMessageBox::Ignore},
    {DialogService::YesToAll, QMessageBox::YesToAll},
    {DialogService::NoToAll, QMessageBox::NoToAll},
};

QString buttonText(QMessageBox::StandardButton b)
{
    switch (b) {
    case QMessageBox::Ok: return QStringLiteral("OK");
    case QMessageBox::Cancel: return QStringLiteral("Cancelar");
    case QMessageBox::Yes: return QStringLiteral("&Sim");
    case QMessageBox::No: return QStringLiteral("&Não");
    case QMessageBox::Abort: return QStringLiteral("&Anular");
    case QMessageBox::Retry: return QStringLiteral("&Repetir");
    case QMessageBox::Ignore: return QStringLiteral("&Ignorar");
    case QMessageBox::YesToAll: return QStringLiteral("Sim para &Todos");
    case QMessageBox::NoToAll: return QStringLiteral("Nã&o para Todos");
    // An empty caption makes `translateButtons` leave Qt's own text.
    default: return {};
    }
}

QMessageBox::StandardButton toQt(DialogService::Button b)
{
    for (const auto& [ours, qt] : kButtons)
        if (ours == b)
            return qt;
    return QMessageBox::NoButton;
}

DialogService::Button fromQt(QMessageBox::StandardButton b)
{
    for (const auto& [ours, qt] : kButtons)
        if (qt == b)
            return ours;
    return DialogService::NoButton;
}

QMessageBox::Icon toQt(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Icon::Information: return QMessageBox::Information;
    case DialogService::Icon::Warning: return QMessageBox::Warning;
    case DialogService::Icon::Error: return QMessageBox::Critical;
    case DialogService::Icon::Question: return QMessageBox::Question;
    // None falls out of the switch and gets no icon.
    case DialogService::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString titleOrDefault(const QString& title)
{
    if (!title.isEmpty())
        return title;
    const QString app = QGuiApplication::applicationDisplayName();
    // An empty title falls back to the application display name, and then to "Ulvex".
    return app.isEmpty() ? QStringLiteral("Ulvex") : app;
}

void translateButtons(QMessageBox& box)
{
    for (QAbstractButton* b : box.buttons()) {
        const QString text = buttonText(box.standardButton(b));
        if (!text.isEmpty())
            b->setText(text);
    }
}

} // namespace

int QtDialogService::run(QDialog& dialog)
{
    // QPointer entries become null if a dialog is deleted while open, so `closeAll` never touches
    // a freed dialog.
    m_open.append(QPointer<QDialog>(&dialog));
    const int result = dialog.exec();
    m_open.removeAll(QPointer<QDialog>(&dialog));
    // Also drops entries for any other dialog deleted meanwhile.
    m_open.removeAll(QPointer<QDialog>());
    return result;
}

void QtDialogService::closeAll()
{
    // Innermost first: each box's loop ends as the stack unwinds.
    const QList<QPointer<QDialog>> open = m_open;
    // The loop walks a copy, so changes to `m_open` while it runs cannot disturb it.
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (QDialog* dialog = it->data())
            dialog->reject();
    }
}

QString QtDialogService::lineBreaks(const QString& text)
{
    QString out = text;
    // CRLF is replaced first so that it becomes one break, not two: "a\r\nb\rc" becomes "a\nb\nc".
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString QtDialogService::qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns;
        if (i + 1 < parts.size()) {
            for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                patterns << p.trimmed();
        }
        if (patterns.isEmpty()) {
            if (!description.isEmpty())
                out << description;
            continue;
        }
        const QString joined = patterns.join(QLatin1Char(' '));
        out << (description.isEmpty() ? joined
                                      : description + QLatin1String(" (") + joined
                                            + QLatin1Char(')'));
    }
    return out.join(QLatin1String(";;"));
}

void QtDialogService::message(QWidget* parent, const QString& title, const QString& text,
                              Icon icon)
{
    QMessageBox box(toQt(icon), titleOrDefault(title), lineBreaks(text), QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    translateButtons(box);
    run(box);
}

DialogService::Button QtDialogService::question(QWidget* parent, const QString& title,
                                                const QString& text, Buttons buttons,
                                                Button defaultButton, Button escape,
                                                Icon icon)
{
    QMessageBox::StandardButtons qtButtons;
    for (const auto& [ours, qt] : kButtons)
        if (buttons.testFlag(ours))
            qtButtons |= qt;
    // If none of the requested buttons is in the table, the box shows OK only.
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    QMessageBox box(toQt(icon), titleOrDefault(title), lineBreaks(text), qtButtons, parent);
    box.setObjectName(QStringLiteral("QuestionBox"));
    translateButtons(box);
    if (defaultButton != NoButton)
        box.setDefaultButton(toQt(defaultButton));
    // The escape button is set only if that button is actually shown.
    if (escape != NoButton && buttons.testFlag(escape))
        box.setEscapeButton(toQt(escape));
    run(box);
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without a button, e.g. rejected by `closeAll`, answers with `escape`, which may
    // itself be NoButton.
    if (!clicked)
        return escape;
    const Button answer = fromQt(box.standardButton(clicked));
    return answer == NoButton ? escape : answer;
}

bool QtDialogService::inputQuery(QWidget* parent, const QString& title, const QString& prompt,
                                 QString* value, Echo echo)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(titleOrDefault(title));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(lineBreaks(prompt));
    dialog.setTextEchoMode(echo == Echo::Password ? QLineEdit::Password : QLineEdit::Normal);
    // Starts from the caller's text. With a null `value`, an accepted answer is simply dropped.
    dialog.setTextValue(value ? *value : QString());
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (run(dialog) != QDialog::Accepted)
        return false;
    if (value)
        *value = dialog.textValue();
    return true;
}

QString QtDialogService::input(QWidget* parent, const QString& title, const QString& prompt,
                               const QString& defaultText)
{
    QString value = defaultText;
    // A cancel returns `defaultText`, so the caller cannot tell it apart from accepting the
    // default.
    return inputQuery(parent, title, prompt, &value) ? value : defaultText;
}

QString QtDialogService::openFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& initialPath)
{
    QFileDialog dialog(parent, title, initialPath, qtFilter(filter));
    dialog.setObjectName(QStringLiteral("OpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancel or an empty selection gives an empty path.
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& initialPath)
{
    QFileDialog dialog(parent, title, initialPath, qtFilter(filter));
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::chooseFolder(QWidget* parent, const QString& title,
                                      const QString& initialPath)
{
    QFileDialog dialog(parent, title, initialPath);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QColor> QtDialogService::color(QWidget* parent, const QColor& initial)
{
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setWindowTitle(QStringLiteral("Cores"));
    // An invalid colour is treated like a cancel.
    if (run(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> QtDialogService::font(QWidget* parent, const QFont& initial)
{
    QFontDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.setWindowTitle(QStringLiteral("Fontes"));
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

// The printer set-up dialog on `printer`, started from `choice` (or the last
// choice); the choice made is remembered and handed back.
bool QtDialogService::setUpPrinter(QWidget* parent, QPrinter& printer, PrinterChoice* choice)
{
    // Without a choice, the dialog starts from the last accepted settings. The copy count is held
    // at 1 or more.
    const PrinterChoice initial = choice ? *choice : m_lastPrinter;
    if (!initial.printerName.isEmpty())
        printer.setPrinterName(initial.printerName);
    printer.setCopyCount(qMax(1, initial.copies));
    printer.setPageOrientation(initial.orientation);

    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Configurar Impressão"));
    if (run(dialog) != QDialog::Accepted)
        return false;

    PrinterChoice chosen;
    chosen.printerName = printer.printerName();
    chosen.copies = printer.copyCount();
    chosen.orientation = printer.pageLayout().orientation();
    // Only an accepted dialog updates the remembered settings that the preview also uses.
    m_lastPrinter = chosen;
    m_hasPrinter = true;
    if (choice)
        *choice = chosen;
    return true;
}

bool QtDialogService::printerSetup(QWidget* parent, PrinterChoice* choice)
{
    QPrinter printer(QPrinter::HighResolution);
    return setUpPrinter(parent, printer, choice);
}

bool QtDialogService::print(QWidget* parent, const Printable& document, PrinterChoice* choice)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(document.title());
    // The page-range fields span every page, with at least 1 even for an empty document.
    printer.setFromTo(1, qMax(1, document.pageCount()));
    if (!setUpPrinter(parent, printer, choice))
        return false;
    paintDocument(&printer, document);
    return true;
}

void QtDialogService::paintDocument(QPrinter* printer, const Printable& document)
{
    const int count = document.pageCount();
    if (count <= 0)
        return;
    int first = 0;
    int last = count - 1;
    // The 1-based range from the dialog becomes 0-based and clamped, e.g. with 5 pages, "2 to 9"
    // prints indices 1 to 4.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = qBound(0, printer->fromPage() - 1, count - 1);
        last = qBound(first, printer->toPage() - 1, count - 1);
    }

    QPainter painter;
    if (!painter.begin(printer))
        return;
    // Device units per millimetre, so pages are painted in millimetres: at 1200 dpi, 1 mm is about
    // 47.2 units.
    const qreal sx = printer->logicalDpiX() / 25.4;
    const qreal sy = printer->logicalDpiY() / 25.4;
    // With a full-page printer the origin is the paper's corner; otherwise
    // shift back by the printable area's offset.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const QPointF offset = printer->fullPage() ? QPointF() : paper.topLeft() - page.topLeft();
    for (int i = first; i <= last; ++i) {
        // A new sheet goes between pages only, never before the first.
        if (i > first)
            printer->newPage();
        // Saving and restoring the transform makes each page start from the same origin and scale.
        painter.save();
        painter.translate(offset);
        painter.scale(sx, sy);
        document.paintPage(&painter, i);
        painter.restore();
    }
    painter.end();
}

void QtDialogService::printPreview(QWidget* parent, const Printable& document)
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview uses the last printer only after a set-up was accepted.
    if (m_hasPrinter && !m_lastPrinter.printerName.isEmpty())
        printer.setPrinterName(m_lastPrinter.printerName);
    if (m_hasPrinter)
        printer.setCopyCount(qMax(1, m_lastPrinter.copies));
    printer.setPageLayout(document.pageLayout());
    printer.setFullPage(true);
    printer.setDocName(document.title());

    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(document.title());
    // The preview asks for the pages again whenever it redraws. Capturing the document by
    // reference holds only while `run` blocks below.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* p) { paintDocument(p, document); });
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    run(dialog);
}

} // namespace ulvex
