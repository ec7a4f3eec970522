/*
 * Keeps the barcode element's picture in step with its properties: each setter stores its value
 * and calls redraw, which encodes the text into a module pattern, paints runs of modules and the
 * caption parts onto a white canvas kCanvasWidth wide, and narrows m_width to the rightmost module
 * or caption edge. A bound data source feeds setTexto through dataChanged, which skips a value
 * equal to the last one it read. print redraws, then replays draw on a millimetre painter scaled
 * so one picture pixel is 1/96 inch, clipped to the element.
 */
#include "barcode/TBrvQrDbBarCode.h"


#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

namespace ulvex {

TBrvQrDbBarCode::TBrvQrDbBarCode(QObject* parent) : QObject(parent)
{
    m_pen.setWidth(1);
    // Drawing at construction means picture(), pattern() and width() already reflect the default
    // text and type before any property is set.
    redraw();
}

TBrvQrDbBarCode::~TBrvQrDbBarCode() = default;

void TBrvQrDbBarCode::setTexto(const QString& texto)
{
    m_texto = texto;
    redraw();
}

void TBrvQrDbBarCode::setTipo(TBarCodeTipo tipo)
{
    m_tipo = tipo;
    // EAN-13 and UPC-A start the caption at x 2, left of the bars; other types start it at
    // Esquerda. A later setLegendaPos overrides this, so the order in which Tipo and LegendaPos
    // are assigned matters.
    m_legendaPos = tipo == btCodeEAN13 || tipo == btCodeUPCA ? 2 : m_esquerda;
    redraw();
}

void TBrvQrDbBarCode::setTipoOrdinal(int tipo)
{
    // An ordinal outside the enumeration is ignored and the type stays as it was.
    if (tipo >= btCode128A && tipo <= btCodeUPCA)
        setTipo(TBarCodeTipo(tipo));
}

void TBrvQrDbBarCode::setEsquerda(int x)
{
    m_esquerda = x;
    redraw();
}

void TBrvQrDbBarCode::setSuperior(int y)
{
    m_superior = y;
    redraw();
}

void TBrvQrDbBarCode::setAltura(int y)
{
    m_altura = y;
    redraw();
}

void TBrvQrDbBarCode::setLegenda(bool on)
{
    m_legenda = on;
    redraw();
}

void TBrvQrDbBarCode::setLegendaFont(const QFont& font)
{
    m_legendaFont = font;
    redraw();
}

void TBrvQrDbBarCode::setLegendaPos(int x)
{
    m_legendaPos = x;
    redraw();
}

void TBrvQrDbBarCode::setPen(const QPen& pen)
{
    m_pen = pen;
    redraw();
}

int TBrvQrDbBarCode::moduleWidth() const
{
    // A pen width of 0 still gives modules 1 pixel wide.
    return qMax(1, m_pen.width());
}

void TBrvQrDbBarCode::setHeight(int height)
{
    m_height = qMax(1, height);
    redraw();
}

void TBrvQrDbBarCode::setDataSource(Dataset* dataset)
{
    m_dataSource = dataset;
    // No redraw here: linkDataSource ends with dataChanged, which redraws through setTexto only
    // when the field's text can be read and differs.
    linkDataSource();
}

void TBrvQrDbBarCode::setDataField(const QString& field)
{
    m_dataField = field;
    linkDataSource();
    redraw();
}

void TBrvQrDbBarCode::linkDataSource()
{
    // Drops the links to any previous dataset, so an old source no longer sets the text.
    for (const QMetaObject::Connection& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    // Forgetting the last text makes the first readable value from the new binding redraw, even
    // when it equals the old one.
    m_haveFieldText = false;
    Dataset* ds = m_dataSource;
    if (!ds)
        return;
    m_links << connect(ds, &Dataset::opened, this, &TBrvQrDbBarCode::dataChanged)
            << connect(ds, &Dataset::dataReset, this, &TBrvQrDbBarCode::dataChanged)
            << connect(ds, &Dataset::rowChanged, this, &TBrvQrDbBarCode::dataChanged)
            << connect(ds, &Dataset::rowUpdated, this, &TBrvQrDbBarCode::dataChanged)
            << connect(ds, &Dataset::fieldChanged, this, [this](const QString& field) {
                   // Only a change of the bound field, its name compared without regard to case,
                   // reads the value again.
                   if (field.compare(m_dataField, Qt::CaseInsensitive) == 0)
                       dataChanged();
               });
    dataChanged();
}

void TBrvQrDbBarCode::dataChanged()
{
    Dataset* ds = m_dataSource;
    // While the source is closed or lacks the field, the current text stays as it is.
    if (!ds || m_dataField.isEmpty() || !ds->isOpen() || !ds->hasField(m_dataField))
        return;
    const QString text = ds->text(m_dataField);
    // An unchanged value skips setTexto, and so a full redraw, on each row move.
    if (m_haveFieldText && text == m_lastFieldText)
        return;
    m_haveFieldText = true;
    m_lastFieldText = text;
    setTexto(text);
}

QFont TBrvQrDbBarCode::captionFont(const QPainter& painter) const
{
    // Point sizes are turned into pixels at the device's resolution; the
    // painter's unit is a picture pixel, so the size is taken at 96 per inch.
    QFont f = m_legendaFont;
    const QPaintDevice* device = painter.device();
    const int dpi = device ? device->logicalDpiY() : int(kPixelsPerInch);
    // Example: at 192 dpi an 8 pt font becomes 4 pt, which renders 4*192/72 ≈ 10.7 px, the same as
    // 8 pt at 96 dpi. Fonts sized in pixels report no point size and are left as they are.
    if (f.pointSizeF() > 0 && dpi > 0 && dpi != int(kPixelsPerInch))
        f.setPointSizeF(f.pointSizeF() * kPixelsPerInch / dpi);
    return f;
}

int TBrvQrDbBarCode::captionX(const CaptionPart& part) const
{
    const int w = moduleWidth();
    switch (part.anchor) {
    case CaptionPart::AtLegendaPos:
        return m_legendaPos;
    case CaptionPart::AtModule:
        // The module number is 1-based: with Esquerda 10 and module width 2, module 1 starts at x
        // 10 and module 3 at x 14, before the offset.
        return m_esquerda + (part.module - 1) * w + part.offset;
    case CaptionPart::AtEnd:
        // With 95 modules of width 1 from x 10, this is x 105 plus the offset.
        return m_esquerda + int(m_pattern.modules.size()) * w + part.offset;
    }
    return m_legendaPos;
}

void TBrvQrDbBarCode::redraw()
{
    // A blank pattern leaves the width at the full canvas and the picture null, so image() and
    // printPicture produce nothing.
    m_width = kCanvasWidth;
    m_pattern = encodeBarcode(m_tipo, m_texto);
    if (m_pattern.isEmpty()) {
        m_picture = QImage();
        emit redrawn();
        return;
    }
    // The canvas is kept from one drawing to the next while its size holds.
    if (m_picture.size() != QSize(kCanvasWidth, m_height))
        m_picture = QImage(kCanvasWidth, m_height, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    QPainter painter(&m_picture);
    draw(painter);
    // The element ends with the last module, or with the caption when a part
    // of it lies further right (UPC-A's check digit).
    int right = m_esquerda + int(m_pattern.modules.size()) * moduleWidth();
    // The caption is measured with the same font draw used; with the caption off only the modules
    // set the width.
    if (m_legenda) {
        const QFontMetricsF fm(captionFont(painter), &m_picture);
        for (const CaptionPart& part : std::as_const(m_pattern.caption))
            right = qMax(right, captionX(part) + int(std::ceil(fm.horizontalAdvance(part.text))));
    }
    painter.end();
    // Capped at the canvas so image() never copies past the picture's edge.
    m_width = qMin(right, kCanvasWidth);
    emit redrawn();
}

void TBrvQrDbBarCode::draw(QPainter& painter) const
{
    // Runs of like modules (same shade, same reach) are one rectangle.
    const int w = moduleWidth();
    const qsizetype n = m_pattern.modules.size();
    // Example: modules "1101" with no guards give three rectangles of 2, 1 and 1 modules.
    for (qsizetype i = 0; i < n;) {
        const QChar shade = m_pattern.modules.at(i);
        // value() gives false past the end of guard, so modules without a guard entry are drawn as
        // normal bars.
        const bool guard = m_pattern.guard.value(i);
        qsizetype end = i + 1;
        while (end < n && m_pattern.modules.at(end) == shade && m_pattern.guard.value(end) == guard)
            ++end;
        // With Superior 10 and Altura 60, normal bars are 50 high and guard bars 62.
        const int bottom = guard ? m_altura + kGuardExtra : m_altura;
        // A run whose bottom is not below Superior is skipped rather than drawn with zero or
        // negative height.
        if (bottom > m_superior)
            painter.fillRect(QRect(m_esquerda + int(i) * w, m_superior, int(end - i) * w, bottom - m_superior),
                             shade == QLatin1Char('1') ? Qt::black : Qt::white);
        i = end;
    }
    if (!m_legenda)
        return;
    const QFont font = captionFont(painter);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF fm(font, painter.device());
    for (const CaptionPart& part : m_pattern.caption) {
        if (part.text.isEmpty())
            continue;
        // Each part's box is filled white before its text, so the text stays readable where it
        // overlaps guards reaching below Altura.
        const QPointF at(captionX(part), m_altura);
        painter.fillRect(QRectF(at, QSizeF(fm.horizontalAdvance(part.text), fm.height())), Qt::white);
        painter.drawText(at + QPointF(0, fm.ascent()), part.text);
    }
}

QImage TBrvQrDbBarCode::image() const
{
    if (m_picture.isNull())
        return {};
    // Only the element's part of the canvas; the rest of the canvas width is dropped.
    return m_picture.copy(0, 0, m_width, m_height);
}

void TBrvQrDbBarCode::print(QPainter* painter, const QPointF& topLeftMm)
{
    redraw();
    printPicture(painter, topLeftMm);
}

void TBrvQrDbBarCode::printPicture(QPainter* painter, const QPointF& topLeftMm) const
{
    if (m_picture.isNull() || !painter)
        return;
    painter->save();
    painter->translate(topLeftMm);
    // One picture pixel is 25.4/96 ≈ 0.2646 mm, so a 260-pixel element prints about 68.8 mm wide.
    const qreal mmPerPixel = pixelsToMm(1.0);
    painter->scale(mmPerPixel, mmPerPixel);
    const QRect element(0, 0, m_width, m_height);
    // Intersected with any clip the caller has set, so the element paints only where both allow.
    painter->setClipRect(element, Qt::IntersectClip);
    painter->fillRect(element, Qt::white);
    // The image is not blitted: bars and caption are painted again on this painter, and
    // captionFont takes the device's own resolution.
    draw(*painter);
    painter->restore();
}

} // namespace ulvex
