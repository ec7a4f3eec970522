/*
 * Reads an .xls workbook by forking a child process that runs freexl over every sheet. The child
 * serialises the results with QDataStream into a pipe, and the parent rebuilds them from that
 * stream. The stream holds the workbook's problem code and sheet names, then, for each sheet, its
 * problem, firstRow, firstColumn and row count, then each row's length and cells. parseInto and
 * open must therefore stay in step field by field. The reader keeps every sheet and its problem in
 * memory, so readSheet only hands out stored copies.
 */
#include "formats/xls/XlsReader.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace ulvex::xls {

using sheet::CellValue;
using sheet::Problem;

namespace {

// Time-only cells are placed on this day, so that CellValue::toText shows them as a bare time.
const QDate kDayZero(1899, 12, 30);

// A compound file without a workbook stream may be an encrypted .xlsx: its
// package lies in a stream of this name.
bool isEncryptedPackage(const QString& path)
{
    // A plain byte search for the stream name in UTF-16 anywhere in the first 64 MiB, not a walk
    // of the directory.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    // Directory entries are small; a few megabytes hold them in any real file.
    const QByteArray head = f.read(64 * 1024 * 1024);
    return head.contains(name);
}

// FREEXL_FILE_NOT_FOUND is split in two: a path that exists but could not be opened is Unreadable,
// and only a path that does not exist is Missing.
Problem problemOf(int code, const QString& path)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QFileInfo::exists(path) ? Problem::Unreadable : Problem::Missing;
    case FREEXL_INVALID_CFBF_HEADER:
        return Problem::NotSpreadsheet;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return isEncryptedPackage(path) ? Problem::Locked : Problem::NotSpreadsheet;
    case FREEXL_INSUFFICIENT_MEMORY:
        return Problem::TooLarge;
    default:
        return Problem::Damaged;
    }
}

// One sheet's cells through freexl.
Problem readOne(const void* handle, unsigned short index, sheet::Sheet* out)
{
    if (freexl_select_active_worksheet(handle, index) != FREEXL_OK)
        return Problem::Damaged;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return Problem::Damaged;
    // The product is checked before resizing, so memory stays bounded. Example: 100000 rows by 600
    // columns is 60,000,000 cells, which is above kMaxCells, so the sheet is TooLarge.
    if (rows > unsigned(sheet::kMaxRows) || qint64(rows) * columns > sheet::kMaxCells)
        return Problem::TooLarge;
    // One entry per sheet row. A row grows only up to its last non-Empty cell, so trailing empty
    // cells leave it short.
    out->rows.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        sheet::CellRow& row = out->rows[r];
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                return Problem::Damaged;
            // freexl hands dates and times over as text, which is parsed back below; the text
            // pointer is read only for these types.
            const bool hasText = v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT
                                 || v.type == FREEXL_CELL_DATE || v.type == FREEXL_CELL_DATETIME
                                 || v.type == FREEXL_CELL_TIME;
            const QString text = hasText && v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
            CellValue cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = CellValue::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = CellValue::number(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = CellValue::text(text);
                break;
            case FREEXL_CELL_DATE:
                // Text that does not parse gives an invalid QDate, so the cell comes out Empty and
                // is skipped.
                cell = CellValue::date(QDate::fromString(text, Qt::ISODate));
                break;
            case FREEXL_CELL_DATETIME: {
                const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                cell = CellValue::date(dt.date(), dt.time());
                break;
            }
            case FREEXL_CELL_TIME:
                // Example: 06:00:00 becomes day number 0.25.
                cell = CellValue::date(kDayZero, QTime::fromString(text, QStringLiteral("HH:mm:ss")));
                break;
            default:
                break;
            }
            if (cell.kind() == CellValue::Kind::Empty)
                continue;
            if (row.size() <= c)
                row.resize(c + 1);
            row[c] = std::move(cell);
        }
    }
    // Trimmed here, so the parent receives only the used range with its firstRow and firstColumn.
    out->trimToUsedRange();
    return Problem::None;
}

void writeCell(QDataStream& s, const CellValue& c)
{
    // A kind byte, then the text for Text or the double for Number and Date; Empty sends nothing
    // more. readCell reads the same layout.
    s << quint8(c.kind());
    if (c.kind() == CellValue::Kind::Text)
        s << c.textValue();
    else if (c.kind() != CellValue::Kind::Empty)
        s << c.numberValue();
}

CellValue readCell(QDataStream& s)
{
    quint8 kind = 0;
    s >> kind;
    switch (CellValue::Kind(kind)) {
    case CellValue::Kind::Text: {
        QString t;
        s >> t;
        return CellValue::text(t);
    }
    case CellValue::Kind::Number: {
        double d = 0;
        s >> d;
        return CellValue::number(d);
    }
    case CellValue::Kind::Date: {
        double d = 0;
        s >> d;
        // Dates travel as day numbers, and an unknown kind byte gives an Empty cell.
        return CellValue::date(d);
    }
    default:
        return {};
    }
}

