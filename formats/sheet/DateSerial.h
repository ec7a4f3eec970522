#pragma once

// Spreadsheet date serials and the old engine's day numbers (days since
// 30/12/1899, the fraction being the time of day). In the 1900 date system
// serial 1 is 01/01/1900 and serial 60 a 29/02/1900 that never was, so
// serials before 61 (01/03/1900) are one lower than the day number of their
// date; from 61 on they are equal. In the 1904 system serial 0 is 01/01/1904.
// The readers and the writers both go through these.

namespace ulvex::sheet {

// Day number of a serial; `date1904` for the 1904 system.
double dayNumberFromSerial(double serial, bool date1904);
// Serial (1900 system) of a day number.
double serialFromDayNumber(double dayNumber);

} // namespace ulvex::sheet
