#pragma once

// A list written to a spreadsheet file: a header row of column names, then
// one row per record, streamed from a row source. The file's name chooses
// the format: ".xlsx" (any case) an .xlsx workbook, anything else an Excel
// 97-2003 .xls workbook. The window's export and `ulvexctl export` both
// write through here.

#include "formats/sheet/SheetWriter.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ulvex::sheet {

// Rows, one after the other.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The next row; false at the end, or on an error (errorString() not empty).
    virtual bool next(QVariantList* row) = 0;
    virtual QString errorString() const { return {}; }
};

// Rows of a callback: `next` as RowSource::next, its error through `error`.
class FunctionRowSource : public RowSource {
public:
    explicit FunctionRowSource(std::function<bool(QVariantList*, QString*)> next) : m_next(std::move(next)) {}
    bool next(QVariantList* row) override { return m_next(row, &m_error); }
    QString errorString() const override { return m_error; }

private:
    std::function<bool(QVariantList*, QString*)> m_next;
    QString m_error;
};

bool isXlsx(const QString& path);
std::unique_ptr<SheetWriter> writerFor(const QString& path);

struct ExportResult {
    enum Outcome { Written, Cancelled, Failed };
    Outcome outcome = Failed;
    qint64 rows = 0; // records written, the header not counted
    QString error;
    bool ok() const { return outcome == Written; }
};

// Writes `columns` and the rows of `rows` to `path`. After every
// `progressEvery` records, `progress` is told how many are written; it
// returns false to stop, and the export is then cancelled. A cancelled or
// failed export leaves `path` as it was.
ExportResult exportRows(const QString& path, const QStringList& columns, RowSource& rows,
                        const std::function<bool(qint64 written)>& progress = {}, int progressEvery = 200);

} // namespace ulvex::sheet
