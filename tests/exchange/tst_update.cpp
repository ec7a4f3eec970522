// Self-update: version comparison, address rules and progress texts; the
// update window against a loopback HTTP server; the installer on a dummy
// program in a temporary folder.

#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "exchange/update/Atualizacao.h"
#include "exchange/update/TFrmAtualizar.h"
#include "exchange/update/installer/Instalador.h"
#include "tests/support/OfficeFixture.h"
#include "tests/support/ScriptedDialogService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zip.h>

using namespace ulvex;

namespace {

// A loopback HTTP/1.0 server: a file per path; a slow path is sent in small
// pieces so a transfer can be cut off midway.
class TinyHttp : public QTcpServer {
public:
    // Maps a request path, as it appears on the request line (for example "/atual/ulvex.gif"), to
    // the body served for it; any path not in the map is answered with a 404.
    QHash<QByteArray, QByteArray> files;
    // The one path whose body is not written at once but in pieces of up to 8192 bytes, one every
    // 15 ms; while it matches no requested path, every body goes out in a single write.
    QByteArray slowPath;
    // The header block of each request, in arrival order, including those answered with 404; tests
    // read it to check sent headers or that nothing was requested.
    QList<QByteArray> requests;

    // Binds a free port on 127.0.0.1. If listening fails, QVERIFY records the failure and returns
    // from the constructor early.
    TinyHttp() { QVERIFY(listen(QHostAddress::LocalHost)); }
    // The window's base address; a file X under it is requested as "/atual/X", which is why every
    // key in files carries that prefix.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/atual/").arg(serverPort()); }

protected:
    // Each connection gets its own socket parented to the server, and the whole exchange runs from
    // that socket's signals.
    void incomingConnection(qintptr handle) override
    {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(handle);
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // peek leaves the bytes in the buffer, so a header split over several readyRead calls
            // is examined whole each time. Only the first 8192 bytes are looked at, and nothing is
            // answered until the blank line ending the headers has arrived.
            const QByteArray head = s->peek(8192);
            if (!head.contains("\r\n\r\n"))
                return;
            // Drains the buffer only after the header is complete, so the same request is not
            // handled twice; any request body is discarded.
            s->readAll();
            // A request line reads "GET /path HTTP/1.0", so the path is the second space-separated
            // token. value(1) yields an empty array when there is no space.
            const QByteArray path = head.split(' ').value(1);
            requests.append(head);
            if (!files.contains(path)) {
                // Content-Length 9 is the length of the "not found" body that follows.
                s->write("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
                s->disconnectFromHost();
                return;
            }
            const QByteArray body = files.value(path);
            // The headers, with the full size, go out before any body bytes on both paths, so a
            // client can already report "x de 1.91 MB" while a slow body is still arriving.
            s->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n");
            if (path != slowPath) {
                s->write(body);
                s->disconnectFromHost();
                return;
            }
            // The timer is parented to the socket, so it is freed along with it. The counter lives
            // in a shared_ptr because the lambda is copied into the connection and must keep one
            // mutable count across ticks, after this readyRead call has returned.
            auto* timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, s, [s, body, sent, timer] {
                // Once the client has dropped the connection (an aborted download), the timer
                // stops instead of writing to a closed socket.
                if (s->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                // For a 2000000-byte body: 244 full pieces of 8192 bytes make 1998848, then a last
                // piece of 1152. At 15 ms a tick the transfer takes about 3.7 s, long enough to
                // see partial progress and to abort.
                const qsizetype n = std::min<qsizetype>(8192, body.size() - *sent);
                s->write(body.constData() + *sent, n);
                *sent += n;
                // Disconnects only after the last byte has been queued, so the client receives the
                // whole body as announced in Content-Length.
                if (*sent >= body.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                }
            });
            timer->start(15);
        });
        // deleteLater on disconnect also frees the slow path's timer, since it is a child of the
        // socket.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
};

// Builds a zip with one entry in a temporary folder using libzip and returns its bytes; the folder
// and file are removed when dir goes out of scope. The entry name is stored as given, including
// folder parts or "../", which archiveChecks relies on.
QByteArray zipOf(const QString& entry, const QByteArray& content)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.zip");
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // With freep set to 0, libzip neither takes nor frees the buffer, and it reads the data only
    // when zip_close writes the archive; so the heap copy is deleted only after zip_close.
    auto* copy = new QByteArray(content);
    zip_source_t* src = zip_source_buffer(z, copy->constData(), zip_uint64_t(copy->size()), 0);
    zip_file_add(z, entry.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
    zip_close(z);
    delete copy;
    // Read after zip_close, when the archive on disk is complete.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray programWithVersion(const char* version)
{
    QByteArray bytes("#!/bin/sh\nexit 0\n");
    bytes.append('\0');
    bytes.append("ULVEXVERSION:");
    bytes.append(version);
    bytes.append('\0');
    return bytes;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file never equals a
// non-empty expected content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture with a temporary folder holding a settings file, a program at app/ulvex and a tmp
// folder, plus an update window that never launches a process or quits: launches are recorded in
// started and termination is counted. dir is declared first because the members after it are built
// from its paths. w is declared last, so it is destroyed first, while ctx, store and dialogs still
// exist.
struct Window {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("ulvex.reg")};
    ScriptedDialogService dialogs;
    AppContext ctx{&store, &dialogs};
    QString program = dir.filePath("app/ulvex");
    QString temp = dir.filePath("tmp");
    QStringList started;
    int terminated = 0;
    std::unique_ptr<TFrmAtualizar> w;

    explicit Window(const QString& base, const char* version = "1.0.0.9")
    {
        QDir().mkpath(dir.filePath("app"));
        QDir().mkpath(temp);
        writeFile(program, programWithVersion(version));
        // Set before the window is built; addresses shows that the window keeps the address it had
        // at construction.
        ctx.config().URL = base;
        w = std::make_unique<TFrmAtualizar>(ctx, "Ulvex", dir.filePath("app/"));
        // The folders, program file, launcher and terminate hook are set before show, so the first
        // click already uses them.
        w->setTempFolder(temp);
        w->setProgramFile(program);
        // Returning true makes the window carry on as if the installer had started; started holds
        // the program path followed by its arguments.
        w->setInstallerStarter([this](const QString& p, const QStringList& args) {
            started = QStringList{p} + args;
            return true;
        });
        w->setTerminate([this] { ++terminated; });
        w->show();
    }
};

} // namespace

// Every test asserts right after btnIniciarClick returns, so the check, download and hand-over all
// complete within that call.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::quietOffscreen(); }
    void versions_data();
    void versions();
    void addresses_data();
    void addresses();
    void progressTexts();
    void noNewVersion();
    void updateDownloadsAndHandsOver();
    void transferProgressShowsUnits();
    void missingFileOnTheServer();
    void abortMidTransferLeavesNothing();
    void digestMismatchInstallsNothing();
    void archiveChecks_data();
    void archiveChecks();
    void emptyAddressAsksForOne();
    void installerReplacesAndKeepsBackup();
    void installerRestoresWhenTheNewProgramFails();
    void installerWaitsForTheRunningProgram();
    void render();
};

