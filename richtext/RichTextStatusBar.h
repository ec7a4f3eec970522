#pragma once

// Status bar of a rich-text editor: three panels (120, 60 or more centred, 50
// pixels wide); the middle one reads "Modificado" while the editor's text is
// modified and is empty otherwise.

#include <QPointer>
#include <QStatusBar>

class QLabel;

namespace ulvex {

class RichTextEdit;

class RichTextStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit RichTextStatusBar(QWidget* parent = nullptr);

    QLabel* panel(int index) const { return m_panels[index]; }
    void setEditor(RichTextEdit* editor);
    // Shows the editor's modified state.
    void atualizar();

private:
    QLabel* m_panels[3];
    QPointer<RichTextEdit> m_editor;
};

} // namespace ulvex
