#pragma once

// What the user and log commands share: the users database they work on
// (the file named by --users, or the settings' CUser) and fields made fit for
// one tab-separated line.

#include "ctl/Ctl.h"

#include "access/core/AccessSetup.h"

#include <QCommandLineOption>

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

// Tabs and line breaks would break a row.
inline QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace ulvex::ctl
