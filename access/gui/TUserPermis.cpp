/*
 * Edits the rights of one user or one profile. load builds RightsTree models from the main menu
 * and from the extra rights, reads the subject's own rights and, for a user with a profile, the
 * profile's, and sets each model's node states from both sets. fill mirrors each model into a
 * QTreeWidget whose items carry their node index under kNodeRole. Clicks, Space and the
 * "&Liberar"/"&Bloquear" buttons change the model, and refresh redraws the icons without
 * rebuilding the tree. gravar collects the allowed nodes of all three models and saves them in one
 * call; the dialog closes only when that save succeeds.
 */
#include "access/gui/TUserPermis.h"

#include "access/core/MainMenu.h"
#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ulvex {

namespace {

// Each tree item keeps the index of its RightsTree node under this role, so items are matched to
// nodes by that value rather than by position.
constexpr int kNodeRole = Qt::UserRole + 1;

QTreeWidget* makeTree(QWidget* parent, const QString& name)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setIconSize(QSize(16, 16));
    return tree;
}

} // namespace

TUserPermis::TUserPermis(TUserControl& core, const Subject& subject, QWidget* parent)
    : QDialog(parent), m_core(core), m_subject(subject)
{
    setObjectName(QStringLiteral("UserPermis"));
    setWindowTitle(QStringLiteral("Segurança"));
    setModal(true);
    resize(560, 480);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QLabel* title = nullptr;
    // The title label comes back through &title so the name label can be placed directly after it
    // in the header's layout.
    QWidget* header = look::headerStrip(this, look::Icon::Rights,
                                        subject.profile ? QStringLiteral("Permissões do Perfil : ")
                                                        : QStringLiteral("Permissões do Usuário : "),
                                        &title, QStringLiteral("LbDescricao"));
    auto* name = new QLabel(subject.name, header);
    name->setObjectName(QStringLiteral("lbUser"));
    QFont f(QStringLiteral("Verdana"), 12);
    f.setBold(true);
    name->setFont(f);
    QPalette pal = name->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    name->setPalette(pal);
    auto* headerLayout = static_cast<QHBoxLayout*>(header->layout());
    // Both positions are taken from the title's index: with the title at index 1, the spacing goes
    // in at 2 and the name at 3, the +2 stepping past the spacing just inserted.
    headerLayout->insertSpacing(headerLayout->indexOf(title) + 1, 5 - headerLayout->spacing());
    headerLayout->insertWidget(headerLayout->indexOf(title) + 2, name);
    outer->addWidget(header);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 0, 6);
    body->setSpacing(0);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_treeMenu = makeTree(m_pages, QStringLiteral("TreeMenu"));
    m_treeAction = makeTree(m_pages, QStringLiteral("TreeAction"));
    m_treeControls = makeTree(m_pages, QStringLiteral("TreeControls"));
    m_pages->addTab(m_treeMenu, QStringLiteral("Itens do Menu"));
    m_pages->addTab(m_treeAction, QStringLiteral("Ações"));
    m_pages->addTab(m_treeControls, QStringLiteral("Controles"));
    body->addWidget(m_pages, 1);

    QVBoxLayout* column = nullptr;
    QWidget* buttons = look::buttonColumn(this, &column);
    QPushButton* libera = look::columnButton(buttons, column, "BtLibera", "&Liberar");
    QPushButton* bloqueia = look::columnButton(buttons, column, "BtBloqueia", "&Bloquear");
    column->addStretch(1);
    QPushButton* grava = look::columnButton(buttons, column, "BtGrava", "&Gravar");
    QPushButton* cancela = look::columnButton(buttons, column, "BtCancel", "&Cancelar");
    body->addWidget(buttons);
    outer->addLayout(body, 1);

    connect(libera, &QPushButton::clicked, this, &TUserPermis::liberar);
    connect(bloqueia, &QPushButton::clicked, this, &TUserPermis::bloquear);
    connect(grava, &QPushButton::clicked, this, &TUserPermis::gravar);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    // Each tree gets the same click handling and an event filter that turns Space into a click on
    // the current item.
    for (QTreeWidget* tree : {m_treeMenu, m_treeAction, m_treeControls}) {
        connect(tree, &QTreeWidget::itemClicked, this, [this, tree](QTreeWidgetItem* item) {
            clickNode(tree, item->data(0, kNodeRole).toInt());
        });
        tree->installEventFilter(this);
    }

    load();
}

