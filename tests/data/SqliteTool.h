#pragma once

// The stock sqlite3 command-line tool, used by the tests as an independent
// reader and writer of database files.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ulvex::test {

struct SqliteRun {
    int exitCode = -1;
    QString out;
    QString err;
    bool ok() const { return exitCode == 0 && err.isEmpty(); }
    // Output lines, without the final empty one.
    QStringList lines() const
    {
        QStringList l = out.split(QLatin1Char('\n'));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

inline bool haveSqlite()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty();
}

// Runs one statement or dot-command; fields are tab-separated, no header.
inline SqliteRun sqlite(const QString& db, const QString& command)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-separator"),
             QStringLiteral("\t"), db, command});
    SqliteRun r;
    if (!p.waitForFinished(120000)) {
        r.err = QStringLiteral("sqlite3 did not finish");
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace ulvex::test
