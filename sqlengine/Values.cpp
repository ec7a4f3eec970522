/*
 * Converts dates, yes/no flags and numbers between user text, stored text and Qt values. parseDate
 * reads day/month/year, month/day/year or year-first text with an optional time and writes the
 * stored form yyyy-MM-dd[ HH:mm:ss], leaving out a midnight time. readDate turns stored text back
 * into a QDate or QDateTime, and dateFromSerial maps a day count from 1899-12-30 to the same
 * stored form. parseNumber feeds parseInteger, which checks the value against the range for a byte
 * width. The local helpers advance a shared index i through the text, so each parser reads left to
 * right once.
 */
#include "sqlengine/Values.h"

#include <QTime>

#include <cmath>
#include <limits>

namespace ulvex::sql::values {

namespace {

// Reads an unsigned decimal run; returns the number of digits read.
int readDigits(const QString& s, int& i, int& value, int maxDigits)
{
    int n = 0;
    value = 0;
    // Reading stops at maxDigits, at a non-digit or at a non-ASCII digit, with i left on the first
    // unread character. value is 0 when no digit is read.
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 0x80 && n < maxDigits) {
        value = value * 10 + (s.at(i).unicode() - '0');
        ++i;
        ++n;
    }
    return n;
}

void skipBlanks(const QString& s, int& i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
}

// Time of day "h:mm[:ss][ AM|PM]" from position i to the end.
std::optional<QTime> parseTime(const QString& s, int& i)
{
    // sec defaults to 0, so h:mm is accepted.
    int h, m, sec = 0;
    if (readDigits(s, i, h, 2) == 0)
        return std::nullopt;
    if (i >= s.size() || s.at(i) != QLatin1Char(':'))
        return std::nullopt;
    ++i;
    // The hour may have one or two digits, but minutes and seconds need exactly two: 9:05 passes
    // and 9:5 fails.
    if (readDigits(s, i, m, 2) != 2)
        return std::nullopt;
    if (i < s.size() && s.at(i) == QLatin1Char(':')) {
        ++i;
        if (readDigits(s, i, sec, 2) != 2)
            return std::nullopt;
        // Fractions of a second are dropped.
        if (i < s.size() && s.at(i) == QLatin1Char('.')) {
            ++i;
            int frac;
            readDigits(s, i, frac, 9);
        }
    }
    skipBlanks(s, i);
    // Trailing text is consumed only when it is AM or PM. Otherwise i stays on it and the caller
    // decides whether it fails.
    if (i < s.size()) {
        const QString rest = s.mid(i).trimmed().toUpper();
        if (rest == QLatin1String("AM") || rest == QLatin1String("PM")) {
            // In 12-hour form, 12 AM is hour 0, 1 PM is 13 and 12 PM stays 12; hours outside 1..12
            // fail.
            if (h < 1 || h > 12)
                return std::nullopt;
            if (rest == QLatin1String("AM") && h == 12)
                h = 0;
            else if (rest == QLatin1String("PM") && h != 12)
                h += 12;
            i = int(s.size());
        }
    }
    QTime t(h, m, sec);
    // QTime rejects values such as 25:00 or 10:61.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

int expandYear(int year, int digits)
{
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

QString format(const QDate& d, const std::optional<QTime>& t)
{
    // With no time or a midnight time only the date is written, so date-only values stay 10
    // characters long.
    if (!t || *t == QTime(0, 0))
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + t->toString(QStringLiteral("HH:mm:ss"));
}

// Day 0 for serial dates, and also the date given to a time of day entered alone.
const QDate kDayZero(1899, 12, 30);

} // namespace

std::optional<QString> parseDate(const QString& textIn, DateOrder order)
{
    const QString s = textIn.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    int i = 0;
    int a, b, c;
    // The first number takes up to four digits; four digits mean a year-first date.
    const int na = readDigits(s, i, a, 4);
    if (na == 0)
        return std::nullopt;
    // A time of day alone.
    if (i < s.size() && s.at(i) == QLatin1Char(':') && na <= 2) {
        i = 0;
        auto t = parseTime(s, i);
        if (!t || i != s.size())
            return std::nullopt;
        return kDayZero.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
            + t->toString(QStringLiteral("HH:mm:ss"));
    }
    // A bare number with no separator is not a date.
    if (i >= s.size())
        return std::nullopt;
    const QChar sep = s.at(i);
    if (sep != QLatin1Char('/') && sep != QLatin1Char('-') && sep != QLatin1Char('.'))
        return std::nullopt;
    ++i;
    if (readDigits(s, i, b, 2) == 0)
        return std::nullopt;
    // The same separator must follow the second number, so 1/2-2020 fails.
    if (i >= s.size() || s.at(i) != sep)
        return std::nullopt;
    ++i;
    const int nc = readDigits(s, i, c, 4);
    if (nc == 0)
        return std::nullopt;
    QDate date;
    if (na == 4) {
        // ISO: year first.
        if (nc > 2)
            return std::nullopt;
        date = QDate(a, b, c);
    } else {
        // A three-digit year is refused; 1/2/24 expands to 2024.
        if (nc == 3)
            return std::nullopt;
        const int year = expandYear(c, nc);
        // order decides whether the day or the month comes first: 03/04/2024 is 3 April under
        // DayMonthYear and March 4 otherwise.
        date = order == DateOrder::DayMonthYear ? QDate(year, b, a) : QDate(year, a, b);
    }
    if (!date.isValid())
        return std::nullopt;
    std::optional<QTime> time;
    if (i < s.size()) {
        // A time must follow a T or whitespace; any other trailing text fails the check below.
        if (s.at(i) == QLatin1Char('T') || s.at(i).isSpace()) {
            ++i;
            skipBlanks(s, i);
            time = parseTime(s, i);
            if (!time)
                return std::nullopt;
        }
        if (i != s.size())
            return std::nullopt;
    }
    return format(date, time);
}

QString storedDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString storedDateTime(const QDateTime& dt)
{
    return format(dt.date(), dt.time());
}

std::optional<QString> dateFromSerial(double serial)
{
    // Values that are not finite or lie outside this range give nullopt.
    if (!std::isfinite(serial) || serial < -657434 || serial > 2958466)
        return std::nullopt;
    // The integer part counts days from kDayZero and the fraction is the time of day. For example,
    // -0.25 floors to -1 with a fraction of 0.75, giving 1899-12-29 18:00:00.
    const double days = std::floor(serial);
    const QDate d = kDayZero.addDays(qint64(days));
    const int secs = int(std::lround((serial - days) * 86400.0));
    if (secs <= 0)
        return format(d, std::nullopt);
    // A fraction that rounds to a full day moves to the next midnight.
    if (secs >= 86400)
        return format(d.addDays(1), std::nullopt);
    return format(d, QTime(0, 0).addSecs(secs));
}

namespace {

// Returns -1 at any character that is not an ASCII digit.
int digitsValue(const QString& s, int from, int count)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const ushort c = s.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

QVariant readDate(const QString& stored)
{
    // The stored forms, read without the general parser: YYYY-MM-DD[ HH:MM:SS].
    const QString& s = stored;
    if ((s.size() == 10 || s.size() == 19) && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        const QDate d(digitsValue(s, 0, 4), digitsValue(s, 5, 2), digitsValue(s, 8, 2));
        // QDate accepts year -1, so a year containing a non-digit is rejected separately.
        if (d.isValid() && digitsValue(s, 0, 4) >= 0) {
            if (s.size() == 10)
                return d;
            // T is accepted as well as a space between date and time.
            if ((s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) && s.at(13) == QLatin1Char(':')
                && s.at(16) == QLatin1Char(':')) {
                const QTime t(digitsValue(s, 11, 2), digitsValue(s, 14, 2), digitsValue(s, 17, 2));
                if (t.isValid())
                    return t == QTime(0, 0) ? QVariant(d) : QVariant(QDateTime(d, t));
            }
        }
    }
    // Other date texts written by other programs.
    const QString t = stored.trimmed();
    // Looser forms, for example with fractional seconds or AM/PM, go through parseTime starting
    // after the separator.
    if (t.size() >= 10 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-')) {
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) {
            if (t.size() == 10)
                return d;
            int i = 11;
            if (t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')) {
                auto time = parseTime(t, i);
                if (time && i == t.size()) {
                    if (*time == QTime(0, 0))
                        return d;
                    return QDateTime(d, *time);
                }
            }
        }
    }
    // Text that is not a date is returned unchanged as a string.
    return stored;
}

QString displayFromStored(const QString& stored)
{
    const QVariant v = readDate(stored);
    // Text that is not a date is shown exactly as stored.
    if (v.typeId() == QMetaType::QString)
        return stored;
    return displayText(v);
}

std::optional<bool> parseYesNo(const QString& textIn)
{
    // Input is trimmed and case-folded, and -1 counts as true. Anything not listed gives nullopt.
    const QString t = textIn.trimmed().toCaseFolded();
    if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true")
        || t == QLatin1String("verdadeiro") || t == QLatin1String("sim")
        || t == QLatin1String("yes") || t == QLatin1String("s"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("falso")
        || t == QStringLiteral("não") || t == QLatin1String("nao") || t == QLatin1String("no")
        || t == QLatin1String("n"))
        return false;
    return std::nullopt;
}

std::optional<QVariant> parseNumber(const QString& textIn, bool integerOnly)
{
    QString t = textIn.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Whole numbers come back as qlonglong.
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return QVariant(n);
    // A comma is taken as the decimal point only when there is no dot: 3,5 becomes 3.5, while
    // 1,234.5 keeps its comma and is not read as a number.
    if (t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    if (integerOnly) {
        // With integerOnly, 5.0 is accepted as 5, but 5.5 and magnitudes past about 9.2e18, near
        // the qint64 limit, are refused.
        if (d != std::floor(d) || std::fabs(d) > 9.2e18)
            return std::nullopt;
        return QVariant(qlonglong(d));
    }
    return QVariant(d);
}

std::pair<qint64, qint64> integerRange(int intBytes)
{
    // A width of 1 byte is unsigned 0..255; any width other than 1, 2 or 8 falls back to the
    // 32-bit range.
    switch (intBytes) {
    case 1:
        return {0, 255};
    case 2:
        return {-32768, 32767};
    case 8:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    default:
        return {-2147483648LL, 2147483647LL};
    }
}

std::optional<qint64> parseInteger(const QString& text, int intBytes)
{
    const auto n = parseNumber(text, true);
    if (!n)
        return std::nullopt;
    const qint64 v = n->toLongLong();
    const auto [low, high] = integerRange(intBytes);
    // For example, 300 for a 1-byte field is out of range and gives nullopt.
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

bool isTextType(FieldType t)
{
    return t == FieldType::Text || t == FieldType::Memo;
}

bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::AutoNumber || t == FieldType::Double;
}

} // namespace ulvex::sql::values
