/*
 * Runs the editor's file commands through the dialog service. Every public command first checks
 * that the editor still exists, asks its questions through the service and shows load and save
 * errors in a message box. The shared state is the current file name and the folder. The folder
 * changes only in abrirArquivo and gravar after a success, so the next open or save dialog starts
 * where the last file was. Opening asks about unsaved changes first, and salvar turns into
 * salvarComo while the name is the untitled one.
 */
#include "richtext/RichTextFile.h"

#include "core/DialogService.h"
#include "core/UFunction.h"
#include "richtext/RichTextEdit.h"
#include "richtext/TextPrintable.h"

#include <QDir>
#include <QFileInfo>

namespace ulvex {

RichTextFile::RichTextFile(RichTextEdit* editor, DialogService& dialogs, QObject* parent)
    : QObject(parent), m_editor(editor), m_dialogs(dialogs)
{
}

QWidget* RichTextFile::parentWidget() const
{
    // The editor's top-level window parents every dialog; once the editor is destroyed the
    // QPointer is null and the dialogs get no parent.
    return m_editor ? m_editor->window() : nullptr;
}

void RichTextFile::setFileName(const QString& name)
{
    // The signal fires only on a real change, so setting the same name again emits nothing.
    if (name == m_fileName)
        return;
    m_fileName = name;
    emit fileNameChanged(name);
}

void RichTextFile::novo()
{
    if (!m_editor)
        return;
    // Resets the name, the text, write access and the modified flag; unsaved changes are not asked
    // about here.
    setFileName(untitled());
    m_editor->clear();
    m_editor->setReadOnly(false);
    m_editor->setModified(false);
}

bool RichTextFile::confirmaMudancas()
{
    if (!m_editor || !m_editor->isModified())
        return true;
    // Yes is the default button and Cancel the escape answer.
    const auto answer = m_dialogs.question(
        parentWidget(), QString::fromLatin1(kTituloAplicacao),
        QStringLiteral("Savar Mudanças para %1?").arg(m_fileName),
        DialogService::Yes | DialogService::No | DialogService::Cancel, DialogService::Yes,
        DialogService::Cancel, DialogService::Icon::Question);
    if (answer == DialogService::Cancel)
        return false;
    // The save's result decides: a cancelled save-as or a failed write stops the caller, while No
    // drops the changes and lets it go on.
    if (answer == DialogService::Yes)
        return salvar();
    return true;
}

bool RichTextFile::abrir()
{
    if (!m_editor || !confirmaMudancas())
        return false;
    const QString path = m_dialogs.openFile(parentWidget(), QStringLiteral("Abrir"), m_filter, m_folder);
    if (path.isEmpty())
        return false;
    return abrirArquivo(path);
}

bool RichTextFile::abrirArquivo(const QString& path)
{
    if (!m_editor)
        return false;
    QString erro;
    // On failure the file name and folder keep their old values and loadFile's error text is
    // shown.
    if (!m_editor->loadFile(path, &erro)) {
        m_dialogs.message(parentWidget(), QString::fromLatin1(kTituloAplicacao), erro,
                          DialogService::Icon::Error);
        return false;
    }
    setFileName(path);
    m_folder = QFileInfo(path).absolutePath();
    m_editor->setFocus();
    return true;
}

bool RichTextFile::gravar(const QString& path)
{
    QString erro;
    if (!m_editor->saveFile(path, &erro)) {
        m_dialogs.message(parentWidget(), QString::fromLatin1(kTituloAplicacao), erro,
                          DialogService::Icon::Error);
        return false;
    }
    setFileName(path);
    m_folder = QFileInfo(path).absolutePath();
    return true;
}

bool RichTextFile::salvar()
{
    if (!m_editor)
        return false;
    // A new document has no path yet, so the user is asked for one.
    if (m_fileName == untitled())
        return salvarComo();
    return gravar(m_fileName);
}

bool RichTextFile::salvarComo()
{
    if (!m_editor)
        return false;
    // A new document's dialog opens in the last folder; a named one opens on its own path.
    const QString initial = m_fileName == untitled() ? m_folder : m_fileName;
    QString path = m_dialogs.saveFile(parentWidget(), QStringLiteral("Salvar Como"), m_filter, initial);
    if (path.isEmpty())
        return false;
    // A name with no suffix gets .rtf, e.g. notas becomes notas.rtf, while notas.txt stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    // Checked after the suffix is added, so the question is about the file that will really be
    // written; No is the default and any answer but Yes cancels.
    if (QFileInfo::exists(path)) {
        const auto answer = m_dialogs.question(
            parentWidget(), QString::fromLatin1(kTituloAplicacao),
            QStringLiteral("OK para sobrescrever %1").arg(QDir::toNativeSeparators(path)),
            DialogService::Yes | DialogService::No | DialogService::Cancel, DialogService::No,
            DialogService::Cancel, DialogService::Icon::Question);
        if (answer != DialogService::Yes)
            return false;
    }
    return gravar(path);
}

void RichTextFile::imprimir()
{
    if (!m_editor)
        return;
    // The title is the text before the first line break, trimmed and cut to 80 characters; a blank
    // first line falls back to the file name.
    const QString titulo = m_editor->toPlainText().section(QLatin1Char('\n'), 0, 0).trimmed().left(80);
    TextPrintable documento(*m_editor->document(), titulo.isEmpty() ? m_fileName : titulo);
    m_dialogs.printPreview(parentWidget(), documento);
}

} // namespace ulvex
