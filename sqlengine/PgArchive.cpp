// Archives of server databases with the client tools: rows read back from an
// archive, and archives restored beside their targets, then renamed in.

#include "sqlengine/PgArchive.h"

#include "sqlengine/PgConnection.h"

#include <QProcess>

#include <memory>

namespace ulvex::sql {

namespace {

// Connect timeout, in seconds, for every maintenance and target connection opened here.
constexpr int kTimeoutSeconds = 30;
// nameFits compares against this limit in UTF-8 bytes, so a suffixed scratch or previous name is
// refused rather than silently shortened by the server into some other name.
constexpr int kNameBytes = 63; // longer names are cut by the server

// A client tool started; a missing tool said in words.
Status startTool(QProcess& p, const QString& program, const QStringList& args)
{
    // Any failure to start within 30 seconds is reported as the tool being missing, whatever the
    // actual cause.
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForStarted(30000))
        return Status::error(
            QStringLiteral("O programa %1 não foi encontrado (pacote postgresql-client).").arg(program));
    return {};
}

// The tool's own words, for the message and the detail.
QString toolText(QProcess& p)
{
    // Standard error is read whole and collapsed onto one line, since the log keeps one line per
    // entry.
    return QString::fromUtf8(p.readAllStandardError()).simplified();
}

// Waits with no time limit. Success means a normal exit with code 0; otherwise the message is
// `failed`, followed by the tool's own text in parentheses when it wrote any, and that text is
// also kept as detail.
Status finishTool(QProcess& p, const QString& failed)
{
    p.waitForFinished(-1);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    const QString text = toolText(p);
    return Status::error(text.isEmpty() ? failed : QStringLiteral("%1 (%2)").arg(failed, text), {}, text);
}

// The table of `COPY schema."Table" (cols) FROM stdin;`.
QString copiedTable(const QByteArray& line)
{
    // Skips "COPY " and walks the dotted name one part at a time, either quoted (a doubled quote
    // stands for one quote) or bare up to a dot or blank. Only the last part, the table without
    // its schema, is returned: `public."Pasta ""A""" (id)` gives `Pasta "A"`.
    const QString s = QString::fromUtf8(line.mid(5));
    QString name;
    int i = 0;
    while (i < s.size()) {
        name.clear();
        if (s.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < s.size()) {
                if (s.at(i) == QLatin1Char('"')) {
                    if (i + 1 < s.size() && s.at(i + 1) == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += s.at(i++);
            }
        } else {
            while (i < s.size() && s.at(i) != QLatin1Char('.') && s.at(i) != QLatin1Char(' '))
                name += s.at(i++);
        }
        if (i < s.size() && s.at(i) == QLatin1Char('.')) {
            ++i;
            continue;
        }
        break;
    }
    return name;
}

// Owns one libpq connection and finishes it on destruction. run() accepts COMMAND_OK and
// TUPLES_OK; any other outcome becomes an error whose message and detail are the server's primary
// text, or the connection's message when no result came back.
struct Admin {
    PGconn* conn = nullptr;
    ~Admin() { PQfinish(conn); }
    Status run(const QString& sql, QByteArray* state = nullptr) const
    {
        PGresult* r = PQexec(conn, sql.toUtf8().constData());
        const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        Status s;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const QString text = QString::fromUtf8(r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : PQerrorMessage(conn))
                                     .simplified();
            // The SQLSTATE is reported only when the caller asks for it and the server actually
            // replied.
            if (state && r)
                *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            s = Status::error(text, {}, text);
        }
        PQclear(r);
        return s;
    }
};

// A connection to the server's maintenance database.
Status adminOf(const ServerAddress& a, Admin* admin)
{
    // The maintenance database named "postgres" on the same server; the connection is stored even
    // when it fails, so the Admin still owns it.
    admin->conn = pg::connectTo(a.withDatabase(QStringLiteral("postgres")), kTimeoutSeconds);
    if (PQstatus(admin->conn) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(admin->conn)).simplified();
        return Status::error(QStringLiteral("Não foi possível conectar ao servidor de %1 (%2).").arg(a.toString(), text),
                             {}, text);
    }
    return {};
}

bool nameFits(const QString& name)
{
    // Counts bytes, not characters: a 60-byte name plus the 13-byte "__restaurando" makes 73
    // bytes, which exceeds 63 and is refused.
    return name.toUtf8().size() <= kNameBytes;
}

} // namespace

