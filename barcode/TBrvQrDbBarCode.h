#pragma once

// The barcode report element: draws a one-dimensional barcode of `Texto`,
// with an optional caption under it, into its own picture, and prints that
// picture on a report page. Every assignment of a property redraws the
// picture; with a data source and field set, each change of the field's
// value sets `Texto`.

#include "barcode/BarcodePattern.h"
#include "data/module/Dataset.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace ulvex {


class TBrvQrDbBarCode : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Texto READ texto WRITE setTexto)
    Q_PROPERTY(int Tipo READ tipoOrdinal WRITE setTipoOrdinal)
    Q_PROPERTY(int Esquerda READ esquerda WRITE setEsquerda)
    Q_PROPERTY(int Superior READ superior WRITE setSuperior)
    Q_PROPERTY(int Altura READ altura WRITE setAltura)
    Q_PROPERTY(bool Legenda READ legenda WRITE setLegenda)
    Q_PROPERTY(QFont LegendaFont READ legendaFont WRITE setLegendaFont)
    Q_PROPERTY(int LegendaPos READ legendaPos WRITE setLegendaPos)
    Q_PROPERTY(QPen Pen READ pen WRITE setPen)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    // The picture is drawn in screen pixels of a report at 100 % zoom.
    static constexpr double kPixelsPerInch = 96.0;
    static constexpr int kCanvasWidth = 2000;
    static constexpr int kDefaultWidth = 260;
    static constexpr int kDefaultHeight = 75;
    // Guard modules of EAN-13, EAN-8 and UPC-A reach this far below the bars.
    static constexpr int kGuardExtra = 12;

    explicit TBrvQrDbBarCode(QObject* parent = nullptr);
    ~TBrvQrDbBarCode() override;

    QString texto() const { return m_texto; }
    void setTexto(const QString& texto);
    TBarCodeTipo tipo() const { return m_tipo; }
    // Also sets LegendaPos: 2 for EAN-13 and UPC-A, Esquerda otherwise.
    void setTipo(TBarCodeTipo tipo);
    int esquerda() const { return m_esquerda; }
    void setEsquerda(int x);
    int superior() const { return m_superior; }
    void setSuperior(int y);
    int altura() const { return m_altura; }
    void setAltura(int y);
    bool legenda() const { return m_legenda; }
    void setLegenda(bool on);
    QFont legendaFont() const { return m_legendaFont; }
    void setLegendaFont(const QFont& font);
    int legendaPos() const { return m_legendaPos; }
    void setLegendaPos(int x);
    QPen pen() const { return m_pen; }
    void setPen(const QPen& pen);
    // Module width in pixels: the pen's width, at least 1.
    int moduleWidth() const;

    Dataset* dataSource() const { return m_dataSource; }
    void setDataSource(Dataset* dataset);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString& field);

    // The element's size in pixels; the width is recomputed at each drawing.
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setHeight(int height);
    // Millimetres <-> picture pixels.
    static double pixelsToMm(double pixels) { return pixels * 25.4 / kPixelsPerInch; }
    static int mmToPixels(double mm) { return qRound(mm * kPixelsPerInch / 25.4); }
    QSizeF sizeMm() const { return {pixelsToMm(m_width), pixelsToMm(m_height)}; }

    // The picture canvas (2000 wide, the element's height); null while the
    // element is blank.
    const QImage& picture() const { return m_picture; }
    // The picture as printed: clipped to the element's width and height.
    QImage image() const;
    // The pattern of the last drawing.
    const BarcodePattern& pattern() const { return m_pattern; }

    // Draws the picture again from the properties.
    void redraw();
    // Prints the element with its top-left corner at `topLeftMm` on a page
    // painted in millimetres: redraws first, then one picture pixel per
    // 1/96 inch, not stretched, clipped to the element's width and height.
    void print(QPainter* painter, const QPointF& topLeftMm);
    // The same without drawing again: the picture as it was last drawn.
    void printPicture(QPainter* painter, const QPointF& topLeftMm) const;

    int tipoOrdinal() const { return int(m_tipo); }
    void setTipoOrdinal(int tipo);

signals:
    // The picture was drawn again.
    void redrawn();

private:
    // Draws modules and caption in picture pixels.
    void draw(QPainter& painter) const;
    // The caption's font for a painter whose unit is one picture pixel.
    QFont captionFont(const QPainter& painter) const;
    // Left edge of each caption part.
    int captionX(const CaptionPart& part) const;
    void dataChanged();
    void linkDataSource();

    QString m_texto = QStringLiteral("789786260021");
    TBarCodeTipo m_tipo = btCode128A;
    int m_esquerda = 10;
    int m_superior = 10;
    int m_altura = 60;
    bool m_legenda = false;
    QFont m_legendaFont;
    int m_legendaPos = 11;
    QPen m_pen;
    QPointer<Dataset> m_dataSource;
    QString m_dataField;
    QList<QMetaObject::Connection> m_links;
    QString m_lastFieldText;
    bool m_haveFieldText = false;

    int m_width = kDefaultWidth;
    int m_height = kDefaultHeight;
    QImage m_picture;
    BarcodePattern m_pattern;
};

} // namespace ulvex
