#pragma once

// Replacing database files together (a new office over an old one, a
// restored backup): whatever stops the process, the files in place are
// either all the old ones or all the new ones.
//
// Each new file is prepared completely beside its target first (same folder,
// so that renames stay atomic). A marker file beside the first target then
// lists the replacement; the old files (with the engine's companion files)
// are renamed aside, the new ones renamed in, the folder synced, the old
// files removed and the marker last. The next start or `init` reads a marker
// left by an interrupted run and finishes the replacement when every new
// file is still there, or undoes it otherwise.

#include "sqlengine/Database.h"

#include <QList>
#include <QString>

namespace ulvex {

struct FileReplacement {
    QString target;   // the file to replace (need not exist yet)
    QString prepared; // the complete new file, in the target's folder
};

// Puts the prepared files in place of their targets. On an error the old
// files stay (or are put back) and the prepared ones are left for the caller.
sql::Status replaceFiles(const QList<FileReplacement>& files);

// The marker a replacement whose first target is `target` leaves while it runs.
QString replacementMarker(const QString& target);

enum class Recovery {
    None,     // no interrupted replacement
    Finished, // the new files are in place
    Undone,   // the old files are back in place
    Failed,   // neither could be done; the message says what is left
};

// Finishes or undoes a replacement interrupted while replacing `target` (any
// of its files); `message` says which, in words for the user.
Recovery recoverReplacement(const QString& target, QString* message);

} // namespace ulvex
