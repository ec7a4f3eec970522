/*
 * Draws a pixel ruler and keeps three marker widgets in step with the editor's paragraph indents,
 * which are in points. mostrarRecuos turns indents into marker positions and recuosDosMarcadores
 * turns positions back. Both use the same 6-pixel text margin and 2-pixel offsets, so a value
 * round-trips: a first-line indent of 12 points puts FirstInd at x 18, which reads back as 12. The
 * ruler filters the markers' mouse events. A press starts a drag, moves make the marker follow the
 * pointer, and the release writes the indents to the editor and re-syncs from it.
 */
#include "richtext/RichTextRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ulvex {

namespace {

constexpr int kRulerHeight = 26;
constexpr int kMarkerWidth = 9;
constexpr int kMarkerHeight = 8;
// 96 pixels per inch over 72 points per inch: 12 points are 16 pixels.
constexpr qreal kPixelsPerPoint = 4.0 / 3.0;
// About 37.8 pixels per centimetre at 96 pixels per inch.
constexpr qreal kPixelsPerCm = 96 / 2.54;

// A small triangle pointing down (first-line indent) or up (left and right).
class Marker : public QWidget {
public:
    Marker(bool down, const char* name, QWidget* parent) : QWidget(parent), m_down(down)
    {
        setObjectName(QString::fromLatin1(name));
        setFixedSize(kMarkerWidth, kMarkerHeight);
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // One pixel less than the size keeps the outline stroke inside the widget.
        const qreal w = width() - 1;
        const qreal h = height() - 1;
        if (m_down) {
            path.moveTo(0, 0);
            path.lineTo(w, 0);
            path.lineTo(w / 2, h);
        } else {
            path.moveTo(w / 2, 0);
            path.lineTo(w, h);
            path.lineTo(0, h);
        }
        path.closeSubpath();
        p.fillPath(path, palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawPath(path);
    }

private:
    bool m_down;
};

} // namespace

RichTextRuler::RichTextRuler(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kRulerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FirstInd = new Marker(true, "FirstInd", this);
    LeftInd = new Marker(false, "LeftInd", this);
    RightInd = new Marker(false, "RightInd", this);
    FirstInd->move(2, 2);
    LeftInd->move(2, kRulerHeight - kMarkerHeight - 2);
    // width() is not final yet; the first resizeEvent calls sincronizar, which places RightInd
    // from the real width.
    RightInd->move(width() - kMarkerWidth - 6, kRulerHeight - kMarkerHeight - 2);
    for (QWidget* m : {FirstInd, LeftInd, RightInd}) {
        m->installEventFilter(this);
        m->setToolTip(m == FirstInd  ? QStringLiteral("Recuo da primeira linha")
                      : m == LeftInd ? QStringLiteral("Recuo à esquerda")
                                     : QStringLiteral("Recuo à direita"));
    }
}

void RichTextRuler::setEditor(RichTextEdit* editor)
{
    // The old editor's connections are dropped so only the new editor moves the markers.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (m_editor)
        connect(m_editor, &RichTextEdit::attributesChanged, this, &RichTextRuler::sincronizar);
    sincronizar();
}

int RichTextRuler::toPixels(qreal points) const
{
    const qreal px = points * kPixelsPerPoint;
    // Round gives the nearest whole value and Truncate drops the fraction toward zero: 25 pixels
    // are 18.75 points, 19 rounded and 18 truncated.
    return int(m_rounding == Rounding::Round ? std::lround(px) : std::trunc(px));
}

int RichTextRuler::toPoints(qreal pixels) const
{
    const qreal pt = pixels / kPixelsPerPoint;
    return int(m_rounding == Rounding::Round ? std::lround(pt) : std::trunc(pt));
}

void RichTextRuler::mostrarRecuos(const ParagraphIndents& in)
{
    FirstInd->move(toPixels(in.first) + 2, FirstInd->y());
    // LeftInd stands for left plus first: first 12 and left 6 give toPixels(18) = 24, so x is 26.
    LeftInd->move(toPixels(in.left + in.first) + 2, LeftInd->y());
    // RightInd is measured from the right edge: right 0 gives toPixels(6) = 8, so x is width − 14.
    RightInd->move(width() - toPixels(in.right + 6) - 6, RightInd->y());
}

ParagraphIndents RichTextRuler::recuosDosMarcadores() const
{
    // During a drag the half width saved at the press is used; otherwise it is half of 9, which is
    // 4 in integer division.
    const int half = m_dragging ? m_half : kMarkerWidth / 2;
    ParagraphIndents in;
    in.first = toPoints(FirstInd->x() + half - 6);
    // left comes back relative to first, undoing the sum above: x 26 gives toPoints(24) = 18,
    // minus 12 is 6.
    in.left = toPoints(LeftInd->x() + half - 6) - in.first;
    // x = width − 14 gives toPoints(16) = 12, minus 12 is a right indent of 0.
    in.right = toPoints(width() + half - RightInd->x() - 2) - 12;
    return in;
}

void RichTextRuler::sincronizar()
{
    // Skipped while a marker is dragged, so editor changes don't pull the marker away from the
    // pointer.
    if (m_dragging)
        return;
    // With no editor the markers show default-constructed indents.
    mostrarRecuos(m_editor ? m_editor->paragraphIndents() : ParagraphIndents());
}

void RichTextRuler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sincronizar();
}

