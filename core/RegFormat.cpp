/*
 * Reads and writes registry-export text limited to HKEY_LOCAL_MACHINE keys that hold text and
 * dword values, and merges such documents. decode picks a text encoding from the raw bytes. parse
 * hands the text to a single-pass Parser that walks a position and a line counter over the whole
 * string and builds a Document. write renders a Document back as a version 5.00 export, and apply
 * folds one Document into another. Key and value lookups go through normalizePath and
 * case-insensitive comparison, so paths spelled differently still meet.
 */
#include "core/RegFormat.h"

#include "core/Windows1252.h"

#include <QStringDecoder>

namespace ulvex::reg {

namespace {

const QString kHeader5 = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

// A hand-made parser over the whole text so that a quoted text may span lines.
class Parser {
public:
    // Holds a reference to the text, so the Parser must not outlive it; parse uses it only within
    // one expression.
    Parser(const QString& text, const QString& fileName) : m_s(text), m_file(fileName) {}

    // Stops at the first error: fail records only one message and the loop runs only while m_error
    // is empty, so a failed header skips the loop entirely. Each value attaches to the key from
    // the latest section; a failed section leaves current null, but its error has already ended
    // the loop.
    std::optional<Document> run(QString* error)
    {
        Document doc;
        if (!header()) {
            fail(QStringLiteral("not a registry file (expected \"%1\" or \"%2\" on the first line)")
                     .arg(kHeader5, kHeader4));
        }
        Key* current = nullptr;
        while (m_error.isEmpty()) {
            skipSpaceAndNewlines();
            if (atEnd())
                break;
            const QChar c = m_s.at(m_p);
            if (c == u';') {
                skipToEndOfLine();
            } else if (c == u'[') {
                // section returns a pointer to the element it just appended. Keys are appended
                // only there, and current is replaced at the same moment, so the pointer held is
                // always the live last element.
                current = section(doc);
            } else if (c == u'"' || c == u'@') {
                if (!current) {
                    fail(QStringLiteral("value outside of any [key] section"));
                    break;
                }
                value(*current);
            } else {
                fail(QStringLiteral("unexpected text \"%1\"").arg(restOfLine().left(40)));
            }
        }
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return doc;
    }

private:
    bool atEnd() const { return m_p >= m_s.size(); }

    // Keeps only the first message. A line of 0 means the current line, so callers pass the line
    // an entry began on when the cursor may have crossed newlines, as inside a multi-line quoted
    // text.
    void fail(const QString& what, int line = 0)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1:%2: %3").arg(m_file).arg(line ? line : m_line).arg(what);
    }

    QString restOfLine() const
    {
        // Returns the trimmed text from the cursor to the next newline, or to the end when there
        // is none; the cursor does not move.
        const qsizetype nl = m_s.indexOf(u'\n', m_p);
        return m_s.mid(m_p, nl < 0 ? -1 : nl - m_p).trimmed();
    }

    void skipToEndOfLine()
    {
        while (!atEnd() && m_s.at(m_p) != u'\n')
            ++m_p;
    }

