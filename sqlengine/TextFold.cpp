/*
 * Compares and matches UTF-8 text without regard to letter case, and for sorting also without
 * regard to accents. Each code point is decoded, mapped by foldChar (case folding) or baseChar
 * (case folding plus stripping a canonical accent), and re-encoded. Tables built on first use
 * cover U+0000..U+024F and every two-byte sequence, so Latin text rarely needs a Qt lookup.
 * compareCi and compareSort compare two strings in place, without folded copies. LikePattern
 * parses a pattern once into folded literals and '%'/'_' pieces and classifies its shape.
 * matches() tries raw-byte shortcuts for ASCII literals, and otherwise folds the text with
 * foldUtf8 and runs the matcher for that shape.
 */
#include "sqlengine/TextFold.h"

#include <algorithm>

#include <QChar>

#include <array>
#include <cstring>

namespace ulvex::sql::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kTableSize = 0x250; // Latin-1, Latin Extended-A and -B

// Lookup tables indexed by code point below kTableSize: fold holds the case fold, and base holds
// the case fold of the first character of a canonical decomposition. For example, U+00C9 'É'
// decomposes to 'E' plus a combining accent, so base is 'e' while fold is 'é'.
struct Tables {
    std::array<char32_t, kTableSize> fold{};
    std::array<char32_t, kTableSize> base{};
    Tables()
    {
        for (char32_t c = 0; c < kTableSize; ++c) {
            char32_t f = QChar::toCaseFolded(c);
            fold[c] = f;
            char32_t b = c;
            const QString dec = QChar::decomposition(c);
            // Compatibility decompositions are ignored, so such characters keep their own fold as
            // base.
            if (!dec.isEmpty() && QChar::decompositionTag(c) == QChar::Canonical)
                b = dec.at(0).unicode();
            base[c] = QChar::toCaseFolded(b);
        }
        // Letters without a canonical decomposition that still sort with a base letter.
        base[0x00DF] = U's'; // ß
        // These overrides run after folding, so the stored values are already lower case, and both
        // capital and small forms map to the same letter.
        base[0x00F8] = base[0x00D8] = U'o';
        base[0x00E6] = base[0x00C6] = U'a';
        base[0x0111] = base[0x0110] = U'd';
        base[0x0142] = base[0x0141] = U'l';
    }
};

// Function-local static: the tables are built once, on first use, and C++ guarantees that
// initialization runs only once even with several threads.
const Tables& tables()
{
    static const Tables t;
    return t;
}

// Only 'A'..'Z' change; bytes of 0x80 and above pass through unchanged, which the byte-level
// comparisons below rely on.
inline unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

} // namespace

// Requires p < end. On success p moves past the whole sequence; on any malformed input only the
// lead byte is consumed, so the caller resyncs at the next byte.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return kReplacement;
    }
    // A truncated sequence at the end of the buffer also yields U+FFFD without reading past end.
    if (end - p < extra)
        return kReplacement;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kReplacement;
    }
    for (int i = 0; i < extra; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    // Overlong forms (C0 AF for "/"), surrogates and values past U+10FFFF are
    // malformed: the lead byte alone becomes U+FFFD, as any stray byte.
    static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return kReplacement;
    p += extra;
    return cp;
}

// Encodes by range without validating c; callers pass values from decodeUtf8 or from folding, so c
// is at most U+10FFFF.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Below 0x80 this gives the same result as Qt's folding but skips the table lookup; above the
// table it asks Qt on every call.
char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    if (c < kTableSize)
        return tables().fold[c];
    return QChar::toCaseFolded(c);
}

// Accents are stripped only inside the table range; above U+024F this gives the same result as
// foldChar.
char32_t baseChar(char32_t c)
{
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    if (c < kTableSize)
        return tables().base[c];
    return QChar::toCaseFolded(c);
}

namespace {

// Folded UTF-8 of every two-byte sequence (U+0080..U+07FF), ready to copy.
struct TwoByteFold {
    // Entries below 0x80 are never filled or read; foldUtf8 only looks up code points of 0x80 and
    // above.
    unsigned char bytes[0x800][4]; // length, then up to 3 bytes
    TwoByteFold()
    {
        for (char32_t c = 0x80; c < 0x800; ++c) {
            std::string out;
            appendUtf8(out, foldChar(c));
            bytes[c][0] = static_cast<unsigned char>(out.size());
            for (size_t i = 0; i < out.size() && i < 3; ++i)
                bytes[c][i + 1] = static_cast<unsigned char>(out[i]);
        }
    }
};

const TwoByteFold& twoByteFold()
{
    static const TwoByteFold t;
    return t;
}

} // namespace

