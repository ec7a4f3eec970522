/*
 * Opens a spreadsheet file and reports why it could not be opened. openWorkbook checks that the
 * path exists and can be read, then looks at the first bytes to hand the file to the xlsx or the
 * xls reader, and sets a Problem value otherwise. problemText turns that value into a short
 * Portuguese phrase for messages.
 */
#include "exchange/core/Workbooks.h"

#include "formats/xls/XlsReader.h"
#include "formats/xlsx/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace ulvex {

using sheet::Problem;

// The problem is reset first, so a caller may read it on success too.
std::unique_ptr<sheet::Workbook> openWorkbook(const QString& path, Problem* problem, QString* detail)
{
    *problem = Problem::None;
    const QFileInfo info(path);
    if (!info.exists()) {
        *problem = Problem::Missing;
        return nullptr;
    }
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        *problem = Problem::Unreadable;
        return nullptr;
    }
    // Only the first eight bytes are read; the content, not the extension, picks the reader.
    const QByteArray head = f.read(8);
    f.close();
    // Anything matching neither signature, including a file shorter than eight bytes, is
    // NotSpreadsheet.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return xlsx::XlsxReader::open(path, problem, detail);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return xls::XlsReader::open(path, problem, detail);
    *problem = Problem::NotSpreadsheet;
    return nullptr;
}

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Missing:
        return QStringLiteral("o arquivo não existe");
    case Problem::Unreadable:
        return QStringLiteral("o arquivo não pode ser lido");
    case Problem::NotSpreadsheet:
        return QStringLiteral("o arquivo não é uma planilha do Excel");
    case Problem::Damaged:
        return QStringLiteral("a planilha está danificada");
    case Problem::Locked:
        return QStringLiteral("a planilha está protegida por senha");
    case Problem::TooLarge:
        return QStringLiteral("a planilha é grande demais");
    }
    // Reached only for a value outside the listed ones, which gives the same empty text as None.
    return QString();
}

} // namespace ulvex
