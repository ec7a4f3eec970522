// ulvexctl backup and restore: consistent copies of a live office, and a
// working office made from one.

#include "ctl/Ctl.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "data/backup/Backup.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace ulvex::ctl {

namespace {

// The read's status is not checked; `value` starts empty, and "vazio" also counts as unset.
QString setting(Context& ctx, const char* name)
{
    QString value;
    ctx.store().readText(QString::fromLatin1(kChave), QString::fromLatin1(name), &value);
    return value == QLatin1String("vazio") ? QString() : value.trimmed();
}

QString sizeText(qint64 bytes)
{
    // Uses the Brazilian decimal comma: 1536 bytes give "1,5 KB", and 1048576 gives "1,0 MB".
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    if (bytes >= 1024 * 1024)
        return br.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return br.toString(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

int runBackup(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("to"), QString(), QStringLiteral("PASTA")},
        {QStringLiteral("keep"), QString(), QStringLiteral("N")},
        {QStringLiteral("list"), QString()},
        {QStringLiteral("main"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("users"), QString(), QStringLiteral("ARQUIVO")},
    });
    if (!parseArguments(parser, args, ctx, QStringLiteral("backup")))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, QStringLiteral("backup"),
                           QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));
    // --to wins over the configured default folder.
    const QString to = parser.isSet(QStringLiteral("to")) ? parser.value(QStringLiteral("to"))
                                                           : backup::defaultFolder(ctx.store());
    if (to.isEmpty()) {
        ctx.err() << "Nenhuma pasta de cópias: indique --to PASTA ou a configuração BackupPasta.\n";
        return Failed;
    }
    // --list only reads the copies; --keep, --main and --users are then ignored.
    if (parser.isSet(QStringLiteral("list"))) {
        const QList<backup::Info> all = backup::list(to);
        if (all.isEmpty()) {
            ctx.out() << QStringLiteral("Nenhuma cópia de segurança em %1.\n").arg(QDir::toNativeSeparators(to));
            return Ok;
        }
        for (const backup::Info& b : all)
            ctx.out() << QStringLiteral("%1\t%2\t%3\t%4\n")
                             .arg(b.taken.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), sizeText(b.size), b.state,
                                  QDir::toNativeSeparators(b.folder));
        return Ok;
    }
    int keep = 0;
    if (parser.isSet(QStringLiteral("keep"))) {
        bool ok = false;
        keep = parser.value(QStringLiteral("keep")).toInt(&ok);
        // keep stays 0 (no pruning) when the option is absent. An explicit value must be an
        // integer of at least 1, so "0" and "abc" are refused.
        if (!ok || keep < 1)
            return reportUsage(ctx, QStringLiteral("backup"),
                               QStringLiteral("Valor inválido para --keep: %1").arg(parser.value(QStringLiteral("keep"))));
    }
    backup::Options o;
    // --main and --users override the Banco and CUser settings.
    o.main = parser.isSet(QStringLiteral("main")) ? parser.value(QStringLiteral("main")) : setting(ctx, "Banco");
    o.users = parser.isSet(QStringLiteral("users")) ? parser.value(QStringLiteral("users")) : setting(ctx, "CUser");
    o.destination = to;
    o.keep = keep;
    if (o.main.isEmpty() || o.users.isEmpty()) {
        ctx.err() << "Os bancos do escritório não estão configurados (Banco e CUser); indique --main e --users.\n";
        return Failed;
    }
    int last = -1;
    // Progress is shown only when standard error is a terminal, so redirected output gets no
    // carriage-return lines. A percentage is truncated (0.499 gives 49) and printed only when it
    // changes.
    if (ctx.err().isTerminal()) {
        o.progress = [&](const QString& stage, double fraction) {
            const int percent = int(fraction * 100);
            if (percent != last) {
                last = percent;
                ctx.err() << QStringLiteral("\r%1: %2%   ").arg(stage).arg(percent);
                ctx.err().flush();
            }
        };
    }
    QString folder;
    const sql::Status s = backup::take(o, &folder);
    // last >= 0 means a progress line was printed, and this ends it before the result.
    if (last >= 0)
        ctx.err() << "\n";
    if (!s) {
        ctx.err() << s.message() << "\n";
        return Failed;
    }
    ctx.out() << QStringLiteral("Cópia de segurança verificada: %1\n").arg(QDir::toNativeSeparators(folder));
    return Ok;
}

int runRestore(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("main"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("users"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("force"), QString()},
    });
    if (!parseArguments(parser, args, ctx, QStringLiteral("restore")))
        return Usage;
    // Exactly one positional argument, the copy's folder, is required.
    if (parser.positionalArguments().size() != 1)
        return reportUsage(ctx, QStringLiteral("restore"), QStringLiteral("Indique uma cópia de segurança."));
    // Restore takes no defaults from the settings: both targets must be given.
    if (!parser.isSet(QStringLiteral("main")) || !parser.isSet(QStringLiteral("users")))
        return reportUsage(ctx, QStringLiteral("restore"), QStringLiteral("Indique --main e --users."));
    const QString folder = parser.positionalArguments().first();
    const sql::Status s = backup::restore(folder, parser.value(QStringLiteral("main")),
                                          parser.value(QStringLiteral("users")), parser.isSet(QStringLiteral("force")));
    if (!s) {
        ctx.err() << s.message() << "\n";
        return Failed;
    }
    // A file as its absolute name; a server address as given.
    auto where = [](const QString& db) {
        // "://" marks a server address, which is printed trimmed instead of being made absolute.
        return db.contains(QLatin1String("://")) ? db.trimmed() : QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath());
    };
    ctx.out() << QStringLiteral("Escritório restaurado de %1:\n  Banco principal: %2\n  Banco de usuários: %3\n")
                     .arg(QDir::toNativeSeparators(folder), where(parser.value(QStringLiteral("main"))),
                          where(parser.value(QStringLiteral("users"))));
    return Ok;
}

} // namespace

// Each entry gives a name, a usage line, a summary, an options help text and the handler run for
// that command.
void addBackupCommands(CommandTable& table)
{
    table.append({QStringLiteral("backup"), QStringLiteral("[--to PASTA] [--keep N] [--list] [--main ARQUIVO] [--users ARQUIVO]"),
                  QStringLiteral("Faz uma cópia de segurança verificada dos dois bancos, com o escritório em uso."),
                  QStringLiteral("  --to PASTA      pasta das cópias (padrão: BackupPasta, ou \"backups\" ao lado do banco)\n"
                                 "  --keep N        mantém só as N cópias mais novas (depois de verificar a nova)\n"
                                 "  --list          mostra as cópias com data, tamanho e estado\n"
                                 "  --main, --users os bancos copiados (padrão: Banco e CUser); num servidor\n"
                                 "                  PostgreSQL, cada um vira um arquivo do pg_dump (formato custom)"),
                  runBackup});
    table.append({QStringLiteral("restore"), QStringLiteral("COPIA --main ARQUIVO --users ARQUIVO [--force]"),
                  QStringLiteral("Monta um escritório a partir de uma cópia de segurança verificada."),
                  QStringLiteral("  --force   substitui um escritório existente (os dois bancos juntos)\n"
                                 "A cópia de um servidor volta a endereços postgresql:// (pg_restore)."),
                  runRestore});
}

} // namespace ulvex::ctl
