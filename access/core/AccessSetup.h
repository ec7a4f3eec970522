#pragma once

#include <functional>

// Preparing a new users database: the four tables and the initial
// administrator with its initial rights, and, for a sample office, every
// right for the administrator.

#include "access/core/DataConn.h"
#include "access/core/UserStore.h"
#include "sqlengine/Database.h"

#include <memory>

namespace ulvex {

class SettingsStore;

// The seal key the store holds (the shipped default when it holds none);
// `error` is set when the stored value is not a 16-bit number.
quint16 encryptKeyFrom(const SettingsStore& store, QString* error = nullptr);

// What a new users database is given.
enum class UsersDbContent {
    // The four tables: the program's first login adds the initial
    // administrator with its initial rights and shows the initial message.
    Tables,
    // The tables and the initial administrator with its initial rights.
    InitialAdministrator,
    // The same, the administrator holding every right (the demo office).
    EveryRight,
};

sql::Status initUsersDatabase(sql::Database& db, quint16 encryptKey, UsersDbContent content);

// Registers the initialiser the office set-up runs on a new users database.
// The key is read from `store`'s file when it runs.
void registerUsersDbSetup(const SettingsStore& store, UsersDbContent content);
// The same, with the content decided when the database is made.
void registerUsersDbSetup(const SettingsStore& store, std::function<UsersDbContent()> content);

// A users database opened by the administrator's tools: the file named, or
// the store's CUser. Opening changes nothing in it: a file without the
// layer's tables is refused.
class UsersDbSession {
public:
    static std::unique_ptr<UsersDbSession> open(const SettingsStore& settings, const QString& path,
                                                QString* error);
    UserStore& store() { return m_store; }
    const QString& path() const { return m_conn.path(); }

private:
    UsersDbSession(const QString& path, const AccessSettings& settings);
    TUCADOConn m_conn;
    UserStore m_store;
};

} // namespace ulvex
