#pragma once

// Writer of Excel 97-2003 workbooks (.xls): BIFF8 records in an OLE2
// compound file, one "Workbook" stream.
//
// Rows are streamed: the cell records and the shared strings go to two
// temporary files beside the target while rows come in, and finish()
// assembles the workbook into a third temporary that is renamed over the
// target. Memory holds one block of 32 rows, the column widths and a bounded
// table of short repeated strings, whatever the number of rows.
//
// A sheet holds 65,536 rows. A row beyond that starts a continuation sheet
// ("Plan1 (2)", ...) whose first row repeats the first row of the full one,
// so a header stays on every sheet.
//
//     XlsWriter w("/tmp/entidades.xls");
//     if (!w.open()) ... w.errorString()
//     w.writeRow({"Código", "Data", "NOME"});
//     w.writeRow({1, QDate(2007, 5, 12), "RÁDIO SÃO JOÃO"});
//     if (!w.finish()) ... w.errorString()

#include "formats/sheet/SheetWriter.h"

#include <memory>

namespace ulvex::xls {

class XlsWriter final : public sheet::SheetWriter {
public:
    explicit XlsWriter(const QString& path);
    ~XlsWriter() override; // cancels unless finished

    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;

    bool open() override;
    bool addSheet(const QString& name = {}) override;
    bool writeRow(const QVariantList& cells) override;
    bool finish() override;
    void cancel() override;
    QString errorString() const override;
    QString path() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ulvex::xls
