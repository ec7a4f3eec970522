// What the user and log commands share: the operating-system user, reading
// a password without the command line, and the audit line of a change.

#include "ctl/CmdAccess.h"

#include <QFile>

#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace ulvex::ctl {

QString osUser()
{
    QString name;
    // The name comes from the effective user id, then the USER variable, then "?".
    if (const passwd* pw = ::getpwuid(::geteuid()))
        name = QString::fromLocal8Bit(pw->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER", QStringLiteral("?"));
    const QString caller = qEnvironmentVariable("SUDO_USER");
    // Under sudo the caller is added, as in "root (sudo por X)", unless it is the same user.
    if (!caller.isEmpty() && caller != name)
        name += QStringLiteral(" (sudo por %1)").arg(caller);
    return name;
}

namespace {

// One line from standard input, without its line end; false at its end.
bool readLine(QString* line)
{
    std::string bytes;
    int c = 0;
    bool any = false;
    // Reads byte by byte. `any` is set even by a lone "\n", so an empty line returns true with an
    // empty string; only an end of input before any byte returns false.
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        bytes.push_back(char(c));
    }
    if (!any)
        return false;
    // Drops the carriage return of input with CRLF line ends.
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    *line = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return true;
}

// Asks on the terminal with the typing not echoed.
bool askHidden(Context& ctx, const QString& prompt, QString* answer)
{
    ctx.err() << prompt;
    ctx.err().flush();
    termios saved{};
    // tcgetattr fails when standard input is not a terminal, and echo is then left untouched.
    // TCSAFLUSH also discards input typed before the prompt.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = readLine(answer);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Ends the prompt's line, since the Enter key was not echoed.
    ctx.err() << "\n";
    return ok;
}

} // namespace

bool readNewPassword(Context& ctx, bool fromStdin, QString* password)
{
    if (fromStdin) {
        if (!readLine(password)) {
            ctx.err() << QStringLiteral("A entrada padrão não trouxe a senha.\n");
            return false;
        }
    } else {
        // Asking interactively needs a terminal; piped input must use --password-stdin.
        if (::isatty(STDIN_FILENO) != 1) {
            ctx.err() << QStringLiteral("Sem terminal para pedir a senha: use --password-stdin.\n");
            return false;
        }
        QString again;
        if (!askHidden(ctx, QStringLiteral("Nova senha: "), password)
            || !askHidden(ctx, QStringLiteral("Repita a nova senha: "), &again)) {
            ctx.err() << QStringLiteral("Nenhuma senha foi digitada.\n");
            return false;
        }
        if (again != *password) {
            ctx.err() << QStringLiteral("As senhas digitadas não conferem.\n");
            return false;
        }
    }
    // Both ways of reading the password go through the same password rules.
    if (const QString problem = UserStore::passwordProblem(*password); !problem.isEmpty()) {
        ctx.err() << problem << "\n";
        return false;
    }
    return true;
}

int refusePasswordArgument(Context& ctx, const QString& commandName)
{
    return reportUsage(ctx, commandName,
                       QStringLiteral("A senha não é aceita na linha de comando (ficaria visível no "
                                      "ps e no histórico do shell): digite-a quando pedida ou use "
                                      "--password-stdin."));
}

QString changeLogText(const QString& command)
{
    return QStringLiteral("ulvexctl (usuário do sistema \"%1\"): %2").arg(osUser(), command);
}

sql::Status changeWithLog(UserStore& store, const QString& command,
                          const std::function<sql::Status()>& change)
{
    TUCDataConn& conn = store.conn();
    // The change runs inside the write transaction, and the audit line is written only after the
    // change succeeds. Any failure rolls back, and the first failing status is returned; the
    // rollback's own result is not checked.
    sql::Status s = conn.beginWrite();
    if (!s)
        return s;
    s = change();
    if (s)
        s = store.WriteLog(0, changeLogText(command), 2);
    if (s)
        s = conn.commit();
    if (!s)
        conn.rollback();
    return s;
}

} // namespace ulvex::ctl
