/*
 * Builds three fixed-width sunken label panels and keeps the middle one showing the editor's
 * modified state. It is refreshed from the document's modificationChanged and the editor's
 * textChanged.
 */
#include "richtext/RichTextStatusBar.h"

#include "richtext/RichTextEdit.h"

#include <QLabel>
#include <QTextDocument>

namespace ulvex {

RichTextStatusBar::RichTextStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    const int larguras[3] = {120, 60, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Wide enough for "Modificado" in the font in use.
        const int texto = m_panels[i]->fontMetrics().horizontalAdvance(QStringLiteral("Modificado")) + 10;
        // Only the middle panel may grow: if the word measures 45 pixels, 45 + 10 = 55 and 60
        // stays, while 58 makes it 68.
        m_panels[i]->setFixedWidth(i == 1 ? qMax(larguras[i], texto) : larguras[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i == 1)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        addWidget(m_panels[i]);
    }
}

void RichTextStatusBar::setEditor(RichTextEdit* editor)
{
    // A destroyed editor leaves the QPointer null, so there is nothing to disconnect.
    if (m_editor)
        disconnect(m_editor->document(), nullptr, this, nullptr);
    m_editor = editor;
    if (m_editor) {
        connect(m_editor->document(), &QTextDocument::modificationChanged, this, &RichTextStatusBar::atualizar);
        connect(m_editor, &QTextEdit::textChanged, this, &RichTextStatusBar::atualizar);
    }
    // Refreshes at once so the panel is right before any signal arrives; with no editor it is
    // cleared.
    atualizar();
}

void RichTextStatusBar::atualizar()
{
    const bool modificado = m_editor && m_editor->isModified();
    m_panels[1]->setText(modificado ? QStringLiteral("Modificado") : QString());
}

} // namespace ulvex
