#pragma once

// A rich-text editor with its tool bar, ruler and status bar, stacked as the
// history and mission pages have them: `StandardToolBar`, `Ruler`, the
// editor (named by the caller) and `StatusBar`, with the file commands.
// The editor starts in MS Sans Serif, 8 points, its font list filled and the
// tool bar in line with it.

#include <QWidget>

namespace ulvex {

class DialogService;
class RichTextEdit;
class RichTextFile;
class RichTextRuler;
class RichTextStatusBar;
class RichTextToolBar;

class RichTextPanel : public QWidget {
    Q_OBJECT
public:
    RichTextPanel(DialogService& dialogs, const QString& editorName, QWidget* parent = nullptr);

    RichTextEdit* editor() const { return m_editor; }
    RichTextToolBar* toolBar() const { return m_toolBar; }
    RichTextRuler* ruler() const { return m_ruler; }
    RichTextStatusBar* statusBar() const { return m_statusBar; }
    RichTextFile* file() const { return m_file; }

private:
    RichTextEdit* m_editor;
    RichTextToolBar* m_toolBar;
    RichTextRuler* m_ruler;
    RichTextStatusBar* m_statusBar;
    RichTextFile* m_file;
};

} // namespace ulvex
