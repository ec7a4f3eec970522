// The program's assembly: subsystems plugged into the shell.

#include "app/program/Program.h"

#include "access/core/AccessSetup.h"
#include "access/gui/AccessLayer.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "data/backup/AutoBackup.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "exchange/filecopy/TForm_Copy_Arq.h"
#include "exchange/maintenance/Manutencao.h"
#include "exchange/update/TFrmAtualizar.h"
#include "exchange/gui/TFrm_Xls.h"
#include "registry/TFrm_Cad_Cid.h"
#include "registry/TFrm_Cad_Cla.h"
#include "reports/ListasRelatorio.h"
#include "reports/TFormRel.h"
#include "reports/TQRPasta.h"
#include "reports/labelwindow/TForm_Etq.h"
#include "search/TFrmLoc.h"
#include "workflows/TForm_Cad_Denuncia.h"
#include "workflows/TForm_Cad_Fiscalizada.h"
#include "workflows/TForm_Cad_Func.h"
#include "workflows/TForm_Cad_Pavd.h"
#include "workflows/TForm_Cad_Radar.h"

#include <QMenuBar>

namespace ulvex {

void assembleProgram(Startup& startup)
{
    instalarCadastro(startup);
    installAccessLayer(startup);
    instalarFuncionarios(startup);
    installAutoBackup(startup);
}

void startAutoBackup(TFormPrin& prin)
{
    AppContext& ctx = prin.context();
    const QString chave = QString::fromLatin1(kChave);
    const QString folder = ctx.fn().Ler_Registro(chave, QStringLiteral("BackupPasta")).trimmed();
    if (folder.isEmpty() || folder == QLatin1String("vazio"))
        return;
    const QString main = ctx.config().Banco.trimmed();
    const QString users = ctx.config().CUser.trimmed();
    if (!backup::AutoBackup::due(folder))
        return;
    auto* job = new backup::AutoBackup(&prin);
    QObject::connect(job, &backup::AutoBackup::progress, &prin, [&prin](int percent) {
        prin.setStatusText(3, QStringLiteral("Cópia: %1%").arg(percent));
    });
    QObject::connect(job, &backup::AutoBackup::finished, &prin, [&prin, &ctx](bool ok, const QString& detail) {
        prin.setStatusText(3, ok ? QStringLiteral("Cópia feita") : QStringLiteral("Cópia falhou"));
        if (!ok)
            ctx.dialogs().message(&prin, QStringLiteral("Ulvex"),
                                  QStringLiteral("A cópia de segurança automática falhou:\r") + detail,
                                  DialogService::Icon::Warning);
    });
    prin.setStatusText(3, QStringLiteral("Cópia: 0%"));
    job->start(main, users, folder);
}

void installAutoBackup(Startup& startup)
{
    Startup::Hooks& hooks = startup.hooks();
    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& prin) {
        if (before)
            before(s, prin);
        startAutoBackup(prin);
    };
}

