#pragma once

// A report's rows read from a dataset of the data module. The dataset reads
// its rows from the database in pages and keeps only a few of them, so a
// report over a large list never holds the list whole. The dataset's current
// row does not move.

#include "reportengine/DataSource.h"

#include "sqlengine/Database.h"

namespace ulvex {
class Dataset;
}

namespace ulvex::report {

class DatasetSource : public DataSource {
public:
    // The dataset must be open and outlive the source.
    explicit DatasetSource(Dataset* dataset);

    bool seek(qint64 row) override;
    QVariant value(const QString& field) const override;
    QString text(const QString& field) const override;

private:
    Dataset* m_dataset;
    qint64 m_count = -1;
    sql::Row m_row;
    bool m_onRow = false;
};

} // namespace ulvex::report
