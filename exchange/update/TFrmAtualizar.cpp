/*
 * Runs the update check and install from a dialog. btnIniciarClick fetches the product's version
 * file into the temporary folder, and compareAndUpdate compares its `versao` with the running
 * program's. If the server's is newer, it asks the user, fetches the product's zip, checks it
 * against the published SHA-256 and calls install. install extracts the new program, starts the
 * external updater and ends this process. `m_busy` holds from the click until resetIdle and blocks
 * closing, Escape and a second start; meanwhile the Download's signals drive the status bar.
 * Errors travel back as one text, which btnIniciarClick shows after the window is reset.
 */
#include "exchange/update/TFrmAtualizar.h"

#include "exchange/update/Atualizacao.h"

#include "core/AppContext.h"
#include "core/Config.h"
#include "core/DialogService.h"
#include "core/UFunction.h"
#include "formats/zip/ZipArchive.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ulvex {

namespace {

const QString kTitle = QStringLiteral("Ulvex");
const QString kSemVersao = QStringLiteral("A atualização não pode prosseguir.\rContate o Desenvolvedor do Sistema.");

} // namespace

TFrmAtualizar::TFrmAtualizar(AppContext& ctx, const QString& produto, const QString& pasta, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_produto(produto), m_pasta(pasta), m_base(ctx.config().URL),
      m_programFile(QCoreApplication::applicationFilePath()),
      m_download(new atualizacao::Download(this))
{
    setObjectName(QStringLiteral("FrmAtualizar"));
    setWindowTitle(QStringLiteral("Verificar Atualizações do Sistema"));
    // The title bar has no close or other buttons, so Fechar is the way out, and it is disabled
    // while busy.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The configured address "vazio" is treated as no address, so Iniciar asks for one first.
    if (m_base == QLatin1String("vazio"))
        m_base.clear();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    m_im = new PictureBox(body);
    m_im->setObjectName(QStringLiteral("Im_A"));
    m_im->setStretch(false);
    m_im->setPixmap(QPixmap(QStringLiteral(":/ulvex/pictures/torre.png")));
    m_im->setFixedSize(96, 96);
    bodyLayout->addWidget(m_im);
    m_lbUrl = new QLabel(body);
    m_lbUrl->setObjectName(QStringLiteral("lbURL"));
    m_lbUrl->setWordWrap(true);
    m_lbUrl->setMinimumWidth(360);
    bodyLayout->addWidget(m_lbUrl, 1);
    auto* buttons = new QVBoxLayout;
    m_iniciar = new QPushButton(QStringLiteral("&Iniciar"), body);
    m_iniciar->setObjectName(QStringLiteral("btnIniciar"));
    m_iniciar->setDefault(true);
    m_abortar = new QPushButton(QStringLiteral("&Abortar"), body);
    m_abortar->setObjectName(QStringLiteral("btnAbortar"));
    m_abortar->hide();
    m_configurar = new QPushButton(QStringLiteral("&Configurar"), body);
    m_configurar->setObjectName(QStringLiteral("btnConfigurar"));
    m_fechar = new QPushButton(QStringLiteral("&Fechar"), body);
    m_fechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {m_iniciar, m_abortar, m_configurar, m_fechar})
        buttons->addWidget(b);
    buttons->addStretch();
    bodyLayout->addLayout(buttons);
    outer->addWidget(body, 1);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("StatusText"));
    m_status->setMinimumWidth(260);
    bar->addWidget(m_status, 1);
    m_gauge = new QProgressBar(bar);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setTextVisible(false);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_gauge->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: navy; }"));
    bar->addPermanentWidget(m_gauge, 1);
    outer->addWidget(bar);

    connect(m_iniciar, &QPushButton::clicked, this, &TFrmAtualizar::btnIniciarClick);
    connect(m_abortar, &QPushButton::clicked, this, &TFrmAtualizar::btnAbortarClick);
    connect(m_configurar, &QPushButton::clicked, this, [this] { btnConfigurarClick(); });
    connect(m_fechar, &QPushButton::clicked, this, &QDialog::accept);

    // Transfer progress: the unit is chosen from the total.
    connect(m_download, &atualizacao::Download::started, this, [this](qint64 total) {
        // The gauge's range becomes the byte total, clamped to int, replacing the 0..100 it starts
        // with; resetIdle only zeroes the value.
        m_gauge->setRange(0, int(std::min<qint64>(total, INT_MAX)));
        m_gauge->setValue(0);
    });
    connect(m_download, &atualizacao::Download::progress, this, [this](qint64 count, qint64 total) {
        m_gauge->setValue(int(std::min<qint64>(count, INT_MAX)));
        setStatus(atualizacao::progressText(count, total));
    });

    // Starts the updater detached, so it outlives this process. Its environment is this process's
    // own, plus this process's id in ULVEX_UPDATE_PID.
    m_starter = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.setProgram(program);
        p.setArguments(arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ULVEX_UPDATE_PID"), QString::number(QCoreApplication::applicationPid()));
        p.setProcessEnvironment(env);
        return p.startDetached();
    };
    // Asks the application's event loop to exit with code 0; the process ends only when control
    // returns to that loop.
    m_terminate = [] { QCoreApplication::exit(0); };
}

