#include "access/gui/AccessLayer.h"

#include "access/gui/MenuRights.h"
#include "access/gui/TCadPerfil.h"
#include "access/gui/TCadUser.h"
#include "access/gui/TIncUser.h"
#include "access/gui/TLoginWindow.h"
#include "access/gui/TTrocaSenha.h"
#include "access/gui/TUCControls.h"
#include "access/gui/TUserPermis.h"
#include "access/gui/TViewLog.h"
#include "core/AppContext.h"

#include <QApplication>
#include <QMenuBar>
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

// The administration windows are not under rights: a log-off (say, after the
// idle time) closes them, so the next user never finds one open.
void AccessLayer::closeOwnWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!w->isVisible())
            continue;
        if (qobject_cast<TCadUser*>(w) || qobject_cast<TIncUser*>(w) || qobject_cast<TCadPerfil*>(w)
            || qobject_cast<TIncPerfil*>(w) || qobject_cast<TUserPermis*>(w)
            || qobject_cast<TTrocaSenha*>(w) || qobject_cast<TViewLog*>(w))
            static_cast<QDialog*>(w)->reject();
    }
}

bool AccessLayer::login(TUserControl& core)
{
    closeOwnWindows();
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
