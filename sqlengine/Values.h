#pragma once

// Conversions between the program's value texts and what is stored.
// Dates are stored as ISO text: "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" when
// there is a time of day; a time alone is kept on 30/12/1899, the old
// engine's day zero. Yes/No is stored as 1 or 0.

#include "sqlengine/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace ulvex::sql::values {

enum class DateOrder { DayMonthYear, MonthDayYear };

// Parses date text, with an optional time of day, and returns the stored form.
// Slash, dash or dot separated dates follow `order`; ISO text (yyyy-mm-dd) is
// always accepted; two-digit years 00-29 are 20xx, 30-99 19xx.
std::optional<QString> parseDate(const QString& text, DateOrder order);

// Stored form of a QDate / QDateTime.
QString storedDate(const QDate& d);
QString storedDateTime(const QDateTime& dt);
// Stored date from an old-engine day number (days since 30/12/1899).
std::optional<QString> dateFromSerial(double serial);

// Reads stored date text back: QDate when there is no time of day, else QDateTime.
QVariant readDate(const QString& stored);

// dd/MM/yyyy[ hh:mm:ss] of stored date text; the text itself when it is no date.
QString displayFromStored(const QString& stored);

// Yes/No from text or number: '1', '0', '-1', True/False, Sim/Não.
std::optional<bool> parseYesNo(const QString& text);

// A number typed as text: "12", "-3", "1.5", "1,5".
std::optional<QVariant> parseNumber(const QString& text, bool integerOnly);
// Lowest and highest value of an integer column of that many bytes (1 is 0..255).
std::pair<qint64, qint64> integerRange(int intBytes);
// The text as an integer within the column's range; nullopt for a fraction,
// anything not a number, or a number outside the range.
std::optional<qint64> parseInteger(const QString& text, int intBytes);

bool isTextType(FieldType t);
bool isNumericType(FieldType t);

} // namespace ulvex::sql::values
