#pragma once

// Opening an office workbook, whichever its format: .xls through freexl,
// .xlsx through our own reader, chosen by the file's content.

#include "formats/sheet/Workbook.h"

#include <QString>

#include <memory>

namespace ulvex {

std::unique_ptr<sheet::Workbook> openWorkbook(const QString& path, sheet::Problem* problem,
                                              QString* detail = nullptr);

// Why a workbook could not be used, in a few words ("a planilha está danificada").
QString problemText(sheet::Problem problem);

} // namespace ulvex
