#include "data/core/ReplaceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ulvex {

namespace {

// The engine's companion files travel with their database.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

QString asideName(const QString& target)
{
    return target + QStringLiteral(".antigo");
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Makes the folder's entries (renames, removals) durable.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Renames a database and its companion files; companions that do not exist
// are skipped. A companion left at `to` from an earlier run is removed first,
// so that it can never pair with the wrong database.
bool moveDatabase(const QString& from, const QString& to)
{
    for (const char* c : kCompanions) {
        const QString suffix = QString::fromLatin1(c);
        if (!suffix.isEmpty() && QFileInfo::exists(to + suffix) && !QFile::exists(from + suffix))
            QFile::remove(to + suffix);
        if (QFileInfo::exists(from + suffix) && !renamePath(from + suffix, to + suffix))
            return false;
    }
    return true;
}

void removeDatabase(const QString& path)
{
    for (const char* c : kCompanions)
        QFile::remove(path + QString::fromLatin1(c));
}

// Test hook: ULVEX_TEST_REPLACE_STOP=N ends the process at once after step N,
// as a kill or a power cut would.
void step(int n)
{
    const int stopAt = qEnvironmentVariableIntValue("ULVEX_TEST_REPLACE_STOP");
    if (stopAt == n)
        ::_exit(86);
}

struct Entry {
    QString target;
    QString prepared;
    bool hadOld = false;
    quint64 inode = 0; // of the prepared file: renames keep it, so it tells the new file wherever it is
};

quint64 inodeOf(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return quint64(st.st_ino);
}

// Marker: a first line naming the format, then one line per file:
// target TAB prepared TAB 1|0 (an old file was there) TAB inode of the new file.
constexpr char kMagic[] = "ULVEX-TROCA 1";

bool writeMarker(const QString& path, const QList<Entry>& entries)
{
    QByteArray text = QByteArray(kMagic) + '\n';
    for (const Entry& e : entries)
        text += e.target.toUtf8() + '\t' + e.prepared.toUtf8() + '\t' + (e.hadOld ? '1' : '0') + '\t'
            + QByteArray::number(e.inode) + '\n';
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return false;
    return syncFile(path);
}

bool readMarker(const QString& path, QList<Entry>* entries)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kMagic)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue;
        const QList<QByteArray> f = lines.at(i).split('\t');
        bool ok = false;
        const quint64 inode = f.size() == 4 ? f.at(3).toULongLong(&ok) : 0;
        if (!ok || inode == 0)
            return false;
        entries->append({QString::fromUtf8(f.at(0)), QString::fromUtf8(f.at(1)), f.at(2) == "1", inode});
    }
    return !entries->isEmpty();
}

// Where a file of an interrupted replacement stands.
bool newInPlace(const Entry& e)
{
    return inodeOf(e.target) == e.inode;
}

bool newAvailable(const Entry& e)
{
    return inodeOf(e.prepared) == e.inode || newInPlace(e);
}

// Forward: every old file aside, every new one in.
bool rollForward(const QList<Entry>& entries, QString* error)
{
    for (const Entry& e : entries) {
        if (newInPlace(e))
            continue;
        // Whatever stands at the target is not the new file: it goes aside.
        if (QFileInfo::exists(e.target) && !moveDatabase(e.target, asideName(e.target))) {
            *error = QStringLiteral("Não foi possível renomear %1.").arg(native(e.target));
            return false;
        }
        if (!moveDatabase(e.prepared, e.target)) {
            *error = QStringLiteral("Não foi possível pôr %1 no lugar.").arg(native(e.target));
            return false;
        }
    }
    return true;
}

// Back: every new file out, every old one in again.
bool rollBack(const QList<Entry>& entries, QString* error)
{
    for (const Entry& e : entries) {
        if (newInPlace(e) && !moveDatabase(e.target, e.prepared)) {
            *error = QStringLiteral("Não foi possível renomear %1.").arg(native(e.target));
            return false;
        }
        const QString aside = asideName(e.target);
        if (QFileInfo::exists(aside) && !moveDatabase(aside, e.target)) {
            *error = QStringLiteral("Não foi possível restaurar %1.").arg(native(e.target));
            return false;
        }
    }
    return true;
}

void syncFolders(const QList<Entry>& entries)
{
    for (const Entry& e : entries)
        syncFolder(QFileInfo(e.target).absolutePath());
}

