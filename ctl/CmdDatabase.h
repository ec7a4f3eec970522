#pragma once

// The main database a command works on: the file named by --db, or the
// settings' Banco.

#include "ctl/Ctl.h"

#include "sqlengine/Database.h"

#include <memory>

namespace ulvex::ctl {

// Opens the database `path` (empty: the settings' Banco); prints why when it
// cannot and returns null.
std::unique_ptr<sql::Database> openMainDatabase(Context& ctx, const QString& path);

} // namespace ulvex::ctl