    // Counts each newline it passes. This and quoted are the only places m_line advances, so a
    // newline crossed any other way would shift every later line number.
    void skipSpaceAndNewlines()
    {
        while (!atEnd()) {
            const QChar c = m_s.at(m_p);
            if (c == u'\n')
                ++m_line;
            else if (!isBlank(c))
                break;
            ++m_p;
        }
    }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(m_s.at(m_p)))
            ++m_p;
    }

    // After an entry only blanks may follow on the line.
    void expectEndOfLine()
    {
        skipBlanks();
        if (!atEnd() && m_s.at(m_p) != u'\n')
            fail(QStringLiteral("unexpected text after the value: \"%1\"").arg(restOfLine().left(40)));
    }

    bool header()
    {
        // The header must be the first non-blank line, compared after trimming, so a trailing
        // carriage return still matches.
        skipSpaceAndNewlines();
        const QString first = restOfLine();
        if (first != kHeader5 && first != kHeader4)
            return false;
        skipToEndOfLine();
        return true;
    }

    Key* section(Document& doc)
    {
        const int line = m_line;
        ++m_p; // '['
        const qsizetype close = m_s.indexOf(u']', m_p);
        const qsizetype nl = m_s.indexOf(u'\n', m_p);
        // The closing bracket must be on the same line: in "[HKLM\A" followed by a newline and
        // "]", the newline comes before the bracket and the section is refused.
        if (close < 0 || (nl >= 0 && nl < close)) {
            fail(QStringLiteral("key name without a closing \"]\""), line);
            return nullptr;
        }
        QString name = m_s.mid(m_p, close - m_p).trimmed();
        m_p = close + 1;
        expectEndOfLine();
        bool remove = false;
        // A leading '-' inside the brackets marks a key removal, as in "[-HKLM\Software\X]".
        if (name.startsWith(u'-')) {
            remove = true;
            name.remove(0, 1);
        }
        const qsizetype slash = name.indexOf(u'\\');
        // The root is the text before the first backslash. Either spelling of it is accepted and
        // then dropped, so Key::path holds only the part below it.
        const QString root = slash < 0 ? name : name.left(slash);
        if (root.compare(u"HKEY_LOCAL_MACHINE", Qt::CaseInsensitive) != 0
            && root.compare(u"HKLM", Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("only keys under HKEY_LOCAL_MACHINE can be stored, not \"%1\"")
                     .arg(root),
                 line);
            return nullptr;
        }
        const QString path = normalizePath(slash < 0 ? QString() : name.mid(slash + 1));
        // A bare "[HKLM]" or "[HKLM\\]" normalizes to an empty path and is refused.
        if (path.isEmpty()) {
            fail(QStringLiteral("a key below HKEY_LOCAL_MACHINE is needed"), line);
            return nullptr;
        }
        Key key;
        key.path = path;
        key.remove = remove;
        doc.keys.append(key);
        return &doc.keys.last();
    }

    // Reads a quoted text starting at the opening quote; \\ and \" are escapes.
    std::optional<QString> quoted()
    {
        const int line = m_line;
        ++m_p; // opening quote
        QString out;
        while (!atEnd()) {
            const QChar c = m_s.at(m_p);
            if (c == u'"') {
                ++m_p;
                return out;
            }
            if (c == u'\\' && m_p + 1 < m_s.size()
                && (m_s.at(m_p + 1) == u'\\' || m_s.at(m_p + 1) == u'"')) {
                out.append(m_s.at(m_p + 1));
                m_p += 2;
                continue;
            }
            if (c == u'\n')
                ++m_line;
            out.append(c);
            ++m_p;
        }
        fail(QStringLiteral("text without a closing quote"), line);
        return std::nullopt;
    }

    void value(Key& key)
    {
        // Reads one name=data entry, where '@' gives an empty name, the key's default value. The
        // check for a removed key comes only after '=' is read, so any entry in a removal section,
        // including "Name"=-, is refused with that entry's line.
        const int line = m_line;
        Value v;
        if (m_s.at(m_p) == u'@') {
            ++m_p;
        } else {
            const auto name = quoted();
            if (!name)
                return;
            v.name = *name;
        }
        skipBlanks();
        if (atEnd() || m_s.at(m_p) != u'=') {
            fail(QStringLiteral("expected \"=\" after the value name"), line);
            return;
        }
        ++m_p;
        skipBlanks();
        if (key.remove) {
            fail(QStringLiteral("value inside a key being removed"), line);
            return;
        }
        if (!atEnd() && m_s.at(m_p) == u'"') {
            const auto text = quoted();
            if (!text)
                return;
            v.text = *text;
        } else if (!atEnd() && m_s.at(m_p) == u'-') {
            ++m_p;
            v.remove = true;
        } else if (m_s.mid(m_p, 6).compare(u"dword:", Qt::CaseInsensitive) == 0) {
            m_p += 6;
            qsizetype end = m_p;
            while (end < m_s.size() && isHexDigit(m_s.at(end)))
                ++end;
            const qsizetype digits = end - m_p;
            if (digits < 1 || digits > 8) {
                fail(QStringLiteral("dword value needs 1 to 8 hexadecimal digits"), line);
                return;
            }
            v.isInteger = true;
            // Takes a run of 1 to 8 hex digits after dword:, read as unsigned and cast to qint32:
            // dword:ffffffff becomes -1 and dword:10 becomes 16. Anything after the digits is
            // caught by expectEndOfLine.
            v.integer = qint32(m_s.mid(m_p, digits).toUInt(nullptr, 16));
            m_p = end;
        } else {
            const QString rest = restOfLine();
            const qsizetype colon = rest.indexOf(u':');
            // Hex-typed values such as hex(2): get a message naming their type; anything else is
            // reported as malformed.
            if (colon > 0 && rest.startsWith(u"hex", Qt::CaseInsensitive)) {
                fail(QStringLiteral("value type \"%1\" is not supported (only text and dword)")
                         .arg(rest.left(colon)),
                     line);
            } else {
                fail(QStringLiteral("malformed value \"%1\"").arg(rest.left(40)), line);
            }
            return;
        }
        expectEndOfLine();
        // The value is stored only when no error was met, so a failed line adds nothing.
        if (m_error.isEmpty())
            key.values.append(v);
    }

    static bool isHexDigit(QChar c)
    {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }

    const QString& m_s;
    QString m_file;
    qsizetype m_p = 0;
    int m_line = 1;
    QString m_error;
};

// Inverse of quoted: puts a backslash before each backslash and quote, then wraps the result in
// quotes, so a"b becomes "a\"b".
QString escaped(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (const QChar c : s) {
        if (c == u'\\' || c == u'"')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

} // namespace

QString normalizePath(const QString& path)
{
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString& p : parts) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            kept.append(t);
    }
    return kept.join(u'\\');
}

