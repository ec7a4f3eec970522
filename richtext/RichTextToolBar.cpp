/*
 * Builds the editor tool bar from Tool values and routes each tool to the file commands, the
 * dialog service or the current editor. addTool creates a combo box, a spin box or a QAction with
 * a style or drawn icon, and records it by tool, so toolAction and toolWidget return null for
 * tools never added. The current editor is the only one set, or, when several are set, the one
 * that last had focus, which QApplication::focusChanged follows. sincronizar copies the editor's
 * attributes into checked states, font name and size while m_updating is set, so the signals those
 * changes raise are not sent back; run applies a tool and then re-syncs.
 */
#include "richtext/RichTextToolBar.h"

#include "core/DialogService.h"
#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace ulvex {

namespace {

// The size of every drawn icon and of the tool bar's icons.
constexpr int kIcon = 16;

// A transparent base, so only the strokes drawn on it show.
QPixmap blank()
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    return pm;
}

// A 13-pixel letter centred in the 16-pixel box, with the weight, slant and underline the tool
// stands for.
QIcon letterIcon(const QString& letter, bool bold, bool italic, bool underline)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    return QIcon(pm);
}

// Lines of a paragraph: aligned left, centred or right; with bullets or numbers.
QIcon linesIcon(int kind)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // Four lines at y 3, 6, 9 and 12. Kind 0 starts them at x 1, kind 1 centres them (width 10
    // starts at 3), and kind 2 ends them at x 15 (width 10 starts at 5).
    const int widths[4] = {14, 10, 14, 8};
    for (int i = 0; i < 4; ++i) {
        const int y = 3 + i * 3;
        int w = widths[i];
        int x = 1;
        if (kind == 1)
            x = (kIcon - w) / 2;
        else if (kind == 2)
            x = kIcon - 1 - w;
        else if (kind >= 3) {
            x = 6;
            w = 9;
            if (i % 2 == 0) {
                if (kind == 3)
                    p.fillRect(1, y - 1, 3, 3, Qt::black);
                else
                    p.drawText(QRect(0, y - 4, 6, 8), Qt::AlignCenter, QString::number(i / 2 + 1));
            }
        }
        p.drawLine(x, y, x + w, y);
    }
    return QIcon(pm);
}

// Kinds 0 to 5 are the pictures below; any other kind draws an F.
QIcon drawnIcon(int kind)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case 0: // print: a printer with a sheet
        p.fillRect(4, 1, 8, 6, Qt::white);
        p.drawRect(4, 1, 8, 6);
        p.fillRect(1, 7, 14, 6, QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(1, 7, 14, 6);
        p.fillRect(4, 11, 8, 4, Qt::white);
        p.drawRect(4, 11, 8, 4);
        break;
    case 1: // cut: scissors
        p.drawLine(4, 1, 10, 10);
        p.drawLine(12, 1, 6, 10);
        p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
        break;
    case 2: // copy: two sheets
        p.fillRect(1, 1, 9, 11, Qt::white);
        p.drawRect(1, 1, 9, 11);
        p.fillRect(6, 4, 9, 11, Qt::white);
        p.drawRect(6, 4, 9, 11);
        break;
    case 3: // paste: a clipboard
        p.fillRect(2, 2, 12, 13, QColor(0xC8, 0xA0, 0x60));
        p.drawRect(2, 2, 12, 13);
        p.fillRect(5, 1, 6, 3, Qt::gray);
        p.fillRect(5, 6, 7, 7, Qt::white);
        p.drawRect(5, 6, 7, 7);
        break;
    case 4: { // undo: a curved arrow
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(8, 2, 15, 4, 13, 11);
        p.drawPath(path);
        p.drawLine(4, 6, 4, 2);
        p.drawLine(4, 6, 8, 7);
        break;
    }
    case 5: // colour: an A over a red bar
        p.drawText(QRect(0, -2, kIcon, 14), Qt::AlignCenter, QStringLiteral("A"));
        p.fillRect(2, 12, 12, 3, Qt::red);
        break;
    default: // font: "F"
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("F"));
        break;
    }
    return QIcon(pm);
}

