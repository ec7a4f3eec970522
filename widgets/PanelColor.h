#pragma once

// Background colour of a panel (any QWidget used as one), as the windows
// colour their panels from the settings.

#include <QColor>

class QWidget;

namespace ulvex {

// Fills the panel's background with `color`; child controls keep their own
// look.
void setPanelColor(QWidget* panel, const QColor& color);
// The colour the panel is filled with.
QColor panelColor(const QWidget* panel);

} // namespace ulvex
