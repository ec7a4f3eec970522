/*
 * Parses RTF bytes into a Document with a single forward pass over the input. Each '{' pushes a
 * copy of the current group state and each '}' pops it, so character and paragraph formatting
 * revert when a group closes. Control words either switch the group's destination (font table,
 * colour table, list tables, \pn, skipped) or act on the text state. Text is collected into runs
 * of the paragraph being built; each paragraph break copies the top group's paragraph state into
 * it. Parsing stops at the brace that closes the outermost group.
 */
#include "formats/rtf/RtfReader.h"

#include "core/Windows1252.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ulvex::rtf {

namespace {

// Groups deeper than this are read as skipped text; tab stops per paragraph
// beyond the limit are dropped.
constexpr int kMaxDepth = 1000;
constexpr int kMaxTabs = 64;
constexpr int kMaxTwips = 31680; // 22 inches
// Twelve points: the size used before any \fs, after \plain, and for a \fs without a positive
// parameter.
constexpr int kDefaultHalfPoints = 24;

// What the current group's content feeds: shown text, nothing, one of the tables, or the numbering
// of a \pn group.
enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, ListTable, ListOverrideTable, Pn };

// Paragraph properties as the control words set them; endParagraph copies them into the finished
// Paragraph.
struct ParaState {
    Align align = Align::Left;
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    QList<int> tabs;
    ListKind pn = ListKind::None; // from a \pn group
    int pnLevel = 0;
    int ls = 0;                   // list override number, 0 for none
    int ilvl = 0;
};

// One entry per open group; push copies the parent's, so a group starts with the formatting in
// force where it opened.
struct State {
    Dest dest = Dest::Text;
    int font = -1; // font number; -1 for the default font
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
    int uc = 1;
    ParaState para;
};

// One \list of the list table; its id is what \ls numbers resolve to through the override table.
struct ListDef {
    int id = 0;
    QList<int> levels; // number format of each level
};

// Destinations whose content is never shown.
const char* const kSkipped[] = {
    "annotation", "atnauthor", "atndate", "atnicn", "atnid", "atnparent", "atnref", "atntime",
    "atrfend", "atrfstart", "author", "bkmkend", "bkmkstart", "buptim", "category", "colorschememapping",
    "comment", "company", "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm",
    "docvar", "falt", "fldinst", "footer", "footerf", "footerl", "footerr", "footnote", "filetbl",
    "formfield", "ftncn", "ftnsep", "ftnsepc", "generator", "header", "headerf", "headerl", "headerr",
    "hlinkbase", "info", "keywords", "latentstyles", "listtext", "manager", "mmathPr", "nonshppict",
    "object", "objdata", "operator", "panose", "pgdsctbl", "pict", "pntext", "printim", "private",
    "revtbl", "revtim", "rsidtbl", "shp", "shpinst", "shppict", "stylesheet", "subject", "tc",
    "template", "themedata", "title", "txe", "userprops", "wgrffmtfilter", "xe", "xmlnstbl",
};

// Linear scan; the table is small and only control words reach it.
bool isSkipped(const QByteArray& word)
{
    for (const char* s : kSkipped) {
        if (word == s)
            return true;
    }
    return false;
}

// Words the reader acts on; an ignorable destination ({\* ...}) named by any
// other word is skipped whole.
const char* const kKnown[] = {
    "fonttbl", "colortbl", "listtable", "listoverridetable", "pn", "field", "fldrslt",
    "pntxta", "pntxtb", "list", "listlevel", "listoverride", "leveltext", "levelnumbers",
    "listname",
};

// Skipped words also count as known, so {\*\comment ...} takes the same path as an unstarred
// \comment.
bool isKnownDestination(const QByteArray& word)
{
    for (const char* s : kKnown) {
        if (word == s)
            return true;
    }
    return isSkipped(word);
}

