/*
 * Builds and edits a flat list of rights nodes linked by parent index and child index lists,
 * filled either from menu items or from sorted extra-rights items. After building,
 * setInitialStates marks each non-group node Allowed, Blocked or ByProfile from key sets. click
 * and setAll then change states, and allowedNodes gives the indices to save. A click in a menu
 * tree spreads up to the ancestors or down the subtree, while a click in a controls tree toggles
 * one node and leaves group headers alone.
 */
#include "access/core/RightsTree.h"

#include <QHash>

#include <algorithm>

namespace ulvex {

int RightsTree::addNode(int parent, const QString& text, const QString& name,
                        const QString& formName, bool group, int state)
{
    Node n;
    n.text = text;
    n.name = name;
    n.formName = formName;
    n.group = group;
    n.state = state;
    n.parent = parent;
    m_nodes.append(n);
    // Indices are positions in m_nodes and stay valid because nodes are only appended. A parent
    // must be an index already added, since the child is appended to its children list.
    const int index = int(m_nodes.size()) - 1;
    if (parent >= 0)
        m_nodes[parent].children.append(index);
    return index;
}

int RightsTree::find(const QString& name, const QString& formName) const
{
    for (int i = 0; i < size(); ++i) {
        const Node& n = m_nodes.at(i);
        // All group nodes carry the name "Grupo", so they are skipped rather than matched.
        if (n.group || n.name != name)
            continue;
        // Window names are compared, ignoring case, only in control trees; menu trees match on the
        // name alone.
        if (m_kind == Controls && n.formName.compare(formName, Qt::CaseInsensitive) != 0)
            continue;
        return i;
    }
    return -1;
}

RightsTree RightsTree::fromMenu(const QList<MenuItemDef>& menu)
{
    RightsTree tree(Menu);
    QHash<QString, int> indexOf;
    for (const MenuItemDef& item : menu) {
        if (item.caption == QLatin1String("-"))
            continue;
        int parent = -1;
        // A parent must come before its children in the list; a child listed first finds no index
        // here and is dropped.
        if (!item.parent.isEmpty()) {
            // An item whose parent was left out (or is unknown) is left out too.
            auto it = indexOf.constFind(item.parent);
            if (it == indexOf.constEnd())
                continue;
            parent = it.value();
        }
        QString text = item.caption;
        text.remove(QLatin1Char('&'));
        const int index = tree.addNode(parent, text, item.name);
        // Unnamed items get a node but can never be parents. With a duplicate name, the later
        // index is the one the following children attach to.
        if (!item.name.isEmpty())
            indexOf.insert(item.name, index);
    }
    return tree;
}

RightsTree RightsTree::fromExtraRights(const QList<ExtraRightItem>& items)
{
    auto sortKey = [](const ExtraRightItem& i) {
        // Characters 1, 2 and 3 separate the fields, so group "A" with caption "BC" sorts apart
        // from group "AB" with caption "C" instead of both reading "ABC".
        return (i.groupName + QChar(1) + i.caption + QChar(2) + i.formName + QChar(3) + i.compName)
            .toCaseFolded();
    };
    QList<ExtraRightItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const ExtraRightItem& a, const ExtraRightItem& b) {
                         return sortKey(a) < sortKey(b);
                     });
    RightsTree tree(Controls);
    int group = -1;
    QString groupName;
    for (const ExtraRightItem& item : sorted) {
        // A new group node starts whenever the group name differs exactly from the previous
        // item's.
        if (group < 0 || item.groupName != groupName) {
            groupName = item.groupName;
            // Group nodes start in state ByProfile.
            group = tree.addNode(-1, groupName, QStringLiteral("Grupo"), {}, true, ByProfile);
        }
        tree.addNode(group, item.caption, item.compName, item.formName);
    }
    return tree;
}

QString RightsTree::controlKey(const QString& formName, const QString& compName)
{
    // Only the window name is case-folded, so "FRM" and "frm" give the same key while component
    // names stay case-sensitive.
    return formName.toCaseFolded() + QLatin1Char('\n') + compName;
}

void RightsTree::setInitialStates(const QSet<QString>& own, const QSet<QString>& profile)
{
    for (Node& n : m_nodes) {
        if (n.group)
            continue;
        const QString key = m_kind == Controls ? controlKey(n.formName, n.name) : n.name;
        // The profile check comes second, so a key in both sets ends as ByProfile; own {"a"} with
        // profile {"a"} gives 2.
        n.state = own.contains(key) ? Allowed : Blocked;
        if (profile.contains(key))
            n.state = ByProfile;
    }
}

void RightsTree::setSubtree(int index, int state)
{
    m_nodes[index].state = state;
    for (int child : m_nodes.at(index).children)
        setSubtree(child, state);
}

void RightsTree::click(int index)
{
    if (index < 0 || index >= size())
        return;
    Node& n = m_nodes[index];
    if (m_kind == Menu) {
        // Rights that come from the profile cannot be changed by a click.
        if (n.state == ByProfile)
            return;
        if (n.state == Allowed) {
            // Blocking sets the whole subtree to Blocked, ByProfile descendants included.
            setSubtree(index, Blocked);
            return;
        }
        n.state = Allowed;
        // Allowing walks up the parents and allows each one, stopping at the first ByProfile
        // ancestor, which keeps its state.
        for (int p = n.parent; p >= 0; p = m_nodes.at(p).parent) {
            if (m_nodes.at(p).state == ByProfile)
                break;
            m_nodes[p].state = Allowed;
        }
        return;
    }
    if (n.group || n.state == ByProfile)
        return;
    n.state = n.state == Allowed ? Blocked : Allowed;
}

void RightsTree::setAll(State state)
{
    for (Node& n : m_nodes) {
        // The test n.state < ByProfile leaves profile rights as they are.
        if (!n.group && n.state < ByProfile)
            n.state = state;
    }
}

QList<int> RightsTree::allowedNodes() const
{
    QList<int> out;
    for (int i = 0; i < size(); ++i) {
        if (!m_nodes.at(i).group && m_nodes.at(i).state == Allowed)
            out.append(i);
    }
    return out;
}

} // namespace ulvex