// pg_restore in data-only mode writes its script to standard output, and the rows are counted per
// COPY block without loading anything.
Status archiveRows(const QString& archive, QHash<QString, qint64>* rows)
{
    // Starts empty; on failure it may still hold the tables counted before the error.
    rows->clear();
    QProcess p;
    if (Status s = startTool(p, QStringLiteral("pg_restore"),
                             {QStringLiteral("--data-only"), QStringLiteral("--file=-"), archive});
        !s)
        return s;
    // One line a row between `COPY ... FROM stdin;` and `\.`.
    QString table;
    qint64 count = 0;
    bool inCopy = false;
    // Strips the newline. Inside a block, `\.` closes the table and stores its count, and every
    // other line is one row. A table seen twice keeps the count of its last block.
    auto take = [&](QByteArray line) {
        if (line.endsWith('\n'))
            line.chop(1);
        if (inCopy) {
            if (line == "\\.") {
                rows->insert(table, count);
                inCopy = false;
            } else {
                ++count;
            }
        } else if (line.startsWith("COPY ") && line.endsWith(" FROM stdin;")) {
            table = copiedTable(line);
            count = 0;
            inCopy = true;
        }
    };
    // Complete lines are consumed as they arrive, so the script is never held whole in memory;
    // each wait is capped at one second so the loop notices when the process ends.
    for (;;) {
        while (p.canReadLine())
            take(p.readLine());
        if (p.state() == QProcess::NotRunning)
            break;
        p.waitForReadyRead(1000);
    }
    // After exit, lines still buffered, then a last fragment that has no newline.
    while (p.canReadLine())
        take(p.readLine());
    if (p.bytesAvailable() > 0)
        take(p.readAll());
    const Status s = finishTool(p, QStringLiteral("O arquivo %1 não pôde ser lido inteiro pelo pg_restore").arg(archive));
    if (!s)
        return s;
    // Checked after the exit status: an archive whose script stops inside a COPY block is an error
    // even when pg_restore exits with 0.
    if (inCopy)
        return Status::error(QStringLiteral("O arquivo %1 termina no meio da tabela %2.").arg(archive, table));
    return {};
}

// Existence is asked of the maintenance database, with the name passed as a parameter rather than
// spliced into the text. A failed lookup counts as not existing. Only an existing database is then
// connected to and its tables counted.
Status serverDatabaseState(const QString& address, bool* exists, bool* hasTables)
{
    *exists = false;
    *hasTables = false;
    QString why;
    const auto a = parseServerAddress(address, &why);
    if (!a)
        return Status::error(why);
    Admin admin;
    if (Status s = adminOf(*a, &admin); !s)
        return s;
    const QByteArray name = a->dbname.toUtf8();
    const char* values[] = {name.constData()};
    PGresult* r = PQexecParams(admin.conn, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values,
                               nullptr, nullptr, 0);
    *exists = r && PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    PQclear(r);
    // A missing database is not an error: the call succeeds with both flags false.
    if (!*exists)
        return {};
    PGconn* c = pg::connectTo(*a, kTimeoutSeconds);
    if (PQstatus(c) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(c)).simplified();
        PQfinish(c);
        return Status::error(QStringLiteral("Não foi possível conectar a %1 (%2).").arg(a->toString(), text), {}, text);
    }
    // Ordinary and partitioned tables in the schema that the new connection uses by default.
    r = PQexec(c, "SELECT count(*) FROM pg_class WHERE relkind IN ('r', 'p') "
                  "AND relnamespace = current_schema()::regnamespace");
    *hasTables = r && PQresultStatus(r) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(r, 0, 0)).toLongLong() > 0;
    PQclear(r);
    PQfinish(c);
    return {};
}

