/*
 * Lays out and paints a banded report, one page at a time. `layoutPage` moves a `Cursor` through
 * the title, detail and summary phases, placing bands between the page header and footer. When
 * room runs out it moves a band to the next column or page, or cuts it. Counting and painting run
 * the same layout, with a null painter when only counting. `pageCount` stores the cursor at each
 * page start so `paintPage` can replay one page, while `paintAll` walks every page in one pass for
 * the PDF and printer targets. Row state is set by `seekRow` and read by `context`, and settings
 * that change layout call `invalidate` to drop the stored page starts.
 */
#include "reportengine/Report.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace ulvex::report {

namespace {

// Tolerance in millimetres for position comparisons, so rounding in element heights does not push
// a band to a new page or leave a sliver.
constexpr double kEpsilon = 1e-6;

// Index into `m_bands`; relies on the six `BandType` enumerators running 0 to 5 in declaration
// order.
int slot(BandType type)
{
    return int(type);
}

} // namespace

// ---------------------------------------------------------------- Band

Band::Band(BandType type, double h) : height(h), m_type(type) {}

TextElement* Band::addText(const QString& text, QPointF pos, const Font& font, const QString& name)
{
    // Zero size leaves the element to size itself when prepared, as the header's auto size rule
    // describes.
    auto e = std::make_unique<TextElement>();
    e->name = name;
    e->geometry = QRectF(pos, QSizeF(0, 0));
    e->font = font;
    e->setText(text);
    return add(std::move(e));
}

TextElement* Band::addField(const QString& field, QRectF box, const Font& font, const QString& name)
{
    auto e = std::make_unique<TextElement>();
    e->name = name;
    e->geometry = box;
    e->font = font;
    e->setField(field);
    return add(std::move(e));
}

TextElement* Band::addExpression(TextElement::Expression expression, QRectF box, const Font& font,
                                 const QString& name)
{
    auto e = std::make_unique<TextElement>();
    e->name = name;
    e->geometry = box;
    e->font = font;
    e->setExpression(std::move(expression));
    return add(std::move(e));
}

PictureElement* Band::addPicture(const QImage& image, QRectF box, const QString& name)
{
    auto e = std::make_unique<PictureElement>();
    e->name = name;
    e->geometry = box;
    e->setImage(image);
    return add(std::move(e));
}

RichTextElement* Band::addRichText(QRectF box, const QString& name)
{
    auto e = std::make_unique<RichTextElement>();
    e->name = name;
    e->geometry = box;
    return add(std::move(e));
}

ShapeElement* Band::addShape(ShapeElement::Shape shape, QRectF box, const QString& name)
{
    auto e = std::make_unique<ShapeElement>();
    e->name = name;
    e->geometry = box;
    e->shape = shape;
    return add(std::move(e));
}

