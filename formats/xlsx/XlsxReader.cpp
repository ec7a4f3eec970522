/*
 * Reads the cells of .xlsx workbooks out of a ZIP package. open() and fromData() open the archive,
 * and start() follows the package relationships to the workbook part, lists its worksheets, loads
 * the shared strings and marks which cell styles carry a date number format. Private::scan walks
 * one sheet's sheetData, decodes each cell by its type and style and hands every cell with a value
 * to a callback. readSheet() builds a whole Sheet from those cells, while readRows() streams rows
 * to a sink and answers ReadWhole when rows arrive out of order or the part cannot be scanned in
 * pieces. Failures come back as a Problem, plus detail text when the caller asks for it.
 */
#include "formats/xlsx/XlsxReader.h"

#include "formats/xlsx/XmlScanner.h"
#include "formats/zip/ZipArchive.h"

#include <QHash>
#include <optional>
#include <QXmlStreamReader>

#include <vector>

namespace ulvex::xlsx {

using sheet::CellValue;
using sheet::CellRow;
using sheet::Problem;
using zip::ZipArchive;

namespace {

// One worksheet as the workbook lists it; its place in Private::sheets is the index that scan()
// and the public readers take.
struct SheetRef {
    QString name;
    QString part; // path of the sheet's part inside the archive
};

// `type` is the full relationship type URI, matched only on its last segment by endsWithType;
// `target` is already resolved to an archive path.
struct Relationship {
    QString type;
    QString target;
};

// Relationship targets are relative to the folder of the part that names them.
QString resolvePart(const QString& base, const QString& target)
{
    QString t = target;
    // Targets written with backslashes resolve like ordinary ones.
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts;
    // A target with a leading slash starts at the package root; any other starts in the folder of
    // `base`. An empty `base` (the package root) has no slash, so it starts at the root too.
    if (!t.startsWith(QLatin1Char('/'))) {
        const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            parts = base.left(slash).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    // ".." drops one folder but never goes above the root; "." and empty segments are skipped.
    // Example: base "xl/workbook.xml" with target "../media/a.png" gives "media/a.png", and with
    // target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
    for (const QString& p : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String("."))
            parts.append(p);
    }
    // The result never has a leading slash.
    return parts.join(QLatin1Char('/'));
}

QString relsPathOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty root part gives
    // "_rels/.rels", because slash is -1 and both pieces around it are empty.
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool endsWithType(const QString& type, QLatin1StringView tail)
{
    // The slash is required, so "worksheet" matches ".../worksheet" but not a type merely ending
    // in those letters, such as ".../chartsheet".
    return type.endsWith(QLatin1Char('/') + QString(tail));
}

// The value of an attribute by local name, whatever its prefix.
QStringView attr(const QXmlStreamAttributes& attrs, QLatin1StringView name)
{
    // The first attribute with that local name wins; an absent one yields an empty view.
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == name)
            return a.value();
    return {};
}

QString xmlError(const QXmlStreamReader& xml, const QString& part)
{
    // QXmlStreamReader reads the relationships, workbook and styles parts.
    return QStringLiteral("%1: %2 (linha %3)").arg(part, xml.errorString()).arg(xml.lineNumber());
}

QString xmlError(const XmlScanner& xml, const QString& part)
{
    // XmlScanner reads the shared strings and the sheets.
    return QStringLiteral("%1: %2 (linha %3)").arg(part, xml.errorString()).arg(xml.lineNumber());
}

// Text of a string item (<si> or <is>) as UTF-8: its <t> and the <t> of its
// runs, without the phonetic runs. The reader stands on the item's start.
bool stringItem(XmlScanner& xml, QByteArray* text)
{
    // Counts the elements open inside the item, so the item's own end tag is the one met at depth
    // 0.
    int depth = 0;
    bool phonetic = false;
    for (;;) {
        switch (xml.next()) {
        case XmlScanner::Token::StartElement:
            ++depth;
            // A phonetic run has its own <t>; while it is open those are skipped and its end tag
            // clears the flag.
            if (sameBytes(xml.name(), "rPh")) {
                phonetic = true;
            } else if (sameBytes(xml.name(), "t") && !phonetic) {
                // readElementText consumes the <t> through its end tag, so the depth is brought
                // back here instead of at an EndElement.
                if (!xml.readElementText(text))
                    return false;
                --depth;
            }
            break;
        case XmlScanner::Token::EndElement:
            if (depth == 0)
                return true;
            --depth;
            if (sameBytes(xml.name(), "rPh"))
                phonetic = false;
            break;
        case XmlScanner::Token::Text:
            break;
        // Running out of document inside an item fails; callers then look at the scanner's error
        // state.
        case XmlScanner::Token::End:
        case XmlScanner::Token::Error:
            return false;
        }
    }
}

// An attribute's value with its references replaced; empty when absent.
QByteArrayView attrValue(const XmlScanner& xml, QByteArrayView name, QByteArray* buffer)
{
    QByteArrayView raw;
    // Absent and empty attributes both give an empty view, so callers cannot tell them apart.
    if (!xml.attribute(name, &raw))
        return {};
    for (const char c : raw) {
        // Raw bytes are returned as they are unless they hold a reference or whitespace that XML
        // rewrites; only then is the value decoded, into `buffer`, which must outlive the returned
        // view.
        if (c == '&' || c == '\t' || c == '\n' || c == '\r') {
            *buffer = xml.attributeText(name).toUtf8();
            return *buffer;
        }
    }
    return raw;
}

// A number as text: as QString::toDouble reads it after trimming.
double numberOf(const QByteArray& value, bool* ok)
{
    const double v = QByteArrayView(value).trimmed().toDouble(ok);
    // When the byte parse fails the text is parsed again as a QString, and *ok reports that second
    // attempt.
    return *ok ? v : QString::fromUtf8(value).trimmed().toDouble(ok);
}

// "B12" -> column 2, row 12 (1-based); false when it is no cell reference.
bool parseRef(QByteArrayView ref, int* column, int* row)
{
    int col = 0, r = 0, i = 0;
    while (i < ref.size()) {
        const char c = ref[i];
        int v = 0;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 1;
        else
            break;
        // Letters build the column in base 26 with A = 1: "AB" gives 1 * 26 + 2 = 28. Checking the
        // limit after every letter keeps a long run of letters from overflowing.
        col = col * 26 + v;
        if (col > sheet::kMaxColumns)
            return false;
        ++i;
    }
    // A reference must start with a letter, so "$B12" and "12" are rejected.
    if (i == 0)
        return false;
    const int digits = i;
    while (i < ref.size()) {
        const char c = ref[i];
        // `digits` marks where the letters ended; a single "$" is allowed only there, so "B$12"
        // reads as column 2, row 12.
        if (c == '$' && i == digits)
            { ++i; continue; }
        if (c < '0' || c > '9')
            return false;
        r = r * 10 + (c - '0');
        // Checked after every digit, so long numbers cannot overflow.
        if (r > sheet::kMaxRows)
            return false;
        ++i;
    }
    // A reference without a row number, such as "B", or with row 0 is rejected.
    if (r == 0)
        return false;
    *column = col;
    *row = r;
    return true;
}

bool parseIsoDate(const QString& text, CellValue* out)
{
    QString t = text.trimmed();
    // The trailing "Z" is dropped, so the date and time are taken as written.
    if (t.endsWith(QLatin1Char('Z')))
        t.chop(1);
    // Tries a full date and time, then a date alone, then a time alone; "2007-05-12T10:30:00"
    // takes the first branch and "2007-05-12" the second.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid()) {
        *out = CellValue::date(dt.date(), dt.time());
        return true;
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid()) {
        *out = CellValue::date(d);
        return true;
    }
    const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (tm.isValid()) {
        *out = CellValue::date(QDate(1899, 12, 30), tm);
        return true;
    }
    return false;
}

} // namespace

