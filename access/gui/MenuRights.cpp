/*
 * Puts the main menu under rights and feeds user activity to the idle watcher. MenuBarRights walks
 * the menu bar depth first: actions() gives a flat list of every action, and menuItems() gives
 * each item's name, text and parent name. applyMenuRights enables each action by looking its name
 * up in the granted map. TUCIdleFilter is installed on the application itself, so it sees events
 * for every window. Both classes hold their targets through QPointer and do nothing once those are
 * gone.
 */
#include "access/gui/MenuRights.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace ulvex {

MenuBarRights::MenuBarRights(QMenuBar* bar) : QObject(bar), m_bar(bar)
{
    setObjectName(QStringLiteral("MenuRights"));
}

// Returns an empty name when neither the action nor its menu has one, so all such items share the
// empty key in the rights map.
QString MenuBarRights::itemName(const QAction* action)
{
    if (!action->objectName().isEmpty())
        return action->objectName();
    if (action->menu())
        return action->menu()->objectName();
    return {};
}

QList<QAction*> MenuBarRights::actions() const
{
    QList<QAction*> out;
    if (!m_bar)
        return out;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& list) {
        for (QAction* a : list) {
            out.append(a);
            if (QMenu* m = a->menu())
                walk(m->actions());
        }
    };
    walk(m_bar->actions());
    return out;
}

QList<MenuItemDef> MenuBarRights::menuItems() const
{
    QList<MenuItemDef> out;
    if (!m_bar)
        return out;
    std::function<void(const QList<QAction*>&, const QString&)> walk =
        [&](const QList<QAction*>& list, const QString& parent) {
            for (QAction* a : list) {
                const QString name = itemName(a);
                // Separators are listed with the text "-" and keep their place in menu order.
                out.append({name, a->isSeparator() ? QStringLiteral("-") : a->text(), parent});
                if (QMenu* m = a->menu())
                    walk(m->actions(), name);
            }
        };
    walk(m_bar->actions(), QString());
    return out;
}

// Items that are missing from `granted` look up false and are disabled. setVisible(true) also
// brings back items that were hidden before.
void MenuBarRights::applyMenuRights(const QHash<QString, bool>& granted)
{
    for (QAction* a : actions()) {
        const bool ok = granted.value(itemName(a), false);
        a->setEnabled(ok);
        // A menu item without right stays visible but disabled.
        a->setVisible(true);
    }
}

TUCIdleFilter::TUCIdleFilter(TUCIdle* idle, QObject* parent) : QObject(parent), m_idle(idle)
{
    setObjectName(QStringLiteral("UCIdleFilter"));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TUCIdleFilter::~TUCIdleFilter()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// The base result is returned, so the filter only observes events and never stops one.
bool TUCIdleFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (m_idle && (t == QEvent::KeyPress || t == QEvent::MouseMove))
        m_idle->noteActivity();
    return QObject::eventFilter(watched, event);
}

} // namespace ulvex
