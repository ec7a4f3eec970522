// ulvexctl report labels: the folder labels of a list of folders, written
// to PDF as the label window prints them.

#include "ctl/CmdDatabase.h"
#include "ctl/Ctl.h"

#include "data/module/Dataset.h"
#include "reportengine/DatasetSource.h"
#include "reports/labels/LabelQueries.h"
#include "reports/labels/LabelReport.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSet>

namespace ulvex::ctl {

namespace {

// The same name appears in the command table and in every usage message of this command.
const QString kName = QStringLiteral("report labels");

// Checks the arguments, opens the main database and reads the rows for the requested folders. It
// fails if any folder is not found, prints the label notes to standard error, and then writes the
// PDF.
int runLabels(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption pastasOpt(QStringLiteral("pastas"), {}, QStringLiteral("PASTAS"));
    // Without --columns the value is "1", so a single column is the default.
    const QCommandLineOption columnsOpt(QStringLiteral("columns"), {}, QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption blackOpt(QStringLiteral("black"));
    const QCommandLineOption outOpt(QStringLiteral("out"), {}, QStringLiteral("ARQUIVO"));
    const QCommandLineOption dbOpt(QStringLiteral("db"), {}, QStringLiteral("ARQUIVO"));
    parser.addOptions({pastasOpt, columnsOpt, blackOpt, outOpt, dbOpt});
    if (!parseArguments(parser, args, ctx, kName))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, kName, QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));
    // Both options are required; a missing one is reported as a usage error before the database is
    // opened.
    if (!parser.isSet(pastasOpt) || !parser.isSet(outOpt))
        return reportUsage(ctx, kName, QStringLiteral("Informe --pastas e --out."));
    const QString columns = parser.value(columnsOpt);
    // The value is compared as text, so "01" or "3" is rejected. This also makes the later toInt
    // always return 1 or 2.
    if (columns != QLatin1String("1") && columns != QLatin1String("2")) {
        ctx.err() << QStringLiteral("Quantidade de colunas inválida: %1 (use 1 ou 2).\n").arg(columns);
        return Failed;
    }
    QStringList pastas;
    // Items are trimmed, and empty or repeated items are dropped while the original order is kept.
    // For example, "12/2005, ,3/1993,12/2005" becomes 12/2005 and 3/1993.
    for (const QString& p : parser.value(pastasOpt).split(QLatin1Char(','))) {
        const QString pasta = p.trimmed();
        if (!pasta.isEmpty() && !pastas.contains(pasta))
            pastas << pasta;
    }
    if (pastas.isEmpty()) {
        ctx.err() << QStringLiteral("Nenhuma pasta informada em --pastas.\n");
        return Failed;
    }

    // The --db value is passed as given, and it is empty when the option is missing.
    std::unique_ptr<sql::Database> db = openMainDatabase(ctx, parser.value(dbOpt));
    if (!db)
        return Failed;
    Dataset rows;
    rows.setDatabase(db.get());
    rows.setCommandText(labels::listStatement(pastas));
    if (const sql::Status st = rows.open(); !st) {
        ctx.err() << st.message() << "\n";
        return Failed;
    }
    report::DatasetSource source(&rows);

    // Every folder asked for must exist.
    QSet<QString> found;
    // seek returns false past the last row, which ends the loop after every returned row's Pasta
    // value has been collected.
    for (qint64 row = 0; source.seek(row); ++row)
        found.insert(source.text(QStringLiteral("Pasta")));
    QStringList unknown;
    // Unknown folders are listed in the order the user gave them, and all of them are reported
    // together before failing.
    for (const QString& p : std::as_const(pastas))
        if (!found.contains(p))
            unknown << p;
    if (!unknown.isEmpty()) {
        ctx.err() << QStringLiteral("Pasta(s) não encontrada(s): %1\n").arg(unknown.join(QStringLiteral(", ")));
        return Failed;
    }

    const labels::LabelNotes notes = labels::inspectLabels(source);
    // aviso is a copy, so replacing its carriage returns with newlines does not change the notes
    // themselves.
    for (QString aviso : notes.messages())
        ctx.err() << aviso.replace(QLatin1Char('\r'), QLatin1Char('\n')) << "\n";
    // The second field is true unless --black is given, so color is the default.
    const auto r = labels::labelReport(&source, {columns.toInt(), !parser.isSet(blackOpt)});
    QString error;
    const QString out = parser.value(outOpt);
    if (!r->writePdf(out, &error)) {
        ctx.err() << error << "\n";
        return Failed;
    }
    // The label count comes from inspectLabels and the page count from the finished report.
    ctx.out() << QStringLiteral("%1 etiqueta(s), %2 página(s) gravada(s) em %3\n")
                     .arg(notes.labels)
                     .arg(r->pageCount())
                     .arg(QDir::toNativeSeparators(out));
    return Ok;
}

} // namespace

void addLabelCommands(CommandTable& table)
{
    table.append({kName, QStringLiteral("--pastas PASTA,PASTA... --out ARQUIVO.pdf [--columns 1|2] [--black] [--db ARQUIVO]"),
                  QStringLiteral("Imprime em PDF as etiquetas das pastas, como a janela de etiquetas."),
                  QStringLiteral("  --pastas   números das pastas, separados por vírgula (12/2005,3/1993)\n"
                                 "  --columns  uma coluna (110 x 309 mm, 12 etiquetas) ou duas (216 x 279 mm, 14)\n"
                                 "  --black    em preto: textos pretos e a figura do ano em tons de cinza\n"
                                 "  --db       banco a usar (padrão: o valor Banco das configurações)\n"
                                 "Sai com 1 quando uma pasta não existe; pastas sem cidade ou sem ano legível\n"
                                 "são impressas e citadas na saída de erros."),
                  runLabels});
}

} // namespace ulvex::ctl
