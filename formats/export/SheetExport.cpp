/*
 * Streams a header and then rows into a writer chosen by the file extension. Progress is reported
 * every N rows and once more at the end. Every failure or cancellation calls the writer's
 * `cancel`, and only `finish` completes the file.
 */
#include "formats/export/SheetExport.h"

#include "formats/xls/XlsWriter.h"
#include "formats/xlsx/XlsxWriter.h"

namespace ulvex::sheet {

bool isXlsx(const QString& path)
{
    // "Lista.XLSX" gets the .xlsx writer; any other name, "lista.csv" included, gets the .xls
    // writer.
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

std::unique_ptr<SheetWriter> writerFor(const QString& path)
{
    if (isXlsx(path))
        return std::make_unique<xlsx::XlsxWriter>(path);
    return std::make_unique<xls::XlsWriter>(path);
}

ExportResult exportRows(const QString& path, const QStringList& columns, RowSource& rows,
                        const std::function<bool(qint64)>& progress, int progressEvery)
{
    ExportResult result;
    std::unique_ptr<SheetWriter> writer = writerFor(path);
    auto failed = [&](const QString& error) {
        writer->cancel();
        result.outcome = ExportResult::Failed;
        result.error = error;
        return result;
    };
    QVariantList header;
    for (const QString& c : columns)
        header << c;
    if (!writer->open() || !writer->writeRow(header))
        return failed(writer->errorString());
    QVariantList row;
    // Clamped to at least 1 so the modulo below never divides by zero or a negative.
    const int every = qMax(1, progressEvery);
    while (rows.next(&row)) {
        if (!writer->writeRow(row))
            return failed(writer->errorString());
        ++result.rows;
        if (progress && result.rows % every == 0 && !progress(result.rows)) {
            writer->cancel();
            result.outcome = ExportResult::Cancelled;
            return result;
        }
    }
    // `next` returns false both at the end and on an error, so the error string tells the two
    // apart.
    if (!rows.errorString().isEmpty())
        return failed(rows.errorString());
    // A final report gives the exact total: 450 rows with every 200 reports 200, 400 and 450; 400
    // rows reports 400 twice.
    if (progress && !progress(result.rows)) {
        writer->cancel();
        result.outcome = ExportResult::Cancelled;
        return result;
    }
    if (!writer->finish())
        return failed(writer->errorString());
    result.outcome = ExportResult::Written;
    return result;
}

} // namespace ulvex::sheet
