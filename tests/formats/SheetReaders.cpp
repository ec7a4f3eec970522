/*
 * Reads spreadsheet files back into plain rows of cells so tests can check what a writer produced.
 * For .xls, freexl supplies the names and cell values, while a separate walk of the compound
 * file's Workbook stream collects column widths from the binary records, matched to sheets by
 * position. For .xlsx, the ZIP entries are parsed with QXmlStreamReader in a fixed order: styles
 * and shared strings first, then the workbook relationships, then the workbook's sheet list. Only
 * then are the sheet parts read, because each cell needs those tables. Every failure path returns
 * a ReadBook with ok left false and an error text.
 */
#include "tests/formats/SheetReaders.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

namespace ulvex::test {

namespace {

// ---------------------------------------------------------------- .xls

quint32 le32(const QByteArray& b, qint64 at)
{
    quint32 v = 0;
    // Assembles the four bytes from the highest address down, so bytes 01 02 03 04 give
    // 0x04030201.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Little-endian 16-bit read; the caller must keep at+1 inside the array, since QByteArray::at does
// no range check.
quint16 le16(const QByteArray& b, qint64 at)
{
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

// The "Workbook" stream of a compound file, by its allocation table.
QByteArray workbookStream(const QByteArray& file)
{
    // Anything shorter than the 512-byte header cannot hold a stream, so the result is empty.
    if (file.size() < 512)
        return {};
    // The sector size is a power of two whose exponent is stored in the header; an exponent of 9
    // gives 512-byte sectors.
    const int sector = 1 << le16(file, 0x1E);
    // Sector n starts after the 512-byte header; mid truncates at the end of the file, so the last
    // sector may come back short.
    auto sectorAt = [&](quint32 n) { return file.mid(qint64(512) + qint64(n) * sector, sector); };
    QList<quint32> fatSectors;
    const quint32 fatCount = le32(file, 0x2C);
    // The header itself lists at most 109 allocation-table sectors, and the count read at 0x2C
    // stops the loop earlier when fewer exist.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << le32(file, 0x4C + 4 * i);
    quint32 difat = le32(file, 0x44);
    // Further allocation-table sector numbers come from a chain of extension sectors; any number
    // at or above 0xFFFFFFFA ends that chain.
    while (difat < 0xFFFFFFFA && quint32(fatSectors.size()) < fatCount) {
        const QByteArray s = sectorAt(difat);
        // Each extension sector holds sector/4 - 1 entries, because its last four bytes link to
        // the next extension sector.
        for (int i = 0; i < sector / 4 - 1 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << le32(s, 4 * i);
        difat = le32(s, sector - 4);
    }
    QByteArray fatBytes;
    // The allocation table is the concatenation of its sectors; entry s, at byte 4*s, names the
    // sector that follows sector s.
    for (quint32 s : fatSectors)
        fatBytes += sectorAt(s);
    auto chain = [&](quint32 start) {
        QByteArray out;
        quint32 s = start;
        int guard = 0;
        // A sector number at or above 0xFFFFFFFA ends the chain, and the guard stops the walk
        // after ten million steps if the table loops.
        while (s < 0xFFFFFFFA && ++guard < 10000000) {
            out += sectorAt(s);
            // An entry that lies beyond the table ends the chain rather than reading past
            // fatBytes.
            if (qint64(s) * 4 + 4 > fatBytes.size())
                break;
            s = le32(fatBytes, qint64(s) * 4);
        }
        return out;
    };
    // The directory is itself a sector chain, starting at the sector named at 0x30.
    const QByteArray dir = chain(le32(file, 0x30));
    // Directory entries are 128 bytes each; a trailing partial entry is ignored.
    for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
        // The stored name length counts bytes including two trailing bytes.
        const int nameBytes = le16(dir, at + 0x40);
        QString name;
        // The name is read as UTF-16 units, and the last two counted bytes are skipped, so a count
        // of 18 yields eight characters.
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name += QChar(le16(dir, at + i));
        // The entry must be both named Workbook and of type 2; its chain is then cut to the byte
        // size stored at 0x78, dropping the padding in the last sector.
        if (name == QLatin1String("Workbook") && quint8(dir.at(at + 0x42)) == 2)
            return chain(le32(dir, at + 0x74)).left(qint64(le32(dir, at + 0x78)));
    }
    return {};
}

// Column widths per sheet, from the COLINFO records.
QList<QList<double>> xlsWidths(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file or a missing stream leaves the stream empty, so the loop below never runs
    // and no widths are returned.
    const QByteArray stream = workbookStream(f.readAll());
    QList<QList<double>> out;
    qint64 at = 0;
    // Records are laid out as a type word, a size word and size bytes of body, one after another.
    while (at + 4 <= stream.size()) {
        const quint16 type = le16(stream, at);
        const quint16 size = le16(stream, at + 2);
        // Each 0x0809 record whose body starts with a second word of 0x0010 opens a new sheet's
        // width list; later width records go to the last list opened.
        if (type == 0x0809 && size >= 4 && le16(stream, at + 6) == 0x0010)
            out.append(QList<double>());
        // Width records that come before any sheet is opened are dropped.
        if (type == 0x007D && !out.isEmpty() && size >= 6) {
            const int first = le16(stream, at + 4);
            const int last = le16(stream, at + 6);
            // Widths are stored in 1/256 of a character, so a stored 2560 gives 10.0.
            const double width = le16(stream, at + 8) / 256.0;
            // The record covers columns first to last inclusive, and the list is padded with zeros
            // up to the last column.
            for (int c = first; c <= last; ++c) {
                while (out.last().size() <= c)
                    out.last().append(0);
                out.last()[c] = width;
            }
        }
        // The body size advances the cursor even for records that are not decoded.
        at += 4 + size;
    }
    return out;
}

} // namespace

// Builds the whole book through freexl, stopping at the first sheet or cell freexl refuses and
// returning ok false with that position in the error.
ReadBook readXls(const QString& path)
{
    ReadBook book;
    const void* handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        book.error = QStringLiteral("freexl_open: %1").arg(rc);
        // freexl_open may hand back a handle even when it fails, so the handle is closed here.
        if (handle)
            freexl_close(handle);
        return book;
    }
    unsigned int count = 0;
    // If the count query fails, count stays 0 and the book reads as ok with no sheets.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    // The widths come from a separate pass over the raw file, independent of freexl's handle.
    const QList<QList<double>> widths = xlsWidths(path);
    for (unsigned short s = 0; s < count; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        // The worksheet must be made active before its dimensions and cells can be read, so these
        // two calls keep this order.
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
            book.error = QStringLiteral("freexl: sheet %1").arg(s);
            freexl_close(handle);
            return book;
        }
        // Every row gets exactly columns cells, which keeps rows padded as ReadSheet promises.
        for (unsigned int r = 0; r < rows; ++r) {
            QList<ReadCell> line;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                ReadCell cell;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    book.error = QStringLiteral("freexl: cell %1,%2").arg(r).arg(c);
                    freexl_close(handle);
                    return book;
                }
                // Any type not listed here leaves the cell at its default kind "null" with an
                // empty value.
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell = {QStringLiteral("int"), QString::number(v.value.int_value), {}};
                    break;
                case FREEXL_CELL_DOUBLE:
                    // Seventeen significant digits keep every double distinct when it is compared
                    // as text.
                    cell = {QStringLiteral("double"), QString::number(v.value.double_value, 'g', 17), {}};
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = {QStringLiteral("text"), QString::fromUtf8(v.value.text_value), {}};
                    break;
                case FREEXL_CELL_DATE:
                    cell = {QStringLiteral("date"), QString::fromUtf8(v.value.text_value), {}};
                    break;
                case FREEXL_CELL_DATETIME:
                    cell = {QStringLiteral("datetime"), QString::fromUtf8(v.value.text_value), {}};
                    break;
                case FREEXL_CELL_TIME:
                    cell = {QStringLiteral("time"), QString::fromUtf8(v.value.text_value), {}};
                    break;
                default:
                    break;
                }
                line << cell;
            }
            sheet.rows << line;
        }
        // Widths are paired with sheets by position; value() gives an empty list when the record
        // pass found fewer sheets.
        sheet.widths = widths.value(s);
        book.sheets << sheet;
    }
    freexl_close(handle);
    book.ok = true;
    return book;
}

