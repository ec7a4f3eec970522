#pragma once

// The 8-bit character set of settings exports, the SQL log and exchanged files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace ulvex {

// Characters without a Windows-1252 code become '?'.
QByteArray toWindows1252(QStringView text);
// Every byte decodes (the five unassigned codes map to U+0081, U+008D, ...).
QString fromWindows1252(QByteArrayView bytes);
// True when every character of `text` has a Windows-1252 code.
bool fitsWindows1252(QStringView text);
// One byte, one character: the character of a code, and the code of a
// character (-1 when it has none).
QChar windows1252Char(unsigned char code);
int windows1252Code(QChar ch);

} // namespace ulvex
