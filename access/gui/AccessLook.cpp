/*
 * Builds the shared widgets and pictures of the access windows. The layout helpers create a header
 * strip, a button column with fixed-width buttons, a read-only list grid and a save/cancel row,
 * each parented to the given widget and given the object names that callers look for. Pictures are
 * painted at run time with QPainter, mostly onto transparent pixmaps from blank(), using the
 * person, key and lock shapes of the anonymous namespace. buttonColumn and saveCancelRow always
 * write through their out-pointers, so callers must pass valid ones; headerStrip's title pointer
 * may be null. centerOnScreen uses the window's current frame size, which is why the windows call
 * it from showEvent.
 */
#include "access/gui/AccessLook.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ulvex::look {

namespace {

// The transparent fill lets the icons sit on any background; every picture except the banner
// starts from here.
QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// The head is a circle of diameter 7*scale above `at`, and the body is a curved hump closed along
// a base 6*scale below `at`; with scale 1.0 at (10,19) the head's box runs from (6.5,10) to
// (13.5,17) and the base lies at y 25.
void person(QPainter& p, QPointF at, qreal scale, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at + QPointF(-3.5 * scale, -9 * scale), 7 * scale, 7 * scale);
    QPainterPath body;
    body.moveTo(at + QPointF(-7 * scale, 6 * scale));
    body.cubicTo(at + QPointF(-7 * scale, -2 * scale), at + QPointF(7 * scale, -2 * scale),
                 at + QPointF(7 * scale, 6 * scale));
    body.closeSubpath();
    p.drawPath(body);
}

// A ring of radius 5*scale centred on `at` and a shaft reaching 17*scale to its right, with two
// teeth hanging below it: one 4*scale long at the shaft's end and one 3*scale long 4*scale before
// it. The pen width scales as well, so the key keeps its weight at any size.
void key(QPainter& p, QPointF at, qreal scale, const QColor& colour)
{
    p.setPen(QPen(colour, 2.5 * scale, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 5 * scale, 5 * scale);
    const QPointF a = at + QPointF(5 * scale, 0);
    const QPointF b = at + QPointF(17 * scale, 0);
    p.drawLine(a, b);
    p.drawLine(b, b + QPointF(0, 4 * scale));
    p.drawLine(b - QPointF(4 * scale, 0), b + QPointF(-4 * scale, 3 * scale));
}

// The shackle's ellipse is centred on the body's top edge and is 60% of the body's width, so its
// upper half (0 to 180 degrees, in Qt's sixteenths of a degree) rises above the body. The body is
// filled after it, covering the shackle's ends, and the keyhole is a white dot at the body's
// centre.
void lock(QPainter& p, QRectF body, const QColor& colour)
{
    p.setPen(QPen(colour.darker(130), 2.5));
    p.setBrush(Qt::NoBrush);
    const qreal w = body.width() * 0.6;
    p.drawArc(QRectF(body.center().x() - w / 2, body.top() - w / 2 - 2, w, w + 4), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(body.center(), 2, 2);
}

} // namespace

// Every icon is drawn at 28 x 28, the size of the label that headerStrip puts it in.
QPixmap headerIcon(Icon icon)
{
    QPixmap pm = blank(28, 28);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(38, 86, 160);
    switch (icon) {
    case Icon::Users:
        // The back figure is lighter and slightly smaller, and it is drawn first so that the front
        // figure overlaps it.
        person(p, {18, 17}, 0.9, blue.lighter(150));
        person(p, {10, 19}, 1.0, blue);
        break;
    case Icon::Profiles:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 236, 246));
        p.drawRoundedRect(QRectF(2, 4, 24, 20), 3, 3);
        person(p, {14, 17}, 0.85, blue);
        break;
    case Icon::Rights:
        key(p, {7, 14}, 1.0, QColor(190, 140, 20));
        break;
    case Icon::Log: {
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 2.5, 17, 23));
        p.setPen(QPen(blue, 1.5));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(9, 7 + i * 4), QPointF(i % 2 ? 16 : 19, 7 + i * 4));
        break;
    }
    case Icon::Password:
        lock(p, QRectF(7, 13, 14, 12), QColor(190, 140, 20));
        break;
    }
    return pm;
}

// The white palette together with autoFillBackground makes the strip white whatever the window's
// own background is, and the trailing stretch keeps the icon and title at the left. titleLabel
// lets the caller reach the label later to change the title.
QWidget* headerStrip(QWidget* parent, Icon icon, const QString& title, QLabel** titleLabel,
                     const QString& titleName)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("PTop"));
    strip->setFixedHeight(35);
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(pal);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(8);
    auto* pic = new QLabel(strip);
    pic->setObjectName(QStringLiteral("imgTop"));
    pic->setFixedSize(28, 28);
    pic->setPixmap(headerIcon(icon));
    row->addWidget(pic);
    auto* label = new QLabel(title, strip);
    label->setObjectName(titleName);
    QFont f(QStringLiteral("Verdana"), 12);
    f.setBold(true);
    label->setFont(f);
    row->addWidget(label);
    row->addStretch(1);
    if (titleLabel)
        *titleLabel = label;
    return strip;
}

// 97 pixels minus the 8-pixel margins on each side leaves 81 pixels, the width that columnButton
// gives each button.
QWidget* buttonColumn(QWidget* parent, QVBoxLayout** layout)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("PBotoes"));
    column->setFixedWidth(97);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    *layout = v;
    return column;
}