// Maps a list level's number format to a list kind; any value not named here, 0 included, counts
// as decimal.
ListKind kindOfNumberFormat(int nfc)
{
    switch (nfc) {
    case 1:
        return ListKind::UpperRoman;
    case 2:
        return ListKind::LowerRoman;
    case 3:
        return ListKind::UpperAlpha;
    case 4:
        return ListKind::LowerAlpha;
    case 23:
        return ListKind::Bullet;
    case 255:
        return ListKind::None;
    default:
        return ListKind::Decimal;
    }
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters no run may hold: controls other than the tab, and the document
// structure's own marks.
bool dropped(char16_t u)
{
    return (u < 0x20 && u != '\t') || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0xFEFF;
}

// Gives -1 for a byte that is no hexadecimal digit, which makes a malformed \' escape yield no
// character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Single-use parser: run() reads the bytes once and fills the document; all table state lives in
// the members below.
class Parser {
public:
    // Only pointers are kept, so the data and the document must outlive the parser.
    Parser(QByteArrayView data, Document* doc) : m_p(data.data()), m_end(data.data() + data.size()), m_doc(doc) {}

    void run();

private:
    // Callers check m_stack.empty() first; calling it with no open group is undefined.
    State& top() { return m_stack.back(); }
    void push();
    void pop();
    void control();
    void word(const QByteArray& name, bool hasParam, int param);
    void textWord(const QByteArray& name, bool hasParam, int param);
    void tableText(QChar ch, bool raw);
    void emitText(QStringView text);
    void emitChar(QChar ch);
    // Appends checked text to the paragraph's last run, or a new run when
    // the character format changed.
    void append(QStringView text);
    void emitUnicode(int code);
    void endParagraph();
    void finish();
    CharFormat resolve() const;
    ParaState* pnTarget();
    void commitFont();
    void commitColor();

    const char* m_p;
    const char* m_end;
    Document* m_doc;
    // Empty before the first '{' and after finish(); every handler tests this before touching
    // top().
    std::vector<State> m_stack;
    // While positive, every byte and control word is ignored, and each '}' only decrements it, so
    // the stack never exceeds kMaxDepth.
    int m_overflow = 0; // groups opened beyond kMaxDepth
    bool m_done = false;
    bool m_ignorable = false; // the last control was \*
    // Plain bytes, \' escapes, control symbols and control words each use up one; push and pop
    // clear it.
    int m_skip = 0;           // fallback characters of a \u still to skip
    char16_t m_high = 0;      // a high surrogate waiting for its low half

    // Font number -> name, filled as entries of the font table close.
    QHash<int, QString> m_fonts;
    // Default font number from \deff, used for text whose group named no font or reset it with
    // \plain.
    int m_deff = 0;
    // Number of the font table entry being read; -1 until a \f appears, and an entry without one
    // is dropped.
    int m_fontNumber = -1;
    QString m_fontName;
    QList<QColor> m_colors;
    // Components of the colour table entry being read; m_hasRgb tells an entry with no components
    // (automatic colour) from black.
    int m_rgb[3] = {0, 0, 0};
    bool m_hasRgb = false;
    QList<ListDef> m_lists;
    QHash<int, int> m_overrides; // \ls number -> list id
    // Most recent \listid in the override table; each following \ls maps to it.
    int m_overrideId = 0;

    Paragraph m_para;
    // Whether any paragraph was ended, so finish() can keep a document without \par as one
    // paragraph.
    bool m_sawPar = false;
    // Set whenever formatting may have changed; append() then resolves the format again before
    // adding text.
    bool m_fmtDirty = true;
};

// Anything before the first '{' is ignored, and the loop ends at the end of the data or when the
// outermost group closes.
void Parser::run()
{
    // Skip to the opening brace of "{\rtf".
    while (m_p < m_end && *m_p != '{')
        ++m_p;
    while (m_p < m_end && !m_done) {
        const char c = *m_p;
        if (c == '{') {
            ++m_p;
            push();
        } else if (c == '}') {
            ++m_p;
            pop();
        } else if (c == '\\') {
            control();
        } else if (c == '\r' || c == '\n' || c == '\0') {
            ++m_p;
        } else {
            // A stretch of plain bytes.
            const char* start = m_p;
            while (m_p < m_end && *m_p != '{' && *m_p != '}' && *m_p != '\\' && *m_p != '\r'
                   && *m_p != '\n' && *m_p != '\0')
                ++m_p;
            QString chunk;
            chunk.reserve(m_p - start);
            for (const char* q = start; q < m_p; ++q) {
                if (m_skip > 0) {
                    --m_skip;
                    continue;
                }
                // Every byte is read as Windows-1252, whatever code page the document declares.
                chunk += windows1252Char(static_cast<unsigned char>(*q));
            }
            m_ignorable = false;
            // Text in the list tables, \pn groups and skipped destinations is dropped.
            if (m_overflow > 0 || m_stack.empty())
                continue;
            const Dest d = top().dest;
            if (d == Dest::Text) {
                emitText(chunk);
            } else if (d == Dest::FontTable || d == Dest::ColorTable) {
                for (QChar ch : chunk)
                    tableText(ch, true);
            }
        }
    }
    // finish() is also reached from pop(); the second call does nothing because the stack has been
    // cleared.
    finish();
}

void Parser::push()
{
    m_skip = 0;
    // Groups beyond the limit are only counted; their content is ignored until the matching braces
    // close them.
    if (m_stack.size() >= size_t(kMaxDepth)) {
        ++m_overflow;
        return;
    }
    // The first group, the document's own, starts from defaults.
    m_stack.push_back(m_stack.empty() ? State() : m_stack.back());
    m_fmtDirty = true;
}

void Parser::pop()
{
    // Braces close any pending fallback and any \* that had no word after it.
    m_skip = 0;
    m_ignorable = false;
    // The closing brace of a group that was never pushed only undoes the overflow count.
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.empty())
        return;
    // Commits a font entry whose ';' was missing, such as {\f1 Arial} in a font table.
    const Dest leaving = top().dest;
    if (leaving == Dest::FontTable)
        commitFont();
    if (m_stack.size() == 1) {
        // The document's group closes: whatever follows is not part of it.
        finish();
        m_done = true;
        return;
    }
    // Pops only after the checks above, so top() stays valid; the parent's formatting comes back
    // into force with it.
    m_stack.pop_back();
    m_fmtDirty = true;
}

