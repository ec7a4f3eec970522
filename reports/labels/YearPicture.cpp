/*
 * Draws the year pictures and reads a folder's year from its number. yearPicture fills the tens
 * block and the units block with yearDigitColor of each digit. noYearPicture is the fallback when
 * folderYear finds no digit tail.
 */
#include "reports/labels/YearPicture.h"

#include <QPainter>

#include <array>

namespace ulvex::labels {

namespace {

// 0 black, 1 brown, 2 red, 3 orange, 4 yellow, 5 green, 6 blue, 7 magenta,
// 8 grey, 9 white.
constexpr std::array<QRgb, 10> kDigitColors = {
    0x000000, 0x804000, 0xFF0000, 0xEF932C, 0xFFFF00, 0x008000, 0x0000FF, 0xFF00FF, 0xC0C0C0, 0xFFFFFF,
};
constexpr QRgb kOrangeNineties = 0xFF8040;

} // namespace

QColor yearDigitColor(int digit, int year)
{
    if (digit < 0 || digit > 9)
        return {};
    // For example, year 93 gives tens 9 (white) and units 3 in #FF8040, while year 33 uses #EF932C
    // for both blocks.
    if (digit == 3 && year >= 90 && year <= 99)
        return QColor::fromRgb(kOrangeNineties);
    return QColor::fromRgb(kDigitColors[size_t(digit)]);
}

QImage yearPicture(int year)
{
    if (year < 0 || year > 99)
        return {};
    QImage img(kYearPictureWidth, kYearPictureHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(kTensBlock, yearDigitColor(year / 10, year));
    p.fillRect(kUnitsBlock, yearDigitColor(year % 10, year));
    return img;
}

QImage noYearPicture()
{
    QImage img(kYearPictureWidth, kYearPictureHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.fillRect(img.rect().adjusted(2, 2, -2, -2), Qt::white);
    return img;
}

int folderYear(const QString& pasta)
{
    // The one-character number "7" yields "7", read as 7; an empty number yields -1.
    const QString tail = pasta.right(2);
    if (tail.isEmpty())
        return -1;
    for (QChar c : tail)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return tail.toInt();
}

} // namespace ulvex::labels