// Three phases: parse addresses and connect, restore every archive into its scratch database, then
// rename all. Nothing visible under a target name changes until every restore has succeeded.
Status restoreArchives(const QList<std::pair<QString, QString>>& archives)
{
    struct Target {
        ServerAddress address;
        QString archive;
        QString scratch;  // restored here first
        QString previous; // the replaced database, until the end
        std::unique_ptr<Admin> admin;
        bool renamedOld = false;
        bool renamedNew = false;
    };
    std::vector<Target> targets;
    // Every address is parsed and every maintenance connection opened before anything is created,
    // so a bad address or unreachable server fails with no database touched.
    for (const auto& [archive, address] : archives) {
        QString why;
        const auto a = parseServerAddress(address, &why);
        if (!a)
            return Status::error(why);
        Target t;
        t.address = *a;
        t.archive = archive;
        t.scratch = a->dbname + QStringLiteral("__restaurando");
        t.previous = a->dbname + QStringLiteral("__anterior");
        // Both derived names must fit whole; otherwise a truncated name could end up clashing with
        // an existing database.
        if (!nameFits(t.scratch) || !nameFits(t.previous))
            return Status::error(QStringLiteral("O nome do banco %1 é longo demais para a restauração.").arg(a->dbname));
        t.admin = std::make_unique<Admin>();
        if (Status s = adminOf(*a, t.admin.get()); !s)
            return s;
        targets.push_back(std::move(t));
    }
    // Drops every target's scratch database, including those not created yet (IF EXISTS); failures
    // are ignored.
    auto dropScratches = [&] {
        for (const Target& t : targets)
            t.admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteIdent(t.scratch)));
    };
    // Each archive into its new database.
    for (const Target& t : targets) {
        // Drops any scratch left over from an earlier attempt, so the restore always starts from
        // an empty database.
        Status s = t.admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteIdent(t.scratch)));
        if (s)
            s = pg::createDatabase(t.address.withDatabase(t.scratch), kTimeoutSeconds);
        if (!s) {
            dropScratches();
            return Status::error(QStringLiteral("Não foi possível criar o banco %1: %2").arg(t.scratch, s.message()), {},
                                 s.detail());
        }
        QProcess p;
        // With --single-transaction and --exit-on-error an archive loads wholly or not at all;
        // --no-owner and --no-privileges keep the source's owners and grants out of the copy.
        QStringList args = pg::toolArguments(t.address.withDatabase(t.scratch));
        args << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges") << QStringLiteral("--exit-on-error")
             << QStringLiteral("--single-transaction") << t.archive;
        s = startTool(p, QStringLiteral("pg_restore"), args);
        if (s)
            s = finishTool(p, QStringLiteral("O pg_restore não conseguiu restaurar %1").arg(t.archive));
        if (!s) {
            dropScratches();
            return s;
        }
    }
    // The new databases take the targets' names, one right after the other.
    auto undo = [&] {
        // Walks the targets in reverse order, moving each new database back to its scratch name
        // and then the previous one back to the target name, before dropping the scratches.
        // Failures at each step are ignored.
        for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
            if (it->renamedNew)
                it->admin->run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                   .arg(pg::quoteIdent(it->address.dbname), pg::quoteIdent(it->scratch)));
            if (it->renamedOld)
                it->admin->run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                   .arg(pg::quoteIdent(it->previous), pg::quoteIdent(it->address.dbname)));
        }
        dropScratches();
    };
    for (Target& t : targets) {
        bool exists = false;
        bool hasTables = false;
        // Asked again here because the target may have been created or dropped since the restores
        // started.
        if (Status s = serverDatabaseState(t.address.toString(), &exists, &hasTables); !s) {
            undo();
            return s;
        }
        if (exists) {
            // Clears a previous-name database left by an earlier attempt, since the rename would
            // fail on an existing name.
            t.admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteIdent(t.previous)));
            QByteArray state;
            const Status s = t.admin->run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                              .arg(pg::quoteIdent(t.address.dbname), pg::quoteIdent(t.previous)),
                                          &state);
            if (!s) {
                undo();
                // SQLSTATE 55006 (object in use): a database cannot be renamed while other
                // sessions are connected to it.
                if (state == "55006")
                    return Status::error(QStringLiteral("O banco %1 está em uso; feche o programa nas estações e tente "
                                                        "de novo.")
                                             .arg(t.address.toString()),
                                         {}, s.detail());
                return Status::error(QStringLiteral("Não foi possível substituir o banco %1: %2")
                                         .arg(t.address.toString(), s.message()),
                                     {}, s.detail());
            }
            // These two flags record exactly what undo must reverse for this target.
            t.renamedOld = true;
        }
        // A target that did not exist simply receives the scratch database under its name.
        const Status s = t.admin->run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                                          .arg(pg::quoteIdent(t.scratch), pg::quoteIdent(t.address.dbname)));
        if (!s) {
            undo();
            return Status::error(QStringLiteral("Não foi possível substituir o banco %1: %2")
                                     .arg(t.address.toString(), s.message()),
                                 {}, s.detail());
        }
        t.renamedNew = true;
    }
    // The replaced databases are dropped only after every rename has succeeded; a failed drop here
    // still ends in success.
    for (const Target& t : targets) {
        if (t.renamedOld)
            t.admin->run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pg::quoteIdent(t.previous)));
    }
    return {};
}

} // namespace ulvex::sql