// The whole workbook through freexl, written to `fd` (in the child).
void parseInto(const QString& path, int fd)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Each later step runs only while problem is still None. The header below is always written,
    // so the parent also learns why opening failed.
    Problem problem = rc == FREEXL_OK ? Problem::None : problemOf(rc, path);
    unsigned int password = 0;
    if (problem == Problem::None && freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        problem = Problem::Locked;
    unsigned int count = 0;
    if (problem == Problem::None && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        problem = Problem::Damaged;
    QStringList names;
    // The index freexl takes is an unsigned short, so at most 65535 names are read.
    for (unsigned int i = 0; problem == Problem::None && i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name)
            problem = Problem::Damaged;
        else
            names.append(QString::fromUtf8(name));
    }
    s << qint32(problem) << names;
    for (int i = 0; problem == Problem::None && i < names.size(); ++i) {
        sheet::Sheet sh;
        const Problem p = readOne(handle, static_cast<unsigned short>(i), &sh);
        // If readOne stops with a problem, the rows it filled so far are still written, so the
        // stream keeps its shape for the parent.
        s << qint32(p) << qint32(sh.firstRow) << qint32(sh.firstColumn) << qint32(sh.rows.size());
        for (const sheet::CellRow& row : std::as_const(sh.rows)) {
            s << qint32(row.size());
            for (const CellValue& c : row)
                writeCell(s, c);
        }
    }
    if (handle)
        freexl_close(handle);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // Loops until the whole buffer is written, resuming after EINTR and after short writes; a
    // failed write ends the loop.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
}

} // namespace

XlsReader::~XlsReader() = default;

std::unique_ptr<XlsReader> XlsReader::open(const QString& path, Problem* problem, QString* detail)
{
    *problem = Problem::None;
    // Checked in the parent first, so Missing and Unreadable are not confused with freexl's codes.
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = Problem::Missing;
        return nullptr;
    }
    if (!info.isFile() || !info.isReadable()) {
        *problem = Problem::Unreadable;
        return nullptr;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        *problem = Problem::Unreadable;
        return nullptr;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *problem = Problem::Unreadable;
        return nullptr;
    }
    // The child closes the read end, writes everything and leaves with _exit, which skips the
    // parent's exit handlers and static destructors.
    if (child == 0) {
        ::close(fds[0]);
        parseInto(path, fds[1]);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray bytes;
    char buf[1 << 16];
    // Reads until end of file before waiting for the child; waiting first could leave the child
    // blocked on a full pipe. End of file comes once the child's write end is closed, which is why
    // the parent closes its own copy first.
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // freexl gave up on the file in a way that ended its process.
        *problem = Problem::Damaged;
        if (detail)
            *detail = QStringLiteral("freexl não conseguiu ler o arquivo");
        return nullptr;
    }

    QDataStream s(bytes);
    qint32 code = 0;
    QStringList names;
    // A stream too short for the header, such as an empty one, leaves the status bad and is
    // reported as Damaged.
    s >> code >> names;
    if (s.status() != QDataStream::Ok) {
        *problem = Problem::Damaged;
        return nullptr;
    }
    if (Problem(code) != Problem::None) {
        *problem = Problem(code);
        return nullptr;
    }
    std::unique_ptr<XlsReader> reader(new XlsReader);
    reader->m_names = names;
    // A sheet with a problem is still rebuilt and stored, but its problem is kept beside it, so
    // readSheet refuses it later.
    for (int i = 0; i < names.size(); ++i) {
        qint32 p = 0, firstRow = 1, firstColumn = 1, rows = 0;
        s >> p >> firstRow >> firstColumn >> rows;
        sheet::Sheet sh;
        sh.name = names[i];
        sh.firstRow = firstRow;
        sh.firstColumn = firstColumn;
        // Both loops stop as soon as the stream goes bad; the check after them then refuses the
        // whole workbook.
        for (qint32 r = 0; r < rows && s.status() == QDataStream::Ok; ++r) {
            qint32 n = 0;
            s >> n;
            sheet::CellRow row;
            row.reserve(n);
            for (qint32 c = 0; c < n && s.status() == QDataStream::Ok; ++c)
                row.append(readCell(s));
            sh.rows.append(row);
        }
        if (s.status() != QDataStream::Ok) {
            *problem = Problem::Damaged;
            return nullptr;
        }
        reader->m_sheets.append(sh);
        reader->m_sheetProblems.append(Problem(p));
    }
    return reader;
}

QStringList XlsReader::sheetNames() const
{
    return m_names;
}

bool XlsReader::readSheet(int index, sheet::Sheet* out, QString* error, Problem* problemOut)
{
    Problem dummy = Problem::None;
    // dummy lets callers pass no problem pointer.
    Problem* problem = problemOut ? problemOut : &dummy;
    *out = sheet::Sheet();
    *problem = index >= 0 && index < m_sheetProblems.size() ? m_sheetProblems[index] : Problem::Damaged;
    // An index out of range also counts as Damaged and gets a different message. A refused sheet
    // still carries its name when the index is valid.
    if (*problem != Problem::None) {
        if (error)
            *error = index >= 0 && index < m_names.size() ? QStringLiteral("planilha ilegível")
                                                           : QStringLiteral("planilha inexistente");
        if (index >= 0 && index < m_names.size())
            out->name = m_names[index];
        return false;
    }
    *out = m_sheets[index];
    return true;
}

} // namespace ulvex::xls
