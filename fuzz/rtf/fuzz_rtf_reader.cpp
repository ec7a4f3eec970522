// Feeds arbitrary bytes to the RTF reader, puts what it read into a
// QTextDocument, writes that back as RTF and reads it again. Nothing may
// crash, hang or read out of bounds, and what was written must read back to
// the same text.

#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfTextDocument.h"
#include "formats/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Most inputs open as RTF, so the reader itself is what gets exercised.
    const QByteArray rtf = size > 0 && data[0] == 'X' ? bytes : QByteArray("{\\rtf1 ") + bytes;

    ulvex::rtf::Document model;
    if (!ulvex::rtf::read(rtf, &model))
        return 0;
    QTextDocument doc;
    ulvex::rtf::toTextDocument(model, &doc);
    const QByteArray written = ulvex::rtf::writeRtf(doc);
    QTextDocument again;
    if (!ulvex::rtf::readRtf(written, &again))
        abort();
    if (again.toPlainText() != doc.toPlainText())
        abort();
    return 0;
}
