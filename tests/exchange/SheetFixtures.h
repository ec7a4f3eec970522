#pragma once

// Sheets for the import tests: written to a workbook by libxlsxwriter and
// read back through the readers, as the import window reads them.

#include "exchange/core/Workbooks.h"
#include "formats/xls/XlsWriter.h"
#include "tests/exchange/WorkbookWriter.h"

#include <QTemporaryDir>

namespace ulvex::test {

// Rows of the inspected-entities sheets, in the table's column order
// (without the key); with `extra`, one more column at the end that is no
// column of the table (the destinations that leave the last column out).
inline QVariantList entityHeadings(bool extra = false)
{
    QVariantList h{QStringLiteral("Data"), QStringLiteral("NOME DA ENTIDADE"), QStringLiteral("CPF_CNPJ DA ENTIDADE"),
                   QStringLiteral("ENDEREÇO"), QStringLiteral("CIDADE"), QStringLiteral("FREQUÊNCIA"),
                   QStringLiteral("OBSERVAÇÃO")};
    if (extra)
        h.append(QStringLiteral("Conferido"));
    return h;
}

inline QVariantList entity(const QVariant& date, const QString& name, const QVariant& frequency,
                           const QString& observacao = {}, bool extra = false)
{
    QVariantList r{date, name, QStringLiteral("123"), QStringLiteral("Rua A, 1"), QStringLiteral("Recife"), frequency,
                   observacao.isEmpty() ? QVariant() : QVariant(observacao)};
    if (extra)
        r.append(QStringLiteral("x"));
    return r;
}

// A workbook of our own .xls writer.
inline bool writeXls(const QString& path, const QList<SheetSpec>& sheets)
{
    xls::XlsWriter w(path);
    if (!w.open())
        return false;
    for (const SheetSpec& s : sheets) {
        if (!w.addSheet(s.first))
            return false;
        for (const QVariantList& row : s.second)
            if (!w.writeRow(row))
                return false;
    }
    return w.finish();
}

// Writes the rows as sheet "Plan1" of a new workbook in `dir` (.xls by our
// writer when the name ends so, else .xlsx by libxlsxwriter) and reads it back.
inline bool loadSheet(const QTemporaryDir& dir, const SheetRows& rows, sheet::Sheet* out,
                      const QString& fileName = QStringLiteral("planilha.xlsx"))
{
    const QString file = dir.filePath(fileName);
    const QList<SheetSpec> sheets{{QStringLiteral("Plan1"), rows}};
    if (!(fileName.endsWith(QLatin1String(".xls")) ? writeXls(file, sheets) : writeXlsx(file, sheets)))
        return false;
    sheet::Problem problem = sheet::Problem::None;
    auto wb = openWorkbook(file, &problem);
    return wb && wb->readSheet(0, out, nullptr);
}

} // namespace ulvex::test
