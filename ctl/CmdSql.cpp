// ulvexctl sql: runs one statement of the program's dialect through the SQL
// engine layer and prints its rows tab-separated.

#include "ctl/Ctl.h"
#include "ctl/CmdDatabase.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryFile>

namespace ulvex::ctl {

namespace {

// One field as printed: Null empty, Yes/No 1 or 0, dates dd/MM/yyyy; tabs,
// line breaks, NULs and backslashes escaped so that a row stays one line.
QString fieldText(const QVariant& value)
{
    if (value.isNull())
        return {};
    QString text = value.typeId() == QMetaType::Bool ? QString(value.toBool() ? QLatin1Char('1') : QLatin1Char('0'))
                                                     : sql::displayText(value);
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text.contains(QChar(0))) {
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QChar(0), QLatin1String("\\0"));
    }
    return text;
}

QString rowsText(const QList<sql::ColumnInfo>& columns, const QList<sql::Row>& rows, bool header)
{
    QString text;
    if (header) {
        QStringList names;
        for (const sql::ColumnInfo& c : columns)
            names.append(fieldText(c.name));
        text += names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    for (const sql::Row& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                text += QLatin1Char('\t');
            text += fieldText(row[i]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// A failure: the message for the user; with --verbose also the engine's own text.
int reportFailure(Context& ctx, const sql::Status& status, bool verbose)
{
    ctx.err() << status.message() << "\n";
    if (verbose && !status.detail().isEmpty())
        ctx.err() << QStringLiteral("Mensagem do banco de dados: %1\n").arg(status.detail());
    return Failed;
}

int runSql(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("param"), QString(), QStringLiteral("NOME=VALOR")},
        {QStringLiteral("verbose"), QString()},
    });
    if (!parseArguments(parser, args, ctx, QStringLiteral("sql")))
        return Usage;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return reportUsage(ctx, QStringLiteral("sql"),
                          positional.isEmpty() ? QStringLiteral("Informe o comando SQL.")
                                               : QStringLiteral("Informe um único comando SQL (entre aspas)."));

    sql::Params params;
    for (const QString& p : parser.values(QStringLiteral("param"))) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? QString() : p.left(eq).trimmed();
        if (name.startsWith(QLatin1Char(':')))
            name.remove(0, 1);
        if (name.isEmpty())
            return reportUsage(ctx, QStringLiteral("sql"), QStringLiteral("Parâmetro inválido: %1 (use NOME=VALOR)").arg(p));
        params.append({name, p.mid(eq + 1)});
    }

    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    sql::Status status;
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;

    // A statement with result columns is read in pages, so that a large
    // table is printed without holding it all; any other is executed. The
    // rows go to a spool file first: a statement that fails on a later row
    // prints nothing at all.
    std::unique_ptr<sql::Cursor> cursor = db->openCursor(positional.first(), params, &status);
    if (cursor && !cursor->columns().isEmpty()) {
        QTemporaryFile spool;
        if (!spool.open()) {
            ctx.err() << QStringLiteral("Não foi possível criar um arquivo temporário: %1\n").arg(spool.errorString());
            return Failed;
        }
        auto write = [&spool](const QString& text) { return spool.write(text.toUtf8()) >= 0; };
        bool written = write(rowsText(cursor->columns(), {}, true));
        constexpr int kPage = 2000;
        QList<sql::Row> rows;
        for (qint64 offset = 0; written; offset += kPage) {
            status = cursor->fetch(offset, kPage, &rows);
            if (!status)
                return reportFailure(ctx, status, verbose);
            written = write(rowsText(cursor->columns(), rows, false));
            if (rows.size() < kPage)
                break;
        }
        if (!written || !spool.flush() || !spool.seek(0)) {
            ctx.err() << QStringLiteral("Não foi possível gravar o arquivo temporário: %1\n").arg(spool.errorString());
            return Failed;
        }
        while (!spool.atEnd())
            ctx.out() << QString::fromUtf8(spool.readLine(1 << 20));
        return Ok;
    }
    cursor.reset();
    sql::ExecResult result;
    status = db->execute(positional.first(), params, &result);
    if (!status)
        return reportFailure(ctx, status, verbose);
    if (!result.returnsRows)
        ctx.err() << QStringLiteral("%1 registro(s) afetado(s).\n").arg(result.rowsAffected);
    return Ok;
}

} // namespace

std::unique_ptr<sql::Database> openMainDatabase(Context& ctx, const QString& given)
{
    QString path;
    if (!mainDatabasePath(ctx, given, &path))
        return nullptr;
    sql::Status status;
    sql::OpenOptions open;
    std::unique_ptr<sql::Database> db = sql::Database::open(path, open, &status);
    if (!db)
        ctx.err() << status.message() << "\n";
    return db;
}

void addSqlCommands(CommandTable& table)
{
    table.append({QStringLiteral("sql"), QStringLiteral("[--db ARQUIVO] [--param NOME=VALOR]... [--verbose] \"COMANDO\""),
                  QStringLiteral("Executa um comando SQL no dialeto do Ulvex e mostra as linhas."),
                  QStringLiteral("  --db ARQUIVO        banco a usar (padrão: o valor Banco das configurações)\n"
                                 "  --param NOME=VALOR  valor do parâmetro :NOME, como texto (pode repetir)\n"
                                 "  --verbose           num erro, mostra também a mensagem original do banco de dados\n"
                                 "As linhas saem separadas por tabulação, com uma linha de cabeçalho; nulo sai vazio,\n"
                                 "datas como dd/MM/yyyy (com hh:mm:ss quando há hora), Sim/Não como 1 ou 0.\n"
                                 "Tabulação, quebra de linha, NUL e barra invertida nos valores saem como \\t, \\n, \\r, \\0 e \\\\.\n"
                                 "Se o comando falhar, nada sai na saída padrão."),
                  runSql});
}

} // namespace ulvex::ctl
