#pragma once

// What is under rights: the main menu's items (rights table) and a fixed
// list of controls on other windows (extra-rights table); how stored rows
// are validated and combined for a user and the user's profile.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ulvex {

// How a window shows a control its user may not use.
enum TUCNotAllowed { naInvisible = 0, naDisabled = 1 };

// A control of a window under rights.
struct ExtraRightItem {
    QString formName;  // window name, matched without regard to case
    QString compName;  // objectName of the control on that window
    QString caption;   // text shown in the rights window
    QString groupName; // empty for every item
};

// The 107 items, window by window, in their order.
const QList<ExtraRightItem>& extraRights();
// Names of the items of one window (window name ignoring case), in list order.
QStringList extraRightNames(const QString& formName);

// An item of a menu tree: objectName, caption (with '&'; "-" for a
// separator), and the enclosing item's name (empty at the top level).
struct MenuItemDef {
    QString name;
    QString caption;
    QString parent;
};

// Names of the items enclosing `name`, nearest first.
QStringList enclosingItems(const QList<MenuItemDef>& menu, const QString& name);

// One stored rights row: the component name and its validation key.
struct RightRow {
    QString objName;
    QString key;
};

// A row counts only when its key unseals to the decimal holder number
// followed by the component name.
bool rightKeyValid(int id, const QString& objName, const QString& key, quint16 encryptKey);
// The names granted by valid rows of holder `id`.
QSet<QString> validRights(int id, const QList<RightRow>& rows, quint16 encryptKey);

// Usable or not, for each name: held by the user, or by the user's profile
// when there is one. Nobody logged in (userId 0): nothing is usable.
QHash<QString, bool> computeRights(const QStringList& names, int userId, const QSet<QString>& user,
                                   int profileId, const QSet<QString>& profile);

} // namespace ulvex
