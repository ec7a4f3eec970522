/*
 * Serialises a Document into RTF bytes in one pass. run() first collects the font table (the
 * default font at index 0) and the colour table from every run, then writes the header, the tables
 * and each paragraph through paragraph(). The current character formatting is held in the m_font
 * to m_color members across paragraphs, so charFormat() emits only what changes; \pard resets
 * paragraph properties, not character ones. m_delimit records whether the output just ended in a
 * control word, so a space is added only where the next byte would otherwise run into it.
 */
#include "formats/rtf/RtfWriter.h"

#include "core/Windows1252.h"

#include <QStringList>

namespace ulvex::rtf {

namespace {

// Table entry 0 when the document has no default font.
const char* const kFallbackFont = "MS Sans Serif";

class Writer {
public:
    // Keeps a reference to the document, which must outlive the Writer.
    explicit Writer(const Document& doc) : m_doc(doc) {}
    QByteArray run();

private:
    // A control word; a delimiter follows when the next byte needs one.
    void word(const char* w);
    void word(const char* w, int param);
    // Raw pieces start or end their own tokens ('{', '}', ';', a control symbol), so nothing after
    // them needs a delimiter.
    void raw(const char* bytes);
    void text(QStringView s);
    void byte(char c);
    void paragraph(const Paragraph& p, int number);
    void charFormat(const CharFormat& f);
    int fontIndex(const QString& font) const;
    int colorIndex(const QColor& c) const;

