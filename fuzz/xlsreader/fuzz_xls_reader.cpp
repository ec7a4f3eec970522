// Feeds arbitrary bytes to the .xls reader (freexl takes a file, so the
// bytes go to a memory file first): open, sheet names, every sheet's cells.

#include "formats/xls/XlsReader.h"

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

using namespace ulvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("fuzz-xls", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    sheet::Problem problem = sheet::Problem::None;
    auto wb = xls::XlsReader::open(path, &problem);
    if (!wb)
        return 0;
    const QStringList names = wb->sheetNames();
    for (int i = 0; i < names.size(); ++i) {
        sheet::Sheet s;
        QString error;
        if (wb->readSheet(i, &s, &error))
            for (int r = 0; r < s.rows.size(); ++r)
                for (int c = 0; c < s.rows[r].size(); ++c)
                    (void)s.cell(r, c).toText();
    }
    return 0;
}
