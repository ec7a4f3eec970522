/*
 * Shows the login dialog: a banner, a left picture and an input panel sized to fit them. The user
 * field is prefilled with the operating-system account name. It can be dismissed only by a
 * successful check or an explicit cancel; done and closeEvent block every other way out. Once the
 * native window is first exposed, the core is told through a queued call. Failed attempts are
 * counted, and reaching the configured limit cancels the dialog.
 */
#include "access/gui/TLoginWindow.h"

#include "access/core/UserControl.h"
#include "access/gui/AccessLook.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QValidator>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace ulvex {

namespace {

// Limits typing to `max` characters while keeping a longer text placed by
// the program (which can still be shortened).
class TypingLimit : public QValidator {
public:
    // The validator is parented to the edit, and it follows the edit's length through textChanged.
    TypingLimit(QLineEdit* edit, int max) : QValidator(edit), m_max(max)
    {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_last = text.size(); });
    }
    // Text placed before arming is taken as it is.
    void arm() { m_armed = true; }
    State validate(QString& input, int&) const override
    {
        // Blocks only growth beyond max. For example, with max 30 a prefilled 35-character name
        // may shrink to 34, but typing it back to 35 is rejected because 35 is more than both 30
        // and the last length 34.
        if (m_armed && input.size() > m_max && input.size() > m_last)
            return Invalid;
        return Acceptable;
    }

private:
    int m_max;
    qsizetype m_last = 0;
    bool m_armed = false;
};

QLabel* picture(QWidget* parent, const QString& name, const QPixmap& pm)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(pm);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

QString TLoginWindow::osUserName()
{
    // The first non-empty variable wins, in this order. The password database entry for the
    // effective user is the fallback, and an empty string comes back when neither gives a name.
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

TLoginWindow::TLoginWindow(TUserControl& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("LoginWindow"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top: the banner.
    const QPixmap banner = look::loginBanner();
    auto* pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("PTop"));
    auto* topLayout = new QHBoxLayout(pTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(picture(pTop, QStringLiteral("ImgTop"), banner));
    // The panel is fixed to the banner's height so the picture is never stretched or cropped
    // vertically.
    pTop->setFixedHeight(banner.height());
    // The banner is centred; the panel continues its colours on both sides.
    pTop->setAttribute(Qt::WA_StyledBackground);
    pTop->setStyleSheet(QStringLiteral("#PTop { background: qlineargradient(x1:0, y1:0, x2:1, "
                                       "y2:0, stop:0 rgb(24,58,112), stop:1 rgb(70,130,190)); }"));
    outer->addWidget(pTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    const QPixmap left = look::loginLeftPicture();
    auto* pLeft = new QWidget(this);
    pLeft->setObjectName(QStringLiteral("PLeft"));
    // The left column is as wide as its picture, which the dialog's fixed width below relies on.
    pLeft->setFixedWidth(left.width());
    auto* leftLayout = new QVBoxLayout(pLeft);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(picture(pLeft, QStringLiteral("imgLeft"), left));
    middle->addWidget(pLeft);

    // The input panel (340 x 132).
    auto* input = new QWidget(this);
    input->setObjectName(QStringLiteral("PLogin"));
    input->setFixedSize(340, 132);
    auto* grid = new QGridLayout(input);
    grid->setContentsMargins(12, 14, 16, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* lbUser = new QLabel(QStringLiteral("Usuário "), input);
    lbUser->setObjectName(QStringLiteral("LbUsuario"));
    m_user = new QLineEdit(input);
    m_user->setObjectName(QStringLiteral("EditUsuario"));
    // Typing is limited to what the users table holds, so that every login
    // and password the administration windows store can be typed here.
    auto* limit = new TypingLimit(m_user, UserStore::kMaxLoginLength);
    m_user->setValidator(limit);
    lbUser->setBuddy(m_user);
    auto* lbPass = new QLabel(QStringLiteral("Senha : "), input);
    lbPass->setObjectName(QStringLiteral("LbSenha"));
    m_password = new QLineEdit(input);
    m_password->setObjectName(QStringLiteral("EditSenha"));
    // Unlike the user field, the password is hard-capped, so even text placed by the program is
    // cut to the table's length.
    m_password->setMaxLength(UserStore::kMaxPasswordLength);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    lbPass->setBuddy(m_password);
    grid->addWidget(lbUser, 0, 0);
    grid->addWidget(m_user, 0, 1, 1, 2);
    grid->addWidget(lbPass, 1, 0);
    grid->addWidget(m_password, 1, 1, 1, 2);

    auto* esqueci = new QLabel(QStringLiteral("<a href=\"#\">Esqueci a senha</a>"), input);
    esqueci->setObjectName(QStringLiteral("lbEsqueci"));
    esqueci->hide(); // no mail is sent by this system
    grid->addWidget(esqueci, 2, 0, 1, 3);

    m_ok = new QPushButton(QStringLiteral("OK"), input);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    m_ok->setDefault(true);              // Enter anywhere acts as OK
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), input);
    cancel->setObjectName(QStringLiteral("BtCancela"));
    // Only OK is the default button, so Enter never triggers Cancel.
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    middle->addWidget(input);
    outer->addLayout(middle);

    auto* pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("PBottom"));
    // A zero-height bottom panel adds nothing to the fixed height computed below.
    pBottom->setFixedHeight(0);
    outer->addWidget(pBottom);

    // Width: the widest of the banner, the left picture with the input panel
    // and the bottom picture; height: the taller of the picture columns.
    const int width = qMax(banner.width(), left.width() + 340);
    const int height = banner.height() + qMax(left.height(), 132);
    setFixedSize(width, height);

    connect(m_ok, &QPushButton::clicked, this, &TLoginWindow::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TLoginWindow::cancelClicked);

    m_user->setText(osUserName());
    // Arming after the prefill lets an account name longer than the login limit stay in the field
    // as placed.
    limit->arm();
}

void TLoginWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The native window exists only once the dialog is shown. The filter is installed until the
    // first exposure has been seen.
    if (QWindow* janela = windowHandle(); janela && !m_exposed)
        janela->installEventFilter(this);
    look::centerOnScreen(this);
    // With the name prefilled, the cursor goes straight to the password.
    if (!m_user->text().isEmpty())
        m_password->setFocus();
    else
        m_user->setFocus();
}

