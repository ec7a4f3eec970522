#pragma once

// Writer of Excel workbooks (.xlsx) on libxlsxwriter, in its constant-memory
// mode: rows go to temporary files beside the target as they come, and the
// workbook is zipped into a temporary that finish() renames over the target.
// The cells follow the same rules as the .xls writer (SheetCells.h).

#include "formats/sheet/SheetWriter.h"

#include <memory>

namespace ulvex::xlsx {

class XlsxWriter final : public sheet::SheetWriter {
public:
    explicit XlsxWriter(const QString& path);
    ~XlsxWriter() override; // cancels unless finished

    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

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

} // namespace ulvex::xlsx
