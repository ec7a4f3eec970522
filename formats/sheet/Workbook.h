#pragma once

// What every workbook reader yields: the names of a workbook's sheets and,
// for one sheet, its rows of typed cells (text, number, date or empty).

#include "formats/sheet/DateSerial.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace ulvex::sheet {

class CellValue {
public:
    enum class Kind : quint8 { Empty, Text, Number, Date };

    CellValue() = default;
    static CellValue text(QString value);
    static CellValue number(double value);
    // A date as the old engine's day number: days since 30/12/1899, the
    // fraction being the time of day.
    static CellValue date(double dayNumber);
    static CellValue date(const QDate& date, const QTime& time = {});

    Kind kind() const { return m_kind; }
    // Empty, or text with nothing in it.
    bool isBlank() const { return m_kind == Kind::Empty || (m_kind == Kind::Text && m_text.isEmpty()); }
    const QString& textValue() const { return m_text; }
    double numberValue() const { return m_number; }
    double dayNumber() const { return m_number; }
    QDate dateValue() const;
    QTime timeValue() const;
    // QDate for a date without time of day, otherwise QDateTime (UTC, so that
    // no time of day falls into a daylight-saving gap).
    QVariant dateVariant() const;

    // The cell as the sheet shows it: numbers without grouping and with a
    // decimal comma, dates dd/MM/yyyy (with HH:mm:ss when there is a time of
    // day; the time alone on day zero).
    QString toText() const;

    bool operator==(const CellValue& o) const
    {
        return m_kind == o.m_kind && m_number == o.m_number && m_text == o.m_text;
    }

private:
    Kind m_kind = Kind::Empty;
    double m_number = 0;
    QString m_text;
};

using CellRow = QList<CellValue>;

// Text of a number as the office's sheets show it: 12, 98,5, -0,25.
QString numberText(double value);

// One sheet's used range: its first row and column hold the first used cell.
struct Sheet {
    QString name;
    QList<CellRow> rows; // rows may be shorter than columnCount(); missing cells are empty
    int firstRow = 1;    // sheet row number of rows[0]
    int firstColumn = 1; // sheet column number of each row's first cell

    int columnCount() const;
    const CellValue& cell(int row, int column) const;
    // Drops the empty rows and columns around the used cells.
    void trimToUsedRange();
};

// Why a workbook could not be opened.
enum class Problem { None, Missing, Unreadable, NotSpreadsheet, Damaged, Locked, TooLarge };

// One row of a sheet read in order: its sheet row number and its cells, the
// first of them in the same sheet column in every row of the sheet (trailing
// empty cells left out).
struct SheetRow {
    int number = 0;
    CellRow cells;
};

// Takes each row with a cell and how much of the sheet has been read (0 to 1);
// returns false to stop reading.
using RowSink = std::function<bool(SheetRow&& row, double done)>;

// How reading a sheet row by row ended.
enum class RowsRead {
    Done,      // every row handed over, and the whole sheet is sound
    Failed,    // the sheet cannot be read (`error` and `problem`)
    Stopped,   // the sink asked to stop
    ReadWhole, // the sheet cannot be read in order (its rows are out of order,
               // say): read it whole instead
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual QStringList sheetNames() const = 0;
    // Reads one sheet whole, trimmed to its used range. False with `error`
    // (and `problem`) when the sheet cannot be read.
    virtual bool readSheet(int index, Sheet* out, QString* error, Problem* problem = nullptr) = 0;
    // Reads one sheet row by row, from the top, handing over the rows that
    // hold a cell. The rows are those readSheet gives, before trimming: what
    // the sheet's used range is only shows at its end. A sheet that
    // readSheet refuses ends Failed with the same error and problem (after
    // the rows before the fault). Readers that cannot read in order read
    // the sheet whole first.
    virtual RowsRead readRows(int index, const RowSink& sink, QString* error, Problem* problem);
    // Index of a sheet by name, without regard to case; a trailing "$" (as
    // the old driver named sheets) is ignored. -1 when absent.
    int sheetIndex(const QString& name) const;
};

// Limits that keep a hostile file from taking the machine's memory.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxCells = 50'000'000;

} // namespace ulvex::sheet
