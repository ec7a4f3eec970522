#pragma once

// The backend a test program runs on. CTest registers the suites that must
// pass on both backends twice; the second run sets
// ULVEX_TEST_BACKEND=postgresql, and ULVEX_TEST_SERVER gives the throw-away
// server (postgresql://ulvex@SOCKETFOLDER:PORT/postgres, printed by
// scripts/pgserver.sh start). On the server each database a test asks for is
// a database of its own, dropped when the program ends. A server that cannot
// be reached fails the test program: it is never skipped.

#include <QString>
#include <QStringList>

#include <optional>

namespace ulvex::test {

bool onServer();

// Where database `name` of a test lives: the file `dir`/`name`, or the same
// server database for the same `dir` and `name` (created on first open).
QString databaseLocation(const QString& dir, const QString& name);

// A database of its own on the test server, whichever backend the suite runs
// on (for tests that move data between the two).
QString serverLocation(const QString& dir, const QString& name);

// Runs statements with the backend's own tool (sqlite3, or psql) on a
// database; its output with fields separated by '|' and one row a line, or
// nullopt when the tool failed (`error` then has its message).
std::optional<QString> stockTool(const QString& location, const QString& sql, QString* error = nullptr);

} // namespace ulvex::test
