/*
 * Converts stored 0x00BBGGRR integers to and from QColor; alpha is dropped.
 */
#include "core/Colors.h"

namespace ulvex {

QColor colorFromBgr(qint32 value)
{
    const auto v = quint32(value);
    // 0x0000FF80 gives red 0x80, green 0xFF, blue 0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 colorToBgr(const QColor& color)
{
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

} // namespace ulvex
