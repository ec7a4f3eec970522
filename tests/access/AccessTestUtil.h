#pragma once

// Helpers shared by the access-control tests: a temporary users database and
// the stock sqlite3 tool to look at it from outside.

#include "sqlengine/Database.h"
#include "tests/support/TestBackend.h"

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

// The server folds bare names to lower case: the tests' statements name the
// tables and columns as the layer created them (UCTabUsers), so on the
// server every bare word with an upper-case letter is quoted.
inline QString quoteMixedCase(const QString& sql)
{
    QString out;
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && sql.at(j) != c)
                ++j;
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i);
            out += word.toLower() != word ? QLatin1Char('"') + word + QLatin1Char('"') : word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Runs the backend's own tool (sqlite3, or psql on the server); returns its
// standard output (trimmed).
inline QString sqlite3(const QString& path, const QString& statement, bool* ok = nullptr)
{
    const auto out = ulvex::test::stockTool(path, ulvex::test::onServer() ? quoteMixedCase(statement) : statement);
    if (ok)
        *ok = out.has_value();
    return out.value_or(QString()).trimmed();
}

inline bool haveSqlite3()
{
    return ulvex::test::onServer() || !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// A users database of the test in `dir`: a file, or a server database.
inline QString usersLocation(const QString& dir, const QString& name)
{
    return ulvex::test::databaseLocation(dir, name);
}

} // namespace ulvex::testutil
