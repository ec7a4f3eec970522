#pragma once

// The tests' dialog service: records every interaction in order and answers
// from queues the test fills beforehand. Empty queues give the "cancelled"
// answer: an input box returns its default text, a question its escape
// button, file dialogs empty text, colour, font and printer dialogs nothing.

#include "core/DialogService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace ulvex {

class ScriptedDialogService : public DialogService {
public:
    enum class Kind {
        Message,
        Question,
        Input,
        InputQuery,
        OpenFile,
        SaveFile,
        ChooseFolder,
        Color,
        Font,
        PrinterSetup,
        PrintPreview,
        Print,
    };

    struct Interaction {
        Kind kind = Kind::Message;
        QWidget* parent = nullptr;
        QString title;       // box title; the document title for a preview
        QString text;        // message, question or prompt
        QString defaultText; // input default; initial path of file dialogs
        QString filter;      // file dialogs
        Icon icon = Icon::None;
        Buttons buttons;
        Button defaultButton = NoButton;
        Button escapeButton = NoButton;
        QColor initialColor;
        QFont initialFont;
        int pageCount = 0;  // preview and print
        QString pdfPath;    // preview and print, when rendered
        QString answer;     // text answered (input, files), or the button's name
        bool answered = false; // false when the queue was empty (cancelled)
        Echo echo = Echo::Normal; // input boxes: typed text shown or masked
        bool closed = false;      // ended by closeAll() while it showed
    };

    // Answers, consumed in order per kind.
    void answerInput(const QString& text);       // input and inputQuery
    void cancelInput();                          // next input box is cancelled
    void answerQuestion(Button button);
    void answerOpenFile(const QString& path);
    void answerSaveFile(const QString& path);
    void answerFolder(const QString& path);
    void answerColor(std::optional<QColor> color);
    void answerFont(std::optional<QFont> font);
    void answerPrinter(std::optional<PrinterChoice> choice); // printer set-up and print

    // Called when a box "shows", before it is answered (the window state at
    // that moment can be inspected). The interaction is already recorded.
    // closeAll() called from here ends that box (and any box under it): it
    // returns as cancelled without taking an answer.
    void setOnShow(std::function<void(const Interaction&)> callback) { m_onShow = std::move(callback); }

    // Print previews and printed documents are rendered to PDF files in this
    // folder (empty: not rendered).
    void setPreviewPdfFolder(const QString& folder) { m_pdfFolder = folder; }
    // Renders a document to a PDF file, pages as the preview would print them.
    static bool renderPdf(const Printable& document, const QString& path);

    const QList<Interaction>& interactions() const { return m_log; }
    QList<Interaction> interactions(Kind kind) const;
    // Texts of the message boxes shown, in order.
    QStringList messages() const;
    const Interaction* last() const { return m_log.isEmpty() ? nullptr : &m_log.last(); }
    void clear();
    // True when every scripted answer was used.
    bool allAnswersUsed() const;

    static QString buttonName(Button b);

    // DialogService (same default arguments as the interface)
    void message(QWidget* parent, const QString& title, const QString& text,
                 Icon icon = Icon::None) override;
    Button question(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                    Button defaultButton, Button escape, Icon icon = Icon::Question) override;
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
    // How many times closeAll() was called.
    int closeAllCount() const { return m_closeAll; }

private:
    // A scripted answer; `given` false is an explicit cancel.
    template <typename T> struct Answer {
        bool given = false;
        T value{};
    };
    // Takes the next answer; false when the queue is empty or it is a cancel.
    template <typename T> static bool take(std::deque<Answer<T>>& queue, T* value);
    // The file and folder dialogs: recorded, answered from `answers`.
    QString pathDialog(Kind kind, QWidget* parent, const QString& title, const QString& filter,
                       const QString& initialPath, std::deque<Answer<QString>>& answers);

    // Records and "shows" a box; true when closeAll() ended it meanwhile.
    bool show(Interaction i, qsizetype* at);

    QList<Interaction> m_log;
    int m_closeAll = 0;
    std::deque<Answer<QString>> m_inputs;
    std::deque<Answer<Button>> m_questions;
    std::deque<Answer<QString>> m_openFiles;
    std::deque<Answer<QString>> m_saveFiles;
    std::deque<Answer<QString>> m_folders;
    std::deque<Answer<QColor>> m_colors;
    std::deque<Answer<QFont>> m_fonts;
    std::deque<Answer<PrinterChoice>> m_printers;
    std::function<void(const Interaction&)> m_onShow;
    QString m_pdfFolder;
};

} // namespace ulvex
