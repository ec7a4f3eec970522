#pragma once

// The banded report engine.
//
// A report is a page set-up (paper in millimetres, margins, detail columns)
// and up to six bands: page header, title (once, on the first page), column
// header (on every page, under the page header and the title), detail (once
// per row of the data source; once when the report has no source), summary
// (once, after the last detail) and page footer (at the bottom of every
// page). A band holds elements positioned in millimetres from its top-left
// corner (reportengine/Elements.h). One layout path paints every target:
//
//     report::Report r(QStringLiteral("Relatório"));
//     r.setPaper(QPageSize(QPageSize::A4));          // or setPaper(QSizeF(110, 309)) in mm
//     r.setMargins(QMarginsF(10, 10, 10, 10));
//     r.setColumns(2, 5.0);                          // label sheets: filled column by column
//     report::Band& header = r.addBand(report::BandType::PageHeader, 20);
//     header.addText(QStringLiteral("Relatório."), {0, 2}, report::Font(14))
//           ->placement = report::Placement::Centered;
//     report::Band& detail = r.addBand(report::BandType::Detail, 5);
//     auto* f = detail.addField(QStringLiteral("Emissora"), {0, 0, 40, 0}, report::Font(6));
//     f->wordWrap = true;                            // the band grows with the text
//     report::DatasetSource rows(dm->QRel);          // or any DataSource
//     r.setDataSource(&rows);
//     dialogs.printPreview(parent, r);               // modal preview (Printable)
//     r.print(&printer);                             // a printer set up by the caller
//     r.writePdf(path, &error);                      // a PDF file
//
// Rows are read as pages are laid out: the engine keeps only where each page
// starts (a row number), never the rows. The preview and the printer first
// count the pages (one pass over the rows), then paint them; a PDF file is
// written in one pass.
//
// Bands grow with their elements (word-wrapped text, rich text). A band that
// does not fit in the room left goes to the next column or page; a band
// marked `splittable`, or one taller than a whole page, is cut between
// lines of its text and continues on the next page under the page header.
//
// Per-row work (a barcode, a picture that depends on the row) goes in a
// PictureElement's provider or in a band's `beforePrint`, called each time
// the band is laid out with the context of that printing. The pages are
// laid out in order from the first, once to count them and once to paint
// them, and `onStart` is called before each of those runs, so state carried
// from one row to the next can be reset there.

#include "core/DialogService.h"
#include "reportengine/DataSource.h"
#include "reportengine/Elements.h"

#include <QDateTime>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace ulvex::report {

enum class BandType { PageHeader, Title, ColumnHeader, Detail, Summary, PageFooter };

class Band {
public:
    Band(BandType type, double height);
    BandType type() const { return m_type; }

    double height;                // design height, mm
    bool stretch = true;          // grows to the bottom of its lowest element
    bool splittable = false;      // may be cut across two pages
    bool printOnFirstPage = true; // page header
    bool printOnLastPage = true;  // page footer
    QColor background;            // invalid: none
    // Called each time the band is laid out, before its elements.
    std::function<void(Band& band, const PrintContext& ctx)> beforePrint;

    // Elements, painted in the order added. The band owns them.
    template <typename E> E* add(std::unique_ptr<E> element)
    {
        E* raw = element.get();
        m_elements.push_back(std::move(element));
        return raw;
    }
    // A fixed text at `pos` (mm), as wide as it is (auto size).
    TextElement* addText(const QString& text, QPointF pos, const Font& font, const QString& name = {});
    // A field of the current row; `box` width / height 0 is auto.
    TextElement* addField(const QString& field, QRectF box, const Font& font, const QString& name = {});
    // A text computed at each printing.
    TextElement* addExpression(TextElement::Expression expression, QRectF box, const Font& font,
                               const QString& name = {});
    PictureElement* addPicture(const QImage& image, QRectF box, const QString& name = {});
    RichTextElement* addRichText(QRectF box, const QString& name = {});
    ShapeElement* addShape(ShapeElement::Shape shape, QRectF box, const QString& name = {});

    // By name; null when absent.
    Element* element(const QString& name) const;
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

private:
    BandType m_type;
    std::vector<std::unique_ptr<Element>> m_elements;
};