// Turning off autoDefault keeps Enter from pressing whichever column button happens to have focus.
QPushButton* columnButton(QWidget* column, QVBoxLayout* layout, const QString& name,
                          const QString& text)
{
    auto* b = new QPushButton(text, column);
    b->setObjectName(name);
    b->setFixedWidth(81);
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// The column count comes from `titles`. `widths` sets columns from the left, so a shorter list
// leaves the remaining columns at their default width. Rows are 20 pixels high, and since the edit
// triggers are off the grid can only be selected from.
QTableWidget* listGrid(QWidget* parent, const QStringList& titles, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

// The row is returned without a parent, so the caller must add it to a layout. Enter presses save
// because it is the default button, and cancel's autoDefault is off so that focusing it does not
// take Enter over.
QHBoxLayout* saveCancelRow(QWidget* parent, const QString& saveName, const QString& saveText,
                           const QString& cancelName, QPushButton** save, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 6, 14, 0);
    row->addStretch(1);
    auto* s = new QPushButton(saveText, parent);
    s->setObjectName(saveName);
    s->setDefault(true);
    auto* c = new QPushButton(QStringLiteral("Cancelar"), parent);
    c->setObjectName(cancelName);
    c->setAutoDefault(false);
    row->addWidget(s);
    row->addWidget(c);
    *save = s;
    *cancel = c;
    return row;
}

// 0 gives a red disc with a cross and 1 a green disc with a tick; any other value gives a blue
// disc with a tick, so only 0 differs in shape.
QPixmap statePixmap(int state)
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = state == 0 ? QColor(200, 50, 40)
                        : state == 1 ? QColor(40, 150, 60)
                                     : QColor(70, 110, 190);
    p.setPen(QPen(fill.darker(130), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == 0) {
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    } else {
        QPainterPath tick;
        tick.moveTo(4.5, 8.5);
        tick.lineTo(7, 11);
        tick.lineTo(11.5, 5.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    return pm;
}

// The colour index is clamped, so 7 uses red (index 3) and -1 uses the first colour. The shape is
// chosen from the raw level: 2 and above get a triangle with an exclamation mark, lower levels a
// disc with a dot above a bar.
QPixmap levelPixmap(int level)
{
    QPixmap pm = blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor colours[4] = {QColor(120, 160, 120), QColor(60, 110, 190),
                                      QColor(230, 140, 20), QColor(200, 30, 30)};
    const QColor c = colours[qBound(0, level, 3)];
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(c);
    if (level >= 2) {
        QPainterPath tri;
        tri.moveTo(8, 1.5);
        tri.lineTo(14.5, 14);
        tri.lineTo(1.5, 14);
        tri.closeSubpath();
        p.drawPath(tri);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 9.5));
        p.drawPoint(QPointF(8, 12));
    } else {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(8, 4.8));
        p.drawLine(QPointF(8, 7.5), QPointF(8, 11.5));
    }
    return pm;
}

// The pixmap does not start from blank() because the gradient fills all of its 374 x 80 pixels.
QPixmap loginBanner()
{
    QPixmap pm(374, 80);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 374, 80);
    g.setColorAt(0, QColor(24, 58, 112));
    g.setColorAt(1, QColor(70, 130, 190));
    p.fillRect(pm.rect(), g);
    // A mast with its waves.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawLine(QPointF(322, 70), QPointF(334, 18));
    p.drawLine(QPointF(346, 70), QPointF(334, 18));
    p.drawLine(QPointF(326, 52), QPointF(342, 52));
    p.drawLine(QPointF(329, 38), QPointF(339, 38));
    p.setBrush(Qt::NoBrush);
    // Three pairs of arcs around the mast's tip at (334,18), with radii 6, 12 and 18 and alpha
    // 170, 120 and 70, so the outer waves fade. Each pair covers -45 to 45 degrees and 135 to 225
    // degrees, which are the right and left sides of the tip.
    for (int i = 1; i <= 3; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 220 - i * 50), 1.6));
        const qreal r = 6.0 * i;
        p.drawArc(QRectF(334 - r, 18 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
        p.drawArc(QRectF(334 - r, 18 - r, 2 * r, 2 * r), 135 * 16, 90 * 16);
    }
    QFont big(QStringLiteral("Verdana"), 22);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(18, 8, 280, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ulvex"));
    QFont small(QStringLiteral("Verdana"), 9);
    p.setFont(small);
    p.setPen(QColor(220, 232, 248));
    p.drawText(QRectF(20, 46, 290, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Controle de Acesso"));
    return pm;
}

// The key's ring is centred at (14,12) and its shaft ends at x 31, which leaves the right part of
// the 50 x 24 picture empty.
QPixmap loginLeftPicture()
{
    QPixmap pm = blank(50, 24);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    key(p, {14, 12}, 1.0, QColor(190, 140, 20));
    return pm;
}

// The parent's screen is used first so that on several monitors the window opens where its parent
// is; if there is no parent the primary screen is used, and with no screen at all the window is
// left where it is. The full screen geometry is used, not the available area: a 420 x 330 frame on
// a 1920 x 1080 screen at the origin moves to (750,375).
void centerOnScreen(QWidget* window)
{
    QScreen* screen = nullptr;
    if (window->parentWidget())
        screen = window->parentWidget()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + area.width() / 2 - size.width() / 2,
                 area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace ulvex::look
