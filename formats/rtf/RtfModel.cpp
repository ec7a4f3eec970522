/*
 * Joins runs into a paragraph's text and paragraphs into the document's text; a document without
 * paragraphs gives an empty string.
 */
#include "formats/rtf/RtfModel.h"

namespace ulvex::rtf {

QString Paragraph::text() const
{
    QString out;
    for (const Run& r : runs)
        out += r.text;
    return out;
}

QString Document::plainText() const
{
    QString out;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('\n');
        out += paragraphs[i].text();
    }
    return out;
}

} // namespace ulvex::rtf