class Report : public Printable {
public:
    explicit Report(QString title = {});
    ~Report() override;

    void setTitle(const QString& title) { m_title = title; }

    // Paper: a standard size, or a custom one in millimetres (width × length
    // as the paper is fed, portrait).
    void setPaper(const QPageSize& size);
    void setPaper(QSizeF millimetres);
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    void setMargins(const QMarginsF& millimetres) { m_margins = millimetres; }
    // Detail columns and the room between them (mm).
    void setColumns(int columns, double spacing = 0);
    int columns() const { return m_columns; }

    // Millimetres of the paper as printed, and of the bands.
    QSizeF paperSize() const;
    double bandWidth() const;   // page width less the margins
    double columnWidth() const; // the detail band's width
    double bodyHeight() const;  // page height less the margins

    // One band of each type; adding a type again replaces it.
    Band& addBand(BandType type, double height);
    Band* band(BandType type) const;

    // Rows of the detail band (not owned; null: no data). The source is read
    // from its first row each time the report is laid out.
    void setDataSource(DataSource* source);
    void setDataSource(std::unique_ptr<DataSource> source);
    DataSource* dataSource() const { return m_source; }
    // With a source and no row: pages are printed all the same (default), or none.
    void setPrintIfEmpty(bool on) { m_printIfEmpty = on; }
    // The time printed in dates (default: when the report was made).
    void setPrintedAt(const QDateTime& when) { m_printedAt = when; }
    const QDateTime& printedAt() const { return m_printedAt; }
    // Called before each run over the pages.
    std::function<void()> onStart;

    // Targets. Both return false with a message (in `error`) on failure.
    bool writePdf(const QString& path, QString* error = nullptr) const;
    // Prints on a printer the caller has set up (its page range is kept).
    bool print(QPrinter* printer, QString* error = nullptr) const;
    // The modal print preview and the printer set-up of the dialog service.
    void preview(DialogService& dialogs, QWidget* parent) const;
    bool printWithSetup(DialogService& dialogs, QWidget* parent, PrinterChoice* choice = nullptr) const;

    // Printable: page count (counted once, on first need) and pages, painted
    // in millimetres from the paper's corner.
    QString title() const override { return m_title; }
    QPageLayout pageLayout() const override;
    int pageCount() const override;
    void paintPage(QPainter* painter, int page) const override;
    // Forgets the counted pages (after the data changed).
    void invalidate() const;

private:
    // Where a page starts.
    struct Cursor {
        enum Phase { Title, Detail, Summary, Done } phase = Title;
        qint64 row = 0;    // next detail row
        double offset = 0; // mm of the current band already printed on earlier pages
        int page = 0;      // 0-based
        bool emptyData = false;
    };
    Cursor start() const;
    // Lays out (and with a painter paints) the page at `at`; returns where the
    // next page starts.
    Cursor layoutPage(const Cursor& at, QPainter* painter) const;
    // Lays a band out for a printing; returns its height (mm).
    double prepareBand(Band& band, const PrintContext& ctx, double width) const;
    // Where a band may be cut at or before `limit`, past `from` (mm, band-local).
    double cutBand(const Band& band, double from, double limit) const;
    void paintBand(QPainter* painter, const Band& band, const PrintContext& ctx, QPointF at, double from,
                   double to) const;
    bool paintAll(QPaintDevice* device, qreal dotsPerMmX, qreal dotsPerMmY, QPointF offset,
                  const std::function<void()>& newPage, int firstPage, int lastPage) const;
    PrintContext context(int page) const;
    bool seekRow(qint64 row) const;

    QString m_title;
    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    int m_columns = 1;
    double m_columnSpacing = 0;
    std::unique_ptr<Band> m_bands[6];
    DataSource* m_source = nullptr;
    std::unique_ptr<DataSource> m_ownSource;
    bool m_printIfEmpty = true;
    QDateTime m_printedAt;

    mutable std::optional<std::vector<Cursor>> m_pages;
    mutable qint64 m_currentRow = -1;
    mutable bool m_onRow = false;
};

} // namespace ulvex::report