void bindMenuCommands(TFormPrin& prin)
{
    AppContext& ctx = prin.context();
    prin.setCommand(QStringLiteral("Cidades1"), [&ctx, &prin] { TFrm_Cad_Cid::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("CadastrodeClandestinasSQL1"),
                    [&ctx, &prin] { TFrm_Cad_Cla::executar(ctx, &prin); });
    prin.setCommand(QStringLiteral("ImpressodeEtiquetaparaPastas1"), [&ctx, &prin] { TForm_Etq::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("Cad_Fiscal"), [&ctx, &prin] { TForm_Cad_Fiscalizada::executar(ctx, &prin); });
    prin.setCommand(QStringLiteral("Pavd"), [&ctx, &prin] { TForm_Cad_Pavd::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("ratamentodeDenncias2"), [&ctx, &prin] { TForm_Cad_Denuncia::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("DennciasaReceber1"), [&ctx, &prin] { TForm_Cad_Radar::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("Funcionrios1"), [&ctx, &prin] { TForm_Cad_Func::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("Geral1"), [&ctx, &prin] { TFormRel::listaGeral(ctx, &prin); });
    for (const ComandoResultado& c : comandosResultado())
        prin.setCommand(c.item, [&ctx, &prin, &c] { TFormRel::listaResultado(ctx, &prin, c); });
    prin.setFolderCoverHandler([&ctx, &prin](const QString& pasta) { return TQRPasta::mostrar(ctx, &prin, pasta); });
    prin.setCommand(QStringLiteral("Update1"), [&ctx, &prin] {
        TFrmAtualizar w(ctx, QStringLiteral("Ulvex"), UFunction::Dir_Aplicacao(), &prin);
        w.exec();
    });
    prin.setCommand(QStringLiteral("UlvexExplorer1"), [&ctx, &prin] {
        TForm_Copy_Arq w(ctx, &prin);
        w.exec();
    });
    prin.setCommand(QStringLiteral("ImportarTabelasExcel1"), [&ctx, &prin] { TFrm_Xls::abrir(ctx, &prin); });
    prin.setCommand(QStringLiteral("CriarTabela1"), [&ctx, &prin] { Abre_Editor_Sql(ctx, &prin); });
    prin.setCommand(QStringLiteral("LimparTabela1"), [&ctx, &prin] { LimparTabela(ctx, &prin); });
}

void instalarFuncionarios(Startup& startup)
{
    // The employees window lives for the whole run, under the access layer.
    // It is made once the first session starts: nothing needs it before, and
    // the login comes up sooner without it.
    Startup::Hooks& hooks = startup.hooks();
    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& prin) {
        if (before)
            before(s, prin);
        AppContext& ctx = s.context();
        TFormPrin* janela = &prin;
        auto criar = [&ctx, janela] {
            if (ctx.dm() && !ctx.window<TForm_Cad_Func>())
                TForm_Cad_Func::criar(ctx, janela);
        };
        if (TUserControl* access = ctx.access())
            QObject::connect(access, &TUserControl::sessionStarted, janela, criar);
        else
            criar();
    };
}

void instalarCadastro(Startup& startup)
{
    Startup::Hooks& hooks = startup.hooks();
    // Every "Filtrar" opens the search window.
    TFrmLoc::instalar();

    // The data module connects to the main database and opens the shared
    // tables; when that fails it has said so, and the configuration step runs
    // before one more try (with the access layer, after the first login).
    hooks.createDataModule = [](Startup& s) {
        auto* dm = new TDM1(s.context(), s.dataModuleOwner());
        s.context().setDm(dm);
        if (!dm->criar())
            s.runConfiguration(nullptr, [dm] { dm->reconectar(); });
    };

    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& prin) {
        if (before)
            before(s, prin);
        bindMenuCommands(prin);
    };
}

TUserControl* installAccessLayer(TFormPrin& formPrin)
{
    auto* core = new TUserControl(formPrin.context(), &formPrin);
    core->setObjectName(QStringLiteral("UserControl1"));
    // The users database through the main window's own connection.
    core->connection().setProvider(
        [&formPrin](QString* error) { return formPrin.usersDatabase(error); });
    auto* layer = new AccessLayer(*core, formPrin.menuBar());
    layer->bindMenuItems(
        [&formPrin](const QString& item, std::function<void()> command) {
            formPrin.setCommand(item, std::move(command));
        },
        [&formPrin](const QString& item) { return formPrin.hasCommand(item); });

    QObject::connect(&formPrin, &TFormPrin::accessLayerStart, core, &TUserControl::BeginLogin);
    QObject::connect(&formPrin, &TFormPrin::logoffRequested, core, &TUserControl::EndSession);
    QObject::connect(core, &TUserControl::loginSucess, &formPrin, &TFormPrin::refreshUsuario);
    // While nobody is logged in the status bar names nobody.
    QObject::connect(core, &TUserControl::loggedOff, &formPrin, &TFormPrin::refreshUsuario);
    core->attach(&formPrin, QStringLiteral("FormPrin"), naInvisible);
    return core;
}

void installAccessLayer(Startup& startup)
{
    // A first start's users database gets its tables; the first login adds
    // the initial administrator with its initial rights and says so. The
    // demo office's administrator gets every right.
    registerUsersDbSetup(startup.store(), [&startup] {
        return startup.demoRequested() ? UsersDbContent::EveryRight : UsersDbContent::Tables;
    });
    // No configuration dialog before a successful login: there the paths of
    // both databases, the users database's included, could be changed.
    startup.setConfigurationGate([&startup] {
        const TUserControl* access = startup.context().access();
        return access && access->isLoggedIn();
    });
    Startup::Hooks& hooks = startup.hooks();
    const auto before = hooks.mainWindowCreated;
    hooks.mainWindowCreated = [before](Startup& s, TFormPrin& formPrin) {
        if (before)
            before(s, formPrin);
        TUserControl* core = installAccessLayer(formPrin);
        // The data module comes while the user types (or with the session,
        // when the login ended first); then the configuration that waited.
        QObject::connect(core, &TUserControl::loginWindowShown, core, [&s] { s.openDataModule(); });
        QObject::connect(core, &TUserControl::sessionStarted, core, [&s] {
            s.openDataModule();
            s.runWaitingConfiguration();
        });
    };
}

} // namespace ulvex
