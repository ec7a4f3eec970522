#pragma once

// The SQL engine layer: the only code that talks to the database engine.
// Callers write statements in the program's own dialect (bracketed names,
// `!` qualifiers, #m/d/yyyy# literals, `&` concatenation, ...); the layer
// translates them for the backend, using the catalog of the open database.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace ulvex::sql {

// Outcome of an operation: ok, or the engine's message.
class Status {
public:
    Status() = default;
    static Status error(QString message, QString statement = {})
    {
        Status s;
        s.m_ok = false;
        s.m_message = std::move(message);
        s.m_statement = std::move(statement);
        return s;
    }
    // An error whose message was put in words for the user; `detail` keeps
    // the engine's own text, for the SQL log and verbose output.
    static Status error(QString message, QString statement, QString detail)
    {
        Status s = error(std::move(message), std::move(statement));
        s.m_detail = std::move(detail);
        return s;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }
    // The dialect statement that failed, when there was one.
    const QString& statement() const { return m_statement; }
    // The engine's original text, when the message translates it.
    const QString& detail() const { return m_detail; }
    // The same error, naming `statement`.
    Status withStatement(QString statement) const
    {
        Status s = *this;
        s.m_statement = std::move(statement);
        return s;
    }

private:
    bool m_ok = true;
    QString m_message;
    QString m_statement;
    QString m_detail;
};

// The column kinds of the old engine, as the program relies on them.
enum class FieldType {
    Unknown,    // an expression, or a column of no declared type
    Text,       // text with a declared width (width > 0) or unbounded (width 0)
    Memo,       // long text
    Integer,    // 32-bit (or wider) integer
    AutoNumber, // integer assigned by the database on insert
    Double,     // floating point / currency
    DateTime,   // date, with or without a time of day
    YesNo,      // boolean; read back as bool
};

struct ColumnInfo {
    QString name;       // name as the result (or catalog) spells it
    QString table;      // the table it comes from, when known
    FieldType type = FieldType::Unknown;
    int width = 0;      // declared text width; 0 when none
    int intBytes = 0;   // size of a declared integer: 1 (0..255), 2, 4 or 8; 0 when none
    bool primaryKey = false;
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;
    // Index of a column, matched without regard to case (accented letters
    // included, accents themselves kept distinct); -1 when absent.
    int columnIndex(const QString& column) const;
};

// Named parameter, written `:name` in a statement. Matched without regard to case.
struct Param {
    QString name;   // without the leading colon
    QVariant value; // usually text; the layer converts in context (date columns)
};
using Params = QList<Param>;

// Values come back as: null QVariant, qlonglong, double, QString,
// QDate (date without time of day), QDateTime, bool (Yes/No columns).
using Row = QVariantList;

// A fully read result.
class ResultSet {
public:
    QList<ColumnInfo> columns;
    QList<Row> rows;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    // Column by name, without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
};

struct ExecResult {
    qint64 rowsAffected = 0;
    qint64 lastInsertId = 0;
    bool returnsRows = false;
};

// A result read on demand, for large lists. rowCount() is exact.
// Sequential fetches continue one open statement; anything else run on the
// same connection ends that statement first (the next fetch re-opens it), so
// a half-read cursor never keeps the connection on an old state of the file.
// A cursor may outlive its Database; it keeps the connection open.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QList<ColumnInfo>& columns() const = 0;
    int columnIndex(const QString& name) const;
    virtual qint64 rowCount() = 0;
    // Reads up to `count` rows starting at the 0-based `offset`.
    virtual Status fetch(qint64 offset, int count, QList<Row>* rows) = 0;
};

class Catalog {
public:
    QList<TableInfo> tables;
    // Table by name without regard to case; nullptr when absent.
    const TableInfo* table(const QString& name) const;
    QStringList tableNames() const;
};

// The SQL a backend speaks.
enum class Dialect { Sqlite, PostgreSql };

struct OpenOptions {
    bool create = false;   // create the file when missing
    bool readOnly = false;
    int busyTimeoutMs = 10000;
    // A private database in memory, gone when closed; the path is ignored
    // (fuzzing and throw-away work).
    bool memory = false;
};

