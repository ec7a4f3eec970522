/*
 * Builds the folder-label and free-label reports and checks the rows before printing. labelReport
 * picks one of two fixed layouts by column count and adds one fixed-height detail band. The band
 * holds the year picture, the captions, the data fields and a barcode element fed by `Pasta`.
 * inspectLabels walks the same data source beforehand to collect folders with no city or no
 * readable year, and LabelNotes turns those lists into messages.
 */
#include "reports/labels/LabelReport.h"

#include "reports/labels/BarcodeElement.h"
#include "reports/labels/YearPicture.h"

namespace ulvex::labels {

namespace {

const QString kTitulo = QStringLiteral("Etiquetas Para Identificação de Pasta.");
const QString kTituloLivre = QStringLiteral("Etiquetas Livres.");

// Where the elements of a label go (mm, inside the band).
struct LabelLayout {
    QSizeF paper;
    QMarginsF margins; // left, top, right, bottom
    double columnSpacing;
    QSizeF band;
    QRectF year;
    QPointF lp;
    double lpPoints;
    bool lpBold;
    QPointF pasta;
    QPointF ln;
    QPointF nome;
    QPointF cidadeLabel;
    QPointF cidade;
    double cidadePoints;
    QRectF barcode;
    int barHeight; // Altura, pixels
};

// The printable height is 309 − 1 − 1 = 307 mm; 307 / 25.40 ≈ 12.09, hence 12 labels a sheet.
const LabelLayout kUmaColuna = {
    {110, 309}, {10, 1, 10, 1}, 0, {89.96, 25.40}, {2.12, 0.79, 18.26, 22.49},
    {20.90, 2.65}, 12, true, {46.57, 0.53}, {20.64, 9.26}, {31.75, 9.26},
    {20.90, 12.44}, {31.49, 12.70}, 8, {20.90, 16.14, 36.78, 6.88}, 15,
};

// The printable height is 279 − 21 − 10 = 248 mm; 248 / 33.60 ≈ 7.38, so 7 labels a column. Two
// bands and the 5 mm gap take 2 × 101.86 + 5 = 208.72 mm of the 209 mm width.
const LabelLayout kDuasColunas = {
    {216, 279}, {4, 21, 3, 10}, 5, {101.86, 33.60}, {1.85, 1.06, 18.26, 31.75},
    {20.90, 3.17}, 10, false, {46.30, 1.32}, {20.64, 10.85}, {31.49, 10.58},
    {20.11, 15.61}, {32.81, 15.61}, 10, {20.11, 20.64, 36.78, 11.91}, 33,
};

QImage greys(const QImage& picture)
{
    // The round trip through 8-bit grey drops the colour and returns to RGB32, the format
    // yearPicture draws in.
    return picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

} // namespace

QStringList LabelNotes::messages() const
{
    // A message is added only when its list is non-empty, so a sheet with no problems gives an
    // empty list.
    QStringList out;
    if (!withoutYear.isEmpty())
        out << QStringLiteral("Ocorreu um erro e não foi possvel criar a etiqueta.") + QLatin1Char('\r')
                   + QStringLiteral("Pasta(s) sem a figura do ano: ") + withoutYear.join(QStringLiteral(", "));
    if (!withoutCity.isEmpty())
        out << QStringLiteral("Etiqueta(s) impressa(s) sem a cidade, que não está cadastrada:") + QLatin1Char('\r')
                   + withoutCity.join(QStringLiteral(", "));
    return out;
}

LabelNotes inspectLabels(report::DataSource& rows)
{
    LabelNotes notes;
    // Rows are counted by seeking 0, 1, 2, … until seek fails, so an empty source gives zero
    // labels and no notes. One folder may land in both lists, and a city of only spaces counts as
    // missing.
    for (qint64 row = 0; rows.seek(row); ++row) {
        ++notes.labels;
        const QString pasta = rows.text(QStringLiteral("Pasta"));
        if (rows.text(QStringLiteral("Município")).trimmed().isEmpty())
            notes.withoutCity << pasta;
        if (folderYear(pasta) < 0)
            notes.withoutYear << pasta;
    }
    return notes;
}

QImage labelYearPicture(const QString& pasta, bool colour)
{
    const int year = folderYear(pasta);
    const QImage picture = year < 0 ? noYearPicture() : yearPicture(year);
    return colour ? picture : greys(picture);
}

std::unique_ptr<report::Report> labelReport(report::DataSource* rows, const LabelOptions& options)
{
    // Any column count other than 2 takes the one-column layout and a single column.
    const LabelLayout& l = options.columns == 2 ? kDuasColunas : kUmaColuna;
    auto r = std::make_unique<report::Report>(kTitulo);
    r->setPaper(l.paper);
    r->setMargins(l.margins);
    r->setColumns(options.columns == 2 ? 2 : 1, l.columnSpacing);
    r->setDataSource(rows);

    const bool cor = options.colour;
    const QColor vermelho = cor ? QColor(Qt::red) : QColor(Qt::black);
    const QColor azul = cor ? QColor(0x00, 0x00, 0xFF) : QColor(Qt::black);

    report::Band& band = r->addBand(report::BandType::Detail, l.band.height());
    band.stretch = false;
    band.background = Qt::white;

    // The pictures of the hundred years are made once per report.
    auto anos = std::make_shared<QHash<QString, QImage>>();
    report::PictureElement* ano = band.addPicture(QImage(), l.year, QStringLiteral("Ano_Img"));
    ano->fit = report::PictureElement::Fit::Stretch;
    ano->setProvider([anos, cor](const report::PrintContext& ctx) {
        const QString pasta = ctx.text(QStringLiteral("Pasta"));
        const QString key = pasta.right(2);
        auto it = anos->find(key);
        if (it == anos->end())
            it = anos->insert(key, labelYearPicture(pasta, cor));
        return *it;
    });

    band.addText(QStringLiteral("Pasta:"), l.lp, report::Font(l.lpPoints, l.lpBold, false, vermelho),
                 QStringLiteral("lp"));
    band.addField(QStringLiteral("Pasta"), QRectF(l.pasta, QSizeF()), report::Font(22, true, false, vermelho),
                  QStringLiteral("Pasta"));
    band.addText(QStringLiteral("Nome:"), l.ln, report::Font(9), QStringLiteral("Ln"));
    band.addField(QStringLiteral("Emissora"), QRectF(l.nome, QSizeF()), report::Font(9, true, false, azul),
                  QStringLiteral("Nome"));
    band.addText(QStringLiteral("Cidade:"), l.cidadeLabel, report::Font(l.cidadePoints), QStringLiteral("QRLabel1"));
    band.addField(QStringLiteral("Município"), QRectF(l.cidade, QSizeF()), report::Font(l.cidadePoints),
                  QStringLiteral("QRDBText1"));

    // The barcode is Code 39 of the `Pasta` field with its legend in 8-point MS Sans Serif. The
    // element's height comes from l.barcode, while the bar height in pixels (15 or 33) depends on
    // the layout.
    auto codBar = std::make_unique<BarcodeElement>();
    codBar->name = QStringLiteral("CodBar");
    codBar->geometry = l.barcode;
    codBar->setField(QStringLiteral("Pasta"));
    TBrvQrDbBarCode& bc = codBar->barcode();
    bc.setTipo(btCode39);
    bc.setEsquerda(10);
    bc.setSuperior(0);
    bc.setAltura(l.barHeight);
    bc.setLegenda(true);
    bc.setLegendaPos(10);
    QFont legenda(QStringLiteral("MS Sans Serif"));
    legenda.setPointSize(8);
    bc.setLegendaFont(legenda);
    band.add(std::move(codBar));
    return r;
}

// One column keeps the one-column label paper and stacks the two boxes in a 52.12 mm band. Two
// columns switch to A4 with 10 mm margins and one wide band holding the boxes side by side. No
// data source is set on this report.
std::unique_ptr<report::Report> freeLabelReport(int columns, const QString& first, const QString& second)
{
    auto r = std::make_unique<report::Report>(kTituloLivre);
    QSizeF band(89.96, 52.12);
    QRectF box1(1.06, 1.06, 88.64, 23.81);
    QRectF box2(1.06, 26.46, 88.64, 23.81);
    if (columns == 2) {
        r->setPaper(QPageSize(QPageSize::A4));
        r->setMargins(QMarginsF(10, 10, 10, 10));
        band = QSizeF(189.97, 33.60);
        box1 = QRectF(1.06, 5.29, 88.64, 23.81);
        box2 = QRectF(98.42, 5.29, 88.64, 23.81);
    } else {
        r->setPaper(kUmaColuna.paper);
        r->setMargins(kUmaColuna.margins);
    }
    report::Band& b = r->addBand(report::BandType::Detail, band.height());
    b.stretch = false;
    // Each text is paired with its box and element name so that one loop builds both boxes; the
    // pointers refer to the caller's strings, which outlive the loop.
    const struct {
        const QString* text;
        QRectF box;
        const char* name;
    } boxes[] = {{&first, box1, "QRE_1"}, {&second, box2, "QRE_2"}};
    for (const auto& x : boxes) {
        report::RichTextElement* e = b.addRichText(x.box, QString::fromLatin1(x.name));
        e->defaultFont = report::Font(10);
        e->grow = false;
        e->setText(*x.text);
    }
    return r;
}

} // namespace ulvex::labels
