#pragma once

// Reading a zip archive (a file or bytes in memory): its entries by name and
// their contents, with a bound on how much an entry may inflate to.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace ulvex::zip {

class ZipArchive {
public:
    enum class Error { None, Missing, Unreadable, NotZip, Damaged, Encrypted, TooLarge, NoEntry };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens an archive; nullptr and `error` when it cannot be read as one.
    static std::unique_ptr<ZipArchive> open(const QString& path, Error* error);
    // An archive held in memory (the bytes are copied).
    static std::unique_ptr<ZipArchive> fromData(const QByteArray& data, Error* error);

    QStringList entryNames() const;
    // True when an entry of that name exists (names compared without regard to case).
    bool contains(const QString& name) const;
    // Reads a whole entry. An entry larger than `maxSize` once inflated is
    // refused with TooLarge.
    bool read(const QString& name, QByteArray* out, Error* error,
              qint64 maxSize = kDefaultMaxEntrySize) const;

    static constexpr qint64 kDefaultMaxEntrySize = qint64(512) * 1024 * 1024;

private:
    struct Private;
    explicit ZipArchive(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace ulvex::zip
