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

#include <vector>

namespace ulvex::xlsx {

class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, End, Error };

    explicit XmlScanner(const QByteArray& document);

    Token next();
    Token token() const { return m_token; }
    bool hasError() const { return m_token == Token::Error; }
    // The error in words and the line it was found on (1-based).
    QString errorString() const { return m_error; }
    qint64 lineNumber() const;
    // How far the scanner has come, as a part of the document (0 to 1).
    double done() const { return m_end > m_begin ? double(m_p - m_begin) / double(m_end - m_begin) : 1.0; }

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
    bool scanStartTag();
    bool scanEndTag();
    bool skipMarkup();
    bool scanName(QByteArrayView* name);
    bool checkCharacters();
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
};

} // namespace ulvex::xlsx
