#pragma once

// The buttons of the record windows' panels: a command button as wide as its
// caption needs (never the dialog's default button, so that Enter stays the
// window's own), and a navigation button with a picture.

#include <QStyle>

class QPushButton;
class QString;
class QToolButton;
class QWidget;

namespace ulvex {

QPushButton* botaoRegistro(QWidget* parent, const char* name, const QString& caption);
QToolButton* setaRegistro(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                          const QString& hint);

} // namespace ulvex