// Any tool not listed here, such as Fonte, gets the drawn F; the font name and size tools never
// reach this, since addTool builds widgets for them.
QIcon iconOf(RichTextToolBar::Tool tool, QStyle* style)
{
    switch (tool) {
    case RichTextToolBar::Novo:
        return style->standardIcon(QStyle::SP_FileIcon);
    case RichTextToolBar::Abrir:
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    case RichTextToolBar::Salvar:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case RichTextToolBar::Imprimir:
        return drawnIcon(0);
    case RichTextToolBar::Recortar:
        return drawnIcon(1);
    case RichTextToolBar::Copiar:
        return drawnIcon(2);
    case RichTextToolBar::Colar:
        return drawnIcon(3);
    case RichTextToolBar::Desfazer:
        return drawnIcon(4);
    case RichTextToolBar::Negrito:
        return letterIcon(QStringLiteral("N"), true, false, false);
    case RichTextToolBar::Italico:
        return letterIcon(QStringLiteral("I"), false, true, false);
    case RichTextToolBar::Sublinhado:
        return letterIcon(QStringLiteral("S"), false, false, true);
    case RichTextToolBar::Esquerda:
        return linesIcon(0);
    case RichTextToolBar::Centro:
        return linesIcon(1);
    case RichTextToolBar::Direita:
        return linesIcon(2);
    case RichTextToolBar::Marcadores:
        return linesIcon(3);
    case RichTextToolBar::Numeracao:
        return linesIcon(4);
    case RichTextToolBar::Cor:
        return drawnIcon(5);
    default:
        return drawnIcon(6);
    }
}

// These eight become checkable actions whose triggered signal carries the new checked state; the
// others are plain commands, for which run gets false.
bool isToggle(RichTextToolBar::Tool tool)
{
    switch (tool) {
    case RichTextToolBar::Negrito:
    case RichTextToolBar::Italico:
    case RichTextToolBar::Sublinhado:
    case RichTextToolBar::Esquerda:
    case RichTextToolBar::Centro:
    case RichTextToolBar::Direita:
    case RichTextToolBar::Marcadores:
    case RichTextToolBar::Numeracao:
        return true;
    default:
        return false;
    }
}

} // namespace

RichTextToolBar::RichTextToolBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(kIcon, kIcon));
    setMovable(false);
    setFloatable(false);
    // Focus changes tell the tool bar which of several editors is current.
    connect(qApp, &QApplication::focusChanged, this, &RichTextToolBar::track);
    // A clipboard change can switch Paste on or off.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &RichTextToolBar::updateEnabled);
}

QAction* RichTextToolBar::makeAction(Tool tool, const QString& objectName, const QString& hint)
{
    auto* action = new QAction(iconOf(tool, style()), hint, this);
    action->setObjectName(objectName);
    action->setToolTip(hint);
    action->setCheckable(isToggle(tool));
    if (tool == Esquerda || tool == Centro || tool == Direita) {
        // The three alignment tools share one exclusive group, made when the first of them is
        // added, so exactly one stays checked once one is chosen.
        if (!m_align) {
            m_align = new QActionGroup(this);
            m_align->setExclusive(true);
        }
        m_align->addAction(action);
    }
    // The tool is captured by value, so one run method serves every action.
    connect(action, &QAction::triggered, this, [this, tool](bool checked) { run(tool, checked); });
    addAction(action);
    // The tool button gets the action's name and hint so it can be found by object name as well.
    if (QWidget* w = widgetForAction(action)) {
        w->setObjectName(objectName);
        w->setToolTip(hint);
    }
    m_actions.insert(tool, action);
    return action;
}

QWidget* RichTextToolBar::addTool(Tool tool, const QString& objectName, const QString& hint)
{
    QWidget* widget = nullptr;
    if (tool == NomeFonte) {
        m_fontName = new QComboBox(this);
        m_fontName->setEditable(true);
        // Typed names are not added to the list; a name applies only when textActivated fires.
        m_fontName->setInsertPolicy(QComboBox::NoInsert);
        QStringList families = QFontDatabase::families();
        // Families are sorted case-insensitively, so a lower-case family is not pushed to the end.
        std::sort(families.begin(), families.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        m_fontName->addItems(families);
        m_fontName->setMinimumWidth(150);
        m_fontName->setMaxVisibleItems(20);
        connect(m_fontName, &QComboBox::textActivated, this, [this](const QString& name) {
            // m_updating keeps sincronizar's own changes from being applied back to the editor.
            if (!m_updating)
                if (RichTextEdit* ed = currentEditor())
                    ed->setFontName(name);
        });
        widget = m_fontName;
        addWidget(m_fontName);
    } else if (tool == TamanhoFonte) {
        m_fontSize = new QSpinBox(this);
        // Keyboard tracking off makes valueChanged fire after Enter or focus loss, not at every
        // digit, so typing 12 does not first set 1.
        m_fontSize->setRange(1, 1638);
        m_fontSize->setKeyboardTracking(false);
        m_fontSize->setFixedWidth(52);
        connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
            // valueChanged also fires for sincronizar's setValue; the m_updating check drops that
            // case.
            if (!m_updating)
                if (RichTextEdit* ed = currentEditor())
                    ed->setFontSize(size);
        });
        widget = m_fontSize;
        addWidget(m_fontSize);
    } else {
        QAction* action = makeAction(tool, objectName, hint);
        widget = widgetForAction(action);
    }
    widget->setObjectName(objectName);
    widget->setToolTip(hint);
    m_widgets.insert(tool, widget);
    // Each new tool starts with the enabled state the current editor calls for.
    updateEnabled();
    return widget;
}

