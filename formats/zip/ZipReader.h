#pragma once

// A zip archive opened for reading: its entries, an entry's bytes, or an
// entry extracted to a file (written under a temporary name and renamed
// when complete). Errors are texts in Portuguese naming the archive.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct zip;

namespace ulvex::zip {

class ZipReader {
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // The last error; empty when none.
    const QString& error() const { return m_error; }

    // Names of the file entries, in archive order (folders left out).
    QStringList entries() const;
    // An entry's bytes; false when it is missing, damaged or larger than
    // `maxSize` (when maxSize >= 0).
    bool read(const QString& name, QByteArray* out, qint64 maxSize = -1);
    // Writes an entry to `destination` (replacing it) through a temporary
    // file in the same folder; nothing is left under either name on failure.
    bool extract(const QString& name, const QString& destination);

private:
    ::zip* m_zip = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace ulvex::zip
