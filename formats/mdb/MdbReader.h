#pragma once

// Access databases (.mdb, Jet 3 and Jet 4) read through mdbtools: the user
// tables, their columns and rows, text in any code page as Unicode, dates
// from the stored day numbers (years before 1900 too).

#include "formats/mdb/TableSource.h"

#include <QByteArray>

#include <memory>

namespace ulvex::mdb {

class MdbReader : public TableSource {
public:
    ~MdbReader() override;

    // Nullptr with `error` when the file is no Access database.
    static std::unique_ptr<MdbReader> open(const QString& path, QString* error);
    // A database held in memory (the bytes are copied).
    static std::unique_ptr<MdbReader> fromData(const QByteArray& data, QString* error);

    // "Jet 3", "Jet 4", ...
    QString version() const;

    QList<SourceTable> tables() override;
    bool readRows(const QString& table, const std::function<bool(const SourceRow&)>& row,
                  QString* error) override;

    // A date of the stored day number (days since 30/12/1899; before it the
    // fraction still counts forward from midnight).
    static QVariant dateOfDayNumber(double days);

private:
    struct Private;
    explicit MdbReader(std::unique_ptr<Private> d);
    static std::unique_ptr<MdbReader> start(std::unique_ptr<Private> d, QString* error);
    std::unique_ptr<Private> d;
};

} // namespace ulvex::mdb