// The call order is the order on the bar. Numeracao, Cor and Fonte are not added here, so their
// actions stay null and sincronizar and updateEnabled skip them.
void RichTextToolBar::addStandardTools()
{
    addTool(Novo, QStringLiteral("ToolButton1"), QStringLiteral("Cria um novo Arquivo de Texto"));
    addTool(Abrir, QStringLiteral("OpenButton"), QStringLiteral("Abrir um arquivo existente"));
    addTool(Salvar, QStringLiteral("SaveButton"),
            QStringLiteral("Salvar o Conteúdo do Histórico em arquivo de Texto."));
    addTool(Imprimir, QStringLiteral("PrintButton"), QStringLiteral("Imprimir o Histórico"));
    addSeparator();
    addTool(Recortar, QStringLiteral("CutButton"), QStringLiteral("Recortar o Texto selecionado"));
    addTool(Copiar, QStringLiteral("CopyButton"), QStringLiteral("Copiar o Texto Selecionado."));
    addTool(Colar, QStringLiteral("PasteButton"), QStringLiteral("Colar o Texto que está em memória"));
    addTool(Desfazer, QStringLiteral("UndoButton"), QStringLiteral("Desfazer a última alteração"));
    addTool(NomeFonte, QStringLiteral("FontName"), QStringLiteral("Nome da Fonte"));
    addTool(TamanhoFonte, QStringLiteral("FontSize"), QStringLiteral("Tamanho da Fonte"));
    addTool(Negrito, QStringLiteral("BoldButton"), QStringLiteral("Negrito"));
    addTool(Italico, QStringLiteral("ItalicButton"), QStringLiteral("Italico"));
    addTool(Sublinhado, QStringLiteral("UnderlineButton"), QStringLiteral("Sublinhado"));
    addSeparator();
    addTool(Esquerda, QStringLiteral("LeftAlign"), QStringLiteral("Alinhado a esquerda"));
    addTool(Centro, QStringLiteral("CenterAlign"), QStringLiteral("Alinhado ao Centro"));
    addTool(Direita, QStringLiteral("RightAlign"), QStringLiteral("Alinhado a Direita"));
    addSeparator();
    addTool(Marcadores, QStringLiteral("BulletsButton"), QStringLiteral("Modo Lista."));
}

QWidget* RichTextToolBar::toolWidget(Tool tool) const
{
    // Null for a tool never added.
    return m_widgets.value(tool);
}

QAction* RichTextToolBar::toolAction(Tool tool) const
{
    return m_actions.value(tool);
}

void RichTextToolBar::setEditor(RichTextEdit* editor)
{
    // A null editor clears the list.
    setEditors(editor ? QList<RichTextEdit*>{editor} : QList<RichTextEdit*>{});
}

void RichTextToolBar::setEditors(const QList<RichTextEdit*>& editors)
{
    // The old editors' connections are dropped; a destroyed one is already null and skipped.
    for (const auto& ed : std::as_const(m_editors)) {
        if (ed)
            disconnect(ed, nullptr, this, nullptr);
    }
    m_editors.clear();
    // Focus history is cleared, since the last focused editor may not be in the new list.
    m_focused = nullptr;
    for (RichTextEdit* ed : editors) {
        m_editors.append(ed);
        connect(ed, &RichTextEdit::attributesChanged, this, [this, ed] {
            // Attribute changes in an editor other than the current one are ignored, so its format
            // does not show on the bar.
            if (ed == currentEditor())
                sincronizar();
        });
        connect(ed, &QTextEdit::copyAvailable, this, &RichTextToolBar::updateEnabled);
        connect(ed, &QTextEdit::undoAvailable, this, &RichTextToolBar::updateEnabled);
        connect(ed, &QTextEdit::selectionChanged, this, &RichTextToolBar::updateEnabled);
    }
    sincronizar();
}

RichTextEdit* RichTextToolBar::currentEditor() const
{
    // A single editor is current whether or not it has focus; with several, the last focused one
    // is current, or null.
    if (m_editors.size() == 1)
        return m_editors.first();
    return m_focused;
}

void RichTextToolBar::track(QWidget* /*old*/, QWidget* now)
{
    // With one editor or none, focus does not choose the editor.
    if (m_editors.size() < 2)
        return;
    RichTextEdit* found = nullptr;
    for (const auto& ed : std::as_const(m_editors)) {
        // A match covers the editor itself and any child of it, such as its viewport.
        if (ed && now && (now == ed || ed->isAncestorOf(now)))
            found = ed;
    }
    if (found) {
        m_focused = found;
        sincronizar();
    } else if (!now || !isAncestorOf(now)) {
        // The focus left the editors for something other than this tool bar.
        m_focused = nullptr;
        updateEnabled();
    }
}

