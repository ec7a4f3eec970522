#pragma once

// A small .xlsx reader: the workbook's sheets from its zip container, their
// cells typed by the shared and inline strings, numbers, booleans (1 or 0),
// and dates recognised from the cell styles' number formats.

#include "formats/sheet/Workbook.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace ulvex::xlsx {

class XlsxReader : public sheet::Workbook {
public:
    ~XlsxReader() override;

    // Opens a workbook; nullptr with `problem` and `detail` when it cannot.
    static std::unique_ptr<XlsxReader> open(const QString& path, sheet::Problem* problem,
                                            QString* detail = nullptr);
    static std::unique_ptr<XlsxReader> fromData(const QByteArray& data, sheet::Problem* problem,
                                                QString* detail = nullptr);

    QStringList sheetNames() const override;
    bool readSheet(int index, sheet::Sheet* out, QString* error,
                   sheet::Problem* problem = nullptr) override;
    sheet::RowsRead readRows(int index, const sheet::RowSink& sink, QString* error,
                             sheet::Problem* problem) override;
    bool date1904() const;

private:
    struct Private;
    explicit XlsxReader(std::unique_ptr<Private> d);
    static std::unique_ptr<XlsxReader> start(std::unique_ptr<Private> d, sheet::Problem* problem,
                                             QString* detail);
    std::unique_ptr<Private> d;
};

// True when an Excel number format shows a date or a time of day.
bool isDateFormat(int numFmtId, const QString& formatCode);

} // namespace ulvex::xlsx
