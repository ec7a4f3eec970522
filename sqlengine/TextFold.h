#pragma once

// Unicode-aware text comparison on UTF-8 bytes: case folding for every letter
// with accents kept distinct, a sort order that puts accented letters with
// their base letter, and the LIKE matcher (`%`, `_`).

#include <QString>

#include <string>
#include <vector>

namespace ulvex::sql::text {

// Decodes one code point; malformed bytes come back one by one as U+FFFD.
char32_t decodeUtf8(const unsigned char*& p, const unsigned char* end);
void appendUtf8(std::string& out, char32_t c);

// Simple case folding of one code point (one code point in, one out).
char32_t foldChar(char32_t c);
// Folded base letter: accents removed ("Á" -> "a"); used for sorting.
char32_t baseChar(char32_t c);

// Appends the case-folded UTF-8 of `s` to `out`.
void foldUtf8(const char* s, size_t n, std::string& out);

// Case-insensitive comparison, accents distinct (ulvex_ci).
int compareCi(const char* a, size_t na, const char* b, size_t nb);
// Sort order: base letters ignoring case first, then accents, then case (ulvex_sort).
int compareSort(const char* a, size_t na, const char* b, size_t nb);

bool isAscii(const QString& s);
bool isAscii(const char* s, size_t n);

// Upper/lower case of every letter.
QString upper(const QString& s);
QString lower(const QString& s);

// A compiled LIKE pattern. Matching folds case for every letter and keeps
// accents distinct; `%` is any run, `_` one character; `escape` (when not 0)
// makes the next pattern character literal.
class LikePattern {
public:
    LikePattern(const char* pattern, size_t n, char32_t escape = 0);
    bool valid() const { return m_valid; }
    bool matches(const char* s, size_t n) const;

private:
    enum class Kind { Exact, Prefix, Suffix, Contains, Runs, General };
    struct Piece {
        bool anyRun = false;   // '%'
        bool anyOne = false;   // '_'
        std::string literal;   // folded UTF-8
    };
    bool generalMatch(const std::string& s) const;
    bool runsMatch(const unsigned char* s, size_t n, bool foldBytes) const;
    int asciiMatch(const unsigned char* s, size_t n) const;
    Kind m_kind = Kind::General;
    std::string m_literal;     // for Exact/Prefix/Suffix/Contains
    std::vector<Piece> m_pieces;
    bool m_valid = true;
    bool m_asciiLiteral = false; // every literal of the pattern is ASCII
};

} // namespace ulvex::sql::text