// order is +1 when remote is newer, -1 when older and 0 when equal.
void TestUpdate::versions_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("order"); // sign of remote - local
    QTest::newRow("fourth decides against third") << "1.0.0.9" << "1.0.1.0" << 1;
    QTest::newRow("1.2 reads as 1.0.0.2") << "1.2.0.0" << "1.2" << -1;
    // The spaces around the remote version are accepted, and the result equals the local version.
    QTest::newRow("equal") << "2.5.1.7" << " 2.5.1.7 " << 0;
    QTest::newRow("first decides") << "1.9.9.9" << "2.0.0.0" << 1;
    QTest::newRow("bare number is the fourth") << "0.0.0.4" << "5" << 1;
}

void TestUpdate::versions()
{
    QFETCH(QString, local);
    QFETCH(QString, remote);
    QFETCH(int, order);
    std::array<quint32, 4> l{}, r{};
    QString error;
    QVERIFY(atualizacao::splitVersion(local, &l, &error));
    QVERIFY(atualizacao::splitVersion(remote, &r, &error));
    // Remote comes first, so the sign matches the order column.
    QCOMPARE(atualizacao::compareVersions(r, l), order);
    // A part that is not a number is a conversion error.
    QVERIFY(!atualizacao::splitVersion("1.x.0.0", &l, &error));
    QCOMPARE(error, QStringLiteral("'x' não é um valor inteiro válido."));
}

