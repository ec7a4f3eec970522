#pragma once

// The rights window: the rights of one user or one profile as three check
// trees (main-menu items, actions, window controls), each node blocked (0),
// allowed (1) or granted through the profile (2).

#include "access/core/RightsTree.h"
#include "access/core/UserStore.h"

#include <QDialog>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ulvex {

class TUserControl;

class TUserPermis : public QDialog {
    Q_OBJECT
public:
    struct Subject {
        int id = 0;
        bool profile = false;
        QString name;      // the user's login, or the profile's name
        int profileId = 0; // the user's profile (0: none)
        static Subject user(const UserRow& row) { return {row.id, false, row.login, row.profile}; }
        static Subject ofProfile(const ProfileRow& row) { return {row.id, true, row.name, 0}; }
    };

    TUserPermis(TUserControl& core, const Subject& subject, QWidget* parent = nullptr);

    const RightsTree& menuTree() const { return m_menu; }
    const RightsTree& controlTree() const { return m_controls; }
    QTreeWidget* treeMenu() const { return m_treeMenu; }
    QTreeWidget* treeControls() const { return m_treeControls; }
    QTabWidget* pages() const { return m_pages; }
    // The widget item of a tree node.
    QTreeWidgetItem* itemOf(QTreeWidget* tree, int node) const;

    // A click (or Space) on a node.
    void clickNode(QTreeWidget* tree, int node);
    void liberar();
    void bloquear();
    void gravar();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void fill(QTreeWidget* tree, const RightsTree& model);
    void refresh(QTreeWidget* tree, const RightsTree& model);
    void setAllOnVisibleTab(RightsTree::State state);
    RightsTree* modelOf(QTreeWidget* tree);

    TUserControl& m_core;
    Subject m_subject;
    RightsTree m_menu{RightsTree::Menu};
    RightsTree m_actions{RightsTree::Controls};
    RightsTree m_controls{RightsTree::Controls};
    QTabWidget* m_pages = nullptr;
    QTreeWidget* m_treeMenu = nullptr;
    QTreeWidget* m_treeAction = nullptr;
    QTreeWidget* m_treeControls = nullptr;
};

} // namespace ulvex
