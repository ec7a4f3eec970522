#pragma once

// Helpers shared by the access-control tests: a temporary users database and
// the stock sqlite3 tool to look at it from outside.

#include "sqlengine/Database.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace ulvex::testutil {

// Creates an empty database file at `path` (what "ulvexctl init" leaves
// before the access layer prepares it).
inline bool createEmptyDatabase(const QString& path)
{
    sql::OpenOptions o;
    o.create = true;
    sql::Status s;
    std::unique_ptr<sql::Database> db = sql::Database::open(path, o, &s);
    return db != nullptr;
}

// Runs the stock sqlite3 tool; returns its standard output (trimmed).
inline QString sqlite3(const QString& path, const QString& statement, bool* ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path, statement});
    const bool done = p.waitForFinished(20000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline bool haveSqlite3()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

} // namespace ulvex::testutil
