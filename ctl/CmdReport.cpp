// ulvexctl report: the folder cover, the outcome lists and the general list
// written to PDF with the program's own report layouts.

#include "ctl/CmdDatabase.h"
#include "ctl/Ctl.h"

#include "data/module/Dataset.h"
#include "reportengine/DatasetSource.h"
#include "reports/ListasRelatorio.h"
#include "reports/TQRPasta.h"
#include "reports/TQRRel.h"

#include <QCommandLineParser>
#include <QDate>

namespace ulvex::ctl {

namespace {

// Shared by every report command, so --db means the same thing in each of them.
QCommandLineOption dbOption()
{
    return {QStringLiteral("db"), QStringLiteral("banco"), QStringLiteral("ARQUIVO")};
}

QCommandLineOption outOption()
{
    return {QStringLiteral("out"), QStringLiteral("PDF a gravar"), QStringLiteral("ARQUIVO")};
}

// Opens `ds` on `statement`; prints why when it cannot.
bool openList(Context& ctx, Dataset& ds, sql::Database& db, const QString& statement, const sql::Params& params = {})
{
    // Any previous database and statement on ds are replaced; parameters are set after the
    // statement and before open.
    ds.setDatabase(&db);
    ds.setCommandText(statement);
    for (const sql::Param& p : params)
        ds.setParam(p.name, p.value);
    const sql::Status st = ds.open();
    if (!st)
        ctx.err() << st.message() << "\n";
    // Returns the status as a bool; the message has already been printed when it is false.
    return bool(st);
}

// Writes the PDF and prints the page count and the path exactly as the user gave it. A write error
// prints the reason and returns Failed.
int writeReport(Context& ctx, const report::Report& report, const QString& path)
{
    QString error;
    if (!report.writePdf(path, &error)) {
        ctx.err() << error << "\n";
        return Failed;
    }
    ctx.out() << QStringLiteral("%1 página(s) gravada(s) em %2\n").arg(report.pageCount()).arg(path);
    return Ok;
}

// The options every report command takes; false (usage printed) on an error.
bool parseReport(QCommandLineParser& parser, const QStringList& args, Context& ctx, const QString& name)
{
    // Callers add their own options first; this adds --db and --out and then runs the shared
    // parse.
    parser.addOption(dbOption());
    parser.addOption(outOption());
    if (!parseArguments(parser, args, ctx, name))
        return false;
    if (!parser.positionalArguments().isEmpty()) {
        reportUsage(ctx, name, QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));
        return false;
    }
    // The check is on the value, so both a missing --out and an empty "--out=" are rejected.
    if (parser.value(QStringLiteral("out")).isEmpty()) {
        reportUsage(ctx, name, QStringLiteral("Informe o arquivo PDF com --out ARQUIVO."));
        return false;
    }
    return true;
}

// Looks up one folder with sqlCapa and prints its cover page with TQRPasta.
int runCover(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("report cover");
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("pasta"), QStringLiteral("número da pasta"), QStringLiteral("N/AAAA")});
    if (!parseReport(parser, args, ctx, name))
        return Usage;
    const QString pasta = parser.value(QStringLiteral("pasta"));
    // --pasta is checked after parseReport, so an unexpected argument or a missing --out is
    // reported first.
    if (pasta.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe o número da pasta com --pasta N/AAAA."));
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;
    Dataset ds;
    // The folder text is bound to pCampo exactly as typed, with no reformatting.
    if (!openList(ctx, ds, *db, sqlCapa(), {{QStringLiteral("pCampo"), pasta}}))
        return Failed;
    // An empty result is reported as a missing folder, not as a query error.
    if (ds.isEmpty()) {
        ctx.err() << QStringLiteral("A pasta %1 não existe.\n").arg(pasta);
        return Failed;
    }
    // The cover report reads the current row through a DatasetSource over ds.
    report::DatasetSource row(&ds);
    TQRPasta capa(&row);
    return writeReport(ctx, capa, parser.value(QStringLiteral("out")));
}

// A date given on the command line; prints why when it is not one.
bool readDate(Context& ctx, const QString& option, const QString& text, QDate* date)
{
    *date = leData(text);
    // The date must parse and the trimmed text must have at least 8 characters. A 6-character
    // short form such as d/m/yy is rejected even when leData accepts it.
    if (!date->isValid() || text.trimmed().size() < 8) {
        ctx.err() << QStringLiteral("Data inválida em --%1: %2 (use dd/mm/aaaa).\n").arg(option, text);
        return false;
    }
    return true;
}

