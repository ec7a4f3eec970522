// ulvexctl sql: runs one statement of the program's dialect, or the
// statements of a file in one transaction, through the SQL engine layer and
// prints their rows tab-separated.

#include "ctl/Ctl.h"
#include "ctl/CmdDatabase.h"

#include "core/SettingsStore.h"
#include "core/TextFile.h"
#include "core/UFunction.h"
#include "sqlengine/Database.h"
#include "sqlengine/Script.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryFile>

namespace ulvex::ctl {

namespace {

// One field as printed: Null empty, Yes/No 1 or 0, dates dd/MM/yyyy; tabs,
// line breaks, NULs and backslashes escaped so that a row stays one line.
QString fieldText(const QVariant& value)
{
    // A null value prints as an empty field, so a null and an empty string look the same in the
    // output.
    if (value.isNull())
        return {};
    // Booleans are checked by type before formatting so they print as 1 or 0; every other type
    // goes through sql::displayText.
    QString text = value.typeId() == QMetaType::Bool ? QString(value.toBool() ? QLatin1Char('1') : QLatin1Char('0'))
                                                     : sql::displayText(value);
    // The replacements run only when one of the five characters is present, so ordinary values are
    // returned without any copying work.
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')) || text.contains(QChar(0))) {
        // The backslash is doubled first; done later, it would also double the backslashes that
        // the other escapes add. Example: a, tab, b, backslash becomes a\tb\\.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QChar(0), QLatin1String("\\0"));
    }
    return text;
}

// Builds tab-separated lines, each ending in a newline, with a first line of column names when
// header is set; names are escaped like values. With header true and no rows it yields only the
// header line; with header false and no rows, an empty string.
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
        // A row prints as many fields as it holds; that count is not compared with the number of
        // columns.
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                text += QLatin1Char('\t');
            text += fieldText(row[i]);
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// A failure: the message for the user (after `head`, when given); with
// --verbose also the engine's own text.
int reportFailure(Context& ctx, const sql::Status& status, bool verbose, const QString& head = {})
{
    // head, when given, goes right before the message on the same line.
    ctx.err() << head << status.message() << "\n";
    // The engine's own detail is shown only with --verbose and only when it is not empty.
    if (verbose && !status.detail().isEmpty())
        ctx.err() << QStringLiteral("Mensagem do banco de dados: %1\n").arg(status.detail());
    // Every call returns Failed, so callers can return its result directly.
    return Failed;
}

// Where the rows go until every statement has run: a statement that fails,
// even on a later row, prints nothing at all.
class Spool {
public:
    // Must succeed before any write; runSql checks it before running a statement.
    bool open() { return m_file.open(); }
    bool write(const QString& text)
    {
        // m_ok stays false after the first failed write: later writes are skipped by the && and
        // copyTo refuses, so partial output is never copied.
        m_ok = m_ok && m_file.write(text.toUtf8()) >= 0;
        return m_ok;
    }
    QString errorString() const { return m_file.errorString(); }
    bool copyTo(Output& out)
    {
        // Flushes the buffered writes and rewinds to the start, since the file has only been
        // written so far; a failed write, flush or seek returns false with nothing printed.
        if (!m_ok || !m_file.flush() || !m_file.seek(0))
            return false;
        while (!m_file.atEnd())
            out << QString::fromUtf8(m_file.readLine(1 << 20));
        return true;
    }

private:
    // QTemporaryFile removes its file when destroyed, so the spool lasts only as long as the Spool
    // object.
    QTemporaryFile m_file;
    bool m_ok = true;
};

sql::Status spoolFailure(const Spool& spool)
{
    // Wraps a spool error in a Status so it is reported through reportFailure like an engine
    // error.
    return sql::Status::error(QStringLiteral("Não foi possível gravar o arquivo temporário: %1").arg(spool.errorString()));
}

// Runs one statement. One with result columns is read in pages, so that a
// large table is printed without holding it all, and its rows go to the
// spool with a header line; any other is executed.
sql::Status runStatement(sql::Database& db, const QString& statement, const sql::Params& params, Spool& spool,
                         sql::ExecResult* result)
{
    sql::Status status;
    // The statement is opened as a cursor first, to learn whether it has result columns.
    std::unique_ptr<sql::Cursor> cursor = db.openCursor(statement, params, &status);
    if (cursor && !cursor->columns().isEmpty()) {
        // returnsRows tells callers not to report or add rowsAffected for this statement.
        result->returnsRows = true;
        // The header is written before the first fetch, so a query with no rows still prints its
        // column names.
        if (!spool.write(rowsText(cursor->columns(), {}, true)))
            return spoolFailure(spool);
        constexpr int kPage = 2000;
        QList<sql::Row> rows;
        // Pages start at offsets 0, 2000, 4000 and so on. Example: 4500 rows arrive as 2000, 2000
        // and 500, and the short third page ends the loop; with exactly 4000 rows a third fetch
        // returns none and ends it.
        for (qint64 offset = 0;; offset += kPage) {
            status = cursor->fetch(offset, kPage, &rows);
            // A fetch error returns at once; rows spooled so far stay unprinted because callers
            // copy the spool only on success.
            if (!status)
                return status;
            if (!spool.write(rowsText(cursor->columns(), rows, false)))
                return spoolFailure(spool);
            if (rows.size() < kPage)
                return {};
        }
    }
    // With no cursor, or one without columns, the cursor is released and the statement is
    // executed; the status from openCursor is then not used and the result comes from execute.
    cursor.reset();
    return db.execute(statement, params, result);
}

// The statements of a file, in order, in one transaction: all or nothing.
int runFile(Context& ctx, sql::Database& db, const QString& file, const sql::Params& params, bool verbose,
            Spool& spool)
{
    QString text;
    QString error;
    if (!readTextFile(file, &text, &error)) {
        // Carriage returns in the read error become spaces before it is printed.
        ctx.err() << QString(error).replace(QLatin1Char('\r'), QLatin1Char(' ')) << "\n";
        return Failed;
    }
    QList<sql::ScriptStatement> statements;
    // A split failure is reported with the file path, in native separators, ahead of the message.
    if (const sql::Status st = sql::splitScript(text, &statements); !st)
        return reportFailure(ctx, st, verbose, QDir::toNativeSeparators(file) + QStringLiteral(": "));
    // A file with no statements is not a failure: a note goes to standard error and the result is
    // Ok, with no transaction opened.
    if (statements.isEmpty()) {
        ctx.err() << QStringLiteral("O arquivo %1 não tem instruções.\n").arg(QDir::toNativeSeparators(file));
        return Ok;
    }
    // The write transaction opens before the first statement so that every statement of the file
    // is committed or rolled back together.
    if (const sql::Status st = db.beginWrite(); !st)
        return reportFailure(ctx, st, verbose);
    const QString nothing = QStringLiteral("Nenhuma instrução do arquivo foi gravada.\n");
    qint64 affected = 0;
    for (const sql::ScriptStatement& s : statements) {
        sql::ExecResult result;
        const sql::Status st = runStatement(db, s.text, params, spool, &result);
        if (!st) {
            // Rolling back undoes the earlier statements of the file, and their spooled rows are
            // never copied out.
            db.rollback();
            reportFailure(ctx, st, verbose,
                          QStringLiteral("Falhou a %1: ").arg(sql::describeStatement(s, statements.size())));
            ctx.err() << nothing;
            return Failed;
        }
        // Only statements without result columns add to the affected count; rows returned by a
        // query are not counted.
        if (!result.returnsRows)
            affected += result.rowsAffected;
    }
    if (const sql::Status st = db.commit(); !st) {
        // A failed commit also rolls back, and the same note that nothing was written is printed.
        db.rollback();
        reportFailure(ctx, st, verbose);
        ctx.err() << nothing;
        return Failed;
    }
    // The spool is copied only after the commit succeeds, so rows reach standard output only when
    // every statement was kept; if the copy fails, the transaction is already committed.
    if (!spool.copyTo(ctx.out()))
        return reportFailure(ctx, spoolFailure(spool), verbose);
    // The summary goes to standard error, so standard output holds only rows.
    ctx.err() << QStringLiteral("%1 instrução(ões) executada(s); %2 registro(s) afetado(s).\n")
                     .arg(statements.size())
                     .arg(affected);
    return Ok;
}

int runSql(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("param"), QString(), QStringLiteral("NOME=VALOR")},
        {QStringLiteral("file"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("verbose"), QString()},
    });
    // When parsing fails, parseArguments has already printed the error and the command's usage.
    if (!parseArguments(parser, args, ctx, QStringLiteral("sql")))
        return Usage;
    const QStringList positional = parser.positionalArguments();
    const bool fromFile = parser.isSet(QStringLiteral("file"));
    // A statement and --file exclude each other; without --file exactly one positional argument is
    // required, so a statement with spaces must be quoted.
    if (fromFile && !positional.isEmpty())
        return reportUsage(ctx, QStringLiteral("sql"),
                           QStringLiteral("Informe o comando SQL ou --file ARQUIVO, não os dois."));
    if (!fromFile && positional.size() != 1)
        return reportUsage(ctx, QStringLiteral("sql"),
                          positional.isEmpty() ? QStringLiteral("Informe o comando SQL.")
                                               : QStringLiteral("Informe um único comando SQL (entre aspas)."));

    sql::Params params;
    for (const QString& p : parser.values(QStringLiteral("param"))) {
        // Splits at the first '=', so the value may itself contain '='. Example: " :id = 5" gives
        // the name "id" and the value " 5", which keeps its leading space; only the name is
        // trimmed and loses one leading colon.
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? QString() : p.left(eq).trimmed();
        if (name.startsWith(QLatin1Char(':')))
            name.remove(0, 1);
        // No '=' at all (eq is -1) or nothing before it gives an empty name, which is a usage
        // error; repeated names are all appended in order.
        if (name.isEmpty())
            return reportUsage(ctx, QStringLiteral("sql"), QStringLiteral("Parâmetro inválido: %1 (use NOME=VALOR)").arg(p));
        params.append({name, p.mid(eq + 1)});
    }

    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    // An empty --db value makes openMainDatabase fall back to the configured database; it prints
    // its own error when it returns null.
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;
    // The spool is opened before any statement runs, so a temporary-file failure stops the command
    // before the database is touched.
    Spool spool;
    if (!spool.open()) {
        ctx.err() << QStringLiteral("Não foi possível criar um arquivo temporário: %1\n").arg(spool.errorString());
        return Failed;
    }
    if (fromFile)
        return runFile(ctx, *db, parser.value(QStringLiteral("file")), params, verbose, spool);

    sql::ExecResult result;
    // A single statement runs through runStatement without beginWrite, unlike the statements of
    // --file.
    const sql::Status status = runStatement(*db, positional.first(), params, spool, &result);
    if (!status)
        return reportFailure(ctx, status, verbose);
    if (!spool.copyTo(ctx.out()))
        return reportFailure(ctx, spoolFailure(spool), verbose);
    // The affected count is printed only for statements without result columns, and to standard
    // error.
    if (!result.returnsRows)
        ctx.err() << QStringLiteral("%1 registro(s) afetado(s).\n").arg(result.rowsAffected);
    return Ok;
}

} // namespace