bool isDateFormat(int id, const QString& code)
{
    // Format ids in these ranges count as dates whatever their code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    // Any other id with no custom code, such as 0, is not a date.
    if (code.isEmpty())
        return false;
    // Only the first section (positive numbers) decides; quoted text, escaped
    // characters and bracketed colours and locales are no date parts, while
    // [h], [mm] and [ss] are elapsed times.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        switch (c.unicode()) {
        case '"':
            quoted = true;
            break;
        // The character after a backslash, an underscore or an asterisk is literal, so it is
        // skipped: "\d" and "_)" hold no date part.
        case '\\':
        case '_':
        case '*':
            ++i;
            break;
        // Reaching ";" means the first section had no date part.
        case ';':
            return false;
        case '[': {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            // An unclosed bracket ends the check as not a date.
            if (end < 0)
                return false;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // "[h]", "[mm]" and "[ss]" count as dates; anything else in brackets, such as "[Red]"
            // or "[$-416]", is jumped over whole, so its letters are never looked at.
            if (!inside.isEmpty()
                && (inside.count(QLatin1Char('h')) == inside.size() || inside.count(QLatin1Char('m')) == inside.size()
                    || inside.count(QLatin1Char('s')) == inside.size()))
                return true;
            i = end;
            break;
        }
        default: {
            const char16_t l = c.toLower().unicode();
            // Example: "dd/mm/yyyy" and "h:mm" are dates, while "0.00" and "#,##0" are not.
            if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's')
                return true;
            // "General" and exponents hold none of these letters.
            break;
        }
        }
    }
    return false;
}