void RichTextToolBar::updateEnabled()
{
    RichTextEdit* ed = currentEditor();
    const bool selection = ed && ed->textCursor().hasSelection();
    if (QAction* a = toolAction(Recortar))
        a->setEnabled(selection && !ed->isReadOnly());
    if (QAction* a = toolAction(Copiar))
        a->setEnabled(selection);
    if (QAction* a = toolAction(Desfazer))
        a->setEnabled(ed && ed->document()->isUndoAvailable());
    if (QAction* a = toolAction(Colar))
        a->setEnabled(ed && ed->canPaste());
}

// Enabled states are refreshed first, so they are updated even when no editor is current and the
// rest is skipped.
void RichTextToolBar::sincronizar()
{
    updateEnabled();
    RichTextEdit* ed = currentEditor();
    if (!ed)
        return;
    const TextAttributes a = ed->attributes();
    // Set for every change below, so the tool bar's own handlers ignore what these changes
    // trigger.
    m_updating = true;
    auto check = [this](Tool t, bool on) {
        if (QAction* action = toolAction(t))
            action->setChecked(on);
    };
    check(Negrito, a.bold);
    check(Italico, a.italic);
    check(Sublinhado, a.underline);
    check(Marcadores, a.bullets);
    check(Numeracao, a.numbering);
    // Justified text counts as left-aligned, since the bar has no justify tool.
    check(Esquerda, a.alignment == Qt::AlignLeft || a.alignment == Qt::AlignJustify);
    check(Centro, a.alignment == Qt::AlignHCenter);
    check(Direita, a.alignment == Qt::AlignRight);
    if (m_fontSize)
        m_fontSize->setValue(a.fontSize);
    if (m_fontName) {
        // MatchFixedString compares without case; a name not in the list is shown as edit text
        // with no item chosen.
        const int i = m_fontName->findText(a.fontName, Qt::MatchFixedString);
        if (i >= 0)
            m_fontName->setCurrentIndex(i);
        else
            m_fontName->setEditText(a.fontName);
    }
    m_updating = false;
}

void RichTextToolBar::run(Tool tool, bool checked)
{
    // Guards against actions fired while sincronizar is updating them.
    if (m_updating)
        return;
    RichTextEdit* ed = currentEditor();
    switch (tool) {
    case Novo:
        // The file commands go to m_file and work with no current editor.
        if (m_file)
            m_file->novo();
        return;
    case Abrir:
        if (m_file)
            m_file->abrir();
        return;
    case Salvar:
        if (m_file)
            m_file->salvar();
        return;
    case Imprimir:
        if (m_file)
            m_file->imprimir();
        return;
    default:
        break;
    }
    if (!ed) {
        // With no editor, a clicked toggle is set back to the state of the last sync.
        sincronizar();
        return;
    }
    switch (tool) {
    case Recortar:
        ed->cut();
        break;
    case Copiar:
        ed->copy();
        break;
    case Colar:
        ed->paste();
        break;
    case Desfazer:
        ed->undo();
        break;
    case Negrito:
        ed->setBold(checked);
        break;
    case Italico:
        ed->setItalic(checked);
        break;
    case Sublinhado:
        ed->setUnderline(checked);
        break;
    case Esquerda:
        ed->setParagraphAlignment(Qt::AlignLeft);
        break;
    case Centro:
        ed->setParagraphAlignment(Qt::AlignHCenter);
        break;
    case Direita:
        ed->setParagraphAlignment(Qt::AlignRight);
        break;
    case Marcadores:
        ed->setBullets(checked);
        break;
    case Numeracao:
        ed->setNumbering(checked);
        break;
    case Fonte:
        if (m_dialogs) {
            const TextAttributes a = ed->attributes();
            QFont initial(a.fontName);
            // The point size is at least 1, so a font size of 0 opens the dialog at 1 point.
            initial.setPointSize(qMax(1, a.fontSize));
            initial.setBold(a.bold);
            initial.setItalic(a.italic);
            initial.setUnderline(a.underline);
            // An empty result means the dialog was cancelled and the text keeps its font.
            if (const auto chosen = m_dialogs->font(ed->window(), initial))
                ed->setCharFont(*chosen);
        }
        break;
    case Cor:
        if (m_dialogs) {
            const TextAttributes a = ed->attributes();
            // An invalid colour opens the dialog on black.
            if (const auto chosen = m_dialogs->color(ed->window(), a.color.isValid() ? a.color : QColor(Qt::black)))
                ed->setColor(*chosen);
        }
        break;
    default:
        break;
    }
    // Re-reading the attributes makes each toggle show what the editor really applied, e.g. bold
    // on a selection of mixed weight.
    sincronizar();
}

} // namespace ulvex
