/*
 * Draws the report header picture a single time and hands out copies: a white 1106 by 386 image
 * with the tower emblem from the resources on the left, and the program name with its subtitle on
 * the right.
 */
#include "reports/LogoRelatorio.h"

#include <QFont>
#include <QPainter>

namespace ulvex {

QImage logoRelatorio()
{
    // The static local runs the lambda only on the first call, and later calls return the stored
    // image without drawing again.
    static const QImage logo = [] {
        QImage image(1106, 386, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage torre(QStringLiteral(":/ulvex/reports/torre.png"));
        p.drawImage(QRectF(8, 8, 370, 370), torre);
        p.setPen(QColor(0x1f, 0x5f, 0x66));
        QFont nome(QStringLiteral("Arial"));
        nome.setPixelSize(170);
        nome.setBold(true);
        p.setFont(nome);
        p.drawText(QRectF(400, 20, 700, 210), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ULVEX"));
        QFont linha(QStringLiteral("Arial"));
        linha.setPixelSize(52);
        p.setFont(linha);
        p.drawText(QRectF(404, 230, 700, 140), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Controle de Emissoras\nNão Outorgadas"));
        return image;
    }();
    return logo;
}

} // namespace ulvex