    // m_fonts position i is \fi. m_colors position i is \cf(i+1), since colour 0 is the automatic
    // colour.
    const Document& m_doc;
    QByteArray m_out;
    bool m_delimit = false;
    QStringList m_fonts;
    QList<QColor> m_colors;
    // The character formatting in force.
    int m_font = 0;
    // Starts at 24, RTF's default \fs, so a 12 pt run emits no \fs at all.
    int m_halfPoints = 24;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    int m_color = 0;
};

void Writer::word(const char* w)
{
    m_out += '\\';
    m_out += w;
    m_delimit = true;
}

void Writer::word(const char* w, int param)
{
    m_out += '\\';
    m_out += w;
    m_out += QByteArray::number(param);
    m_delimit = true;
}

void Writer::raw(const char* bytes)
{
    m_out += bytes;
    m_delimit = false;
}

void Writer::byte(char c)
{
    // After a control word, a letter would extend the word, a digit or '-' would become its
    // parameter, and a space would be swallowed as the delimiter. So a space goes first: \b
    // followed by "1" is written "\b 1".
    const bool letterLike = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                            || c == ' ' || c == '-';
    if (m_delimit && letterLike)
        m_out += ' ';
    m_out += c;
    m_delimit = false;
}

void Writer::text(QStringView s)
{
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        // The escaped characters form complete control symbols, which need no delimiter.
        if (u == '\\' || u == '{' || u == '}') {
            m_out += '\\';
            m_out += char(u);
            m_delimit = false;
        } else if (u == '\t') {
            word("tab");
        } else if (u == 0x2028 || u == 0x2029) {
            word("line");
        } else if (u == 0x00A0) {
            raw("\\~");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            byte(char(u));
        } else if (const int code = windows1252Code(ch); code >= 0x80) {
            static const char hex[] = "0123456789abcdef";
            const char esc[5] = {'\\', '\'', hex[code >> 4], hex[code & 15], 0};
            raw(esc);
        } else {
            word("u", int(qint16(u)));
            raw("?");
        }
    }
}

// An empty font means entry 0, and a font missing from the table also falls back to 0. run() fills
// m_fonts before any paragraph, so first() always has an entry. Names match case-sensitively.
int Writer::fontIndex(const QString& font) const
{
    const int i = int(m_fonts.indexOf(font.isEmpty() ? m_fonts.first() : font));
    return i < 0 ? 0 : i;
}

// Colours match by rgb() alone, so colours that differ only in alpha share one entry. An invalid
// or unknown colour is 0, the automatic colour.
int Writer::colorIndex(const QColor& c) const
{
    if (!c.isValid())
        return 0;
    for (int i = 0; i < m_colors.size(); ++i) {
        if (m_colors[i].rgb() == c.rgb())
            return i + 1;
    }
    return 0;
}

void Writer::charFormat(const CharFormat& f)
{
    const int font = fontIndex(f.font);
    // A size of 0 or less means the document's default size.
    const int hp = f.halfPoints > 0 ? f.halfPoints : m_doc.defaultHalfPoints;
    const int color = colorIndex(f.color);
    if (font != m_font)
        word("f", m_font = font);
    if (hp != m_halfPoints)
        word("fs", m_halfPoints = hp);
    if (f.bold != m_bold)
        (m_bold = f.bold) ? word("b") : word("b", 0);
    if (f.italic != m_italic)
        (m_italic = f.italic) ? word("i") : word("i", 0);
    if (f.underline != m_underline)
        (m_underline = f.underline) ? word("ul") : word("ulnone");
    if (color != m_color)
        word("cf", m_color = color);
}

// Subtracts greedily from the largest value: 14 gives "x", then "iv", making "xiv". The
// 40-character cap bounds the output for huge n, and n ≤ 0 gives an empty string.
QString romanNumber(int n, bool upper)
{
    static const struct {
        int value;
        const char* text;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                 {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
    QString out;
    for (const auto& t : table) {
        while (n >= t.value && out.size() < 40) {
            out += QLatin1String(t.text);
            n -= t.value;
        }
    }
    return upper ? out.toUpper() : out;
}

// Bijective base 26: 1 is "a", 26 is "z", 27 is "aa". Trace for 27: n becomes 26, giving 'a' with
// n = 1; then n becomes 0, giving 'a' again. The result is capped at 8 letters.
QString letterNumber(int n, bool upper)
{
    QString out;
    while (n > 0 && out.size() < 8) {
        --n;
        out.prepend(QChar(char16_t((upper ? 'A' : 'a') + n % 26)));
        n /= 26;
    }
    return out;
}

// `number` is the paragraph's position in its run of list paragraphs, counted by run(); it is 0
// outside lists.
void Writer::paragraph(const Paragraph& p, int number)
{
    word("pard");
    int firstIndent = p.firstIndent;
    int leftIndent = p.leftIndent;
    if (p.list != ListKind::None) {
        // The visible marker for readers without lists, then the list itself.
        raw("{");
        word("pntext");
        word("f", 0);
        QString marker;
        switch (p.list) {
        case ListKind::Bullet:
            marker = QChar(0x00B7);
            break;
        case ListKind::LowerAlpha:
        case ListKind::UpperAlpha:
            marker = letterNumber(number, p.list == ListKind::UpperAlpha) + QLatin1Char('.');
            break;
        case ListKind::LowerRoman:
        case ListKind::UpperRoman:
            marker = romanNumber(number, p.list == ListKind::UpperRoman) + QLatin1Char('.');
            break;
        default:
            marker = QString::number(number) + QLatin1Char('.');
            break;
        }
        text(marker);
        word("tab");
        // Closes the \pntext group and opens an ignorable destination, so readers that do not know
        // \pn skip it and show the \pntext marker instead.
        raw("}{\\*");
        word("pn");
        if (p.list == ListKind::Bullet) {
            word("pnlvlblt");
        } else {
            word("pnlvlbody");
            switch (p.list) {
            case ListKind::LowerAlpha:
                word("pnlcltr");
                break;
            case ListKind::UpperAlpha:
                word("pnucltr");
                break;
            case ListKind::LowerRoman:
                word("pnlcrm");
                break;
            case ListKind::UpperRoman:
                word("pnucrm");
                break;
            default:
                word("pndec");
                break;
            }
        }
        word("pnf", 0);
        word("pnindent", 0);
        if (p.list == ListKind::Bullet) {
            // The bullet text \'b7 matches the U+00B7 marker written into \pntext; numbered lists
            // get "." after the number.
            raw("{\\pntxtb\\'b7}}");
        } else {
            // \pnstart1 appears only on the first item, where the numbering restarts.
            if (number == 1)
                word("pnstart", 1);
            raw("{\\pntxta.}}");
        }
        if (p.listLevel > 0)
            word("ilvl", p.listLevel);
        // With no indents given, the item gets the hanging layout that RtfTextDocument assumes: at
        // level 1 that is \fi-360\li1440.
        if (firstIndent == 0)
            firstIndent = -360;
        if (leftIndent == 0)
            leftIndent = 720 * (p.listLevel + 1);
    }
    // Left alignment emits nothing, because \pard has already reset to left.
    switch (p.align) {
    case Align::Center:
        word("qc");
        break;
    case Align::Right:
        word("qr");
        break;
    case Align::Justify:
        word("qj");
        break;
    case Align::Left:
        break;
    }
    // Zero values are left out, because \pard resets them to zero.
    if (firstIndent != 0)
        word("fi", firstIndent);
    if (leftIndent != 0)
        word("li", leftIndent);
    if (p.rightIndent != 0)
        word("ri", p.rightIndent);
    for (int tab : p.tabs)
        word("tx", tab);
    for (const Run& r : p.runs) {
        charFormat(r.format);
        text(r.text);
    }
    // RTF readers ignore the CR LF; the break only makes the output readable as lines.
    word("par");
    raw("\r\n");
}

QByteArray Writer::run()
{
    // The default font must be entry 0, because \deff0 and fontIndex() for an empty font both
    // refer to it.
    m_fonts << (m_doc.defaultFont.isEmpty() ? QString::fromLatin1(kFallbackFont) : m_doc.defaultFont);
    for (const Paragraph& p : m_doc.paragraphs) {
        for (const Run& r : p.runs) {
            if (!r.format.font.isEmpty() && !m_fonts.contains(r.format.font))
                m_fonts << r.format.font;
            // colorIndex() returning 0 means the colour is not in the table yet, so each rgb value
            // is added once.
            if (r.format.color.isValid() && colorIndex(r.format.color) == 0)
                m_colors << r.format.color;
        }
    }

    raw("{");
    word("rtf", 1);
    word("ansi");
    word("ansicpg", 1252);
    word("deff", 0);
    word("deflang", 1046);
    raw("{");
    word("fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        raw("{");
        word("f", i);
        word("fnil");
        word("fcharset", 0);
        QString name = m_fonts[i];
        // A ';' ends a font table entry, so any ';' inside a name becomes ','.
        name.replace(QLatin1Char(';'), QLatin1Char(','));
        text(name);
        raw(";}");
    }
    raw("}");
    if (!m_colors.isEmpty()) {
        raw("{");
        word("colortbl");
        // The leading " ;" is the empty entry 0 (the automatic colour), so the table's colours
        // start at \cf1, as colorIndex() counts.
        raw(" ;");
        for (const QColor& c : std::as_const(m_colors)) {
            word("red", c.red());
            word("green", c.green());
            word("blue", c.blue());
            raw(";");
        }
        raw("}");
    }
    raw("\r\n");
    word("viewkind", 4);
    word("uc", 1);

    int number = 0;
    const Paragraph* previous = nullptr;
    for (const Paragraph& p : m_doc.paragraphs) {
        // Numbering restarts whenever kind, id or level changes: items at levels 0, 0, 1, 0 get 1,
        // 2, 1, 1. Plain paragraphs always get 0.
        const bool continues = previous && previous->list == p.list && previous->listId == p.listId
                               && previous->listLevel == p.listLevel;
        number = p.list == ListKind::None ? 0 : (continues ? number + 1 : 1);
        paragraph(p, number);
        previous = &p;
    }
    raw("}\r\n");
    return m_out;
}

} // namespace

QByteArray write(const Document& document)
{
    return Writer(document).run();
}

} // namespace ulvex::rtf
