// ulvexctl import-reg: loads a registry-export file into the settings store.
// ulvexctl paths: shows or sets the paths of the main and users databases.

#include "ctl/Ctl.h"

#include "access/core/AccessSetup.h"
#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace ulvex::ctl {

namespace {

// Takes exactly one positional argument, the .reg file, and loads it into the settings store.
int runImportReg(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    if (!parseArguments(parser, args, ctx, QStringLiteral("import-reg")))
        return Usage;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return reportUsage(ctx, QStringLiteral("import-reg"), QStringLiteral("Informe um arquivo .reg."));
    SettingsStore& store = ctx.store();
    if (!store.importReg(files.first())) {
        ctx.err() << store.lastError() << "\n";
        return Failed;
    }
    // The confirmation goes to standard error, which leaves standard output empty.
    ctx.err() << QStringLiteral("Importado em %1\n").arg(QDir::toNativeSeparators(store.path()));
    return Ok;
}

// Why `path` cannot be the main database; empty when it can.
QString mainDatabaseProblem(const QString& path)
{
    // A missing path is caught before any attempt to open it.
    if (!QFileInfo(path).isFile())
        return QStringLiteral("O arquivo %1 não existe.").arg(QDir::toNativeSeparators(path));
    sql::OpenOptions options;
    // create is false so that checking a path never creates a new database file.
    options.create = false;
    sql::Status status;
    const std::unique_ptr<sql::Database> db = sql::Database::open(path, options, &status);
    if (!db)
        return status.message();
    // A database that opens but lacks this table is refused as a main database.
    if (!db->catalog().table(QStringLiteral("Cadastro de Clandestinas")))
        return QStringLiteral("%1 não é um banco principal do Ulvex (falta a tabela Cadastro de "
                              "Clandestinas).")
            .arg(QDir::toNativeSeparators(path));
    return {};
}

// Checks every path given, writes them all to the settings, and then prints both settings. With no
// options it only prints them.
int runPaths(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("paths");
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("main"), QString(), QStringLiteral("ARQUIVO")},
                       {QStringLiteral("users"), QString(), QStringLiteral("ARQUIVO")}});
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Argumento inesperado: %1")
                                          .arg(parser.positionalArguments().first()));
    SettingsStore& store = ctx.store();
    const QString key = QString::fromLatin1(kChave);
    // Maps each option to its settings value name: --main to Banco and --users to CUser.
    const struct {
        const char* option;
        const char* setting;
    } paths[] = {{"main", "Banco"}, {"users", "CUser"}};

    // Both files are checked before anything is written.
    QList<QPair<QString, QString>> changes;
    for (const auto& p : paths) {
        const QString option = QString::fromLatin1(p.option);
        if (!parser.isSet(option))
            continue;
        // The absolute path is what gets stored, so a relative argument does not depend on the
        // directory the program later runs from.
        const QString file = QFileInfo(parser.value(option)).absoluteFilePath();
        QString problem;
        // The main database gets the full check. A users database must be an existing file and
        // must open through UsersDbSession::open, and only the problem text it reports is used.
        if (option == QLatin1String("main")) {
            problem = mainDatabaseProblem(file);
        } else if (!QFileInfo(file).isFile()) {
            problem = QStringLiteral("O arquivo %1 não existe.").arg(QDir::toNativeSeparators(file));
        } else {
            UsersDbSession::open(store, file, &problem);
        }
        if (!problem.isEmpty()) {
            ctx.err() << problem << "\n";
            return Failed;
        }
        changes.append({QString::fromLatin1(p.setting), file});
    }
    // Default settings are written only when there is something to store and the store does not
    // exist yet.
    if (!changes.isEmpty() && !store.exists() && !store.layDownDefaults()) {
        ctx.err() << store.lastError() << "\n";
        return Failed;
    }
    // Values are written in the order main, then users. A failed write prints the store's error
    // and stops.
    for (const auto& [setting, file] : changes) {
        if (!store.writeText(key, setting, file)) {
            ctx.err() << store.lastError() << "\n";
            return Failed;
        }
    }
    QString text;
    // Both values are read back after the writes, so the output shows what the store now holds.
    for (const auto& p : paths) {
        QString value;
        store.readText(key, QString::fromLatin1(p.setting), &value);
        text += QStringLiteral("%1\t%2\n").arg(QString::fromLatin1(p.setting), value);
    }
    ctx.out() << text;
    return Ok;
}

} // namespace

// Registers import-reg and paths; the paths help says that files are checked before they are
// written.
void addSettingsCommands(CommandTable& table)
{
    table.append({QStringLiteral("import-reg"), QStringLiteral("ARQUIVO"),
                  QStringLiteral("Carrega um arquivo de registro exportado (.reg) nas configurações."),
                  QStringLiteral("Aceita REGEDIT4 (Windows-1252) e \"Windows Registry Editor Version 5.00\" "
                                 "(UTF-16 ou UTF-8).\nOs valores do arquivo substituem os existentes."),
                  runImportReg});
    table.append({QStringLiteral("paths"), QStringLiteral("[--main ARQUIVO] [--users ARQUIVO]"),
                  QStringLiteral("Mostra ou define os caminhos do banco principal (Banco) e do "
                                 "banco de usuários (CUser)."),
                  QStringLiteral("  --main ARQUIVO   um banco principal existente\n"
                                 "  --users ARQUIVO  um banco de usuários existente\n"
                                 "Os arquivos são conferidos antes de gravados nas configurações. "
                                 "Sem opções, mostra os dois valores."),
                  runPaths});
}

} // namespace ulvex::ctl
