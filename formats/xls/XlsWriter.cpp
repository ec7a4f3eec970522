/*
 * Writes a BIFF8 workbook as the single Workbook stream of a compound file, streaming rows instead
 * of holding them. Cell records are gathered in blocks of 32 rows and appended to one temporary
 * file, while text goes into a shared-string table built record by record in a second one. finish
 * builds the globals, patches each sheet's position and the table's counts, then writes header,
 * globals, table, sheets, allocation tables and directory through a QSaveFile. After the first
 * error every call refuses, and a writer left unfinished removes its temporary files.
 */
#include "formats/xls/XlsWriter.h"

#include "formats/sheet/SheetCells.h"

#include <QDir>
#include <QtEndian>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>

namespace ulvex::xls {

namespace {

using sheet::Cell;
using sheet::CellKind;

// ---------------------------------------------------------------- bytes

void u8(QByteArray& b, quint8 v)
{
    b.append(char(v));
}

// Little-endian, like every BIFF and compound-file field these helpers write.
void u16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void u32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void u64(QByteArray& b, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Overwrites four bytes already present at at, for values known only after the bytes around them
// are built.
void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One BIFF record: type, length, data.
void record(QByteArray& out, quint16 type, const QByteArray& data)
{
    u16(out, type);
    u16(out, quint16(data.size()));
    out.append(data);
}

// True when any character is above 0xFF and cannot be stored in one byte.
bool wide(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Characters of a string: one byte each when every one fits, else UTF-16LE.
void characters(QByteArray& b, const QString& s, bool wideChars, qsizetype from = 0, qsizetype count = -1)
{
    // from and count let one string be split over several records, and a count of -1 runs to the
    // end. The one-byte branch keeps only the low byte, which holds the whole character because
    // callers take it only when wide() is false.
    if (count < 0)
        count = s.size() - from;
    const qsizetype at = b.size();
    b.resize(at + count * (wideChars ? 2 : 1));
    char* out = b.data() + at;
    const char16_t* in = reinterpret_cast<const char16_t*>(s.utf16()) + from;
    if (wideChars) {
        for (qsizetype i = 0; i < count; ++i) {
            *out++ = char(in[i] & 0xFF);
            *out++ = char(in[i] >> 8);
        }
    } else {
        for (qsizetype i = 0; i < count; ++i)
            *out++ = char(in[i]);
    }
}

// A string with a one-byte length (sheet and font names).
QByteArray shortString(const QString& s)
{
    QByteArray b;
    const bool w = wide(s);
    // The length counts characters, not bytes; the flag byte after it is 1 for UTF-16.
    u8(b, quint8(s.size()));
    u8(b, w ? 1 : 0);
    characters(b, s, w);
    return b;
}

// A string with a two-byte length (number formats).
QByteArray longString(const QString& s)
{
    QByteArray b;
    const bool w = wide(s);
    u16(b, quint16(s.size()));
    u8(b, w ? 1 : 0);
    characters(b, s, w);
    return b;
}

// ---------------------------------------------------------------- records

enum : quint16 {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOW1 = 0x003D,
    rDATEMODE = 0x0022,
    rFONT = 0x0031,
    rFORMAT = 0x041E,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085,
    rSST = 0x00FC,
    rCONTINUE = 0x003C,
    rEXTSST = 0x00FF,
    rCOLINFO = 0x007D,
    rDIMENSIONS = 0x0200,
    rROW = 0x0208,
    rLABELSST = 0x00FD,
    rNUMBER = 0x0203,
    rRK = 0x027E,
    rWINDOW2 = 0x023E,
};

// The most data one BIFF8 record may carry; longer string tables go on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// Rows go out in blocks of this many, with every ROW record of a block before its cell records.
constexpr int kRowsPerBlock = 32;

// Cell formats (XF indexes): 15 the default, then the three date kinds.
constexpr quint16 kXfDefault = 15;
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kXfTime = 18;
// Number formats of our own start at 164.
constexpr quint16 kFmtDate = 164;
constexpr quint16 kFmtDateTime = 165;
constexpr quint16 kFmtTime = 166;

QByteArray bof(quint16 kind)
{
    QByteArray b;
    u16(b, 0x0600); // BIFF8
    u16(b, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    u16(b, 0x0DBB); // build
    u16(b, 0x07CC); // year
    u32(b, 0);
    u32(b, 0x00000006);
    return b;
}

// font and format index the FONT and FORMAT records of globalsHead. With style set, the record is
// a style format and not a cell format.
QByteArray xf(quint16 font, quint16 format, bool style)
{
    QByteArray b;
    u16(b, font);
    u16(b, format);
    u16(b, style ? 0xFFF5 : 0x0001); // locked; a style has no parent
    u8(b, 0x20);                     // general, bottom
    u8(b, 0);
    u8(b, 0);
    // Attributes a cell format sets itself (the number format); a style
    // marks them all as its own.
    u8(b, style ? 0xF4 : (format ? 0x04 : 0x00));
    u32(b, 0);
    u32(b, 0);
    u16(b, 0x20C0); // automatic pattern colours
    return b;
}

// Builds everything in the globals that comes before the string table. For each sheet,
// boundsheetAt receives the offset of its BOUNDSHEET position field, which finish patches once the
// sheet's place in the stream is known.
QByteArray globalsHead(const QStringList& sheetNames, QList<qsizetype>* boundsheetAt)
{
    QByteArray out;
    record(out, rBOF, bof(0x0005));
    {
        QByteArray b;
        u16(b, 1200); // UTF-16
        record(out, rCODEPAGE, b);
    }
    {
        QByteArray b;
        u16(b, 0);
        u16(b, 0);
        u16(b, 0x4000);
        u16(b, 0x2000);
        u16(b, 0x0038);
        u16(b, 0); // active sheet
        u16(b, 0);
        u16(b, 1);
        u16(b, 0x0258);
        record(out, rWINDOW1, b);
    }
    {
        QByteArray b;
        u16(b, 0); // 1900 date system
        record(out, rDATEMODE, b);
    }
    // Five fonts: index 4 is never used, so the fifth is index 5.
    for (int i = 0; i < 5; ++i) {
        QByteArray b;
        u16(b, 200); // 10 points
        u16(b, 0);
        u16(b, 0x7FFF);
        u16(b, 400);
        u16(b, 0);
        u8(b, 0);
        u8(b, 0);
        u8(b, 0);
        u8(b, 0);
        b.append(shortString(QStringLiteral("Arial")));
        record(out, rFONT, b);
    }
    // Formats 164 to 166 carry the texts that sheet::numberFormat gives for the three date kinds.
    const QPair<quint16, const char*> formats[] = {
        {kFmtDate, sheet::numberFormat(CellKind::Date)},
        {kFmtDateTime, sheet::numberFormat(CellKind::DateTime)},
        {kFmtTime, sheet::numberFormat(CellKind::Time)},
    };
    for (const auto& [index, text] : formats) {
        QByteArray b;
        u16(b, index);
        b.append(longString(QString::fromLatin1(text)));
        record(out, rFORMAT, b);
    }
    // Style formats 0 to 14: numbers 1 and 2 use font 1, 3 and 4 use font 2, and the rest use font
    // 0.
    for (int i = 0; i < 15; ++i)
        record(out, rXF, xf(i >= 1 && i <= 4 ? (i <= 2 ? 1 : 2) : 0, 0, true));
    // Cell formats 15 to 18, written in this order because kXfDefault, kXfDate, kXfDateTime and
    // kXfTime name them by position. The three date ones point at formats 164 to 166.
    record(out, rXF, xf(0, 0, false));
    record(out, rXF, xf(0, kFmtDate, false));
    record(out, rXF, xf(0, kFmtDateTime, false));
    record(out, rXF, xf(0, kFmtTime, false));
    {
        QByteArray b;
        u16(b, 0x8000); // built-in style "Normal" on XF 0
        u8(b, 0);
        u8(b, 0xFF);
        record(out, rSTYLE, b);
    }
    for (const QString& name : sheetNames) {
        QByteArray b;
        u32(b, 0); // position of the sheet, set when it is known
        u8(b, 0);
        u8(b, 0);
        b.append(shortString(name));
        // The +4 skips the record's type and length, so the patched field is the first four bytes
        // of the record data.
        boundsheetAt->append(out.size() + 4);
        record(out, rBOUNDSHEET, b);
    }
    return out;
}

// ---------------------------------------------------------------- compound file

constexpr int kSector = 512;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFatSector = 0xFFFFFFFD;
constexpr quint32 kDifSector = 0xFFFFFFFC;
constexpr int kHeaderDifat = 109;
constexpr int kEntriesPerSector = kSector / 4;
// Streams shorter than this would belong in the small-block stream.
constexpr qint64 kMinStream = 4096;

struct Layout {
    quint32 streamSectors = 0;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    quint32 directorySector = 0;
    quint32 total() const { return streamSectors + fatSectors + difatSectors + 1; }
};

// Sectors are laid out in this order: the stream from sector 0, then the FAT, then the DIFAT, then
// one directory sector. The FAT needs an entry for every sector, its own included, so its size is
// repeated until it and the DIFAT stop changing. Example: a 4096-byte stream takes 8 sectors; a
// total of 9 needs 1 FAT sector, a total of 10 still needs 1, and the directory lands on sector 9.
Layout layoutFor(qint64 streamSize)
{
    Layout l;
    l.streamSectors = quint32((streamSize + kSector - 1) / kSector);
    for (;;) {
        const quint32 fat = (l.total() + kEntriesPerSector - 1) / kEntriesPerSector;
        // The header lists 109 FAT sectors. Each DIFAT sector lists 127 more and keeps its last
        // entry for the link to the next one.
        const quint32 difat =
            fat > quint32(kHeaderDifat) ? (fat - kHeaderDifat + kEntriesPerSector - 2) / (kEntriesPerSector - 1) : 0;
        if (fat == l.fatSectors && difat == l.difatSectors)
            break;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
    l.directorySector = l.streamSectors + l.fatSectors + l.difatSectors;
    return l;
}

// The 512-byte version 3 header: 512-byte sectors, no small-block table, and the first FAT sectors
// listed directly in its 109 slots.
QByteArray compoundHeader(const Layout& l)
{
    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, '\0'));
    u16(h, 0x003E);
    u16(h, 0x0003);
    u16(h, 0xFFFE);
    u16(h, 9); // 512-byte sectors
    u16(h, 6); // 64-byte small sectors
    h.append(QByteArray(6, '\0'));
    u32(h, 0);
    u32(h, l.fatSectors);
    u32(h, l.directorySector);
    u32(h, 0);
    // Streams below this size would belong in the small-block stream, which is why finish never
    // writes a Workbook stream under 4096 bytes.
    u32(h, quint32(kMinStream));
    u32(h, kEnd); // no small-block allocation table
    u32(h, 0);
    const quint32 firstFat = l.streamSectors;
    const quint32 firstDifat = l.streamSectors + l.fatSectors;
    u32(h, l.difatSectors ? firstDifat : kEnd);
    u32(h, l.difatSectors);
    for (quint32 i = 0; i < quint32(kHeaderDifat); ++i)
        u32(h, i < l.fatSectors ? firstFat + i : kFree);
    return h;
}

// A 128-byte directory entry: the UTF-16 name with a terminating zero, padded to 64 bytes,
// followed by its byte length, type, colour, sibling and child ids, start sector and size. An
// empty name gets length 0, as unused entries need.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint64 size)
{
    QByteArray e;
    QByteArray n;
    for (QChar c : name)
        u16(n, c.unicode());
    if (!name.isEmpty())
        u16(n, 0);
    e.append(n);
    e.append(QByteArray(64 - n.size(), '\0'));
    u16(e, quint16(n.size()));
    u8(e, type);
    u8(e, 1); // black
    u32(e, kFree);
    u32(e, kFree);
    u32(e, child);
    // Class id, state bits and both timestamps, all zero.
    e.append(QByteArray(16 + 4 + 8 + 8, '\0'));
    u32(e, start);
    u64(e, size);
    return e;
}

// Copies in chunks of up to 64 KiB. It returns false if the seek fails, the source ends early or a
// write comes up short.
bool copyInto(QIODevice& from, qint64 start, qint64 length, QIODevice& to)
{
    if (!from.seek(start))
        return false;
    QByteArray buffer;
    while (length > 0) {
        buffer = from.read(qMin<qint64>(length, 1 << 16));
        if (buffer.isEmpty())
            return false;
        if (to.write(buffer) != buffer.size())
            return false;
        length -= buffer.size();
    }
    return true;
}

} // namespace

// ==================================================================== writer

struct XlsWriter::Private {
    struct Sheet {
        QString name;
        // cellsStart and cellsEnd bound this sheet's blocks within the cells temporary file.
        qint64 cellsStart = 0;
        qint64 cellsEnd = 0;
        int rows = 0;
        int columns = 0; // one past the last column used
        // Widest shown width per column, 0 for a column that has no cell; finish turns these into
        // COLINFO records.
        QList<int> widths;
        // The first row as it was given; it is repeated at the top of a continuation sheet.
        QVariantList firstRow;
        // The name continuation sheets are made from; it stays the same across all of them.
        QString baseName;
    };
    // Where every eighth string of the table starts: from the start of the
    // table's first record, and within its own record.
    struct Bucket {
        quint32 offset;
        quint16 inRecord;
    };

    QString path;
    QString error;
    bool opened = false;
    bool done = false;
    QTemporaryFile cells;
    QTemporaryFile sst;
    QList<Sheet> sheets;
    // ROW records and cell records of the current block, kept apart because the ROW records must
    // come first.
    QByteArray blockRows;
    QByteArray blockCells;

    // The shared-string table, written record by record.
    QByteArray sstRecord;
    // The first flush writes an SST record, and every later flush a CONTINUE record.
    bool sstFirst = true;
    // Bytes already in the sst file; bucket offsets are counted from there.
    qint64 sstWritten = 0;
    // labels counts every text cell and strings only the entries stored; both go into the first
    // eight bytes of the SST record.
    quint32 labels = 0;
    quint32 strings = 0;
    QList<Bucket> buckets;
    // Maps short strings to their index, so a repeated string uses the same entry.
    QHash<QString, quint32> repeated;

    bool fail(const QString& message)
    {
        // Only the first message is kept; later failures return false and leave it unchanged.
        if (error.isEmpty())
            error = message;
        return false;
    }
    bool ioFail(const QFileDevice& f)
    {
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
    }
    bool flushSstRecord();
    bool sstString(const QString& s, quint32* index);
    bool flushBlock();
    bool startSheet(const QString& name, const QString& base);
    bool row(const QVariantList& values);
};

bool XlsWriter::Private::flushSstRecord()
{
    QByteArray out;
    // The record goes out even when it holds only the count placeholders, so the table always has
    // its first record.
    record(out, sstFirst ? rSST : rCONTINUE, sstRecord);
    if (sst.write(out) != out.size())
        return ioFail(sst);
    sstWritten += out.size();
    sstFirst = false;
    sstRecord.clear();
    return true;
}

bool XlsWriter::Private::sstString(const QString& s, quint32* index)
{
    ++labels;
    // Only strings of at most 48 characters are looked up and remembered. Longer ones get a new
    // entry each time, and the map stops growing at 65536 keys.
    const bool shortOne = s.size() <= 48;
    if (shortOne) {
        const auto it = repeated.constFind(s);
        if (it != repeated.constEnd()) {
            *index = it.value();
            return true;
        }
    }
    const bool w = wide(s);
    const int size = w ? 2 : 1;
    // The length and flags never part; at least one character goes with them.
    if (kMaxRecordData - sstRecord.size() < 3 + size && !flushSstRecord())
        return false;
    // Every eighth stored string starts a bucket. The offset counts from the start of the table's
    // first record, and the 4 skips the current record's type and length.
    if (strings % 8 == 0)
        buckets.append({quint32(sstWritten + 4 + sstRecord.size()), quint16(4 + sstRecord.size())});
    u16(sstRecord, quint16(s.size()));
    u8(sstRecord, w ? 1 : 0);
    qsizetype i = 0;
    while (i < s.size()) {
        // Characters that still fit in this record. Example: with 8000 bytes used, a wide string
        // fits (8224 - 8000) / 2 = 112 more, and the rest goes on in a CONTINUE record.
        qsizetype room = (kMaxRecordData - sstRecord.size()) / size;
        if (room == 0) {
            if (!flushSstRecord())
                return false;
            u8(sstRecord, w ? 1 : 0); // a continued string repeats its flags
            // After the repeated flag byte, 8223 bytes remain, enough for 8223 one-byte or 4111
            // wide characters.
            room = (kMaxRecordData - 1) / size;
        }
        const qsizetype take = qMin(room, s.size() - i);
        characters(sstRecord, s, w, i, take);
        i += take;
    }
    *index = strings++;
    if (shortOne && repeated.size() < 65536)
        repeated.insert(s, *index);
    return true;
}

bool XlsWriter::Private::flushBlock()
{
    // A block whose rows held no cell has no records at all, so nothing is written.
    if (blockRows.isEmpty())
        return true;
    if (cells.write(blockRows) != blockRows.size() || cells.write(blockCells) != blockCells.size())
        return ioFail(cells);
    blockRows.clear();
    blockCells.clear();
    return true;
}

bool XlsWriter::Private::startSheet(const QString& name, const QString& base)
{
    if (!flushBlock())
        return false;
    // The block is flushed first so that the previous sheet's range ends exactly at the current
    // end of the cells file.
    if (!sheets.isEmpty())
        sheets.last().cellsEnd = cells.pos();
    QStringList taken;
    for (const Sheet& other : sheets)
        taken << other.name;
    Sheet s;
    // sheet::sheetName gets the requested name and the names already taken. base is the name
    // continuation sheets are built from.
    s.name = sheet::sheetName(name, taken);
    s.baseName = base.isEmpty() ? s.name : base;
    s.cellsStart = cells.pos();
    sheets.append(s);
    return true;
}

bool XlsWriter::Private::row(const QVariantList& values)
{
    if (values.size() > kMaxColumns)
        return fail(QStringLiteral("A planilha .xls aceita no máximo %1 colunas; a lista tem %2.")
                        .arg(kMaxColumns)
                        .arg(values.size()));
    Sheet& s = sheets.last();
    // Rows are numbered from 0 in the order they arrive; writeRow starts a new sheet once kMaxRows
    // is reached.
    const quint16 rw = quint16(s.rows);
    int first = -1;
    int last = -1;
    for (int c = 0; c < values.size(); ++c) {
        const Cell cell = sheet::sheetCell(values.at(c));
        if (cell.kind == CellKind::Empty)
            continue;
        if (first < 0)
            first = c;
        last = c;
        if (s.widths.size() <= c)
            s.widths.resize(c + 1);
        s.widths[c] = qMax(s.widths[c], sheet::shownWidth(cell));
        // Cell records: type, length, row, column, format, value.
        uchar r[18];
        // Layout of a cell record: type at 0, data length at 2, row at 4, column at 6, format at 8
        // and the value from 10. Text and RK records take 14 bytes, full numbers 18.
        auto put16 = [&r](int at, quint16 v) { qToLittleEndian<quint16>(v, r + at); };
        put16(4, rw);
        put16(6, quint16(c));
        if (cell.kind == CellKind::Text) {
            quint32 index = 0;
            if (!sstString(cell.text, &index))
                return false;
            put16(0, rLABELSST);
            put16(2, 10);
            put16(8, kXfDefault);
            qToLittleEndian<quint32>(index, r + 10);
            blockCells.append(reinterpret_cast<const char*>(r), 14);
            continue;
        }
        quint16 format = kXfDefault;
        if (cell.kind == CellKind::Date)
            format = kXfDate;
        else if (cell.kind == CellKind::DateTime)
            format = kXfDateTime;
        else if (cell.kind == CellKind::Time)
            format = kXfTime;
        put16(8, format);
        const double n = cell.number;
        // RK keeps an integer in 30 bits, so only values from -2^29 up to 2^29 - 1 fit.
        if (n == std::floor(n) && n >= -(1 << 29) && n < (1 << 29)) {
            // A small whole number fits the short form.
            put16(0, rRK);
            put16(2, 10);
            // The integer is shifted left two bits and bit 1 is set to mark it as an integer; 5
            // becomes 0x16.
            qToLittleEndian<quint32>((quint32(qint32(n)) << 2) | 0x2, r + 10);
            blockCells.append(reinterpret_cast<const char*>(r), 14);
        } else {
            put16(0, rNUMBER);
            put16(2, 14);
            quint64 bits;
            // Fractions, including dates with a time of day, and large values go out as the raw
            // bits of the IEEE double.
            std::memcpy(&bits, &n, sizeof bits);
            qToLittleEndian<quint64>(bits, r + 10);
            blockCells.append(reinterpret_cast<const char*>(r), 18);
        }
    }
    // A ROW record is written only for rows with a cell, spanning first to last + 1. columns keeps
    // the widest end over the sheet.
    if (first >= 0) {
        QByteArray b;
        u16(b, rw);
        u16(b, quint16(first));
        u16(b, quint16(last + 1));
        u16(b, 0x00FF);
        u16(b, 0);
        u16(b, 0);
        u16(b, 0x0100);
        u16(b, kXfDefault);
        record(blockRows, rROW, b);
        s.columns = qMax(s.columns, last + 1);
    }
    // Kept even when the row is empty, because it is what a continuation sheet repeats.
    if (s.rows == 0)
        s.firstRow = values;
    ++s.rows;
    if (s.rows % kRowsPerBlock == 0)
        return flushBlock();
    return true;
}

XlsWriter::XlsWriter(const QString& path) : d(std::make_unique<Private>())
{
    d->path = path;
}

XlsWriter::~XlsWriter()
{
    // A writer neither finished nor cancelled removes its temporary files; the target file is left
    // as it was.
    if (!d->done)
        cancel();
}

QString XlsWriter::errorString() const
{
    return d->error;
}

QString XlsWriter::path() const
{
    return d->path;
}

bool XlsWriter::open()
{
    // Repeated calls after a successful open do nothing.
    if (d->opened)
        return true;
    const QFileInfo target(d->path);
    if (target.fileName().isEmpty())
        return d->fail(QStringLiteral("Nome de arquivo inválido: %1").arg(QDir::toNativeSeparators(d->path)));
    if (target.isDir())
        return d->fail(QStringLiteral("%1 é uma pasta, não um arquivo.").arg(QDir::toNativeSeparators(d->path)));
    // Both temporary files are hidden names next to the target. For example, /tmp/a.xls gives
    // /tmp/.a.xls.XXXXXX, where QTemporaryFile replaces the Xs.
    const QString pattern = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX");
    d->cells.setFileTemplate(pattern);
    d->sst.setFileTemplate(pattern);
    if (!d->cells.open())
        return d->fail(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(d->path), d->cells.errorString()));
    if (!d->sst.open())
        return d->fail(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                           .arg(QDir::toNativeSeparators(d->path), d->sst.errorString()));
    // The table's counts are written when they are known.
    u32(d->sstRecord, 0);
    // These two placeholders sit at byte 4 of the sst file, just past the SST record's header,
    // where finish writes labels and strings.
    u32(d->sstRecord, 0);
    d->opened = true;
    return true;
}

bool XlsWriter::addSheet(const QString& name)
{
    if (!d->error.isEmpty())
        return false;
    if (!open())
        return false;
    return d->startSheet(name, {});
}

bool XlsWriter::writeRow(const QVariantList& cells)
{
    if (!d->error.isEmpty() || d->done)
        return false;
    if (!open())
        return false;
    if (d->sheets.isEmpty() && !d->startSheet({}, {}))
        return false;
    // A full sheet goes on in a new sheet built from baseName, which first gets the full sheet's
    // first row so its headings repeat.
    if (d->sheets.last().rows >= kMaxRows) {
        // The sheet is full: a continuation sheet with the same first row.
        const Private::Sheet full = d->sheets.last();
        if (!d->startSheet(full.baseName, full.baseName))
            return false;
        if (!d->row(full.firstRow))
            return false;
    }
    return d->row(cells);
}

bool XlsWriter::finish()
{
    // A second call only reports whether the first one succeeded.
    if (d->done)
        return d->error.isEmpty();
    if (!d->error.isEmpty() || !open()) {
        cancel();
        return false;
    }
    if (d->sheets.isEmpty() && !d->startSheet({}, {})) {
        cancel();
        return false;
    }
    // When no string was ever stored, sstFirst is still true, so the SST record with its counts is
    // written anyway.
    if (!d->flushBlock() || ((d->sstFirst || !d->sstRecord.isEmpty()) && !d->flushSstRecord())) {
        cancel();
        return false;
    }
    // No startSheet follows the last sheet, so its range is closed here.
    d->sheets.last().cellsEnd = d->cells.pos();
    // The table's counts, in its first record.
    QByteArray counts;
    u32(counts, d->labels);
    u32(counts, d->strings);
    // Offset 4 skips the first record's type and length.
    if (!d->sst.seek(4) || d->sst.write(counts) != counts.size() || !d->sst.flush() || !d->cells.flush()) {
        d->ioFail(d->sst);
        cancel();
        return false;
    }

    // The globals: head, string table, its index, end.
    QStringList names;
    for (const Private::Sheet& s : d->sheets)
        names << s.name;
    QList<qsizetype> boundsheetAt;
    QByteArray head = globalsHead(names, &boundsheetAt);
    QByteArray index;
    {
        quint32 perBucket = 8;
        // EXTSST keeps about 128 buckets at most, with a bucket size that is a multiple of 8 so
        // that every chosen string has a recorded bucket. Example: 2000 strings give (2127 / 128 +
        // 7) / 8 * 8 = 16 per bucket, so 125 entries taken from every second recorded bucket.
        if (d->strings > 128 * 8)
            perBucket = ((d->strings + 127) / 128 + 7) / 8 * 8;
        QByteArray b;
        u16(b, quint16(qMin<quint32>(perBucket, 0xFFFF)));
        for (quint32 i = 0; i < d->strings; i += perBucket) {
            const Private::Bucket& k = d->buckets.at(qsizetype(i / 8));
            // Adding the size of the globals head, which comes before the table, turns the offsets
            // into positions within the stream.
            u32(b, quint32(head.size()) + k.offset);
            u16(b, k.inRecord);
            u16(b, 0);
        }
        record(index, rEXTSST, b);
        record(index, rEOF, {});
    }
    const qint64 globalsSize = head.size() + d->sstWritten + index.size();

    // Each sheet: head (widths, dimensions), its cells, tail.
    QList<QByteArray> sheetHeads;
    QList<QByteArray> sheetTails;
    qint64 at = globalsSize;
    for (int i = 0; i < d->sheets.size(); ++i) {
        const Private::Sheet& s = d->sheets.at(i);
        // Writes into that sheet's BOUNDSHEET the position where its BOF record will start; at
        // begins after all the globals.
        put32(head, boundsheetAt.at(i), quint32(at));
        QByteArray h;
        record(h, rBOF, bof(0x0010));
        for (int c = 0; c < s.widths.size(); ++c) {
            if (s.widths.at(c) == 0)
                continue; // an empty column keeps the default width
            QByteArray b;
            u16(b, quint16(c));
            u16(b, quint16(c));
            // The width in 256ths of a character, the unit COLINFO uses.
            u16(b, quint16(std::lround(sheet::columnWidth(s.widths.at(c)) * 256)));
            u16(b, kXfDefault);
            u16(b, 0);
            u16(b, 0);
            record(h, rCOLINFO, b);
        }
        {
            QByteArray b;
            u32(b, 0);
            // Rows from 0 to one past the last one written, and columns from 0 to one past the
            // last one used.
            u32(b, quint32(s.rows));
            u16(b, 0);
            u16(b, quint16(s.columns));
            u16(b, 0);
            record(h, rDIMENSIONS, b);
        }
        QByteArray t;
        {
            QByteArray b;
            u16(b, i == 0 ? 0x06B6 : 0x00B6);
            u16(b, 0);
            u16(b, 0);
            u32(b, 0x40);
            u16(b, 0);
            u16(b, 0);
            u32(b, 0);
            record(t, rWINDOW2, b);
            record(t, rEOF, {});
        }
        at += h.size() + (s.cellsEnd - s.cellsStart) + t.size();
        sheetHeads << h;
        sheetTails << t;
    }
    // Raised to 4096 bytes so that the stream never falls into the small-block range; the padding
    // itself is written below.
    const qint64 streamSize = qMax(at, kMinStream);
    // Stream positions and sector numbers are 32-bit fields, so streams over 2^31 - 1 bytes are
    // refused.
    if (streamSize > 0x7FFFFFFFLL) {
        d->fail(QStringLiteral("A planilha passa do tamanho que um arquivo .xls comporta."));
        cancel();
        return false;
    }
    const Layout layout = layoutFor(streamSize);

    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile out(d->path);
    if (!out.open(QIODevice::WriteOnly)) {
        d->ioFail(out);
        cancel();
        return false;
    }
    bool ok = out.write(compoundHeader(layout)) == kSector;
    ok = ok && out.write(head) == head.size() && copyInto(d->sst, 0, d->sstWritten, out)
         && out.write(index) == index.size();
    for (int i = 0; ok && i < d->sheets.size(); ++i) {
        const Private::Sheet& s = d->sheets.at(i);
        ok = out.write(sheetHeads.at(i)) == sheetHeads.at(i).size()
             && copyInto(d->cells, s.cellsStart, s.cellsEnd - s.cellsStart, out)
             && out.write(sheetTails.at(i)) == sheetTails.at(i).size();
    }
    // The stream's last sector is filled up.
    if (ok) {
        // Zero bytes up to the end of the stream's last sector, which also lifts a short stream to
        // 4096 bytes.
        const qint64 pad = qint64(layout.streamSectors) * kSector - at;
        ok = out.write(QByteArray(pad, '\0')) == pad;
    }
    // Allocation table: the stream's chain, the table's own sectors, the
    // extension sectors and the directory.
    QByteArray fat;
    // Example with 8 stream sectors and 1 FAT sector: entries 0 to 6 point to the next sector, 7
    // ends the chain, 8 is marked as a FAT sector, 9 is the directory and the rest up to 128 are
    // free.
    for (quint32 i = 0; ok && i < layout.fatSectors * kEntriesPerSector; ++i) {
        quint32 v = kFree;
        if (i + 1 < layout.streamSectors)
            v = i + 1;
        else if (i + 1 == layout.streamSectors)
            v = kEnd;
        else if (i < layout.streamSectors + layout.fatSectors)
            v = kFatSector;
        else if (i < layout.directorySector)
            v = kDifSector;
        else if (i == layout.directorySector)
            v = kEnd;
        u32(fat, v);
        // Written in pieces of about 64 KiB, so the table is never held whole.
        if (fat.size() >= (1 << 16)) {
            ok = out.write(fat) == fat.size();
            fat.clear();
        }
    }
    ok = ok && out.write(fat) == fat.size();
    for (quint32 k = 0; ok && k < layout.difatSectors; ++k) {
        QByteArray b;
        for (int j = 0; j < kEntriesPerSector - 1; ++j) {
            // DIFAT sector k lists FAT sectors from 109 + 127 × k onward, and entries past the FAT
            // are free.
            const quint32 n = quint32(kHeaderDifat) + k * (kEntriesPerSector - 1) + quint32(j);
            u32(b, n < layout.fatSectors ? layout.streamSectors + n : kFree);
        }
        // The last entry links to the next DIFAT sector, or ends the chain in the final one.
        u32(b, k + 1 < layout.difatSectors ? layout.streamSectors + layout.fatSectors + k + 1 : kEnd);
        ok = out.write(b) == b.size();
    }
    if (ok) {
        QByteArray dir;
        // The root (type 5) has child 1, the Workbook stream (type 2) starting at sector 0. The
        // two empty entries fill the directory sector to 512 bytes.
        dir.append(directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0));
        dir.append(directoryEntry(QStringLiteral("Workbook"), 2, kFree, 0, quint64(streamSize)));
        dir.append(directoryEntry({}, 0, kFree, 0, 0));
        dir.append(directoryEntry({}, 0, kFree, 0, 0));
        ok = out.write(dir) == dir.size();
    }
    // On any failure the target keeps its old contents and both temporary files are removed.
    if (!ok || !out.commit()) {
        d->ioFail(out);
        out.cancelWriting();
        cancel();
        return false;
    }
    d->done = true;
    d->cells.remove();
    d->sst.remove();
    return true;
}

void XlsWriter::cancel()
{
    // Marking the writer done makes later writeRow calls refuse and keeps the destructor from
    // cancelling again. Only temporary files that have a name are removed.
    d->done = true;
    for (QTemporaryFile* f : {&d->cells, &d->sst})
        if (!f->fileName().isEmpty())
            f->remove();
}

} // namespace ulvex::xls
