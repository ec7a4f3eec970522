/*
 * Sets a widget's panel colour through the Window palette role, with auto-fill so it is painted;
 * reading it returns that role's colour. A null panel is ignored by the setter and gives an
 * invalid QColor.
 */
#include "widgets/PanelColor.h"

#include <QPalette>
#include <QWidget>

namespace ulvex {

void setPanelColor(QWidget* panel, const QColor& color)
{
    if (!panel)
        return;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
    panel->setBackgroundRole(QPalette::Window);
    panel->setAutoFillBackground(true);
}

QColor panelColor(const QWidget* panel)
{
    return panel ? panel->palette().color(QPalette::Window) : QColor();
}

} // namespace ulvex
