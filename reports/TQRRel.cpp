/*
 * Lays out the list report printed from the list window. It has a page header with the picture,
 * the titles and the print time, a row of column titles, one wrapped line of small text per row,
 * and a page-number footer. Column positions are given in layout units, of which 861 span the
 * width between the margins, and mm turns them into millimetres. QRTitulo is left empty for the
 * caller to fill.
 */
#include "reports/TQRRel.h"

#include "reports/LogoRelatorio.h"

namespace ulvex {

using report::BandType;
using report::Font;
using report::Placement;

double TQRRel::mm(double units)
{
    // 190 is the A4 width of 210 mm less the two 10 mm margins, so 861 units fill the printable
    // width: mm(187) = 187 × 190 / 861 ≈ 41.3, and mm(861) = 190.
    return units * 190.0 / 861.0;
}

TQRRel::TQRRel(report::DataSource* rows) : report::Report(QStringLiteral("Relatório."))
{
    setPaper(QPageSize(QPageSize::A4));
    setMargins(QMarginsF(10, 10, 10, 10));
    setPrintIfEmpty(true);

    report::Band& cabecalho = addBand(BandType::PageHeader, 22);
    cabecalho.printOnFirstPage = true;
    // The 42 by 14.65 box matches the logo's 1106:386 shape, and KeepAspect keeps the picture from
    // stretching.
    cabecalho.addPicture(logoRelatorio(), {0, 1, 42, 14.65}, QStringLiteral("QRImage1"))->fit =
        report::PictureElement::Fit::KeepAspect;
    cabecalho.addText(QStringLiteral("Relatório."), {0, 1}, Font(14), QStringLiteral("QRLabel1"))->placement =
        Placement::Centered;
    // QRTitulo starts empty, and TFormRel sets it to the window title before the preview.
    QRTitulo = cabecalho.addText(QString(), {0, 9}, Font(12, true), QStringLiteral("QRTitulo"));
    QRTitulo->placement = Placement::Centered;
    cabecalho.addText(QStringLiteral("Impresso em:"), {0, 1}, Font(10, true, true), QStringLiteral("QRLabel2"))
        ->placement = Placement::Right;
    cabecalho
        .addExpression([](const report::PrintContext& c) { return c.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); },
                       {0, 6, 0, 0}, Font(10, true), QStringLiteral("QRSysData1"))
        ->placement = Placement::Right;

    // Column titles over their columns; "Frequência" ends where "MHz" does.
    report::Band& colunas = addBand(BandType::ColumnHeader, 6);
    const Font dez(10);
    colunas.addText(QStringLiteral("Emissora"), {mm(0), 1}, dez, QStringLiteral("QRLabel3"));
    colunas.addText(QStringLiteral("Data"), {mm(187), 1}, dez, QStringLiteral("QRLabel4"));
    report::TextElement* frequencia =
        colunas.addField(QString(), {mm(225), 1, mm(325) - mm(225), 0}, dez, QStringLiteral("QRLabel5"));
    frequencia->setText(QStringLiteral("Frequência"));
    frequencia->alignment = Qt::AlignRight;
    colunas.addText(QStringLiteral("Endereço"), {mm(336), 1}, dez, QStringLiteral("QRLabel6"));
    colunas.addText(QStringLiteral("Bairro"), {mm(584), 1}, dez, QStringLiteral("QRLabel7"));
    colunas.addText(QStringLiteral("Cidade"), {mm(720), 1}, dez, QStringLiteral("QRLabel8"));

    report::Band& detalhe = addBand(BandType::Detail, 3.2);
    const Font seis(6);
    auto campo = [&](const QString& field, double left, double width, const char* nome) {
        report::TextElement* e = detalhe.addField(field, {mm(left), 0.3, mm(width), 0}, seis, QString::fromLatin1(nome));
        e->wordWrap = true;
        return e;
    };
    campo(QStringLiteral("Emissora"), 0, 177, "QRDBText1");
    // The general list's rows have no inspection: its date is the opening date.
    report::TextElement* data = campo(QString(), 187, 68, "QRDBText2");
    // Any empty text in "Data de Fiscalização", whether absent or blank, falls back to the opening
    // date.
    data->setExpression([](const report::PrintContext& c) {
        const QString fiscalizacao = c.text(QStringLiteral("Data de Fiscalização"));
        return !fiscalizacao.isEmpty() ? fiscalizacao : c.text(QStringLiteral("Data de Abertura"));
    });
    campo(QStringLiteral("Freq/Canal"), 271, 30, "QRDBText3")->alignment = Qt::AlignRight;
    detalhe.addText(QStringLiteral("MHz"), {mm(304), 0.3}, seis, QStringLiteral("QRLabel9"));
    campo(QStringLiteral("Endereço"), 336, 241, "QRDBText4");
    campo(QStringLiteral("Bairro"), 584, 131, "QRDBText5");
    // Cidade ends at 720 + 139 = 859 units, inside the band's 861.
    campo(QStringLiteral("Cidade"), 720, 139, "QRDBText6");

    report::Band& rodape = addBand(BandType::PageFooter, 8);
    rodape.printOnLastPage = true;
    report::TextElement* numero = rodape.addExpression(
        [](const report::PrintContext& c) { return QString::number(c.page); }, {0, 2, 12, 0}, Font(10, true),
        QStringLiteral("QRSysData2"));
    numero->placement = Placement::Right;
    numero->alignment = Qt::AlignRight;
    report::TextElement* pagina = rodape.addText(QStringLiteral("Página:"), {0, 2}, Font(10, true),
                                                 QStringLiteral("QRLabel10"));
    // The label box is 30 wide and ends 1 before the 12-wide number box at the right edge. With a
    // band 190 wide, the label spans 147 to 177 and the number 178 to 190.
    pagina->geometry = QRectF(bandWidth() - 12 - 1 - 30, 2, 30, 0);
    pagina->alignment = Qt::AlignRight;

    setDataSource(rows);
}

} // namespace ulvex
