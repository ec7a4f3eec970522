#pragma once

// The access layer's database adapter. The layer assembles every statement
// as text (values through ulvex::sql::quote) and runs it here.

#include "sqlengine/Database.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace ulvex {

class TUCDataConn {
public:
    virtual ~TUCDataConn() = default;
    // Runs a statement that returns no rows.
    virtual sql::Status ExecuteStatement(const QString& statement) = 0;
    // Whether a table of that name exists (system tables included; names
    // compared upper-cased).
    virtual bool TableExists(const QString& name) = 0;
    // Safe to call from any thread.
    virtual bool IsConnected() const = 0;
    // Runs a query and reads every row.
    virtual sql::Status OpenQuery(const QString& statement, sql::ResultSet* out) = 0;

    // Write transaction around a read-then-write sequence (numbering a new
    // user, replacing a holder's rights). Transactions nest: only the
    // outermost one commits, and a rollback inside makes the whole one fail.
    virtual sql::Status beginWrite() { return {}; }
    virtual sql::Status commit() { return {}; }
    virtual void rollback() {}
};

// Adapter over the users database (setting CUser). It works on a connection
// it is given (the main window's), or opens the file itself; it never
// creates the file: a missing users database is an error.
class TUCADOConn : public TUCDataConn {
public:
    explicit TUCADOConn(QString path = {});
    // Works on an open database it does not own.
    explicit TUCADOConn(sql::Database* database);
    ~TUCADOConn() override;

    const QString& path() const { return m_path; }
    // Changing the path closes the connection.
    void setPath(const QString& path);
    // Where connect() takes the database from: the owner's connection, or
    // null, with the reason in `error`, when it cannot be opened. Without a
    // provider the file at path() is opened.
    using Provider = std::function<sql::Database*(QString* error)>;
    void setProvider(Provider provider);
    // Options for opening the file (busy timeout, read-only).
    void setOpenOptions(const sql::OpenOptions& options) { m_options = options; }
    // Connects when not connected yet. The message names the file.
    sql::Status connect();
    void disconnect();
    sql::Database* database() const { return m_db; }
    // Counts the connections made: a different number means another
    // database may be behind the adapter now.
    quint64 generation() const { return m_generation; }

    sql::Status ExecuteStatement(const QString& statement) override;
    bool TableExists(const QString& name) override;
    bool IsConnected() const override { return m_connected.load(); }
    sql::Status OpenQuery(const QString& statement, sql::ResultSet* out) override;
    sql::Status beginWrite() override;
    sql::Status commit() override;
    void rollback() override;

private:
    sql::Status notConnected() const;

    QString m_path;
    Provider m_provider;
    int m_writeDepth = 0;
    bool m_writeFailed = false;
    sql::OpenOptions m_options;
    sql::Database* m_db = nullptr;
    std::unique_ptr<sql::Database> m_owned;
    std::atomic<bool> m_connected{false};
    quint64 m_generation = 0;
};

} // namespace ulvex