void TestUpdate::addresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("scheme and slash added, lower case") << "  Atual.Exemplo.GOV.br/Ulvex " << "http://atual.exemplo.gov.br/ulvex/";
    QTest::newRow("https kept") << "https://atual.exemplo.gov.br/u/" << "https://atual.exemplo.gov.br/u/";
    QTest::newRow("http kept, slash added") << "HTTP://10.0.0.5/ulvex" << "http://10.0.0.5/ulvex/";
    QTest::newRow("empty") << "   " << "";
}

void TestUpdate::addresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(atualizacao::normalizeBaseAddress(typed), stored);

    // Through the window's "&Configurar", into the setting URL.
    Window f(QStringLiteral("http://antigo/"));
    // Queues the text the next input dialog returns; the click on btnConfigurar consumes it.
    f.dialogs.answerInput(typed);
    f.w->findChild<QPushButton*>("btnConfigurar")->click();
    // For the "empty" row the setting is read back as an empty string.
    QCOMPARE(f.ctx.fn().Ler_Registro(QString::fromLatin1(kChave), "URL"), stored);
    QCOMPARE(f.dialogs.interactions().last().title, QStringLiteral("Endereço para Download de Atualizações"));
    // The window keeps its address until the next start.
    QCOMPARE(f.w->baseAddress(), QStringLiteral("http://antigo/"));
}

void TestUpdate::progressTexts()
{
    QCOMPARE(atualizacao::progressText(400, 800), QStringLiteral("400 bytes de 800 bytes"));
    QCOMPARE(atualizacao::progressText(800, 800), QStringLiteral("800 bytes de 800 bytes"));
    QCOMPARE(atualizacao::progressText(1024, 2048), QStringLiteral("1.00 KB de 2.00 KB"));
    QCOMPARE(atualizacao::progressText(1000000, 2000000), QStringLiteral("0.95 MB de 1.91 MB"));
    QCOMPARE(atualizacao::progressText(2000000, 2000000), QStringLiteral("1.91 MB de 1.91 MB"));
}

void TestUpdate::noNewVersion()
{
    TinyHttp http;
    // The version file is an INI-style [update] section with a versao key and CRLF line ends,
    // served under the name ulvex.gif.
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.0.9\r\n";
    Window f(http.base());
    f.w->btnIniciarClick();
    // The message uses "\r" as its line break.
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Não existe nenhuma nova versão do sistema no servidor "
                                                              "remoto.\rVocê possui a versão mais atual no momento.")});
    QVERIFY(!QFile::exists(f.temp + "/ulvex.ini")); // deleted at the end of the check
    QVERIFY(f.started.isEmpty());
    QVERIFY(!f.w->busy());
    QVERIFY(f.w->findChild<QPushButton*>("btnIniciar")->isVisible());
    // The first request is the version file; its Accept header is checked here.
    QVERIFY(http.requests.first().contains("Accept: text/html, */*"));
}

void TestUpdate::updateDownloadsAndHandsOver()
{
    TinyHttp http;
    const QByteArray newProgram = programWithVersion("1.0.1.0");
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\n";
    http.files["/atual/ulvex.zip"] = zipOf("ulvex", newProgram);
    Window f(http.base());
    // A single queued Yes; the test then checks that exactly one question was asked.
    f.dialogs.answerQuestion(DialogService::Yes);
    f.w->btnIniciarClick();
    const QList<ScriptedDialogService::Interaction> asked = f.dialogs.interactions(ScriptedDialogService::Kind::Question);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Existe uma nova versão do sistema no servidor remoto.\rVocê está "
                                                "utilizando a versão 1.0.0.9 e existe a versão 1.0.1.0 disponível "
                                                "para download.\r\rDeseja fazer a atualização agora?"));
    QVERIFY(f.dialogs.messages().contains(QStringLiteral("Download executado com sucesso")));
    const QString extracted = f.temp + "/ulvex";
    // The installer is app/ulvex-update next to the program, given the extracted file, the program
    // to replace and "Delete_EXE_Origem" — the same argument list installerReplacesAndKeepsBackup
    // passes to instalador::run.
    QCOMPARE(f.started, (QStringList{f.dir.filePath("app/ulvex-update"), extracted, f.program,
                                     QStringLiteral("Delete_EXE_Origem")}));
    QCOMPARE(readFile(extracted), newProgram);
    // Exactly one terminate call follows the hand-over.
    QCOMPARE(f.terminated, 1);
}

