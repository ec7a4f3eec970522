#pragma once

// The year pictures of the folder labels: a black field of 64 × 109 pixels
// with two colour blocks, the upper one in the colour of the tens digit of
// the folder's year, the lower one in the colour of the units digit.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace ulvex::labels {

inline constexpr int kYearPictureWidth = 64;
inline constexpr int kYearPictureHeight = 109;
// The two blocks, in picture pixels.
inline const QRect kTensBlock(2, 2, 60, 50);
inline const QRect kUnitsBlock(2, 57, 60, 50);

// Colour of a digit (0 to 9) in the picture of a two-digit year (0 to 99).
// Orange (3) is #EF932C except in the pictures of 90 to 99 (#FF8040).
QColor yearDigitColor(int digit, int year);

// The picture of a two-digit year (0 to 99); null for any other number.
QImage yearPicture(int year);

// The picture a label shows when its year cannot be read: a white field in
// a black frame, no colours.
QImage noYearPicture();

// The year of a folder number: its last two characters read as a whole
// number (0 to 99); -1 when they are not digits.
int folderYear(const QString& pasta);

} // namespace ulvex::labels
