/*
 * Edits one user in a modal dialog. It adds a user when constructed without a row and changes a
 * copy of the given row otherwise. The profile combo is refilled from the store at construction
 * and on every show, and the chosen profile is kept across the refill. gravar first checks that
 * the login is given and unique. It then calls ChangeUser, or, for a new user, asks for a password
 * prefilled with a proposal and calls AddUser. savedId is set only after the store accepts the
 * save, and the dialog is accepted only then.
 */
#include "access/gui/TIncUser.h"

#include "access/core/PasswordRules.h"
#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace ulvex {

TIncUser::TIncUser(TUserControl& core, const UserRow* row, QWidget* parent)
    : QDialog(parent), m_core(core), m_change(row != nullptr)
{
    // The row is copied, so the editor does not rely on the caller's list staying unchanged while
    // it is open.
    if (row)
        m_row = *row;
    setObjectName(QStringLiteral("IncUser"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->addWidget(look::headerStrip(
        this, look::Icon::Users,
        m_change ? QStringLiteral("Alterar Usuário") : QStringLiteral("Adicionar Usuário")));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(14, 10, 14, 4);
    grid->setHorizontalSpacing(8);
    // Builds a named line edit whose typing is capped at max characters.
    auto edit = [this](const QString& name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(max);
        return e;
    };
    m_nome = edit(QStringLiteral("EditNome"), 30);
    // The login cap comes from the store, so the editor never accepts a longer login than the
    // users table holds.
    m_login = edit(QStringLiteral("EditLogin"), UserStore::kMaxLoginLength);
    m_email = edit(QStringLiteral("EditEmail"), 150);
    m_perfil = new QComboBox(this);
    m_perfil->setObjectName(QStringLiteral("ComboPerfil"));
    auto* limpa = new QToolButton(this);
    limpa->setObjectName(QStringLiteral("btlimpa"));
    limpa->setText(QStringLiteral("×"));
    limpa->setToolTip(QStringLiteral("Sem perfil"));
    m_privilegiado = new QCheckBox(QStringLiteral("Usuário privilegiado"), this);
    m_privilegiado->setObjectName(QStringLiteral("ckPrivilegiado"));

    // Each entry becomes one grid row in order, so Perfil lands on row 3. The clear button and the
    // checkbox are placed by hand to match.
    const struct {
        const char* name;
        const char* text;
        QWidget* field;
    } fields[] = {
        {"lbNome", "Nome : ", m_nome},
        {"lbLogin", "Login : ", m_login},
        {"lbEmail", "Email : ", m_email},
        {"lbPerfil", "Perfil : ", m_perfil},
    };
    int r = 0;
    for (const auto& field : fields) {
        auto* label = new QLabel(QString::fromUtf8(field.text), this);
        label->setObjectName(QString::fromLatin1(field.name));
        label->setBuddy(field.field);
        grid->addWidget(label, r, 0, Qt::AlignRight);
        grid->addWidget(field.field, r, 1);
        ++r;
    }
    grid->addWidget(limpa, 3, 2);
    grid->addWidget(m_privilegiado, 4, 1);
    grid->setColumnMinimumWidth(1, 260);
    outer->addLayout(grid);

    QPushButton* cancela = nullptr;
    outer->addLayout(look::saveCancelRow(this, QStringLiteral("btGravar"), QStringLiteral("&Gravar"),
                                         QStringLiteral("btCancela"), &m_gravar, &cancela));

    // Index -1 means no profile, which chosenProfile reports as 0.
    connect(limpa, &QToolButton::clicked, this, [this] { m_perfil->setCurrentIndex(-1); });
    connect(m_gravar, &QPushButton::clicked, this, &TIncUser::gravar);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);

    // Profiles are loaded before the fields are filled, so findData can locate the user's profile.
    // If that profile is not listed, findData gives -1 and the combo shows none.
    loadProfiles();
    if (m_change) {
        m_nome->setText(m_row.name);
        m_login->setText(m_row.login);
        m_email->setText(m_row.email);
        m_perfil->setCurrentIndex(m_perfil->findData(m_row.profile));
        m_privilegiado->setChecked(m_row.privileged);
    }
}

void TIncUser::loadProfiles()
{
    // The current choice is read before clear() so a refill keeps it. For example, profile 7
    // chosen before the refill is found again by its data afterwards. If it has disappeared, the
    // combo ends up empty.
    const int current = chosenProfile();
    m_perfil->clear();
    QList<ProfileRow> profiles;
    const sql::Status s = m_core.store().profiles(&profiles);
    // A failed query is reported but the combo is still filled with whatever was returned,
    // possibly nothing.
    if (!s)
        m_core.context().dialogs().message(this, QStringLiteral("Error"), s.message(),
                                           DialogService::Icon::Error);
    for (const ProfileRow& p : profiles)
        m_perfil->addItem(p.name, p.id);
    m_perfil->setCurrentIndex(current > 0 ? m_perfil->findData(current) : -1);
}

int TIncUser::chosenProfile() const
{
    // Returns the profile id stored as item data, or 0 when nothing is selected.
    return m_perfil->currentIndex() >= 0 ? m_perfil->currentData().toInt() : 0;
}

void TIncUser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilling on each show picks up profiles added or removed since the dialog was built.
    loadProfiles();
    // The initial administrator's login cannot be changed.
    m_login->setEnabled(m_login->text() != m_core.store().settings().initialLogin);
    look::centerOnScreen(this);
}