void TestUpdate::transferProgressShowsUnits()
{
    TinyHttp http;
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\n";
    http.files["/atual/ulvex.zip"] = QByteArray(2000000, 'x'); // not an archive: nothing is installed
    http.slowPath = "/atual/ulvex.zip";
    Window f(http.base());
    QStringList texts;
    // Records every status text the window emits, in order.
    connect(f.w.get(), &TFrmAtualizar::statusChanged, this, [&](const QString& t) { texts.append(t); });
    f.dialogs.answerQuestion(DialogService::Yes);
    f.w->btnIniciarClick();
    QVERIFY(texts.contains(QStringLiteral("1.91 MB de 1.91 MB")));
    // A partial MB text, besides the final one, shows progress was reported while the slow body
    // was still arriving.
    QVERIFY(std::any_of(texts.begin(), texts.end(),
                        [](const QString& t) { return t.endsWith(QLatin1String(" MB de 1.91 MB")) && t != "1.91 MB de 1.91 MB"; }));
    // The version file (short) went by in bytes.
    QVERIFY(texts.contains(QStringLiteral("26 bytes de 26 bytes")));
    // The 'x' body is not an archive, so nothing is started or terminated.
    QVERIFY(f.started.isEmpty());
    QCOMPARE(f.terminated, 0);
}

// No files are registered, so the version file gets a 404; the message names the full address of
// ulvex.gif.
void TestUpdate::missingFileOnTheServer()
{
    TinyHttp http;
    Window f(http.base());
    f.w->btnIniciarClick();
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("O arquivo \"") + http.base()
                                               + QStringLiteral("ulvex.gif\" não foi encontrado no servidor remoto.")});
    QVERIFY(!QFile::exists(f.temp + "/ulvex.ini"));
}

// The abort is clicked on the first partial MB status, while the slow transfer is still running.
void TestUpdate::abortMidTransferLeavesNothing()
{
    TinyHttp http;
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\n";
    http.files["/atual/ulvex.zip"] = QByteArray(2000000, 'z');
    http.slowPath = "/atual/ulvex.zip";
    Window f(http.base());
    f.dialogs.answerQuestion(DialogService::Yes); // take the update
    // The second Yes answers the confirmation asked when btnAbortar is clicked.
    f.dialogs.answerQuestion(DialogService::Yes); // confirm the abort
    bool clicked = false;
    connect(f.w.get(), &TFrmAtualizar::statusChanged, this, [&](const QString& t) {
        // clicked keeps later MB texts from queuing further clicks.
        if (!clicked && t.endsWith(QLatin1String(" MB de 1.91 MB"))) {
            clicked = true;
            // singleShot(0) defers the click to the event loop, so it does not run inside the
            // window's own statusChanged emission.
            QTimer::singleShot(0, f.w.get(), [&] {
                auto* abortar = f.w->findChild<QPushButton*>("btnAbortar");
                QVERIFY(abortar->isVisible());
                abortar->click();
            });
        }
    });
    f.w->btnIniciarClick();
    QVERIFY(clicked);
    QCOMPARE(f.dialogs.interactions(ScriptedDialogService::Kind::Question).last().text,
             QStringLiteral("Tem certeza que deseja cancelar o download da atualização do sistema?"));
    // Only one message: the transfer's error, and no success message.
    QCOMPARE(f.dialogs.messages().size(), 1); // the transfer's error
    QVERIFY(f.started.isEmpty());
    // Nothing under the archive's name, nor a partial file, for the install step.
    const QStringList left = QDir(f.temp).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
}

