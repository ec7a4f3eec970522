// The access layer plugged into the main window.

#include "access/gui/AccessLayer.h"

#include "access/core/AccessSetup.h"
#include "app/core/AppContext.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"

#include <QMenuBar>

namespace ulvex {

// The core is a child of the main window and the layer a child of the core. The four menu items
// get the layer's windows only where the main window has no command of its own for them.
TUserControl* installAccessLayer(TFormPrin& formPrin)
{
    auto* core = new TUserControl(formPrin.context(), &formPrin);
    core->setObjectName(QStringLiteral("UserControl1"));
    // The users database through the main window's own connection.
    core->connection().setProvider([&formPrin] { return formPrin.usersDatabase(); });
    auto* layer = new AccessLayer(*core, formPrin.menuBar());
    layer->bindMenuItems(
        [&formPrin](const QString& item, std::function<void()> command) {
            formPrin.setCommand(item, std::move(command));
        },
        [&formPrin](const QString& item) { return formPrin.hasCommand(item); });

    // Starting the layer begins the login, a logoff request ends the session, and a successful
    // login refreshes the user shown by the main window.
    QObject::connect(&formPrin, &TFormPrin::accessLayerStart, core, &TUserControl::BeginLogin);
    QObject::connect(&formPrin, &TFormPrin::logoffRequested, core, &TUserControl::EndSession);
    QObject::connect(core, &TUserControl::loginSucess, &formPrin, &TFormPrin::refreshUsuario);
    core->attach(&formPrin, QStringLiteral("FormPrin"), naInvisible);
    return core;
}

// The hook keeps the mainWindowCreated handler that was already set and runs it first, so several
// installers can be chained before the access layer is installed on the new main window.
void installAccessLayer(Startup& startup)
{
    registerUsersDbSetup(startup.store(), true);
    Startup::Hooks& hooks = startup.hooks();
    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& formPrin) {
        if (before)
            before(s, formPrin);
        installAccessLayer(formPrin);
    };
}

} // namespace ulvex