TFrmAtualizar::~TFrmAtualizar() = default;

QString TFrmAtualizar::tempFolder() const
{
    // The folder always ends in "/", so file names can be appended directly.
    QString t = m_temp.isEmpty() ? QDir::tempPath() : m_temp;
    if (!t.endsWith(QLatin1Char('/')))
        t.append(QLatin1Char('/'));
    return t;
}

void TFrmAtualizar::setStatus(const QString& text)
{
    m_status->setText(text);
    // Also announced through statusChanged, for listeners outside the dialog.
    emit statusChanged(text);
}

void TFrmAtualizar::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmAtualizar::reject()
{
    // Escape does nothing while busy.
    if (!m_busy)
        QDialog::reject();
}

QString TFrmAtualizar::btnConfigurarClick()
{
    const QString start = m_base;
    const QString answer = m_ctx.dialogs().input(this, QStringLiteral("Endereço para Download de Atualizações"),
                                                 QStringLiteral("Digite o endereço do site para efetuar o download"),
                                                 start);
    // An answer equal to the offered text is no answer.
    if (answer == start)
        return {};
    const QString address = atualizacao::normalizeBaseAddress(answer);
    // A failed write to the registry shows its message and returns empty, which the caller treats
    // as no answer.
    try {
        m_ctx.fn().Grava_Registro(QString::fromLatin1(kChave), QStringLiteral("URL"), address, -1);
    } catch (const UlvexError& e) {
        m_ctx.dialogs().message(this, kTitle, e.message(), DialogService::Icon::Error);
        return {};
    }
    // The caller decides whether the address replaces `m_base`: btnIniciarClick assigns it, and
    // the Configurar button's connection does not use it.
    return address;
}

void TFrmAtualizar::btnAbortarClick()
{
    const auto answer = m_ctx.dialogs().question(
        this, QStringLiteral("Confirmação"),
        QStringLiteral("Tem certeza que deseja cancelar o download da atualização do sistema?"),
        DialogService::Yes | DialogService::No, DialogService::No, DialogService::No);
    // Only Yes aborts; any other answer leaves the transfer running.
    if (answer != DialogService::Yes)
        return;
    setStatus(QStringLiteral("Abortando..."));
    emit m_ctx.statusMessage(2, QStringLiteral("Abortando..."));
    // fetch, still inside its event loop, sees the reply finish cancelled and returns false with
    // "Transferência cancelada.".
    m_download->abort();
}

bool TFrmAtualizar::download(const QString& remote, const QString& local, QString* error)
{
    // Blocks until the transfer ends, while the event loop keeps the window, its Abortar button
    // and the status bar responsive.
    return m_download->fetch(QUrl(remote), local, error);
}

