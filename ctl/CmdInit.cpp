// ulvexctl init: new main and users databases, optionally with the sample office.

#include "ctl/Ctl.h"

#include "access/core/AccessSetup.h"
#include "core/SettingsStore.h"
#include "data/core/Office.h"
#include "sqlengine/Address.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace ulvex::ctl {

namespace {

// Returns true without touching `*value` when the option is absent, so the default already held in
// DemoOptions stays in place. Text that is not an integer, or a negative number such as "--cases
// -5", prints a usage error and returns false. Zero is accepted.
bool readCount(const QCommandLineParser& parser, const QString& name, int* value, Context& ctx)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < 0) {
        reportUsage(ctx, QStringLiteral("init"), QStringLiteral("Valor inválido para --%1: %2").arg(name, parser.value(name)));
        return false;
    }
    *value = v;
    return true;
}

// Reads the options into OfficeOptions and registers the users-database setup. It then calls
// initOffice once and prints the resulting paths, plus the demo counts and elapsed time when demo
// mode is on. It returns Usage for bad arguments, Failed when initOffice fails, and Ok otherwise.
int runInit(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("main"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("users"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("demo"), QString()},
        {QStringLiteral("cases"), QString(), QStringLiteral("N")},
        {QStringLiteral("children-per-case"), QString(), QStringLiteral("K")},
        {QStringLiteral("seed"), QString(), QStringLiteral("S")},
        {QStringLiteral("force"), QString()},
    });
    if (!parseArguments(parser, args, ctx, QStringLiteral("init")))
        return Usage;
    // init takes only options, so any leftover word is rejected before anything is created.
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, QStringLiteral("init"),
                          QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));

    // Each of --main and --users falls back to its own default on its own, so giving only one of
    // them still fills in the other.
    const OfficePaths defaults = defaultOfficePaths();
    const QString mainPath = parser.isSet(QStringLiteral("main")) ? parser.value(QStringLiteral("main")) : defaults.main;
    const QString usersPath = parser.isSet(QStringLiteral("users")) ? parser.value(QStringLiteral("users")) : defaults.users;

    OfficeOptions options;
    options.force = parser.isSet(QStringLiteral("force"));
    // Giving --cases or --children-per-case alone switches demo mode on, so "--cases 10" without
    // --demo still builds the sample office.
    options.demo = parser.isSet(QStringLiteral("demo")) || parser.isSet(QStringLiteral("cases"))
        || parser.isSet(QStringLiteral("children-per-case"));
    DemoOptions& demo = options.demoOptions;
    // The || short-circuits, so --children-per-case is not read once --cases fails. readCount has
    // already printed the usage message in either case.
    if (!readCount(parser, QStringLiteral("cases"), &demo.cases, ctx)
        || !readCount(parser, QStringLiteral("children-per-case"), &demo.childrenPerCase, ctx))
        return Usage;
    // The seed is read as an unsigned 64-bit number, and text that does not convert is rejected.
    // Without --seed, demo.seed keeps the DemoOptions default.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        demo.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            return reportUsage(ctx, QStringLiteral("init"),
                              QStringLiteral("Valor inválido para --seed: %1").arg(parser.value(QStringLiteral("seed"))));
    }

    // Progress on a terminal for long runs.
    int lastPercent = -1;
    // Progress is drawn only in demo mode and only when standard error is a terminal, so logs and
    // pipes never receive carriage-return lines.
    if (options.demo && ctx.err().isTerminal()) {
        // The callback captures ctx and lastPercent by reference. It stays valid because
        // initOffice calls it before runInit returns, and lastPercent is declared above it.
        demo.progress = [&ctx, &lastPercent](qint64 done, qint64 total) {
            // The percentage is an integer, so 37 done out of 400 gives 9. A zero total counts as
            // 100. The line is redrawn only when the value changes, which keeps terminal writes to
            // at most one per percent.
            const int percent = total > 0 ? int(done * 100 / total) : 100;
            if (percent != lastPercent) {
                lastPercent = percent;
                ctx.err() << QStringLiteral("\rGerando o escritório de demonstração: %1%").arg(percent);
                // At 100 the in-place line is closed with a newline so later output starts on a
                // fresh line.
                if (percent == 100)
                    ctx.err() << "\n";
                ctx.err().flush();
            }
        };
    }

    // The timer also covers the users-database registration, but the elapsed time is printed only
    // for demo runs.
    QElapsedTimer timer;
    timer.start();
    DemoCounts counts;
    // The users database: its tables and the initial administrator; the
    // sample office's administrator gets every right.
    registerUsersDbSetup(ctx.store(), options.demo ? UsersDbContent::EveryRight
                                                   : UsersDbContent::InitialAdministrator);
    // initOffice may leave a notice whether it succeeds or fails, so the notice is printed before
    // the status is checked.
    QString notice;
    const sql::Status status = initOffice(ctx.store(), mainPath, usersPath, options, &counts, &notice);
    if (!notice.isEmpty())
        ctx.err() << notice << "\n";
    if (!status) {
        // lastPercent stays -1 when no progress was drawn. A value from 0 to 99 means the progress
        // line was left open, so a newline keeps the error message off it.
        if (lastPercent >= 0 && lastPercent < 100)
            ctx.err() << "\n";
        ctx.err() << status.message() << "\n";
        // The --force hint is printed only when --force was not given and either the message says
        // the database already has tables or one of the paths is an existing local file. Server
        // addresses are never checked on disk.
        if (!options.force && (status.message().contains(QStringLiteral("já tem tabelas"))
                               || (!sql::isServerAddress(mainPath) && QFileInfo::exists(mainPath))
                               || (!sql::isServerAddress(usersPath) && QFileInfo::exists(usersPath))))
            ctx.err() << "Use --force para substituí-lo.\n";
        return Failed;
    }

    // A file by its absolute name; a server address as given.
    auto shown = [](const QString& path) {
        // For example, a relative "dados/main.db" is shown with its absolute path and native
        // separators, while a server address is only trimmed.
        return sql::isServerAddress(path) ? path.trimmed() : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    };
    ctx.out() << QStringLiteral("Banco principal: %1\n").arg(shown(mainPath))
              << QStringLiteral("Banco de usuários: %1\n").arg(shown(usersPath))
              << QStringLiteral("Configurações: %1\n").arg(QDir::toNativeSeparators(ctx.store().path()));
    // The counts exist only for the sample office, so a plain init prints just the three paths.
    // The time has one decimal, so 2345 ms is shown as 2.3 s.
    if (options.demo) {
        ctx.out() << QStringLiteral("Pastas: %1; registros das pastas: %2; entidades fiscalizadas: %3; denúncias: %4; "
                                    "pendentes: %5; PAVDs: %6; fiscais: %7; cidades: %8\n")
                         .arg(counts.cases)
                         .arg(counts.childRows)
                         .arg(counts.entities)
                         .arg(counts.complaints)
                         .arg(counts.pending)
                         .arg(counts.pavd)
                         .arg(counts.employees)
                         .arg(counts.cities)
                  << QStringLiteral("Tempo: %1 s\n").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1);
    }
    return Ok;
}

} // namespace

