#pragma once

// Where a report's rows come from, and what an element sees while it is
// laid out: the current row, the page number and the printing time.

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ulvex::report {

// Rows read one at a time as pages are laid out. A source never has to hold
// more than the row it is on: the engine goes forward row by row and only
// goes back to the first row of a page when that page is painted again.
class DataSource {
public:
    virtual ~DataSource() = default;
    // Moves to the 0-based row; false when there is no such row.
    virtual bool seek(qint64 row) = 0;
    // A field of the current row: null / empty for an unknown field or when
    // the source is on no row.
    virtual QVariant value(const QString& field) const = 0;
    // The field as the program shows it (dates dd/MM/yyyy, ...).
    virtual QString text(const QString& field) const = 0;
};

// What a band and its elements are printed with.
struct PrintContext {
    const DataSource* data = nullptr; // null: a report without data
    bool onRow = false;               // the source is on a row
    qint64 row = -1;                  // 0-based row, -1 when none
    int page = 1;                     // 1-based page number
    QDateTime printedAt;              // the same on every page of a run

    QString text(const QString& field) const
    {
        return data && onRow ? data->text(field) : QString();
    }
    QVariant value(const QString& field) const
    {
        return data && onRow ? data->value(field) : QVariant();
    }
};

} // namespace ulvex::report
