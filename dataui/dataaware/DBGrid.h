#pragma once

// A list grid over a dataset. The grid's current row is the dataset's
// current row in both directions. Optional odd-row colouring: rows whose
// record number is odd are drawn on 0xC0DCC0, and the focused cell of such
// a row on 0x800000; even rows keep the grid's normal look. A click on a
// column title reports the column's field (the window sorts).

#include "dataui/dataaware/DatasetModel.h"

#include <QStyledItemDelegate>
#include <QTableView>

namespace ulvex {

class RowColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `always`: colour the rows of any view, not only of a DBGrid with colouring on.
    explicit RowColourDelegate(QTableView* view, bool always = false);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Colours of the odd rows, as 0x00BBGGRR values.
    static constexpr qint32 kOddRow = 12639424;   // 0xC0DCC0
    static constexpr qint32 kFocusedCell = 8388608; // 0x800000

private:
    QTableView* m_view;
    bool m_always;
};

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_model->dataset(); }
    void setColumns(const QList<GridColumn>& columns);
    DatasetModel* datasetModel() const { return m_model; }
    void setRowColouring(bool on);
    bool rowColouring() const { return m_colouring; }
    void setReadOnly(bool readOnly);
    // Field of a model column.
    QString fieldAt(int column) const { return m_model->fieldAt(column); }
    // Moves the grid to the dataset's current row.
    void syncFromDataset();

signals:
    // A column title was clicked.
    void titleClicked(const QString& field);
    // A printable character was typed while the grid had the focus.
    void characterTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Column widths as declared, each at least as wide as its title (and as
    // a date, in a date column).
    void applyColumnWidths();
    int minimumColumnWidth(int column) const;
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    DatasetModel* m_model;
    RowColourDelegate* m_delegate;
    bool m_colouring = false;
    bool m_syncing = false;
};

} // namespace ulvex
