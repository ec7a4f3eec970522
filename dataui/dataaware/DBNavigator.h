#pragma once

// A dataset navigator: a row of buttons that move through a dataset and
// edit it in place (first, prior, next, last, insert, delete, edit, save,
// cancel, reload), each with its tooltip. Buttons that cannot act in the
// dataset's state are disabled.

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace ulvex {

class Dataset;

class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    QToolButton* button(Button b) const { return m_buttons[b]; }
    // Asked before a row is deleted; false keeps it. Without a check the row is deleted.
    void setDeleteCheck(std::function<bool()> check) { m_deleteCheck = std::move(check); }

    void click(Button b);

signals:
    // A save or deletion the database refused.
    void failed(const QString& message);

private:
    void updateButtons();

    QPointer<Dataset> m_dataset;
    QToolButton* m_buttons[ButtonCount];
    std::function<bool()> m_deleteCheck;
};

} // namespace ulvex
