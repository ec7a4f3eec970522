/*
 * Opens an archive with libzip's consistency check on and reads its entries by exact name, keeping
 * the last failure in m_error as a Portuguese message. When the open fails, m_zip stays null and
 * every later call returns an empty list or false. read trusts the declared size: it sizes the
 * buffer to it and reports the entry as damaged when fewer bytes come. extract goes through read,
 * so the whole entry is held in memory before being written.
 */
#include "formats/zip/ZipReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

namespace ulvex::zip {

ZipReader::ZipReader(const QString& path) : m_path(path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    // libzip's own text for the code is appended after the archive name.
    if (!m_zip) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        m_error = QStringLiteral("Não foi possível abrir o arquivo compactado \"%1\": %2")
                      .arg(path, QString::fromLocal8Bit(zip_error_strerror(&err)));
        zip_error_fini(&err);
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

QStringList ZipReader::entries() const
{
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            continue;
        const QString s = QString::fromUtf8(name);
        if (!s.endsWith(QLatin1Char('/')))
            names.append(s);
    }
    return names;
}

bool ZipReader::read(const QString& name, QByteArray* out, qint64 maxSize)
{
    out->clear();
    if (!m_zip)
        return false;
    const QByteArray key = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // With flags 0 the name must match exactly, case included, and an entry whose size is not
    // known counts as missing.
    if (zip_stat(m_zip, key.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        m_error = QStringLiteral("O arquivo compactado \"%1\" não contém \"%2\".").arg(m_path, name);
        return false;
    }
    if (maxSize >= 0 && st.size > zip_uint64_t(maxSize)) {
        m_error = QStringLiteral("\"%1\" em \"%2\" é grande demais.").arg(name, m_path);
        return false;
    }
    zip_file_t* f = zip_fopen(m_zip, key.constData(), 0);
    if (!f) {
        m_error = QStringLiteral("Não foi possível ler \"%1\" em \"%2\".").arg(name, m_path);
        return false;
    }
    out->resize(qsizetype(st.size));
    zip_int64_t done = 0;
    // Reads until the declared size is reached; a read of 0 or an error leaves done short, which
    // is reported as damage.
    while (done < zip_int64_t(st.size)) {
        const zip_int64_t got = zip_fread(f, out->data() + done, st.size - zip_uint64_t(done));
        if (got <= 0)
            break;
        done += got;
    }
    zip_fclose(f);
    if (done != zip_int64_t(st.size)) {
        out->clear();
        m_error = QStringLiteral("O arquivo compactado \"%1\" está danificado.").arg(m_path);
        return false;
    }
    return true;
}

bool ZipReader::extract(const QString& name, const QString& destination)
{
    QByteArray bytes;
    if (!read(name, &bytes))
        return false;
    QSaveFile out(destination);
    // commit renames the temporary file over destination only when every write succeeded.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_error = QStringLiteral("Não foi possível gravar \"%1\": %2").arg(destination, out.errorString());
        return false;
    }
    return true;
}

} // namespace ulvex::zip
