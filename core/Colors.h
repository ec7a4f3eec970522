#pragma once

// Stored colours are 32-bit integers laid out 0x00BBGGRR (red in the low
// byte). The high byte is ignored.

#include <QColor>

namespace ulvex {

QColor colorFromBgr(qint32 value);
qint32 colorToBgr(const QColor& color);

} // namespace ulvex
