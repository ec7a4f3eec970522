/*
 * Gives tests a database location on either backend and runs raw statements through that backend's
 * command-line tool. On SQLite a location is a file path. On the server, serverLocation makes a
 * new database name from the process id and a counter. It records the name in a process-wide
 * ServerDatabases registry keyed by dir and name, and probes the server once with SELECT 1. The
 * registry's destructor runs at static teardown and starts one detached psql that drops every
 * recorded database. stockTool and that destructor both get psql's connection flags from
 * toolArguments.
 */
#include "tests/support/TestBackend.h"

#include "sqlengine/Address.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace ulvex::test {

namespace {

// psql's arguments for a server database, before the statements.
QStringList toolArguments(const QString& address, QString* error = nullptr)
{
    QString why;
    // The parser's reason is kept so it can be handed to the caller through error.
    const auto a = sql::parseServerAddress(address, &why);
    if (!a) {
        if (error)
            *error = why;
        // An empty list is the failure signal for callers; a parsed address always yields at least
        // the eight fixed arguments, so success is never empty.
        return {};
    }
    // -X skips the user's psqlrc, and -q -A -t print bare rows with '|' between fields and no
    // headers. ON_ERROR_STOP=1 makes psql exit non-zero at the first failing statement, which
    // stockTool treats as failure.
    QStringList args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), a->dbname};
    if (!a->host.isEmpty())
        args << QStringLiteral("-h") << a->host;
    // A port of zero or less is left out, so psql uses its default.
    if (a->port > 0)
        args << QStringLiteral("-p") << QString::number(a->port);
    if (!a->user.isEmpty())
        args << QStringLiteral("-U") << a->user;
    return args;
}

// The databases this program made on the server; dropped at exit.
struct ServerDatabases {
    // Asking again for the same dir and name returns the stored address instead of making a second
    // database.
    QHash<QString, QString> byKey; // dir + name -> address
    // Every name handed out, in order; the destructor drops each one.
    QStringList names;
    // Suffix counter for new names; while it is still 0 and no name exists, serverLocation has not
    // yet probed the server.
    int next = 0;
    ~ServerDatabases()
    {
        // No database was handed out, so no psql is started at all.
        if (names.isEmpty())
            return;
        // Dropping takes a while; the throw-away server goes at the end of
        // the run anyway, so the program does not wait.
        QStringList args = toolArguments(baseAddress());
        // Each -c is a separate statement; raising client_min_messages keeps the notices from IF
        // EXISTS out of the output.
        args << QStringLiteral("-c") << QStringLiteral("SET client_min_messages = warning");
        for (const QString& n : names)
            args << QStringLiteral("-c") << QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(n);
        QProcess drop;
        drop.setProgram(QStringLiteral("psql"));
        drop.setArguments(args);
        drop.setStandardOutputFile(QProcess::nullDevice());
        drop.setStandardErrorFile(QProcess::nullDevice());
        // The detached psql outlives this program; with both outputs sent to the null device, a
        // failed drop is never reported.
        drop.startDetached();
    }
    // Read from the environment on every call rather than cached.
    static QString baseAddress() { return qEnvironmentVariable("ULVEX_TEST_SERVER"); }
};

ServerDatabases& serverDatabases()
{
    // Function-local static: built on first use and destroyed at normal program exit, which is
    // when the drop command is launched.
    static ServerDatabases d;
    return d;
}

// Ends the whole test program with exit code 1 instead of failing one test function.
[[noreturn]] void noServer(const QString& why)
{
    std::fprintf(stderr,
                 "ULVEX_TEST_BACKEND=postgresql but no test server: %s\n"
                 "Start one with scripts/pgserver.sh start DIR and set ULVEX_TEST_SERVER as it prints.\n",
                 qPrintable(why));
    std::fflush(stderr);
    std::exit(1);
}

} // namespace

bool onServer()
{
    // Only the exact value postgresql selects the server; an unset variable or any other value
    // means SQLite files.
    return qEnvironmentVariable("ULVEX_TEST_BACKEND") == QLatin1String("postgresql");
}

QString databaseLocation(const QString& dir, const QString& name)
{
    // SQLite: the path is dir and name joined with '/', with no bookkeeping.
    if (!onServer())
        return dir + QLatin1Char('/') + name;
    return serverLocation(dir, name);
}

QString serverLocation(const QString& dir, const QString& name)
{
    ServerDatabases& d = serverDatabases();
    const QString key = dir + QLatin1Char('/') + name;
    const auto it = d.byKey.constFind(key);
    // Repeat request for the same dir and name: the cached address, no new name and no new probe.
    if (it != d.byKey.constEnd())
        return *it;
    QString why;
    const auto base = sql::parseServerAddress(ServerDatabases::baseAddress(), &why);
    // An unset variable is reported by name; otherwise the parser's reason is shown.
    if (!base)
        noServer(ServerDatabases::baseAddress().isEmpty() ? QStringLiteral("ULVEX_TEST_SERVER is not set") : why);
    // One probe per program: the server answers.
    if (d.names.isEmpty() && d.next == 0) {
        QString err;
        if (!stockTool(base->toString(), QStringLiteral("SELECT 1"), &err))
            noServer(err);
    }
    // Names look like ut_4321_1, then ut_4321_2 for process 4321, so programs sharing one server
    // get distinct databases.
    const QString db = QStringLiteral("ut_%1_%2").arg(QCoreApplication::applicationPid()).arg(++d.next);
    d.names << db;
    const QString address = base->withDatabase(db).toString();
    // Only the address is recorded here; this function runs no statement that creates the
    // database.
    d.byKey.insert(key, address);
    return address;
}

std::optional<QString> stockTool(const QString& location, const QString& sql, QString* error)
{
    QProcess p;
    // Locations that parse as server addresses go to psql; anything else is passed to sqlite3 as a
    // file.
    if (sql::isServerAddress(location)) {
        QStringList args = toolArguments(location, error);
        // toolArguments has already written the parse reason into error.
        if (args.isEmpty())
            return std::nullopt;
        args << QStringLiteral("-c") << sql;
        p.start(QStringLiteral("psql"), args);
    } else {
        // -batch keeps sqlite3 non-interactive; the whole sql string is one argument after the
        // file.
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), location, sql});
    }
    // Waits at most 60 seconds; a timeout, a crash or a tool that could not start gives nullopt
    // with the process error text.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        if (error)
            *error = QStringLiteral("the tool did not finish: ") + p.errorString();
        return std::nullopt;
    }
    // Standard error is handed back even on success, so error can hold warnings when a value is
    // returned.
    if (error)
        *error = QString::fromUtf8(p.readAllStandardError());
    // A non-zero exit, for example ON_ERROR_STOP on a bad statement, gives nullopt even when some
    // rows were printed.
    if (p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace ulvex::test