bool TLoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Told once the window is on screen, after the event that put it there.
    if (!m_exposed && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        m_exposed = true;
        // The queued call makes loginWindowShown run from the event loop after this filter
        // returns, not inside the expose handling.
        QMetaObject::invokeMethod(&m_core, &TUserControl::loginWindowShown, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginWindow::okClicked()
{
    AppContext& ctx = m_core.context();
    sql::Status error;
    if (m_core.CheckCredentials(m_user->text(), m_password->text(), &error)) {
        // m_leaving must be set before accept, or done would refuse to close because the login
        // check may not yet count as logged in.
        m_leaving = true;
        accept();
        return;
    }
    // A set error means the check itself failed, not the credentials. It is shown and does not
    // count as an attempt.
    if (!error.ok()) {
        ctx.dialogs().message(this, QStringLiteral("Error"), error.message(),
                              DialogService::Icon::Error);
        return;
    }
    ctx.dialogs().message(this, QStringLiteral("Warning"),
                          QStringLiteral("Usuário ou Senha inválidos!"),
                          DialogService::Icon::Warning);
    ++m_failed;
    const int max = m_core.store().settings().maxLoginAttempts;
    // A limit of 0 or less turns the count off. With a limit of 3, the third wrong pair shows the
    // message and cancels the dialog.
    if (max > 0 && m_failed >= max) {
        ctx.dialogs().message(this, QStringLiteral("Error"),
                              QStringLiteral("%1 Tentativas de login inválido. Por motivos de "
                                             "segunça o \rsistema será fechado.")
                                  .arg(max),
                              DialogService::Icon::Error);
        cancelClicked();
    }
}

void TLoginWindow::cancelClicked()
{
    // Setting m_leaving lets reject pass the guard in done.
    m_cancelled = true;
    m_leaving = true;
    reject();
}

void TLoginWindow::done(int result)
{
    // Esc and the close box do nothing until a login succeeds.
    if (!m_leaving && !m_core.isLoggedIn())
        return;
    // Both accept and reject end here, so this single guard covers Esc as well as the buttons.
    QDialog::done(result);
}

void TLoginWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open when the close box or a window-manager close comes
    // before a login.
    if (!m_leaving && !m_core.isLoggedIn()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ulvex
