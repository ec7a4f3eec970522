/*
 * Builds the panel's four widgets, stacks them with no margins or spacing and lets only the editor
 * stretch.
 */
#include "richtext/RichTextPanel.h"

#include "richtext/RichTextEdit.h"
#include "richtext/RichTextFile.h"
#include "richtext/RichTextRuler.h"
#include "richtext/RichTextStatusBar.h"
#include "richtext/RichTextToolBar.h"

#include <QTextDocument>
#include <QVBoxLayout>

namespace ulvex {

RichTextPanel::RichTextPanel(DialogService& dialogs, const QString& editorName, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new RichTextToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    m_toolBar->addStandardTools();
    m_ruler = new RichTextRuler(this);
    m_ruler->setObjectName(QStringLiteral("Ruler"));
    m_editor = new RichTextEdit(this);
    m_editor->setObjectName(editorName);
    // Text starts 6 pixels from the editor's left and right edges.
    m_editor->document()->setDocumentMargin(6);
    m_editor->setDefaultAttributes(QStringLiteral("MS Sans Serif"), 8);
    m_statusBar = new RichTextStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    // The file commands need the editor, so they are made after it.
    m_file = new RichTextFile(m_editor, dialogs, this);

    layout->addWidget(m_toolBar);
    layout->addWidget(m_ruler);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_statusBar);

    // The bars are wired only once every part exists; the tool bar gets the file commands and the
    // dialog service before the editor, whose setEditor syncs it at once.
    m_toolBar->setFile(m_file);
    m_toolBar->setDialogs(&dialogs);
    m_toolBar->setEditor(m_editor);
    m_ruler->setEditor(m_editor);
    m_statusBar->setEditor(m_editor);
}

} // namespace ulvex
