// ulvexctl log: the access-control audit log, newest first.

#include "ctl/CmdAccess.h"

#include <QCommandLineParser>

namespace ulvex::ctl {

using sql::Status;

namespace {

// The array is indexed by the log level 0 to 3. runLog prints the plain number for any level
// outside that range.
const char* const kLevelNames[] = {"Low", "Normal", "High", "Critic"};

// dd/MM/yyyy or yyyy-MM-dd, with an optional time of day. A date without a
// time starts at 00:00:00 (`from`) or ends at 23:59:59.
bool parseDate(const QString& text, bool endOfDay, QDateTime* out)
{
    const QString t = text.trimmed();
    // Formats with a time are tried before date-only formats, and the first valid parse wins. A
    // text with a time is therefore never cut down to midnight or 23:59:59.
    for (const char* f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "yyyy-MM-dd hh:mm:ss",
                          "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            *out = dt;
            return true;
        }
    }
    // "d/M/yyyy" also accepts a day and month without leading zeros.
    for (const char* f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            *out = QDateTime(d, endOfDay ? QTime(23, 59, 59) : QTime(0, 0));
            return true;
        }
    }
    // On failure *out keeps its previous value; the caller reports the error and stops.
    return false;
}

// Builds a LogFilter from the options, reads the matching entries from the users database, and
// prints one tab-separated line per entry.
int runLog(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("log");
    QCommandLineParser parser;
    parser.addOptions({
        usersOption(),
        {QStringLiteral("from"), QString(), QStringLiteral("DATA")},
        {QStringLiteral("to"), QString(), QStringLiteral("DATA")},
        {QStringLiteral("level"), QString(), QStringLiteral("N")},
    });
    // Every usage error of this command goes through this lambda, so each one names "log".
    auto usageError = [&](const QString& message) { return reportUsage(ctx, name, message); };
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));

    LogFilter filter;
    // With no --from or --to, these wide limits let the filter keep entries of every date.
    filter.from = QDateTime(QDate(1, 1, 1), QTime(0, 0));
    filter.to = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    if (parser.isSet(QStringLiteral("from"))
        && !parseDate(parser.value(QStringLiteral("from")), false, &filter.from))
        return usageError(QStringLiteral("Data inválida: %1 (use dd/mm/aaaa)")
                              .arg(parser.value(QStringLiteral("from"))));
    if (parser.isSet(QStringLiteral("to"))
        && !parseDate(parser.value(QStringLiteral("to")), true, &filter.to))
        return usageError(QStringLiteral("Data inválida: %1 (use dd/mm/aaaa)")
                              .arg(parser.value(QStringLiteral("to"))));
    if (parser.isSet(QStringLiteral("level"))) {
        bool ok = false;
        filter.minLevel = parser.value(QStringLiteral("level")).toInt(&ok);
        // The accepted range 0 to 3 matches kLevelNames, so a filtered level always has a name.
        if (!ok || filter.minLevel < 0 || filter.minLevel > 3)
            return usageError(QStringLiteral("Nível inválido: %1 (0 a 3)")
                                  .arg(parser.value(QStringLiteral("level"))));
    }

    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    QList<LogEntry> entries;
    // The store fills entries from the filter; any failure is printed and ends the command before
    // output starts.
    if (const Status s = users->store().logEntries(filter, &entries); !s) {
        ctx.err() << s.message() << "\n";
        return Failed;
    }
    QString text;
    for (const LogEntry& e : entries) {
        // e.data is parsed as yyyyMMddhhmmss; text that does not parse is printed unchanged
        // instead of being dropped.
        const QDateTime when = QDateTime::fromString(e.data, QStringLiteral("yyyyMMddhhmmss"));
        const QString level = e.nivel >= 0 && e.nivel <= 3
                                  ? QString::fromLatin1(kLevelNames[e.nivel])
                                  : QString::number(e.nivel);
        // Each line holds the date and time, level, user and message separated by tabs. The user
        // and message go through oneLine.
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                        : e.data,
                         level, oneLine(e.userName), oneLine(e.msg));
    }
    // All lines are built first and then written in a single call.
    ctx.out() << text;
    return Ok;
}

} // namespace

void addLogCommands(CommandTable& table)
{
    table.append({QStringLiteral("log"),
                  QStringLiteral("[--from DATA] [--to DATA] [--level N] [--users ARQUIVO]"),
                  QStringLiteral("Mostra o log do sistema, do mais novo ao mais antigo."),
                  QStringLiteral(
                      "  --from DATA      a partir de DATA (dd/mm/aaaa, com hh:mm:ss opcional)\n"
                      "  --to DATA        até DATA (o dia inteiro quando sem hora)\n"
                      "  --level N        nível mínimo: 0 Low, 1 Normal, 2 High, 3 Critic\n"
                      "  --users ARQUIVO  banco de usuários (padrão: o valor CUser das "
                      "configurações)\n"
                      "Cada linha: data e hora, nível, usuário e mensagem, separados por "
                      "tabulação."),
                  runLog});
}

} // namespace ulvex::ctl
