#pragma once

// A picture drawn over its whole area (stretched) or scaled to fit with its
// proportions kept. Transparent parts show the parent's background.

#include <QPixmap>
#include <QWidget>

namespace ulvex {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return m_pixmap; }
    // Loads a picture file; false (picture unchanged) when it cannot be read.
    bool load(const QString& fileName);

    // Stretched over the whole area (true) or fitted with its proportions.
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    bool m_stretch = true;
};

} // namespace ulvex
