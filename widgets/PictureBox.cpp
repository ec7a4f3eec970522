/*
 * A widget that paints one pixmap, either stretched over its whole rectangle or scaled to fit with
 * its aspect ratio kept and centred. It has a translucent background, so the parent shows through
 * transparent parts. `setPixmap` and `load` replace the picture and ask for a new layout and a
 * repaint.
 */
#include "widgets/PictureBox.h"

#include <QImageReader>
#include <QPainter>

namespace ulvex {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void PictureBox::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

bool PictureBox::load(const QString& fileName)
{
    QImageReader reader(fileName);
    // Applies the image's orientation metadata, so rotated photos are drawn upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    return true;
}

void PictureBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

QSize PictureBox::sizeHint() const
{
    // A 32×32 hint when there is no picture. Otherwise the size is in device-independent pixels: a
    // 200×100 pixmap at ratio 2 hints 100×50.
    return m_pixmap.isNull() ? QSize(32, 32) : m_pixmap.deviceIndependentSize().toSize();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_stretch) {
        p.drawPixmap(rect(), m_pixmap);
        return;
    }
    QSize size = m_pixmap.deviceIndependentSize().toSize();
    // Fit mode, e.g. a 200×100 picture in a 150×150 widget scales to 150×75 and is centred, with
    // about 37 pixels empty above and below.
    size.scale(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), size);
    target.moveCenter(rect().center());
    p.drawPixmap(target, m_pixmap);
}

} // namespace ulvex
