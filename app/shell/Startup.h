#pragma once

// The program's entry sequence: splash, application title, settings store
// (with the first-start office), main database, main window, then the event
// loop. Kept out of main() so tests can run it.

#include "app/shell/TFrm_Splash.h"
#include "data/core/DemoOffice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ulvex {

class AppContext;
class DialogService;
class SettingsStore;
class TFormPrin;

namespace sql {
class Database;
}

class Startup {
public:
    struct Hooks {
        // Creates the data module, which connects to the main database and,
        // when that fails, reports it and runs the configuration step. Objects
        // it creates for the run are parented to dataModuleOwner(). Default:
        // openMainDatabase().
        std::function<void(Startup&)> createDataModule;
        // Runs once the main window exists: menu commands, the access layer,
        // windows that live for the whole run.
        std::function<void(Startup&, TFormPrin&)> mainWindowCreated;
        // The configuration step (modal). Default: the TFrm_Config dialog.
        std::function<void(AppContext&, QWidget* parent)> configure;
    };

    // `dialogs` null: the Qt dialogs. `settingsPath` empty: $ULVEX_SETTINGS,
    // else the default store.
    explicit Startup(DialogService* dialogs = nullptr, const QString& settingsPath = {});
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    Hooks& hooks() { return m_hooks; }
    // The sample office a first start makes when asked for it ("--demo").
    void setFirstStartDemo(const DemoOptions& demo) { m_demo = demo; }
    void setShowSplash(bool show) { m_showSplash = show; }
    // "--demo" was among the arguments of run().
    bool demoRequested() const { return m_demoRequested; }
    // The data module made once the login window is on screen, since the
    // login does not need it, instead of before the main window: the program
    // calls openDataModule() then (and at each session start, in case the
    // login ended before).
    void setDataModuleAfterLogin(bool after) { m_dataModuleAfterLogin = after; }
    // Makes the data module (the createDataModule step) unless made already.
    void openDataModule();

    // Every step before the event loop. `arguments` are the program's
    // (the program name first); "--demo" asks a first start for the sample
    // office instead of an empty one.
    void start(const QStringList& arguments);
    // Hides and destroys the splash, shows the main window maximised and
    // runs the event loop until it closes.
    int exec();
    // The last steps of exec() without the event loop.
    void finish();

    AppContext& context() { return *m_ctx; }
    SettingsStore& store() { return *m_store; }
    DialogService& dialogs() { return *m_dialogs; }
    TFormPrin* mainWindow() const { return m_main.get(); }
    TFrm_Splash* splash() const { return m_splash; }
    QObject* dataModuleOwner() { return m_dataOwner.get(); }
    // Whether this start laid down the settings and the office.
    bool firstStart() const { return m_firstStart; }

    // The main database until the data module owns the connection.
    sql::Database* mainDatabase() const { return m_mainDb.get(); }
    // Opens `Banco`; on failure shows "Erro ao Atualizar Dados:", runs the
    // configuration step and tries once more. Returns whether it is open.
    bool openMainDatabase();

    // The configuration step (modal), then `then`. While the gate is shut
    // (nobody logged in yet) both wait for runWaitingConfiguration(): no
    // configuration dialog opens before a successful login.
    void runConfiguration(QWidget* parent, std::function<void()> then = {});
    // Whether configuration may open now; unset: always.
    void setConfigurationGate(std::function<bool()> open) { m_gate = std::move(open); }
    bool configurationWaiting() const { return !m_waiting.isEmpty(); }
    // Runs the steps that waited (the access layer calls it after a login).
    void runWaitingConfiguration();

private:
    void prepareSettings();
    void recoverOfficeReplacement();
    // Runs a modal step with the splash out of its way.
    void semSplash(const std::function<void()>& passo);
    void mensagemSemSplash(const QString& texto);
    bool tryOpenMainDatabase(bool report);
    void progress(const QString& text);

    Hooks m_hooks;
    std::unique_ptr<DialogService> m_ownDialogs;
    DialogService* m_dialogs = nullptr;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<QObject> m_dataOwner;
    std::unique_ptr<sql::Database> m_mainDb;
    std::unique_ptr<TFormPrin> m_main;
    QPointer<TFrm_Splash> m_splash;
    DemoOptions m_demo;
    bool m_showSplash = true;
    bool m_firstStart = false;
    bool m_demoRequested = false;
    bool m_dataModuleAfterLogin = false;
    bool m_dataModuleMade = false;
    std::function<bool()> m_gate;
    QList<std::function<void()>> m_waiting;
};

} // namespace ulvex
