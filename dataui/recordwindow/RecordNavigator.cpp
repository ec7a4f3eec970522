/*
 * Ties one dialog to a dataset, its panels and its keys. Move buttons call move(), which steps the
 * dataset and then runs the after-move callback. browseLayout and editLayout show, hide, enable
 * and disable the panels. A KeyPreview routes key presses to handleKey before the focused control
 * gets them, and an event filter on the dialog drops Esc and Enter when they reach it. Insert,
 * Delete and Esc do nothing until setKeys has been called.
 */
#include "dataui/recordwindow/RecordNavigator.h"

#include "data/module/Dataset.h"
#include "dataui/recordwindow/KeyPreview.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace ulvex {

RecordNavigator::RecordNavigator(QDialog* window) : QObject(window), m_window(window)
{
    // The preview is parented to the dialog and captures this, which is also a child of the
    // dialog, so both live as long as the window.
    m_preview = new KeyPreview(window, [this](QKeyEvent* e, QWidget* focus) { return handleKey(e, focus); });
    // Esc and Enter that no control took stop at the window.
    window->installEventFilter(this);
}

RecordNavigator::~RecordNavigator() = default;

// ---------------------------------------------------------------- navigation

void RecordNavigator::setDataset(Dataset* dataset)
{
    // Held as a QPointer: once the dataset is destroyed, every move only runs the after-move
    // callback.
    m_dataset = dataset;
}

Dataset* RecordNavigator::dataset() const
{
    return m_dataset;
}

void RecordNavigator::bindMove(QAbstractButton* button, Move move)
{
    // The move is captured by value, so every click of that button performs the same move.
    connect(button, &QAbstractButton::clicked, this, [this, move] { this->move(move); });
}

void RecordNavigator::move(Move move)
{
    if (m_dataset && m_dataset->isOpen()) {
        switch (move) {
        case Move::Prior:
            m_dataset->prior();
            break;
        case Move::First:
            m_dataset->first();
            break;
        case Move::Last:
            m_dataset->last();
            break;
        case Move::Next:
            m_dataset->next();
            break;
        }
    }
    // Runs even without an open dataset, so the window's reaction also happens then.
    if (m_afterMove)
        m_afterMove();
}

// ---------------------------------------------------------------- layouts

void RecordNavigator::browseLayout()
{
    // Each panel is optional, and a null member is skipped.
    if (QWidget* conf = m_panels.confirmation) {
        conf->setEnabled(false);
        conf->hide();
    }
    if (QWidget* data = m_panels.data)
        data->setEnabled(false);
    if (QWidget* nav = m_panels.navigation) {
        nav->setEnabled(true);
        nav->show();
    }
}

void RecordNavigator::editLayout()
{
    if (QWidget* conf = m_panels.confirmation) {
        conf->setEnabled(true);
        conf->show();
    }
    if (QWidget* data = m_panels.data)
        data->setEnabled(true);
    if (QWidget* nav = m_panels.navigation) {
        // The navigation panel is hidden but stays enabled unless navigationOffWhileEditing is
        // set, so its buttons still pass mayPress while editing.
        nav->hide();
        if (m_panels.navigationOffWhileEditing)
            nav->setEnabled(false);
    }
}

// ---------------------------------------------------------------- keys

void RecordNavigator::setKeys(Keys keys)
{
    m_keys = std::move(keys);
    m_hasKeys = true;
}

void RecordNavigator::clearKeys()
{
    // Resetting to a default Keys also drops the callbacks.
    m_keys = Keys();
    m_hasKeys = false;
}

bool RecordNavigator::mayPress(const QAbstractButton* button) const
{
    // Enabled within the window: not disabled by the rights nor by a panel
    // turned off (a hidden panel that stays enabled still counts).
    return button && button->isEnabledTo(m_window);
}

bool RecordNavigator::handleKey(QKeyEvent* event, QWidget* focus)
{
    // Enter as Tab runs before the keys are checked, so a window without keys still has it.
    if (KeyPreview::enterAsTab(m_window, event, focus))
        return true;
    if (!m_hasKeys)
        return false;
    // Insert and Delete are seen by the focused control as well.
    switch (event->key()) {
    case Qt::Key_Insert:
        if (mayPress(m_keys.insert) && m_keys.onInsert)
            m_keys.onInsert();
        // Returning false lets the focused control handle the key too.
        return false;
    case Qt::Key_Delete:
        if (mayPress(m_keys.change) && m_keys.onChange)
            m_keys.onChange();
        return false;
    case Qt::Key_Escape:
        if (m_keys.editing && m_keys.editing->isEnabled()) {
            // WA_ForceDisabled is set only when the button itself was disabled, not when an
            // ancestor was. A cancel button inside the turned-off confirmation panel therefore
            // does not block Esc.
            const bool vetado = m_keys.cancel && m_keys.cancel->testAttribute(Qt::WA_ForceDisabled);
            if (!vetado && m_keys.onCancel)
                m_keys.onCancel();
        } else if (m_keys.onClose) {
            m_keys.onClose();
        }
        // Esc is swallowed in both cases.
        return true;
    default:
        return false;
    }
}

bool RecordNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true stops QDialog's own key handling for these keys.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ulvex
