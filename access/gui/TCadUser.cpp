/*
 * Lists the users in a grid and opens the editors for them. Each command works on the row under
 * the cursor and then rebuilds the list from the store. The rebuild reselects the affected user
 * where one is known. protectAdmin runs whenever the cursor moves or the list is rebuilt, and it
 * disables the commands that must not touch the initial administrator. Commands that outlive a
 * modal box check a SessionCheck taken before it opened.
 */
#include "access/gui/TCadUser.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "access/gui/TIncUser.h"
#include "access/gui/TUserPermis.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ulvex {

TCadUser::TCadUser(TUserControl& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("CadUser"));
    setWindowTitle(QStringLiteral("Segurança"));
    setModal(true);
    resize(640, 360);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        look::headerStrip(this, look::Icon::Users, QStringLiteral("Cadastro de Usuários")));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 0, 6);
    body->setSpacing(0);
    m_grid = look::listGrid(
        this, {QStringLiteral("Nome"), QStringLiteral("Login"), QStringLiteral("Email")},
        {159, 123, 187});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid's context menu is built from the actions added to the grid below, so no menu
    // handler is needed.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    body->addWidget(m_grid, 1);

    QVBoxLayout* column = nullptr;
    QWidget* buttons = look::buttonColumn(this, &column);
    QPushButton* adic = look::columnButton(buttons, column, "btAdic", "&Adicionar");
    QPushButton* alt = look::columnButton(buttons, column, "BtAlt", "A&lterar");
    m_excluir = look::columnButton(buttons, column, "BtExclui", "&Excluir");
    m_acessos = look::columnButton(buttons, column, "BtAcess", "A&cessos");
    m_senha = look::columnButton(buttons, column, "BtPass", "&Senha");
    column->addStretch(1);
    QPushButton* fechar = look::columnButton(buttons, column, "BtExit", "&Fechar");
    body->addWidget(buttons);
    outer->addLayout(body, 1);

    // These popup actions are never disabled by protectAdmin, so excluir itself also checks the
    // button's state.
    auto* popAlt = new QAction(QStringLiteral("&Alterar"), m_grid);
    popAlt->setObjectName(QStringLiteral("Alterar1"));
    auto* popDel = new QAction(QStringLiteral("&Excluir"), m_grid);
    popDel->setObjectName(QStringLiteral("Excluir1"));
    m_grid->addAction(popAlt);
    m_grid->addAction(popDel);

    connect(adic, &QPushButton::clicked, this, &TCadUser::adicionar);
    connect(alt, &QPushButton::clicked, this, &TCadUser::alterar);
    connect(popAlt, &QAction::triggered, this, &TCadUser::alterar);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    connect(m_excluir, &QPushButton::clicked, this, &TCadUser::excluir);
    connect(popDel, &QAction::triggered, this, &TCadUser::excluir);
    connect(m_senha, &QPushButton::clicked, this, &TCadUser::senha);
    connect(m_acessos, &QPushButton::clicked, this, &TCadUser::acessos);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    // Keeps the button states in line with the row under the cursor as the user moves through the
    // grid.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { protectAdmin(); });
}

void TCadUser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list is loaded only on the first show, so hiding and showing the window again keeps its
    // rows and cursor.
    if (!m_loaded) {
        m_loaded = true;
        reload();
        look::centerOnScreen(this);
    }
}

void TCadUser::reload(int id)
{
    // The rows come straight from the store. On failure the list is emptied, so the grid never
    // shows stale rows next to an error.
    const sql::Status s = m_core.store().users(&m_rows);
    if (!s) {
        m_rows.clear();
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    }
    // Blocks currentCellChanged while the grid is rebuilt, so protectAdmin does not run for each
    // half-filled row. It is called once at the end instead.
    const QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const UserRow& u = m_rows[r];
        const QString texts[3] = {u.name, u.login, u.email};
        for (int c = 0; c < 3; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    // With the default id 0 no row normally matches, so the cursor falls to the first row. An
    // empty list leaves no current row, and current() then returns null.
    if (!selectUser(id) && !m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
    protectAdmin();
}

// Returns false without moving the cursor when no listed user has this id.
bool TCadUser::selectUser(int id)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].id == id) {
            m_grid->setCurrentCell(r, 0);
            m_grid->scrollToItem(m_grid->item(r, 0));
            protectAdmin();
            return true;
        }
    }
    return false;
}

