// ulvexctl copy-db: moves an office between a file and a database server
// (or between two of either): the main database, and the users database
// when asked, each copied whole in one transaction.

#include "ctl/Ctl.h"

#include "data/core/CopyDatabase.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace ulvex::ctl {

namespace {

// A file as its absolute name; an address as given.
QString location(const QString& text)
{
    if (text.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive) && text.contains(QLatin1String("://")))
        return text.trimmed();
    // A relative file name becomes absolute with native separators, so the printed line shows
    // exactly which file is used.
    return QDir::toNativeSeparators(QFileInfo(text).absoluteFilePath());
}

// Copies one database and prints the source and destination first, then each copied table with its
// row count separated by a tab. Returns Failed with the status message, or Ok.
int copyOne(Context& ctx, const QString& from, const QString& to, bool force)
{
    ctx.out() << QStringLiteral("%1 -> %2\n").arg(location(from), location(to));
    CopyOptions options;
    options.force = force;
    int lastPercent = -1;
    // Progress is drawn only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
    if (ctx.err().isTerminal()) {
        options.progress = [&ctx, &lastPercent](qint64 done, qint64 total) {
            // Integer percent: 37 of 200 done gives 18, and a zero total counts as 100. The line
            // is redrawn only when the percent changes, and reaching 100 ends the line.
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                ctx.err() << QStringLiteral("\rCopiando: %1%").arg(percent);
                if (percent == 100)
                    ctx.err() << "\n";
                ctx.err().flush();
            }
        };
    }
    QList<CopiedTable> copied;
    const sql::Status st = copyDatabase(from, to, options, &copied);
    // If progress was drawn but stopped below 100, the line is ended so the next message starts on
    // its own line. lastPercent stays -1 when nothing was drawn.
    if (lastPercent >= 0 && lastPercent < 100)
        ctx.err() << "\n";
    if (!st) {
        ctx.err() << st.message() << "\n";
        // The --force hint depends on this exact text appearing in the status message.
        if (st.message().contains(QStringLiteral("já tem tabelas")))
            ctx.err() << "Use --force para substituí-las.\n";
        return Failed;
    }
    for (const CopiedTable& t : copied)
        ctx.out() << QStringLiteral("%1\t%2\n").arg(t.name).arg(t.rows);
    return Ok;
}

// Copies the main pair, then the users pair when one is given. The users copy runs only after the
// main copy succeeded, and it uses the same --force.
int runCopyDb(Context& ctx, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("from"), QString(), QStringLiteral("ORIGEM")});
    parser.addOption({QStringLiteral("to"), QString(), QStringLiteral("DESTINO")});
    parser.addOption({QStringLiteral("users-from"), QString(), QStringLiteral("ORIGEM")});
    parser.addOption({QStringLiteral("users-to"), QString(), QStringLiteral("DESTINO")});
    parser.addOption({QStringLiteral("force"), QString()});
    if (!parseArguments(parser, arguments, ctx, QStringLiteral("copy-db")))
        return Usage;
    const QString from = parser.value(QStringLiteral("from"));
    const QString to = parser.value(QStringLiteral("to"));
    if (from.isEmpty() || to.isEmpty())
        return reportUsage(ctx, QStringLiteral("copy-db"), QStringLiteral("Informe --from e --to."));
    const QString usersFrom = parser.value(QStringLiteral("users-from"));
    const QString usersTo = parser.value(QStringLiteral("users-to"));
    // Both users options must be given, or neither; one without the other is a usage error.
    if (usersFrom.isEmpty() != usersTo.isEmpty())
        return reportUsage(ctx, QStringLiteral("copy-db"), QStringLiteral("Informe --users-from e --users-to juntos."));
    const bool force = parser.isSet(QStringLiteral("force"));
    int status = copyOne(ctx, from, to, force);
    if (status == Ok && !usersFrom.isEmpty())
        status = copyOne(ctx, usersFrom, usersTo, force);
    return status;
}

} // namespace

// Registers copy-db with its usage line and help text.
void addCopyDbCommands(CommandTable& table)
{
    table.append({QStringLiteral("copy-db"),
                  QStringLiteral("--from ORIGEM --to DESTINO [--users-from ORIGEM --users-to DESTINO] [--force]"),
                  QStringLiteral("Copia um banco inteiro entre um arquivo e um servidor PostgreSQL (ou entre dois deles)."),
                  QStringLiteral("  ORIGEM, DESTINO            arquivo, ou endereço postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO\n"
                                 "  --users-from, --users-to   copia também o banco de usuários\n"
                                 "  --force                    apaga antes as tabelas que o destino já tiver\n"
                                 "Cada banco é copiado numa só transação (tabelas, índices, registros e a numeração "
                                 "automática); o número de registros de cada tabela é mostrado ao fim. A senha do "
                                 "servidor vem de ~/.pgpass ou de PGPASSWORD."),
                  runCopyDb});
}

} // namespace ulvex::ctl
