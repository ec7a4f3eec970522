#pragma once

// The barcode element as a picture element of the report engine: at each
// printing of its band it takes its text (a field of the row, or whatever
// the band set), draws its picture again and prints it one picture pixel
// per 1/96 inch from its top-left corner, as wide as the drawing made it
// and as high as the layout says, clipped to that.

#include "barcode/TBrvQrDbBarCode.h"
#include "reportengine/Elements.h"

namespace ulvex::labels {

class BarcodeElement : public report::Element {
public:
    BarcodeElement();

    TBrvQrDbBarCode& barcode() { return m_barcode; }
    const TBrvQrDbBarCode& barcode() const { return m_barcode; }
    // The text of each printing comes from this field of the row (the
    // element's data link as a report sees it); empty: the text is set by
    // the band.
    void setField(const QString& field) { m_field = field; }

    void prepare(const report::PrintContext& ctx, double bandWidth) override;
    void paint(QPainter* painter, const report::PrintContext& ctx, const QRectF& part) const override;

private:
    TBrvQrDbBarCode m_barcode;
    QString m_field;
};

} // namespace ulvex::labels
