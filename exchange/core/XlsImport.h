#pragma once

// Copying a sheet's rows into a table of the main database: the sheet's
// first row names the columns; which columns are taken, when the copy
// stops and which rows are skipped depend on the destination. The copy is
// one write transaction: a refused row or a cancel leaves the table as it was.

#include "formats/sheet/Workbook.h"
#include "sqlengine/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ulvex {

struct XlsVariant {
    bool allButLast = false;      // the sheet's last column is not copied
    bool stopNeedsSecond = false; // stop only when the second column is empty too
    enum class Skip { Never, RepeatedKey, KnownEntity } skip = Skip::Never;
    bool pavdDates = false;       // empty request and complaint dates become 01/01/1990
};

// The variant of a destination (exact name; any other gets the default).
XlsVariant xlsVariant(const QString& destination);

// Column names of a sheet: its first row; an empty heading is F + column number.
QStringList xlsColumnNames(const sheet::Sheet& sheet);
// Data rows until the first whose first column is empty (or the end).
int xlsRowCount(const sheet::Sheet& sheet);
// The destination a workbook's file name calls for, spelled as in
// `destinations`; empty when the name calls for none of them.
QString xlsDestinationFor(const QString& fileName, const QStringList& destinations);

struct XlsImportResult {
    enum class Outcome { Done, Cancelled, Failed, Unreadable };
    Outcome outcome = Outcome::Done;
    int inserted = 0;
    int skipped = 0;
    int failedRow = 0;    // sheet row number of the refused row (0: none)
    QString reason;       // the database's reason
    QString statement;    // the refused statement, values written in
    sheet::Problem problem = sheet::Problem::None; // Unreadable: why the sheet could not be read
};

class XlsImport {
public:
    explicit XlsImport(sql::Database& db) : m_db(db) {}

    // Called with each insert statement (values written in) before it runs.
    std::function<void(const QString& statement)> showStatement;
    // Called after each sheet row with the rows done and the row count;
    // returning false cancels the copy.
    std::function<bool(int done, int total)> progress;

    XlsImportResult run(const sheet::Sheet& sheet, const QString& destination);
    // Copies sheet `index` of `workbook` while it is being read: the reading
    // goes on a thread of its own, the copy on this one. The outcome is the
    // one reading the sheet whole and then copying it gives; a sheet that
    // cannot be read is Unreadable (`reason` and `problem` as readSheet gives
    // them) and nothing is copied. The row count `progress` gets is an
    // estimate until the end of the sheet; a cancel is a cancel wherever the
    // reading has come.
    XlsImportResult run(sheet::Workbook& workbook, int index, const QString& destination);

    // Rows handed over from the reading thread at a time, and how many such
    // batches may wait for the copy.
    int batchRows = 512;
    int queuedBatches = 8;

    // "Foram importados N registros da tabela"
    static QString countMessage(int inserted);
    // What the user reads when a row was refused or the copy was cancelled.
    static QString failureMessage(const XlsImportResult& result, const QString& sheetName);

private:
    sql::Database& m_db;
};

} // namespace ulvex
