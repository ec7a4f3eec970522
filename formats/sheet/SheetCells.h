#pragma once

// How a value becomes a spreadsheet cell, the same for every file format:
//   - null and empty text: no cell;
//   - text: a text cell (at most 32767 characters, the cell's limit);
//   - integers, floating point and Yes/No (1 or 0): a number;
//   - dates: a date serial with the format dd/mm/yyyy; with a time of day
//     dd/mm/yyyy hh:mm:ss; a time alone (kept on 30/12/1899) hh:mm:ss;
//     dates before 1900, which spreadsheets cannot hold, as dd/mm/yyyy text.
// The width of a column follows the longest text shown in it.

#include <QString>
#include <QStringList>
#include <QDate>
#include <QTime>
#include <QVariant>

namespace ulvex::sheet {

enum class CellKind { Empty, Text, Number, Date, DateTime, Time };

struct Cell {
    CellKind kind = CellKind::Empty;
    QString text;       // Text
    double number = 0;  // Number, and the serial of Date, DateTime and Time
};

// Longest text a cell holds.
inline constexpr int kMaxCellText = 32767;
// Widest column, in characters.
inline constexpr int kMaxColumnWidth = 255;

Cell sheetCell(const QVariant& value);

// Number formats of the date kinds.
const char* numberFormat(CellKind kind);

// Characters the cell shows, for the width of its column.
int shownWidth(const Cell& cell);

// Column width in characters for the widest text shown in it.
double columnWidth(int shownCharacters);

// A sheet name spreadsheets accept (at most 31 characters, none of
// []:*?/\) and that none of `taken` has (compared without regard to case):
// the wanted one cut and cleaned, else "Plan" + the sheet's number, or the wanted
// one with " (2)", " (3)", ...
QString sheetName(const QString& wanted, const QStringList& taken);

// Day serial of a date and time (1900 date system; see DateSerial.h).
double dateSerial(const QDate& date, const QTime& time = {});

} // namespace ulvex::sheet
