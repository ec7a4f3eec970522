#pragma once

// A small pull reader of XML held in memory, for the large parts of a
// workbook (sheets, shared strings). It works on the UTF-8 bytes in place:
// names and attribute values are views into the document, text is decoded
// only when asked for. It checks what makes a document well formed (tags
// nested and closed, one root, attributes quoted, known entity and character
// references, valid UTF-8 and XML characters) and refuses a document type
// declaration. Documents in another encoding are converted to UTF-8 first.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

namespace ulvex::xlsx {

// Equal bytes: for the short names of a document, without a call per test.
inline bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(const QByteArray& document);

    // Reads into `into` at most `room` bytes of what follows: how many; 0 at
    // the end of the document, -1 when it cannot be read.
    using Source = std::function<qsizetype(char* into, qsizetype room)>;
    // A document of fewer than `capacity` bytes, read from `source` a piece at
    // a time as the scanning comes to it. Tokens and errors are those of the
    // whole document (a document in another encoding is read whole first).
    XmlScanner(qsizetype capacity, Source source);
    // Reads what is left from the source, checking its characters; false
    // when the source failed or held more than `capacity` bytes.
    bool readRest();
    bool sourceFailed() const { return m_sourceFailed; }
    bool tooLong() const { return m_tooLong; }

    Token next();
    Token token() const { return m_token; }
    bool hasError() const { return m_token == Token::Error; }
    // The error in words and the line it was found on (1-based).
    QString errorString() const { return m_error; }
    qint64 lineNumber() const;
    // How far the scanner has come, as a part of the document (0 to 1).
    double done() const { return m_document.isEmpty() ? 1.0 : double(m_p - m_begin) / double(m_document.size()); }

    // Local name (any prefix dropped) of the current start or end element.
    QByteArrayView name() const { return m_name; }
    // An attribute of the current start element by local name; namespace
    // declarations are no attributes. Raw: entity references not replaced.
    bool attribute(QByteArrayView localName, QByteArrayView* raw) const;
    QString attributeText(QByteArrayView localName) const;

    // Appends the current text token's characters (references replaced, line
    // ends normalised) as UTF-8.
    void appendText(QByteArray* out) const;
    // From a start element to its end: the text of everything inside, as
    // UTF-8. False on an error.
    bool readElementText(QByteArray* out);

private:
    struct Attribute {
        QByteArrayView localName;
        QByteArrayView raw;
    };

    Token fail(const QString& message);
    void setUpWhole();
    Token scan();
    void pull();
    bool scanStartTag();
    bool scanEndTag();
    bool skipMarkup();
    bool scanName(QByteArrayView* name);
    bool checkCharacters(const char* limit);
    // Characters are checked up to here: a character cut by the end of what
    // has come so far waits for the rest.
    const char* checkLimit() const { return m_complete || m_end - m_begin < 3 ? (m_complete ? m_end : m_begin) : m_end - 3; }
    bool checkReferences(QByteArrayView raw);
    enum class Mode { Text, CData, Attribute };
    static void decode(QByteArrayView raw, Mode mode, QByteArray* out);

    QByteArray m_document;
    const char* m_begin = nullptr;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    const char* m_errorAt = nullptr;
    Token m_token = Token::End;
    QString m_error;
    QByteArrayView m_name;
    QByteArrayView m_text;
    bool m_textIsCData = false;
    bool m_pendingEnd = false; // <a/>: the end element comes next
    bool m_sawRoot = false;
    bool m_started = false;
    std::vector<Attribute> m_attributes;
    std::vector<QByteArrayView> m_open; // qualified names of the open elements
    // A document read in pieces: it grows in m_document, which never moves.
    Source m_source;
    bool m_complete = true;   // the whole document is there
    bool m_sourceFailed = false;
    bool m_tooLong = false;
    bool m_short = false;     // the scanning came to the end of what is there
    const char* m_checked = nullptr; // characters checked up to here
};

} // namespace ulvex::xlsx
