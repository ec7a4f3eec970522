/*
 * Sets up an office's two databases and the settings that point at them. The main database gets
 * the schema, plus the sample office when asked, and the users database gets the tables from the
 * registered initialisers. For local files, each database is built completely under a temporary
 * ".novo" name beside its target, and replaceFiles then swaps both in together. A database on a
 * server is built in place instead. Any replacement left unfinished by an earlier run is recovered
 * before anything is built, and the paths are recorded as `Banco` and `CUser` only after both
 * builds succeed.
 */
#include "data/core/Office.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/core/ReplaceFiles.h"
#include "data/core/Schema.h"
#include "sqlengine/Address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStandardPaths>

namespace ulvex {

namespace {

// A function-local static holds the registry. Entries keep their registration order, and
// createUsers runs them in that order.
QList<QPair<QString, UsersDbInitialiser>>& initialisers()
{
    static QList<QPair<QString, UsersDbInitialiser>> list;
    return list;
}

// The database file and the engine's companion files beside it.
QStringList databaseFiles(const QString& path)
{
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
            path + QStringLiteral("-journal")};
}

// Missing files count as success. The loop stops at the first file that exists but cannot be
// removed, and files already removed before it stay removed.
bool removeDatabase(const QString& path, QString* error)
{
    for (const QString& f : databaseFiles(path)) {
        if (QFile::exists(f) && !QFile::remove(f)) {
            *error = QStringLiteral("Não foi possível apagar o arquivo %1.").arg(QDir::toNativeSeparators(f));
            return false;
        }
    }
    return true;
}

// For example, /data/ulvex.db becomes /data/ulvex.db.novo. It sits in the same folder as the
// target, which replaceFiles requires.
QString tempPath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath() + QStringLiteral(".novo");
}

// Builds a database at a temporary name beside `path`; putInPlace() then
// moves it there.
sql::Status buildDatabase(const QString& path, const std::function<sql::Status(sql::Database&)>& fill)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return sql::Status::error(QStringLiteral("Não foi possível criar a pasta %1.")
                                      .arg(QDir::toNativeSeparators(info.absolutePath())));
    const QString temp = tempPath(path);
    QString error;
    // Clears what an earlier failed build left behind, so that the open with `create` starts from
    // an empty file.
    if (!removeDatabase(temp, &error))
        return sql::Status::error(error);
    sql::OpenOptions open;
    open.create = true;
    sql::Status status;
    std::unique_ptr<sql::Database> db = sql::Database::open(temp, open, &status);
    if (!db)
        return status;
    status = fill(*db);
    // Closes the database before its files are removed here or moved later by putInPlace or
    // replaceFiles.
    db.reset();
    if (!status)
        removeDatabase(temp, &error);
    return status;
}

void discard(const QString& path)
{
    QString ignored;
    removeDatabase(tempPath(path), &ignored);
}

sql::Status putInPlace(const QString& path)
{
    // The old target and its companion files are removed before the rename. If either step fails,
    // the temporary build is discarded as well.
    const QString target = QFileInfo(path).absoluteFilePath();
    QString error;
    if (!removeDatabase(target, &error)) {
        discard(path);
        return sql::Status::error(error);
    }
    if (!QFile::rename(tempPath(path), target)) {
        discard(path);
        return sql::Status::error(
            QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(target)));
    }
    return {};
}

// A database on a server is built where it is: in a database of its own
// (created when the server lacks it), emptied first when `force` says so.
sql::Status buildServerDatabase(const QString& address, bool force,
                                const std::function<sql::Status(sql::Database&)>& fill)
{
    sql::OpenOptions open;
    open.create = true;
    sql::Status status;
    std::unique_ptr<sql::Database> db = sql::Database::open(address, open, &status);
    if (!db)
        return status;
    const QStringList tables = db->tableNames();
    // A database that already has tables is refused unless `force` is set. With `force`, every
    // table is dropped in one transaction: the first failing drop stops the rest, and the commit
    // happens only when all of them succeeded.
    if (!tables.isEmpty()) {
        if (!force)
            return sql::Status::error(QStringLiteral("O banco de dados %1 já tem tabelas.").arg(db->path()));
        sql::WriteTransaction tx(*db);
        status = tx.status();
        for (const QString& t : tables) {
            if (status)
                status = db->execute(QStringLiteral("DROP TABLE ") + sql::bracket(t));
        }
        if (status)
            status = tx.commit();
        if (!status)
            return status;
    }
    return fill(*db);
}

