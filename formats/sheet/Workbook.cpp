/*
 * Stores each cell as a kind plus a double or a string. Dates are day numbers counted from
 * 30/12/1899, and their fraction is the time of day; dateValue, timeValue, dateVariant and toText
 * read them back after rounding to whole seconds. Sheet keeps its rows relative to firstRow and
 * firstColumn, and trimToUsedRange advances both as it drops empty edges. Workbook's default
 * readRows is built on a subclass's readSheet, and sheetIndex on its sheetNames.
 */
#include "formats/sheet/Workbook.h"

#include <cmath>

namespace ulvex::sheet {

namespace {

// Day 0 of the day numbers, so 1 is 31/12/1899; toText compares a date against it to decide
// whether to show the time alone.
const QDate kDayZero(1899, 12, 30);
// Static, so that cell() can return a reference to it for any position outside the rows.
const CellValue kEmpty;

} // namespace

CellValue CellValue::text(QString value)
{
    CellValue c;
    c.m_kind = Kind::Text;
    c.m_text = std::move(value);
    return c;
}

CellValue CellValue::number(double value)
{
    CellValue c;
    // NaN and infinities become an Empty cell holding 0, so no non-finite number is ever stored.
    c.m_kind = std::isfinite(value) ? Kind::Number : Kind::Empty;
    c.m_number = std::isfinite(value) ? value : 0;
    return c;
}

CellValue CellValue::date(double dayNumber)
{
    // Outside 01/01/0100 .. 31/12/9999 a date cannot be shown: keep the number.
    if (!std::isfinite(dayNumber) || dayNumber < -657434 || dayNumber >= 2958466)
        return number(dayNumber);
    CellValue c;
    c.m_kind = Kind::Date;
    c.m_number = dayNumber;
    return c;
}

CellValue CellValue::date(const QDate& d, const QTime& t)
{
    if (!d.isValid())
        return {};
    // Example: 01/01/1900 at 12:00 gives 2 + 43200000 / 86400000 = 2.5.
    double n = double(kDayZero.daysTo(d));
    if (t.isValid())
        n += double(t.msecsSinceStartOfDay()) / 86400000.0;
    return date(n);
}

QDate CellValue::dateValue() const
{
    if (m_kind != Kind::Date)
        return {};
    // Rounding the fraction to whole seconds can reach 86400 near the end of a day. The date then
    // moves to the next day and timeValue gives midnight, so 2.999999999 reads as 02/01/1900
    // 00:00:00.
    int secs = int(std::lround((m_number - std::floor(m_number)) * 86400.0));
    qint64 days = qint64(std::floor(m_number));
    if (secs >= 86400)
        ++days;
    return kDayZero.addDays(days);
}

QTime CellValue::timeValue() const
{
    if (m_kind != Kind::Date)
        return {};
    const int secs = int(std::lround((m_number - std::floor(m_number)) * 86400.0));
    // The fraction is never negative, so secs runs from 0 to 86400, and both ends mean midnight.
    if (secs <= 0 || secs >= 86400)
        return QTime(0, 0);
    return QTime(0, 0).addSecs(secs);
}

QVariant CellValue::dateVariant() const
{
    if (m_kind != Kind::Date)
        return {};
    const QTime t = timeValue();
    // Any value whose time rounds to midnight is handed out as a plain QDate.
    if (t == QTime(0, 0))
        return dateValue();
    return QDateTime(dateValue(), t, Qt::UTC);
}

QString CellValue::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return m_text;
    case Kind::Number:
        return numberText(m_number);
    case Kind::Date: {
        const QDate d = dateValue();
        const QTime t = timeValue();
        // Example: 2.0 shows 01/01/1900, 0.75 lies on day zero and shows 18:00:00, and 2.75 shows
        // both. 0 itself is midnight of day zero and shows 30/12/1899.
        if (t == QTime(0, 0))
            return d.toString(QStringLiteral("dd/MM/yyyy"));
        if (d == kDayZero)
            return t.toString(QStringLiteral("HH:mm:ss"));
        return d.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    }
    }
    return QString();
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Whole numbers under 1e15 print as integers. Others take up to 15 significant digits, so 98.5
    // gives 98,5 and 1e20 gives 1e+20.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    QString s = QString::number(value, 'g', 15);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

int Sheet::columnCount() const
{
    int n = 0;
    for (const CellRow& r : rows)
        n = std::max(n, int(r.size()));
    return n;
}

const CellValue& Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size())
        return kEmpty;
    const CellRow& r = rows.at(row);
    if (column < 0 || column >= r.size())
        return kEmpty;
    return r.at(column);
}

void Sheet::trimToUsedRange()
{
    // Trailing blanks of each row, then empty rows at both ends, then empty
    // columns at the left.
    for (CellRow& r : rows) {
        while (!r.isEmpty() && r.last().kind() == CellValue::Kind::Empty)
            r.removeLast();
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    int lead = 0;
    while (lead < rows.size() && rows.at(lead).isEmpty())
        ++lead;
    if (lead > 0) {
        rows.remove(0, lead);
        firstRow += lead;
    }
    // Smallest index of a first non-Empty cell over all rows, so the shift below removes only
    // Empty cells. Example: rows [Empty, Empty, 5] and [Empty, "a"] give 1. Text with nothing in
    // it counts as used here.
    int left = -1;
    for (const CellRow& r : rows) {
        int i = 0;
        while (i < r.size() && r.at(i).kind() == CellValue::Kind::Empty)
            ++i;
        if (i < r.size())
            left = left < 0 ? i : std::min(left, i);
    }
    if (left > 0) {
        for (CellRow& r : rows)
            r.remove(0, std::min<qsizetype>(left, r.size()));
        firstColumn += left;
    }
}

// The rows come from readSheet already trimmed. Rows without cells are skipped, and each row's
// cells are moved out to the sink. done is the share of rows passed, for example 0.75 at the third
// of four rows.
RowsRead Workbook::readRows(int index, const RowSink& sink, QString* error, Problem* problem)
{
    Sheet s;
    if (!readSheet(index, &s, error, problem))
        return RowsRead::Failed;
    const qsizetype n = s.rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s.rows.at(i).isEmpty())
            continue;
        if (!sink({s.firstRow + int(i), std::move(s.rows[i])}, double(i + 1) / double(n)))
            return RowsRead::Stopped;
    }
    return RowsRead::Done;
}

int Workbook::sheetIndex(const QString& name) const
{
    QString wanted = name.trimmed();
    const QStringList names = sheetNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    // Reached only when no name matches exactly, so a sheet whose real name ends in "$" wins over
    // the shorter name.
    if (wanted.endsWith(QLatin1Char('$'))) {
        wanted.chop(1);
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}

} // namespace ulvex::sheet