// Appends the folded text to out and keeps what out already holds. Example: "É" (C3 89) takes the
// two-byte path: cp = (0x03 << 6) | 0x09 = 0xC9, and the table copies the two bytes of 'é'.
void foldUtf8(const char* s, size_t n, std::string& out)
{
    const size_t start = out.size();
    // A malformed byte becomes U+FFFD (3 bytes) and some letters fold to a
    // longer sequence: four bytes out for each byte in is always enough.
    out.resize(start + n * 4 + 4);
    auto* w = reinterpret_cast<unsigned char*>(out.data() + start);
    auto p = reinterpret_cast<const unsigned char*>(s);
    const auto end = p + n;
    const TwoByteFold& two = twoByteFold();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            *w++ = asciiLower(c);
            ++p;
            continue;
        }
        // Fast path for a complete lead/continuation pair; p + 1 < end keeps the second byte in
        // bounds.
        if ((c & 0xE0) == 0xC0 && p + 1 < end && (p[1] & 0xC0) == 0x80) {
            const char32_t cp = (char32_t(c & 0x1F) << 6) | (p[1] & 0x3F);
            // Overlong pairs such as C0 AF give cp below 0x80 and go to decodeUtf8 instead, which
            // turns them into U+FFFD per byte.
            if (cp >= 0x80) {
                const unsigned char* f = two.bytes[cp];
                for (int i = 0; i < f[0]; ++i)
                    *w++ = f[i + 1];
                p += 2;
                continue;
            }
        }
        // Three- and four-byte sequences and malformed bytes take the general decode path, which
        // always advances p by at least one byte, so the loop ends.
        std::string tmp;
        appendUtf8(tmp, foldChar(decodeUtf8(p, end)));
        for (char b : tmp)
            *w++ = static_cast<unsigned char>(b);
    }
    // Shrinks the over-allocated buffer to the bytes actually written.
    out.resize(size_t(reinterpret_cast<char*>(w) - out.data()));
}

