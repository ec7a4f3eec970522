/*
 * Pull tokenizer for XML, working on UTF-8 bytes held either as a whole document or in a buffer
 * that a Source callback fills in pieces. A document with a non-UTF-8 BOM or a non-UTF-8 declared
 * encoding is converted to UTF-8 first; a streamed one is read whole so it can be handled the same
 * way. next() drives scan(), which yields start tags, end tags and text as views into the buffer
 * while checking well-formedness: one root element, matching tags, quoted attribute values and
 * known entity references. checkCharacters() validates every byte once as UTF-8 made of characters
 * XML allows. Text and attribute values stay raw until appendText() or attributeText() decode
 * them, and the first failure leaves the scanner stuck at Token::Error.
 */
#include "formats/xlsx/XmlScanner.h"

#include <QStringConverter>

#include <cstring>

namespace ulvex::xlsx {

namespace {

// Only the four XML whitespace characters; other control bytes are not blanks.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Any byte from 0x80 up is accepted, so every multibyte UTF-8 character may begin a name; digits,
// '-' and '.' may not.
bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Excludes the control characters other than tab, LF and CR, the surrogates, and U+FFFE and
// U+FFFF.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Drops everything up to the last colon, so "x:row" gives "row"; a name without a colon is
// returned whole.
QByteArrayView localNameOf(QByteArrayView qualified)
{
    for (qsizetype i = qualified.size(); i-- > 0;)
        if (qualified[i] == ':')
            return qualified.sliced(i + 1);
    return qualified;
}

// Expects a Unicode scalar value; for example U+00E9 becomes C3 A9 (0xC0|3, then 0x80|0x29).
void appendUtf8(char32_t c, QByteArray* out)
{
    if (c < 0x80) {
        out->append(char(c));
    } else if (c < 0x800) {
        out->append(char(0xC0 | (c >> 6)));
        out->append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->append(char(0xE0 | (c >> 12)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    } else {
        out->append(char(0xF0 | (c >> 18)));
        out->append(char(0x80 | ((c >> 12) & 0x3F)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    }
}

// The character a reference between '&' and ';' stands for; 0 when none.
char32_t referenced(QByteArrayView ref)
{
    if (ref == "lt")
        return '<';
    if (ref == "gt")
        return '>';
    if (ref == "amp")
        return '&';
    if (ref == "quot")
        return '"';
    if (ref == "apos")
        return '\'';
    // A numeric reference needs '#' and at least one more byte; "#x41" reads the hex digits "41"
    // as 4*16+1 = 65, which is 'A'.
    if (ref.size() < 2 || ref[0] != '#')
        return 0;
    const bool hex = ref[1] == 'x';
    const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t c = 0;
    for (const char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return 0;
        c = c * (hex ? 16 : 10) + char32_t(v);
        // The bound is checked after every digit, so at most eight digits never overflow char32_t.
        if (c > 0x10FFFF)
            return 0;
    }
    // A reference to a character XML forbids, such as "#1", returns 0 like an unknown name.
    return isXmlChar(c) ? c : 0;
}

// The encoding named in an XML declaration; empty when none is named.
QByteArray declaredEncoding(const QByteArray& document)
{
    if (!document.startsWith("<?xml"))
        return {};
    const qsizetype end = document.indexOf("?>");
    if (end < 0)
        return {};
    // Only the text before the first "?>" is searched, so "encoding" appearing later in the
    // document is not taken.
    const QByteArray decl = document.left(end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // Skips the eight letters of "encoding" and any blanks or '=', so encoding = 'UTF-16' yields
    // UTF-16.
    qsizetype i = at + 8;
    while (i < decl.size() && (isSpace(decl[i]) || decl[i] == '='))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const qsizetype close = decl.indexOf(decl[i], i + 1);
    return close < 0 ? QByteArray() : decl.mid(i + 1, close - i - 1);
}

} // namespace

XmlScanner::XmlScanner(const QByteArray& document) : m_document(document)
{
    setUpWhole();
}

// The buffer is given its full size now and is not resized while pulling, so the views handed out
// stay valid.
XmlScanner::XmlScanner(qsizetype capacity, Source source) : m_source(std::move(source)), m_complete(false)
{
    m_document.resize(std::max<qsizetype>(capacity, 1));
    m_begin = m_p = m_end = m_checked = m_document.constData();
    // Enough of the start to see how the document is encoded.
    while (!m_complete && m_end - m_begin < 1024) {
        const qsizetype filled = m_end - m_begin;
        const qsizetype got = m_source(m_document.data() + filled, 1024 - filled);
        if (got <= 0) {
            m_complete = true;
            m_sourceFailed = got < 0;
        } else {
            m_end += got;
        }
    }
    const QByteArray head = QByteArray::fromRawData(m_begin, m_end - m_begin);
    const QByteArray encoding = declaredEncoding(head).toLower();
    // A BOM, a declaration cut off within those bytes, or a declared encoding other than UTF-8
    // sends the document down the whole-document path.
    if (QStringConverter::encodingForData(head) || (head.startsWith("<?xml") && !head.contains("?>"))
        || (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8")) {
        // Read whole and converted as any document.
        readRest();
        if (m_sourceFailed) {
            fail(QStringLiteral("o documento não pôde ser lido"));
            return;
        }
        // Only the bytes actually read go to the conversion, not the unused tail of the buffer.
        m_document.truncate(m_end - m_begin);
        // After readRest() the scanner is complete, so pull() never calls the source again.
        m_source = {};
        setUpWhole();
        return;
    }
    if (m_sourceFailed)
        fail(QStringLiteral("o documento não pôde ser lido"));
}

// Each call reads at most 1 << 18 = 262144 bytes into the free space after m_end.
void XmlScanner::pull()
{
    if (m_complete)
        return;
    const qsizetype filled = m_end - m_begin;
    // When the buffer is full, room is 0 and no read happens: got becomes -1, so the stream ends
    // with m_tooLong set.
    const qsizetype room = std::min<qsizetype>(m_document.size() - filled, qsizetype(1) << 18);
    const qsizetype got = room > 0 ? m_source(m_document.data() + filled, room) : -1;
    if (got <= 0) {
        m_complete = true;
        m_tooLong = room == 0;
        m_sourceFailed = got < 0;
        if (m_sourceFailed)
            fail(QStringLiteral("o documento não pôde ser lido"));
    } else {
        m_end += got;
    }
    // Checks the newly arrived bytes; if a bad one is found, m_p is left on it so lineNumber()
    // reports where it is.
    if (m_token != Token::Error) {
        const char* at = m_p;
        if (checkCharacters(checkLimit()))
            m_p = at;
    }
}

bool XmlScanner::readRest()
{
    while (!m_complete)
        pull();
    return !m_sourceFailed;
}

void XmlScanner::setUpWhole()
{
    QString problem;
    // A UTF-8 BOM is just dropped (3 bytes); any other BOM means decoding and re-encoding as
    // UTF-8.
    if (const auto bom = QStringConverter::encodingForData(m_document)) {
        if (*bom == QStringConverter::Utf8) {
            m_document = m_document.mid(3);
        } else {
            QStringDecoder decoder(*bom);
            const QString text = decoder.decode(m_document);
            if (decoder.hasError())
                problem = QStringLiteral("caracteres mal codificados");
            m_document = text.toUtf8();
        }
    } else {
        const QByteArray encoding = declaredEncoding(m_document).toLower();
        if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8") {
            // The decoder is looked up by the declared name; a name Qt does not know becomes a
            // reported problem.
            QStringDecoder decoder(encoding.constData());
            if (!decoder.isValid()) {
                problem = QStringLiteral("codificação não suportada: %1").arg(QString::fromLatin1(encoding));
            } else {
                const QString text = decoder.decode(m_document);
                if (decoder.hasError())
                    problem = QStringLiteral("caracteres mal codificados");
                m_document = text.toUtf8();
            }
        }
    }
    // m_document may have been replaced above, so every pointer is taken again from the new
    // buffer.
    m_begin = m_p = m_checked = m_document.constData();
    m_end = m_begin + m_document.size();
    // Called after the pointers are reset, so m_errorAt points into the current buffer.
    if (!problem.isEmpty())
        fail(problem);
}

// Only the first message and its position are kept; later calls just return Token::Error again.
XmlScanner::Token XmlScanner::fail(const QString& message)
{
    if (m_token != Token::Error) {
        m_error = message;
        m_errorAt = m_p;
    }
    m_token = Token::Error;
    return m_token;
}

qint64 XmlScanner::lineNumber() const
{
    const char* upTo = m_token == Token::Error && m_errorAt ? m_errorAt : m_p;
    qint64 lines = 1;
    for (const char* p = m_begin; p < upTo; ++p)
        lines += *p == '\n';
    return lines;
}

// Every byte once: valid UTF-8, and only characters XML allows; from where
// the last check ended, for characters that begin before `limit`.
bool XmlScanner::checkCharacters(const char* limit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(m_checked);
    const auto* stop = reinterpret_cast<const unsigned char*>(limit);
    const auto* end = reinterpret_cast<const unsigned char*>(m_end);
    // In the test, a byte sets its high bit if it is 0x80 or more (w) or below 0x20 (the
    // subtraction borrows into it while ~w keeps its clear high bit). A borrow can only start at
    // such a byte, so the word passes only when all eight bytes are 0x20 to 0x7F; tab, LF and CR
    // take the byte-by-byte path.
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    while (p < stop) {
        // Eight plain printable ASCII bytes at a time.
        if (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (((w | ((w - 0x20 * kOnes) & ~w)) & kHigh) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                m_p = reinterpret_cast<const char*>(p);
                fail(QStringLiteral("caractere inválido"));
                return false;
            }
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        // C0, C1, F5 to FF and bare continuation bytes are refused as lead bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            extra = -1;
            cp = 0;
        }
        // All continuation bytes must lie before m_end.
        bool ok = extra > 0 && end - p > extra;
        for (int i = 1; ok && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are refused too.
        if (ok)
            ok = (extra == 2 ? cp >= 0x800 : extra == 3 ? cp >= 0x10000 : true) && isXmlChar(cp);
        if (!ok) {
            m_p = reinterpret_cast<const char*>(p);
            fail(QStringLiteral("caracteres mal codificados"));
            return false;
        }
        p += extra + 1;
    }
    // m_checked only moves forward, so no byte is checked twice.
    if (p > reinterpret_cast<const unsigned char*>(m_checked))
        m_checked = reinterpret_cast<const char*>(p);
    return true;
}

// Every '&' must start a known reference that ends in ';' at most 12 bytes later: "&amp;" passes,
// while "& b" and "&nbsp;" fail with m_p on the '&'.
bool XmlScanner::checkReferences(QByteArrayView raw)
{
    qsizetype at = raw.indexOf('&');
    while (at >= 0) {
        const qsizetype semi = raw.indexOf(';', at + 1);
        if (semi < 0 || semi - at > 12 || !referenced(raw.sliced(at + 1, semi - at - 1))) {
            m_p = raw.data() + at;
            fail(QStringLiteral("referência de entidade inválida"));
            return false;
        }
        at = raw.indexOf('&', semi + 1);
    }
    return true;
}

// Runs without special bytes are copied as they are. CR and CR LF become LF; in attribute mode
// tab, LF, CR and CR LF each become one space, so "a\r\nb" gives "a b". CDATA expands no
// references.
void XmlScanner::decode(QByteArrayView raw, Mode mode, QByteArray* out)
{
    const char* p = raw.data();
    const char* end = p + raw.size();
    const bool attribute = mode == Mode::Attribute;
    const bool references = mode != Mode::CData;
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\r' && !(references && *q == '&') && !(attribute && (*q == '\t' || *q == '\n')))
            ++q;
        out->append(p, q - p);
        if (q == end)
            break;
        if (*q == '\r' || *q == '\t' || *q == '\n') {
            // Line ends read as one line feed; in a value, blanks as spaces.
            out->append(attribute ? ' ' : '\n');
            p = q + 1;
            if (*q == '\r' && p < end && *p == '\n')
                ++p;
            continue;
        }
        const char* semi = static_cast<const char*>(std::memchr(q, ';', size_t(end - q)));
        if (!semi) // checked when the text was scanned
            break;
        // checkReferences() has already accepted this reference, so referenced() does not return 0
        // here.
        appendUtf8(referenced(QByteArrayView(q + 1, semi - q - 1)), out);
        p = semi + 1;
    }
}

// On success m_p is just past the name, and the view points into the buffer.
bool XmlScanner::scanName(QByteArrayView* name)
{
    const char* start = m_p;
    if (m_p == m_end || !isNameStart(static_cast<unsigned char>(*m_p))) {
        fail(QStringLiteral("nome esperado"));
        return false;
    }
    ++m_p;
    while (m_p < m_end && isNameChar(static_cast<unsigned char>(*m_p)))
        ++m_p;
    *name = QByteArrayView(start, m_p - start);
    return true;
}

bool XmlScanner::scanStartTag()
{
    ++m_p; // '<'
    // Once the root has closed, any further start tag is refused.
    if (m_open.empty() && m_sawRoot) {
        fail(QStringLiteral("mais de um elemento raiz"));
        return false;
    }
    QByteArrayView qualified;
    if (!scanName(&qualified))
        return false;
    // Attributes belong to the latest start tag only.
    m_attributes.clear();
    for (;;) {
        // before marks where the blanks begin, so a="1"b="2" fails for lack of a space.
        const char* before = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end) {
            fail(QStringLiteral("marca não terminada"));
            return false;
        }
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_p + 1 == m_end || m_p[1] != '>') {
                fail(QStringLiteral("marca não terminada"));
                return false;
            }
            m_p += 2;
            // A self-closing tag is reported as StartElement now; next() then gives its EndElement
            // and pops it.
            m_pendingEnd = true;
            break;
        }
        if (m_p == before) {
            fail(QStringLiteral("espaço esperado antes do atributo"));
            return false;
        }
        QByteArrayView attrName;
        if (!scanName(&attrName))
            return false;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != '=') {
            fail(QStringLiteral("'=' esperado depois do atributo"));
            return false;
        }
        ++m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) {
            fail(QStringLiteral("valor de atributo sem aspas"));
            return false;
        }
        const char quote = *m_p++;
        // The value runs to the next matching quote, so it cannot contain that quote unescaped.
        const char* close = static_cast<const char*>(std::memchr(m_p, quote, size_t(m_end - m_p)));
        if (!close) {
            fail(QStringLiteral("valor de atributo não terminado"));
            return false;
        }
        const QByteArrayView raw(m_p, close - m_p);
        if (raw.contains('<')) {
            fail(QStringLiteral("'<' em valor de atributo"));
            return false;
        }
        if (!checkReferences(raw))
            return false;
        m_p = close + 1;
        // Namespace declarations are dropped. Others are kept by local name, and attribute()
        // returns the first match.
        if (attrName != "xmlns" && !attrName.startsWith("xmlns:"))
            m_attributes.push_back({localNameOf(attrName), raw});
    }
    m_sawRoot = true;
    // The qualified name is stacked so the end tag can be matched on it.
    m_open.push_back(qualified);
    m_name = localNameOf(qualified);
    return true;
}

bool XmlScanner::scanEndTag()
{
    m_p += 2; // "</"
    QByteArrayView qualified;
    if (!scanName(&qualified))
        return false;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    if (m_p == m_end || *m_p != '>') {
        fail(QStringLiteral("marca de fechamento não terminada"));
        return false;
    }
    ++m_p;
    // Qualified names must match exactly: <a:x></b:x> fails although the local names agree.
    if (m_open.empty() || !sameBytes(m_open.back(), qualified)) {
        fail(QStringLiteral("marca de fechamento não corresponde à de abertura"));
        return false;
    }
    m_open.pop_back();
    m_name = localNameOf(qualified);
    return true;
}

// Comments and processing instructions are passed over.
bool XmlScanner::skipMarkup()
{
    const QByteArrayView rest(m_p, m_end - m_p);
    QByteArrayView close;
    if (rest.startsWith("<?")) {
        close = "?>";
    } else if (rest.startsWith("<!--")) {
        close = "-->";
    } else if (rest.startsWith("<!DOCTYPE")) {
        // With no DOCTYPE, the only references accepted are the five named ones and numeric ones.
        fail(QStringLiteral("declaração de tipo de documento não aceita"));
        return false;
    } else {
        fail(QStringLiteral("marcação inválida"));
        return false;
    }
    const qsizetype at = rest.indexOf(close, 2);
    if (at < 0) {
        fail(QStringLiteral("marcação não terminada"));
        return false;
    }
    m_p += at + close.size();
    return true;
}

XmlScanner::Token XmlScanner::next()
{
    if (m_token == Token::Error)
        return m_token;
    // Completes a self-closing tag from scanStartTag().
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_open.pop_back();
        return m_token = Token::EndElement;
    }
    // The first call checks the characters already loaded.
    if (!m_started) {
        m_started = true;
        if (!checkCharacters(checkLimit()))
            return m_token;
    }
    for (;;) {
        const Token before = m_token;
        const char* start = m_p;
        const Token t = scan();
        // A token the end of what has come so far may have cut short is
        // scanned again with more (tags are whole once their '>' is there).
        if (m_complete || !(t == Token::Error || m_short || (t == Token::Text && m_p == m_end)))
            return t;
        // The failed or cut-off attempt is undone: the previous token, no error, m_p back at the
        // token start; the loop ends once pull() has made the stream complete.
        m_token = before;
        m_error.clear();
        m_errorAt = nullptr;
        m_short = false;
        m_p = start;
        pull();
        if (m_token == Token::Error)
            return m_token;
    }
}

