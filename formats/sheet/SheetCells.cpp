/*
 * Turns QVariant values into Cell descriptions and derives the numbers around them: date serials,
 * number formats, shown widths, column widths and unique sheet names. sheetCell() dispatches on
 * the variant's type. Dates go through dateCell() and dateSerial(), which counts days from
 * 30/12/1899 and converts that day number to a 1900-system serial with serialFromDayNumber().
 * shownWidth() gives the characters one cell shows, and columnWidth() turns a column's widest such
 * count into a width.
 */
#include "formats/sheet/SheetCells.h"

#include "formats/sheet/DateSerial.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>

#include <cmath>

namespace ulvex::sheet {

namespace {

// Day 0 of the serials; a time of day alone is kept on it.
const QDate kEpoch(1899, 12, 30);

// A time on the epoch day becomes a Time cell, even at 00:00. Any other date before 1900,
// including the epoch with no time, becomes text. Otherwise a time of exactly midnight counts as
// no time, so a QDateTime at 00:00:00 gives a plain Date.
Cell dateCell(const QDate& date, const QTime& time)
{
    Cell c;
    if (date == kEpoch && time.isValid()) {
        c.kind = CellKind::Time;
        c.number = dateSerial(date, time);
        return c;
    }
    if (date.year() < 1900) {
        c.kind = CellKind::Text;
        c.text = date.toString(QStringLiteral("dd/MM/yyyy"));
        if (time.isValid() && time != QTime(0, 0))
            c.text += time.toString(QStringLiteral(" hh:mm:ss"));
        return c;
    }
    const bool withTime = time.isValid() && time != QTime(0, 0);
    c.kind = withTime ? CellKind::DateTime : CellKind::Date;
    // Passing an invalid QTime keeps a Date's serial a whole number.
    c.number = dateSerial(date, withTime ? time : QTime());
    return c;
}

} // namespace

// Worked values: 01/01/1900 is day 2 and serial 1; 28/02/1900 is day 60 and serial 59; 01/03/1900
// is day 61 and serial 61. Noon adds 0.5.
double dateSerial(const QDate& date, const QTime& time)
{
    double day = double(kEpoch.daysTo(date));
    if (time.isValid())
        day += double(time.msecsSinceStartOfDay()) / 86400000.0;
    return serialFromDayNumber(day);
}

Cell sheetCell(const QVariant& value)
{
    Cell c;
    // Null or invalid variants give an Empty cell.
    if (value.isNull() || !value.isValid())
        return c;
    switch (value.typeId()) {
    case QMetaType::Bool:
        c.kind = CellKind::Number;
        c.number = value.toBool() ? 1 : 0;
        return c;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // Integers a double holds exactly are numbers; larger ones keep
        // every digit as text.
        const qlonglong n = value.toLongLong();
        // 2^53 is the largest range in which a double holds every integer; 2^53 itself stays a
        // number. A ULongLong is checked before toLongLong(), whose conversion would wrap values
        // above the signed range.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > (1ULL << 53)) {
            c.kind = CellKind::Text;
            c.text = value.toString();
        } else if (n > (1LL << 53) || n < -(1LL << 53)) {
            c.kind = CellKind::Text;
            c.text = QString::number(n);
        } else {
            c.kind = CellKind::Number;
            c.number = double(n);
        }
        return c;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // NaN and infinities become text, because a number cell cannot hold them.
        if (!std::isfinite(d)) {
            c.kind = CellKind::Text;
            c.text = value.toString();
        } else {
            c.kind = CellKind::Number;
            c.number = d;
        }
        return c;
    }
    case QMetaType::QDate:
        return value.toDate().isValid() ? dateCell(value.toDate(), QTime()) : c;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dateCell(dt.date(), dt.time()) : c;
    }
    case QMetaType::QTime:
        return value.toTime().isValid() ? dateCell(kEpoch, value.toTime()) : c;
    // Every other type, strings included, goes through toString(); text that comes out empty
    // leaves the cell Empty.
    default:
        break;
    }
    c.text = value.toString();
    if (c.text.isEmpty())
        return c;
    c.kind = CellKind::Text;
    if (c.text.size() > kMaxCellText) {
        // A surrogate pair is never cut in two.
        int n = kMaxCellText;
        // When the last unit kept is a high surrogate, it is dropped as well, leaving 32766 units.
        if (c.text.at(n - 1).isHighSurrogate())
            --n;
        c.text.truncate(n);
    }
    return c;
}

// Date, DateTime and Time have formats of their own; every other kind is "General".
const char* numberFormat(CellKind kind)
{
    switch (kind) {
    case CellKind::Date:
        return "dd/mm/yyyy";
    case CellKind::DateTime:
        return "dd/mm/yyyy hh:mm:ss";
    case CellKind::Time:
        return "hh:mm:ss";
    default:
        return "General";
    }
}

int shownWidth(const Cell& cell)
{
    switch (cell.kind) {
    case CellKind::Empty:
        return 0;
    case CellKind::Date:
        return 10;
    case CellKind::DateTime:
        return 19;
    case CellKind::Time:
        return 8;
    case CellKind::Number:
        // Uses 15 significant digits: 1234.5 shows 6 characters and 1e20 shows 5 ("1e+20").
        return int(QString::number(cell.number, 'g', 15).size());
    case CellKind::Text: {
        int widest = 0;
        qsizetype start = 0;
        // The width of a text is that of its longest line. The `<=` also measures an empty last
        // line after a trailing newline, empty text gives 0, and the loop stops early at
        // kMaxColumnWidth.
        while (start <= cell.text.size()) {
            qsizetype end = cell.text.indexOf(QLatin1Char('\n'), start);
            if (end < 0)
                end = cell.text.size();
            widest = qMax(widest, int(end - start));
            if (widest >= kMaxColumnWidth)
                return kMaxColumnWidth;
            start = end + 1;
        }
        return widest;
    }
    }
    return 0;
}

// Forbidden characters become '_', then the name is trimmed and cut to 31 characters. The search
// below always ends, because `taken` is finite.
QString sheetName(const QString& wanted, const QStringList& taken)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name = wanted;
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    name = name.trimmed().left(31);
    auto used = [&taken](const QString& n) { return taken.contains(n, Qt::CaseInsensitive); };
    if (!name.isEmpty() && !used(name))
        return name;
    // An empty name starts from "Plan" plus one more than the number taken: with 2 taken that is
    // "Plan3", then "Plan4". Otherwise suffixes start at " (2)", and a 31-character name is cut to
    // 27 so that " (2)" still fits.
    for (int i = name.isEmpty() ? int(taken.size()) + 1 : 2;; ++i) {
        if (name.isEmpty()) {
            const QString candidate = QStringLiteral("Plan%1").arg(i);
            if (!used(candidate))
                return candidate;
            continue;
        }
        const QString suffix = QStringLiteral(" (%1)").arg(i);
        const QString candidate = name.left(31 - suffix.size()) + suffix;
        if (!used(candidate))
            return candidate;
    }
}

double columnWidth(int shownCharacters)
{
    if (shownCharacters <= 0)
        return 8.43; // the sheet's default width
    // Adds 1.5 characters of padding, capped at 255: 10 characters give 11.5, and 254 gives 255.
    return qMin(double(kMaxColumnWidth), double(shownCharacters) + 1.5);
}

} // namespace ulvex::sheet
