/*
 * Implements the tests' dialog double. Each DialogService call builds an Interaction, records it
 * through show(), and then answers from the queue for its kind. The answer methods only append to
 * these queues, and take() pops one entry per dialog, so each queue is used in the order it was
 * filled, independently of the others. While a box is "showing", show() runs the test's callback
 * and detects a closeAll() made during it by comparing a counter; the dialog then returns its
 * cancelled value without consuming an answer. Print previews and prints can also be rendered to
 * PDF files so tests can inspect them.
 */
#include "tests/support/ScriptedDialogService.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>

namespace ulvex {

using Kind = ScriptedDialogService::Kind;

void ScriptedDialogService::answerInput(const QString& text) { m_inputs.push_back({true, text}); }
// Queued as an explicit cancel. It is used up like an answer, but it leaves the caller's value
// untouched.
void ScriptedDialogService::cancelInput() { m_inputs.push_back({false, {}}); }
void ScriptedDialogService::answerQuestion(Button button) { m_questions.push_back({true, button}); }
void ScriptedDialogService::answerOpenFile(const QString& path) { m_openFiles.push_back({true, path}); }
void ScriptedDialogService::answerSaveFile(const QString& path) { m_saveFiles.push_back({true, path}); }
void ScriptedDialogService::answerFolder(const QString& path) { m_folders.push_back({true, path}); }
void ScriptedDialogService::answerColor(std::optional<QColor> color)
{
    // An empty optional queues an explicit cancel, so the next colour dialog returns nothing while
    // still consuming this entry.
    m_colors.push_back({color.has_value(), color.value_or(QColor())});
}
void ScriptedDialogService::answerFont(std::optional<QFont> font)
{
    m_fonts.push_back({font.has_value(), font.value_or(QFont())});
}
void ScriptedDialogService::answerPrinter(std::optional<PrinterChoice> choice)
{
    m_printers.push_back({choice.has_value(), choice.value_or(PrinterChoice())});
}

template <typename T> bool ScriptedDialogService::take(std::deque<Answer<T>>& queue, T* value)
{
    if (queue.empty())
        return false;
    // An explicit cancel is still popped, so it counts as used. Only a given answer writes *value,
    // so on false the caller's preset value stays as the result.
    const bool given = queue.front().given;
    if (given)
        *value = queue.front().value;
    queue.pop_front();
    return given;
}

QList<ScriptedDialogService::Interaction> ScriptedDialogService::interactions(Kind kind) const
{
    QList<Interaction> out;
    for (const Interaction& i : m_log) {
        if (i.kind == kind)
            out.append(i);
    }
    return out;
}

QStringList ScriptedDialogService::messages() const
{
    QStringList out;
    for (const Interaction& i : m_log) {
        if (i.kind == Kind::Message)
            out.append(i.text);
    }
    return out;
}

void ScriptedDialogService::clear()
{
    // Only the log and the answer queues are reset. The closeAll() count, the show callback and
    // the PDF folder stay as they were.
    m_log.clear();
    m_inputs.clear();
    m_questions.clear();
    m_openFiles.clear();
    m_saveFiles.clear();
    m_folders.clear();
    m_colors.clear();
    m_fonts.clear();
    m_printers.clear();
}

bool ScriptedDialogService::allAnswersUsed() const
{
    // An explicit cancel that is still queued counts as unused.
    return m_inputs.empty() && m_questions.empty() && m_openFiles.empty() && m_saveFiles.empty()
        && m_folders.empty() && m_colors.empty() && m_fonts.empty() && m_printers.empty();
}

QString ScriptedDialogService::buttonName(Button b)
{
    switch (b) {
    case NoButton: return QStringLiteral("NoButton");
    case Ok: return QStringLiteral("Ok");
    case Cancel: return QStringLiteral("Cancel");
    case Yes: return QStringLiteral("Yes");
    case No: return QStringLiteral("No");
    case Abort: return QStringLiteral("Abort");
    case Retry: return QStringLiteral("Retry");
    case Ignore: return QStringLiteral("Ignore");
    case YesToAll: return QStringLiteral("YesToAll");
    case NoToAll: return QStringLiteral("NoToAll");
    }
    // A value not listed above gives an empty name.
    return QString();
}

// Records the interaction and lets the test look at it while it "shows"
// (the callback may open further boxes, so the index is returned).
bool ScriptedDialogService::show(Interaction i, qsizetype* at)
{
    // The callback may open further boxes that append to m_log, so the box is tracked by index and
    // the callback receives a copy rather than a reference into the list.
    m_log.append(std::move(i));
    *at = m_log.size() - 1;
    // Any closeAll() during the callback, including one made from a box opened inside it, changes
    // the counter. So this box, and every outer box still showing, sees itself closed.
    const int closes = m_closeAll;
    if (m_onShow) {
        const Interaction copy = m_log.at(*at);
        m_onShow(copy);
    }
    if (m_closeAll == closes)
        return false;
    m_log[*at].closed = true;
    // A closed box is marked unanswered, even though the caller may still record an answer text
    // such as the escape button's name.
    m_log[*at].answered = false;
    return true;
}

void ScriptedDialogService::closeAll()
{
    ++m_closeAll;
}

void ScriptedDialogService::message(QWidget* parent, const QString& title, const QString& text,
                                    Icon icon)
{
    Interaction i;
    i.kind = Kind::Message;
    i.parent = parent;
    i.title = title;
    i.text = text;
    i.icon = icon;
    i.buttons = Ok;
    qsizetype at = 0;
    if (show(i, &at))
        return;
    // A message has no answer queue. Unless it was closed, it is always answered with Ok.
    m_log[at].answer = buttonName(Ok);
    m_log[at].answered = true;
}

DialogService::Button ScriptedDialogService::question(QWidget* parent, const QString& title,
                                                      const QString& text, Buttons buttons,
                                                      Button defaultButton, Button escape,
                                                      Icon icon)
{
    Interaction i;
    i.kind = Kind::Question;
    i.parent = parent;
    i.title = title;
    i.text = text;
    i.icon = icon;
    i.buttons = buttons;
    i.defaultButton = defaultButton;
    i.escapeButton = escape;
    qsizetype at = 0;
    if (show(i, &at)) {
        // A closed question reports its escape button without taking a queued answer.
        m_log[at].answer = buttonName(escape);
        return escape;
    }
    // Starting from the escape button means an empty queue or a queued cancel both return it.
    Button result = escape;
    m_log[at].answered = take(m_questions, &result);
    m_log[at].answer = buttonName(result);
    return result;
}

QString ScriptedDialogService::input(QWidget* parent, const QString& title, const QString& prompt,
                                     const QString& defaultText)
{
    Interaction i;
    i.kind = Kind::Input;
    i.parent = parent;
    i.title = title;
    i.text = prompt;
    i.defaultText = defaultText;
    qsizetype at = 0;
    if (show(i, &at)) {
        m_log[at].answer = defaultText;
        return defaultText;
    }
    // Preset to the default text, so an empty queue or a cancel returns the default text
    // unchanged.
    QString result = defaultText;
    m_log[at].answered = take(m_inputs, &result);
    m_log[at].answer = result;
    return result;
}

bool ScriptedDialogService::inputQuery(QWidget* parent, const QString& title,
                                       const QString& prompt, QString* value, Echo echo)
{
    Interaction i;
    i.kind = Kind::InputQuery;
    i.parent = parent;
    i.title = title;
    i.text = prompt;
    i.defaultText = value ? *value : QString();
    i.echo = echo;
    qsizetype at = 0;
    if (show(i, &at))
        return false;
    QString result;
    m_log[at].answered = take(m_inputs, &result);
    // Unlike input(), a cancel or an empty queue returns false. In that case *value stays as it
    // was and the recorded answer stays empty.
    if (!m_log[at].answered)
        return false;
    m_log[at].answer = result;
    if (value)
        *value = result;
    return true;
}

QString ScriptedDialogService::pathDialog(Kind kind, QWidget* parent, const QString& title,
                                          const QString& filter, const QString& initialPath,
                                          std::deque<Answer<QString>>& answers)
{
    Interaction i;
    i.kind = kind;
    i.parent = parent;
    i.title = title;
    i.filter = filter;
    i.defaultText = initialPath;
    qsizetype at = 0;
    // A closed file dialog returns empty text. An empty queue does too, because result starts
    // empty.
    if (show(i, &at))
        return {};
    QString result;
    m_log[at].answered = take(answers, &result);
    m_log[at].answer = result;
    return result;
}

QString ScriptedDialogService::openFile(QWidget* parent, const QString& title,
                                        const QString& filter, const QString& initialPath)
{
    return pathDialog(Kind::OpenFile, parent, title, filter, initialPath, m_openFiles);
}

QString ScriptedDialogService::saveFile(QWidget* parent, const QString& title,
                                        const QString& filter, const QString& initialPath)
{
    return pathDialog(Kind::SaveFile, parent, title, filter, initialPath, m_saveFiles);
}

QString ScriptedDialogService::chooseFolder(QWidget* parent, const QString& title,
                                            const QString& initialPath)
{
    return pathDialog(Kind::ChooseFolder, parent, title, QString(), initialPath, m_folders);
}

std::optional<QColor> ScriptedDialogService::color(QWidget* parent, const QColor& initial)
{
    Interaction i;
    i.kind = Kind::Color;
    i.parent = parent;
    i.initialColor = initial;
    qsizetype at = 0;
    if (show(i, &at))
        return std::nullopt;
    QColor result;
    m_log[at].answered = take(m_colors, &result);
    if (!m_log[at].answered)
        return std::nullopt;
    // Recorded in the "#rrggbb" form that QColor::name() gives.
    m_log[at].answer = result.name();
    return result;
}

std::optional<QFont> ScriptedDialogService::font(QWidget* parent, const QFont& initial)
{
    Interaction i;
    i.kind = Kind::Font;
    i.parent = parent;
    i.initialFont = initial;
    qsizetype at = 0;
    if (show(i, &at))
        return std::nullopt;
    QFont result;
    m_log[at].answered = take(m_fonts, &result);
    if (!m_log[at].answered)
        return std::nullopt;
    m_log[at].answer = result.toString();
    return result;
}

bool ScriptedDialogService::printerSetup(QWidget* parent, PrinterChoice* choice)
{
    Interaction i;
    i.kind = Kind::PrinterSetup;
    i.parent = parent;
    // The printer name passed in is recorded as the default, so the test can check what the caller
    // proposed.
    i.defaultText = choice ? choice->printerName : QString();
    qsizetype at = 0;
    if (show(i, &at))
        return false;
    PrinterChoice result;
    m_log[at].answered = take(m_printers, &result);
    if (!m_log[at].answered)
        return false;
    m_log[at].answer = result.printerName;
    if (choice)
        *choice = result;
    return true;
}

void ScriptedDialogService::printPreview(QWidget* parent, const Printable& document)
{
    Interaction i;
    i.kind = Kind::PrintPreview;
    i.parent = parent;
    i.title = document.title();
    i.pageCount = document.pageCount();
    // Rendered before show(), so the PDF path is already in the interaction the callback sees.
    if (!m_pdfFolder.isEmpty()) {
        // Counts the previews recorded so far plus this one. The first preview is written to
        // preview-1.pdf, the second to preview-2.pdf.
        const int n = int(interactions(Kind::PrintPreview).size()) + 1;
        const QString path = QDir(m_pdfFolder).filePath(QStringLiteral("preview-%1.pdf").arg(n));
        if (renderPdf(document, path))
            i.pdfPath = path;
    }
    qsizetype at = 0;
    if (show(i, &at))
        return;
    // A preview needs no scripted answer; it is marked answered unless it was closed.
    m_log[at].answered = true;
}

bool ScriptedDialogService::print(QWidget* parent, const Printable& document, PrinterChoice* choice)
{
    Interaction i;
    i.kind = Kind::Print;
    i.parent = parent;
    i.title = document.title();
    i.defaultText = choice ? choice->printerName : QString();
    i.pageCount = document.pageCount();
    qsizetype at = 0;
    if (show(i, &at))
        return false;
    PrinterChoice result;
    m_log[at].answered = take(m_printers, &result);
    if (!m_log[at].answered)
        return false;
    m_log[at].answer = result.printerName;
    if (choice)
        *choice = result;
    // A print is rendered only after a printer answer was given, so a cancelled or closed print
    // leaves no file.
    if (!m_pdfFolder.isEmpty()) {
        const QString path = QDir(m_pdfFolder).filePath(
            QStringLiteral("print-%1.pdf").arg(interactions(Kind::Print).size()));
        if (renderPdf(document, path))
            m_log[at].pdfPath = path;
    }
    return true;
}

bool ScriptedDialogService::renderPdf(const Printable& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setTitle(document.title());
    writer.setCreator(QStringLiteral("Ulvex"));
    // At 1200 dots per inch, dotsPerMm below is 1200 / 25.4, about 47.24, so the painter's units
    // become millimetres.
    writer.setResolution(1200); // as a high-resolution printer
    const QPageLayout layout = document.pageLayout();
    // Pages are painted from the sheet's corner, so the sheet has no margins.
    writer.setPageLayout(QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const qreal dotsPerMm = writer.resolution() / 25.4;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        // Every page after the first starts a new sheet. The writer already holds the first sheet
        // once the painter has begun.
        if (page > 0)
            writer.newPage();
        // The scale is applied per page inside save and restore, so each page starts from the same
        // unscaled state whatever the previous page's painting left behind.
        painter.save();
        painter.scale(dotsPerMm, dotsPerMm);
        document.paintPage(&painter, page);
        painter.restore();
    }
    // The result of ending the painter is the result of the whole render. A failed begin() has
    // already returned false before any page is painted.
    return painter.end();
}

} // namespace ulvex