// start() fills this state and scan() reads it: `strings` by shared-string index, `dateStyles` by
// cellXfs position (true where that style's number format is a date) and `date1904` from
// workbookPr.
struct XlsxReader::Private {
    std::unique_ptr<ZipArchive> zip;
    QList<SheetRef> sheets;
    QList<QString> strings;
    std::vector<bool> dateStyles;
    bool date1904 = false;

    // Reads the whole part into `out`; on failure sets *problem and, when wanted, *detail.
    bool readPart(const QString& part, QByteArray* out, Problem* problem, QString* detail) const
    {
        ZipArchive::Error e = ZipArchive::Error::None;
        if (zip->read(part, out, &e))
            return true;
        partFailed(e, part, problem, detail);
        return false;
    }

    // Why a part could not be read.
    static void partFailed(ZipArchive::Error e, const QString& part, Problem* problem, QString* detail)
    {
        // Every other error, Missing included, reports Damaged; the detail text is set only when
        // `detail` is not null.
        switch (e) {
        case ZipArchive::Error::Encrypted:
            *problem = Problem::Locked;
            break;
        case ZipArchive::Error::TooLarge:
            *problem = Problem::TooLarge;
            break;
        case ZipArchive::Error::Unreadable:
            *problem = Problem::Unreadable;
            break;
        default:
            *problem = Problem::Damaged;
            break;
        }
        if (detail)
            *detail = QStringLiteral("%1: não foi possível ler a parte").arg(part);
    }

    // Done, Failed and Stopped are what the callbacks and scan() return; Stopped ends the scan
    // without an error text.
    enum class Scan {
        Done,
        Failed,
        Stopped,
        TooLarge, // (from `place`) too many cells
        Again,    // the sheet cannot be read in pieces: read it whole
    };

    // Puts a cell in its row, widened to it; TooLarge once the sheet's cells
    // (`cells`, counted as rows widen) pass the limit.
    static Scan placeCell(CellRow& cr, int column, CellValue&& cell, qint64* cells)
    {
        // Widening counts every added slot, gaps included: a first cell at column 10 adds 10 to
        // `cells`. A cell inside the current width adds nothing.
        if (cr.size() < column) {
            *cells += column - cr.size();
            if (*cells > sheet::kMaxCells)
                return Scan::TooLarge;
            cr.resize(column);
        }
        // A second cell with the same reference replaces the first.
        cr[column - 1] = std::move(cell);
        return Scan::Done;
    }