bool samePath(const QString& a, const QString& b)
{
    return normalizePath(a).compare(normalizePath(b), Qt::CaseInsensitive) == 0;
}

Key* Document::findKey(const QString& path)
{
    const QString p = normalizePath(path);
    for (Key& k : keys) {
        if (k.path.compare(p, Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

const Key* Document::findKey(const QString& path) const
{
    // Forwards to the non-const overload, which only searches and changes nothing.
    return const_cast<Document*>(this)->findKey(path);
}

Key& Document::ensureKey(const QString& path)
{
    // Matching uses the normalized path without regard to case, so an existing key keeps its
    // spelling; only a new key takes the given path, normalized. The returned reference points
    // into keys and goes stale after a later append or removal.
    if (Key* k = findKey(path))
        return *k;
    Key k;
    k.path = normalizePath(path);
    keys.append(k);
    return keys.last();
}

void Document::removeKey(const QString& path)
{
    const QString p = normalizePath(path);
    // The trailing backslash spares siblings that only share a prefix: removing "Software\A" also
    // drops "Software\A\B" but not "Software\AB".
    const QString below = p + u'\\';
    keys.removeIf([&](const Key& k) {
        return k.path.compare(p, Qt::CaseInsensitive) == 0
            || k.path.startsWith(below, Qt::CaseInsensitive);
    });
}

Value* findValue(Key& key, const QString& name)
{
    for (Value& v : key.values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    }
    return nullptr;
}

const Value* findValue(const Key& key, const QString& name)
{
    return findValue(const_cast<Key&>(key), name);
}

QString decode(const QByteArray& bytes)
{
    // Checked in this order: a UTF-16LE BOM, a UTF-8 BOM, then a REGEDIT4 header read as raw
    // bytes. The BOM bytes are cut off before decoding.
    if (bytes.startsWith("\xFF\xFE")) {
        auto dec = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return dec(QByteArrayView(bytes).sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("REGEDIT4"))
        return fromWindows1252(bytes);
    // Version 5.00 without a byte-order mark: UTF-8, or the 8-bit set when
    // the bytes are not valid UTF-8.
    auto dec = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = dec(bytes);
    // The stateless decoder records any invalid sequence in hasError, and that sends the whole
    // file to the Windows-1252 fallback.
    if (dec.hasError())
        return fromWindows1252(bytes);
    return text;
}

std::optional<Document> parse(const QString& text, const QString& fileName, QString* error)
{
    return Parser(text, fileName).run(error);
}

QByteArray write(const Document& doc)
{
    // Always writes the 5.00 header and the long root name, whatever the input used. A key with no
    // values still gets its section line.
    QString out = kHeader5 + u'\n';
    for (const Key& k : doc.keys) {
        if (k.remove)
            continue;
        out += QStringLiteral("\n[HKEY_LOCAL_MACHINE\\") + k.path + QStringLiteral("]\n");
        for (const Value& v : k.values) {
            // Removal markers are dropped, so the output holds only keys and values that exist.
            if (v.remove)
                continue;
            out += v.name.isEmpty() ? QStringLiteral("@") : escaped(v.name);
            out += u'=';
            // An integer is written as its unsigned bit pattern in 8 zero-padded hex digits: -1
            // gives dword:ffffffff and 10 gives dword:0000000a, which parse reads back to the same
            // qint32.
            if (v.isInteger)
                out += QStringLiteral("dword:%1").arg(quint32(v.integer), 8, 16, QChar(u'0'));
            else
                out += escaped(v.text);
            out += u'\n';
        }
    }
    return out.toUtf8();
}

void apply(Document& target, const Document& changes, bool keepExisting)
{
    // Entries are applied in the order given. A key removal deletes the key and every key below
    // it. keepExisting ignores removals of keys and values alike.
    for (const Key& k : changes.keys) {
        if (k.remove) {
            if (!keepExisting)
                target.removeKey(k.path);
            continue;
        }
        // dst stays valid through the inner loop because only its values list changes there.
        Key& dst = target.ensureKey(k.path);
        for (const Value& v : k.values) {
            Value* existing = findValue(dst, v.name);
            if (v.remove) {
                if (existing && !keepExisting) {
                    // Removes every value with that name, whatever its case, not just the first
                    // one found.
                    dst.values.removeIf(
                        [&](const Value& x) { return x.name.compare(v.name, Qt::CaseInsensitive) == 0; });
                }
                continue;
            }
            if (!existing) {
                dst.values.append(v);
            } else if (!keepExisting) {
                // The spelling first written is kept.
                existing->isInteger = v.isInteger;
                // Kind and content are both replaced, so a text value can become an integer.
                existing->text = v.text;
                existing->integer = v.integer;
            }
        }
    }
}

} // namespace ulvex::reg
