/*
 * Lays out the folder cover report over three bands at fixed positions and prints it for one
 * folder. The constructor only builds the bands and the elements bound to field names; the data
 * source it is given supplies the row at print time. mostrar looks the folder up through the data
 * module's action query, wraps that query as the source and opens the print preview. The history
 * field's text becomes a document through documentoDoHistorico.
 */
#include "reports/TQRPasta.h"

#include "reports/LogoRelatorio.h"

#include "core/AppContext.h"
#include "core/Windows1252.h"
#include "formats/rtf/RtfTextDocument.h"
#include "data/module/TDM1.h"
#include "reportengine/DatasetSource.h"

namespace ulvex {

using report::BandType;
using report::Font;
using report::Placement;

void TQRPasta::documentoDoHistorico(QTextDocument* documento, const QString& texto)
{
    // A history saved as RTF keeps its formatting; anything else is text.
    if (texto.startsWith(QLatin1String("{\\rtf")) && rtf::readRtf(toWindows1252(texto), documento))
        return;
    report::RichTextElement::plainOrHtml(documento, texto);
}

TQRPasta::TQRPasta(report::DataSource* row) : report::Report(QStringLiteral("Capa de Pasta"))
{
    setPaper(QPageSize(QPageSize::A4));
    setMargins(QMarginsF(10, 10, 10, 10));
    setPrintIfEmpty(true);

    const Font normal(14);
    const Font italico(14, false, true);
    const Font secao(14, true, true);
    auto centrado = [](report::TextElement* e) {
        e->placement = Placement::Centered;
        return e;
    };

    report::Band& cabecalho = addBand(BandType::PageHeader, 30.4);
    centrado(cabecalho.addText(QStringLiteral("Capa de Pasta"), {0, 6.3}, Font(24, true, true),
                               QStringLiteral("QRLabel1")));
    cabecalho.addText(QStringLiteral("Pasta:"), {8.5, 21.2}, normal, QStringLiteral("QRLabel2"));
    QRDBText1 = centrado(
        cabecalho.addField(QStringLiteral("Pasta"), {0, 19.1, 0, 0}, Font(24, true, false, Qt::red), QStringLiteral("QRDBText1")));
    cabecalho.addPicture(logoRelatorio(), {133.3, 1.6, 55.3, 19.3}, QStringLiteral("QRImage1"));

    // The band height is the history box's top plus its height, 129.1 + 104.0 = 233.1, so the band
    // ends at the box's bottom edge.
    report::Band& titulo = addBand(BandType::Title, 129.1 + 104.0);
    titulo.splittable = true;
    centrado(titulo.addText(QStringLiteral("Emissora"), {0, 8.5}, secao, QStringLiteral("QRLabel4")));
    titulo.addText(QStringLiteral("Nome:"), {10.6, 20.1}, normal, QStringLiteral("QRLabel12"));
    titulo.addField(QStringLiteral("Emissora"), {27.5, 19.1, 0, 0}, Font(18, true, false, Qt::red),
                    QStringLiteral("QRDBText3"));
    titulo.addText(QStringLiteral("Data da Abertura"), {10.6, 46.6}, italico, QStringLiteral("QRLabel3"));
    titulo.addField(QStringLiteral("Data de Abertura"), {10.6, 55.0, 0, 0}, normal, QStringLiteral("QRDBText2"));
    titulo.addText(QStringLiteral("Frequência / Canal"), {114.3, 46.6}, italico, QStringLiteral("QRLabel8"));
    titulo.addField(QStringLiteral("Freq/Canal"), {120.7, 55.0, 0, 0}, normal, QStringLiteral("QRDBText7"));
    centrado(titulo.addText(QStringLiteral("Endereço"), {0, 67.7}, secao, QStringLiteral("QRLabel5")));
    titulo.addText(QStringLiteral("Logradouro:"), {10.6, 78.3}, normal, QStringLiteral("QRLabel10"));
    titulo.addField(QStringLiteral("Endereço"), {42.3, 78.3, 0, 0}, normal, QStringLiteral("QRDBText4"));
    titulo.addText(QStringLiteral("Bairro:"), {10.6, 84.7}, normal, QStringLiteral("QRLabel9"));
    // The district stops short of "CEP:" on its line.
    titulo.addField(QStringLiteral("Bairro"), {29.6, 84.7, 129.1 - 29.6 - 1.0, 0}, normal, QStringLiteral("QRDBText6"));
    // The label starts at 129.1, and the district field's width of 129.1 − 29.6 − 1.0 = 98.5 makes
    // it end one unit before that.
    titulo.addText(QStringLiteral("CEP:"), {129.1, 84.7}, italico, QStringLiteral("QRLabel11"));
    titulo.addField(QStringLiteral("Cep"), {143.9, 84.7, 0, 0}, normal, QStringLiteral("QRDBText8"));
    centrado(titulo.addText(QStringLiteral("Município"), {0, 97.4}, secao, QStringLiteral("QRLabel6")));
    centrado(titulo.addField(QStringLiteral("Cidade"), {0, 105.8, 0, 0}, normal, QStringLiteral("QRDBText5")));
    centrado(titulo.addText(QStringLiteral("Histórico:"), {0, 116.4}, secao, QStringLiteral("QRLabel7")));
    QRDBRichText1 = titulo.addRichText({8.5, 129.1, 171.7, 104.0}, QStringLiteral("QRDBRichText1"));
    // The box is bound to the "Histórico" field, and its text is turned into a document by
    // documentoDoHistorico before printing.
    QRDBRichText1->setField(QStringLiteral("Histórico"));
    QRDBRichText1->defaultFont = Font(10);
    QRDBRichText1->setDocumentMaker(documentoDoHistorico);

    report::Band& rodape = addBand(BandType::PageFooter, 10.6);
    report::TextElement* quando = rodape.addExpression(
        [](const report::PrintContext& c) { return c.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); },
        {0, 4.2, 0, 0}, Font(12, false, true), QStringLiteral("QRSysData1"));
    quando->placement = Placement::Right;

    setDataSource(row);
}

bool TQRPasta::mostrar(AppContext& ctx, QWidget* parent, const QString& pasta)
{
    TDM1* dm = ctx.dm();
    if (!dm)
        return false;
    // The look-up searches the register for the row whose Pasta matches, ordered by Contador, and
    // leaves its result in QAcao.
    dm->Busca_Campo(QStringLiteral("[Cadastro de Clandestinas]"), QStringLiteral("Pasta"), pasta,
                    QStringLiteral("Contador"));
    // An unopened query means the look-up failed, and no preview is shown. An open query with no
    // row still prints, because printing when empty is on.
    if (!dm->QAcao->isOpen())
        return false;
    // linha is declared before capa, so it outlives the report, and the preview runs while both
    // exist.
    report::DatasetSource linha(dm->QAcao);
    TQRPasta capa(&linha);
    capa.preview(ctx.dialogs(), parent);
    return true;
}

} // namespace ulvex
