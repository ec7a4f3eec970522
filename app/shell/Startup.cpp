#include "app/shell/Startup.h"

#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "app/shell/ShellPictures.h"
#include "app/shell/TFormPrin.h"
#include "app/shell/TFrm_Config.h"
#include "app/shell/TFrm_Splash.h"
#include "data/core/Office.h"
#include "sqlengine/Address.h"
#include "sqlengine/Database.h"
#include "widgets/QtDialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace ulvex {

Startup::Startup(DialogService* dialogs, const QString& settingsPath)
{
    if (!dialogs) {
        m_ownDialogs = std::make_unique<QtDialogService>();
        dialogs = m_ownDialogs.get();
    }
    m_dialogs = dialogs;
    m_store = std::make_unique<SettingsStore>(settingsPath);
    m_ctx = std::make_unique<AppContext>(m_store.get(), m_dialogs);
    m_dataOwner = std::make_unique<QObject>();
    m_dataOwner->setObjectName(QStringLiteral("DataModuleOwner"));
}

Startup::~Startup()
{
    // The main window goes first; the data module and its connection after it.
    m_main.reset();
    delete m_splash.data();
    m_dataOwner.reset();
    m_mainDb.reset();
}

void Startup::start(const QStringList& arguments)
{
    // The main window's picture is decoded meanwhile, on the other core.
    shellpictures::prepareBackground();
    // 1. Splash, painted at once.
    if (m_showSplash) {
        m_splash = new TFrm_Splash;
        m_splash->showNow();
    }

    // 2. The application's title, the title of every message box.
    QCoreApplication::setApplicationName(QStringLiteral("Ulvex"));
    QApplication::setWindowIcon(QIcon(shellpictures::emblem()));

    // "--demo" asks for the sample office; a file named by the first other
    // argument is kept for the history editor.
    QStringList args = arguments;
    m_demoRequested = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() > 1 && QFileInfo(args.at(1)).isFile())
        m_ctx->setStartFile(QFileInfo(args.at(1)).absoluteFilePath());

    prepareSettings();
    recoverOfficeReplacement();

    // 3. The data module and its connection to the main database (or once
    // the login window is up).
    if (!m_dataModuleAfterLogin)
        openDataModule();

    // 4. The main window.
    progress(QStringLiteral("Abrindo a janela principal..."));
    m_main = std::make_unique<TFormPrin>(*m_ctx, [this](QWidget* parent) { runConfiguration(parent); });
    // 5. Windows that live for the run, commands and the access layer.
    if (m_hooks.mainWindowCreated)
        m_hooks.mainWindowCreated(*this, *m_main);
    // 6.
    m_ctx->shared().Ir_Para_Marcador = false;
}

void Startup::openDataModule()
{
    if (m_dataModuleMade)
        return;
    m_dataModuleMade = true;
    progress(QStringLiteral("Conectando ao banco de dados..."));
    if (m_hooks.createDataModule)
        m_hooks.createDataModule(*this);
    else
        openMainDatabase();
}

void Startup::finish()
{
    // 7. Splash away, main window up.
    if (m_splash) {
        m_splash->hide();
        delete m_splash.data();
    }
    if (m_main)
        m_main->showMaximized();
}

int Startup::exec()
{
    finish();
    if (!m_main)
        return 1;
    return QApplication::exec();
}

void Startup::prepareSettings()
{
    if (!needsFirstStart(*m_store)) {
        if (m_demoRequested)
            mensagemSemSplash(QStringLiteral("O escritório de demonstração é criado só no primeiro uso, com as "
                                             "configurações vazias; estas já existem em ")
                              + QDir::toNativeSeparators(m_store->path()) + QStringLiteral(".") + QLatin1Char('\r')
                              + QStringLiteral("Para criá-lo, use outro arquivo de configurações (ULVEX_SETTINGS) "
                                               "ou \"ulvexctl init --demo\"."));
        return;
    }
    // First start: the shipped settings, and a main database and an empty
    // users database in the user's data folder. The main database is an
    // empty office unless the sample office was asked for.
    m_firstStart = true;
    progress(QStringLiteral("Primeiro uso: preparando as configurações e o banco de dados..."));
    DemoOptions demo = m_demo;
    const auto outer = demo.progress;
    demo.progress = [this, outer](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        progress(QStringLiteral("Primeiro uso: criando o banco de dados de demonstração (%1%)...")
                     .arg(percent));
        if (outer)
            outer(done, total);
    };
    const sql::Status status = initDefaultOffice(*m_store, m_demoRequested, demo);
    if (!status) {
        mensagemSemSplash(QStringLiteral("Não foi possível preparar o primeiro uso do Ulvex:")
                          + QLatin1Char('\r') + status.message());
        return;
    }
    if (m_demoRequested)
        return;
    const OfficePaths paths = defaultOfficePaths();
    mensagemSemSplash(
        QStringLiteral("Primeiro uso do Ulvex: foi criado um banco de dados vazio, só para este usuário.")
        + QLatin1Char('\r') + QLatin1Char('\r') + QStringLiteral("Banco de dados: ")
        + QDir::toNativeSeparators(paths.main) + QLatin1Char('\r') + QStringLiteral("Controle de acesso: ")
        + QDir::toNativeSeparators(paths.users) + QLatin1Char('\r') + QStringLiteral("Configurações: ")
        + QDir::toNativeSeparators(m_store->path()) + QLatin1Char('\r') + QLatin1Char('\r')
        + QStringLiteral("Para trabalhar nos arquivos compartilhados do escritório, indique-os em "
                         "\"Configuração\" / \"Opções\", página \"Banco de Dados\" (Banco de Dados e "
                         "Controle de Acesso)."));
}

