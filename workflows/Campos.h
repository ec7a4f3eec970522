#pragma once

// Small pieces the workflow windows share: captions above their controls in
// an edit group, extra buttons in the navigation group, and the main
// window's colour popup on a window's panels.

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace ulvex {

class AppContext;
class RecordWindow;

// Puts `control` in grid row `row` * 2 + 1, column `col`, spanning `span`
// columns, with its caption in the row above. Returns the caption.
QLabel* campoComRotulo(QGridLayout* grid, QWidget* control, const QString& caption, int row, int col,
                       int span = 1);

// Adds a command button to the window's navigation group right after
// `after` (at the end when null) and fits the group to its buttons.
QPushButton* botaoNavegacao(RecordWindow& window, const char* name, const QString& caption,
                            QWidget* after);
// Takes a button out of the navigation group (a window without it).
void retiraDaNavegacao(RecordWindow& window, QWidget* button);

// The main window's popup `PM1` on a right click in each of `panels`.
void compartilhaPM1(AppContext& ctx, std::initializer_list<QWidget*> panels);

} // namespace ulvex
