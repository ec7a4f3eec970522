/*
 * Holds the ulvexctl command machinery: the table of all commands, built once from each group's
 * add function; the dispatcher run, which reads general options, picks a command and calls its
 * handler; and helpers that handlers share for parsing, usage messages and the main database path.
 * run accepts general options only before the command name, then findCommand matches the longest
 * command name at the start of the arguments, and the words after it go to the handler. Output
 * writes UTF-8 to a C stream, and Context carries both outputs and the settings path, creating the
 * SettingsStore only when a command asks for it.
 */
#include "ctl/Ctl.h"

#include "core/SettingsStore.h"
#include "core/Version.h"

#include "core/UFunction.h"

#include <QCommandLineParser>
#include <QDir>

#include <unistd.h>

namespace ulvex::ctl {

Output& Output::operator<<(const QString& text)
{
    // Text is encoded as UTF-8 and written as raw bytes, with no further conversion.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file);
    return *this;
}

Output& Output::operator<<(const char* text)
{
    // A C string is written unchanged, with no encoding step.
    std::fputs(text, m_file);
    return *this;
}

void Output::flush()
{
    std::fflush(m_file);
}

bool Output::isTerminal() const
{
    // True only when the stream's descriptor refers to a terminal.
    return ::isatty(::fileno(m_file)) == 1;
}

Context::Context(Output& out, Output& err, QString settingsPath)
    : m_out(out), m_err(err), m_settingsPath(std::move(settingsPath))
{
}

Context::~Context() = default;

SettingsStore& Context::store()
{
    // The settings store is created on first use from the path given to run, which may be empty,
    // so commands that never read settings never create it.
    if (!m_store)
        m_store = std::make_unique<SettingsStore>(m_settingsPath);
    return *m_store;
}

namespace {

void addHelpCommands(CommandTable& table);

CommandTable buildCommands()
{
    // The order of these calls is the order in which commands appear in the program usage.
    CommandTable table;
    // One line per group of commands.
    addInitCommands(table);
    addSqlCommands(table);
    addSettingsCommands(table);
    addUserCommands(table);
    addLogCommands(table);
    addBackupCommands(table);
    addBarcodeCommands(table);
    addReportCommands(table);
    addLabelCommands(table);
    addImportCommands(table);
    addExportCommands(table);
    addCopyDbCommands(table);
    addHelpCommands(table);
    return table;
}

// The command whose words open `args`; the longest name wins.
const Command* findCommand(const QStringList& args, int* words)
{
    const Command* best = nullptr;
    int bestWords = 0;
    for (const Command& c : commands()) {
        const QStringList parts = c.name.split(QLatin1Char(' '));
        // Names with more words than there are arguments, or with no more words than the best
        // match so far, are skipped; on equal length the earlier command in the table is kept.
        if (parts.size() > args.size() || int(parts.size()) <= bestWords)
            continue;
        bool match = true;
        // Words are compared exactly, case included. Example: for args "user add --login x", a
        // command named "user add" matches with 2 words, and it would win over any one-word name
        // that also matched.
        for (int i = 0; i < parts.size() && match; ++i)
            match = parts[i] == args[i];
        if (match) {
            best = &c;
            bestWords = int(parts.size());
        }
    }
    *words = bestWords;
    // When no name matches, best stays null and *words is set to 0.
    return best;
}

void addHelpCommands(CommandTable& table)
{
    table.append({QStringLiteral("help"), QStringLiteral("[COMANDO]"),
                  QStringLiteral("Mostra o uso do programa ou de um comando."),
                  {},
                  [](Context& ctx, const QStringList& args) {
                      if (args.isEmpty()) {
                          ctx.out() << programUsage();
                          return int(Ok);
                      }
                      int words = 0;
                      const Command* c = findCommand(args, &words);
                      // The command words must cover the whole argument list: "help user add"
                      // finds "user add", while "help sql extra" is reported as unknown.
                      if (!c || words != args.size()) {
                          ctx.err() << QStringLiteral("Comando desconhecido: %1\n\n").arg(args.join(QLatin1Char(' ')))
                                    << programUsage();
                          return int(Usage);
                      }
                      ctx.out() << usage(*c);
                      return int(Ok);
                  }});
}

} // namespace

const CommandTable& commands()
{
    // Built once on the first call, and later calls return the same table, so the Command pointers
    // returned by findCommand stay valid.
    static const CommandTable table = buildCommands();
    return table;
}

QString usage(const Command& command)
{
    // The first line reads "Uso: ulvexctl name synopsis", followed by the summary; the details
    // follow after a blank line only when present.
    QString text = QStringLiteral("Uso: ulvexctl %1 %2\n%3\n").arg(command.name, command.synopsis, command.summary);
    if (!command.details.isEmpty())
        text += QLatin1Char('\n') + command.details + QLatin1Char('\n');
    return text;
}

QString programUsage()
{
    QString text = QStringLiteral(
        "Uso: ulvexctl [--settings ARQUIVO] COMANDO [OPÇÕES]\n"
        "Companheiro de linha de comando do Ulvex.\n\n"
        "Comandos:\n");
    // The width is that of the longest command name, so every summary starts in the same column.
    int width = 0;
    for (const Command& c : commands())
        width = std::max(width, int(c.name.size()));
    for (const Command& c : commands())
        text += QStringLiteral("  %1  %2\n").arg(c.name.leftJustified(width), c.summary);
    text += QStringLiteral(
        "\nOpções gerais:\n"
        "  --settings ARQUIVO  arquivo de configurações (padrão: $ULVEX_SETTINGS ou o do usuário)\n"
        "  -h, --help          mostra este uso\n"
        "  --version           mostra a versão\n\n"
        "\"ulvexctl help COMANDO\" mostra o uso de um comando.\n"
        "Saída: 0 sucesso, 1 falha, 2 uso incorreto.\n");
    return text;
}

bool mainDatabasePath(Context& ctx, const QString& given, QString* path, const QString& option, QString* why)
{
    // An explicit path wins and is returned without reading settings.
    if (!given.isEmpty()) {
        *path = given;
        return true;
    }
    QString banco;
    const SettingsStore::Status s = ctx.store().readText(QString::fromLatin1(kChave), QStringLiteral("Banco"), &banco);
    // A read error, an empty value or the value "vazio" all count as not configured. The message
    // names the settings file and the option to use instead, and goes to *why when given,
    // otherwise to standard error.
    if (s != SettingsStore::Status::Ok || banco.isEmpty() || banco == QLatin1String("vazio")) {
        const QString text = QStringLiteral("Nenhum banco de dados configurado (valor Banco em %1). Use %2 ARQUIVO.\n")
                                 .arg(QDir::toNativeSeparators(ctx.store().path()), option);
        if (why)
            *why = text;
        else
            ctx.err() << text;
        return false;
    }
    *path = banco;
    return true;
}

int reportUsage(Context& ctx, const QString& commandName, const QString& message)
{
    ctx.err() << message << "\n\n";
    // Prints the usage of the command with that name; an unknown name prints only the message.
    for (const Command& c : commands())
        if (c.name == commandName)
            ctx.err() << usage(c);
    return Usage;
}

bool parseArguments(QCommandLineParser& parser, const QStringList& arguments, Context& ctx,
                    const QString& commandName)
{
    // Single-dash words such as -db are read as long options, and options may follow positional
    // arguments.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    QStringList args = arguments;
    // QCommandLineParser::parse takes the first element as the program name, so a name is added in
    // front.
    args.prepend(QStringLiteral("ulvexctl"));
    if (parser.parse(args))
        return true;
    reportUsage(ctx, commandName, parser.errorText());
    return false;
}

int run(const QStringList& arguments, Output& out, Output& err)
{
    QStringList args = arguments;
    QString settingsPath;
    // General options before the command.
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("-h") || opt == QLatin1String("--help")) {
            out << programUsage();
            return Ok;
        }
        if (opt == QLatin1String("--version")) {
            out << QStringLiteral("ulvexctl %1\n").arg(QString::fromLatin1(programVersion()));
            return Ok;
        }
        // "--settings" given as the last argument has no value, so it falls through to the
        // unknown-option error.
        if (opt == QLatin1String("--settings") && !args.isEmpty()) {
            settingsPath = args.takeFirst();
            continue;
        }
        if (opt.startsWith(QLatin1String("--settings="))) {
            // 11 is the length of "--settings=", so the rest of the argument is the path.
            settingsPath = opt.mid(11);
            continue;
        }
        err << QStringLiteral("Opção desconhecida: %1\n\n").arg(opt) << programUsage();
        return Usage;
    }
    if (args.isEmpty()) {
        err << programUsage();
        return Usage;
    }
    int words = 0;
    const Command* command = findCommand(args, &words);
    if (!command) {
        err << QStringLiteral("Comando desconhecido: %1\n\n").arg(args.first()) << programUsage();
        return Usage;
    }
    args = args.mid(words);
    // Only arguments before a "--" are searched for a help request; with no "--", indexOf gives -1
    // and mid takes the whole list. Example: "sql -- --help" runs the command instead of printing
    // its usage.
    const QStringList ownOptions = args.mid(0, args.indexOf(QLatin1String("--")));
    if (ownOptions.contains(QLatin1String("--help")) || ownOptions.contains(QLatin1String("-h"))) {
        out << usage(*command);
        return Ok;
    }
    // The Context is created only after the help checks, so a help request never creates the
    // settings store.
    Context ctx(out, err, settingsPath);
    const int status = command->run(ctx, args);
    // Both streams are flushed after the handler returns, before the status goes back to the
    // caller.
    out.flush();
    err.flush();
    return status;
}

} // namespace ulvex::ctl