const UserRow* TCadUser::current() const
{
    const int r = m_grid->currentRow();
    // currentRow is -1 when nothing is selected, and it may be past the end right after a shrink,
    // so both bounds are checked.
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

// The initial login from the settings marks the administrator. The comparison is exact and
// case-sensitive. For that row delete and password are disabled, and access rights stay available
// only when the logged-in user is that administrator. With no current row every button is enabled.
void TCadUser::protectAdmin()
{
    const UserRow* row = current();
    const QString admin = m_core.store().settings().initialLogin;
    const bool isAdmin = row && row->login == admin;
    m_excluir->setEnabled(!isAdmin);
    m_senha->setEnabled(!isAdmin);
    m_acessos->setEnabled(!isAdmin || m_core.currentUser().UserName == admin);
}

void TCadUser::adicionar()
{
    TIncUser editor(m_core, nullptr, this);
    // On acceptance the list is rebuilt and the cursor placed on the user the editor saved.
    if (editor.exec() == QDialog::Accepted)
        reload(editor.savedId());
}

void TCadUser::alterar()
{
    const UserRow* row = current();
    if (!row)
        return;
    TIncUser editor(m_core, row, this);
    if (editor.exec() == QDialog::Accepted)
        reload(editor.savedId());
}

void TCadUser::excluir()
{
    const UserRow* row = current();
    if (!row || !m_excluir->isEnabled())
        return;
    DialogService& dialogs = m_core.context().dialogs();
    // The id is copied because row points into m_rows, which the reload below replaces.
    const int id = row->id;
    const SessionCheck session(m_core.context());
    const auto answer = dialogs.question(
        this, QStringLiteral("Delete user"),
        QStringLiteral("Confirma excluir o usuário \"%1\" ?").arg(row->login),
        DialogService::Yes | DialogService::No, DialogService::No, DialogService::No);
    // Same rule as in senha: a log-off during the question cancels the delete.
    if (answer != DialogService::Yes || !session.valid())
        return;
    const sql::Status s = m_core.store().deleteUser(id);
    if (!s)
        dialogs.message(this, QStringLiteral("Error"), s.message(), DialogService::Icon::Error);
    // Reloads even after a failed delete so the grid matches the store. The cursor then returns to
    // the first row.
    reload();
}

void TCadUser::senha()
{
    const UserRow* row = current();
    if (!row || !m_senha->isEnabled())
        return;
    DialogService& dialogs = m_core.context().dialogs();
    const int id = row->id;
    const SessionCheck session(m_core.context());
    QString password;
    if (!dialogs.inputQuery(this, QStringLiteral("Definir senha do usuário : \"%1\"").arg(row->login),
                            QStringLiteral("Senha : "), &password, DialogService::Echo::Password))
        return;
    // The box may have outlived the session that opened it (a log-off).
    if (!session.valid())
        return;
    const sql::Status s = m_core.SetUserPassword(id, password);
    if (!s)
        dialogs.message(this, QStringLiteral("Error"), s.message(), DialogService::Icon::Error);
}

void TCadUser::acessos()
{
    const UserRow* row = current();
    if (!row || !m_acessos->isEnabled())
        return;
    const int id = row->id;
    // The rights dialog's result is ignored. The list is always reloaded and the same user
    // reselected by the id copied before the dialog ran.
    TUserPermis rights(m_core, TUserPermis::Subject::user(*row), this);
    rights.exec();
    reload(id);
}

} // namespace ulvex
