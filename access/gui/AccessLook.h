#pragma once

// The common look of the access layer's windows: the white header strip with
// an icon and a title, the button column, and the small pictures (node
// states, log levels, login banner).

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;
class QLabel;

namespace ulvex::look {

enum class Icon { Users, Profiles, Rights, Log, Password };

QPixmap headerIcon(Icon icon);
// A white strip 35 pixels high with a 28 x 28 icon and the title in Verdana
// 12 pt bold. The title label is named `lbTitle` unless `titleName` is given.
QWidget* headerStrip(QWidget* parent, Icon icon, const QString& title, QLabel** titleLabel = nullptr,
                     const QString& titleName = QStringLiteral("lbTitle"));
// A 97-pixel column for the buttons, 81 pixels wide each.
QWidget* buttonColumn(QWidget* parent, QVBoxLayout** layout);
QPushButton* columnButton(QWidget* column, QVBoxLayout* layout, const QString& name,
                          const QString& text);

// The read-only list of a window (`DBGrid1`): whole rows, no row header.
QTableWidget* listGrid(QWidget* parent, const QStringList& titles, const QList<int>& widths);
// The save and "Cancelar" buttons of an editor, right-aligned; save is the
// default button.
QHBoxLayout* saveCancelRow(QWidget* parent, const QString& saveName, const QString& saveText,
                           const QString& cancelName, QPushButton** save, QPushButton** cancel);

// Rights-tree node states: 0 blocked, 1 allowed, 2 granted through the profile.
QPixmap statePixmap(int state);
// Log levels 0 to 3.
QPixmap levelPixmap(int level);
// Login window pictures: the banner (374 x 80) and the left picture (50 x 24).
QPixmap loginBanner();
QPixmap loginLeftPicture();

// Centres a window on the screen its parent (or the primary screen) is on.
void centerOnScreen(QWidget* window);

} // namespace ulvex::look