// ---------------------------------------------------------------- .xlsx

namespace {

// Returns the whole entry, or an empty array when the entry is missing, cannot be opened or reads
// short, so a missing part parses as an empty document.
QByteArray zipEntry(zip_t* z, const QString& name)
{
    zip_stat_t st;
    if (zip_stat(z, name.toUtf8().constData(), 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0);
    if (!f)
        return {};
    // The buffer is sized from the stat so that a single read fills it.
    QByteArray data(qsizetype(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // A short read is treated as failure rather than returning a truncated part.
    return n == zip_int64_t(st.size) ? data : QByteArray();
}

// Text of an element and its descendants (the runs of a rich string).
QString elementText(QXmlStreamReader& x)
{
    QString text;
    // The reader sits just after the caller's start tag, so depth 1 means inside it; the loop ends
    // on its matching end tag.
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // readElementText consumes the t element's own end tag, so depth does not change for
            // it, and text from every t descendant is joined.
            if (x.name() == QLatin1String("t"))
                text += x.readElementText();
            else
                ++depth;
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// Turns the letters of a cell reference into a zero-based column, base 26 with A as 1: "B3" gives
// 1, and "AA10" gives 27 - 1 = 26.
int columnOf(const QString& ref)
{
    int c = 0;
    for (QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}

} // namespace

ReadBook readXlsx(const QString& path)
{
    ReadBook book;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) {
        book.error = QStringLiteral("zip_open: %1").arg(err);
        return book;
    }
    // Number formats of the styles.
    QHash<int, QString> formatCodes;
    // Holds the numFmtId of each xf inside cellXfs, in document order, so that a cell's s
    // attribute indexes it directly.
    QList<int> styleFormats;
    {
        QXmlStreamReader x(zipEntry(z, QStringLiteral("xl/styles.xml")));
        // The flag keeps xf elements that lie outside cellXfs from shifting the style indexes.
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                formatCodes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   x.attributes().value(QLatin1String("formatCode")).toString());
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                styleFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
        }
    }
    QStringList shared;
    {
        // Shared strings are kept in order, because cells of type s refer to them by position.
        QXmlStreamReader x(zipEntry(z, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared << elementText(x);
        }
    }
    // Maps relationship Id to Target, so each workbook sheet entry can find its part.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(zipEntry(z, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(),
                               x.attributes().value(QLatin1String("Target")).toString());
        }
    }
    QList<QPair<QString, QString>> sheets;
    {
        QXmlStreamReader x(zipEntry(z, QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                QString id;
                // The id attribute is matched by local name whatever its namespace prefix; an
                // unknown id gives an empty target.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                sheets.append({x.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
            }
        }
    }
    for (const auto& [name, target] : sheets) {
        ReadSheet sheet;
        sheet.name = name;
        // A leading slash makes the target relative to the package root; otherwise it is relative
        // to the xl folder.
        QString entry = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        QXmlStreamReader x(zipEntry(z, entry));
        int columns = 0;
        // Row -1 means no row element has been seen yet, so cells before the first row are
        // skipped.
        int row = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("col")) {
                const int min = x.attributes().value(QLatin1String("min")).toInt();
                const int max = x.attributes().value(QLatin1String("max")).toInt();
                // min and max are 1-based and inclusive; the list is padded with zeros so that
                // column c lands at index c-1.
                for (int c = min; c <= max; ++c) {
                    while (sheet.widths.size() < c)
                        sheet.widths << 0;
                    sheet.widths[c - 1] = x.attributes().value(QLatin1String("width")).toDouble();
                }
            } else if (x.name() == QLatin1String("row")) {
                // The 1-based r attribute places the row, and missing rows in between become empty
                // rows.
                row = x.attributes().value(QLatin1String("r")).toInt() - 1;
                while (sheet.rows.size() <= row)
                    sheet.rows << QList<ReadCell>();
            } else if (x.name() == QLatin1String("c") && row >= 0) {
                // The column comes from the cell's reference, not from its position among its
                // siblings.
                const int c = columnOf(x.attributes().value(QLatin1String("r")).toString());
                const QString t = x.attributes().value(QLatin1String("t")).toString();
                const int style = x.attributes().value(QLatin1String("s")).toInt();
                ReadCell cell;
                QString v;
                bool inlineText = false;
                // This walks the cell's children up to its end tag, so an inline string's t
                // element is never mistaken for a shared-string entry.
                int depth = 1;
                while (depth > 0 && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement()) {
                        if (x.name() == QLatin1String("v")) {
                            // readElementText consumes the v end tag, so depth stays as it was.
                            v = x.readElementText();
                        } else if (x.name() == QLatin1String("is")) {
                            v = elementText(x);
                            inlineText = true;
                        } else {
                            ++depth;
                        }
                    } else if (x.isEndElement()) {
                        --depth;
                    }
                }
                // Type s means the value is a shared-string index; an index out of range gives an
                // empty text.
                if (t == QLatin1String("s"))
                    cell = {QStringLiteral("text"), shared.value(v.toInt()), {}};
                else if (t == QLatin1String("inlineStr") || t == QLatin1String("str") || inlineText)
                    cell = {QStringLiteral("text"), v, {}};
                else if (!v.isEmpty())
                    cell = {QStringLiteral("number"), v, formatCodes.value(styleFormats.value(style))};
                // The row is padded with null cells up to this column, so skipped columns read
                // back as null.
                QList<ReadCell>& line = sheet.rows[row];
                while (line.size() <= c)
                    line << ReadCell{};
                line[c] = cell;
                // The widest column seen so far sets the padding applied to every row once the
                // sheet is done.
                columns = qMax(columns, c + 1);
            }
        }
        // Padding happens after the whole sheet is read, so earlier short rows grow to the final
        // width.
        for (QList<ReadCell>& line : sheet.rows)
            while (line.size() < columns)
                line << ReadCell{};
        book.sheets << sheet;
    }
    zip_close(z);
    book.ok = true;
    return book;
}

ReadBook readSheetFile(const QString& path)
{
    // Any name not ending in .xlsx, in any case, goes to the .xls reader.
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? readXlsx(path) : readXls(path);
}

} // namespace ulvex::test
