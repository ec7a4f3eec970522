#pragma once

// Copying a whole database to another, file or server, in either direction:
// the tables as the source's catalog declares them, their indexes, every
// row, and the auto-number counters where the source left them. The copy is
// one write transaction on the destination: it is whole or not there.

#include "sqlengine/Database.h"

#include <QList>
#include <QString>

#include <functional>

namespace ulvex {

struct CopiedTable {
    QString name;
    qint64 rows = 0;
};

struct CopyOptions {
    // Drop the destination's tables first; without it a destination with
    // tables is an error.
    bool force = false;
    // Rows copied so far, of all the source's rows.
    std::function<void(qint64 done, qint64 total)> progress;
};

sql::Status copyDatabase(sql::Database& from, sql::Database& to, const CopyOptions& options,
                         QList<CopiedTable>* copied = nullptr);

// Opens both and copies (the destination is created when missing).
sql::Status copyDatabase(const QString& from, const QString& to, const CopyOptions& options,
                         QList<CopiedTable>* copied = nullptr);

} // namespace ulvex
