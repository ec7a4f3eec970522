/*
 * Reads Access databases through mdbtools, from a file path or from a private copy of bytes in
 * memory. `start` reads the catalog once and records each user table with its columns' names,
 * types and text widths. `readRows` looks a table up again by name and fetches its rows. It
 * decodes each column's bytes straight from the current page buffer into QVariants and hands each
 * row to a callback until the rows run out, the callback returns false or a text is too long.
 * `Private` owns the handle and the buffer it may point into.
 */
#include "formats/mdb/MdbReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstring>

#include <mdbtools.h>

namespace ulvex::mdb {

namespace {

// Memo texts longer than this many bytes (in UTF-8) are refused rather than cut.
constexpr size_t kBindSize = size_t(4) << 20;

// Maps mdbtools column type codes to the reader's types; any code not listed becomes Other.
SourceType typeOf(int t)
{
    switch (t) {
    case MDB_BOOL:
        return SourceType::Boolean;
    case MDB_BYTE:
        return SourceType::Byte;
    case MDB_INT:
        return SourceType::Integer;
    case MDB_LONGINT:
        return SourceType::LongInteger;
    case MDB_MONEY:
        return SourceType::Currency;
    case MDB_FLOAT:
        return SourceType::Single;
    case MDB_DOUBLE:
        return SourceType::Double;
    case MDB_DATETIME:
        return SourceType::DateTime;
    case MDB_BINARY:
        return SourceType::Binary;
    case MDB_TEXT:
        return SourceType::Text;
    case MDB_OLE:
        return SourceType::Ole;
    case MDB_MEMO:
        return SourceType::Memo;
    case MDB_REPID:
        return SourceType::Guid;
    case MDB_NUMERIC:
        return SourceType::Numeric;
    default:
        return SourceType::Other;
    }
}

// Little-endian reads from the page buffer, bounds checked by the caller.
qint64 readInt(const unsigned char* p, int bytes)
{
    // Assembles bytes from last to first, then sign-extends values shorter than 8 bytes: 2 bytes
    // FE FF give 0xFFFE, the top bit is set, so the value becomes -2.
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (bytes < 8 && (v >> (bytes * 8 - 1)) & 1)
        v |= ~quint64(0) << (bytes * 8);
    return qint64(v);
}

double readDouble(const unsigned char* p)
{
    // Reuses the 8-byte read for the raw bit pattern, which is then copied into a double
    // unchanged.
    const quint64 bits = quint64(readInt(p, 8));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float readSingle(const unsigned char* p)
{
    const quint32 bits = quint32(readInt(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The shortest decimal that reads back as the same single, as a double.
double singleAsDouble(float f)
{
    char buf[32];
    // `to_chars` gives the shortest text that reads back as the same float, so 0.1f becomes 0.1
    // rather than 0.100000001490116.
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return QByteArray(buf, int(r.ptr - buf)).toDouble();
}

QString takeText(char* text)
{
    if (!text)
        return QString();
    QString s = QString::fromUtf8(text);
    // Takes ownership of the glib-allocated string and frees it after the conversion; null gives
    // an empty string.
    g_free(text);
    return s;
}

} // namespace

struct MdbReader::Private {
    MdbHandle* mdb = nullptr;
    QByteArray data;
    QList<SourceTable> tables;
    // The handle is closed in the destructor body, which runs before `data` is destroyed, so a
    // buffer-backed handle never outlives its bytes.
    ~Private()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

MdbReader::MdbReader(std::unique_ptr<Private> p) : d(std::move(p)) {}

MdbReader::~MdbReader() = default;

std::unique_ptr<MdbReader> MdbReader::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = info.exists() ? QStringLiteral("%1 não é um arquivo").arg(path)
                               : QStringLiteral("%1 não existe").arg(path);
        return nullptr;
    }
    auto p = std::make_unique<Private>();
    p->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!p->mdb) {
        *error = QStringLiteral("%1 não é um banco de dados do Access").arg(path);
        return nullptr;
    }
    return start(std::move(p), error);
}

std::unique_ptr<MdbReader> MdbReader::fromData(const QByteArray& data, QString* error)
{
    auto p = std::make_unique<Private>();
    p->data = data;
    // Gives the reader its own buffer, so the pointer handed to mdbtools stays valid whatever the
    // caller later does with its array.
    p->data.detach();
    p->mdb = mdb_open_buffer(p->data.data(), size_t(p->data.size()), MDB_NOFLAGS);
    if (!p->mdb) {
        *error = QStringLiteral("não é um banco de dados do Access");
        return nullptr;
    }
    return start(std::move(p), error);
}

std::unique_ptr<MdbReader> MdbReader::start(std::unique_ptr<Private> p, QString* error)
{
    // Raises the bound-value size so that memo texts up to this limit are read whole.
    mdb_set_bind_size(p->mdb, kBindSize);
    GPtrArray* catalog = mdb_read_catalog(p->mdb, MDB_TABLE);
    if (!catalog) {
        *error = QStringLiteral("o catálogo do banco de dados não pode ser lido");
        return nullptr;
    }
    for (guint i = 0; i < catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        // Skips non-table entries and system tables; tables whose definition or columns cannot be
        // read are skipped as well.
        if (!entry || entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        MdbTableDef* t = mdb_read_table(entry);
        if (!t)
            continue;
        if (!mdb_read_columns(t)) {
            mdb_free_tabledef(t);
            continue;
        }
        SourceTable st;
        st.name = QString::fromUtf8(entry->object_name);
        // Bounded by both the declared count and the array's real length.
        for (guint c = 0; c < t->num_cols && t->columns && c < t->columns->len; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
            SourceColumn sc;
            sc.name = QString::fromUtf8(col->name);
            sc.type = typeOf(col->col_type);
            sc.width = sc.type == SourceType::Text ? col->col_size : 0;
            sc.autoNumber = col->is_long_auto != 0;
            st.columns.append(sc);
        }
        mdb_free_tabledef(t);
        p->tables.append(st);
    }
    return std::unique_ptr<MdbReader>(new MdbReader(std::move(p)));
}

QString MdbReader::version() const
{
    // Only the Jet 3 and Jet 4 codes are named; any other version code reads as the later format.
    switch (d->mdb->f->jet_version) {
    case MDB_VER_JET3:
        return QStringLiteral("Jet 3");
    case MDB_VER_JET4:
        return QStringLiteral("Jet 4");
    default:
        return QStringLiteral("Access 2007 ou posterior");
    }
}

QList<SourceTable> MdbReader::tables()
{
    return d->tables;
}

QVariant MdbReader::dateOfDayNumber(double days)
{
    // Non-finite or out-of-range values come back as the plain double instead of a date.
    if (!std::isfinite(days) || days < -657434.0 || days >= 2958466.0)
        return days; // no date: the caller refuses it with the number shown
    // Before day zero the whole days count back and the fraction still
    // counts forward: -1.25 is 29/12/1899 06:00.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // Day 0 is 30/12/1899, so 2.5 gives 1900-01-01 plus 43200 seconds, that is 12:00.
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    qint64 secs = std::llround(fraction * 86400.0);
    // Rounding can reach a full day, for example a fraction of 0.9999999, which rolls over to
    // midnight of the next day.
    if (secs >= 86400) {
        date = date.addDays(1);
        secs = 0;
    }
    // A value with no time part is returned as a plain date.
    if (secs == 0)
        return date;
    return QDateTime(date, QTime(0, 0).addSecs(int(secs)), Qt::UTC);
}

bool MdbReader::readRows(const QString& name, const std::function<bool(const SourceRow&)>& row, QString* error)
{
    MdbHandle* mdb = d->mdb;
    const QByteArray key = name.toUtf8();
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, key.constData());
    MdbTableDef* t = entry ? mdb_read_table(entry) : nullptr;
    if (!t || !mdb_read_columns(t)) {
        if (t)
            mdb_free_tabledef(t);
        *error = QStringLiteral("a tabela %1 não pode ser lida").arg(name);
        return false;
    }
    QList<MdbColumn*> cols;
    for (guint c = 0; c < t->num_cols && c < t->columns->len; ++c)
        cols.append(static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c)));
    // Starts from the first row on every call.
    mdb_rewind_table(t);
    const int pageSize = int(mdb->fmt->pg_size);
    SourceRow values;
    bool ok = true;
    while (ok && mdb_fetch_row(t)) {
        values.clear();
        for (MdbColumn* col : std::as_const(cols)) {
            // `mdb_fetch_row` sets these offsets into `pg_buf` for the current row.
            const int start = col->cur_value_start;
            const int len = col->cur_value_len;
            if (col->col_type == MDB_BOOL) {
                // Yes/No lives in the null mask: a set length is "no".
                values.append(len == 0);
                continue;
            }
            // A zero length means null, and offsets outside the page are treated as null, never
            // read.
            if (len <= 0 || start < 0 || start + len > pageSize) {
                values.append(QVariant());
                continue;
            }
            const unsigned char* p = mdb->pg_buf + start;
            // Fixed-size types shorter than their width give null.
            auto fixed = [&](int bytes) { return len >= bytes; };
            switch (col->col_type) {
            case MDB_BYTE:
                values.append(qlonglong(p[0]));
                break;
            case MDB_INT:
                values.append(fixed(2) ? QVariant(qlonglong(readInt(p, 2))) : QVariant());
                break;
            case MDB_LONGINT:
            case MDB_COMPLEX:
                values.append(fixed(4) ? QVariant(qlonglong(readInt(p, 4))) : QVariant());
                break;
            case MDB_MONEY:
                // Currency is an integer in ten-thousandths: 25000 reads as 2.5.
                values.append(fixed(8) ? QVariant(double(readInt(p, 8)) / 10000.0) : QVariant());
                break;
            case MDB_FLOAT:
                values.append(fixed(4) ? QVariant(singleAsDouble(readSingle(p))) : QVariant());
                break;
            case MDB_DOUBLE:
                values.append(fixed(8) ? QVariant(readDouble(p)) : QVariant());
                break;
            case MDB_DATETIME:
                values.append(fixed(8) ? dateOfDayNumber(readDouble(p)) : QVariant());
                break;
            case MDB_TEXT:
            case MDB_MEMO: {
                const QString s = takeText(mdb_col_to_string(mdb, mdb->pg_buf, start, col->col_type, len));
                // The 4-byte margin keeps the text strictly under the bind size. An over-long text
                // ends the read with an error, and its row is not passed to the callback.
                if (size_t(s.toUtf8().size()) + 4 >= kBindSize) {
                    *error = QStringLiteral("o texto da coluna %1 da tabela %2 é longo demais")
                                 .arg(QString::fromUtf8(col->name), name);
                    ok = false;
                }
                values.append(s);
                break;
            }
            case MDB_REPID:
                values.append(fixed(16) ? QVariant(takeText(mdb_uuid_to_string(mdb->pg_buf, start))) : QVariant());
                break;
            case MDB_NUMERIC:
                // The decimal is turned into text using the column's scale and precision and then
                // parsed as a double.
                values.append(fixed(17) ? QVariant(takeText(mdb_numeric_to_string(mdb, start, col->col_scale,
                                                                                  col->col_prec))
                                                       .toDouble())
                                        : QVariant());
                break;
            case MDB_BINARY:
                values.append(QByteArray(reinterpret_cast<const char*>(p), len));
                break;
            default: // OLE objects are not read
                values.append(QVariant());
                break;
            }
        }
        // A callback returning false stops the read early, and the call still counts as a success.
        if (ok && !row(values))
            break;
    }
    // The table definition is freed on every path after it was read.
    mdb_free_tabledef(t);
    return ok;
}

} // namespace ulvex::mdb