// The key of a database location: the absolute file name, or the address.
QString locationKey(const QString& path)
{
    // Parsing and re-printing an address lets two spellings of the same server address get the
    // same key. An address that cannot be parsed falls back to its trimmed text.
    if (sql::isServerAddress(path)) {
        QString ignored;
        const auto a = sql::parseServerAddress(path, &ignored);
        return a ? a->toString() : path.trimmed();
    }
    return QFileInfo(path).absoluteFilePath();
}

sql::Status createUsers(sql::Database& db)
{
    // Stops at the first failing initialiser and puts its name in front of the error. With nothing
    // registered, the users database is left without tables and this still succeeds.
    for (const auto& [name, init] : initialisers()) {
        sql::Status s = init(db);
        if (!s)
            return sql::Status::error(QStringLiteral("%1: %2").arg(name, s.message()), s.statement());
    }
    return {};
}

sql::Status recordPaths(SettingsStore& store, const QString& mainPath, const QString& usersPath)
{
    // The initial values are laid down only on a first start, before `Banco` and `CUser` are
    // written into the store.
    if (needsFirstStart(store) && !store.layDownDefaults())
        return sql::Status::error(store.lastError());
    const QString key = QString::fromLatin1(kChave);
    if (!store.writeText(key, QStringLiteral("Banco"), mainPath)
        || !store.writeText(key, QStringLiteral("CUser"), usersPath))
        return sql::Status::error(store.lastError());
    return {};
}

} // namespace

OfficePaths defaultOfficePaths(bool demo)
{
    const QString dir = UFunction::Dir_Dados_Usuario();
    const QString nome = demo ? QStringLiteral("ulvex-demonstracao") : QStringLiteral("ulvex");
    return {dir + nome + QStringLiteral(".db"), dir + nome + QStringLiteral("-usuarios.db")};
}

void registerUsersDbInitialiser(const QString& name, UsersDbInitialiser initialiser)
{
    auto& list = initialisers();
    // A repeated name replaces the function but keeps its original place in the run order.
    for (auto& entry : list) {
        if (entry.first == name) {
            entry.second = std::move(initialiser);
            return;
        }
    }
    list.append({name, std::move(initialiser)});
}

QStringList usersDbInitialiserNames()
{
    QStringList names;
    for (const auto& entry : initialisers())
        names.append(entry.first);
    return names;
}

bool recoverOfficeFiles(const QString& mainPath, const QString& usersPath, QString* message)
{
    QStringList said;
    for (const QString& path : {mainPath, usersPath}) {
        // Empty paths and the literal "vazio" are skipped.
        if (path.trimmed().isEmpty() || path == QLatin1String("vazio"))
            continue;
        QString m;
        if (recoverReplacement(path, &m) != Recovery::None)
            said.append(m);
    }
    if (message)
        *message = said.join(QLatin1Char('\n'));
    // Returns true whenever either path had a marker, including a recovery that failed, because
    // Failed is not None.
    return !said.isEmpty();
}

namespace {

// An office with one database or both on a server (the other may be a file).
sql::Status initServerOffice(SettingsStore& store, const QString& main, const QString& users,
                             const OfficeOptions& options, DemoCounts* counts)
{
    // Only file paths are checked here. An existing server database is judged inside
    // buildServerDatabase.
    if (!options.force) {
        for (const QString& path : {main, users})
            if (!sql::isServerAddress(path) && QFileInfo::exists(path))
                return sql::Status::error(
                    QStringLiteral("O arquivo %1 já existe.").arg(QDir::toNativeSeparators(path)));
    }
    auto build = [&](const QString& path, const std::function<sql::Status(sql::Database&)>& fill) {
        if (sql::isServerAddress(path))
            return buildServerDatabase(path, options.force, fill);
        sql::Status s = buildDatabase(path, fill);
        // A file database is built and put in place on its own. In this mixed case, the two
        // databases are not swapped together.
        return s ? putInPlace(path) : s;
    };
    sql::Status s = build(main, [&](sql::Database& db) {
        sql::Status r = Schema::create(db);
        if (r && options.demo)
            r = DemoOffice::fill(db, options.demoOptions, counts);
        return r;
    });
    // The users database is built only after the main one succeeded. If it fails, the main
    // database already built stays where it is.
    if (s)
        s = build(users, createUsers);
    if (!s)
        return s;
    return recordPaths(store, main, users);
}

} // namespace

