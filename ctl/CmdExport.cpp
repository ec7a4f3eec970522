// ulvexctl export: the rows of one statement of the program's dialect,
// written to a spreadsheet file as the inspected-entities window exports
// its list: a header row of the column names, then one row per record.

#include "ctl/CmdDatabase.h"
#include "ctl/Ctl.h"

#include "formats/export/SheetExport.h"
#include "sqlengine/Database.h"

#include <QCommandLineParser>
#include <QDir>

namespace ulvex::ctl {

namespace {

// Opens the main database, runs the single positional statement through a cursor and streams its
// rows into exportRows. Returns Usage for argument errors, Failed for database, statement or
// writing errors, and Ok with the exported row count.
int runExport(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("export");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("db"), QString(), QStringLiteral("ARQUIVO")},
        {QStringLiteral("out"), QString(), QStringLiteral("ARQUIVO")},
    });
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList positional = parser.positionalArguments();
    // The statement must arrive as exactly one argument, so on the shell it has to be quoted.
    if (positional.size() != 1)
        return reportUsage(ctx, name,
                           positional.isEmpty() ? QStringLiteral("Informe o comando SQL.")
                                                : QStringLiteral("Informe um único comando SQL (entre aspas)."));
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe o arquivo de saída com --out ARQUIVO.xls ou .xlsx."));

    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;
    sql::Status status;
    // The statement is opened with no parameters; on failure, status carries the reason.
    std::unique_ptr<sql::Cursor> cursor = db->openCursor(positional.first(), {}, &status);
    if (!cursor) {
        ctx.err() << status.message() << "\n";
        return Failed;
    }
    // A statement with no result columns has no rows to write, so nothing is exported.
    if (cursor->columns().isEmpty()) {
        ctx.err() << QStringLiteral("O comando não devolve linhas; nada foi exportado.\n");
        return Failed;
    }
    // The column names become the header row.
    QStringList header;
    for (const sql::ColumnInfo& c : cursor->columns())
        header << c.name;

    // Rows are read in pages and written as they come.
    constexpr int kPage = 2000;
    // page holds the current fetched block and next is the index of the row to hand out. offset
    // counts the rows fetched so far, and end is set once a block comes back short.
    QList<sql::Row> page;
    qint64 offset = 0;
    qsizetype next = 0;
    bool end = false;
    sheet::FunctionRowSource rows([&](QVariantList* row, QString* error) {
        // A fetch happens only when the current page is used up. With 4500 rows the blocks are
        // 2000, 2000 and 500; the short block sets end, so once its rows are handed out the source
        // stops without fetching again. With exactly 4000 rows, a third fetch comes back empty and
        // stops it.
        if (next >= page.size()) {
            if (end)
                return false;
            const sql::Status st = cursor->fetch(offset, kPage, &page);
            // A fetch failure passes its message through error and ends the rows.
            if (!st) {
                *error = st.message();
                return false;
            }
            offset += page.size();
            next = 0;
            end = page.size() < kPage;
            if (page.isEmpty())
                return false;
        }
        *row = page.at(next++);
        return true;
    });
    // r.rows is the count printed below; r.error carries the reason on failure.
    const sheet::ExportResult r = sheet::exportRows(out, header, rows);
    if (!r.ok()) {
        ctx.err() << r.error << "\n";
        return Failed;
    }
    ctx.out() << QStringLiteral("%1 registro(s) exportado(s) para %2\n").arg(r.rows).arg(QDir::toNativeSeparators(out));
    return Ok;
}

} // namespace

// Registers export with its usage line and help text.
void addExportCommands(CommandTable& table)
{
    table.append({QStringLiteral("export"), QStringLiteral("[--db ARQUIVO] --out ARQUIVO.xls|ARQUIVO.xlsx \"COMANDO\""),
                  QStringLiteral("Exporta as linhas de um comando SQL para uma planilha do Excel."),
                  QStringLiteral("  --db ARQUIVO   banco a usar (padrão: o valor Banco das configurações)\n"
                                 "  --out ARQUIVO  planilha a gravar: .xlsx grava uma pasta de trabalho .xlsx, qualquer\n"
                                 "                 outro nome uma pasta do Excel 97-2003 (.xls)\n"
                                 "A primeira linha traz os nomes das colunas; cada registro vem numa linha, textos como\n"
                                 "texto, números como número e datas como data (dd/mm/aaaa). Uma planilha .xls guarda\n"
                                 "65.536 linhas: as seguintes continuam em outra planilha, com o cabeçalho repetido.\n"
                                 "O arquivo só aparece com o nome pedido quando está completo."),
                  runExport});
}

} // namespace ulvex::ctl
