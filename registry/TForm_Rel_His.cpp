/*
 * Lays out the history report of one case in a single title band: labels and values for folder,
 * station and city, the print time, a rule, and a rich-text element holding the stored history.
 * The band is splittable so a long history continues on the following pages. documentoDoHistorico
 * is handed to that element as the function that turns the history text into a document, trying it
 * as RTF first.
 */
#include "registry/TForm_Rel_His.h"

#include "core/Windows1252.h"
#include "formats/rtf/RtfTextDocument.h"

#include <QTextDocument>

namespace ulvex {

using report::BandType;
using report::Font;

void TForm_Rel_His::documentoDoHistorico(QTextDocument* documento, const QString& texto)
{
    // Only text that starts with "{\rtf" is tried as RTF, after conversion to Windows-1252 bytes.
    // If the read fails, control falls through to setPlainText, so a broken RTF history prints as
    // its raw text instead of nothing.
    if (texto.startsWith(QLatin1String("{\\rtf")) && rtf::readRtf(toWindows1252(texto), documento))
        return;
    documento->setPlainText(texto);
}

// The report's title is "Histórico da Pasta " followed by the folder, e.g. "Histórico da Pasta
// 1/2006".
TForm_Rel_His::TForm_Rel_His(const Caso& caso) : report::Report(QStringLiteral("Histórico da Pasta ") + caso.pasta)
{
    setPaper(QPageSize(QPageSize::A4));
    setOrientation(QPageLayout::Portrait);
    setMargins(QMarginsF(15, 12, 15, 12));
    setPrintIfEmpty(true);

    const Font rotulo(11, true);
    const Font valor(11);
    report::Band& titulo = addBand(BandType::Title, 32);
    // Splittable lets this band run across pages, which is needed because the history inside it
    // can be longer than one page.
    titulo.splittable = true;
    titulo.addText(QStringLiteral("Pasta:"), {0, 2}, rotulo, QStringLiteral("QRLabel1"));
    // The folder value is the only one printed bold and red.
    QRPasta = titulo.addText(caso.pasta, {16, 2}, Font(11, true, false, Qt::red), QStringLiteral("QRPasta"));
    titulo.addText(QStringLiteral("Emissora:"), {50, 2}, rotulo, QStringLiteral("QRLabel2"));
    QREmissora = titulo.addText(caso.emissora, {71, 2}, valor, QStringLiteral("QREmissora"));
    titulo.addText(QStringLiteral("Cidade:"), {0, 9}, rotulo, QStringLiteral("QRLabel3"));
    QRCidade = titulo.addText(caso.cidade, {16, 9}, valor, QStringLiteral("QRCidade"));
    // The expression is evaluated when printing, from the context's printedAt. Placed right on the
    // Cidade line, it shows the print time in the form 05/03/2006 14:30:00.
    report::TextElement* quando = titulo.addExpression(
        [](const report::PrintContext& c) { return c.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); },
        {0, 9, 0, 0}, Font(10, false, true), QStringLiteral("QRSysData1"));
    quando->placement = report::Placement::Right;
    titulo.addShape(report::ShapeElement::Shape::HorizontalLine, {0, 16, 180, 0.3}, QStringLiteral("QRShape1"));
    titulo.addText(QStringLiteral("Histórico:"), {0, 18}, rotulo, QStringLiteral("QRLabel4"));
    QRHistorico = titulo.addRichText({0, 25, 0, 6}, QStringLiteral("QRHistorico"));
    QRHistorico->setText(caso.historico);
    QRHistorico->defaultFont = Font(10);
    // The maker is what applies the RTF-or-plain choice to caso.historico.
    QRHistorico->setDocumentMaker(documentoDoHistorico);
}

} // namespace ulvex