XmlScanner::Token XmlScanner::scan()
{
    for (;;) {
        // While more input may come, m_short is set and the previous token is returned unchanged,
        // so next() pulls and scans again.
        if (m_p == m_end) {
            if (!m_complete) {
                m_short = true;
                return m_token;
            }
            if (!m_open.empty())
                return fail(QStringLiteral("fim inesperado do documento"));
            if (!m_sawRoot)
                return fail(QStringLiteral("o documento não tem elementos"));
            return m_token = Token::End;
        }
        if (*m_p == '<') {
            // A '<' as the very last byte cannot be told apart yet.
            if (m_end - m_p < 2)
                return fail(QStringLiteral("marca não terminada"));
            if (m_p[1] == '/')
                return scanEndTag() ? (m_token = Token::EndElement) : m_token;
            if (m_p[1] == '!' && QByteArrayView(m_p, m_end - m_p).startsWith("<![CDATA[")) {
                if (m_open.empty())
                    return fail(QStringLiteral("texto fora do elemento raiz"));
                // Skips the nine bytes of "<![CDATA[".
                const QByteArrayView rest(m_p + 9, m_end - m_p - 9);
                const qsizetype close = rest.indexOf("]]>");
                if (close < 0)
                    return fail(QStringLiteral("seção CDATA não terminada"));
                m_text = rest.first(close);
                m_textIsCData = true;
                m_p = rest.data() + close + 3;
                return m_token = Token::Text;
            }
            // Other "<!" and "<?" forms are skipped or refused, and scanning goes on.
            if (m_p[1] == '?' || m_p[1] == '!') {
                if (!skipMarkup())
                    return m_token;
                continue;
            }
            return scanStartTag() ? (m_token = Token::StartElement) : m_token;
        }
        const char* lt = static_cast<const char*>(std::memchr(m_p, '<', size_t(m_end - m_p)));
        if (!lt)
            lt = m_end;
        const QByteArrayView text(m_p, lt - m_p);
        // Outside the root only whitespace may appear, and it yields no token.
        if (m_open.empty()) {
            for (const char c : text)
                if (!isSpace(c))
                    return fail(QStringLiteral("texto fora do elemento raiz"));
            m_p = lt;
            continue;
        }
        // References are validated here so that decode() can rely on them later.
        if (!checkReferences(text))
            return m_token;
        m_p = lt;
        m_text = text;
        m_textIsCData = false;
        return m_token = Token::Text;
    }
}