std::unique_ptr<sql::Database> openMainDatabase(Context& ctx, const QString& given)
{
    QString path;
    // mainDatabasePath prints its own message when it finds no path, so only an open failure is
    // printed here.
    if (!mainDatabasePath(ctx, given, &path))
        return nullptr;
    sql::Status status;
    sql::OpenOptions open;
    // Opened with default OpenOptions; on failure db is null and status holds the message.
    std::unique_ptr<sql::Database> db = sql::Database::open(path, open, &status);
    if (!db)
        ctx.err() << status.message() << "\n";
    return db;
}

void addSqlCommands(CommandTable& table)
{
    // Registers the "sql" command with its synopsis, summary and help details, and runSql as its
    // handler.
    table.append({QStringLiteral("sql"),
                  QStringLiteral("[--db ARQUIVO] [--param NOME=VALOR]... [--verbose] \"COMANDO\" | --file ARQUIVO"),
                  QStringLiteral("Executa comandos SQL no dialeto do Ulvex e mostra as linhas."),
                  QStringLiteral("  --db ARQUIVO        banco a usar (padrão: o valor Banco das configurações)\n"
                                 "  --param NOME=VALOR  valor do parâmetro :NOME, como texto (pode repetir)\n"
                                 "  --file ARQUIVO      executa as instruções do arquivo, separadas por ;, em ordem e numa\n"
                                 "                      só transação: todas ou nenhuma; uma falha diz o número da instrução\n"
                                 "  --verbose           num erro, mostra também a mensagem original do banco de dados\n"
                                 "As linhas saem separadas por tabulação, com uma linha de cabeçalho; nulo sai vazio,\n"
                                 "datas como dd/MM/yyyy (com hh:mm:ss quando há hora), Sim/Não como 1 ou 0.\n"
                                 "Tabulação, quebra de linha, NUL e barra invertida nos valores saem como \\t, \\n, \\r, \\0 e \\\\.\n"
                                 "Se o comando falhar, nada sai na saída padrão."),
                  runSql});
}

} // namespace ulvex::ctl
