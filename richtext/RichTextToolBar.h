#pragma once

// Tool bar of rich-text editors. A window adds the tools it has, each with
// its object name and hint, and names the editor (or editors) they act on:
//
//     auto* barra = new RichTextToolBar(parent);
//     barra->addTool(RichTextToolBar::Negrito, "BoldButton", "Negrito");
//     barra->setEditor(editor);            // or setEditors({RE_1, RE_2}): the focused one
//     barra->setFile(arquivo);             // Novo, Abrir, Salvar, Imprimir
//     barra->setDialogs(&ctx.dialogs());   // Fonte, Cor
//
// While the tool bar is being brought in line with the editor's selection
// (`updating()`), its tools write nothing back.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QToolBar>

class QActionGroup;
class QComboBox;
class QSpinBox;

namespace ulvex {

class DialogService;
class RichTextEdit;
class RichTextFile;

class RichTextToolBar : public QToolBar {
    Q_OBJECT
public:
    enum Tool {
        Novo,
        Abrir,
        Salvar,
        Imprimir,
        Recortar,
        Copiar,
        Colar,
        Desfazer,
        NomeFonte,    // combo of the screen's fonts, sorted
        TamanhoFonte, // whole points, with up and down arrows
        Negrito,
        Italico,
        Sublinhado,
        Esquerda,
        Centro,
        Direita,
        Marcadores,   // bullets on or off
        Numeracao,    // numbering on or off
        Fonte,        // font dialog
        Cor,          // colour dialog
    };

    explicit RichTextToolBar(QWidget* parent = nullptr);

    // Adds a tool at the end; returns its widget (a tool button, the font
    // combo or the size box), named `objectName`, with `hint` as tooltip.
    QWidget* addTool(Tool tool, const QString& objectName, const QString& hint);
    // The tool bar of the history and mission editors: new, open, save,
    // print, cut, copy, paste, undo, font name and size, bold, italic,
    // underline, the three alignments and bullets, named and hinted as there.
    void addStandardTools();

    QWidget* toolWidget(Tool tool) const;
    QAction* toolAction(Tool tool) const;
    QComboBox* fontName() const { return m_fontName; }
    QSpinBox* fontSize() const { return m_fontSize; }

    void setEditor(RichTextEdit* editor);
    // Several editors: the tools act on the one with the focus and do
    // nothing while none has it.
    void setEditors(const QList<RichTextEdit*>& editors);
    void setFile(RichTextFile* file) { m_file = file; }
    void setDialogs(DialogService* dialogs) { m_dialogs = dialogs; }

    RichTextEdit* currentEditor() const;
    bool updating() const { return m_updating; }
    // Brings the toggles, font name, size and alignment in line with the
    // current editor's selection.
    void sincronizar();

private:
    void run(Tool tool, bool checked);
    void track(QWidget* old, QWidget* now);
    void updateEnabled();
    QAction* makeAction(Tool tool, const QString& objectName, const QString& hint);

    QList<QPointer<RichTextEdit>> m_editors;
    QPointer<RichTextEdit> m_focused;
    QPointer<RichTextFile> m_file;
    DialogService* m_dialogs = nullptr;
    QHash<int, QAction*> m_actions;
    QHash<int, QWidget*> m_widgets;
    QComboBox* m_fontName = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QActionGroup* m_align = nullptr;
    bool m_updating = false;
};

} // namespace ulvex