void Parser::control()
{
    // Control words are letters followed by an optional signed number and an optional single space
    // delimiter.
    ++m_p; // the backslash
    if (m_p >= m_end)
        return;
    const char c = *m_p;
    if (isLetter(c)) {
        const char* start = m_p;
        while (m_p < m_end && isLetter(*m_p))
            ++m_p;
        // Names longer than 32 letters are cut to 32 letters, so no known word can match them.
        const QByteArray name(start, qMin<qsizetype>(m_p - start, 32));
        bool negative = false;
        bool hasParam = false;
        qint64 value = 0;
        // A '-' counts as a sign only when a digit follows it; otherwise it stays for the next
        // token.
        if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        while (m_p < m_end && isDigit(*m_p)) {
            hasParam = true;
            // Digits past the limit are still consumed but no longer added, so the value cannot
            // overflow before the clamp.
            if (value < 100000000000LL)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        // The single delimiting space belongs to the control word; any further spaces are text.
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        // Example: \li99999999999999 stops growing above 10^11, is clamped here to 2147483647,
        // then to kMaxTwips by textWord.
        value = std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL);
        word(name, hasParam, int(value));
        return;
    }
    ++m_p;
    // \'hh: one Windows-1252 byte given in hex.
    if (c == '\'') {
        int code = -1;
        // With fewer than two hex digits the bytes after \' stay in the input and are read as
        // plain text.
        if (m_end - m_p >= 2) {
            const int hi = hexValue(m_p[0]);
            const int lo = hexValue(m_p[1]);
            if (hi >= 0 && lo >= 0) {
                code = hi * 16 + lo;
                m_p += 2;
            }
        }
        m_ignorable = false;
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        // An invalid escape or one in an ignored group yields nothing.
        if (code < 0 || m_overflow > 0 || m_stack.empty())
            return;
        // In the font table the byte becomes part of the name; with raw false, an escaped ';'
        // never ends an entry.
        const QChar ch = windows1252Char(static_cast<unsigned char>(code));
        if (top().dest == Dest::Text)
            emitChar(ch);
        else if (top().dest == Dest::FontTable || top().dest == Dest::ColorTable)
            tableText(ch, false);
        return;
    }
    // \* only marks the next control word as an ignorable destination; any other token clears the
    // mark.
    if (c == '*') {
        m_ignorable = true;
        return;
    }
    m_ignorable = false;
    // Control symbols also use up a fallback character.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    // Control symbols only produce text, so outside shown text they are dropped.
    if (m_overflow > 0 || m_stack.empty() || top().dest != Dest::Text)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        emitChar(QLatin1Char(c));
        break;
    case '~':
        emitChar(QChar(0x00A0));
        break;
    case '_':
        emitChar(QChar(0x2011));
        break;
    // A backslash followed by a raw line break is the same as \par.
    case '\r':
    case '\n':
        endParagraph();
        break;
    default:
        break; // \- optional hyphen, \| \: and the rest
    }
}