void TFrmAtualizar::btnIniciarClick()
{
    // A second start while one is running is ignored.
    if (m_busy)
        return;
    // No address yet: ask for one instead of fetching from nowhere.
    if (m_base.isEmpty()) {
        m_base = btnConfigurarClick();
        if (m_base.isEmpty())
            return;
    }
    // From here until resetIdle, closing and Escape are refused, and every button but Abortar is
    // hidden or disabled.
    m_busy = true;
    m_abortar->hide();
    m_iniciar->hide();
    m_configurar->setEnabled(false);
    m_fechar->setEnabled(false);
    m_im->hide();
    const QString checking = QStringLiteral("Verificando nova versão no servidor remoto...");
    setStatus(checking);
    emit m_ctx.statusMessage(2, checking);
    m_lbUrl->setText(QStringLiteral("Fazendo Download a partir do site") + QLatin1Char('\n') + m_base);

    const QString produto = m_produto.toLower();
    // With `m_produto` "Ulvex", this fetches m_base + "ulvex.gif" and stores it as tempFolder() +
    // "ulvex.ini", which compareAndUpdate reads as an ini file.
    const QString versionFile = tempFolder() + produto + QStringLiteral(".ini");
    QString error;
    // compareAndUpdate's result is not used: an error from the download or from it shows only
    // through `error`. A declined update or an up-to-date program leaves `error` empty.
    if (download(m_base + produto + QStringLiteral(".gif"), versionFile, &error))
        compareAndUpdate(versionFile, &error);

    resetIdle();
    // The version file is removed whatever happened, and the window is idle again before any error
    // is shown.
    QFile::remove(versionFile);
    if (!error.isEmpty())
        m_ctx.dialogs().message(this, kTitle, error, DialogService::Icon::Error);
}

// Undoes btnIniciarClick's busy state: the status is cleared here and through the context, the
// gauge goes to 0, the picture and buttons return, and `m_busy` is set false last.
void TFrmAtualizar::resetIdle()
{
    setStatus(QString());
    emit m_ctx.statusMessage(2, QString());
    m_gauge->setValue(0);
    m_im->show();
    m_lbUrl->clear();
    m_iniciar->show();
    m_abortar->hide();
    m_fechar->setEnabled(true);
    m_configurar->setEnabled(true);
    m_busy = false;
}

bool TFrmAtualizar::compareAndUpdate(const QString& versionFile, QString* error)
{
    // The server's version comes from key `versao` in section `update` of the downloaded file; the
    // local one comes from the running program's file.
    const QString remote = UFunction::Ler_Ini(QStringLiteral("update"), QStringLiteral("versao"), versionFile);
    const QString local = UFunction::Versao_Arquivo(m_programFile);
    // Both versions must be known; a missing one stops with kSemVersao's advice appended.
    if (local.isEmpty()) {
        *error = QStringLiteral("Não foi possível determinar a versão deste programa. \r") + kSemVersao;
        return false;
    }
    if (remote.isEmpty()) {
        *error = QStringLiteral("Não foi possível determinar a versão do programa no servidor remoto.\r") + kSemVersao;
        return false;
    }
    std::array<quint32, 4> l{}, r{};
    // A version part that is not a number ends here, with splitVersion's text as the error.
    if (!atualizacao::splitVersion(local, &l, error) || !atualizacao::splitVersion(remote, &r, error))
        return false;
    // When the server's version is equal or older, the user gets an information message and the
    // call returns true with no error.
    if (atualizacao::compareVersions(r, l) <= 0) {
        m_ctx.dialogs().message(this, QStringLiteral("Informação"),
                                QStringLiteral("Não existe nenhuma nova versão do sistema no servidor remoto.\r"
                                               "Você possui a versão mais atual no momento."),
                                DialogService::Icon::Information);
        return true;
    }
    const auto answer = m_ctx.dialogs().question(
        this, QStringLiteral("Confirmação"),
        QStringLiteral("Existe uma nova versão do sistema no servidor remoto.\rVocê está utilizando a versão ") + local
            + QStringLiteral(" e existe a versão ") + remote
            + QStringLiteral(" disponível para download.\r\rDeseja fazer a atualização agora?"),
        DialogService::Yes | DialogService::No, DialogService::Yes, DialogService::No);
    if (answer != DialogService::Yes)
        return true;

    // Abortar is shown only while the archive downloads.
    m_abortar->show();
    const QString expected = UFunction::Ler_Ini(QStringLiteral("update"), QStringLiteral("sha256"), versionFile).trimmed();
    // The local archive name keeps `m_produto`'s case, while the remote name is lower case.
    const QString archive = tempFolder() + m_produto + QStringLiteral(".zip");
    const QString newProgram = tempFolder() + QFileInfo(m_programFile).fileName();
    if (!download(m_base + m_produto.toLower() + QStringLiteral(".zip"), archive, error)) {
        // A failed archive download also removes any new program already in the temporary folder.
        QFile::remove(newProgram);
        return false;
    }
    m_abortar->hide();
    // A published digest must match, or nothing is installed.
    if (!expected.isEmpty() && atualizacao::sha256Of(archive).compare(expected, Qt::CaseInsensitive) != 0) {
        QFile::remove(archive);
        *error = QStringLiteral("O arquivo \"%1\" baixado não confere com o resumo SHA-256 publicado no servidor.\r"
                                "A atualização não foi instalada.")
                     .arg(archive);
        return false;
    }
    m_ctx.dialogs().message(this, kTitle, QStringLiteral("Download executado com sucesso"));
    return install(archive, error);
}

