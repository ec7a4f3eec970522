/*
 * Wraps libzip to read an archive from a file or from bytes in memory, and maps libzip's error
 * codes onto ZipArchive::Error. open and fromData build the Private that owns the zip handle (and,
 * for memory, the bytes it reads), and every later call goes through that handle. The entry reads
 * share two helpers: openZipEntry refuses missing, encrypted or declared-too-large entries before
 * any inflating, and closeEntry turns a failing close into Damaged. Each way of reading counts
 * inflated bytes against maxSize itself. extract writes through the sink version into a QSaveFile.
 */
#include "formats/zip/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <vector>

namespace ulvex::zip {

// Owns the zip handle. For an archive from memory, data holds the bytes zip reads in place, and
// the destructor's body discards the handle before the members, data among them, are destroyed.
struct ZipArchive::Private {
    zip_t* archive = nullptr;
    QString path;    // the file; empty for an archive in memory
    QByteArray data; // the bytes of an archive in memory; zip reads them in place
    ~Private()
    {
        if (archive)
            zip_discard(archive);
    }
};

namespace {

// Any libzip code not listed, such as a consistency failure from ZIP_CHECKCONS, counts as Damaged.
ZipArchive::Error errorOf(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return ZipArchive::Error::NotZip;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return ZipArchive::Error::Unreadable;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return ZipArchive::Error::Encrypted;
    default:
        return ZipArchive::Error::Damaged;
    }
}

void set(ZipArchive::Error* error, ZipArchive::Error value)
{
    if (error)
        *error = value;
}

} // namespace

ZipArchive::ZipArchive(std::unique_ptr<Private> p) : d(std::move(p)) {}

ZipArchive::~ZipArchive() = default;

std::unique_ptr<ZipArchive> ZipArchive::open(const QString& path, Error* error, bool strict)
{
    const QFileInfo info(path);
    // Existence is checked before libzip is called, so a missing path gets Missing and a folder
    // gets Unreadable rather than a libzip code.
    if (!info.exists()) {
        set(error, Error::Missing);
        return nullptr;
    }
    if (!info.isFile()) {
        set(error, Error::Unreadable);
        return nullptr;
    }
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &code);
    if (!z) {
        Error e = errorOf(code);
        // A file that starts as a zip but has no directory was cut short.
        QFile f(path);
        if (e == Error::NotZip && f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04"))
            e = Error::Damaged;
        set(error, e);
        return nullptr;
    }
    auto p = std::make_unique<Private>();
    p->archive = z;
    p->path = path;
    set(error, Error::None);
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(p)));
}

std::unique_ptr<ZipArchive> ZipArchive::fromData(const QByteArray& data, Error* error)
{
    auto p = std::make_unique<Private>();
    p->data = data;
    // detach makes p->data hold a buffer of its own, so the pointer handed to zip below depends
    // only on p, which outlives the archive.
    p->data.detach();
    zip_error_t ze;
    zip_error_init(&ze);
    // The last 0 tells zip not to free the buffer, because Private's data owns it.
    zip_source_t* src = zip_source_buffer_create(p->data.constData(), zip_uint64_t(p->data.size()), 0, &ze);
    if (!src) {
        zip_error_fini(&ze);
        set(error, Error::Damaged);
        return nullptr;
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &ze);
    if (!z) {
        const int code = zip_error_code_zip(&ze);
        // The archive did not take the source, so it is freed here; after a successful open the
        // archive owns the source and zip_discard releases it.
        zip_source_free(src);
        zip_error_fini(&ze);
        Error e = errorOf(code);
        if (e == Error::NotZip && data.startsWith("PK\x03\x04"))
            e = Error::Damaged;
        set(error, e);
        return nullptr;
    }
    zip_error_fini(&ze);
    p->archive = z;
    set(error, Error::None);
    return std::unique_ptr<ZipArchive>(new ZipArchive(std::move(p)));
}

