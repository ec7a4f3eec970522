/*
 * Manages user profiles: TCadPerfil lists them from the core's store, TIncPerfil adds or renames
 * one, and TUserPermis edits a profile's rights. m_rows is kept in step with the grid's rows, so
 * current() maps the grid's current row to its profile. Each editor reports the id it saved, and
 * the list reloads and reselects that profile. The list first loads when the window is shown, then
 * again after every add, change, delete and rights edit.
 */
#include "access/gui/TCadPerfil.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "access/gui/TUserPermis.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ulvex {

// ---------------------------------------------------------------- TIncPerfil

TIncPerfil::TIncPerfil(TUserControl& core, const ProfileRow* row, QWidget* parent)
    : QDialog(parent), m_core(core), m_change(row != nullptr)
{
    // A null row means add mode. Otherwise the editor keeps its own m_row, so the list reloading
    // its rows later does not change what is edited.
    if (row)
        m_row = *row;
    setObjectName(QStringLiteral("IncPerfil"));
    setWindowTitle(QStringLiteral("Perfil de Usuários"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(look::headerStrip(
        this, look::Icon::Profiles,
        m_change ? QStringLiteral("Alterar Perfil") : QStringLiteral("Adicionar Perfil")));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(14, 12, 14, 4);
    auto* label = new QLabel(QStringLiteral("Descrição : "), this);
    label->setObjectName(QStringLiteral("lbDescricao"));
    m_descricao = new QLineEdit(this);
    m_descricao->setObjectName(QStringLiteral("EditDescricao"));
    m_descricao->setMaxLength(30);
    m_descricao->setMinimumWidth(240);
    label->setBuddy(m_descricao);
    line->addWidget(label);
    line->addWidget(m_descricao, 1);
    outer->addLayout(line);

    QPushButton* cancela = nullptr;
    outer->addLayout(look::saveCancelRow(this, QStringLiteral("btGravar"), QStringLiteral("&Gravar"),
                                         QStringLiteral("btCancela"), &m_gravar, &cancela));

    connect(m_gravar, &QPushButton::clicked, this, &TIncPerfil::gravar);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    if (m_change)
        m_descricao->setText(m_row.name);
}

// The save button is disabled while the store works and while any error box is open, so the same
// profile cannot be saved twice. It is enabled again only on failure. m_savedId is set only on
// success, and then accept() closes the editor.
void TIncPerfil::gravar()
{
    m_gravar->setEnabled(false);
    sql::Status s;
    if (m_change) {
        s = m_core.store().changeProfile(m_row.id, m_descricao->text());
        if (s)
            m_savedId = m_row.id;
    } else {
        int id = 0;
        s = m_core.store().addProfile(m_descricao->text(), &id);
        if (s)
            m_savedId = id;
    }
    if (!s) {
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
        m_gravar->setEnabled(true);
        return;
    }
    accept();
}

// ---------------------------------------------------------------- TCadPerfil

TCadPerfil::TCadPerfil(TUserControl& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("CadPerfil"));
    setWindowTitle(QStringLiteral("Segurança"));
    setModal(true);
    resize(420, 330);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(
        look::headerStrip(this, look::Icon::Profiles, QStringLiteral("Perfil de Usuários")));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 0, 6);
    body->setSpacing(0);
    m_grid = look::listGrid(this, {QStringLiteral("Perfil")}, {274});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(m_grid, 1);

    QVBoxLayout* column = nullptr;
    QWidget* buttons = look::buttonColumn(this, &column);
    QPushButton* adic = look::columnButton(buttons, column, "btAdic", "&Adicionar");
    QPushButton* alt = look::columnButton(buttons, column, "BtAlt", "A&lterar");
    QPushButton* excl = look::columnButton(buttons, column, "BtExclui", "&Excluir");
    QPushButton* acess = look::columnButton(buttons, column, "BtAcess", "A&cessos");
    column->addStretch(1);
    QPushButton* fechar = look::columnButton(buttons, column, "BtExit", "&Fechar");
    body->addWidget(buttons);
    outer->addLayout(body, 1);

    connect(adic, &QPushButton::clicked, this, &TCadPerfil::adicionar);
    connect(alt, &QPushButton::clicked, this, &TCadPerfil::alterar);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { alterar(); });
    connect(excl, &QPushButton::clicked, this, &TCadPerfil::excluir);
    connect(acess, &QPushButton::clicked, this, &TCadPerfil::acessos);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

// m_loaded limits the first load and the centring to the first show, because showEvent runs again
// each time the window is shown.
void TCadPerfil::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        reload();
        look::centerOnScreen(this);
    }
}

// If the query fails, the list is emptied and the error shown. The row whose id matches is
// selected; when none matches, for example after its profile was deleted, the first row is
// selected, and an empty list leaves no selection.
void TCadPerfil::reload(int id)
{
    const sql::Status s = m_core.store().profiles(&m_rows);
    if (!s) {
        m_rows.clear();
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        m_grid->setItem(r, 0, new QTableWidgetItem(m_rows[r].name));
    if (!selectProfile(id) && !m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

bool TCadPerfil::selectProfile(int id)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].id == id) {
            m_grid->setCurrentCell(r, 0);
            m_grid->scrollToItem(m_grid->item(r, 0));
            return true;
        }
    }
    return false;
}

// currentRow() is -1 when nothing is selected, which gives null, so the actions below do nothing.
const ProfileRow* TCadPerfil::current() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

void TCadPerfil::adicionar()
{
    TIncPerfil editor(m_core, nullptr, this);
    if (editor.exec() == QDialog::Accepted)
        reload(editor.savedId());
}

void TCadPerfil::alterar()
{
    const ProfileRow* row = current();
    if (!row)
        return;
    TIncPerfil editor(m_core, row, this);
    if (editor.exec() == QDialog::Accepted)
        reload(editor.savedId());
}

// The user count is checked first, and the question is asked only when some users have this
// profile; No is the default answer. Deleting then also requires session.valid(), so an answer
// given while the session is ending does not delete anything. A failed count skips the delete and
// shows its error. The list is reloaded in every case that gets this far.
void TCadPerfil::excluir()
{
    const ProfileRow* row = current();
    if (!row)
        return;
    DialogService& dialogs = m_core.context().dialogs();
    const int id = row->id;
    int users = 0;
    sql::Status s = m_core.store().profileUserCount(id, &users);
    if (s && users > 0) {
        const SessionCheck session(m_core.context());
        const auto answer = dialogs.question(
            this, QStringLiteral("Delete profile"),
            QStringLiteral("Existem usuários com o perfil \"%1\". Confirma excluir?").arg(row->name),
            DialogService::Yes | DialogService::No, DialogService::No, DialogService::No);
        if (answer != DialogService::Yes || !session.valid())
            return;
    }
    if (s)
        s = m_core.store().deleteProfile(id);
    if (!s)
        dialogs.message(this, QStringLiteral("Error"), s.message(), DialogService::Icon::Error);
    reload();
}

// The id is saved first because reload replaces m_rows; reloading with that id keeps the same
// profile selected after its rights are edited.
void TCadPerfil::acessos()
{
    const ProfileRow* row = current();
    if (!row)
        return;
    const int id = row->id;
    TUserPermis rights(m_core, TUserPermis::Subject::ofProfile(*row), this);
    rights.exec();
    reload(id);
}

// Unlike the list, the editor is centred every time it is shown.
void TIncPerfil::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    look::centerOnScreen(this);
}

} // namespace ulvex
