/*
 * Presents a dataset as a flat table model. Row count and columns are cached, and each cell is
 * read on demand through valueAt. The dataset's row signals become Qt's begin/end insert and
 * remove calls, and m_changing stays true from the "about to" signal to the "done" signal so views
 * can tell these moves apart. reset() rebuilds the effective columns and the row count. setData
 * moves the dataset to the edited row, puts it into edit and writes the text.
 */
#include "dataui/dataaware/DatasetModel.h"

namespace ulvex {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset* dataset)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::dataReset, this, &DatasetModel::reset);
        connect(dataset, &Dataset::rowUpdated, this, [this](qint64 row) {
            // Updates outside the cached row range are ignored; a valid one refreshes every column
            // of that row.
            if (row >= 0 && row < m_rows)
                emit dataChanged(index(int(row), 0), index(int(row), columnCount() - 1));
        });
        connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](qint64 row) {
            // The position is clamped to the range 0 to m_rows, so row 10 in a 5-row model inserts
            // at 5.
            const int r = int(qBound(qint64(0), row, qint64(m_rows)));
            m_changing = true;
            beginInsertRows({}, r, r);
        });
        connect(dataset, &Dataset::rowInserted, this, [this](qint64) {
            // A "done" with no matching "about to" is ignored, so m_rows only grows in begin/end
            // pairs.
            if (!m_changing)
                return;
            ++m_rows;
            endInsertRows();
            m_changing = false;
        });
        connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](qint64 row) {
            // An out-of-range removal is never begun, and m_changing stays false, so the matching
            // rowRemoved is skipped too.
            if (row < 0 || row >= m_rows)
                return;
            m_changing = true;
            beginRemoveRows({}, int(row), int(row));
        });
        connect(dataset, &Dataset::rowRemoved, this, [this](qint64) {
            if (!m_changing)
                return;
            --m_rows;
            endRemoveRows();
            m_changing = false;
        });
    }
    // Resets even for a null dataset, which gives zero rows and only the declared columns.
    reset();
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    reset();
}

QList<GridColumn> DatasetModel::effectiveColumns() const
{
    return m_effective;
}

void DatasetModel::rebuildColumns()
{
    m_effective.clear();
    m_fieldIndex.clear();
    // Declared columns take precedence; otherwise each field gets a column with no title, the
    // default width and visibility on.
    if (!m_columns.isEmpty()) {
        m_effective = m_columns;
    } else if (m_dataset) {
        for (const QString& f : m_dataset->fieldNames())
            m_effective.append(GridColumn{f, QString(), -1, true});
    }
    // m_fieldIndex runs parallel to m_effective. A field the dataset lacks, or having no dataset,
    // gives -1, which data() shows as empty.
    for (const GridColumn& c : m_effective)
        m_fieldIndex << (m_dataset ? m_dataset->fieldIndex(c.field) : -1);
}

void DatasetModel::reset()
{
    // m_changing also covers a reset, so DBGrid ignores the current-cell moves the view makes
    // during it.
    m_changing = true;
    beginResetModel();
    rebuildColumns();
    // Qt row counts are int, so a larger record count is capped at INT_MAX.
    m_rows = (m_dataset && m_dataset->isOpen())
                 ? int(qMin<qint64>(m_dataset->recordCount(), std::numeric_limits<int>::max()))
                 : 0;
    endResetModel();
    m_changing = false;
}

QString DatasetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_effective.size() ? m_effective.at(column).field : QString();
}

int DatasetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_effective.size(); ++i) {
        // Field names are matched without regard to case, through case folding.
        if (m_effective.at(i).field.toCaseFolded() == field.toCaseFolded())
            return i;
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || index.column() >= m_fieldIndex.size())
        return {};
    // The edit role returns the same display text, so an editor starts from the formatted value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const int field = m_fieldIndex.at(index.column());
    if (field < 0)
        return {};
    return sql::displayText(m_dataset->valueAt(index.row(), field));
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The vertical header numbers rows from 1, which matches recNo.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_effective.size())
        return {};
    const GridColumn& c = m_effective.at(section);
    // An empty title falls back to the field's name.
    return c.title.isEmpty() ? c.field : c.title;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_editable || role != Qt::EditRole || !m_dataset || !index.isValid())
        return false;
    // The dataset is moved to the edited row first; if the move fails, nothing is written.
    if (m_dataset->recNo() != index.row() + 1 && !m_dataset->setRecNo(index.row() + 1))
        return false;
    // Only a browsing dataset is put into edit; in Edit or Insert the value is written directly.
    if (m_dataset->state() == DatasetState::Browse && !m_dataset->edit())
        return false;
    // The value goes in as text, so the dataset's setText does the conversion to the field's type.
    return m_dataset->setText(fieldAt(index.column()), value.toString());
}

} // namespace ulvex
