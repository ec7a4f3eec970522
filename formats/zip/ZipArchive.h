#pragma once

// Reading a zip archive (a file or bytes in memory): its entries by name,
// their contents whole or in pieces, with a bound on how much an entry may
// inflate to, and an entry extracted to a file (written under a temporary
// name and renamed when complete).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ulvex::zip {

class ZipArchive {
public:
    enum class Error { None, Missing, Unreadable, NotZip, Damaged, Encrypted, TooLarge, NoEntry, WriteFailed };

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens an archive; nullptr and `error` when it cannot be read as one.
    // `strict` also checks that the directory agrees with the entries.
    static std::unique_ptr<ZipArchive> open(const QString& path, Error* error, bool strict = false);
    // An archive held in memory (the bytes are copied).
    static std::unique_ptr<ZipArchive> fromData(const QByteArray& data, Error* error);

    // Names of the file entries, in archive order (folders left out).
    QStringList entryNames() const;
    // True when an entry of that name exists (names compared without regard to case).
    bool contains(const QString& name) const;
    // Reads a whole entry. An entry larger than `maxSize` once inflated is
    // refused with TooLarge.
    bool read(const QString& name, QByteArray* out, Error* error,
              qint64 maxSize = kDefaultMaxEntrySize) const;
    // Reads an entry in pieces, each handed to `sink` as it is inflated; a
    // sink that returns false stops the reading (false, with Error::None).
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    bool read(const QString& name, const Sink& sink, Error* error,
              qint64 maxSize = kDefaultMaxEntrySize) const;
    // An entry read on demand, a piece at a time (while its archive lives).
    class EntryReader {
    public:
        ~EntryReader();
        EntryReader(const EntryReader&) = delete;
        EntryReader& operator=(const EntryReader&) = delete;
        // The entry's size once inflated, as the archive declares it (-1 when
        // it does not; it may lie).
        qint64 declaredSize() const { return m_declared; }
        // Inflates at most `size` bytes into `into`: how many; 0 at the end of
        // the entry (its checksum then checked), -1 on a failure (`error`).
        qint64 read(char* into, qint64 size, Error* error);

    private:
        friend class ZipArchive;
        EntryReader(void* file, qint64 declared, qint64 maxSize);
        void* m_file;
        qint64 m_declared;
        qint64 m_maxSize;
        qint64 m_total = 0;
    };
    // Opens an entry for reading on demand; nullptr and `error` when it is
    // missing, encrypted or declared too large.
    std::unique_ptr<EntryReader> openEntry(const QString& name, Error* error,
                                           qint64 maxSize = kDefaultMaxEntrySize) const;
    // Writes an entry to `destination` (replacing it) through a temporary
    // file in the same folder; nothing is left under either name on failure.
    // `message` gets the reason in words.
    bool extract(const QString& name, const QString& destination, Error* error,
                 QString* message = nullptr, qint64 maxSize = kDefaultMaxEntrySize) const;

    // What went wrong, in words naming the archive (and the entry).
    static QString describe(Error error, const QString& archive, const QString& entry = {});

    static constexpr qint64 kDefaultMaxEntrySize = qint64(512) * 1024 * 1024;

private:
    struct Private;
    explicit ZipArchive(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace ulvex::zip
