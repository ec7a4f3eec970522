// Restoring a backup as a working office.

#include "data/backup/Backup.h"

#include "data/core/ReplaceFiles.h"
#include "sqlengine/Address.h"
#include "sqlengine/PgArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace ulvex::backup {

using sql::Status;

namespace {

// A copy of `source` beside `target`, complete and on disk.
Status prepareBeside(const QString& source, const QString& target, QString* prepared)
{
    // Builds the copy as hidden ".<name>.restaurando" in the target's own folder. A leftover from
    // an earlier attempt is removed first, because QFile::copy does not overwrite an existing
    // file.
    const QFileInfo t(target);
    if (!QFileInfo(t.absolutePath()).isDir())
        return Status::error(QStringLiteral("A pasta %1 não existe.").arg(t.absolutePath()));
    *prepared = t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".restaurando");
    QFile::remove(*prepared);
    if (!QFile::copy(source, *prepared))
        return Status::error(QStringLiteral("Não foi possível copiar %1 para %2.").arg(source, *prepared));
    // The restored file gets read and write for owner and group only.
    QFile::setPermissions(*prepared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup);
    // An fsync that fails, or a file that cannot be opened for it, counts as a failed copy, and
    // the prepared file is removed.
    const int fd = ::open(QFile::encodeName(*prepared).constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        QFile::remove(*prepared);
        return Status::error(QStringLiteral("Não foi possível gravar %1.").arg(*prepared));
    }
    return {};
}

bool holds(const Manifest& m, const char* name)
{
    // True when the manifest lists a file by this name; it tells a file backup from a server
    // backup.
    for (const Manifest::File& f : m.files) {
        if (f.name == QLatin1String(name))
            return true;
    }
    return false;
}

// A backup of a server office restored on a server: the archives checked
// whole, then restored beside the targets and renamed in.
Status restoreToServer(const QString& folder, const QString& main, const QString& users, bool force)
{
    // Two identical addresses would restore both archives over the same database.
    if (main == users)
        return Status::error(QStringLiteral("O banco principal e o de usuários não podem ser o mesmo."));
    Manifest m;
    // The whole backup is verified before any server database is queried or touched.
    if (Status s = verify(folder, &m); !s)
        return Status::error(QStringLiteral("A cópia de segurança %1 foi recusada: %2").arg(folder, s.message()));
    if (!holds(m, kMainArchive) || !holds(m, kUsersArchive))
        return Status::error(QStringLiteral("A cópia %1 é de um escritório em arquivos: restaure-a em arquivos e leve-o "
                                            "ao servidor com ulvexctl copy-db.").arg(folder));
    // Without force, a database that exists but has no tables does not block the restore; only one
    // that holds tables does.
    if (!force) {
        for (const QString& a : {main, users}) {
            bool exists = false;
            bool hasTables = false;
            if (Status s = sql::serverDatabaseState(a, &exists, &hasTables); !s)
                return s;
            if (hasTables)
                return Status::error(
                    QStringLiteral("Já existe um banco em %1. Para substituí-lo pela cópia, use --force.").arg(a));
        }
    }
    // Each archive is paired with its target address, main first.
    return sql::restoreArchives({{QDir(folder).filePath(QString::fromLatin1(kMainArchive)), main},
                                 {QDir(folder).filePath(QString::fromLatin1(kUsersArchive)), users}});
}

} // namespace

Status restore(const QString& folder, const QString& main, const QString& users, bool force)
{
    // Blank names are refused before anything else is checked.
    if (main.trimmed().isEmpty() || users.trimmed().isEmpty())
        return Status::error(QStringLiteral("Indique os arquivos do banco principal e do banco de usuários."));
    // A mixed pair, one file and one server, is refused; server addresses are trimmed before use.
    const bool toServer = sql::isServerAddress(main);
    if (toServer != sql::isServerAddress(users))
        return Status::error(QStringLiteral("Restaure os dois bancos em arquivos, ou os dois num servidor."));
    if (toServer)
        return restoreToServer(folder, main.trimmed(), users.trimmed(), force);
    // Absolute paths make two spellings of the same file compare equal, for example "a.db" and
    // "./a.db".
    const QString mainPath = QFileInfo(main).absoluteFilePath();
    const QString usersPath = QFileInfo(users).absoluteFilePath();
    if (mainPath == usersPath)
        return Status::error(QStringLiteral("O banco principal e o de usuários não podem ser o mesmo arquivo."));
    // The backup is checked whole before anything is touched.
    Manifest m;
    if (Status s = verify(folder, &m); !s)
        return Status::error(QStringLiteral("A cópia de segurança %1 foi recusada: %2").arg(folder, s.message()));
    if (!holds(m, kMainFile) || !holds(m, kUsersFile))
        return Status::error(QStringLiteral("A cópia %1 é de um escritório num servidor PostgreSQL: restaure-a em "
                                            "endereços postgresql://.").arg(folder));
    // Without force, an existing file at either path is refused, whatever it holds.
    if (!force) {
        for (const QString& p : {mainPath, usersPath}) {
            if (QFileInfo::exists(p))
                return Status::error(
                    QStringLiteral("Já existe um banco em %1. Para substituí-lo pela cópia, use --force.").arg(p));
        }
    }
    QString preparedMain, preparedUsers;
    // Main is prepared first; if users then fails, main's prepared copy is removed so no hidden
    // file is left behind.
    if (Status s = prepareBeside(QDir(folder).filePath(QString::fromLatin1(kMainFile)), mainPath, &preparedMain); !s)
        return s;
    if (Status s = prepareBeside(QDir(folder).filePath(QString::fromLatin1(kUsersFile)), usersPath, &preparedUsers);
        !s) {
        QFile::remove(preparedMain);
        return s;
    }
    // replaceFiles gets each target paired with its prepared copy; on failure both prepared copies
    // are removed.
    const Status s = replaceFiles({{mainPath, preparedMain}, {usersPath, preparedUsers}});
    if (!s) {
        QFile::remove(preparedMain);
        QFile::remove(preparedUsers);
    }
    return s;
}

} // namespace ulvex::backup