// Linear search; raw is the value before decoding.
bool XmlScanner::attribute(QByteArrayView localName, QByteArrayView* raw) const
{
    for (const Attribute& a : m_attributes) {
        if (sameBytes(a.localName, localName)) {
            *raw = a.raw;
            return true;
        }
    }
    return false;
}

// A missing attribute gives an empty string.
QString XmlScanner::attributeText(QByteArrayView localName) const
{
    QByteArrayView raw;
    if (!attribute(localName, &raw))
        return QString();
    QByteArray text;
    decode(raw, Mode::Attribute, &text);
    return QString::fromUtf8(text);
}

void XmlScanner::appendText(QByteArray* out) const
{
    decode(m_text, m_textIsCData ? Mode::CData : Mode::Text, out);
}

// To be called just after a StartElement. Joins the decoded text of all descendants, so
// <t>a<b>c</b>d</t> gives "acd", and stops after the matching EndElement; returns false at End or
// Error.
bool XmlScanner::readElementText(QByteArray* out)
{
    int depth = 1;
    for (;;) {
        switch (next()) {
        case Token::Text:
            appendText(out);
            break;
        case Token::StartElement:
            ++depth;
            break;
        case Token::EndElement:
            if (--depth == 0)
                return true;
            break;
        case Token::End:
        case Token::Error:
            return false;
        }
    }
}

} // namespace ulvex::xlsx
