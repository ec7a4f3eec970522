#pragma once

// A table model over a dataset: one row per record, read on demand through
// the dataset's page cache, so a list over a large table costs only the
// rows on screen.

#include "data/module/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace ulvex {

struct GridColumn {
    QString field;
    QString title;   // empty: the field's name
    int width = -1;  // pixels; -1: the grid's default
    bool visible = true;
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    // Columns shown, in order. Empty: every field of the dataset.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // The columns in use (the declared ones, or one per field).
    QList<GridColumn> effectiveColumns() const;
    QString fieldAt(int column) const;
    int columnOf(const QString& field) const;
    // Cells may be typed into (the row is posted by the dataset's rules).
    void setEditable(bool editable) { m_editable = editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows are being inserted, removed or read again.
    bool changingRows() const { return m_changing; }

private:
    void reset();
    void rebuildColumns();

    QPointer<Dataset> m_dataset;
    QList<GridColumn> m_columns;
    QList<GridColumn> m_effective;
    QList<int> m_fieldIndex; // dataset column of each model column
    int m_rows = 0;
    bool m_changing = false; // between a dataset's "about to" and its "done"
    bool m_editable = false;
};

} // namespace ulvex