void TIncUser::gravar()
{
    DialogService& dialogs = m_core.context().dialogs();
    const QString login = m_login->text();
    // A login must be given and must not be another user's (the login check
    // ignores case, so two such users could not be told apart).
    if (login.trimmed().isEmpty()) {
        dialogs.message(this, QStringLiteral("Warning"), QStringLiteral("Informe o login."),
                        DialogService::Icon::Warning);
        m_login->setFocus();
        return;
    }
    UserRow other;
    bool found = false;
    sql::Status s = m_core.store().findUserByLogin(login, &other, &found);
    // In change mode finding the same id is the user's own login, so it is not a clash. A failed
    // lookup leaves s false, skips both branches below and ends in the error message.
    if (s && found && (!m_change || other.id != m_row.id)) {
        dialogs.message(this, QStringLiteral("Warning"),
                        QStringLiteral("Já existe um usuário com o login \"%1\".").arg(other.login),
                        DialogService::Icon::Warning);
        m_login->setFocus();
        return;
    }
    // Saving is disabled while the store works and any box is open, so a second click cannot save
    // twice. It is re-enabled only on error.
    m_gravar->setEnabled(false);
    if (s && m_change) {
        s = m_core.ChangeUser(m_row.id, login, m_privilegiado->isChecked(), chosenProfile(),
                              m_email->text(), m_nome->text());
        if (s)
            m_savedId = m_row.id;
    } else if (s) {
        // The proposal depends on the current time, the month number and the encryption key from
        // the settings, and it is prefilled in the password box.
        const QString proposal = proposePassword(QTime::currentTime(), QDate::currentDate().month(),
                                                 m_core.store().settings().encryptKey);
        QString password = proposal;
        const QString title = QStringLiteral("Definir senha do usuário : \"%1\"").arg(login);
        const SessionCheck session(m_core.context());
        const bool typed = dialogs.inputQuery(this, title, QStringLiteral("Senha : "), &password,
                                              DialogService::Echo::Password);
        // A log-off closed the box: this session's command ends here.
        if (!session.valid())
            return;
        // Cancelling the box still adds the user, with an empty password, after warning that the
        // password was removed.
        if (!typed) {
            dialogs.message(this, QStringLiteral("Warning"),
                            QStringLiteral("Retirada senha do Login %1").arg(login),
                            DialogService::Icon::Warning);
            password.clear();
        }
        int id = 0;
        // AddUser reports the new user's number through id, which becomes savedId for the list
        // window to reselect.
        s = m_core.AddUser(login, password, m_privilegiado->isChecked(), chosenProfile(),
                           m_email->text(), m_nome->text(), &id);
        if (s)
            m_savedId = id;
        // The box masks what it holds: a proposal kept as it was is shown
        // once, in its own message, so that it can be handed to the user.
        if (s && typed && !password.isEmpty() && password == proposal)
            dialogs.message(this, QStringLiteral("Information"),
                            QStringLiteral("Senha do login %1: %2\rAnote-a e entregue-a ao "
                                           "usuário; ela não será mostrada de novo.")
                                .arg(login, password),
                            DialogService::Icon::Information);
    }
    if (!s) {
        dialogs.message(this, QStringLiteral("Error"), s.message(), DialogService::Icon::Error);
        m_gravar->setEnabled(true);
        return;
    }
    // Accepting lets the caller read savedId and reload its list.
    accept();
}

} // namespace ulvex
