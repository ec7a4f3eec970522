#include "sqlengine/TextFold.h"

#include <QChar>

#include <array>
#include <cstring>

namespace ulvex::sql::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kTableSize = 0x250; // Latin-1, Latin Extended-A and -B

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
            if (!dec.isEmpty() && QChar::decompositionTag(c) == QChar::Canonical)
                b = dec.at(0).unicode();
            base[c] = QChar::toCaseFolded(b);
        }
        // Letters without a canonical decomposition that still sort with a base letter.
        base[0x00DF] = U's'; // ß
        base[0x00F8] = base[0x00D8] = U'o';
        base[0x00E6] = base[0x00C6] = U'a';
        base[0x0111] = base[0x0110] = U'd';
        base[0x0142] = base[0x0141] = U'l';
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

inline unsigned char asciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

} // namespace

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
    if (end - p < extra)
        return kReplacement;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return kReplacement;
    }
    for (int i = 0; i < extra; ++i)
        cp = (cp << 6) | (*p++ & 0x3F);
    if (cp > 0x10FFFF)
        return kReplacement;
    return cp;
}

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

char32_t foldChar(char32_t c)
{
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    if (c < kTableSize)
        return tables().fold[c];
    return QChar::toCaseFolded(c);
}

char32_t baseChar(char32_t c)
{
    if (c < 0x80)
        return asciiLower(static_cast<unsigned char>(c));
    if (c < kTableSize)
        return tables().base[c];
    return QChar::toCaseFolded(c);
}

void foldUtf8(const char* s, size_t n, std::string& out)
{
    auto p = reinterpret_cast<const unsigned char*>(s);
    const auto end = p + n;
    while (p < end) {
        // Runs of ASCII take the short road.
        while (p < end && *p < 0x80)
            out.push_back(static_cast<char>(asciiLower(*p++)));
        if (p < end)
            appendUtf8(out, foldChar(decodeUtf8(p, end)));
    }
}

namespace {

template <typename Map>
int compareMapped(const char* a, size_t na, const char* b, size_t nb, Map map)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + na;
    const auto eb = pb + nb;
    while (pa < ea && pb < eb) {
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

int compareSort(const char* a, size_t na, const char* b, size_t nb)
{
    int r = compareMapped(a, na, b, nb, baseChar);
    if (r != 0)
        return r;
    r = compareMapped(a, na, b, nb, foldChar);
    if (r != 0)
        return r;
    const size_t n = na < nb ? na : nb;
    r = n ? std::memcmp(a, b, n) : 0;
    if (r != 0)
        return r < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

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

LikePattern::LikePattern(const char* pattern, size_t n, char32_t escape)
{
    auto p = reinterpret_cast<const unsigned char*>(pattern);
    const auto end = p + n;
    Piece current;
    auto flush = [&] {
        if (!current.literal.empty()) {
            m_pieces.push_back(current);
            current = Piece{};
        }
    };
    while (p < end) {
        char32_t c = decodeUtf8(p, end);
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
    } else {
        m_kind = Kind::General;
    }
}

bool LikePattern::matches(const char* s, size_t n) const
{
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
    case Kind::General:
        return generalMatch(folded);
    }
    return false;
}

namespace {

// Length of the UTF-8 sequence that starts at p (at least 1, never past end).
inline size_t charLength(const std::string& s, size_t i)
{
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
        starPos += charLength(s, starPos);
        si = starPos;
        pi = starPiece + 1;
    }
}

} // namespace ulvex::sql::text
