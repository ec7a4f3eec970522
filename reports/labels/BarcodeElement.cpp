#include "reports/labels/BarcodeElement.h"

#include <QPainter>

namespace ulvex::labels {

BarcodeElement::BarcodeElement() = default;

void BarcodeElement::prepare(const report::PrintContext& ctx, double bandWidth)
{
    // The height comes from the layout; setting it draws the picture again,
    // and so does the text of the row.
    const int height = TBrvQrDbBarCode::mmToPixels(geometry.height());
    if (height != m_barcode.height())
        m_barcode.setHeight(height);
    if (!m_field.isEmpty())
        m_barcode.setTexto(ctx.text(m_field));
    else
        m_barcode.redraw();
    const QSizeF size = m_barcode.picture().isNull() ? QSizeF(0, geometry.height()) : m_barcode.sizeMm();
    place(size, bandWidth);
}

void BarcodeElement::paint(QPainter* painter, const report::PrintContext&, const QRectF&) const
{
    m_barcode.printPicture(painter, QPointF(0, 0));
}

} // namespace ulvex::labels
