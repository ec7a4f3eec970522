#pragma once

// The main menu under rights, and the application-wide activity filter of
// the idle watcher.

#include "access/core/UserControl.h"

#include <QObject>
#include <QPointer>

class QMenuBar;
class QAction;

namespace ulvex {

// A menu bar whose items (every level, in menu order) are under rights.
class MenuBarRights : public QObject, public MenuRightsTarget {
    Q_OBJECT
public:
    explicit MenuBarRights(QMenuBar* bar);
    QList<MenuItemDef> menuItems() const override;
    void applyMenuRights(const QHash<QString, bool>& granted) override;
    // The item's objectName (a submenu's action, or else its menu's name).
    static QString itemName(const QAction* action);
    QList<QAction*> actions() const;

private:
    QPointer<QMenuBar> m_bar;
};

// Marks activity on the idle watcher for every key press and mouse movement
// that passes through the application, whatever window it is for.
class TUCIdleFilter : public QObject {
    Q_OBJECT
public:
    explicit TUCIdleFilter(TUCIdle* idle, QObject* parent = nullptr);
    ~TUCIdleFilter() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TUCIdle> m_idle;
};

} // namespace ulvex
