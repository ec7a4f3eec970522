/*
 * Lays a copy of a QTextDocument out on pages for printing. The constructor sets the copy's page
 * size to the layout's printable area, converted from millimetres to document units. paintPage
 * then draws one page-sized band of that continuous layout into the printable area's millimetre
 * space.
 */
#include "richtext/TextPrintable.h"

#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPainter>
#include <QTextDocument>

namespace ulvex {

namespace {
// Document units are pixels at 96 per inch.
constexpr qreal kUnitsPerMm = 96.0 / 25.4;
} // namespace

TextPrintable::TextPrintable(const QTextDocument& document, const QString& title, const QPageLayout& layout)
    : m_doc(document.clone()), m_title(title),
      m_layout(layout.isValid() ? layout
                                : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter))
{
    const QRectF area = m_layout.paintRect(QPageLayout::Millimeter);
    // Example: A4 with 20 mm margins leaves 170 × 257 mm, which becomes about 642.5 × 971.3 units.
    m_page = QSizeF(area.width() * kUnitsPerMm, area.height() * kUnitsPerMm);
    m_doc->setPageSize(m_page);
}

TextPrintable::~TextPrintable() = default;

int TextPrintable::pageCount() const
{
    // Reports at least one page, even when the layout reports none.
    return qMax(1, m_doc->pageCount());
}

void TextPrintable::paintPage(QPainter* painter, int page) const
{
    const QRectF area = m_layout.paintRect(QPageLayout::Millimeter);
    // Page n is the band that starts n page heights down the document.
    const QRectF clip(0, page * m_page.height(), m_page.width(), m_page.height());
    painter->save();
    painter->translate(area.topLeft());
    // Scaling turns document units back into millimetres. The next shift then moves the page's
    // band up to the area's top edge.
    painter->scale(1 / kUnitsPerMm, 1 / kUnitsPerMm);
    painter->translate(0, -clip.top());
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(painter, ctx);
    painter->restore();
}

} // namespace ulvex
