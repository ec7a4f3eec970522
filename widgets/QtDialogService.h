#pragma once

// The program's dialog service: message, confirmation and input boxes,
// standard file, colour, font and printer dialogs and the print preview,
// all shown modally over the given parent.

#include "core/DialogService.h"

#include <QList>
#include <QPointer>
#include <QString>

class QDialog;
class QPrinter;

namespace ulvex {

class QtDialogService : public DialogService {
public:
    QtDialogService() = default;

    void message(QWidget* parent, const QString& title, const QString& text,
                 Icon icon = Icon::None) override;
    Button question(QWidget* parent, const QString& title, const QString& text,
                    Buttons buttons, Button defaultButton, Button escape,
                    Icon icon = Icon::Question) override;
    QString input(QWidget* parent, const QString& title, const QString& prompt,
                  const QString& defaultText) override;
    bool inputQuery(QWidget* parent, const QString& title, const QString& prompt,
                    QString* value, Echo echo = Echo::Normal) override;

    QString openFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& initialPath = {}) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter,
                     const QString& initialPath = {}) override;
    QString chooseFolder(QWidget* parent, const QString& title,
                         const QString& initialPath = {}) override;

    std::optional<QColor> color(QWidget* parent, const QColor& initial) override;
    std::optional<QFont> font(QWidget* parent, const QFont& initial) override;
    bool printerSetup(QWidget* parent, PrinterChoice* choice) override;
    void printPreview(QWidget* parent, const Printable& document) override;
    bool print(QWidget* parent, const Printable& document, PrinterChoice* choice) override;
    void closeAll() override;

    // "Description|*.ext;*.ext2|Other|*.x" -> "Description (*.ext *.ext2);;Other (*.x)".
    static QString qtFilter(const QString& filter);
    // "\r\n" and a lone "\r" become "\n".
    static QString lineBreaks(const QString& text);
    // Paints every page of `document` on `printer` (or the pages of its
    // print range), one millimetre per painter unit from the paper's corner.
    static void paintDocument(QPrinter* printer, const Printable& document);

    // The printer the last printer set-up chose, used by the preview's
    // print command; empty for the default printer.
    const PrinterChoice& lastPrinter() const { return m_lastPrinter; }

private:
    bool setUpPrinter(QWidget* parent, QPrinter& printer, PrinterChoice* choice);

    // Runs a box modally, known to closeAll() while it is open.
    int run(QDialog& dialog);

    QList<QPointer<QDialog>> m_open;
    PrinterChoice m_lastPrinter;
    bool m_hasPrinter = false;
};

} // namespace ulvex
