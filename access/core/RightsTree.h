#pragma once

// The editable rights of one user or profile, as the rights window shows
// them: a menu tree and a tree of window controls, each node in one of three
// states.

#include "access/core/RightsModel.h"

#include <QList>
#include <QSet>
#include <QString>

namespace ulvex {

class RightsTree {
public:
    enum State { Blocked = 0, Allowed = 1, ByProfile = 2 };
    enum Kind {
        Menu,    // clicking allows the chain up / blocks the subtree down
        Controls // clicking toggles one node
    };

    struct Node {
        QString text;
        QString name;     // component name; "Grupo" for a group node
        QString formName; // window name, for control nodes
        bool group = false;
        int state = Blocked;
        int parent = -1;
        QList<int> children;
    };

    explicit RightsTree(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    int size() const { return int(m_nodes.size()); }
    const Node& node(int index) const { return m_nodes.at(index); }
    const QList<Node>& nodes() const { return m_nodes; }
    int addNode(int parent, const QString& text, const QString& name, const QString& formName = {},
                bool group = false, int state = Blocked);
    // Index of the first node with this name (and window name, for
    // controls); -1 when absent.
    int find(const QString& name, const QString& formName = {}) const;

    // One node per menu item in menu order, children under their parent,
    // separators left out; the text is the caption without '&'.
    static RightsTree fromMenu(const QList<MenuItemDef>& menu);
    // The extra-rights items sorted (ignoring case) by group, caption, window
    // and component, a group node starting each group.
    static RightsTree fromExtraRights(const QList<ExtraRightItem>& items);

    // Initial states: 1 for the holder's own rights, then 2 for the
    // profile's (a user's window only). Keys are not checked here.
    // `own` and `profile` hold component names (menu) or "window\ncomponent"
    // pairs (controls, see controlKey()).
    void setInitialStates(const QSet<QString>& own, const QSet<QString>& profile);
    static QString controlKey(const QString& formName, const QString& compName);

    // A click (or Space) on a node.
    void click(int index);
    // "Liberar" (Allowed) / "Bloquear" (Blocked): every non-group node below state 2.
    void setAll(State state);

    // Nodes to write on saving: those in state 1 (never groups).
    QList<int> allowedNodes() const;

private:
    void setSubtree(int index, int state);

    Kind m_kind;
    QList<Node> m_nodes;
};

} // namespace ulvex
