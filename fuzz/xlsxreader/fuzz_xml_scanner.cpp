// Feeds arbitrary bytes to the .xlsx reader's XML scanner as a document:
// every token, attribute and text is read. Nothing may crash, hang or read
// out of bounds; refusals are fine.

#include "formats/xlsx/XmlScanner.h"

#include <cstddef>
#include <cstdint>

using ulvex::xlsx::XmlScanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XmlScanner xml(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QByteArray text;
    for (int n = 0;; ++n) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Token::End || t == XmlScanner::Token::Error)
            break;
        if (t == XmlScanner::Token::Text) {
            xml.appendText(&text);
        } else if (t == XmlScanner::Token::StartElement) {
            (void)xml.attributeText("r");
            (void)xml.attributeText("t");
            if (n % 3 == 0 && !xml.readElementText(&text))
                break;
        }
        if (text.size() > (1 << 20))
            text.clear();
    }
    (void)xml.lineNumber();
    return 0;
}