bool TFrmAtualizar::install(const QString& archive, QString* error)
{
    const QString done = QStringLiteral("Download da atualização concluído");
    setStatus(done);
    emit m_ctx.statusMessage(2, done);
    // The restart is announced before extraction, so this message comes before any extraction
    // error.
    m_ctx.dialogs().message(this, kTitle,
                            QStringLiteral("O download da atualização foi concluído.\r"
                                           "O sistema será reiniciado agora para executar a atualização."),
                            DialogService::Icon::Information);

    // The archive holds the new program under the program file's own name.
    const QString name = QFileInfo(m_programFile).fileName();
    const QString newProgram = tempFolder() + name;
    {
        zip::ZipArchive::Error e = zip::ZipArchive::Error::None;
        const auto zip = zip::ZipArchive::open(archive, &e, true);
        QString entry;
        if (zip) {
            // The first entry whose last path component equals the program's file name is taken,
            // whatever folder it sits in inside the archive.
            for (const QString& n : zip->entryNames()) {
                if (QFileInfo(n).fileName() == name) {
                    entry = n;
                    break;
                }
            }
        }
        QString why;
        // The reason comes from describe when the archive does not open, or from extract. An
        // archive without the entry leaves `why` empty, and the existence check below then reports
        // the missing file.
        if (!zip)
            why = zip::ZipArchive::describe(e, archive);
        if (!zip || entry.isEmpty() || !zip->extract(entry, newProgram, &e, &why)) {
            QFile::remove(newProgram);
            if (!why.isEmpty())
                *error = why;
        } else {
            // Execute bits for owner, group and others are added to the permissions the extraction
            // left.
            QFile::setPermissions(newProgram, QFile::permissions(newProgram) | QFileDevice::ExeOwner
                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        }
    }
    // The archive is removed on every path, whether extraction worked or not.
    QFile::remove(archive);
    if (!QFileInfo::exists(newProgram)) {
        m_ctx.dialogs().message(this, QStringLiteral("Erro"),
                                QStringLiteral("O arquivo \"") + newProgram + QStringLiteral("\" não existe."),
                                DialogService::Icon::Error);
        return false;
    }
    const QString installer = m_pasta + QStringLiteral("ulvex-update");
    // The updater gets the new program, the running program's path and "Delete_EXE_Origem", in
    // that order; once it has started, this process is ended.
    if (m_starter(installer, {newProgram, m_programFile, QStringLiteral("Delete_EXE_Origem")})) {
        m_terminate();
        return true;
    }
    // Reached when the updater could not start; the extracted new program stays in the temporary
    // folder.
    m_ctx.dialogs().message(this, QStringLiteral("Erro"),
                            QStringLiteral("Não foi possível executar o programa de atualização. \r"
                                           "Talves o servidor local (onde o programa de atualização reside) "
                                           "não esteja acessível."),
                            DialogService::Icon::Error);
    return false;
}

} // namespace ulvex