// The help text computes the default paths when the command is registered, so it shows the same
// defaults that runInit falls back to.
void addInitCommands(CommandTable& table)
{
    table.append({QStringLiteral("init"),
                  QStringLiteral("[--main ARQUIVO|ENDEREÇO] [--users ARQUIVO|ENDEREÇO] [--demo] [--cases N] "
                                 "[--children-per-case K] [--seed S] [--force]"),
                  QStringLiteral("Cria o banco principal e o banco de usuários e os grava nas configurações."),
                  QStringLiteral("  --main ARQUIVO|ENDEREÇO    banco principal (padrão: %1)\n"
                                 "  --users ARQUIVO|ENDEREÇO   banco de usuários (padrão: %2)\n"
                                 "  ENDEREÇO                   postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO (senha em "
                                 "~/.pgpass ou PGPASSWORD; o banco é criado se faltar)\n"
                                 "  --demo                     inclui o escritório de demonstração\n"
                                 "  --cases N                  pastas da demonstração (padrão 400; implica --demo)\n"
                                 "  --children-per-case K      registros por pasta, em média (padrão 3)\n"
                                 "  --seed S                   semente da demonstração\n"
                                 "  --force                    substitui arquivos existentes\n"
                                 "Sem configurações ainda, grava primeiro os valores iniciais (ULVEX.REG); "
                                 "depois grava Banco e CUser.")
                      .arg(QDir::toNativeSeparators(defaultOfficePaths().main),
                           QDir::toNativeSeparators(defaultOfficePaths().users)),
                  runInit});
}

} // namespace ulvex::ctl
