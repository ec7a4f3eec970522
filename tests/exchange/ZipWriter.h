/*
 * Builds zip archives for the reader tests with libzip. writeZip adds each named byte array as an
 * entry and can encrypt one of them. minimalXlsx assembles the XML parts of a one-sheet workbook
 * as such a list, ready to pass to writeZip. The parts are chained by relationships: the root rels
 * name xl/workbook.xml, whose rels name the sheet and, when given, the shared strings and styles
 * parts.
 */
#pragma once

// Hand-made zip containers for the reader tests (a minimal .xlsx, damaged
// parts, an encrypted entry), written with libzip.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace ulvex::test {

using ZipEntries = QList<QPair<QString, QByteArray>>;

// `encrypted`: the name of an entry to encrypt (AES-256, password "x").
inline bool writeZip(const QString& path, const ZipEntries& entries, const QString& encrypted = {})
{
    int err = 0;
    // ZIP_TRUNCATE empties an existing file at this path, so every call starts an archive from
    // nothing.
    zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    QList<QByteArray> keep; // the sources read the bytes when the archive closes
    for (const auto& [name, data] : entries) {
        // The list holds a reference to each entry's bytes for as long as the archive is open.
        keep.append(data);
        // A last argument of 0 tells libzip not to free the buffer, which stays owned by the list.
        zip_source_t* src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // Names are stored flagged as UTF-8; the returned index is negative on failure.
        const zip_int64_t i = zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            // A source that was not added is still the caller's to free.
            zip_source_free(src);
            // Discarding drops the archive without writing the file.
            zip_discard(z);
            return false;
        }
        // Only the entry whose name equals the argument is encrypted.
        if (name == encrypted && zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "x") != 0) {
            zip_discard(z);
            return false;
        }
    }
    // Closing is when libzip reads the buffers and writes the archive.
    return zip_close(z) == 0;
}

// The parts of a minimal workbook with one sheet whose <sheetData> is `sheetData`.
inline ZipEntries minimalXlsx(const QByteArray& sheetData, const QByteArray& workbookPr = {},
                              const QByteArray& sharedStrings = {}, const QByteArray& styles = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rns = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const QByteArray relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    ZipEntries e;
    // A content-types part with no entries at all.
    e.append({QStringLiteral("[Content_Types].xml"),
              "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    e.append({QStringLiteral("_rels/.rels"),
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
              "<Relationship Id=\"rId1\" Type=\"" + relType + "officeDocument\" Target=\"xl/workbook.xml\"/>"
              "</Relationships>"});
    // workbookPr is raw XML placed just before <sheets>.
    e.append({QStringLiteral("xl/workbook.xml"),
              "<?xml version=\"1.0\"?><workbook " + ns + " " + rns + ">" + workbookPr
                  + "<sheets><sheet name=\"Plan1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"});
    // Targets here resolve against xl/, so worksheets/sheet1.xml names xl/worksheets/sheet1.xml.
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + relType + "worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isEmpty())
        rels += "<Relationship Id=\"rId3\" Type=\"" + relType + "styles\" Target=\"/xl/styles.xml\"/>";
    rels += "</Relationships>";
    e.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    e.append({QStringLiteral("xl/worksheets/sheet1.xml"),
              "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"});
    // The shared strings and the styles are wrapped in their root elements only when given; an
    // empty argument adds neither the part nor its relationship.
    if (!sharedStrings.isEmpty())
        e.append({QStringLiteral("xl/sharedStrings.xml"), "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        e.append({QStringLiteral("xl/styles.xml"), "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>"});
    return e;
}

} // namespace ulvex::test
