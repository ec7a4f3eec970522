#pragma once

// Inside the engine layer: connecting to a PostgreSQL server with libpq, for
// the backend and for the server's administration (creating, renaming and
// dropping databases, the archive tools).

#include "sqlengine/Address.h"
#include "sqlengine/Database.h"

#include <QStringList>

#include <libpq-fe.h>

namespace ulvex::sql::pg {

// Connects to the database of `a` (PQstatus tells the outcome).
PGconn* connectTo(const ServerAddress& a, int timeoutSeconds);

// A name as an SQL identifier in double quotes.
QString quoteIdent(const QString& name);

// Creates the database of `a` on its server, through the server's
// maintenance database (UTF-8, C ordering: the layer's collation sorts).
Status createDatabase(const ServerAddress& a, int timeoutSeconds);

// The connection arguments of the client tools (pg_dump, pg_restore, psql)
// for the database of `a`.
QStringList toolArguments(const ServerAddress& a);

} // namespace ulvex::sql::pg