// The sha256 line carries the digest of a different string, so it cannot match the archive.
void TestUpdate::digestMismatchInstallsNothing()
{
    TinyHttp http;
    const QByteArray archive = zipOf("ulvex", programWithVersion("1.0.1.0"));
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\nsha256="
        + QCryptographicHash::hash("outra coisa", QCryptographicHash::Sha256).toHex() + "\r\n";
    http.files["/atual/ulvex.zip"] = archive;
    Window f(http.base());
    f.dialogs.answerQuestion(DialogService::Yes);
    f.w->btnIniciarClick();
    QVERIFY(f.started.isEmpty());
    QCOMPARE(f.terminated, 0);
    QVERIFY(f.dialogs.messages().last().contains(QLatin1String("SHA-256")));
    // After the mismatch, the temporary folder holds no file at all.
    QVERIFY(QDir(f.temp).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The right digest installs.
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\nsha256="
        + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toUpper() + "\r\n";
    f.dialogs.answerQuestion(DialogService::Yes);
    f.w->btnIniciarClick();
    QCOMPARE(f.terminated, 1);
}

void TestUpdate::archiveChecks_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("installs");
    QTest::addColumn<QString>("said"); // part of a message shown when nothing is installed
    const QByteArray program = programWithVersion("1.0.1.0");
    // The entry's folders are ignored: the program lands in the temporary folder only.
    QTest::newRow("entry climbing out") << zipOf("../../ulvex", program) << true << QString();
    QTest::newRow("entry in a folder") << zipOf("bin/ulvex", program) << true << QString();
    QTest::newRow("no program") << zipOf("leiame.txt", program) << false << QStringLiteral("não existe");
    // 30 is the fixed size of a zip local file header and 5 the length of the name "ulvex", so the
    // byte flipped sits 4 bytes past them.
    QByteArray damaged = zipOf("ulvex", QByteArray(4000, 'a') + program);
    damaged[30 + 5 + 4] = char(damaged[30 + 5 + 4] ^ 0x5a); // inside the packed bytes
    QTest::newRow("damaged") << damaged << false << QStringLiteral("danificado");
    // 5000 plain bytes with no zip structure.
    QTest::newRow("not an archive") << QByteArray(5000, 'x') << false << QStringLiteral("não é um arquivo compactado");
}

void TestUpdate::archiveChecks()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, installs);
    QFETCH(QString, said);
    TinyHttp http;
    http.files["/atual/ulvex.gif"] = "[update]\r\nversao=1.0.1.0\r\n";
    http.files["/atual/ulvex.zip"] = archive;
    Window f(http.base());
    f.dialogs.answerQuestion(DialogService::Yes);
    f.w->btnIniciarClick();
    const QString extracted = f.temp + "/ulvex";
    // Neither place an entry with "../" could reach from tmp has received a file.
    QVERIFY(!QFile::exists(f.dir.filePath("ulvex")));
    QVERIFY(!QFile::exists(f.dir.filePath("../ulvex")));
    if (installs) {
        QCOMPARE(f.started, (QStringList{f.dir.filePath("app/ulvex-update"), extracted, f.program,
                                         QStringLiteral("Delete_EXE_Origem")}));
        QCOMPARE(readFile(extracted), programWithVersion("1.0.1.0"));
        return;
    }
    // On refusal nothing is started, terminated or left in tmp, and some message contains the
    // row's said text.
    QVERIFY(f.started.isEmpty());
    QCOMPARE(f.terminated, 0);
    const QStringList shown = f.dialogs.messages();
    QVERIFY2(std::any_of(shown.begin(), shown.end(), [&](const QString& m) { return m.contains(said); }),
             qPrintable(shown.join('|')));
    QVERIFY2(QDir(f.temp).entryList(QDir::Files | QDir::Hidden).isEmpty(),
             qPrintable(QDir(f.temp).entryList(QDir::Files | QDir::Hidden).join(',')));
}

// With no address set, the window asks for one; cancelling ends the check after that single
// interaction.
void TestUpdate::emptyAddressAsksForOne()
{
    TinyHttp http;
    Window f{QString()};
    f.dialogs.cancelInput();
    f.w->btnIniciarClick();
    QCOMPARE(f.dialogs.interactions().size(), 1); // asked, nothing fetched
    QVERIFY(http.requests.isEmpty());
}

