#pragma once

// The picture the reports print in their headers: the tower emblem and the
// program's name, drawn once.

#include <QImage>

namespace ulvex {

// A wide picture (about 2.9 : 1).
QImage logoRelatorio();

} // namespace ulvex
