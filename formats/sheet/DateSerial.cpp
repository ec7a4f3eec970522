#include "formats/sheet/DateSerial.h"

namespace ulvex::sheet {

namespace {

constexpr double kFirstSerial = 1;     // 01/01/1900
constexpr double kFirstMarch1900 = 61; // the first serial equal to its day number
constexpr double k1904Offset = 1462;   // day number of 01/01/1904

} // namespace

double dayNumberFromSerial(double serial, bool date1904)
{
    if (date1904)
        return serial + k1904Offset;
    if (serial >= kFirstSerial && serial < kFirstMarch1900)
        return serial + 1;
    return serial;
}

double serialFromDayNumber(double dayNumber)
{
    if (dayNumber >= kFirstSerial + 1 && dayNumber < kFirstMarch1900)
        return dayNumber - 1;
    return dayNumber;
}

} // namespace ulvex::sheet
