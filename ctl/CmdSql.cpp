// ulvexctl sql: runs one statement of the program's dialect through the SQL
// engine layer and prints its rows tab-separated.

#include "ctl/Ctl.h"
#include "ctl/CmdDatabase.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QDir>

namespace ulvex::ctl {

namespace {

// One field as printed: Null empty, Yes/No 1 or 0, dates dd/MM/yyyy; tabs,
// line breaks and backslashes escaped so that a row stays one line.
QString fieldText(const QVariant& value)
{
    if (value.isNull())
        return {};
    QString text = value.typeId() == QMetaType::Bool ? QString(value.toBool() ? QLatin1Char('1') : QLatin1Char('0'))
                                                     : sql::displayText(value);
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    }
    return text;
}

void printRows(Output& out, const QList<sql::ColumnInfo>& columns, const QList<sql::Row>& rows, bool header)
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
    out << text;
}

int runSql(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("param"), QString(), QStringLiteral("NOME=VALOR")},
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

    sql::Status status;
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;

    // A statement with result columns is read in pages, so that a large
    // table is printed without holding it all; any other is executed.
    std::unique_ptr<sql::Cursor> cursor = db->openCursor(positional.first(), params, &status);
    if (cursor && !cursor->columns().isEmpty()) {
        printRows(ctx.out(), cursor->columns(), {}, true);
        constexpr int kPage = 2000;
        QList<sql::Row> rows;
        for (qint64 offset = 0;; offset += kPage) {
            status = cursor->fetch(offset, kPage, &rows);
            if (!status) {
                ctx.out().flush();
                ctx.err() << status.message() << "\n";
                return Failed;
            }
            printRows(ctx.out(), cursor->columns(), rows, false);
            if (rows.size() < kPage)
                break;
        }
        return Ok;
    }
    cursor.reset();
    sql::ExecResult result;
    status = db->execute(positional.first(), params, &result);
    if (!status) {
        ctx.err() << status.message() << "\n";
        return Failed;
    }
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
    table.append({QStringLiteral("sql"), QStringLiteral("[--db ARQUIVO] [--param NOME=VALOR]... \"COMANDO\""),
                  QStringLiteral("Executa um comando SQL no dialeto do Ulvex e mostra as linhas."),
                  QStringLiteral("  --db ARQUIVO        banco a usar (padrão: o valor Banco das configurações)\n"
                                 "  --param NOME=VALOR  valor do parâmetro :NOME, como texto (pode repetir)\n"
                                 "As linhas saem separadas por tabulação, com uma linha de cabeçalho; nulo sai vazio,\n"
                                 "datas como dd/MM/yyyy (com hh:mm:ss quando há hora), Sim/Não como 1 ou 0.\n"
                                 "Tabulação, quebra de linha e barra invertida nos valores saem como \\t, \\n, \\r e \\\\."),
                  runSql});
}

} // namespace ulvex::ctl
