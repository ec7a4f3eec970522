#pragma once

// The built-in pictures: the main window's background, and the emblem of the
// splash and about windows.

#include <QPixmap>

namespace ulvex::shellpictures {

QPixmap background();
QPixmap emblem();

} // namespace ulvex::shellpictures
