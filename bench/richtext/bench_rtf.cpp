// Mission files: loading a 1 MB RTF mission into the rich-text editor and
// saving it again, against the independent `unrtf` converting the same file
// to text and to HTML.
//
//   bench_rtf [--size BYTES] [--dir FOLDER]

#include "bench/common/BenchTools.h"
#include "formats/rtf/RtfTextDocument.h"
#include "richtext/RichTextEdit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdio>

using namespace ulvex;
using namespace ulvex::bench;

namespace {

// A mission as "Montar Missão" and the user make it: a bold centred title,
// then complaint lines with the station in bold and the city in italics, a
// short bullet list now and then.
QByteArray mission(qint64 size)
{
    // Grows one document in batches of 200 lines and serialises the whole document after every
    // batch, returning the first RTF that reaches `size` bytes. The result can therefore overshoot
    // `size` by up to one batch, and a `size` of zero or less returns after the first batch.
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, italic;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    // The centred format applies only to the title block, because every later block is inserted
    // with a default QTextBlockFormat.
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("Preparação de Missão"), bold);
    const QStringList cidades{QStringLiteral("BELO HORIZONTE"), QStringLiteral("São João del Rei"),
                              QStringLiteral("Governador Valadares"), QStringLiteral("Ipatinga")};
    int n = 0;
    QByteArray rtf;
    while (true) {
        // `n` keeps counting across batches, so numbers continue rather than restart. For n = 25
        // the line gets day 1 + 25 % 28 = 26, station 25 % 97 = 25, and the city at index 25 % 4 =
        // 1. Because 25 % 25 == 0, it is also followed by a list.
        for (int k = 0; k < 200; ++k, ++n) {
            c.insertBlock(QTextBlockFormat(), plain);
            c.insertText(QStringLiteral("%1, 53504.%2/2026, %3/11/2026, ").arg(n).arg(100000 + n).arg(1 + n % 28), plain);
            c.insertText(QStringLiteral("RÁDIO COMUNITÁRIA ESTRELA %1").arg(n % 97), bold);
            c.insertText(QStringLiteral(", 98,%1 MHz, Rua das Flores, %2, Centro, ").arg(n % 10).arg(n % 3000), plain);
            c.insertText(cidades[n % cidades.size()], italic);
            c.insertText(QStringLiteral(", AGUARDANDO FISCALIZAÇÃO, ORIGEM: OFÍCIO, DESTINO: FISCALIZAÇÃO\tequipe %1")
                             .arg(n % 5),
                         plain);
            // Lines n = 0, 25, 50 and so on are each followed by a two-item disc list. createList
            // turns the new empty block into the first item. The insertBlock() below copies the
            // current block's format, so the second item joins the same list. The next line's
            // insertBlock(QTextBlockFormat()) leaves the list again.
            if (n % 25 == 0) {
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                c.insertBlock(QTextBlockFormat(), plain);
                c.createList(lf);
                c.insertText(QStringLiteral("levar medidor de campo"), plain);
                c.insertBlock();
                c.insertText(QStringLiteral("apoio da DPF: “confirmado”"), plain);
            }
        }
        // writeRtf runs over the whole document on each pass, not just over the new batch.
        rtf = rtf::writeRtf(doc);
        if (rtf.size() >= size)
            return rtf;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when the variable is empty, so a platform chosen by the caller is kept
    // and the benchmark can run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size"), QStringLiteral("size of the mission file"), QStringLiteral("BYTES"),
                      QStringLiteral("1048576")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder of the files"), QStringLiteral("FOLDER"),
                      QDir::tempPath()});
    parser.process(app);
    const QString folder = parser.value(QStringLiteral("dir"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/bench-missao.rtf");
    const QString copia = folder + QStringLiteral("/bench-missao-salva.rtf");
    const QString minimo = folder + QStringLiteral("/bench-minimo.rtf");
    {
        // Both QFile objects live in this scope, so they are closed and flushed before the editor
        // and unrtf read the files. A `--size` value that is not a number converts to 0, which
        // yields a single batch.
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(mission(parser.value(QStringLiteral("size")).toLongLong()));
        QFile m(minimo);
        if (!m.open(QIODevice::WriteOnly))
            return 1;
        // A near-empty RTF document, given to unrtf with the same flag as the mission file.
        m.write("{\\rtf1 x}");
    }

    RichTextEdit ed;
    ed.setDefaultAttributes(QStringLiteral("MS Sans Serif"), 8);
    QList<double> carregar, salvar;
    for (int i = 0; i < kRuns; ++i) {
        // Clearing before each load makes every run build the document from empty. The load and
        // save are timed separately by restarting the same timer.
        ed.clear();
        QElapsedTimer t;
        t.start();
        QString erro;
        if (!ed.loadFile(file, &erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        carregar << ms(t);
        t.restart();
        if (!ed.saveFile(copia, &erro)) {
            std::fprintf(stderr, "%s\n", qPrintable(erro));
            return 1;
        }
        salvar << ms(t);
    }
    const double texto = toolMs(QStringLiteral("unrtf"), {QStringLiteral("--text"), file},
                                {QStringLiteral("--text"), minimo});
    const double html = toolMs(QStringLiteral("unrtf"), {QStringLiteral("--html"), file},
                               {QStringLiteral("--html"), minimo});
    // The paragraph count comes from the document left by the last load, after its save.
    std::printf("mission file %s: %.2f MB, %d paragraphs\n", qPrintable(file),
                double(QFileInfo(file).size()) / (1024 * 1024), ed.document()->blockCount());
    std::printf("  load (read and build the editor's document)  best %.1f ms\n", best(carregar));
    std::printf("  save (write RTF to the file)                 best %.1f ms\n", best(salvar));
    std::printf("  unrtf --text %.1f ms, unrtf --html %.1f ms\n", texto, html);
    // A ratio prints as 0 when the unrtf time is not positive.
    std::printf("  ratio load / unrtf --text %.2f, save / unrtf --text %.2f, load / unrtf --html %.2f\n",
                texto > 0 ? best(carregar) / texto : 0.0, texto > 0 ? best(salvar) / texto : 0.0,
                html > 0 ? best(carregar) / html : 0.0);
    return 0;
}
