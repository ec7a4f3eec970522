#pragma once

// What the user and log commands share: the users database they work on
// (the file named by --users, or the settings' CUser) and fields made fit for
// one tab-separated line.

#include "ctl/Ctl.h"

#include "access/core/AccessSetup.h"

#include <QCommandLineOption>

#include <functional>
#include <memory>

namespace ulvex::ctl {

inline QCommandLineOption usersOption()
{
    return QCommandLineOption(QStringLiteral("users"), QStringLiteral("banco de usuários"),
                              QStringLiteral("ARQUIVO"));
}

// Opens and prepares the users database; prints why when it cannot.
inline std::unique_ptr<UsersDbSession> openUsersDb(Context& ctx, const QString& path)
{
    QString error;
    std::unique_ptr<UsersDbSession> session = UsersDbSession::open(ctx.store(), path, &error);
    if (!session)
        ctx.err() << error << "\n";
    return session;
}

// The operating-system user running the command (under sudo, with the user
// who called it).
QString osUser();

// Reads a new password: the first line of standard input with
// --password-stdin, else asked twice on the terminal without echo. Never
// from the command line, where `ps` and the shell history would show it.
// False, with the reason printed, when there is none.
bool readNewPassword(Context& ctx, bool fromStdin, QString* password);
inline QCommandLineOption passwordStdinOption()
{
    return QCommandLineOption(QStringLiteral("password-stdin"),
                              QStringLiteral("lê a senha da primeira linha da entrada padrão"));
}
// Options that would carry a password on the command line: refused.
inline QCommandLineOption passwordOption()
{
    return QCommandLineOption(QStringLiteral("password"), QString(), QStringLiteral("SENHA"));
}
// The refusal of a password given on the command line.
int refusePasswordArgument(Context& ctx, const QString& commandName);

// A change to users, profiles or rights and its line in the audit log
// (level 2, naming the operating-system user and the command, never a
// password), in one write transaction: both are kept, or neither.
sql::Status changeWithLog(UserStore& store, const QString& command,
                          const std::function<sql::Status()>& change);
QString changeLogText(const QString& command);

// Tabs and line breaks would break a row.
inline QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace ulvex::ctl
