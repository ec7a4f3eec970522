#pragma once

// .xls (Excel 97-2003) reading through freexl: the workbook's sheets and
// their typed cells. freexl reads the file in a child process, so that a
// damaged file that trips it up ends the child and is refused, instead of
// taking the program down.

#include "formats/sheet/Workbook.h"

#include <memory>

namespace ulvex::xls {

class XlsReader : public sheet::Workbook {
public:
    ~XlsReader() override;

    // Opens a workbook; nullptr with `problem` and `detail` when it cannot.
    static std::unique_ptr<XlsReader> open(const QString& path, sheet::Problem* problem,
                                           QString* detail = nullptr);

    QStringList sheetNames() const override;
    bool readSheet(int index, sheet::Sheet* out, QString* error,
                   sheet::Problem* problem = nullptr) override;

private:
    XlsReader() = default;
    QStringList m_names;
    QList<sheet::Sheet> m_sheets;
    QList<sheet::Problem> m_sheetProblems;
};

} // namespace ulvex::xls