    // Reads sheet `index` in document order, handing each cell with a value
    // to `place(row, column, cell, done)` (1-based; `done` the part of the
    // sheet read), which returns Done to go on. `inPieces`: the sheet's part
    // is inflated as the scanning comes to it instead of whole first; the
    // outcome is the same.
    template <typename Place>
    Scan scan(int index, Place&& place, QString* name, QString* error, Problem* problem, bool inPieces = false) const
    {
        *problem = Problem::None;
        // An index outside the listed worksheets is reported as Damaged.
        if (index < 0 || index >= sheets.size()) {
            *problem = Problem::Damaged;
            if (error)
                *error = QStringLiteral("planilha inexistente");
            return Scan::Failed;
        }
        const SheetRef& ref = sheets.at(index);
        *name = ref.name;
        std::optional<XmlScanner> scanner;
        std::unique_ptr<ZipArchive::EntryReader> entry;
        ZipArchive::Error zipError = ZipArchive::Error::None;
        if (inPieces) {
            entry = zip->openEntry(ref.part, &zipError);
            if (!entry) {
                partFailed(zipError, ref.part, problem, error);
                return Scan::Failed;
            }
            // A negative declared size means the size is unknown; dropping the entry falls back to
            // reading the part whole.
            if (entry->declaredSize() < 0)
                entry.reset();
        }
        if (entry) {
            // The scanner pulls bytes straight from the entry, and a read fault lands in
            // `zipError` for `fail` to report.
            scanner.emplace(qsizetype(entry->declaredSize()) + 1, [&](char* into, qsizetype room) {
                return qsizetype(entry->read(into, room, &zipError));
            });
        } else {
            QByteArray bytes;
            if (!readPart(ref.part, &bytes, problem, error))
                return Scan::Failed;
            scanner.emplace(bytes); // the scanner holds the document
        }
        XmlScanner& xml = *scanner;

        // A fault is told as reading the part whole tells it: the archive's
        // first, then the characters of the whole document, then what the
        // scanning met.
        auto fail = [&](Problem why, const QString& text) {
            // When reading in pieces, the rest of the part is scanned first, so a later archive
            // fault or bad character outranks the cell's own reason. A part too long to scan this
            // way returns Again instead.
            if (entry) {
                xml.readRest();
                if (xml.tooLong())
                    return Scan::Again;
                if (xml.sourceFailed()) {
                    partFailed(zipError, ref.part, problem, error);
                    return Scan::Failed;
                }
            }
            *problem = xml.hasError() ? Problem::Damaged : why;
            if (error)
                *error = xml.hasError() ? xmlError(xml, ref.part) : text;
            return Scan::Failed;
        };
        // A row without an `r` attribute is numbered one after the previous row, starting from 0 +
        // 1 = 1.
        int rowNumber = 0;   // current row, 1-based
        int nextColumn = 1;  // column of a cell without reference
        bool inData = false;
        QByteArray buffer, value, inlineText;
        using Token = XmlScanner::Token;
        Token tok;
        while ((tok = xml.next()) != Token::End && tok != Token::Error) {
            if (tok == Token::EndElement) {
                if (sameBytes(xml.name(), "sheetData"))
                    inData = false;
                continue;
            }
            if (tok != Token::StartElement)
                continue;
            const QByteArrayView elementName = xml.name();
            if (sameBytes(elementName, "sheetData")) {
                inData = true;
                continue;
            }
            // Elements outside sheetData never yield cells.
            if (!inData)
                continue;
            if (sameBytes(elementName, "row")) {
                const QByteArrayView r = attrValue(xml, "r", &buffer);
                if (r.isEmpty()) {
                    ++rowNumber;
                } else {
                    bool ok = false;
                    // A row number that does not parse, or is below 1, is Damaged; after r="5", a
                    // row without `r` becomes 6.
                    const int n = r.toInt(&ok);
                    if (!ok || n < 1)
                        return fail(Problem::Damaged,
                                    QStringLiteral("número de linha inválido: %1").arg(QString::fromUtf8(r)));
                    rowNumber = n;
                }
                if (rowNumber > sheet::kMaxRows)
                    return fail(Problem::TooLarge, QStringLiteral("linhas demais"));
                // A cell without a reference takes the column after the previous cell in its row,
                // starting at column 1.
                nextColumn = 1;
                continue;
            }
            if (!sameBytes(elementName, "c"))
                continue;

            // A cell's reference overrides both its row element and the running column, so cells
            // can name rows out of order.
            int column = nextColumn, row = rowNumber;
            const QByteArrayView r = attrValue(xml, "r", &buffer);
            if (!r.isEmpty() && !parseRef(r, &column, &row))
                return fail(Problem::Damaged,
                            QStringLiteral("referência de célula inválida: %1").arg(QString::fromUtf8(r)));
            // Only a cell met before any <row> has row 0 here, since parseRef never returns it; it
            // goes to row 1.
            if (row < 1)
                row = 1;
            if (row > sheet::kMaxRows || column > sheet::kMaxColumns)
                return fail(Problem::TooLarge, QStringLiteral("planilha grande demais"));
            nextColumn = column + 1;
            QByteArray typeBuffer, styleBuffer;
            const QByteArrayView type = attrValue(xml, "t", &typeBuffer);
            const QByteArrayView style = attrValue(xml, "s", &styleBuffer);
            // A missing or unparsable `s` means style 0; a style index outside dateStyles is no
            // date.
            const int styleIndex = style.isEmpty() ? 0 : style.toInt();
            const bool dateStyle = styleIndex >= 0 && size_t(styleIndex) < dateStyles.size()
                                   && dateStyles[size_t(styleIndex)];

            // The cell's value: <v> (a formula's cached value too) or <is>.
            value.resize(0); // keeps the buffers from cell to cell
            inlineText.resize(0);
            bool haveValue = false;
            bool haveInline = false;
            int depth = 0;
            bool broken = false;
            // Consumes the cell's children through its end tag. `depth` counts other children such
            // as <f>, so their end tags do not end the cell; if there are several <v>, the last
            // one counts.
            while (!broken) {
                const Token t = xml.next();
                if (t == Token::StartElement) {
                    if (sameBytes(xml.name(), "v")) {
                        value.resize(0);
                        broken = !xml.readElementText(&value);
                        haveValue = true;
                    } else if (sameBytes(xml.name(), "is")) {
                        inlineText.resize(0);
                        broken = !stringItem(xml, &inlineText);
                        haveInline = true;
                    } else {
                        ++depth;
                    }
                } else if (t == Token::EndElement) {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (t == Token::End || t == Token::Error) {
                    broken = true;
                }
            }
            // A broken cell leaves the outer loop, and the scanner's error state after it decides
            // the outcome.
            if (broken)
                break;

            CellValue cell;
            if (sameBytes(type, "s")) {
                if (haveValue) {
                    bool ok = false;
                    // A shared-string cell holds an index into `strings`; an index that does not
                    // parse or falls outside the list is Damaged.
                    qlonglong i = QByteArrayView(value).trimmed().toLongLong(&ok);
                    if (!ok)
                        i = QString::fromUtf8(value).trimmed().toLongLong(&ok);
                    if (!ok || i < 0 || i >= strings.size())
                        return fail(Problem::Damaged, QStringLiteral("texto compartilhado inexistente: %1")
                                                          .arg(QString::fromUtf8(value)));
                    cell = CellValue::text(strings.at(qsizetype(i)));
                }
            } else if (sameBytes(type, "inlineStr")) {
                // Inline text comes from <is>, or from <v> when only that is present.
                if (haveInline)
                    cell = CellValue::text(QString::fromUtf8(inlineText));
                else if (haveValue)
                    cell = CellValue::text(QString::fromUtf8(value));
            } else if (sameBytes(type, "str")) {
                if (haveValue)
                    cell = CellValue::text(QString::fromUtf8(value));
            } else if (sameBytes(type, "b")) {
                if (haveValue)
                    cell = CellValue::number(QString::fromUtf8(value).trimmed() == QLatin1String("0") ? 0 : 1);
            } else if (sameBytes(type, "e")) {
                // Error values (#N/A, #DIV/0!) read as empty cells.
            } else if (sameBytes(type, "d")) {
                // Type "d" holds ISO 8601 text, read by parseIsoDate.
                if (haveValue && !parseIsoDate(QString::fromUtf8(value), &cell))
                    return fail(Problem::Damaged, QStringLiteral("data inválida: %1").arg(QString::fromUtf8(value)));
            } else if (haveValue) {
                bool ok = false;
                const double v = numberOf(value, &ok);
                if (!ok)
                    return fail(Problem::Damaged,
                                QStringLiteral("número inválido: %1").arg(QString::fromUtf8(value)));
                // Any other type, "n" or none, is a number; under a date style it becomes a day
                // number in the workbook's date system.
                cell = dateStyle ? CellValue::date(sheet::dayNumberFromSerial(v, date1904)) : CellValue::number(v);
            }
            // Cells with no value, error cells and shared-string cells without <v> never reach
            // `place`.
            if (cell.kind() == CellValue::Kind::Empty)
                continue;
            const Scan placed = place(row, column, std::move(cell), xml.done());
            if (placed == Scan::TooLarge)
                return fail(Problem::TooLarge, QStringLiteral("planilha grande demais"));
            // Stopped and any other result pass straight through, with no error text.
            if (placed != Scan::Done)
                return placed;
        }
        // The loop also ends on an Error token or a broken cell; a scanner error is reported here.
        if (xml.hasError())
            return fail(Problem::Damaged, QString());
        return Scan::Done;
    }

    // Relationships of a part: id -> type and target (resolved).
    bool relationships(const QString& part, QHash<QString, Relationship>* out, Problem* problem, QString* detail) const
    {
        const QString path = relsPathOf(part);
        // A part without a relationships part has no relationships, and that is no failure.
        if (!zip->contains(path))
            return true;
        QByteArray bytes;
        if (!readPart(path, &bytes, problem, detail))
            return false;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            // External targets lie outside the package and are left out.
            if (attr(a, QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            // When two relationships share an Id, the later one replaces the earlier.
            out->insert(attr(a, QLatin1String("Id")).toString(),
                        {attr(a, QLatin1String("Type")).toString(),
                         resolvePart(part, attr(a, QLatin1String("Target")).toString())});
        }
        if (xml.hasError()) {
            *problem = Problem::Damaged;
            if (detail)
                *detail = xmlError(xml, path);
            return false;
        }
        return true;
    }
};

XlsxReader::XlsxReader(std::unique_ptr<Private> p) : d(std::move(p)) {}

XlsxReader::~XlsxReader() = default;

namespace {

// Maps failures to open the archive itself; unlike partFailed, Missing and NotZip have problems of
// their own.
Problem problemOf(ZipArchive::Error e)
{
    switch (e) {
    case ZipArchive::Error::Missing:
        return Problem::Missing;
    case ZipArchive::Error::Unreadable:
        return Problem::Unreadable;
    case ZipArchive::Error::NotZip:
        return Problem::NotSpreadsheet;
    case ZipArchive::Error::Encrypted:
        return Problem::Locked;
    case ZipArchive::Error::TooLarge:
        return Problem::TooLarge;
    default:
        return Problem::Damaged;
    }
}

} // namespace

std::unique_ptr<XlsxReader> XlsxReader::open(const QString& path, Problem* problem, QString* detail)
{
    ZipArchive::Error e = ZipArchive::Error::None;
    auto p = std::make_unique<Private>();
    p->zip = ZipArchive::open(path, &e);
    // When the archive does not open, *problem is set and *detail is left as it was.
    if (!p->zip) {
        *problem = problemOf(e);
        return nullptr;
    }
    return start(std::move(p), problem, detail);
}

std::unique_ptr<XlsxReader> XlsxReader::fromData(const QByteArray& data, Problem* problem, QString* detail)
{
    ZipArchive::Error e = ZipArchive::Error::None;
    auto p = std::make_unique<Private>();
    p->zip = ZipArchive::fromData(data, &e);
    if (!p->zip) {
        *problem = problemOf(e);
        return nullptr;
    }
    return start(std::move(p), problem, detail);
}

// Steps in order: package relationships, workbook part, its relationships, sheets and date system,
// shared strings, styles. Any failure returns null with *problem set.
std::unique_ptr<XlsxReader> XlsxReader::start(std::unique_ptr<Private> p, Problem* problem, QString* detail)
{
    *problem = Problem::None;
    // The workbook part, named by the package's relationships.
    QString workbookPart;
    QHash<QString, Relationship> rootRels;
    if (!p->relationships(QString(), &rootRels, problem, detail))
        return nullptr;
    // When several relationships have this type, the one that wins depends on the hash's iteration
    // order.
    for (const Relationship& r : std::as_const(rootRels))
        if (endsWithType(r.type, QLatin1String("officeDocument")))
            workbookPart = r.target;
    // With no usable relationship, the conventional path is tried.
    if (workbookPart.isEmpty() || !p->zip->contains(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (!p->zip->contains(workbookPart)) {
        *problem = Problem::NotSpreadsheet;
        if (detail)
            *detail = QStringLiteral("o arquivo não tem a parte do livro (%1)").arg(workbookPart);
        return nullptr;
    }

    QHash<QString, Relationship> rels;
    if (!p->relationships(workbookPart, &rels, problem, detail))
        return nullptr;

    QByteArray bytes;
    if (!p->readPart(workbookPart, &bytes, problem, detail))
        return nullptr;
    {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            if (name == QLatin1String("workbookPr")) {
                const QStringView v = attr(xml.attributes(), QLatin1String("date1904"));
                // Only "1" or "true" turn on the 1904 date system.
                p->date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (name == QLatin1String("sheet")) {
                const QXmlStreamAttributes a = xml.attributes();
                // The relationship id, matched by local name whatever its prefix, so "sheetId" is
                // not picked up.
                const QString id = attr(a, QLatin1String("id")).toString();
                const auto rel = rels.constFind(id);
                if (rel == rels.cend() || !endsWithType(rel->type, QLatin1String("worksheet")))
                    continue; // chart sheets and dialogs hold no cells
                // Sheets keep workbook order; skipped non-worksheets do not take an index.
                p->sheets.append({attr(a, QLatin1String("name")).toString(), rel->target});
            }
        }
        if (xml.hasError()) {
            *problem = Problem::Damaged;
            if (detail)
                *detail = xmlError(xml, workbookPart);
            return nullptr;
        }
    }

    QString stringsPart, stylesPart;
    // The same iteration order decides if either type appears more than once.
    for (const Relationship& r : std::as_const(rels)) {
        if (endsWithType(r.type, QLatin1String("sharedStrings")))
            stringsPart = r.target;
        else if (endsWithType(r.type, QLatin1String("styles")))
            stylesPart = r.target;
    }

    // Without a shared-strings part `strings` stays empty, and any shared-string cell then fails
    // as nonexistent.
    if (!stringsPart.isEmpty() && p->zip->contains(stringsPart)) {
        if (!p->readPart(stringsPart, &bytes, problem, detail))
            return nullptr;
        XmlScanner xml(bytes);
        QByteArray text;
        XmlScanner::Token tok;
        while ((tok = xml.next()) != XmlScanner::Token::End && tok != XmlScanner::Token::Error) {
            // Each <si> is appended in turn, so its position is the index that cells use.
            if (tok != XmlScanner::Token::StartElement || xml.name() != "si")
                continue;
            text.clear();
            if (!stringItem(xml, &text))
                break;
            p->strings.append(QString::fromUtf8(text));
        }
        if (xml.hasError()) {
            *problem = Problem::Damaged;
            if (detail)
                *detail = xmlError(xml, stringsPart);
            return nullptr;
        }
    }

    // Without a styles part `dateStyles` stays empty, and no cell reads as a date.
    if (!stylesPart.isEmpty() && p->zip->contains(stylesPart)) {
        if (!p->readPart(stylesPart, &bytes, problem, detail))
            return nullptr;
        QHash<int, QString> formats;
        QXmlStreamReader xml(bytes);
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto tok = xml.readNext();
            if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (tok != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml.name();
            // Custom formats are looked up when each xf is read, so only those defined before
            // cellXfs in the document are seen.
            if (name == QLatin1String("numFmt")) {
                const QXmlStreamAttributes a = xml.attributes();
                formats.insert(attr(a, QLatin1String("numFmtId")).toInt(),
                               attr(a, QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                // The flag keeps xf elements of other lists, such as cellStyleXfs, out of
                // dateStyles.
                inCellXfs = true;
            } else if (name == QLatin1String("xf") && inCellXfs) {
                // An xf without numFmtId gets id 0.
                const int id = attr(xml.attributes(), QLatin1String("numFmtId")).toInt();
                // The xf's position in cellXfs is the index that a cell's `s` attribute names.
                p->dateStyles.push_back(isDateFormat(id, formats.value(id)));
            }
        }
        if (xml.hasError()) {
            *problem = Problem::Damaged;
            if (detail)
                *detail = xmlError(xml, stylesPart);
            return nullptr;
        }
    }
    return std::unique_ptr<XlsxReader>(new XlsxReader(std::move(p)));
}

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const SheetRef& s : d->sheets)
        names.append(s.name);
    return names;
}

bool XlsxReader::date1904() const
{
    return d->date1904;
}

bool XlsxReader::readSheet(int index, sheet::Sheet* out, QString* error, Problem* problemOut)
{
    Problem dummy = Problem::None;
    // `problemOut` may be null; `dummy` takes the problem then.
    Problem* problem = problemOut ? problemOut : &dummy;
    *out = sheet::Sheet();
    QList<CellRow>& rows = out->rows;
    qint64 cells = 0;
    const Private::Scan end = d->scan(
        index, [&](int row, int column, CellValue&& cell, double) {
            // Rows grow to the highest row seen; rows with no cells stay empty.
            if (rows.size() < row)
                rows.resize(row);
            CellRow& cr = rows[row - 1];
            if (cr.isEmpty() && row > 1)
                cr.reserve(rows[row - 2].size()); // rows are mostly alike
            return Private::placeCell(cr, column, std::move(cell), &cells);
        },
        &out->name, error, problem);
    // On failure only the sheet's name is kept.
    if (end != Private::Scan::Done) {
        const QString name = out->name;
        *out = sheet::Sheet();
        out->name = name;
        return false;
    }
    out->trimToUsedRange();
    return true;
}

// Scans in pieces and hands rows to `sink` in order along with the fraction of the part read.
sheet::RowsRead XlsxReader::readRows(int index, const sheet::RowSink& sink, QString* error, Problem* problem)
{
    // Cells gather into the row being read; a cell of a later row hands it over.
    sheet::SheetRow current;
    qint64 cells = 0;
    qsizetype width = 0;
    QString name;
    bool unordered = false;
    bool stopped = false;
    const Private::Scan end = d->scan(
        index, [&](int row, int column, CellValue&& cell, double done) {
            if (row != current.number) {
                // A row that goes backwards cannot be streamed; the caller is told to read the
                // sheet whole.
                if (row < current.number) {
                    unordered = true;
                    return Private::Scan::Stopped;
                }
                // A row with no cells is dropped without reaching the sink; a false from the sink
                // stops the scan.
                if (!current.cells.isEmpty()) {
                    // The width of the row just handed over becomes the reserve for the next one.
                    width = current.cells.size();
                    if (!sink(std::move(current), done)) {
                        stopped = true;
                        return Private::Scan::Stopped;
                    }
                }
                current = sheet::SheetRow{row, {}};
                current.cells.reserve(width);
            }
            CellRow& cr = current.cells;
            return Private::placeCell(cr, column, std::move(cell), &cells);
        },
        &name, error, problem, true);
    // Out-of-order rows and a part that cannot be read in pieces both answer ReadWhole, before any
    // other outcome.
    if (unordered || end == Private::Scan::Again)
        return sheet::RowsRead::ReadWhole;
    if (stopped)
        return sheet::RowsRead::Stopped;
    if (end != Private::Scan::Done)
        return sheet::RowsRead::Failed;
    // The last row is held until the scan ends, then goes to the sink with progress 1.0.
    if (!current.cells.isEmpty() && !sink(std::move(current), 1.0))
        return sheet::RowsRead::Stopped;
    return sheet::RowsRead::Done;
}

} // namespace ulvex::xlsx
