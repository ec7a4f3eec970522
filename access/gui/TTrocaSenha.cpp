/*
 * Builds a modal change-password dialog with three masked fields (current, new, confirmation) and
 * saves a new password for the logged-in user. The constructor lays out a header strip, a form and
 * a save/cancel row, and disables the current-password field when the current user has no stored
 * password. On "&Gravar", gravar builds a password policy from the store's settings and lets
 * checkPasswordChange judge the three texts against the user's stored password, name and login.
 * Only when that check passes does it write through the core, update the core's copy of the
 * current password and close with accept. A failed check or a failed write shows a message and
 * leaves the dialog open.
 */
#include "access/gui/TTrocaSenha.h"

#include "access/core/PasswordRules.h"
#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ulvex {

namespace {

QLineEdit* passwordEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // As long as the users table allows (a current password set by the
    // administrator may be longer than ten characters).
    e->setMaxLength(UserStore::kMaxPasswordLength);
    e->setEchoMode(QLineEdit::Password);
    // The style sheet sets the character Qt draws for each typed character in password mode.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return e;
}

} // namespace

TTrocaSenha::TTrocaSenha(TUserControl& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("TrocaSenha"));
    setWindowTitle(QStringLiteral("Segurança"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(look::headerStrip(this, look::Icon::Password, QStringLiteral("Trocar Senha"),
                                       nullptr, QStringLiteral("lbDescricao")));

    auto* form = new QFormLayout;
    form->setContentsMargins(16, 12, 16, 4);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_atual = passwordEdit(this, QStringLiteral("EditAtu"));
    m_nova = passwordEdit(this, QStringLiteral("EditNova"));
    m_confirma = passwordEdit(this, QStringLiteral("EditConfirma"));
    // Each row pairs a label's objectName and text with its edit; setBuddy lets the label's text
    // give keyboard focus to that edit.
    const struct {
        const char* name;
        const char* text;
        QLineEdit* edit;
    } rows[] = {
        {"lbSenhaAtu", "Senha Atual :", m_atual},
        {"lbNovaSenha", "Nova Senha : ", m_nova},
        {"lbConfirma", "Confirmação : ", m_confirma},
    };
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.text), this);
        label->setObjectName(QString::fromLatin1(r.name));
        label->setBuddy(r.edit);
        form->addRow(label, r.edit);
    }
    outer->addLayout(form);

    QPushButton* grava = nullptr;
    QPushButton* cancel = nullptr;
    outer->addLayout(look::saveCancelRow(this, QStringLiteral("btGrava"), QStringLiteral("&Gravar"),
                                         QStringLiteral("btCancel"), &grava, &cancel));
    setFixedWidth(320);

    connect(grava, &QPushButton::clicked, this, &TTrocaSenha::gravar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // With no stored password there is nothing to type as the current one, so the field is
    // disabled and checkPasswordChange receives its empty text.
    if (m_core.currentUser().UserPassword.isEmpty())
        m_atual->setEnabled(false);
}

void TTrocaSenha::gravar()
{
    DialogService& dialogs = m_core.context().dialogs();
    const TUserDef& user = m_core.currentUser();
    PasswordPolicy policy;
    policy.forcePassword = m_core.store().settings().forcePassword;
    policy.minPasswordLength = m_core.store().settings().minPasswordLength;
    const PasswordCheck check =
        checkPasswordChange(m_atual->text(), m_nova->text(), m_confirma->text(),
                            user.UserPassword, user.UserName, user.UserLogin, policy);
    if (!check.ok) {
        dialogs.message(this, QStringLiteral("Warning"), check.message,
                        DialogService::Icon::Warning);
        // Only the Current result goes back to the current-password field; every other failed
        // check puts the cursor in the new-password field.
        QLineEdit* focus = check.focus == PasswordCheck::Current ? m_atual : m_nova;
        // A disabled current field cannot take focus, so focus is moved only when the field is
        // enabled.
        if (focus->isEnabled())
            focus->setFocus();
        return;
    }
    // The text is read once, so the store and the core's in-memory copy receive the same value.
    const QString nova = m_nova->text();
    const sql::Status s = m_core.SetUserPassword(user.UserID, nova);
    if (!s) {
        dialogs.message(this, QStringLiteral("Error"), s.message(), DialogService::Icon::Error);
        return;
    }
    // The in-memory password changes only after the store accepted the write, so a failed write
    // leaves the session and the database in agreement.
    m_core.setCurrentPassword(nova);
    // An empty new password, when the policy let it pass, removes the password; the message then
    // names the login that is left without one.
    if (!nova.isEmpty())
        dialogs.message(this, QStringLiteral("Information"),
                        QStringLiteral("Senha alterada com sucesso!"),
                        DialogService::Icon::Information);
    else
        dialogs.message(this, QStringLiteral("Information"),
                        QStringLiteral("Retirada senha do Login %1").arg(user.UserLogin),
                        DialogService::Icon::Information);
    accept();
}

void TTrocaSenha::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred after the base class has handled the show, on every show.
    look::centerOnScreen(this);
}

} // namespace ulvex
