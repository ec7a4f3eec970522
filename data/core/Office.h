#pragma once

// Setting up an office: a new main database (schema, reference rows and,
// on request, the sample office), a users database, and the settings that
// point at both.

#include "data/core/DemoOffice.h"
#include "sqlengine/Database.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ulvex {

class SettingsStore;

struct OfficePaths {
    QString main;  // main database (setting `Banco`)
    QString users; // users database (setting `CUser`)
};

// Where the first start puts the two databases: the user's data folder,
// e.g. ~/.local/share/ulvex/ulvex.db and ulvex-usuarios.db. The sample office
// has names of its own beside them (ulvex-demonstracao.db, ...), so that a
// start that is not asked for it never lands in it.
OfficePaths defaultOfficePaths(bool demo = false);

struct OfficeOptions {
    bool demo = false;
    DemoOptions demoOptions;
    // Replace existing database files; without it an existing file is an error.
    bool force = false;
};

// Code that keeps tables in the users database (the access-control layer)
// registers here how to create them in a new, empty users database.
using UsersDbInitialiser = std::function<sql::Status(sql::Database& users)>;
// A second registration under the same name replaces the first.
void registerUsersDbInitialiser(const QString& name, UsersDbInitialiser initialiser);
QStringList usersDbInitialiserNames();

// Creates both databases and records their paths as `Banco` and `CUser`; a
// store without a file first gets the shipped initial values. Both databases
// are built completely under temporary names, then replace the old files
// together (replaceFiles()): a failure or a kill at any point leaves the old
// office or the new one, never a mix. A replacement an earlier run left
// unfinished is finished or undone first; `notice` then says which.
sql::Status initOffice(SettingsStore& store, const QString& mainPath, const QString& usersPath,
                       const OfficeOptions& options = {}, DemoCounts* counts = nullptr,
                       QString* notice = nullptr);

// Finishes or undoes a replacement of the office's databases that a run left
// unfinished (start-up, `init`); true when there was one, with `message`
// saying what was done.
bool recoverOfficeFiles(const QString& mainPath, const QString& usersPath, QString* message);

// First start: true when the settings store has no file yet, or no values
// under the settings key.
bool needsFirstStart(const SettingsStore& store);
// Lays down the initial settings and, at the default paths, a main database
// and an empty users database. The main database is an empty office (the
// schema and its reference rows), or with `demo` the sample office. Database
// files already at those paths are kept and used.
sql::Status initDefaultOffice(SettingsStore& store, bool demo, const DemoOptions& demoOptions = {});

} // namespace ulvex
