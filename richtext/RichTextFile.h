#pragma once

// The file commands of a rich-text editor: new, open (after asking to save
// changes), save, save as (asking before overwriting) and print, through
// the dialog service. The document's file name starts as "Untitled".
//
//     auto* arquivo = new RichTextFile(editor, ctx.dialogs(), editor);
//     arquivo->setStartFolder(UFunction::Dir_Aplicacao());
//     arquivo->abrir();   // save-changes check, open dialog, load

#include <QObject>
#include <QPointer>
#include <QString>

namespace ulvex {

class DialogService;
class RichTextEdit;

class RichTextFile : public QObject {
    Q_OBJECT
public:
    RichTextFile(RichTextEdit* editor, DialogService& dialogs, QObject* parent = nullptr);

    static QString untitled() { return QStringLiteral("Untitled"); }
    static QString defaultFilter()
    {
        return QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    }

    RichTextEdit* editor() const { return m_editor; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    void setStartFolder(const QString& folder) { m_folder = folder; }
    void setFilter(const QString& filter) { m_filter = filter; }

    // New document: file name "Untitled", text cleared, not modified.
    void novo();
    // Save-changes check, open dialog, load. False when nothing was loaded.
    bool abrir();
    // Loads a named file (a dropped file, the start argument); a failure is
    // shown and leaves the editor as it was.
    bool abrirArquivo(const QString& path);
    // Saves to the file name, or as save-as while the name is "Untitled".
    bool salvar();
    bool salvarComo();
    // Asks "Savar Mudanças para <name>?" when the text is modified. False
    // when the command must stop: Cancel, or a save that did not happen.
    bool confirmaMudancas();
    // The text in the print preview; the job takes the text's first line as title.
    void imprimir();

signals:
    void fileNameChanged(const QString& name);

private:
    QWidget* parentWidget() const;
    bool gravar(const QString& path);

    QPointer<RichTextEdit> m_editor;
    DialogService& m_dialogs;
    QString m_fileName = untitled();
    QString m_folder;
    QString m_filter = defaultFilter();
};

} // namespace ulvex