void Startup::semSplash(const std::function<void()>& passo)
{
    // The splash stays on top; keep it out of the way of a dialog.
    const bool splashShown = m_splash && m_splash->isVisible();
    if (splashShown)
        m_splash->hide();
    passo();
    if (splashShown)
        m_splash->showNow();
}

void Startup::mensagemSemSplash(const QString& texto)
{
    semSplash([&] { m_ctx->fn().Mensagem(texto); });
}

void Startup::recoverOfficeReplacement()
{
    // A replacement of the office's databases (ulvexctl init --force, a
    // restore) that was cut short is finished or undone before anything
    // opens them.
    const QString chave = QString::fromLatin1(kChave);
    QString message;
    if (recoverOfficeFiles(m_ctx->fn().Ler_Registro(chave, QStringLiteral("Banco")),
                           m_ctx->fn().Ler_Registro(chave, QStringLiteral("CUser")), &message))
        m_ctx->fn().Mensagem(message);
}

bool Startup::tryOpenMainDatabase(bool report)
{
    // The data module (TDM1) takes this place when it exists: it owns the
    // main connection and the shared queries. Until then the main database
    // is opened straight through the engine layer.
    m_mainDb.reset();
    const QString banco = m_ctx->fn().Ler_Registro(QString::fromLatin1(kChave),
                                                   QStringLiteral("Banco"));
    QString detail;
    if (banco.isEmpty() || banco == QLatin1String("vazio")
        || (!sql::isServerAddress(banco) && !QFileInfo(banco).isFile())) {
        if (report)
            m_ctx->fn().Mensagem(QStringLiteral("Este Banco não existe ou não está disponível."));
        detail = banco;
    } else {
        sql::OpenOptions options;
        options.create = false;
        sql::Status status;
        m_mainDb = sql::Database::open(banco, options, &status);
        if (m_mainDb && !m_mainDb->catalog().table(QStringLiteral("Cadastro de Clandestinas"))) {
            status = sql::Status::error(
                QStringLiteral("A tabela Cadastro de Clandestinas não existe em ") + banco);
            m_mainDb.reset();
        }
        if (m_mainDb)
            return true;
        detail = status.message();
    }
    if (report) {
        QString text = QStringLiteral("Erro ao Atualizar Dados:");
        if (!detail.isEmpty())
            text += QLatin1Char('\r') + detail;
        m_ctx->fn().Mensagem(text);
    }
    return false;
}

bool Startup::openMainDatabase()
{
    if (tryOpenMainDatabase(true))
        return true;
    runConfiguration(nullptr, [this] { tryOpenMainDatabase(true); });
    return m_mainDb != nullptr;
}

void Startup::runConfiguration(QWidget* parent, std::function<void()> then)
{
    if (m_gate && !m_gate()) {
        // After the login the main window is the parent.
        m_waiting.append([this, then] {
            runConfiguration(m_main.get(), {});
            if (then)
                then();
        });
        return;
    }
    semSplash([&] {
        if (m_hooks.configure)
            m_hooks.configure(*m_ctx, parent);
        else
            TFrm_Config::run(*m_ctx, parent);
    });
    if (then)
        then();
}

void Startup::runWaitingConfiguration()
{
    const QList<std::function<void()>> waiting = std::exchange(m_waiting, {});
    for (const auto& step : waiting)
        step();
}

void Startup::progress(const QString& text)
{
    if (m_splash)
        m_splash->setProgress(text);
}

} // namespace ulvex
