/*
 * Maps between Unicode text and Windows-1252 bytes. Only the 32 codes 0x80..0x9F differ from
 * Latin-1; they come from the kHigh table, and every other code is its own character. encodeOne is
 * the single reverse lookup, shared by encoding, the fit test and windows1252Code.
 */
#include "core/Windows1252.h"

namespace ulvex {

namespace {

// 0x80..0x9F; the unassigned codes keep their C1 value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

int encodeOne(char16_t c)
{
    // Codes below 0x80 and 0xA0..0xFF map to themselves. Anything else is searched linearly in the
    // 32-entry table, and -1 means there is no code.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QByteArray toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A surrogate pair is one character outside the set.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const int code = encodeOne(ch.unicode());
        out.append(code < 0 ? '?' : char(code));
    }
    return out;
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        d[i] = windows1252Char(static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

bool fitsWindows1252(QStringView text)
{
    for (const QChar ch : text) {
        if (encodeOne(ch.unicode()) < 0)
            return false;
    }
    return true;
}

QChar windows1252Char(unsigned char code)
{
    return QChar(code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : char16_t(code));
}

int windows1252Code(QChar ch)
{
    return encodeOne(ch.unicode());
}

} // namespace ulvex
