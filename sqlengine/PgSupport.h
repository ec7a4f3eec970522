#pragma once

// What a PostgreSQL database needs for the translated statements: the
// collation that compares text ignoring case for every letter (accents kept
// distinct) and the layer's functions (case, parts of text, dates, the sort
// key). Installed by the backend when a database lacks them or has an older
// set.

#include <QStringList>

namespace ulvex::sql::pg {

// Raised by the layer's own functions; the message is the user's text.
inline constexpr const char* kOwnErrorState = "UX001";

int supportVersion();
// The statements, to run in one transaction.
QStringList supportStatements();

} // namespace ulvex::sql::pg