void Parser::word(const QByteArray& name, bool hasParam, int param)
{
    // The \* mark applies only to this word; it is read and cleared before any early return.
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    // \bin is handled before the fallback count so its bytes are jumped over and never read as
    // text or control words; its length is bounded by the remaining input.
    if (name == "bin") {
        // Binary data: skipped whatever the destination.
        const qint64 n = hasParam && param > 0 ? param : 0;
        m_p += qMin<qint64>(n, m_end - m_p);
        return;
    }
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    if (m_overflow > 0 || m_stack.empty())
        return;
    State& s = top();
    if (s.dest == Dest::Skip)
        return;

    // Destinations.
    if (ignorable && !isKnownDestination(name)) {
        // An unknown ignorable destination skips the rest of its group; since skipping is stored
        // in the group state, nested groups inherit it.
        s.dest = Dest::Skip;
        return;
    }
    if (isSkipped(name)) {
        s.dest = Dest::Skip;
        return;
    }
    if (name == "fonttbl") {
        s.dest = Dest::FontTable;
        m_fontNumber = -1;
        m_fontName.clear();
        return;
    }
    if (name == "colortbl") {
        s.dest = Dest::ColorTable;
        m_hasRgb = false;
        return;
    }
    if (name == "listtable") {
        s.dest = Dest::ListTable;
        return;
    }
    if (name == "listoverridetable") {
        s.dest = Dest::ListOverrideTable;
        return;
    }
    // \pn only starts numbering inside shown text; a \pn nested in another destination is ignored.
    if (name == "pn") {
        if (s.dest == Dest::Text)
            s.dest = Dest::Pn;
        return;
    }

    // All other words act according to the destination of the current group.
    switch (s.dest) {
    case Dest::FontTable:
        // Each \f in the font table starts a new entry and commits the one before it.
        if (name == "f") {
            commitFont();
            m_fontNumber = param;
        }
        return;
    case Dest::ColorTable:
        if (name == "red")
            m_rgb[0] = std::clamp(param, 0, 255), m_hasRgb = true;
        else if (name == "green")
            m_rgb[1] = std::clamp(param, 0, 255), m_hasRgb = true;
        else if (name == "blue")
            m_rgb[2] = std::clamp(param, 0, 255), m_hasRgb = true;
        return;
    case Dest::ListTable:
        // Lists are capped at 10000 and levels at 9 per list; words past the caps change the last
        // list or level kept.
        if (name == "list") {
            if (m_lists.size() < 10000)
                m_lists.append(ListDef());
        } else if (name == "listlevel") {
            if (!m_lists.isEmpty() && m_lists.last().levels.size() < 9)
                m_lists.last().levels.append(0);
        } else if (name == "levelnfc" || name == "levelnfcn") {
            if (!m_lists.isEmpty() && !m_lists.last().levels.isEmpty())
                m_lists.last().levels.last() = param;
        } else if (name == "listid") {
            if (!m_lists.isEmpty())
                m_lists.last().id = param;
        }
        return;
    case Dest::ListOverrideTable:
        // Order matters: an \ls takes the most recent \listid, so \listid must come before \ls in
        // each override.
        if (name == "listid")
            m_overrideId = param;
        else if (name == "ls" && m_overrides.size() < 10000)
            m_overrides.insert(param, m_overrideId);
        return;
    case Dest::Pn:
        // Numbering words change the paragraph state of the nearest group outside \pn, so they
        // outlast the \pn group's closing brace.
        if (ParaState* p = pnTarget()) {
            if (name == "pnlvlblt") {
                p->pn = ListKind::Bullet;
                p->pnLevel = 0;
            } else if (name == "pnlvlbody") {
                p->pn = ListKind::Decimal;
                p->pnLevel = 0;
            } else if (name == "pnlvl") {
                p->pn = ListKind::Decimal;
                // Example: \pnlvl3 gives level 2, as levels are counted from 0 here.
                p->pnLevel = std::clamp(param - 1, 0, 8);
            } else if (p->pn != ListKind::Bullet) {
                if (name == "pndec")
                    p->pn = ListKind::Decimal;
                else if (name == "pnucltr")
                    p->pn = ListKind::UpperAlpha;
                else if (name == "pnlcltr")
                    p->pn = ListKind::LowerAlpha;
                else if (name == "pnucrm")
                    p->pn = ListKind::UpperRoman;
                else if (name == "pnlcrm")
                    p->pn = ListKind::LowerRoman;
            }
        }
        return;
    case Dest::Text:
        textWord(name, hasParam, param);
        return;
    case Dest::Skip:
        return;
    }
}

