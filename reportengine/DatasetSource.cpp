/*
 * Serves report rows by copying one row at a time out of the dataset by index, leaving the
 * dataset's own current row alone; the row count is read once, at the first seek, and then reused.
 */
#include "reportengine/DatasetSource.h"

#include "data/module/Dataset.h"

namespace ulvex::report {

DatasetSource::DatasetSource(Dataset* dataset) : m_dataset(dataset) {}

bool DatasetSource::seek(qint64 row)
{
    // Cleared first, so a failed seek leaves the source on no row.
    m_onRow = false;
    m_row.clear();
    if (!m_dataset || !m_dataset->isOpen() || row < 0)
        return false;
    if (m_count < 0)
        m_count = m_dataset->recordCount();
    if (row >= m_count)
        return false;
    m_row = m_dataset->rowAt(row);
    m_onRow = true;
    return true;
}

QVariant DatasetSource::value(const QString& field) const
{
    if (!m_onRow)
        return {};
    return m_row.value(m_dataset->fieldIndex(field));
}

QString DatasetSource::text(const QString& field) const
{
    return sql::displayText(value(field));
}

} // namespace ulvex::report
