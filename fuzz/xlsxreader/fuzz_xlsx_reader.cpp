// Feeds arbitrary bytes to the .xlsx reader as a workbook: the zip layer,
// the package relationships, the shared strings, the styles and every sheet.
// Nothing may crash, hang or read out of bounds; refusals are fine.

#include "formats/xlsx/XlsxReader.h"

#include <cstddef>
#include <cstdint>

using namespace ulvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sheet::Problem problem = sheet::Problem::None;
    auto wb = xlsx::XlsxReader::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &problem);
    if (!wb)
        return 0;
    const QStringList names = wb->sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        sheet::Sheet s;
        QString error;
        if (wb->readSheet(i, &s, &error)) {
            for (int r = 0; r < s.rows.size(); ++r)
                for (int c = 0; c < s.rows[r].size(); ++c)
                    (void)s.cell(r, c).toText();
        }
    }
    return 0;
}