QStringList ZipArchive::entryNames() const
{
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(d->archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_GUESS has libzip guess each name's encoding and hand it over as UTF-8. An
        // entry without a name is skipped, and one ending in '/' is a folder.
        const char* name = zip_get_name(d->archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        if (!s.endsWith(QLatin1Char('/')))
            names.append(s);
    }
    return names;
}

bool ZipArchive::contains(const QString& name) const
{
    // With ZIP_FL_NOCASE, "Docs/A.xml" finds an entry stored as "docs/a.xml"; openZipEntry looks
    // entries up the same way.
    return zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

namespace {

// Opens an entry after the checks that need no inflating; nullptr and
// `error` when it is missing, encrypted or declared too large.
zip_file_t* openZipEntry(zip_t* archive, const QString& name, ZipArchive::Error* error, qint64 maxSize,
                         qint64* declared)
{
    *declared = -1;
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        set(error, ZipArchive::Error::NoEntry);
        return nullptr;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // When the entry cannot be stat'ed, the encryption and size checks are skipped and declared
    // stays -1; the reading loops still enforce maxSize.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) == 0) {
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            set(error, ZipArchive::Error::Encrypted);
            return nullptr;
        }
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxSize)) {
            set(error, ZipArchive::Error::TooLarge);
            return nullptr;
        }
        if (st.valid & ZIP_STAT_SIZE)
            *declared = qint64(st.size);
    }
    zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!f)
        set(error, errorOf(zip_error_code_zip(zip_get_error(archive))));
    return f;
}

// Closes an entry read so far with `ok`; a wrong checksum shows here.
bool closeEntry(zip_file_t* f, bool ok, ZipArchive::Error why, ZipArchive::Error* error)
{
    // A failing close overrides only a successful read, so an earlier reason such as TooLarge is
    // kept; on success `error` is set to None.
    if (zip_fclose(f) != 0 && ok) {
        ok = false;
        why = ZipArchive::Error::Damaged;
    }
    set(error, why);
    return ok;
}

} // namespace

bool ZipArchive::read(const QString& name, const Sink& sink, Error* error, qint64 maxSize) const
{
    qint64 declared = -1;
    zip_file_t* f = openZipEntry(d->archive, name, error, maxSize, &declared);
    if (!f)
        return false;
    // The declared size may lie: read in steps and stop at the bound.
    std::vector<char> buffer(std::size_t(1) << 16);
    qint64 total = 0;
    bool ok = true;
    Error why = Error::None;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            ok = false;
            why = Error::Damaged;
            break;
        }
        if (got == 0)
            break;
        total += got;
        // The bound is checked before the sink sees the piece. With maxSize 100000 and 65536-byte
        // pieces, the second piece brings the total to 131072 and is never handed over.
        if (total > maxSize) {
            ok = false;
            why = Error::TooLarge;
            break;
        }
        // A sink that declines ends the loop with why still None, so the caller gets false with
        // Error::None.
        if (!sink(buffer.data(), qsizetype(got))) {
            ok = false;
            break;
        }
    }
    return closeEntry(f, ok, why, error);
}

ZipArchive::EntryReader::EntryReader(void* file, qint64 declared, qint64 maxSize)
    : m_file(file), m_declared(declared), m_maxSize(maxSize)
{
}

ZipArchive::EntryReader::~EntryReader()
{
    if (m_file)
        zip_fclose(static_cast<zip_file_t*>(m_file));
}

qint64 ZipArchive::EntryReader::read(char* into, qint64 size, Error* error)
{
    // m_file is null once the reader has returned 0 or -1, and the handle is then already closed.
    if (!m_file) {
        set(error, Error::Damaged); // read past its end or its failure
        return -1;
    }
    if (size <= 0)
        return 0;
    auto* f = static_cast<zip_file_t*>(m_file);
    const zip_int64_t got = zip_fread(f, into, zip_uint64_t(size));
    Error why = Error::None;
    // m_total counts every inflated byte, so a read that crosses maxSize returns -1 even though
    // `into` holds its bytes.
    if (got < 0)
        why = Error::Damaged;
    else if ((m_total += got) > m_maxSize)
        why = Error::TooLarge;
    if (got > 0 && why == Error::None) {
        set(error, Error::None);
        return got;
    }
    // m_file is cleared before the close so the destructor does not close the handle a second
    // time.
    m_file = nullptr;
    // A read of 0 is the end of the entry: closing then checks the checksum, giving 0, or -1 with
    // Damaged.
    return closeEntry(f, why == Error::None, why, error) ? 0 : -1;
}

