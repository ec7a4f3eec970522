/*
 * Lays out and paints the report elements, measuring text in dots of 1/1200 inch and handing sizes
 * back in millimetres. Each prepare builds the element's layout or document for the current row,
 * sizes the box through place, and records line bottoms in mm. breakBefore uses those line bottoms
 * to cut the element between pages. Paint must come after prepare: it reuses the layout and m_rect
 * made there, scales the painter from mm to dots, and draws only the lines inside the page's part.
 */
#include "reportengine/Elements.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ulvex::report {

namespace {

// Lets a line that ends at y, give or take floating-point rounding, still count as fitting.
constexpr double kEpsilon = 1e-6;

// A paint device of the layout's resolution, for the rich-text documents.
QImage& layoutDevice()
{
    // Built once, on the first call: 1200 dots per inch is about 47.244 dots per mm, which gives
    // 47244 dots per metre, so documents laid out on it measure in layout dots.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = int(std::lround(kDotsPerMm * 1000.0));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

// Line breaks as the text layout takes them.
QString layoutText(QString text)
{
    // QTextLayout breaks lines at U+2028, not at '\n'. "\r\n" is replaced first so that one
    // Windows line break becomes one separator, not two.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// The largest line end not beyond y; 0 when the first line does not fit.
double lastLineEnd(const QList<double>& bottoms, double y)
{
    // Needs ascending bottoms and stops at the first one past y. With bottoms 4, 8, 12: y=10 gives
    // 8, and y=3 gives 0.
    double best = 0;
    for (double b : bottoms) {
        if (b > y + kEpsilon)
            break;
        best = b;
    }
    return best;
}

} // namespace

QFont Font::toQFont() const
{
    QFont f(family);
    // Points become pixels at 1200 per inch: 10 pt is 166.67, which rounds to 167, with a minimum
    // of 1. Without hinting, widths do not depend on the target device.
    f.setPixelSize(std::max(1, int(std::lround(points * 1200.0 / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// ---------------------------------------------------------------- Element

void Element::place(QSizeF size, double bandWidth)
{
    // Distances are in mm. Centered on a 190 mm band with a 50 mm box gives x=70, and Right gives
    // x=140.
    double x = geometry.left();
    if (placement == Placement::Centered)
        x = (bandWidth - size.width()) / 2.0;
    else if (placement == Placement::Right)
        x = bandWidth - size.width();
    m_rect = QRectF(QPointF(x, geometry.top()), size);
}

// ---------------------------------------------------------------- TextElement

TextElement::TextElement() = default;
TextElement::~TextElement() = default;

void TextElement::setText(const QString& text)
{
    // The text is captured by value and returned anew at each prepare.
    m_text = [text](const PrintContext&) { return text; };
}

void TextElement::setField(const QString& field)
{
    m_text = [field](const PrintContext& ctx) { return ctx.text(field); };
}

void TextElement::setExpression(Expression expression)
{
    m_text = std::move(expression);
}

QString TextElement::textFor(const PrintContext& ctx) const
{
    return m_text ? m_text(ctx) : QString();
}

void TextElement::prepare(const PrintContext& ctx, double bandWidth)
{
    const QFont qfont = font.toQFont();
    // A fresh layout replaces the last row's layout on every prepare.
    m_layout = std::make_unique<QTextLayout>(layoutText(textFor(ctx)), qfont);
    QTextOption option;
    // ManualWrap breaks lines only at the separators, which is what the natural-width pass below
    // needs. Only the horizontal alignment bits matter to the layout.
    option.setWrapMode(QTextOption::ManualWrap);
    option.setAlignment(alignment & Qt::AlignHorizontal_Mask);
    m_layout->setTextOption(option);

    // Without a width the box is as wide as its longest line, up to the
    // band's right edge: there it wraps (or is cut when it does not wrap).
    double width = geometry.width() * kDotsPerMm;
    m_capped = false;
    // Auto width: each line is laid out as if it had unlimited width to find the longest one. The
    // result is rounded up, plus one dot of slack.
    if (geometry.width() <= 0) {
        m_layout->beginLayout();
        width = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(1e9);
            width = std::max(width, line.naturalTextWidth());
        }
        m_layout->endLayout();
        width = std::ceil(width) + 1;
        // A Left box may reach from its left edge to the band's end, while Centered and Right
        // boxes may use the whole band. For example, on a 190 mm band, left=150 and 60 mm of text
        // give 40 mm of room, so the box is capped.
        const double room = (placement == Placement::Left ? bandWidth - geometry.left() : bandWidth) * kDotsPerMm;
        if (width > room && room > 0) {
            width = room;
            m_capped = true;
        }
    }
    // Wrapping only applies when there is a real width. An uncapped auto width already fits its
    // longest line.
    if (wordWrap && (geometry.width() > 0 || m_capped)) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
    }
    m_layout->beginLayout();
    double y = 0;
    m_lineBottoms.clear();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        // Text that does not wrap and is longer than a capped width runs past the box; paint clips
        // it.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        m_lineBottoms.append(y / kDotsPerMm);
    }
    m_layout->endLayout();

    const double textHeight = y / kDotsPerMm;
    // The given height, or else the text's height. With grow, the box is never shorter than its
    // text; without grow, extra text is clipped.
    double height = geometry.height() > 0 ? geometry.height() : textHeight;
    if (grow)
        height = std::max(height, textHeight);
    place(QSizeF(width / kDotsPerMm, height), bandWidth);
}

double TextElement::breakBefore(double y) const
{
    return lastLineEnd(m_lineBottoms, y);
}

// The part of the text to draw, in layout dots: lines that only touch it
// are left out.
static QRectF drawnPart(const QRectF& part)
{
    const QRectF dots(part.topLeft() * kDotsPerMm, part.size() * kDotsPerMm);
    // The box is widened sideways without limit so that only the vertical limits apply. It is
    // trimmed by half a dot at the top and bottom so that a line merely touching the part's edge
    // is not drawn on this page.
    return dots.adjusted(-1e6, 0.5, 1e6, -0.5);
}

void TextElement::paint(QPainter* painter, const PrintContext&, const QRectF& part) const
{
    if (!m_layout)
        return;
    painter->save();
    const QRectF box(QPointF(0, 0), m_rect.size());
    if (background.isValid())
        painter->fillRect(box, background);
    // Only an auto-width, growing box that was not capped holds all of its text, so every other
    // box is clipped.
    if (geometry.width() > 0 || !grow || m_capped)
        painter->setClipRect(box, Qt::IntersectClip);
    // The layout is in dots while the painter works in mm.
    painter->scale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm);
    painter->setPen(font.color);
    m_layout->draw(painter, QPointF(0, 0), {}, drawnPart(part));
    painter->restore();
}

// ---------------------------------------------------------------- ShapeElement

void ShapeElement::prepare(const PrintContext&, double bandWidth)
{
    // Shapes keep their geometry as given; an auto (0) size stays 0.
    place(geometry.size(), bandWidth);
}

void ShapeElement::paint(QPainter* painter, const PrintContext&, const QRectF&) const
{
    painter->save();
    // The pen width is in mm because the painter units are mm.
    if (penWidth > 0)
        painter->setPen(QPen(penColor, penWidth));
    else
        painter->setPen(Qt::NoPen);
    painter->setBrush(brush.isValid() ? QBrush(brush) : QBrush(Qt::NoBrush));
    const QRectF box(QPointF(0, 0), m_rect.size());
    switch (shape) {
    case Shape::Rectangle: painter->drawRect(box); break;
    case Shape::Ellipse: painter->drawEllipse(box); break;
    case Shape::HorizontalLine:
        painter->drawLine(QPointF(0, box.height() / 2), QPointF(box.width(), box.height() / 2));
        break;
    case Shape::VerticalLine:
        painter->drawLine(QPointF(box.width() / 2, 0), QPointF(box.width() / 2, box.height()));
        break;
    }
    painter->restore();
}

// ---------------------------------------------------------------- PictureElement

void PictureElement::prepare(const PrintContext& ctx, double bandWidth)
{
    if (m_provider) {
        // A null result keeps the image from before, which is either the fixed one or the last one
        // made.
        QImage made = m_provider(ctx);
        if (!made.isNull())
            m_image = std::move(made);
    }
    QSizeF size = geometry.size();
    // At 96 dpi a pixel is about 0.2646 mm, so a 300-pixel-wide image takes about 79.4 mm. A dpi
    // of 0 or less falls back to 96.
    const double mmPerPixel = 25.4 / (dpi > 0 ? dpi : 96.0);
    if (size.width() <= 0)
        size.setWidth(m_image.width() * mmPerPixel);
    if (size.height() <= 0)
        size.setHeight(m_image.height() * mmPerPixel);
    place(size, bandWidth);
}

void PictureElement::paint(QPainter* painter, const PrintContext&, const QRectF&) const
{
    if (m_image.isNull())
        return;
    painter->save();
    const QRectF box(QPointF(0, 0), m_rect.size());
    painter->setClipRect(box, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, fit != Fit::Actual);
    switch (fit) {
    case Fit::Stretch: painter->drawImage(box, m_image); break;
    case Fit::KeepAspect: {
        // Scaled to fit and centred. A 200×100 image in a 50×50 box is drawn at 50×25, starting
        // 12.5 mm down.
        QSizeF s = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        painter->drawImage(QRectF(QPointF((box.width() - s.width()) / 2, (box.height() - s.height()) / 2), s),
                           m_image);
        break;
    }
    case Fit::Actual: {
        const double mmPerPixel = 25.4 / (dpi > 0 ? dpi : 96.0);
        // The image is not scaled to the box; the clip set above cuts off whatever reaches past
        // it.
        painter->drawImage(QRectF(0, 0, m_image.width() * mmPerPixel, m_image.height() * mmPerPixel), m_image);
        break;
    }
    }
    painter->restore();
}

// ---------------------------------------------------------------- RichTextElement

RichTextElement::RichTextElement() : m_maker(&RichTextElement::plainOrHtml) {}
RichTextElement::~RichTextElement() = default;

void RichTextElement::setText(const QString& text)
{
    m_text = [text](const PrintContext&) { return text; };
}

void RichTextElement::setField(const QString& field)
{
    m_text = [field](const PrintContext& ctx) { return ctx.text(field); };
}

void RichTextElement::plainOrHtml(QTextDocument* document, const QString& text)
{
    // Qt's heuristic decides whether the text is treated as markup.
    if (Qt::mightBeRichText(text))
        document->setHtml(text);
    else
        document->setPlainText(text);
}

void RichTextElement::prepare(const PrintContext& ctx, double bandWidth)
{
    const QString text = m_text ? m_text(ctx) : QString();
    // An auto width runs from the left edge to the band's right edge, whatever the placement.
    const double width = geometry.width() > 0 ? geometry.width() : bandWidth - geometry.left();
    // The document is rebuilt only the first time or when the row's text changes. The width is set
    // again every time, because the band width may differ.
    if (!m_document || text != m_documentText) {
        m_document = std::make_unique<QTextDocument>();
        m_document->documentLayout()->setPaintDevice(&layoutDevice());
        QFont f(defaultFont.family);
        // The size is set in points, and the 1200-dpi layout device turns it into dots.
        f.setPointSizeF(defaultFont.points);
        f.setBold(defaultFont.bold);
        f.setItalic(defaultFont.italic);
        f.setUnderline(defaultFont.underline);
        f.setHintingPreference(QFont::PreferNoHinting);
        m_document->setDefaultFont(f);
        // With no margin, line offsets start at the box's top, as breakBefore expects.
        m_document->setDocumentMargin(0);
        if (m_maker)
            m_maker(m_document.get(), text);
        m_documentText = text;
    }
    m_document->setTextWidth(width * kDotsPerMm);

    // Line ends, for cutting between lines.
    m_lineBottoms.clear();
    QAbstractTextDocumentLayout* layout = m_document->documentLayout();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QRectF br = layout->blockBoundingRect(block);
        const QTextLayout* tl = block.layout();
        for (int i = 0; tl && i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            // Block top, plus the line's offset inside the block, plus its height, converted to
            // mm.
            m_lineBottoms.append((br.top() + line.y() + line.height()) / kDotsPerMm);
        }
    }
    // lastLineEnd relies on ascending bottoms.
    std::sort(m_lineBottoms.begin(), m_lineBottoms.end());

    const double textHeight = m_document->size().height() / kDotsPerMm;
    double height = geometry.height() > 0 ? geometry.height() : textHeight;
    if (grow)
        height = std::max(height, textHeight);
    place(QSizeF(width, height), bandWidth);
}

double RichTextElement::breakBefore(double y) const
{
    return lastLineEnd(m_lineBottoms, y);
}

void RichTextElement::paint(QPainter* painter, const PrintContext&, const QRectF& part) const
{
    if (!m_document)
        return;
    painter->save();
    const QRectF box(QPointF(0, 0), m_rect.size());
    // A rich-text box is always clipped, unlike a TextElement.
    painter->setClipRect(box, Qt::IntersectClip);
    painter->scale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm);
    // The layout draws only the lines inside the context's clip.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = drawnPart(part.intersected(box));
    // Gives the default font's colour to text that sets none.
    context.palette.setColor(QPalette::Text, defaultFont.color);
    m_document->documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace ulvex::report
