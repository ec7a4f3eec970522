/*
 * Writes .xlsx workbooks through libxlsxwriter in constant-memory mode. open() reserves a hidden
 * temporary file beside the target and creates the workbook there, along with one number format
 * each for dates, date-times and times. writeRow() appends to the last sheet, creating an unnamed
 * one on first use, and records the widest shown value of each column. finish() applies those
 * widths, closes the workbook and renames the temporary over the target. Everything is held in
 * Private, which keeps only the first error message; finish() refuses to write once any error was
 * recorded, and cancel() frees the workbook and deletes the temporary.
 */
#include "formats/xlsx/XlsxWriter.h"

#include "formats/sheet/SheetCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ulvex::xlsx {

using sheet::Cell;
using sheet::CellKind;

struct XlsxWriter::Private {
    // rows is both the count of rows written and the index of the next one; widths grows only as
    // far as the rightmost non-empty cell seen.
    struct Sheet {
        lxw_worksheet* sheet = nullptr;
        QString name;
        int rows = 0;
        QList<int> widths;
    };

    QString path;
    QString temporary; // the workbook until it is renamed into place
    QByteArray folder;  // libxlsxwriter's own temporary files go here
    QString error;
    lxw_workbook* book = nullptr;
    lxw_format* formats[3] = {nullptr, nullptr, nullptr}; // date, date and time, time
    QList<Sheet> sheets;
    // Set by finish() or cancel(); after that open() starts no new workbook and the destructor
    // does nothing.
    bool done = false;

    // Only the first message is kept, so a later failure cannot hide its cause; returning false
    // lets callers write "return fail(...)".
    bool fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
        return false;
    }
    bool startSheet(const QString& name);
    // Indices match the order in which open() creates the formats; other kinds get no format, so
    // plain numbers use the default style.
    lxw_format* format(CellKind kind) const
    {
        switch (kind) {
        case CellKind::Date:
            return formats[0];
        case CellKind::DateTime:
            return formats[1];
        case CellKind::Time:
            return formats[2];
        default:
            return nullptr;
        }
    }
};

// The requested name is passed to sheet::sheetName together with every name already used, so the
// stored name may differ from the argument.
bool XlsxWriter::Private::startSheet(const QString& name)
{
    QStringList taken;
    for (const Sheet& s : sheets)
        taken << s.name;
    Sheet s;
    s.name = sheet::sheetName(name, taken);
    s.sheet = workbook_add_worksheet(book, s.name.toUtf8().constData());
    if (!s.sheet)
        return fail(QStringLiteral("Não foi possível criar a planilha %1.").arg(s.name));
    sheets.append(s);
    return true;
}

XlsxWriter::XlsxWriter(const QString& path) : d(std::make_unique<Private>())
{
    d->path = path;
}

XlsxWriter::~XlsxWriter()
{
    if (!d->done)
        cancel();
}

QString XlsxWriter::errorString() const
{
    return d->error;
}

QString XlsxWriter::path() const
{
    return d->path;
}

// Safe to call repeatedly: once a workbook exists it returns true at once.
bool XlsxWriter::open()
{
    if (d->book)
        return true;
    if (!d->error.isEmpty() || d->done)
        return false;
    const QFileInfo target(d->path);
    if (target.fileName().isEmpty())
        return d->fail(QStringLiteral("Nome de arquivo inválido: %1").arg(QDir::toNativeSeparators(d->path)));
    if (target.isDir())
        return d->fail(QStringLiteral("%1 é uma pasta, não um arquivo.").arg(QDir::toNativeSeparators(d->path)));
    // The temporary name is taken now, which also proves the folder writable.
    QTemporaryFile probe(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    // The file must outlive probe, because libxlsxwriter later writes the workbook under this
    // name; finish() or cancel() removes it.
    probe.setAutoRemove(false);
    if (!probe.open())
        return d->fail(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(d->path), probe.errorString()));
    d->temporary = probe.fileName();
    probe.close();
    // Stored in a member so that the pointer given as options.tmpdir stays valid for as long as
    // the workbook exists.
    d->folder = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter flushes each row once the next one begins, so rows must arrive in
    // order; writeRow() only ever moves forward.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->folder.data();
    d->book = workbook_new_opt(QFile::encodeName(d->temporary).constData(), &options);
    if (!d->book) {
        QFile::remove(d->temporary);
        return d->fail(QStringLiteral("Não foi possível criar o arquivo %1.").arg(QDir::toNativeSeparators(d->path)));
    }
    // Same order as the indices used by Private::format().
    const CellKind kinds[] = {CellKind::Date, CellKind::DateTime, CellKind::Time};
    for (int i = 0; i < 3; ++i) {
        d->formats[i] = workbook_add_format(d->book);
        format_set_num_format(d->formats[i], sheet::numberFormat(kinds[i]));
    }
    return true;
}

