#pragma once

// Key preview: a window sees every key press meant for one of its controls
// before the control does. The handler returns true to swallow the key.

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ulvex {

class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent* event, QWidget* focus)>;
    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

    // Enter as Tab: Enter moves the focus to the next control, except in
    // multi-line text fields (plain and rich text edits, and any control with
    // the property "multiLine" set), where it keeps its meaning.
    static bool enterAsTab(QWidget* window, QKeyEvent* event, QWidget* focus);
    static bool isMultiLine(const QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};

} // namespace ulvex
