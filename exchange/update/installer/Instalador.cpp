/*
 * Replaces a program file with a new one so that the target path never goes missing. `run` checks
 * its arguments, then waits for the old program to end: it probes a given pid, or else scans
 * `/proc` for any process running the target. It copies the new file beside the target and flushes
 * it to disk. It keeps the old file as a hard link (or a copy) named by `backupOf`, renames the
 * staged copy over the target and starts the result. If that start fails, it puts the backup back
 * the same way, by staging and renaming.
 */
#include "exchange/update/installer/Instalador.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ulvex::instalador {

namespace {

bool processAlive(qint64 pid)
{
    // Signal 0 only checks that the pid exists; EPERM means it exists but belongs to another user.
    // errno is read only after `kill` has failed, because of the short circuit.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Whether any process other than this one runs `target`.
bool targetRunning(const QString& target)
{
    // `/proc/<pid>/exe` shows the resolved path, so the target is resolved the same way to compare
    // through symlinks.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    const QDir proc(QStringLiteral("/proc"));
    const qint64 self = qint64(::getpid());
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString exe = QFile::symLinkTarget(proc.filePath(entry + QStringLiteral("/exe")));
        // Once the running binary's file has been unlinked or renamed over, the kernel appends "
        // (deleted)" to the link, so that case still counts as running. Links that cannot be read
        // come back empty and are skipped.
        if (!exe.isEmpty() && (exe == canonical || exe == canonical + QStringLiteral(" (deleted)")))
            return true;
    }
    return false;
}

bool syncFolder(const QString& folder)
{
    // Flushing the directory makes a rename inside it durable, not only the file's contents.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString systemError()
{
    return QString::fromLocal8Bit(::strerror(errno));
}

// A copy of `source` beside `target`, complete and on disk, with the target's
// permissions and execute rights.
bool stage(const QString& source, const QString& target, QString* staged, QString* error)
{
    const QFileInfo t(target);
    *staged = t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".novo");
    // `QFile::copy` will not overwrite, so a leftover from an earlier failed run is cleared first.
    QFile::remove(*staged);
    if (!QFile::copy(source, *staged)) {
        *error = QStringLiteral("Não foi possível copiar \"%1\" para \"%2\".").arg(source, *staged);
        return false;
    }
    // Keeps the old file's mode when there was one and always adds owner read, write and execute.
    QFile::Permissions perms = t.exists() ? QFile::permissions(target) : QFile::permissions(source);
    perms |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    QFile::setPermissions(*staged, perms);
    if (!syncFile(*staged)) {
        *error = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(*staged, systemError());
        QFile::remove(*staged);
        return false;
    }
    return true;
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("Não foi possível substituir \"%1\": %2").arg(to, systemError());
        return false;
    }
    // The folder sync's result is ignored because the replacement has already happened by then.
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

} // namespace

QString backupOf(const QString& target)
{
    return target + QStringLiteral(".anterior");
}

int run(const QStringList& arguments, const Options& options, QString* error, QStringList* log)
{
    auto note = [log](const QString& line) {
        if (log)
            log->append(line);
    };
    // Accepts exactly two paths, or two paths plus the literal word that asks for the source to be
    // deleted.
    if (arguments.size() < 2 || arguments.size() > 3
        || (arguments.size() == 3 && arguments[2] != QLatin1String("Delete_EXE_Origem"))) {
        *error = QStringLiteral("Uso: ulvex-update NOVO_PROGRAMA PROGRAMA [Delete_EXE_Origem]");
        return 1;
    }
    const QString source = arguments[0];
    // Made absolute so the staged file and the backup land beside the target whatever the working
    // folder is.
    const QString target = QFileInfo(arguments[1]).absoluteFilePath();
    const bool deleteSource = arguments.size() == 3;
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("O arquivo \"%1\" não existe.").arg(source);
        return 1;
    }

    // The program being replaced ends first.
    const QDeadlineTimer deadline(options.waitMs);
    for (;;) {
        // With a pid only that process is awaited; otherwise any process running the target path
        // is. Polls every 100 ms until the deadline, so the default 120000 ms allows about 1200
        // checks.
        const bool running = options.pid > 0 ? processAlive(options.pid) : targetRunning(target);
        if (!running)
            break;
        if (deadline.hasExpired()) {
            *error = QStringLiteral("O programa \"%1\" não terminou; a atualização não foi instalada.").arg(target);
            return 1;
        }
        QThread::msleep(100);
    }
    note(QStringLiteral("programa encerrado"));

    QString staged;
    // Staging happens before the backup is taken, so a failed copy leaves the target and any older
    // backup untouched.
    if (!stage(source, target, &staged, error))
        return 1;
    const QString backup = backupOf(target);
    const bool hadTarget = QFileInfo::exists(target);
    if (hadTarget) {
        // `link` fails when the name already exists, so the previous backup is removed first.
        QFile::remove(backup);
        // A second name for the old file: the backup costs no copy and the
        // target is never missing.
        if (::link(QFile::encodeName(target).constData(), QFile::encodeName(backup).constData()) != 0
            && !QFile::copy(target, backup)) {
            *error = QStringLiteral("Não foi possível guardar a cópia de \"%1\": %2").arg(target, systemError());
            QFile::remove(staged);
            return 1;
        }
        note(QStringLiteral("cópia anterior: ") + backup);
    }
    // If the rename fails, the old target is still in place and the backup stays beside it.
    if (!renameOver(staged, target, error)) {
        QFile::remove(staged);
        return 1;
    }
    note(QStringLiteral("substituído: ") + target);

    // Restores only when a previous file existed. It stages from the backup (a copy), so the
    // backup itself survives the restore. The messages are joined with '\r'.
    const auto restore = [&](const QString& why) {
        *error = why;
        if (!hadTarget)
            return;
        QString restored, restoreError;
        if (stage(backup, target, &restored, &restoreError) && renameOver(restored, target, &restoreError)) {
            note(QStringLiteral("restaurado: ") + target);
            error->append(QStringLiteral("\rA versão anterior foi restaurada."));
            // The restored program is started, but whether that start works is not checked.
            if (options.start)
                options.start(target);
        } else {
            QFile::remove(restored);
            error->append(QStringLiteral("\r") + restoreError);
        }
    };
    // When no start function is given, the installation counts as started.
    if (options.start && !options.start(target)) {
        restore(QStringLiteral("O programa atualizado \"%1\" não pôde ser iniciado.").arg(target));
        return 1;
    }
    // The source is deleted only after a successful start, so on failure it is still there to
    // retry with.
    if (deleteSource)
        QFile::remove(source);
    note(QStringLiteral("iniciado: ") + target);
    return 0;
}

} // namespace ulvex::instalador