Element* Band::element(const QString& name) const
{
    // Returns the first element with that name, so among duplicate names only the earliest is
    // found.
    for (const auto& e : m_elements) {
        if (e->name == name)
            return e.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- Report

Report::Report(QString title)
    : m_title(std::move(title)), m_pageSize(QPageSize::A4), m_printedAt(QDateTime::currentDateTime())
{
}

Report::~Report() = default;

void Report::setPaper(const QPageSize& size)
{
    m_pageSize = size;
    invalidate();
}

void Report::setPaper(QSizeF millimetres)
{
    // `ExactMatch` keeps the given millimetres instead of snapping to a nearby standard size.
    m_pageSize = QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    invalidate();
}

void Report::setColumns(int columns, double spacing)
{
    // The clamps keep `columnWidth` from dividing by zero and keep spacing from widening the
    // columns.
    m_columns = std::max(1, columns);
    m_columnSpacing = std::max(0.0, spacing);
    invalidate();
}

QSizeF Report::paperSize() const
{
    const QSizeF s = m_pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides, so A4's 210×297 becomes 297×210.
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double Report::bandWidth() const
{
    return paperSize().width() - m_margins.left() - m_margins.right();
}

double Report::columnWidth() const
{
    // Example: band width 190, 2 columns, spacing 5 gives (190 − 5) / 2 = 92.5 mm per column.
    return (bandWidth() - (m_columns - 1) * m_columnSpacing) / m_columns;
}

double Report::bodyHeight() const
{
    return paperSize().height() - m_margins.top() - m_margins.bottom();
}

Band& Report::addBand(BandType type, double height)
{
    // Replacing destroys the previous band of that type, so references returned earlier for it
    // must not be used afterwards.
    m_bands[slot(type)] = std::make_unique<Band>(type, height);
    invalidate();
    return *m_bands[slot(type)];
}

Band* Report::band(BandType type) const
{
    return m_bands[slot(type)].get();
}

void Report::setDataSource(DataSource* source)
{
    // Any owned source is released so the report never holds a source it no longer reads.
    m_ownSource.reset();
    m_source = source;
    invalidate();
}

void Report::setDataSource(std::unique_ptr<DataSource> source)
{
    // Takes ownership; both overloads leave `m_source` as the pointer the layout reads.
    m_ownSource = std::move(source);
    m_source = m_ownSource.get();
    invalidate();
}

void Report::invalidate() const
{
    // Only the stored page starts are dropped; the next `pageCount` recounts from the first row.
    m_pages.reset();
}

QPageLayout Report::pageLayout() const
{
    // Zero margins in full-page mode, because the engine applies `m_margins` itself, so pages are
    // painted in millimetres from the paper's corner.
    QPageLayout layout(m_pageSize, m_orientation, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

bool Report::seekRow(qint64 row) const
{
    // With no source, or when the seek fails (for example past the last row), the report is
    // off-row and the row is recorded as −1.
    m_onRow = m_source && m_source->seek(row);
    m_currentRow = m_onRow ? row : -1;
    return m_onRow;
}

// The page number is 1-based for display, and row and on-row come from the last `seekRow`, so
// callers seek before building a context.
PrintContext Report::context(int page) const
{
    PrintContext ctx;
    ctx.data = m_source;
    ctx.onRow = m_onRow;
    ctx.row = m_currentRow;
    ctx.page = page + 1;
    ctx.printedAt = m_printedAt;
    return ctx;
}

// Starts in the title phase only when a title band exists. With a source, seeking row 0 both tests
// for empty data and positions on the first row. Without a source, `seekRow(-1)` just resets the
// row state to off-row.
Report::Cursor Report::start() const
{
    Cursor c;
    c.phase = band(BandType::Title) ? Cursor::Title : Cursor::Detail;
    c.emptyData = m_source && !seekRow(0);
    if (!m_source)
        seekRow(-1);
    return c;
}

// `beforePrint` runs first so it can change the band or its elements before they are measured.
// Every visible element is prepared for `width`, but only a stretching band takes the lowest
// bottom. Example: height 5 and a wrapped field ending at 12.3 give 12.3.
double Report::prepareBand(Band& band, const PrintContext& ctx, double width) const
{
    if (band.beforePrint)
        band.beforePrint(band, ctx);
    double h = band.height;
    for (const auto& e : band.elements()) {
        if (!e->visible)
            continue;
        e->prepare(ctx, width);
        if (band.stretch)
            h = std::max(h, e->rect().bottom());
    }
    return h;
}

// Lowers the cut from `limit` until no visible element straddles it. A splittable element offers a
// break inside itself; any other pushes the cut up to its top. A lowered cut can make another
// element straddle, so passes repeat until one changes nothing. Example: limit 30, an unsplittable
// element spanning 25–40 gives 25, then one spanning 20–27 gives 20. A result equal to `from`
// means nothing fits before `limit`.
double Report::cutBand(const Band& band, double from, double limit) const
{
    double cut = limit;
    bool changed = true;
    while (changed) {
        changed = false;
        for (const auto& e : band.elements()) {
            if (!e->visible)
                continue;
            const QRectF r = e->rect();
            if (r.top() < cut - kEpsilon && r.bottom() > cut + kEpsilon) {
                const double c = e->splittable() ? r.top() + e->breakBefore(cut - r.top()) : r.top();
                if (c < cut - kEpsilon) {
                    cut = c;
                    changed = true;
                }
            }
        }
    }
    return std::max(cut, from);
}

// Paints the band-local strip from `from` to `to` with `from` mapped to `at.y`. Elements wholly
// outside the strip are skipped.
void Report::paintBand(QPainter* painter, const Band& band, const PrintContext& ctx, QPointF at, double from,
                       double to) const
{
    if (!painter)
        return;
    if (band.background.isValid())
        painter->fillRect(QRectF(at, QSizeF(bandWidth(), to - from)), band.background);
    for (const auto& e : band.elements()) {
        if (!e->visible)
            continue;
        const QRectF r = e->rect();
        if (r.top() >= to - kEpsilon || r.bottom() < from - kEpsilon)
            continue;
        painter->save();
        // The part of the element on this page, from its own top.
        QRectF visible(QPointF(0, 0), r.size());
        // An element crossing the strip's edge is clipped to the strip and receives its visible
        // part in its own coordinates.
        if (r.top() < from - kEpsilon || r.bottom() > to + kEpsilon) {
            visible.setTop(std::max(r.top(), from) - r.top());
            visible.setBottom(std::min(r.bottom(), to) - r.top());
            // The clip is widened by 1000 mm on each side so only the vertical limits cut; drawing
            // that spills sideways past the box still shows.
            painter->setClipRect(QRectF(QPointF(at.x() + r.left() - 1000, at.y() + visible.top() + r.top() - from),
                                        QSizeF(r.width() + 2000, visible.height())),
                                 Qt::IntersectClip);
        }
        // A band resumed at offset 40 draws its 40 mm line at `at.y`.
        painter->translate(at.x() + r.left(), at.y() + r.top() - from);
        e->paint(painter, ctx, visible);
        painter->restore();
    }
}

// With a null painter, `paintBand` draws nothing, but bands are still prepared and rows sought.
// This keeps the heights, and any `beforePrint` or provider effects, the same as in the painted
// run.
Report::Cursor Report::layoutPage(const Cursor& at, QPainter* painter) const
{
    Cursor c = at;
    const QSizeF paper = paperSize();
    const double left = m_margins.left();
    const double top = m_margins.top();
    const double bottom = paper.height() - m_margins.bottom();
    const double width = bandWidth();

    // The row the page starts on, for the bands above the details.
    if (c.phase == Cursor::Detail && m_source)
        seekRow(c.row);
    else if (c.phase == Cursor::Title && m_source)
        seekRow(0);
    else if (c.phase == Cursor::Summary && m_source)
        seekRow(std::max<qint64>(0, c.row - 1));

    double y = top;
    // The page header is skipped on the first page only when `printOnFirstPage` is off.
    if (Band* header = band(BandType::PageHeader); header && (c.page > 0 || header->printOnFirstPage)) {
        const double h = prepareBand(*header, context(c.page), width);
        paintBand(painter, *header, context(c.page), QPointF(left, y), 0, h);
        y += h;
    }
    Band* footer = band(BandType::PageFooter);
    // The footer is prepared here only to reserve its height; it is prepared again at the end with
    // the context of the last row placed.
    const double footerHeight = footer ? prepareBand(*footer, context(c.page), width) : 0;
    const double bodyBottom = bottom - footerHeight;

    // Places what is left of a band at y; true when it is all placed.
    auto put = [&](const Band& b, double h, double x, double regionTop, double* yy, double* offset,
                   const PrintContext& ctx) {
        // Places what is left of band `b` (from `*offset`) at `*yy`, advancing both.
        const double room = bodyBottom - *yy;
        const double rest = h - *offset;
        if (rest <= room + kEpsilon) {
            paintBand(painter, b, ctx, QPointF(x, *yy), *offset, h);
            *yy += rest;
            *offset = 0;
            return true;
        }
        // A whole unsplittable band waits for the next column or page, unless it is already at the
        // region top or is taller than the region; then waiting cannot help and it is cut.
        const bool atTop = *yy <= regionTop + kEpsilon;
        const bool fitsAPage = h <= bodyBottom - regionTop + kEpsilon;
        if (!b.splittable && *offset <= kEpsilon && !atTop && fitsAPage)
            return false; // the whole band goes on
        double cut = cutBand(b, *offset, *offset + room);
        // No clean cut past the offset: the band waits unless it is at the top, where it is cut at
        // the page end regardless of elements.
        if (cut <= *offset + kEpsilon) {
            if (!atTop)
                return false;
            cut = *offset + std::max(room, 0.0); // nothing smaller fits: cut it where the page ends
        }
        paintBand(painter, b, ctx, QPointF(x, *yy), *offset, cut);
        *yy += cut - *offset;
        *offset = cut;
        // The offset is kept so the next column or page resumes mid-band.
        return false;
    };

    auto columnHeader = [&] {
        if (Band* ch = band(BandType::ColumnHeader)) {
            const double h = prepareBand(*ch, context(c.page), width);
            paintBand(painter, *ch, context(c.page), QPointF(left, y), 0, h);
            y += h;
        }
    };

    bool pageFull = false;
    // On the title page the column header comes after the title, so here it is printed only for
    // the other phases.
    if (c.phase != Cursor::Title)
        columnHeader();
    const double contentTop = y;
    double lowest = y;
    while (!pageFull && c.phase != Cursor::Done) {
        switch (c.phase) {
        case Cursor::Title: {
            Band* title = band(BandType::Title);
            const PrintContext ctx = context(c.page);
            const double h = prepareBand(*title, ctx, width);
            // A title that does not finish keeps its phase and offset, so the next page resumes
            // it.
            if (!put(*title, h, left, contentTop, &y, &c.offset, ctx)) {
                pageFull = true;
                break;
            }
            c.phase = Cursor::Detail;
            if (m_source)
                seekRow(0);
            columnHeader();
            lowest = y;
            break;
        }
        case Cursor::Detail: {
            Band* detail = band(BandType::Detail);
            // A source with no rows skips the details. Without a source the detail band prints
            // once, as row 0, since the `c.row > 0` test then ends it.
            if (!detail || (m_source && c.emptyData)) {
                c.phase = Cursor::Summary;
                break;
            }
            const double regionTop = y;
            const double colWidth = columnWidth();
            int column = 0;
            while (true) {
                if (m_source ? !seekRow(c.row) : c.row > 0) {
                    c.phase = Cursor::Summary;
                    break;
                }
                const PrintContext ctx = context(c.page);
                const double h = prepareBand(*detail, ctx, colWidth);
                // Example: column 1 with width 92.5 and spacing 5 starts 97.5 mm right of the left
                // margin.
                const double x = left + column * (colWidth + m_columnSpacing);
                if (put(*detail, h, x, regionTop, &y, &c.offset, ctx)) {
                    lowest = std::max(lowest, y);
                    ++c.row;
                    continue;
                }
                lowest = std::max(lowest, y);
                // A band that did not end moves to the next column at the region top, with any cut
                // carried in `c.offset`; `lowest` tracks the tallest column.
                if (column + 1 < m_columns) {
                    ++column;
                    y = regionTop;
                    continue;
                }
                // All columns are used; the cursor keeps the unfinished row, so the next page
                // starts with it.
                pageFull = true;
                break;
            }
            y = std::max(y, lowest);
            // Steps back to the last row printed, so the summary's context refers to the final
            // detail rather than past the end.
            if (c.phase == Cursor::Summary && m_source)
                seekRow(std::max<qint64>(0, c.row - 1));
            break;
        }
        case Cursor::Summary: {
            Band* summary = band(BandType::Summary);
            if (!summary) {
                c.phase = Cursor::Done;
                break;
            }
            const PrintContext ctx = context(c.page);
            const double h = prepareBand(*summary, ctx, width);
            if (!put(*summary, h, left, contentTop, &y, &c.offset, ctx)) {
                pageFull = true;
                break;
            }
            c.phase = Cursor::Done;
            break;
        }
        case Cursor::Done: break;
        }
    }

    // The footer is skipped on the last page only when `printOnLastPage` is off, and it is
    // anchored to the bottom margin.
    if (footer && (c.phase != Cursor::Done || footer->printOnLastPage)) {
        const PrintContext ctx = context(c.page);
        const double h = prepareBand(*footer, ctx, width);
        paintBand(painter, *footer, ctx, QPointF(left, bottom - h), 0, h);
    }

    // A page that placed nothing would be followed by the same page forever.
    if (c.phase == at.phase && c.row == at.row && std::abs(c.offset - at.offset) <= kEpsilon)
        c.phase = Cursor::Done;
    ++c.page;
    return c;
}

int Report::pageCount() const
{
    // Counts by laying out every page without a painter, storing each page's starting cursor until
    // `invalidate`. `onStart` runs first so state carried between rows starts fresh. With empty
    // data and `m_printIfEmpty` off the list stays empty, giving zero pages.
    if (!m_pages) {
        if (onStart)
            onStart();
        std::vector<Cursor> pages;
        Cursor c = start();
        if (!(c.emptyData && !m_printIfEmpty)) {
            do {
                pages.push_back(c);
                c = layoutPage(c, nullptr);
            } while (c.phase != Cursor::Done);
        }
        m_pages = std::move(pages);
    }
    return int(m_pages->size());
}

void Report::paintPage(QPainter* painter, int page) const
{
    // `pageCount` also builds `m_pages`, which the indexing below needs.
    if (page < 0 || page >= pageCount())
        return;
    // Page 0 reruns `onStart` and `start`, resetting state for a run from the beginning; later
    // pages reuse the state earlier pages left, so row-dependent output matches the count when
    // pages are painted in order.
    if (page == 0 && onStart)
        onStart();
    if (page == 0)
        start();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    layoutPage((*m_pages)[size_t(page)], painter);
    painter->restore();
}

// One pass over the pages, painting only those from `firstPage` to `lastPage` (0-based; a negative
// `lastPage` means all) and calling `newPage` between painted pages. Pages before the range are
// laid out without a painter so the cursor reaches the right row, and the loop stops once past
// `lastPage`.
bool Report::paintAll(QPaintDevice* device, qreal dotsPerMmX, qreal dotsPerMmY, QPointF offset,
                      const std::function<void()>& newPage, int firstPage, int lastPage) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    if (onStart)
        onStart();
    Cursor c = start();
    bool first = true;
    if (!(c.emptyData && !m_printIfEmpty)) {
        do {
            const bool wanted = c.page >= firstPage && (lastPage < 0 || c.page <= lastPage);
            if (wanted) {
                if (!first)
                    newPage();
                first = false;
                painter.save();
                painter.translate(offset);
                // Millimetres become device dots after the offset shift.
                painter.scale(dotsPerMmX, dotsPerMmY);
                c = layoutPage(c, &painter);
                painter.restore();
            } else {
                c = layoutPage(c, nullptr);
            }
        } while (c.phase != Cursor::Done && (lastPage < 0 || c.page <= lastPage));
    }
    return painter.end();
}

bool Report::writePdf(const QString& path, QString* error) const
{
    const QFileInfo info(path);
    // Rejects an empty path, a directory, or a parent directory that does not exist, before the
    // writer creates anything.
    if (path.isEmpty() || info.isDir() || !QFileInfo(info.absolutePath()).isDir()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(m_title);
    writer.setCreator(QStringLiteral("Ulvex"));
    writer.setPageLayout(pageLayout());
    // 1200 dpi gives 1200 / 25.4 ≈ 47.24 dots per millimetre.
    const qreal dotsPerMm = writer.resolution() / 25.4;
    if (!paintAll(&writer, dotsPerMm, dotsPerMm, QPointF(), [&writer] { writer.newPage(); }, 0, -1)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path);
        return false;
    }
    return true;
}

bool Report::print(QPrinter* printer, QString* error) const
{
    printer->setFullPage(true);
    printer->setPageLayout(pageLayout());
    if (printer->docName().isEmpty())
        printer->setDocName(m_title);
    int first = 0;
    int last = -1;
    // The printer's 1-based range becomes 0-based, and a `toPage` below `fromPage` is raised to
    // it. Example: pages 3–5 give first 2, last 4.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage() - 1;
        last = std::max(first, printer->toPage() - 1);
    }
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    // Shifts drawing by the difference between the paper and page rectangle origins, so
    // coordinates start at the paper's corner.
    const QPointF offset = paper.topLeft() - page.topLeft();
    const bool ok = paintAll(printer, printer->logicalDpiX() / 25.4, printer->logicalDpiY() / 25.4, offset,
                             [printer] { printer->newPage(); }, first, last);
    if (!ok && error)
        *error = QStringLiteral("Não foi possível imprimir o relatório.");
    return ok;
}

void Report::preview(DialogService& dialogs, QWidget* parent) const
{
    dialogs.printPreview(parent, *this);
}

bool Report::printWithSetup(DialogService& dialogs, QWidget* parent, PrinterChoice* choice) const
{
    PrinterChoice local;
    // A local choice stands in when the caller passes none, so the dialog service always gets a
    // valid pointer.
    return dialogs.print(parent, *this, choice ? choice : &local);
}

} // namespace ulvex::report
