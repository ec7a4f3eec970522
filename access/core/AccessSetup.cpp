/*
 * Prepares and opens the users database. initUsersDatabase builds it in up to four chained steps,
 * chosen by UsersDbContent. registerUsersDbSetup hands that routine to the office set-up as a
 * closure that keeps only the settings file's path and re-reads the seal key each time it runs.
 * UsersDbSession::open resolves the file, then the key, then the connection, and returns null with
 * a message at the first failure. A caller therefore gets either a connected session on a database
 * that has the layer's tables, or nothing.
 */
#include "access/core/AccessSetup.h"

#include "access/core/MainMenu.h"
#include "access/core/UserControl.h"
#include "access/core/UserStore.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/Office.h"

#include <QDir>

namespace ulvex {

using sql::Status;

// A value that reads Ok and lies in 0..65535 is returned as is. A value of 70000 writes a range
// message to `error` and falls back to the default key. A Missing value also falls back, but
// silently, leaving `error` untouched. Callers test for a non-empty message to tell a bad setting
// from an absent one.
quint16 encryptKeyFrom(const SettingsStore& store, QString* error)
{
    qint32 key = 0;
    const SettingsStore::Status status =
        store.readInt(QString::fromLatin1(kChave), QStringLiteral("EncryptKey"), &key);
    if (status == SettingsStore::Status::Ok) {
        if (key >= 0 && key <= 0xFFFF)
            return quint16(key);
        if (error)
            *error = QStringLiteral("O valor de EncryptKey (%1) não é um número entre 0 e 65535.")
                         .arg(key);
    } else if (status != SettingsStore::Status::Missing && error) {
        *error = QStringLiteral("Não foi possível ler EncryptKey das configurações.");
    }
    return TUserControl::kDefaultEncryptKey;
}

// The borrowed-database constructor marks the adapter connected without opening anything. Each
// step runs only while the previous one succeeded, and the first failing status is returned.
// adminId is filled by ensureInitialAdmin and is read only for EveryRight, which grants every
// main-menu item to that administrator.
sql::Status initUsersDatabase(sql::Database& db, quint16 encryptKey, UsersDbContent content)
{
    TUCADOConn conn(&db);
    AccessSettings settings;
    settings.encryptKey = encryptKey;
    UserStore store(conn, settings);
    int adminId = 0;
    sql::Status s = store.ensureTables();
    if (s)
        s = store.ensureUsersTable();
    if (s && content != UsersDbContent::Tables)
        s = store.ensureInitialAdmin(nullptr, &adminId);
    if (s && content == UsersDbContent::EveryRight)
        s = store.grantEverything(adminId, mainMenuDefinition());
    return s;
}

void registerUsersDbSetup(const SettingsStore& store, UsersDbContent content)
{
    registerUsersDbSetup(store, [content] { return content; });
}

void registerUsersDbSetup(const SettingsStore& store, std::function<UsersDbContent()> content)
{
    // The store is read again from its file when the initialiser runs: the
    // registration outlives the object it was made with.
    registerUsersDbInitialiser(QStringLiteral("access"), [path = store.path(), content](sql::Database& db) {
        QString error;
        const quint16 key = encryptKeyFrom(SettingsStore(path), &error);
        if (!error.isEmpty())
            return sql::Status::error(error);
        // content() is called here, so the std::function overload decides the content when the
        // database is made, not when the initialiser is registered.
        return initUsersDatabase(db, key, content());
    });
}

UsersDbSession::UsersDbSession(const QString& path, const AccessSettings& settings)
    : m_conn(path), m_store(m_conn, settings)
{
}

std::unique_ptr<UsersDbSession> UsersDbSession::open(const SettingsStore& settings,
                                                     const QString& path, QString* error)
{
    QString file = path;
    if (file.isEmpty()) {
        const SettingsStore::Status s =
            settings.readText(QString::fromLatin1(kChave), QStringLiteral("CUser"), &file);
        if (s != SettingsStore::Status::Ok || file.trimmed().isEmpty()
            || file == QLatin1String("vazio")) {
            *error = QStringLiteral("Nenhum banco de usuários configurado (valor CUser em %1). "
                                    "Use --users ARQUIVO.")
                         .arg(QDir::toNativeSeparators(settings.path()));
            return nullptr;
        }
    }
    AccessSettings access;
    QString keyError;
    access.encryptKey = encryptKeyFrom(settings, &keyError);
    if (!keyError.isEmpty()) {
        *error = keyError;
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<UsersDbSession> session(new UsersDbSession(file, access));
    const sql::Status s = session->m_conn.connect();
    if (!s) {
        *error = s.message();
        return nullptr;
    }
    const QStringList missing = session->m_store.missingTables();
    if (!missing.isEmpty()) {
        *error = QStringLiteral("%1 não é uma base de usuários do Ulvex (faltam as tabelas %2). "
                                "Crie-a com \"ulvexctl init\" ou inicie o programa uma vez com ela.")
                     .arg(QDir::toNativeSeparators(file), missing.join(QStringLiteral(", ")));
        return nullptr;
    }
    return session;
}

} // namespace ulvex
