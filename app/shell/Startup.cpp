#include "app/shell/Startup.h"

#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "app/shell/ShellPictures.h"
#include "app/shell/TFormPrin.h"
#include "app/shell/TFrm_Config.h"
#include "app/shell/TFrm_Splash.h"
#include "data/core/Office.h"
#include "sqlengine/Database.h"
#include "widgets/QtDialogService.h"

#include <QApplication>
#include <QFileInfo>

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
    // 1. Splash, painted at once.
    if (m_showSplash) {
        m_splash = new TFrm_Splash;
        m_splash->showNow();
    }

    // 2. The application's title, the title of every message box.
    QCoreApplication::setApplicationName(QStringLiteral("Ulvex"));
    QApplication::setWindowIcon(QIcon(shellpictures::emblem()));

    // A file named by the first argument is kept for the history editor.
    if (arguments.size() > 1 && QFileInfo(arguments.at(1)).isFile())
        m_ctx->setStartFile(QFileInfo(arguments.at(1)).absoluteFilePath());

    prepareSettings();
    recoverOfficeReplacement();

    // 3. The data module and its connection to the main database.
    progress(QStringLiteral("Conectando ao banco de dados..."));
    if (m_hooks.createDataModule)
        m_hooks.createDataModule(*this);
    else
        openMainDatabase();

    // 4. The main window.
    progress(QStringLiteral("Abrindo a janela principal..."));
    m_main = std::make_unique<TFormPrin>(*m_ctx, [this](QWidget* parent) { runConfiguration(parent); });
    // 5. Windows that live for the run, commands and the access layer.
    if (m_hooks.mainWindowCreated)
        m_hooks.mainWindowCreated(*this, *m_main);
    // 6.
    m_ctx->shared().Ir_Para_Marcador = false;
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
    if (!needsFirstStart(*m_store))
        return;
    // First start: the shipped settings, and a main database with the sample
    // office and an empty users database in the user's data folder.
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
    const sql::Status status = initDefaultOffice(*m_store, demo);
    if (!status) {
        m_ctx->fn().Mensagem(QStringLiteral("Não foi possível preparar o primeiro uso do Ulvex:")
                             + QLatin1Char('\r') + status.message());
    }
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
    if (banco.isEmpty() || banco == QLatin1String("vazio") || !QFileInfo(banco).isFile()) {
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
    runConfiguration(nullptr);
    return tryOpenMainDatabase(true);
}

void Startup::runConfiguration(QWidget* parent)
{
    // The splash stays on top; keep it out of the dialog's way.
    const bool splashShown = m_splash && m_splash->isVisible();
    if (splashShown)
        m_splash->hide();
    if (m_hooks.configure)
        m_hooks.configure(*m_ctx, parent);
    else
        TFrm_Config::run(*m_ctx, parent);
    if (splashShown)
        m_splash->showNow();
}

void Startup::progress(const QString& text)
{
    if (m_splash)
        m_splash->setProgress(text);
}

} // namespace ulvex
