#pragma once

// Every modal interaction of the program goes through one dialog service:
// message, confirmation and input boxes, file, colour, font and printer
// dialogs, and the print preview. The program uses QtDialogService; tests
// use ScriptedDialogService, which records what was shown and gives scripted
// answers.

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QPageLayout>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace ulvex {

// Something the print preview can show and print, page by page.
class Printable {
public:
    virtual ~Printable() = default;
    virtual QString title() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    // Paints one page (0-based). The painter's coordinates are millimetres
    // from the page's top-left corner.
    virtual void paintPage(QPainter* painter, int page) const = 0;
};

struct PrinterChoice {
    QString printerName; // empty: the default printer
    int copies = 1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

class DialogService {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // How an input box shows what is typed: as typed, or masked (passwords).
    enum class Echo { Normal, Password };
    enum Button {
        NoButton = 0x0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
        YesToAll = 0x80,
        NoToAll = 0x100,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    virtual ~DialogService() = default;

    // Message box with one OK button. "\r" in the text is a line break.
    virtual void message(QWidget* parent, const QString& title, const QString& text,
                         Icon icon = Icon::None) = 0;
    // Confirmation box; returns the button pressed (`escape` when closed).
    virtual Button question(QWidget* parent, const QString& title, const QString& text,
                            Buttons buttons, Button defaultButton, Button escape,
                            Icon icon = Icon::Question) = 0;
    // Input box: returns the typed text, or `defaultText` when cancelled.
    virtual QString input(QWidget* parent, const QString& title, const QString& prompt,
                          const QString& defaultText) = 0;
    // Input query: false when cancelled; `value` carries the default in and the answer out.
    virtual bool inputQuery(QWidget* parent, const QString& title, const QString& prompt,
                            QString* value, Echo echo = Echo::Normal) = 0;

    // File dialogs; empty text when cancelled. `filter` is in the form
    // "Description|*.ext;*.ext2|Description|*.ext".
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& initialPath = {}) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& initialPath = {}) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title,
                                 const QString& initialPath = {}) = 0;

    virtual std::optional<QColor> color(QWidget* parent, const QColor& initial) = 0;
    virtual std::optional<QFont> font(QWidget* parent, const QFont& initial) = 0;
    // Printer set-up; false when cancelled.
    virtual bool printerSetup(QWidget* parent, PrinterChoice* choice) = 0;
    // Modal print preview, from which the user prints.
    virtual void printPreview(QWidget* parent, const Printable& document) = 0;
    // Printer set-up, then the document printed on the printer chosen there;
    // false when the set-up is cancelled. `choice` brings the printer to
    // start from and takes back the one chosen.
    virtual bool print(QWidget* parent, const Printable& document, PrinterChoice* choice) = 0;

    // Ends every box the service has open, innermost first, as if each had
    // been cancelled: a question returns its escape button, an input box
    // its cancel answer, a file dialog empty text. A log-off uses it, so
    // that no box of one user is left for the next.
    virtual void closeAll() = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DialogService::Buttons)

} // namespace ulvex
