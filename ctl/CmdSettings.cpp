// ulvexctl import-reg: loads a registry-export file into the settings store.

#include "ctl/Ctl.h"

#include "core/SettingsStore.h"

#include <QCommandLineParser>
#include <QDir>

namespace ulvex::ctl {

namespace {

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
    ctx.err() << QStringLiteral("Importado em %1\n").arg(QDir::toNativeSeparators(store.path()));
    return Ok;
}

} // namespace

void addSettingsCommands(CommandTable& table)
{
    table.append({QStringLiteral("import-reg"), QStringLiteral("ARQUIVO"),
                  QStringLiteral("Carrega um arquivo de registro exportado (.reg) nas configurações."),
                  QStringLiteral("Aceita REGEDIT4 (Windows-1252) e \"Windows Registry Editor Version 5.00\" "
                                 "(UTF-16 ou UTF-8).\nOs valores do arquivo substituem os existentes."),
                  runImportReg});
}

} // namespace ulvex::ctl