void Parser::textWord(const QByteArray& name, bool hasParam, int param)
{
    State& s = top();
    // A toggle without a parameter, or with a nonzero one, turns on; \b0 turns off.
    const bool on = !hasParam || param != 0;
    // Lengths are kept within 22 inches either way; \tx also lifts negative stops to 0.
    const int twips = std::clamp(param, -kMaxTwips, kMaxTwips);
    if (name.isEmpty())
        return;
    switch (name[0]) {
    case 'b':
        if (name == "b")
            s.bold = on, m_fmtDirty = true;
        else if (name == "bullet")
            emitChar(QChar(0x2022));
        return;
    case 'c':
        if (name == "cf")
            s.color = param, m_fmtDirty = true;
        else if (name == "cell" || name == "nestcell")
            emitChar(QLatin1Char('\t'));
        return;
    case 'd':
        if (name == "deff")
            m_deff = param, m_fmtDirty = true;
        return;
    case 'e':
        if (name == "emdash")
            emitChar(QChar(0x2014));
        else if (name == "endash")
            emitChar(QChar(0x2013));
        else if (name == "emspace")
            emitChar(QChar(0x2003));
        else if (name == "enspace")
            emitChar(QChar(0x2002));
        return;
    case 'f':
        // \fs caps the size at 3276 half points and falls back to the default when the parameter
        // is missing or not positive.
        if (name == "f")
            s.font = param, m_fmtDirty = true;
        else if (name == "fs")
            s.halfPoints = hasParam && param > 0 ? qMin(param, 3276) : kDefaultHalfPoints, m_fmtDirty = true;
        else if (name == "fi")
            s.para.firstIndent = twips;
        return;
    case 'i':
        if (name == "i")
            s.italic = on, m_fmtDirty = true;
        else if (name == "ilvl")
            s.para.ilvl = std::clamp(param, 0, 8);
        return;
    case 'l':
        if (name == "li")
            s.para.leftIndent = twips;
        else if (name == "line")
            emitChar(QChar(0x2028));
        else if (name == "ls")
            s.para.ls = param;
        else if (name == "lquote")
            emitChar(QChar(0x2018));
        else if (name == "ldblquote")
            emitChar(QChar(0x201C));
        return;
    case 'n':
        if (name == "nestrow")
            endParagraph();
        return;
    case 'p':
        // \page and \sect end a paragraph like \par; \pard resets paragraph state, list numbering
        // included.
        if (name == "par" || name == "page")
            endParagraph();
        else if (name == "pard")
            s.para = ParaState();
        else if (name == "plain") {
            s.font = -1;
            s.halfPoints = kDefaultHalfPoints;
            s.bold = s.italic = s.underline = false;
            s.color = 0;
            m_fmtDirty = true;
        }
        return;
    case 'q':
        if (name == "ql")
            s.para.align = Align::Left;
        else if (name == "qc")
            s.para.align = Align::Center;
        else if (name == "qr")
            s.para.align = Align::Right;
        else if (name == "qj" || name == "qd")
            s.para.align = Align::Justify;
        return;
    case 'r':
        if (name == "ri")
            s.para.rightIndent = twips;
        else if (name == "row")
            endParagraph();
        else if (name == "rquote")
            emitChar(QChar(0x2019));
        else if (name == "rdblquote")
            emitChar(QChar(0x201D));
        return;
    case 's':
        if (name == "sect")
            endParagraph();
        return;
    case 't':
        if (name == "tab")
            emitChar(QLatin1Char('\t'));
        else if (name == "tx" && s.para.tabs.size() < kMaxTabs)
            s.para.tabs.append(qMax(0, twips));
        return;
    case 'u':
        if (name == "u") {
            emitUnicode(param);
            m_skip = s.uc;
        } else if (name == "uc") {
            s.uc = std::clamp(param, 0, 10);
        } else if (name.startsWith("ul") && name != "ulc") {
            s.underline = name == "ulnone" ? false : on;
            m_fmtDirty = true;
        }
        return;
    default:
        return;
    }
}

