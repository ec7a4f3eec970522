#pragma once

// The seam between the engine layer and a database engine. Statements reach a
// backend already translated, with their values in `?N` slots.

#include "sqlengine/Database.h"

#include <QHash>
#include <QVariantList>

#include <memory>

namespace ulvex::sql {

// Column types of a result as far as the statement's select list tells them.
using TypeHints = QList<FieldType>;

// A catalog's columns by "table\x1fcolumn", as backends look up the column a
// result column comes from; empty without a catalog.
inline QHash<QString, const ColumnInfo*> columnsByTable(const Catalog* catalog)
{
    QHash<QString, const ColumnInfo*> out;
    if (!catalog)
        return out;
    for (const TableInfo& t : catalog->tables) {
        for (const ColumnInfo& col : t.columns)
            out.insert(t.name + QChar(0x1F) + col.name, &col);
    }
    return out;
}

// A translated statement kept prepared, run again and again with new values.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;
    virtual Status execute(const QVariantList& binds, ExecResult* result) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual QString path() const = 0;
    virtual Dialect dialect() const { return Dialect::Sqlite; }
    virtual Status loadCatalog(Catalog* out) = 0;
    // The catalog used to type result columns and to word width errors.
    virtual void setCatalog(std::shared_ptr<const Catalog> catalog) = 0;
    // A number that changes whenever the schema changes (any connection).
    virtual qint64 schemaVersion() = 0;

    virtual Status execute(const QString& sql, const QVariantList& binds, ExecResult* result) = 0;
    virtual Status query(const QString& sql, const QVariantList& binds, const TypeHints& hints,
                         ResultSet* out) = 0;
    // `hasLimit`: the statement limits its rows itself, so paging must wrap it.
    virtual std::unique_ptr<Cursor> openCursor(const QString& sql, const QVariantList& binds,
                                               const TypeHints& hints, bool hasLimit,
                                               Status* status) = 0;

    // A statement prepared once for many runs; it keeps the connection open.
    virtual std::unique_ptr<BackendStatement> prepareStatement(const QString& sql, Status* status) = 0;

    virtual Status beginWrite() = 0;
    virtual Status commit() = 0;
    virtual Status rollback() = 0;
    virtual bool inTransaction() const = 0;

    // A copy of the whole database into the new file `target` (see
    // Database::backupTo). Engines without a file copy say so.
    virtual Status backupTo(const QString& target, const BackupProgress& progress,
                            const std::function<Status()>& atSnapshot, bool* snapshotHeld);
    // The engine's own check of the database's structure.
    virtual Status integrityCheck(QStringList* problems);
};

// Opens a SQLite database file.
std::unique_ptr<Backend> openSqliteBackend(const QString& path, const OpenOptions& options,
                                           Status* status);

// Opens a database on a PostgreSQL server, given its address; with
// `options.create` the database is created when the server lacks it.
std::unique_ptr<Backend> openPgBackend(const QString& address, const OpenOptions& options,
                                       Status* status);

// Declared-type text to the old engine's column kind (and text width, and
// the size of an integer).
FieldType fieldTypeFromDeclared(const QString& declared, int* width, int* intBytes = nullptr);

// The engine's error text in words for the user (texts of the layer's own
// functions pass unchanged).
QString engineMessage(int rc, const QString& text);

} // namespace ulvex::sql