sql::Status initOffice(SettingsStore& store, const QString& mainPath, const QString& usersPath,
                       const OfficeOptions& options, DemoCounts* counts, QString* notice)
{
    if (mainPath.trimmed().isEmpty() || usersPath.trimmed().isEmpty())
        return sql::Status::error(QStringLiteral("Informe os arquivos do banco principal e do banco de usuários."));
    // Comparing keys catches two spellings of the same file or address.
    const QString main = locationKey(mainPath);
    const QString users = locationKey(usersPath);
    if (main == users)
        return sql::Status::error(QStringLiteral("O banco principal e o banco de usuários devem ser arquivos diferentes."));
    // An earlier replacement left unfinished comes first: its prepared files
    // may be needed to finish it.
    QString recovered;
    if (recoverOfficeFiles(main, users, &recovered) && notice)
        *notice = recovered;
    // A marker still present after recovery means the recovery failed, so the recovery message
    // becomes the error.
    for (const QString& path : {main, users}) {
        if (QFileInfo::exists(replacementMarker(path)))
            return sql::Status::error(recovered);
    }
    if (options.demo) {
        const QString problem = DemoOffice::checkOptions(options.demoOptions);
        if (!problem.isEmpty())
            return sql::Status::error(problem);
    }
    if (sql::isServerAddress(main) || sql::isServerAddress(users))
        return initServerOffice(store, main, users, options, counts);
    if (!options.force) {
        for (const QString& path : {main, users})
            if (QFileInfo::exists(path))
                return sql::Status::error(
                    QStringLiteral("O arquivo %1 já existe.").arg(QDir::toNativeSeparators(path)));
    }

    // Both files are built first and only then put in place.
    sql::Status s = buildDatabase(main, [&](sql::Database& db) {
        sql::Status r = Schema::create(db);
        if (r && options.demo)
            r = DemoOffice::fill(db, options.demoOptions, counts);
        return r;
    });
    if (!s)
        return s;
    s = buildDatabase(users, createUsers);
    if (!s) {
        // Removes the main database's temporary build so that no ".novo" file is left behind.
        discard(main);
        return s;
    }
    // Main comes first in this list, so replaceFiles names its marker after the main database.
    s = replaceFiles({{main, tempPath(main)}, {users, tempPath(users)}});
    if (!s) {
        discard(main);
        discard(users);
        return s;
    }
    return recordPaths(store, main, users);
}

bool needsFirstStart(const SettingsStore& store)
{
    return !store.exists() || store.valueNames(QString::fromLatin1(kChave)).isEmpty();
}

sql::Status initDefaultOffice(SettingsStore& store, bool demo, const DemoOptions& demoOptions)
{
    const OfficePaths paths = defaultOfficePaths(demo);
    // A database file already at the default path is kept. Only a missing file is built and put in
    // place.
    if (!QFileInfo::exists(paths.main)) {
        sql::Status s = buildDatabase(paths.main, [&](sql::Database& db) {
            sql::Status r = Schema::create(db);
            return r && demo ? DemoOffice::fill(db, demoOptions) : r;
        });
        // On a successful build, `s` takes the result of putInPlace, so a failed move is what gets
        // returned.
        if (!s || !(s = putInPlace(paths.main)))
            return s;
    }
    if (!QFileInfo::exists(paths.users)) {
        sql::Status s = buildDatabase(paths.users, createUsers);
        if (!s || !(s = putInPlace(paths.users)))
            return s;
    }
    return recordPaths(store, paths.main, paths.users);
}

} // namespace ulvex
