#pragma once

// Backups of an office: a consistent copy of the main and users databases
// taken while people work, one folder per backup named by date and time,
// with a manifest (program version, rows per table, each file's digest).
// A backup counts only once it has been checked; a restore checks it again
// before anything is replaced.

#include "sqlengine/Database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace ulvex {

class SettingsStore;

namespace backup {

// File names inside a backup folder.
inline constexpr const char* kMainFile = "principal.db";
inline constexpr const char* kUsersFile = "usuarios.db";
// A database on a server is kept as pg_dump's custom-format archive.
inline constexpr const char* kMainArchive = "principal.dump";
inline constexpr const char* kUsersArchive = "usuarios.dump";
inline constexpr const char* kManifest = "manifesto.json";

struct Manifest {
    QString version;        // the program's version that took it
    QDateTime taken;
    struct File {
        QString name;       // kMainFile or kUsersFile (kMainArchive, kUsersArchive)
        QString source;     // the database it was copied from
        QString sha256;
        qint64 size = 0;
        QHash<QString, qint64> rows; // rows per table
    };
    QList<File> files;
};

// Progress of a backup: what is being done, in words, and a fraction 0..1.
using Progress = std::function<void(const QString& stage, double fraction)>;

struct Options {
    QString main;        // main database: file or server address
    QString users;       // users database: file or server address
    QString destination; // folder holding the backups
    int keep = 0;        // > 0: keep only the newest `keep` backups
    Progress progress;
};

// The folder backups go to: the setting `BackupPasta`, or a folder "backups"
// beside the main database.
QString defaultFolder(const SettingsStore& store);

// Takes a backup into a new folder of `destination`; `folder` gets its path.
// The copies are checked (the engine's integrity check, rows against the
// manifest) before the folder gets its final name; only then are old
// backups removed beyond `keep`.
sql::Status take(const Options& options, QString* folder);

struct Info {
    QString folder;
    QDateTime taken;
    qint64 size = 0;
    QString state; // "verificada", "danificada: ...", "incompleta"
    bool sound = false;
};
// The backups in `destination`, newest first (digests checked).
QList<Info> list(const QString& destination);

// Checks a backup folder: manifest, digests, the engine's integrity check and
// rows against the manifest. `manifest` gets what was read.
sql::Status verify(const QString& folder, Manifest* manifest = nullptr);

// Restores a backup as the office at `main` and `users` (files, or server
// addresses for a backup of a server office). Refuses to replace existing
// databases unless `force`; a damaged backup is refused before anything is
// touched; the files are replaced together (old office or new, never a mix),
// server databases by renaming restored ones in, one right after the other.
sql::Status restore(const QString& folder, const QString& main, const QString& users, bool force);

// The newest sound backup's time in `destination`; invalid when none.
QDateTime newest(const QString& destination);

} // namespace backup
} // namespace ulvex
