// Feeds arbitrary bytes to the Access reader (mdbtools on a buffer): the
// catalog, every user table's columns and every row's values.

#include "formats/mdb/MdbReader.h"

#include <cstddef>
#include <cstdint>

using namespace ulvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    auto reader = mdb::MdbReader::fromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (!reader)
        return 0;
    qint64 rows = 0;
    for (const mdb::SourceTable& t : reader->tables())
        reader->readRows(t.name, [&](const mdb::SourceRow&) { return ++rows < 100000; }, &error);
    return 0;
}