void TUserPermis::load()
{
    // The menu as the main window holds it, or its definition without one.
    const MenuRightsTarget* live = m_core.mainMenu();
    // The live menu is read when the main window has one, so the tree shows the items that window
    // actually holds.
    m_menu = RightsTree::fromMenu(live ? live->menuItems() : mainMenuDefinition());
    m_controls = RightsTree::fromExtraRights(extraRights());

    QSet<QString> ownMenu, ownControls, profileMenu, profileControls;
    sql::Status s = m_core.store().holderRights(m_subject.id, &ownMenu, &ownControls);
    // The profile's rights are read only for a user, only when that user has a profile (id above
    // 0), and only when the first read succeeded.
    if (s && !m_subject.profile && m_subject.profileId > 0)
        s = m_core.store().holderRights(m_subject.profileId, &profileMenu, &profileControls);
    // After a failed read the error is shown and the states are still set from whatever the sets
    // hold.
    if (!s)
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    m_menu.setInitialStates(ownMenu, profileMenu);
    m_controls.setInitialStates(ownControls, profileControls);

    fill(m_treeMenu, m_menu);
    fill(m_treeAction, m_actions);
    fill(m_treeControls, m_controls);
    // No action list in this system; the controls tab only with extra rights.
    m_pages->setTabVisible(m_pages->indexOf(m_treeAction), false);
    m_pages->setTabVisible(m_pages->indexOf(m_treeControls), !extraRights().isEmpty());
    m_pages->setCurrentWidget(m_treeMenu);
}

void TUserPermis::fill(QTreeWidget* tree, const RightsTree& model)
{
    tree->clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < model.size(); ++i) {
        const RightsTree::Node& n = model.node(i);
        // A node's parent must come before it in the model, since items[n.parent] must already
        // exist when the child is created.
        QTreeWidgetItem* item = n.parent >= 0 ? new QTreeWidgetItem(items[n.parent])
                                              : new QTreeWidgetItem(tree);
        item->setText(0, n.text);
        item->setData(0, kNodeRole, i);
        item->setIcon(0, QIcon(look::statePixmap(n.state)));
        items.append(item);
    }
    tree->expandAll();
    tree->scrollToTop();
}

void TUserPermis::refresh(QTreeWidget* tree, const RightsTree& model)
{
    for (int i = 0; i < model.size(); ++i) {
        // Each icon is redrawn from the model's state; itemOf scans the whole tree for every node,
        // so the cost grows with the square of the node count.
        if (QTreeWidgetItem* item = itemOf(tree, i))
            item->setIcon(0, QIcon(look::statePixmap(model.node(i).state)));
    }
}

QTreeWidgetItem* TUserPermis::itemOf(QTreeWidget* tree, int node) const
{
    QTreeWidgetItemIterator it(tree);
    // QTreeWidgetItemIterator visits every item of the tree, nested ones included.
    for (; *it; ++it) {
        if ((*it)->data(0, kNodeRole).toInt() == node)
            return *it;
    }
    return nullptr;
}

RightsTree* TUserPermis::modelOf(QTreeWidget* tree)
{
    if (tree == m_treeMenu)
        return &m_menu;
    if (tree == m_treeAction)
        return &m_actions;
    if (tree == m_treeControls)
        return &m_controls;
    return nullptr;
}

void TUserPermis::clickNode(QTreeWidget* tree, int node)
{
    RightsTree* model = modelOf(tree);
    if (!model)
        return;
    // Every icon of the tree is redrawn, so any node the click changed is shown, not only the
    // clicked one.
    model->click(node);
    refresh(tree, *model);
}

bool TUserPermis::eventFilter(QObject* watched, QEvent* event)
{
    auto* tree = qobject_cast<QTreeWidget*>(watched);
    if (tree && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        if (QTreeWidgetItem* item = tree->currentItem())
            clickNode(tree, item->data(0, kNodeRole).toInt());
        // Space is consumed even with no current item, so the tree never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TUserPermis::setAllOnVisibleTab(RightsTree::State state)
{
    // modelOf returns null for anything that is not one of the three trees, and then nothing
    // changes.
    auto* tree = qobject_cast<QTreeWidget*>(m_pages->currentWidget());
    if (RightsTree* model = modelOf(tree)) {
        model->setAll(state);
        refresh(tree, *model);
    }
}

void TUserPermis::liberar()
{
    setAllOnVisibleTab(RightsTree::Allowed);
}

void TUserPermis::bloquear()
{
    setAllOnVisibleTab(RightsTree::Blocked);
}

void TUserPermis::gravar()
{
    QStringList menu;
    // Menu and action nodes are saved together as one list of names; control nodes are saved as
    // pairs of form name and control name.
    for (int i : m_menu.allowedNodes())
        menu.append(m_menu.node(i).name);
    for (int i : m_actions.allowedNodes())
        menu.append(m_actions.node(i).name);
    QList<QPair<QString, QString>> controls;
    for (int i : m_controls.allowedNodes())
        controls.append({m_controls.node(i).formName, m_controls.node(i).name});
    const sql::Status s = m_core.store().saveRights(m_subject.id, menu, controls);
    if (!s) {
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
        return;
    }
    // The dialog closes only after the save succeeded; a failure keeps the edited states on
    // screen.
    accept();
}

void TUserPermis::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    look::centerOnScreen(this);
}

} // namespace ulvex