ParaState* Parser::pnTarget()
{
    // Walks from the innermost group outward past nested \pn groups; null only when every open
    // group is \pn.
    for (size_t i = m_stack.size(); i-- > 0;) {
        if (m_stack[i].dest != Dest::Pn)
            return &m_stack[i].para;
    }
    return nullptr;
}

void Parser::commitFont()
{
    // The name is trimmed and kept to 64 characters; an entry without number or name is not
    // stored.
    const QString name = m_fontName.trimmed();
    // A repeated font number replaces the earlier name.
    if (m_fontNumber >= 0 && !name.isEmpty() && m_fonts.size() < 10000) {
        m_fonts.insert(m_fontNumber, name.left(64));
        m_fmtDirty = true;
    }
    m_fontName.clear();
}

void Parser::commitColor()
{
    // Appended even without components, so entry indexes match the \cf numbers; e.g.
    // {\colortbl;\red255\green0\blue0;} gives automatic, then red.
    if (m_colors.size() < 10000)
        m_colors.append(m_hasRgb ? QColor(m_rgb[0], m_rgb[1], m_rgb[2]) : QColor());
    m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
    m_hasRgb = false;
    m_fmtDirty = true;
}

void Parser::tableText(QChar ch, bool raw)
{
    // Only a raw ';' ends a colour entry; other colour table text is ignored.
    if (top().dest == Dest::ColorTable) {
        if (raw && ch == QLatin1Char(';'))
            commitColor();
        return;
    }
    if (raw && ch == QLatin1Char(';'))
        commitFont();
    else if (m_fontName.size() < 256)
        m_fontName += ch;
}

CharFormat Parser::resolve() const
{
    // Uses the innermost group, so text gets the formatting of the group it appears in.
    const State& s = m_stack.back();
    CharFormat f;
    // A font number missing from the table gives an empty name, which stands for the document's
    // default font.
    f.font = m_fonts.value(s.font >= 0 ? s.font : m_deff);
    f.halfPoints = s.halfPoints;
    f.bold = s.bold;
    f.italic = s.italic;
    f.underline = s.underline;
    // \cf numbers outside the table leave the colour invalid, that is automatic.
    if (s.color >= 0 && s.color < m_colors.size())
        f.color = m_colors[s.color];
    return f;
}

void Parser::emitText(QStringView text)
{
    if (text.isEmpty())
        return;
    // Control characters and the document's own structure characters never
    // reach a run.
    bool clean = m_high == 0;
    // Fast path: a chunk with no control, structure or surrogate characters, and no pending high
    // surrogate, goes into the run whole.
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == 0x2029 || dropped(u) || ch.isSurrogate()) {
            clean = false;
            break;
        }
    }
    // Otherwise each character goes through emitChar, which filters and pairs surrogates.
    if (!clean) {
        for (QChar ch : text)
            emitChar(ch);
        return;
    }
    append(text);
}

void Parser::append(QStringView text)
{
    // The format is resolved again only after a change; when it matches the last run's, the text
    // joins that run and no new run is started.
    if (m_fmtDirty || m_para.runs.isEmpty()) {
        const CharFormat f = resolve();
        m_fmtDirty = false;
        // A new paragraph always gets a first run.
        if (m_para.runs.isEmpty() || m_para.runs.last().format != f)
            m_para.runs.append(Run{QString(), f});
    }
    m_para.runs.last().text += text;
}

void Parser::emitChar(QChar ch)
{
    char16_t u = ch.unicode();
    // A waiting high surrogate joins a following low half; otherwise it becomes U+FFFD and the
    // current character is then handled on its own.
    if (m_high != 0) {
        const char16_t high = m_high;
        m_high = 0;
        if (QChar::isLowSurrogate(u)) {
            const QChar pair[2] = {QChar(high), ch};
            append(QStringView(pair, 2));
            return;
        }
        emitChar(QChar(0xFFFD));
    }
    if (QChar::isHighSurrogate(u)) {
        m_high = u;
        return;
    }
    // A low surrogate with no high half before it becomes U+FFFD.
    if (QChar::isLowSurrogate(u))
        u = 0xFFFD;
    if (dropped(u))
        return;
    // A paragraph separator in the text becomes a line break, so only the paragraph structure
    // separates paragraphs.
    if (u == 0x2029)
        u = 0x2028;
    const QChar c(u);
    append(QStringView(&c, 1));
}