// Runs the installer in-process through instalador::run, with start replaced by a recorder so
// nothing is launched.
void TestUpdate::installerReplacesAndKeepsBackup()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("ulvex");
    const QString novo = dir.filePath("novo");
    QVERIFY(writeFile(target, "velho"));
    QVERIFY(writeFile(novo, "novo"));
    instalador::Options o;
    o.pid = 0;
    o.waitMs = 1000;
    QString started;
    o.start = [&](const QString& p) {
        started = p;
        return true;
    };
    QString error;
    // 0 on success. The target gets the new content, the old content goes to backupOf(target), the
    // new file is removed and the target is made executable and started.
    QCOMPARE(instalador::run({novo, target, "Delete_EXE_Origem"}, o, &error), 0);
    QCOMPARE(readFile(target), QByteArray("novo"));
    QCOMPARE(readFile(instalador::backupOf(target)), QByteArray("velho"));
    QVERIFY(QFileInfo(target).isExecutable());
    QVERIFY(!QFile::exists(novo));
    QCOMPARE(started, target);
    // Only the target and its backup remain in the folder.
    QVERIFY(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).size() == 2); // no staged copy left
}

// Runs the built installer binary as a separate process, so restore and restart go through real
// process launches.
void TestUpdate::installerRestoresWhenTheNewProgramFails()
{
    // The real installer: a new "program" that cannot be executed.
    QTemporaryDir dir;
    const QString target = dir.filePath("ulvex");
    const QString novo = dir.filePath("novo");
    QVERIFY(writeFile(target, "#!/bin/sh\ntouch \"$0.rodou\"\n"));
    // The old script needs its execute bit to be started again; its "$0.rodou" file is the proof
    // that it ran.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    QVERIFY(writeFile(novo, QByteArray("\x7f" "ELF quebrado")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ULVEX_UPDATE_WAIT_MS", "2000");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ULVEX_BIN_DIR "/app/ulvex-update"), {novo, target, "Delete_EXE_Origem"});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 1);
    // Exit code 1 and this stderr text report the restore.
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("A versão anterior foi restaurada.")));
    QCOMPARE(readFile(target), QByteArray("#!/bin/sh\ntouch \"$0.rodou\"\n"));
    QVERIFY(QFile::exists(novo)); // kept: the update did not happen
    // The old program was started again.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + ".rodou"), 5000);
}

// The target is a copy of sleep running for 1.5 s, and its pid is passed through ULVEX_UPDATE_PID.
void TestUpdate::installerWaitsForTheRunningProgram()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("ulvex");
    QVERIFY(QFile::copy("/bin/sleep", target));
    const QString novo = dir.filePath("novo");
    QVERIFY(writeFile(novo, "#!/bin/sh\nexit 0\n"));
    QProcess running;
    running.start(target, {"1.5"});
    QVERIFY(running.waitForStarted());
    // The timer starts once the sleeper is running, so the elapsed time counts from then.
    QElapsedTimer t;
    t.start();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ULVEX_UPDATE_PID", QString::number(running.processId()));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ULVEX_BIN_DIR "/app/ulvex-update"), {novo, target, "Delete_EXE_Origem"});
    QVERIFY(running.waitForFinished(5000));
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    // 1000 ms leaves a margin under the sleeper's 1.5 s; a shorter time would mean the installer
    // did not wait for it.
    QVERIFY(t.elapsed() >= 1000); // it waited for the program to end
    QCOMPARE(readFile(target), QByteArray("#!/bin/sh\nexit 0\n"));
    QVERIFY(QFile::exists(instalador::backupOf(target)));
}

// Saves a screenshot of the window to ULVEX_SHOTS, or to ulvex-shots under the system temp path;
// the address is only shown, never requested.
void TestUpdate::render()
{
    Window f(QStringLiteral("https://atualizacoes.exemplo.gov.br/ulvex/"));
    QString folder = qEnvironmentVariable("ULVEX_SHOTS");
    if (folder.isEmpty())
        folder = QDir::tempPath() + "/ulvex-shots";
    QDir().mkpath(folder);
    QVERIFY(f.w->grab().save(folder + "/atualizar.png"));
}

QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
