#pragma once

// The installer `ulvex-update NEW TARGET [Delete_EXE_Origem]`: waits for the
// running program to end, replaces TARGET with NEW in one rename (the old
// file kept beside it as TARGET + ".anterior"), restores the old file when
// the replacement or the new program's start fails, then starts the program.

#include <QString>
#include <QStringList>

#include <functional>

namespace ulvex::instalador {

struct Options {
    // Process to wait for; 0: any process running TARGET.
    qint64 pid = 0;
    // How long to wait for it, in milliseconds.
    int waitMs = 120000;
    // Starts the installed program; false when it could not be started.
    std::function<bool(const QString& program)> start;
};

// Path of the backup kept beside the target.
QString backupOf(const QString& target);

// Runs the installer on its arguments; 0 on success, 1 on failure with the
// reason in `error`; `log` gets what was done, line by line.
int run(const QStringList& arguments, const Options& options, QString* error, QStringList* log = nullptr);

} // namespace ulvex::instalador
