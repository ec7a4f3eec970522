#pragma once

// A spreadsheet file written row by row: text, numbers and dates as cells,
// columns as wide as their contents. The file appears under its name only
// when finish() succeeds; until then (and after cancel() or a failure) the
// rows live in temporary files beside it, so a stopped or failed export never
// leaves a half-written file under the chosen name.

#include <QString>
#include <QVariantList>

namespace ulvex::sheet {

class SheetWriter {
public:
    virtual ~SheetWriter() = default;

    // Prepares the temporary files; false (errorString()) when the folder
    // cannot be written.
    virtual bool open() = 0;
    // Starts a new sheet; `name` empty gives "Plan1", "Plan2", ... Rows
    // written before any sheet was started go to "Plan1".
    virtual bool addSheet(const QString& name = {}) = 0;
    // The next row of the current sheet; cells by sheetCell() (SheetCells.h).
    virtual bool writeRow(const QVariantList& cells) = 0;
    // Writes the file and moves it into place under its name.
    virtual bool finish() = 0;
    // Drops everything written; the name is left as it was.
    virtual void cancel() = 0;

    virtual QString errorString() const = 0;
    virtual QString path() const = 0;
};

} // namespace ulvex::sheet
