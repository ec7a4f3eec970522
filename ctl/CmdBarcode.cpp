// ulvexctl barcode: draws the barcode element's picture into a PNG file, as
// a report prints it.

#include "ctl/Ctl.h"

#include "barcode/TBrvQrDbBarCode.h"

#include <QCommandLineParser>
#include <QDir>
#include <QImageWriter>

namespace ulvex::ctl {

namespace {

// Command name shared by the table entry below and every usage message of this command.
const QString kName = QStringLiteral("barcode");

// Every option is checked before anything is drawn, so a bad type, width or file name fails
// without building an element. Returns Usage for parse and argument errors, Failed for bad values,
// an empty picture or a failed write, and Ok once the PNG is written.
int runBarcode(Context& ctx, const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption type(QStringLiteral("type"), {}, QStringLiteral("TIPO"));
    const QCommandLineOption text(QStringLiteral("text"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption out(QStringLiteral("out"), {}, QStringLiteral("ARQUIVO"));
    // --module defaults to "1", so leaving it out gives one-pixel modules.
    const QCommandLineOption module(QStringLiteral("module"), {}, QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption caption(QStringLiteral("caption"));
    parser.addOptions({type, text, out, module, caption});
    if (!parseArguments(parser, args, ctx, kName))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, kName, QStringLiteral("Argumento inesperado: %1").arg(parser.positionalArguments().first()));
    // All three options are required; --module and --caption are optional.
    if (!parser.isSet(type) || !parser.isSet(text) || !parser.isSet(out))
        return reportUsage(ctx, kName, QStringLiteral("Informe --type, --text e --out."));

    // btCode128A is only an initial value: barcodeTypeFromName overwrites it on success, and on
    // failure the command stops.
    TBarCodeTipo tipo = btCode128A;
    if (!barcodeTypeFromName(parser.value(type), &tipo)) {
        ctx.err() << QStringLiteral("Tipo de código de barras desconhecido: %1 (use %2).\n")
                         .arg(parser.value(type), barcodeTypeNames().join(QStringLiteral(", ")));
        return Failed;
    }
    bool ok = false;
    const int w = parser.value(module).toInt(&ok);
    // toInt clears ok for text such as "2px", so that and anything outside 1..20 is refused. For
    // example, "3" gives a three-pixel pen.
    if (!ok || w < 1 || w > 20) {
        ctx.err() << QStringLiteral("Largura de módulo inválida: %1 (de 1 a 20 pixels).\n").arg(parser.value(module));
        return Failed;
    }
    const QString path = parser.value(out);
    // The check ignores case, so OUT.PNG is accepted; the writer below is told the png format
    // explicitly.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        ctx.err() << QStringLiteral("O arquivo de saída deve ser .png: %1\n").arg(path);
        return Failed;
    }

    TBrvQrDbBarCode element;
    element.setTipo(tipo);
    // The pen width is how the module width reaches the element.
    element.setPen(QPen(Qt::black, w));
    element.setLegenda(parser.isSet(caption));
    element.setTexto(parser.value(text));
    const QImage picture = element.image();
    // A null image is reported as blank text.
    if (picture.isNull()) {
        ctx.err() << QStringLiteral("Texto em branco: o código de barras fica vazio.\n");
        return Failed;
    }
    QImageWriter writer(path, "png");
    if (!writer.write(picture)) {
        ctx.err() << QStringLiteral("Não foi possível gravar %1: %2\n").arg(QDir::toNativeSeparators(path), writer.errorString());
        return Failed;
    }
    // Prints the picture's size in pixels and the number of modules in the element's pattern.
    ctx.out() << QStringLiteral("%1: %2 x %3 pixels, %4 módulos\n")
                     .arg(QDir::toNativeSeparators(path))
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(element.pattern().modules.size());
    return Ok;
}

} // namespace

void addBarcodeCommands(CommandTable& table)
{
    // The type list in the help is fixed text, separate from barcodeTypeNames(), which the
    // unknown-type error prints.
    table.append({kName, QStringLiteral("--type TIPO --text TEXTO --out ARQUIVO.png [--module N] [--caption]"),
                  QStringLiteral("Desenha o código de barras de um texto num PNG, como o relatório o imprime."),
                  QStringLiteral("TIPO: code128a code128b code128c code39 ean13 ean8 upca i2of5.\n"
                                 "--module N  largura do módulo em pixels (padrão 1)\n"
                                 "--caption   imprime a legenda sob as barras"),
                  runBarcode});
}

} // namespace ulvex::ctl
