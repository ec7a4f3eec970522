#pragma once

// Small pieces the workflow windows share: captions above their controls in
// an edit group, extra buttons in the navigation group, and the main
// window's colour popup on a window's panels.

#include <QList>
#include <QString>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace ulvex {

class AppContext;
class DBEdit;
class DBMemo;
class Dataset;
class RecordWindow;

// The grid of an edit group's captioned controls.
QGridLayout* gradeDeCampos(QGroupBox* box);
// A text field bound to `field` of `ds`, at least `largura` pixels wide.
DBEdit* campoTexto(QWidget* parent, const char* name, Dataset* ds, const QString& field, int largura = 0);
// A memo bound to `field`, `altura` pixels high.
DBMemo* campoMemo(QWidget* parent, const char* name, Dataset* ds, const QString& field, int altura);
// A date picker with its calendar, on today.
QDateEdit* seletorData(QWidget* parent, const char* name);
// Tab order: each control after the one before it.
void ordemDeTabulacao(const QList<QWidget*>& ordem);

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