bool RichTextRuler::eventFilter(QObject* watched, QEvent* event)
{
    auto* marker = qobject_cast<QWidget*>(watched);
    // Events of any object other than the three markers go to the base filter.
    if (marker != FirstInd && marker != LeftInd && marker != RightInd)
        return QWidget::eventFilter(watched, event);
    auto follow = [&](QMouseEvent* me) {
        // The marker's left edge sits half its width left of the pointer. It is clamped to stay
        // inside the ruler, and qMax keeps the upper bound at 0 when the ruler is narrower than a
        // marker.
        const int x = marker->mapToParent(me->position().toPoint()).x() - m_half;
        marker->move(qBound(0, x, qMax(0, width() - marker->width())), marker->y());
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only the left button starts a drag; other presses pass on.
        if (me->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        m_half = marker->width() / 2;
        follow(me);
        // Consuming the press and the moves keeps them from reaching the marker itself.
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            follow(static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            // Read while m_dragging is still true so the saved half width is used. Then the drag
            // ends, the editor gets the indents, and sincronizar moves the markers to what the
            // editor now reports.
            const ParagraphIndents in = recuosDosMarcadores();
            m_dragging = false;
            if (m_editor)
                m_editor->setParagraphIndents(in);
            sincronizar();
            emit indentsChanged(in);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RichTextRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The light band leaves 5 pixels of the window colour above and below.
    const QRect band(0, 5, width(), height() - 10);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.fillRect(band, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(band.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(8);
    p.setFont(f);
    // Half-centimetre ticks from the text's left edge; a number every centimetre.
    const int origin = 6;
    // i = 1 gives a tick at 6 + 18 = 24 and i = 2 the number 1 at 6 + 37 = 43; the loop ends at
    // the first step past the right edge.
    for (int i = 1; origin + i * kPixelsPerCm / 2 < width(); ++i) {
        const int x = origin + int(i * kPixelsPerCm / 2);
        // Even steps are whole centimetres and get their number in a 20-pixel box; odd steps get a
        // short tick at the band's middle.
        if (i % 2 == 0) {
            p.drawText(QRect(x - 10, band.top(), 20, band.height()), Qt::AlignCenter, QString::number(i / 2));
        } else {
            const int mid = band.center().y();
            p.drawLine(x, mid - 2, x, mid + 2);
        }
    }
}

} // namespace ulvex
