#pragma once

// Archives of server databases: pg_dump's custom format, read back and
// restored with pg_restore (Debian package postgresql-client). A database is
// archived through Database::backupTo on its address.

#include "sqlengine/Database.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace ulvex::sql {

// Rows per table of an archive, read whole through pg_restore: an archive
// that does not read to its end is an error.
Status archiveRows(const QString& archive, QHash<QString, qint64>* rows);

// Whether the server database at `address` exists and has tables.
Status serverDatabaseState(const QString& address, bool* exists, bool* hasTables);

// Restores archives as the databases at their addresses: each is restored
// into a new database beside its target first; only when all are complete
// do they take the targets' names, one right after the other (a failure
// between them puts the old names back). The databases replaced are dropped
// at the end. Pairs: archive file, address.
Status restoreArchives(const QList<std::pair<QString, QString>>& archives);

} // namespace ulvex::sql
