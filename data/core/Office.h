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
// e.g. ~/.local/share/ulvex/ulvex.db and ulvex-usuarios.db.
OfficePaths defaultOfficePaths();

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

// First start: true when the settings store has no file yet.
bool needsFirstStart(const SettingsStore& store);
// Lays down the initial settings and, at the default paths, a main database
// with the sample office and an empty users database. Database files already
// at those paths are kept and used.
sql::Status initDefaultOffice(SettingsStore& store, const DemoOptions& demo = {});

} // namespace ulvex
