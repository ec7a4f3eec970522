#pragma once

// Bringing an Access database into the office's databases: each source
// table whose name is a table of the target (without regard to case) is
// copied column by column by name, values converted to the target's types;
// auto-number keys are kept, so the key sequences continue after them.
// Tables and columns without a place are listed; on request the tables the
// target lacks are created. The caller holds the write transaction.

#include "formats/mdb/TableSource.h"
#include "sqlengine/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ulvex {

struct AccessTablePlan {
    QString source;          // the Access table
    QString target;          // the target table as the target spells it
    QString create;          // the statement that makes the table (tables made on request)
    QList<int> sourceColumns;
    QStringList targetColumns;
    QStringList unplaced;    // "column (reason)"
};

struct AccessPlan {
    QList<AccessTablePlan> tables;
    QStringList unplacedTables;
};

// `only`: when not empty, the target tables that may receive rows (the
// access-control tables of a users database); `createMissing`: make the
// tables the target lacks.
AccessPlan planAccessImport(const QList<mdb::SourceTable>& source, const sql::Catalog& target,
                            bool createMissing, const QStringList& only = {});

// Target tables of the plan that already hold rows.
QStringList nonEmptyTargets(sql::Database& db, const AccessPlan& plan);

struct AccessCount {
    QString table;
    qint64 rows = 0;
};

// Copies the planned tables; the first refused row stops with a message
// naming the table, the row and the reason. `progress` gets the table and
// the rows copied so far.
sql::Status copyAccessTables(mdb::TableSource& source, sql::Database& db, const AccessPlan& plan,
                             QList<AccessCount>* counts,
                             const std::function<void(const QString&, qint64)>& progress = {});

// The reference rows of the schema for the tables of a new main database
// that the copy left empty.
sql::Status fillEmptyReferenceTables(sql::Database& db);

} // namespace ulvex