std::unique_ptr<ZipArchive::EntryReader> ZipArchive::openEntry(const QString& name, Error* error,
                                                               qint64 maxSize) const
{
    qint64 declared = -1;
    zip_file_t* f = openZipEntry(d->archive, name, error, maxSize, &declared);
    if (!f)
        return nullptr;
    return std::unique_ptr<EntryReader>(new EntryReader(f, declared, maxSize));
}

bool ZipArchive::read(const QString& name, QByteArray* out, Error* error, qint64 maxSize) const
{
    out->clear();
    qint64 declared = -1;
    zip_file_t* f = openZipEntry(d->archive, name, error, maxSize, &declared);
    if (!f)
        return false;
    // Inflated straight into `out`, in steps: the declared size may lie.
    if (declared > 0)
        out->reserve(qsizetype(declared) + 1);
    const qint64 step = 1 << 16;
    bool ok = true;
    Error why = Error::None;
    for (;;) {
        const qsizetype at = out->size();
        // The loop stops once more than maxSize bytes have come. Each read asks for at most
        // maxSize + 1 - at bytes, so at never exceeds maxSize + 1 and every request is at least
        // one byte.
        if (at > maxSize) {
            ok = false;
            why = Error::TooLarge;
            break;
        }
        // What is reserved first (the declared size and one byte to see the end), then steps.
        const qint64 room = out->capacity() > at ? out->capacity() - at : step;
        // For example, with maxSize 10 and an 11-byte entry of unknown size, room is one step. The
        // read asks for 11 bytes and gets 11, and the next pass stops with TooLarge.
        out->resize(at + qsizetype(std::min<qint64>(room, maxSize + 1 - at)));
        const zip_int64_t got = zip_fread(f, out->data() + at, zip_uint64_t(out->size() - at));
        if (got < 0) {
            ok = false;
            why = Error::Damaged;
            out->resize(at);
            break;
        }
        // The array is cut back to what was inflated, so unused room never shows up as data.
        out->resize(at + qsizetype(got));
        if (got == 0)
            break;
    }
    ok = closeEntry(f, ok, why, error);
    if (!ok)
        out->clear();
    return ok;
}

bool ZipArchive::extract(const QString& name, const QString& destination, Error* error, QString* message,
                         qint64 maxSize) const
{
    const QString archive = d->path;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly)) {
        set(error, Error::WriteFailed);
        if (message)
            *message = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destination, out.errorString());
        return false;
    }
    bool written = true;
    Error e = Error::None;
    const bool ok = read(
        name,
        [&](const char* data, qsizetype size) {
            // written tells a failed write apart from a failed read, since both make read() return
            // false.
            written = out.write(data, size) == size;
            return written;
        },
        &e, maxSize);
    if (ok && out.commit()) {
        set(error, Error::None);
        return true;
    }
    out.cancelWriting();
    // A successful read whose commit failed, or a sink that stopped because a write fell short,
    // counts as a write failure; otherwise the read's own reason is reported.
    if (ok || !written) {
        set(error, Error::WriteFailed);
        if (message)
            *message = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destination, out.errorString());
        return false;
    }
    set(error, e);
    if (message)
        *message = describe(e, archive, name);
    return false;
}

QString ZipArchive::describe(Error error, const QString& archive, const QString& entry)
{
    // The messages are in Portuguese, and WriteFailed names the entry argument rather than the
    // archive.
    switch (error) {
    case Error::None:
        return QString();
    case Error::Missing:
        return QStringLiteral("O arquivo compactado \"%1\" não existe.").arg(archive);
    case Error::Unreadable:
        return QStringLiteral("Não foi possível ler o arquivo compactado \"%1\".").arg(archive);
    case Error::NotZip:
        return QStringLiteral("O arquivo \"%1\" não é um arquivo compactado.").arg(archive);
    case Error::Damaged:
        return QStringLiteral("O arquivo compactado \"%1\" está danificado.").arg(archive);
    case Error::Encrypted:
        return QStringLiteral("O arquivo compactado \"%1\" está protegido por senha.").arg(archive);
    case Error::TooLarge:
        return QStringLiteral("\"%1\" em \"%2\" é grande demais.").arg(entry, archive);
    case Error::NoEntry:
        return QStringLiteral("O arquivo compactado \"%1\" não contém \"%2\".").arg(archive, entry);
    case Error::WriteFailed:
        return QStringLiteral("Não foi possível gravar \"%1\".").arg(entry);
    }
    return QString();
}

} // namespace ulvex::zip