void Parser::emitUnicode(int code)
{
    if (code < 0)
        code += 65536;
    if (code <= 0 || code > 0xFFFF)
        return;
    emitChar(QChar(char16_t(code)));
}

void Parser::endParagraph()
{
    // A paragraph never ends on a lone high surrogate.
    if (m_high != 0) {
        m_high = 0;
        emitChar(QChar(0xFFFD));
    }
    // Paragraph properties are those in force when the paragraph ends, not when it began.
    const ParaState& ps = top().para;
    Paragraph& p = m_para;
    p.align = ps.align;
    p.firstIndent = ps.firstIndent;
    p.leftIndent = ps.leftIndent;
    p.rightIndent = ps.rightIndent;
    p.tabs = ps.tabs;
    // A positive \ls wins over \pn numbering.
    if (ps.ls > 0) {
        // An \ls without an override uses its negated number as id; when no list matches, the
        // paragraph stays decimal.
        const int id = m_overrides.value(ps.ls, -ps.ls);
        p.list = ListKind::Decimal;
        for (const ListDef& l : m_lists) {
            if (l.id == id && !l.levels.isEmpty()) {
                // A level beyond those defined takes the list's first level format.
                p.list = kindOfNumberFormat(l.levels.value(ps.ilvl, l.levels.first()));
                break;
            }
        }
        p.listId = id;
        p.listLevel = ps.ilvl;
    } else if (ps.pn != ListKind::None) {
        // Every \pn paragraph gets list id -1, so all of them count as one list.
        p.list = ps.pn;
        p.listId = -1;
        p.listLevel = qMax(ps.pnLevel, ps.ilvl);
    }
    // A list format of none leaves the paragraph without list id or level.
    if (p.list == ListKind::None) {
        p.listId = 0;
        p.listLevel = 0;
    }
    m_doc->paragraphs.append(std::move(m_para));
    // The next paragraph starts with default properties and a new first run.
    m_para = Paragraph();
    m_sawPar = true;
    m_fmtDirty = true;
}

void Parser::finish()
{
    // Returns early when already finished or when no group was ever opened; then the document gets
    // no paragraphs.
    if (m_stack.empty())
        return;
    if (m_high != 0) {
        m_high = 0;
        emitChar(QChar(0xFFFD));
    }
    // The paragraph after the last \par counts when it holds text, or when
    // there was no \par at all.
    bool hasText = false;
    for (const Run& r : m_para.runs)
        hasText = hasText || !r.text.isEmpty();
    // Example: {\rtf1 Hello} gives one paragraph; {\rtf1 A\par} gives one, not a second empty one.
    if (hasText || !m_sawPar)
        endParagraph();
    // The default font name is empty when \deff names no stored font.
    m_doc->defaultFont = m_fonts.value(m_deff);
    m_doc->defaultHalfPoints = kDefaultHalfPoints;
    // Clearing the stack makes later calls do nothing.
    m_stack.clear();
}

} // namespace

// Accepts a leading three-byte marker and whitespace before the "{\rtf" signature.
bool looksLikeRtf(QByteArrayView data)
{
    qsizetype i = 0;
    if (data.size() >= 3 && data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.sliced(i).startsWith("{\\rtf");
}

QString notRtfMessage()
{
    return QStringLiteral("O arquivo não é um documento RTF.");
}

// Fails only when the signature is missing, and then leaves the document untouched; any data that
// passes the check is parsed without error.
bool read(QByteArrayView data, Document* document, QString* error)
{
    if (!looksLikeRtf(data)) {
        if (error)
            *error = notRtfMessage();
        return false;
    }
    // The parser fills a local document, moved out at the end; a null document only checks the
    // data and parses it.
    Document doc;
    Parser(data, &doc).run();
    if (document)
        *document = std::move(doc);
    return true;
}

} // namespace ulvex::rtf