bool XlsxWriter::addSheet(const QString& name)
{
    return open() && d->startSheet(name);
}

bool XlsxWriter::writeRow(const QVariantList& cells)
{
    if (!open())
        return false;
    // A first row with no addSheet() before it creates a sheet with an empty requested name.
    if (d->sheets.isEmpty() && !d->startSheet({}))
        return false;
    // Checked before any cell is written, so an oversized row leaves the sheet untouched.
    if (cells.size() > kMaxColumns)
        return d->fail(QStringLiteral("A planilha .xlsx aceita no máximo %1 colunas; a lista tem %2.")
                           .arg(kMaxColumns)
                           .arg(cells.size()));
    Private::Sheet& s = d->sheets.last();
    // With kMaxRows = 1048576, the row indices 0 to 1048575 are used, and a further row is
    // refused.
    if (s.rows >= kMaxRows)
        return d->fail(QStringLiteral("A planilha .xlsx aceita no máximo %1 linhas.").arg(kMaxRows));
    const lxw_row_t row = lxw_row_t(s.rows);
    for (int c = 0; c < cells.size(); ++c) {
        const Cell cell = sheet::sheetCell(cells.at(c));
        // Empty cells write nothing and do not widen the column.
        if (cell.kind == CellKind::Empty)
            continue;
        // A first value in column 3 resizes widths to 4; columns 0 to 2 stay at 0, and finish()
        // skips them.
        if (s.widths.size() <= c)
            s.widths.resize(c + 1);
        s.widths[c] = qMax(s.widths[c], sheet::shownWidth(cell));
        lxw_error e;
        // Dates and times are numbers; their kind only chooses the display format.
        if (cell.kind == CellKind::Text)
            e = worksheet_write_string(s.sheet, row, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
        else
            e = worksheet_write_number(s.sheet, row, lxw_col_t(c), cell.number, d->format(cell.kind));
        if (e != LXW_NO_ERROR)
            return d->fail(QStringLiteral("Não foi possível gravar a célula: %1").arg(QString::fromUtf8(lxw_strerror(e))));
    }
    // The counter advances even for an all-empty row, which leaves a blank row in the sheet.
    ++s.rows;
    return true;
}

bool XlsxWriter::finish()
{
    // A repeated call reports the outcome of the first one.
    if (d->done)
        return d->error.isEmpty();
    // A workbook with no rows still gets one empty sheet; after an earlier error, cancel() removes
    // the temporary.
    if (!d->error.isEmpty() || !open() || (d->sheets.isEmpty() && !d->startSheet({}))) {
        cancel();
        return false;
    }
    for (const Private::Sheet& s : d->sheets) {
        for (int c = 0; c < s.widths.size(); ++c)
            if (s.widths.at(c) > 0)
                worksheet_set_column(s.sheet, lxw_col_t(c), lxw_col_t(c), sheet::columnWidth(s.widths.at(c)), nullptr);
    }
    // workbook_close() also frees the workbook, so the pointer is cleared and done is set before
    // the result is checked, which keeps cancel() from freeing it again.
    const lxw_error e = workbook_close(d->book);
    d->book = nullptr;
    d->done = true;
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->temporary);
        return d->fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(d->path), QString::fromUtf8(lxw_strerror(e))));
    }
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(d->temporary).constData(), QFile::encodeName(d->path).constData()) != 0) {
        // errno is read before QFile::remove(), which could overwrite it.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(d->temporary);
        return d->fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(d->path), why));
    }
    return true;
}

// Marking done first keeps a later open() or finish() from starting over.
void XlsxWriter::cancel()
{
    d->done = true;
    if (d->book) {
        lxw_workbook_free(d->book);
        d->book = nullptr;
    }
    if (!d->temporary.isEmpty())
        QFile::remove(d->temporary);
}

} // namespace ulvex::xlsx
