#pragma once

// The access layer on the widgets: the login window for the core, the
// per-window appliers, the activity filter of the idle watcher, the main
// menu under rights and the four menu items bound to the layer's windows.
//
//     auto* core = new TUserControl(ctx, mainWindow);
//     auto* layer = new AccessLayer(*core, mainWindow->menuBar());
//     layer->bindMenuItems(binder);     // "Cadastro de Usuários", ...
//     connect(..., core, &TUserControl::BeginLogin);
//
// The program's assembly (app/program) does all of it for the main window.

#include "access/core/UserControl.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenuBar;
class QWidget;

namespace ulvex {

class MenuBarRights;
class TUCIdleFilter;

class AccessLayer : public QObject, public AccessUi {
    Q_OBJECT
public:
    // `menu` null: no main menu under rights. The layer is a child of the core.
    AccessLayer(TUserControl& core, QMenuBar* menu);
    ~AccessLayer() override;

    TUserControl& core() const { return m_core; }

    // AccessUi
    bool login(TUserControl& core) override;
    void terminate() override;
    QStringList closeSessionWindows() override;
    // What ending the program does. Default: quit the application once its
    // event loop runs.
    void setTerminateHandler(std::function<void()> handler) { m_terminate = std::move(handler); }

    // The layer's windows, each created for one use, shown modally and
    // destroyed when it closes.
    void openUsers();
    void openProfiles();
    void openChangePassword();
    void openLog();

    // Binds the four menu items to the windows above. `hasCommand` tells
    // whether an item already has a handler of its own (then it is kept).
    using Binder = std::function<void(const QString& itemName, std::function<void()> command)>;
    void bindMenuItems(const Binder& bind, const std::function<bool(const QString&)>& hasCommand);

private:
    QWidget* parentWindow() const;
    // Every window still shown but the main one, modal ones innermost first.
    void closeRemainingWindows();

    TUserControl& m_core;
    // Null once the core is being destroyed (the layer is its child).
    QPointer<TUserControl> m_guard;
    MenuBarRights* m_menu = nullptr;
    TUCIdleFilter* m_filter = nullptr;
    std::function<void()> m_terminate;
};

} // namespace ulvex
