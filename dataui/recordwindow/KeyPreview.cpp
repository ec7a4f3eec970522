/*
 * Installs one application-wide event filter per window and hands each key press aimed at that
 * window's controls to a handler exactly once, before the control sees it. The static helpers give
 * the Enter-as-Tab behaviour that a handler can call first.
 */
#include "dataui/recordwindow/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ulvex {

namespace {
// QWidget::focusNextPrevChild is protected; this reaches it for the window.
class FocusMover : public QWidget {
public:
    // Moves the focus forward in the window's tab chain, as Tab would.
    static void next(QWidget* w) { static_cast<FocusMover*>(w)->focusNextPrevChild(true); }
};
} // namespace

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    // The check covers a preview that is destroyed after the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::isMultiLine(const QWidget* w)
{
    // Walks from the control up through its parents but stops at its window, so a focused child of
    // a text edit also counts.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QTextEdit*>(p)
            || p->property("multiLine").toBool())
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

bool KeyPreview::enterAsTab(QWidget* window, QKeyEvent* event, QWidget* focus)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (focus && isMultiLine(focus))
        return false;
    // Enter is swallowed once the focus has moved, so the control never sees it.
    FocusMover::next(window);
    return true;
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !m_handler)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    // The first delivery goes to the focused control; propagation to its
    // parents must not run the handler again.
    QWidget* focus = QApplication::focusWidget();
    // With no focused control, only the delivery to the window itself is handled. Otherwise only
    // the delivery to the focused control is: a key in a line edit inside a group box reaches the
    // handler once, not again for the box and the window.
    if (focus ? widget != focus : widget != m_window)
        return false;
    return m_handler(static_cast<QKeyEvent*>(event), focus);
}

} // namespace ulvex
