#pragma once

// The elements of a band: texts (fixed, a data field or computed), shapes,
// pictures and rich text. Positions and sizes are millimetres from the band's
// top-left corner. An element is laid out for each printing of its band
// (`prepare`), which sets its size for that row; then it is painted.

#include "reportengine/DataSource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QTextDocument;
class QTextLayout;

namespace ulvex::report {

// Device-independent layout: text is measured and painted in dots of
// 1/1200 inch, whatever the target's resolution.
constexpr double kDotsPerMm = 1200.0 / 25.4;

// A font in points, as reports give them.
struct Font {
    QString family = QStringLiteral("Arial");
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    Font() = default;
    Font(double pt, bool b = false, bool i = false, QColor c = Qt::black)
        : points(pt), bold(b), italic(i), color(std::move(c))
    {
    }
    // The QFont that measures and paints in layout dots.
    QFont toQFont() const;
};

// Where an element sits across its band.
enum class Placement {
    Left,     // at geometry.left()
    Centered, // centred on the band's width (geometry.left() ignored)
    Right,    // ending at the band's right edge (geometry.left() ignored)
};

class Element {
public:
    virtual ~Element() = default;

    QString name;          // as the report names it ("QRLabel1")
    QRectF geometry;       // mm; a width or height of 0 is "auto"
    Placement placement = Placement::Left;
    bool visible = true;

    // Lays the element out for the band's current row, `bandWidth` wide.
    // Afterwards `rect()` is where it prints.
    virtual void prepare(const PrintContext& ctx, double bandWidth) = 0;
    const QRectF& rect() const { return m_rect; }

    // Whether the element may be cut across two pages, and where: the
    // largest offset from its top, not beyond `y`, at which it may be cut
    // (the end of a line); 0 when no part fits.
    virtual bool splittable() const { return false; }
    virtual double breakBefore(double y) const { return y; }

    // Paints at the painter's origin (the element's top-left), painter units
    // millimetres. `part` is the part of the element on this page (all of
    // it unless the element is cut across pages), in the same units; the
    // painter is clipped to it, and text outside it is not drawn at all.
    virtual void paint(QPainter* painter, const PrintContext& ctx, const QRectF& part) const = 0;

protected:
    // Places a box of `size` as `placement` says.
    void place(QSizeF size, double bandWidth);
    QRectF m_rect;
};

// Text: fixed, a data field, or computed for each printing (page numbers,
// dates). Word-wrapped text grows in height; without a width the box takes
// the text's width, up to the band's right edge.
class TextElement : public Element {
public:
    using Expression = std::function<QString(const PrintContext&)>;

    TextElement();
    ~TextElement() override;

    void setText(const QString& text);          // a fixed text
    void setField(const QString& field);        // a field of the current row
    void setExpression(Expression expression);  // anything else
    QString textFor(const PrintContext& ctx) const;

    Font font;
    Qt::Alignment alignment = Qt::AlignLeft; // of the lines inside the box
    bool wordWrap = false;
    bool grow = true;      // height follows the text; otherwise clipped to geometry
    QColor background;     // invalid: transparent

    void prepare(const PrintContext& ctx, double bandWidth) override;
    bool splittable() const override { return wordWrap && grow; }
    double breakBefore(double y) const override;
    void paint(QPainter* painter, const PrintContext& ctx, const QRectF& part) const override;

private:
    Expression m_text;
    std::unique_ptr<QTextLayout> m_layout;
    bool m_capped = false; // an auto width stopped at the band's edge
    QList<double> m_lineBottoms; // mm from the top, one per line
};

// Rectangles, ellipses and lines filling the element's box.
class ShapeElement : public Element {
public:
    enum class Shape { Rectangle, Ellipse, HorizontalLine, VerticalLine };
    Shape shape = Shape::Rectangle;
    double penWidth = 0.2; // mm; 0: no outline
    QColor penColor = Qt::black;
    QColor brush;          // invalid: not filled

    void prepare(const PrintContext& ctx, double bandWidth) override;
    void paint(QPainter* painter, const PrintContext& ctx, const QRectF& part) const override;
};

// A picture: a fixed one, or one made for each printing (a barcode, a
// picture that depends on the row).
class PictureElement : public Element {
public:
    enum class Fit {
        Stretch,    // fills the box
        KeepAspect, // as large as fits, centred
        Actual,     // one picture pixel per 1/dpi inch from the top-left, clipped to the box
    };
    using Provider = std::function<QImage(const PrintContext&)>;

    void setImage(const QImage& image) { m_image = image; }
    const QImage& image() const { return m_image; }
    // Called at each printing; a null image returned keeps the last one.
    void setProvider(Provider provider) { m_provider = std::move(provider); }

    Fit fit = Fit::Stretch;
    double dpi = 96; // Fit::Actual: screen pixels at 100 % zoom

    void prepare(const PrintContext& ctx, double bandWidth) override;
    void paint(QPainter* painter, const PrintContext& ctx, const QRectF& part) const override;

private:
    QImage m_image;
    Provider m_provider;
};

// Rich text in a box, from a field or a fixed text. The text becomes a
// document through the document maker (by default: HTML when the text
// looks like it, else plain text). The box grows with its text and may
// continue on the next page, cut between lines.
class RichTextElement : public Element {
public:
    // Fills `document` from the stored text.
    using DocumentMaker = std::function<void(QTextDocument* document, const QString& text)>;

    RichTextElement();
    ~RichTextElement() override;

    void setText(const QString& text);
    void setField(const QString& field);
    void setDocumentMaker(DocumentMaker maker) { m_maker = std::move(maker); }
    Font defaultFont;
    bool grow = true;

    void prepare(const PrintContext& ctx, double bandWidth) override;
    bool splittable() const override { return grow; }
    double breakBefore(double y) const override;
    void paint(QPainter* painter, const PrintContext& ctx, const QRectF& part) const override;

    // The default document maker.
    static void plainOrHtml(QTextDocument* document, const QString& text);

private:
    std::function<QString(const PrintContext&)> m_text;
    DocumentMaker m_maker;
    std::unique_ptr<QTextDocument> m_document;
    QString m_documentText;
    QList<double> m_lineBottoms; // mm from the top
};

} // namespace ulvex::report