class Backend;
struct Translation;
class Database;

// A statement translated and prepared once, then run again and again with
// new values for its parameters (copying many rows): nothing is translated
// or looked up per run. The values come in the order of the parameters given
// to Database::prepareStatement(), converted as Database::execute() converts
// them. It must not outlive its Database.
class PreparedStatement {
public:
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    Status execute(const QVariantList& values, ExecResult* result = nullptr);

private:
    friend class Database;
    struct Private;
    explicit PreparedStatement(std::unique_ptr<Private> d);
    Status setUp();
    std::unique_ptr<Private> d;
};

// Pages (or units) copied so far, and in all.
using BackupProgress = std::function<void(qint64 done, qint64 total)>;

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens a database file, or a server database given by its address
    // (postgresql://USER@HOST:PORT/DBNAME, see Address.h). Returns nullptr and
    // sets `status` on failure.
    static std::unique_ptr<Database> open(const QString& path, const OpenOptions& options,
                                          Status* status);

    // The file, or the server address without a password.
    QString path() const;
    Dialect dialect() const;

    // Runs a statement. A statement that returns rows may be run here too;
    // its rows are then discarded.
    Status execute(const QString& statement, const Params& params = {},
                   ExecResult* result = nullptr);
    // A statement that writes (INSERT, UPDATE, DELETE), prepared for many runs
    // with values for `params` (whose values here are samples). nullptr and
    // `status` when it cannot be translated or prepared.
    std::unique_ptr<PreparedStatement> prepareStatement(const QString& statement, const Params& params,
                                                        Status* status);
    // Runs a statement and reads every row.
    Status query(const QString& statement, const Params& params, ResultSet* out);
    Status query(const QString& statement, ResultSet* out) { return query(statement, {}, out); }
    // Opens a statement for reading on demand.
    std::unique_ptr<Cursor> openCursor(const QString& statement, const Params& params,
                                       Status* status);

    // The backend statement a dialect statement becomes (for tests, benchmarks
    // and the statement display).
    Status translate(const QString& statement, const Params& params, QString* out);

    // Names of every table, system tables included.
    QStringList tableNames();
    const Catalog& catalog() const;
    void refreshCatalog();

    // Write transaction: begins at once, so that a read-then-write sequence
    // (such as numbering a new folder) cannot interleave with another process.
    Status beginWrite();
    Status commit();
    Status rollback();
    bool inTransaction() const;

    // A consistent copy of the whole database into the new file `target`,
    // taken while other connections go on writing. When the engine can hold
    // one snapshot for the whole copy (SQLite in WAL mode), `atSnapshot` runs
    // on this connection inside that snapshot (to count its rows, say) and
    // `snapshotHeld` is set; writers elsewhere are not kept waiting. Otherwise
    // the copy goes in short steps, restarting when the file changes under it.
    Status backupTo(const QString& target, const BackupProgress& progress = {},
                    const std::function<Status()>& atSnapshot = {}, bool* snapshotHeld = nullptr);
    // The engine's own check; `problems` is empty when the database is sound.
    Status integrityCheck(QStringList* problems);

private:
    friend class PreparedStatement;
    explicit Database(std::unique_ptr<Backend> backend);
    Status prepare(const QString& statement, const Params& params, Translation* t, QVariantList* binds);
    std::unique_ptr<Backend> m_backend;
    struct Private;
    std::unique_ptr<Private> d;
};

// RAII write transaction: rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    const Status& status() const { return m_status; }
    Status commit();

private:
    Database& m_db;
    Status m_status;
    bool m_done = false;
};

// The one way to put a value into statement text: 'value' with quotes doubled.
QString quote(const QString& value);
// A name in brackets, for names with blanks, accents, `º` or `/`.
QString bracket(const QString& name);

// Day/month/year date text of a value, as the program shows dates (dd/MM/yyyy,
// with " hh:mm:ss" when there is a time of day); empty for null.
QString displayText(const QVariant& value);

} // namespace ulvex::sql