// Prints the list of entities with one inspection result in a period, using TQRRel.
int runOutcomes(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("report outcomes");
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("resultado"), QStringLiteral("resultado da fiscalização"), QStringLiteral("TEXTO")},
        {QStringLiteral("from"), QStringLiteral("início do período"), QStringLiteral("DD/MM/AAAA")},
        {QStringLiteral("to"), QStringLiteral("fim do período"), QStringLiteral("DD/MM/AAAA")},
    });
    if (!parseReport(parser, args, ctx, name))
        return Usage;
    const QString resultado = parser.value(QStringLiteral("resultado"));
    if (resultado.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe o resultado com --resultado TEXTO (por exemplo LACRADO)."));
    // The default period runs from 1 January 1998 to today; each end can be replaced on its own.
    QDate de(1998, 1, 1);
    QDate ate = QDate::currentDate();
    if (parser.isSet(QStringLiteral("from")) && !readDate(ctx, QStringLiteral("from"), parser.value(QStringLiteral("from")), &de))
        return Failed;
    if (parser.isSet(QStringLiteral("to")) && !readDate(ctx, QStringLiteral("to"), parser.value(QStringLiteral("to")), &ate))
        return Failed;
    // An inverted period is refused before the database is opened.
    if (de > ate) {
        ctx.err() << QStringLiteral("A data inicial (%1) é posterior à data final (%2).\n").arg(textoData(de), textoData(ate));
        return Failed;
    }
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;
    Dataset ds;
    ds.setDatabase(db.get());
    // The list statement is prepared here from the result and the two dates as text, so it is
    // opened directly rather than through openList.
    preparaListaResultado(ds, resultado, textoData(de), textoData(ate));
    const sql::Status st = ds.open();
    if (!st) {
        ctx.err() << st.message() << "\n";
        return Failed;
    }
    report::DatasetSource rows(&ds);
    TQRRel lista(&rows);
    // A result known to comandoDoResultado gets its own caption. Any other result gets "Lista das
    // Emissoras: " followed by the text.
    const ComandoResultado* comando = comandoDoResultado(resultado);
    lista.QRTitulo->setText(comando ? comando->caption : QStringLiteral("Lista das Emissoras: ") + resultado);
    return writeReport(ctx, lista, parser.value(QStringLiteral("out")));
}

// Prints the general list of registered entities in an order chosen by one column, using TQRRel.
int runGeneral(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("report general");
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("order"), QStringLiteral("coluna da ordem"), QStringLiteral("COLUNA")});
    if (!parseReport(parser, args, ctx, name))
        return Usage;
    // Without --order the list is sorted by Contador.
    const QString coluna = parser.isSet(QStringLiteral("order")) ? parser.value(QStringLiteral("order"))
                                                                 : QStringLiteral("Contador");
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(QStringLiteral("db")));
    if (!db)
        return Failed;
    // The column must exist in the table's catalog before it is placed into the statement. A
    // missing table is reported as an unknown column.
    const sql::TableInfo* tabela = db->catalog().table(QStringLiteral("Cadastro de Clandestinas"));
    if (!tabela || tabela->columnIndex(coluna) < 0) {
        ctx.err() << QStringLiteral("Coluna desconhecida em --order: %1\n").arg(coluna);
        return Failed;
    }
    Dataset ds;
    if (!openList(ctx, ds, *db, sqlListaGeral(coluna)))
        return Failed;
    report::DatasetSource rows(&ds);
    TQRRel lista(&rows);
    // The general list always uses this fixed title.
    lista.QRTitulo->setText(QStringLiteral("Lista geral de Entidades Cadastradas."));
    return writeReport(ctx, lista, parser.value(QStringLiteral("out")));
}

} // namespace

// The shared --db and --out help lines are appended to the help of each of the three commands.
void addReportCommands(CommandTable& table)
{
    const QString comum = QStringLiteral(
        "  --db ARQUIVO   banco a usar (padrão: o valor Banco das configurações)\n"
        "  --out ARQUIVO  o PDF a gravar");
    table.append({QStringLiteral("report cover"), QStringLiteral("--pasta N/AAAA --out ARQUIVO.pdf [--db ARQUIVO]"),
                  QStringLiteral("Grava em PDF a capa de uma pasta."),
                  QStringLiteral("  --pasta N/AAAA  número da pasta, como gravado (12/2006)\n") + comum, runCover});
    table.append({QStringLiteral("report outcomes"),
                  QStringLiteral("--resultado TEXTO [--from DD/MM/AAAA] [--to DD/MM/AAAA] --out ARQUIVO.pdf [--db ARQUIVO]"),
                  QStringLiteral("Grava em PDF a lista das emissoras de um resultado de fiscalização no período."),
                  QStringLiteral("  --resultado TEXTO  resultado, como gravado (LACRADO, APREENDIDA, NÃO LOCALIZADO, ...)\n"
                                 "  --from, --to       período, as duas pontas incluídas (padrão: 01/01/1998 a hoje)\n")
                      + comum,
                  runOutcomes});
    table.append({QStringLiteral("report general"), QStringLiteral("[--order COLUNA] --out ARQUIVO.pdf [--db ARQUIVO]"),
                  QStringLiteral("Grava em PDF a lista geral das emissoras cadastradas."),
                  QStringLiteral("  --order COLUNA  coluna do cadastro que dá a ordem (padrão: Contador)\n") + comum,
                  runGeneral});
}

} // namespace ulvex::ctl