// Old files are removed only after the new ones are durably in place.
void cleanUp(const QList<Entry>& entries, const QString& marker, bool removePrepared)
{
    for (const Entry& e : entries) {
        removeDatabase(asideName(e.target));
        if (removePrepared)
            removeDatabase(e.prepared);
    }
    syncFolders(entries);
    QFile::remove(marker);
    syncFolder(QFileInfo(marker).absolutePath());
}

} // namespace

QString replacementMarker(const QString& target)
{
    return QFileInfo(target).absoluteFilePath() + QStringLiteral(".troca");
}

sql::Status replaceFiles(const QList<FileReplacement>& files)
{
    if (files.isEmpty())
        return {};
    QList<Entry> entries;
    for (const FileReplacement& f : files) {
        Entry e;
        e.target = QFileInfo(f.target).absoluteFilePath();
        e.prepared = QFileInfo(f.prepared).absoluteFilePath();
        if (QFileInfo(e.target).absolutePath() != QFileInfo(e.prepared).absolutePath())
            return sql::Status::error(QStringLiteral("O arquivo novo de %1 deve estar na mesma pasta.").arg(native(e.target)));
        if (!QFileInfo(e.prepared).isFile())
            return sql::Status::error(QStringLiteral("O arquivo %1 não existe.").arg(native(e.prepared)));
        e.hadOld = QFileInfo::exists(e.target);
        e.inode = inodeOf(e.prepared);
        // Left-overs of an earlier attempt.
        removeDatabase(asideName(e.target));
        entries.append(e);
    }
    const QString marker = replacementMarker(entries.first().target);
    // The new files are complete and durable before anything is replaced.
    for (const Entry& e : entries) {
        if (!syncFile(e.prepared))
            return sql::Status::error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(native(e.prepared)));
    }
    syncFolders(entries);
    if (!writeMarker(marker, entries)) {
        QFile::remove(marker);
        return sql::Status::error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(native(marker)));
    }
    syncFolder(QFileInfo(marker).absolutePath());
    step(1);
    int n = 1;
    QString error;
    for (const Entry& e : entries) {
        if (e.hadOld && !moveDatabase(e.target, asideName(e.target))) {
            error = QStringLiteral("Não foi possível renomear %1.").arg(native(e.target));
            break;
        }
        step(++n);
        if (!moveDatabase(e.prepared, e.target)) {
            error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(native(e.target));
            break;
        }
        step(++n);
    }
    if (!error.isEmpty()) {
        QString ignored;
        if (rollBack(entries, &ignored)) {
            syncFolders(entries);
            QFile::remove(marker);
            syncFolder(QFileInfo(marker).absolutePath());
        }
        return sql::Status::error(error);
    }
    syncFolders(entries);
    step(++n);
    for (const Entry& e : entries)
        removeDatabase(asideName(e.target));
    syncFolders(entries);
    step(++n);
    QFile::remove(marker);
    syncFolder(QFileInfo(marker).absolutePath());
    return {};
}

Recovery recoverReplacement(const QString& target, QString* message)
{
    const QString marker = replacementMarker(target);
    if (!QFileInfo::exists(marker))
        return Recovery::None;
    QList<Entry> entries;
    if (!readMarker(marker, &entries)) {
        // A marker is written whole or not at all; one that cannot be read
        // was not written by this program.
        *message = QStringLiteral("O arquivo %1 não pôde ser lido; verifique os bancos de dados e apague-o.")
                       .arg(native(marker));
        return Recovery::Failed;
    }
    bool forward = true;
    for (const Entry& e : entries)
        forward = forward && newAvailable(e);
    QString error;
    if (forward && rollForward(entries, &error)) {
        syncFolders(entries);
        cleanUp(entries, marker, false);
        *message = QStringLiteral("Uma troca de bancos de dados interrompida foi concluída: os arquivos novos "
                                  "estão em uso (%1).")
                       .arg(native(entries.first().target));
        return Recovery::Finished;
    }
    if (rollBack(entries, &error)) {
        syncFolders(entries);
        cleanUp(entries, marker, true);
        *message = QStringLiteral("Uma troca de bancos de dados interrompida foi desfeita: os arquivos anteriores "
                                  "voltaram ao lugar (%1).")
                       .arg(native(entries.first().target));
        return Recovery::Undone;
    }
    *message = QStringLiteral("Uma troca de bancos de dados interrompida não pôde ser concluída nem desfeita: %1 "
                              "Os arquivos estão em %2.")
                   .arg(error, native(QFileInfo(marker).absolutePath()));
    return Recovery::Failed;
}

} // namespace ulvex