namespace {

// Compares code point by code point after mapping. A string that is a prefix of the other sorts
// first. The result is -1, 0 or 1.
template <typename Map>
int compareMapped(const char* a, size_t na, const char* b, size_t nb, Map map)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + na;
    const auto eb = pb + nb;
    while (pa < ea && pb < eb) {
        // When only one side is ASCII, both sides are decoded; decodeUtf8 returns an ASCII byte
        // unchanged, so both paths map ASCII the same way.
        if (*pa < 0x80 && *pb < 0x80) {
            const unsigned char ca = asciiLower(*pa++);
            const unsigned char cb = asciiLower(*pb++);
            if (ca != cb)
                return ca < cb ? -1 : 1;
            continue;
        }
        const char32_t ca = map(decodeUtf8(pa, ea));
        const char32_t cb = map(decodeUtf8(pb, eb));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

} // namespace

int compareCi(const char* a, size_t na, const char* b, size_t nb)
{
    return compareMapped(a, na, b, nb, foldChar);
}

// Orders by three keys in turn: without accents or case, then without case, then by raw bytes, and
// finally by length. Example: "resume" < "résumé" because the base keys tie and folded 'e' (0x65)
// < 'é' (0xE9); "Apple" < "apple" because only the bytes differ, and 'A' is 0x41.
int compareSort(const char* a, size_t na, const char* b, size_t nb)
{
    int r = compareMapped(a, na, b, nb, baseChar);
    if (r != 0)
        return r;
    r = compareMapped(a, na, b, nb, foldChar);
    if (r != 0)
        return r;
    // Strings can tie on both folded keys yet differ in bytes, as "K" and the Kelvin sign do, so
    // the raw bytes decide.
    const size_t n = na < nb ? na : nb;
    r = n ? std::memcmp(a, b, n) : 0;
    if (r != 0)
        return r < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Checks UTF-16 code units; any surrogate or non-Latin unit is 0x80 or more, so it returns false.
bool isAscii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

QString upper(const QString& s)
{
    return s.toUpper();
}

QString lower(const QString& s)
{
    return s.toLower();
}

namespace {
bool allAsciiLiteral(const std::string& s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}
} // namespace

// Literals are stored already folded, so matching only needs to fold the text. Runs of '%'
// collapse into one piece. A pattern that ends in the escape character sets m_valid to false, and
// parsing stops there.
LikePattern::LikePattern(const char* pattern, size_t n, char32_t escape)
{
    auto p = reinterpret_cast<const unsigned char*>(pattern);
    const auto end = p + n;
    Piece current;
    // Only non-empty literals become pieces, so every literal piece has at least one byte.
    auto flush = [&] {
        if (!current.literal.empty()) {
            m_pieces.push_back(current);
            current = Piece{};
        }
    };
    while (p < end) {
        char32_t c = decodeUtf8(p, end);
        // An escape of 0 turns escaping off. The escaped character joins the current literal even
        // when it is '%' or '_'.
        if (escape != 0 && c == escape) {
            if (p >= end) {
                m_valid = false; // escape at the end of the pattern
                break;
            }
            appendUtf8(current.literal, foldChar(decodeUtf8(p, end)));
            continue;
        }
        if (c == U'%') {
            flush();
            // After flush(), back() is a literal when one was pending, so only directly adjacent
            // '%' merge; "%_%" keeps both.
            if (m_pieces.empty() || !m_pieces.back().anyRun) {
                Piece w;
                w.anyRun = true;
                m_pieces.push_back(w);
            }
        } else if (c == U'_') {
            flush();
            Piece w;
            w.anyOne = true;
            m_pieces.push_back(w);
        } else {
            appendUtf8(current.literal, foldChar(c));
        }
    }
    flush();

    // Recognise the common shapes.
    const size_t k = m_pieces.size();
    auto lit = [&](size_t i) { return !m_pieces[i].anyRun && !m_pieces[i].anyOne; };
    // No pieces means an empty pattern, which as Exact with an empty literal matches only empty
    // text.
    if (k == 0) {
        m_kind = Kind::Exact;
    } else if (k == 1 && lit(0)) {
        m_kind = Kind::Exact;
        m_literal = m_pieces[0].literal;
    } else if (k == 2 && lit(0) && m_pieces[1].anyRun) {
        m_kind = Kind::Prefix;
        m_literal = m_pieces[0].literal;
    } else if (k == 2 && m_pieces[0].anyRun && lit(1)) {
        m_kind = Kind::Suffix;
        m_literal = m_pieces[1].literal;
    } else if (k == 3 && m_pieces[0].anyRun && lit(1) && m_pieces[2].anyRun) {
        m_kind = Kind::Contains;
        m_literal = m_pieces[1].literal;
    } else if (k == 1 && m_pieces[0].anyRun) {
        m_kind = Kind::Contains; // '%' alone: anything
    } else if (std::none_of(m_pieces.begin(), m_pieces.end(), [](const Piece& piece) { return piece.anyOne; })) {
        m_kind = Kind::Runs; // literals between '%': found one after the other
    } else {
        m_kind = Kind::General;
    }
    // For Runs m_literal stays empty, so every piece's literal is checked instead; General never
    // uses the ASCII shortcuts.
    if (m_kind == Kind::Runs)
        m_asciiLiteral = std::all_of(m_pieces.begin(), m_pieces.end(),
                                     [](const Piece& piece) { return allAsciiLiteral(piece.literal); });
    else
        m_asciiLiteral = m_kind != Kind::General && allAsciiLiteral(m_literal);
}

namespace {

struct LowerTable {
    unsigned char map[256];
    LowerTable()
    {
        for (int i = 0; i < 256; ++i)
            map[i] = asciiLower(static_cast<unsigned char>(i));
    }
};
// Namespace-scope table that byte-level comparisons use to lower a byte in one lookup.
const LowerTable kLower;

// Long s (U+017F) and the Kelvin sign (U+212A) are the only letters outside
// ASCII whose case folding is an ASCII letter.
bool foldsOntoAscii(const unsigned char* s, size_t n)
{
    // Looks only for the byte patterns C5 BF and E2 84 AA; stray bytes elsewhere do not matter.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (s[i] == 0xC5 && s[i + 1] == 0xBF)
            return true;
        if (s[i] == 0xE2 && i + 2 < n && s[i + 1] == 0x84 && s[i + 2] == 0xAA)
            return true;
    }
    return false;
}

// ORs all bytes together and tests bit 7 once, with no early exit.
bool allAscii(const unsigned char* s, size_t n)
{
    unsigned char acc = 0;
    for (size_t i = 0; i < n; ++i)
        acc |= s[i];
    return acc < 0x80;
}

// Requires at least lit.size() readable bytes at s. lit is already folded, so only the text byte
// is lowered.
inline bool equalFolded(const unsigned char* s, const std::string& lit)
{
    const size_t m = lit.size();
    for (size_t i = 0; i < m; ++i) {
        if (kLower.map[s[i]] != static_cast<unsigned char>(lit[i]))
            return false;
    }
    return true;
}

} // namespace

// Compares in place, without a folded copy, where the bytes allow it:
// 1 match, 0 no match, -1 undecided (text that needs folding).
// With an ASCII literal, bytes of other letters can never equal a literal
// byte, so the comparison works on the raw bytes unless the text holds one
// of the two letters that fold onto ASCII.
int LikePattern::asciiMatch(const unsigned char* s, size_t n) const
{
    const size_t m = m_literal.size();
    // Folded ASCII text stays ASCII, so it can never contain a non-ASCII literal; any other text
    // is left to the folding path.
    if (!m_asciiLiteral)
        return (m > 0 && allAscii(s, n)) ? 0 : -1; // ASCII never folds outside ASCII
    // Without a match on the bytes, the answer holds unless the text has a
    // letter that folds onto ASCII.
    auto noMatch = [&] { return foldsOntoAscii(s, n) ? -1 : 0; };
    switch (m_kind) {
    case Kind::Exact:
        // Example: literal "kelvin" against text that starts with the Kelvin sign: the bytes
        // differ and foldsOntoAscii finds E2 84 AA, so the result is -1 and matches() folds the
        // text to "kelvin".
        return (n == m && equalFolded(s, m_literal)) ? 1 : noMatch();
    case Kind::Prefix:
        return (n >= m && equalFolded(s, m_literal)) ? 1 : noMatch();
    case Kind::Suffix:
        return (n >= m && equalFolded(s + n - m, m_literal)) ? 1 : noMatch();
    case Kind::Contains: {
        if (m == 0)
            return 1;
        // One pass: look for the literal, and note the two special letters.
        const unsigned char first = static_cast<unsigned char>(m_literal[0]);
        const unsigned char* end = s + n;
        // When the literal is longer than the text, last lies before s, so the p <= last test
        // never lets a comparison start.
        const unsigned char* last = n >= m ? s + n - m : s - 1; // last start that fits
        bool special = false;
        for (const unsigned char* p = s; p < end; ++p) {
            const unsigned char c = *p;
            // A byte of 0x80 or more never lowers to the ASCII first byte, so it cannot start a
            // match. The scan still runs to the end to note the two special letters.
            if (c >= 0x80) {
                if ((c == 0xC5 && p + 1 < end && p[1] == 0xBF)
                    || (c == 0xE2 && p + 2 < end && p[1] == 0x84 && p[2] == 0xAA))
                    special = true;
                continue;
            }
            if (p <= last && kLower.map[c] == first && equalFolded(p, m_literal))
                return 1;
        }
        return special ? -1 : 0;
    }
    case Kind::Runs:
    case Kind::General:
        break;
    }
    return -1;
}

// Literals separated by '%' only: the leading and trailing literals are
// anchored, the others are found leftmost one after the other, which decides
// the match without backtracking. With `foldBytes` the text is raw and is
// compared letter-case-free byte by byte (ASCII literals); otherwise it is
// already folded.
bool LikePattern::runsMatch(const unsigned char* s, size_t n, bool foldBytes) const
{
    // Requires Kind::Runs; m_pieces is then non-empty.
    auto same = [&](const unsigned char* p, const std::string& lit) {
        return foldBytes ? equalFolded(p, lit) : std::memcmp(p, lit.data(), lit.size()) == 0;
    };
    size_t begin = 0;
    size_t end = n;
    size_t first = 0;
    size_t last = m_pieces.size();
    if (!m_pieces.front().anyRun) {
        const std::string& lit = m_pieces.front().literal;
        if (n < lit.size() || !same(s, lit))
            return false;
        begin = lit.size();
        first = 1;
    }
    // last > first keeps a sole front literal from also being taken as the end anchor. Example:
    // "a%a" against "a": begin becomes 1, then end - begin = 0 < 1, so it returns false.
    if (last > first && !m_pieces.back().anyRun) {
        const std::string& lit = m_pieces.back().literal;
        if (end - begin < lit.size() || !same(s + end - lit.size(), lit))
            return false;
        end -= lit.size();
        --last;
    }
    // Taking each middle literal at its leftmost place leaves the most text for the later ones,
    // and the '%' between them absorb any gap, so no backtracking is needed.
    for (size_t i = first; i < last; ++i) {
        const std::string& lit = m_pieces[i].literal;
        if (m_pieces[i].anyRun || lit.empty())
            continue;
        const size_t m = lit.size();
        if (end - begin < m)
            return false;
        const unsigned char* found = nullptr;
        if (foldBytes) {
            const auto head = static_cast<unsigned char>(lit[0]);
            // p + m <= s + end keeps the candidate inside the region between the anchors.
            for (const unsigned char* p = s + begin; p + m <= s + end; ++p) {
                if (kLower.map[*p] == head && equalFolded(p, lit)) {
                    found = p;
                    break;
                }
            }
        } else {
            found = static_cast<const unsigned char*>(memmem(s + begin, end - begin, lit.data(), m));
        }
        if (!found)
            return false;
        // The next literal is searched only after this one, so literals cannot overlap.
        begin = size_t(found - s) + m;
    }
    return true;
}

// Tries shortcuts on the raw bytes first and folds the text only when they cannot decide.
bool LikePattern::matches(const char* s, size_t n) const
{
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    // Runs has no '_', so character counts never matter. Non-ASCII bytes can only meet ASCII
    // literal bytes through the two letters that fold onto ASCII, which this test excludes.
    if (m_kind == Kind::Runs && m_asciiLiteral && !foldsOntoAscii(u, n))
        return runsMatch(u, n, true);
    if (m_kind != Kind::General && m_kind != Kind::Runs) {
        const int r = asciiMatch(u, n);
        if (r >= 0)
            return r == 1;
    }
    // thread_local keeps one buffer per thread, so repeated calls reuse its capacity without
    // sharing it between threads.
    thread_local std::string folded;
    folded.clear();
    foldUtf8(s, n, folded);
    switch (m_kind) {
    case Kind::Exact:
        return folded == m_literal;
    case Kind::Prefix:
        return folded.size() >= m_literal.size()
            && std::memcmp(folded.data(), m_literal.data(), m_literal.size()) == 0;
    case Kind::Suffix:
        return folded.size() >= m_literal.size()
            && std::memcmp(folded.data() + folded.size() - m_literal.size(), m_literal.data(),
                           m_literal.size()) == 0;
    case Kind::Contains:
        if (m_literal.empty())
            return true;
        return memmem(folded.data(), folded.size(), m_literal.data(), m_literal.size()) != nullptr;
    case Kind::Runs:
        return runsMatch(reinterpret_cast<const unsigned char*>(folded.data()), folded.size(), false);
    case Kind::General:
        return generalMatch(folded);
    }
    return false;
}

namespace {

// Length of the UTF-8 sequence that starts at p (at least 1, never past end).
inline size_t charLength(const std::string& s, size_t i)
{
    // A continuation or stray byte counts as length 1, and the clamp keeps a truncated sequence
    // inside s.
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 1;
    if (c >= 0xF0)
        len = 4;
    else if (c >= 0xE0)
        len = 3;
    else if (c >= 0xC0)
        len = 2;
    return (i + len <= s.size()) ? len : s.size() - i;
}

} // namespace

// Works on folded text, so '_' consumes one UTF-8 sequence of the folded form. Example: "a_%c"
// against "abxc": 'a' matches, '_' takes 'b', '%' records starPos 2, then 'c' fails against 'x'.
// starPos moves to 3 and 'c' matches at the end.
bool LikePattern::generalMatch(const std::string& s) const
{
    // Iterative matching with one backtrack point per '%': linear memory,
    // no recursion, O(n*m) at worst.
    size_t pi = 0;       // piece index
    size_t si = 0;       // position in s
    size_t starPiece = std::string::npos;
    size_t starPos = 0;
    const size_t np = m_pieces.size();
    while (true) {
        // Once all pieces are used, the match succeeds only if all of s is consumed; otherwise it
        // falls through to backtracking.
        if (pi < np) {
            const Piece& piece = m_pieces[pi];
            if (piece.anyRun) {
                starPiece = pi++;
                starPos = si;
                continue;
            }
            if (piece.anyOne) {
                if (si < s.size()) {
                    si += charLength(s, si);
                    ++pi;
                    continue;
                }
            } else if (s.compare(si, piece.literal.size(), piece.literal) == 0
                       && si + piece.literal.size() <= s.size()) {
                si += piece.literal.size();
                ++pi;
                continue;
            }
        } else if (si == s.size()) {
            return true;
        }
        // Mismatch: let the last '%' take one more character.
        if (starPiece == std::string::npos || starPos >= s.size())
            return false;
        // Only the most recent '%' grows. An earlier '%' never needs more text, because anything
        // it could absorb the later one can absorb too.
        starPos += charLength(s, starPos);
        si = starPos;
        pi = starPiece + 1;
    }
}

} // namespace ulvex::sql::text
