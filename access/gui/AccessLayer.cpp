#include "access/gui/AccessLayer.h"

#include "access/gui/MenuRights.h"
#include "access/gui/TCadPerfil.h"
#include "access/gui/TCadUser.h"
#include "access/gui/TLoginWindow.h"
#include "access/gui/TTrocaSenha.h"
#include "access/gui/TUCControls.h"
#include "access/gui/TViewLog.h"
#include "core/AppContext.h"
#include "core/DialogService.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace ulvex {

AccessLayer::AccessLayer(TUserControl& core, QMenuBar* menu)
    : QObject(&core), m_core(core), m_guard(&core)
{
    setObjectName(QStringLiteral("AccessLayer"));
    TUCControls::installFactory();
    core.setUi(this);
    if (menu) {
        m_menu = new MenuBarRights(menu);
        core.setMainMenu(m_menu);
        // The menu bar may go before the core (both belong to the main window).
        connect(m_menu, &QObject::destroyed, this, [this] {
            if (m_guard && m_core.mainMenu() == m_menu)
                m_core.setMainMenu(nullptr);
            m_menu = nullptr;
        });
    }
    m_filter = new TUCIdleFilter(core.idle(), this);
}

AccessLayer::~AccessLayer()
{
    if (!m_guard)
        return;
    if (m_core.ui() == this)
        m_core.setUi(nullptr);
    if (m_menu && m_core.mainMenu() == m_menu)
        m_core.setMainMenu(nullptr);
}

QWidget* AccessLayer::parentWindow() const
{
    return m_core.context().mainWindow();
}

QStringList AccessLayer::closeSessionWindows()
{
    AppContext& ctx = m_core.context();
    const bool wasEnding = ctx.endingSession();
    ctx.setEndingSession(true);
    // The boxes first, so that no answer is waited for; then the windows
    // opened from the menu, which say what they lose; then whatever else is
    // still shown (dialogs opened from those windows, the layer's own).
    ctx.dialogs().closeAll();
    const QStringList lost = ctx.closeWindows();
    closeRemainingWindows();
    ctx.setEndingSession(wasEnding);
    return lost;
}

namespace {

void closeWindow(QWidget* w)
{
    const QPointer<QWidget> guard(w);
    w->close();
    if (!guard || !guard->isVisible())
        return;
    // A window that refused to close is not left to the next user.
    if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
        dialog->reject();
    if (guard && guard->isVisible())
        guard->hide();
}

} // namespace

void AccessLayer::closeRemainingWindows()
{
    QWidget* main = parentWindow();
    auto skip = [main](QWidget* w) {
        return !w || w == main || qobject_cast<TLoginWindow*>(w) || !w->isVisible();
    };
    // Modal windows from the top of the stack down.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (skip(modal))
            break;
        closeWindow(modal);
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : windows) {
        if (!skip(w) && w->isWindow())
            shown.append(w);
    }
    for (const QPointer<QWidget>& w : shown) {
        if (w && !skip(w))
            closeWindow(w);
    }
}

bool AccessLayer::login(TUserControl& core)
{
    TLoginWindow window(core, parentWindow());
    window.exec();
    return !window.cancelled() && core.isLoggedIn();
}

void AccessLayer::terminate()
{
    if (m_terminate) {
        m_terminate();
        return;
    }
    // Queued, so that it also ends a program whose event loop has not started.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void AccessLayer::openUsers()
{
    TCadUser window(m_core, parentWindow());
    window.exec();
}

void AccessLayer::openProfiles()
{
    TCadPerfil window(m_core, parentWindow());
    window.exec();
}

void AccessLayer::openChangePassword()
{
    TTrocaSenha window(m_core, parentWindow());
    window.exec();
}

void AccessLayer::openLog()
{
    TViewLog window(m_core, parentWindow());
    window.exec();
}

void AccessLayer::bindMenuItems(const Binder& bind,
                                const std::function<bool(const QString&)>& hasCommand)
{
    const struct {
        const char* item;
        void (AccessLayer::*open)();
    } bindings[] = {
        {"ControledeUsurios1", &AccessLayer::openUsers},
        {"PerfildeUsurios1", &AccessLayer::openProfiles},
        {"rocarSenha1", &AccessLayer::openChangePassword},
        {"LogDoSistema1", &AccessLayer::openLog},
    };
    for (const auto& b : bindings) {
        const QString name = QString::fromLatin1(b.item);
        if (hasCommand && hasCommand(name))
            continue;
        const auto open = b.open;
        bind(name, [this, open] { (this->*open)(); });
    }
}

} // namespace ulvex
