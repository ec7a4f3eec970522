/*
 * Seals text by converting it to Windows-1252 bytes, enciphering them with a 16-bit running key
 * and writing the result in radix 64; unsealing runs the same steps in reverse. The key after each
 * byte depends on the enciphered byte, so decipher can rebuild the same key sequence from the
 * sealed input alone.
 */
#include "access/core/Seal.h"

#include "core/Windows1252.h"

namespace ulvex {

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetIndex(QChar ch)
{
    // Maps a character to its 6-bit value; any character outside the alphabet gives 0 instead of
    // an error.
    const char16_t u = ch.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return 0;
}

// K = (c + K) * 78552 + 31825 (mod 65536); unsigned arithmetic wraps as the
// original 32-bit arithmetic did, and the result is the same modulo 65536.
inline quint16 nextKey(quint8 c, quint16 k)
{
    return quint16((quint32(c) + k) * 78552u + 31825u);
}

} // namespace

QByteArray encipher(const QByteArray& plain, quint16 key)
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    quint16 k = key;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Only the high byte of the key masks each byte; key 0x1234 XORs the first byte with 0x12.
        const quint8 c = quint8(plain[i]) ^ quint8(k >> 8);
        out[i] = char(c);
        k = nextKey(c, k);
    }
    return out;
}

QByteArray decipher(const QByteArray& sealed, quint16 key)
{
    QByteArray out(sealed.size(), Qt::Uninitialized);
    quint16 k = key;
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        const quint8 c = quint8(sealed[i]);
        out[i] = char(c ^ quint8(k >> 8));
        // The update takes c, the sealed byte, just as encipher uses its output byte.
        k = nextKey(c, k);
    }
    return out;
}

QString radix64Write(const QByteArray& bytes)
{
    QString out;
    // One character per byte plus one per group of up to three bytes, matching the n + 1
    // characters per group.
    out.reserve(bytes.size() + (bytes.size() + 2) / 3);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        // Only the last group can hold 1 or 2 bytes.
        const int n = int(qMin<qsizetype>(3, bytes.size() - i));
        quint32 v = 0;
        for (int j = 0; j < n; ++j)
            v |= quint32(quint8(bytes[i + j])) << (8 * j);
        // n bytes carry 8n bits, written low first in n + 1 six-bit digits; 2 bytes (16 bits) need
        // 3 digits (18 bits).
        for (int j = 0; j <= n; ++j)
            out += QLatin1Char(kAlphabet[(v >> (6 * j)) & 63]);
    }
    return out;
}

QByteArray radix64Read(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); i += 4) {
        // A last group of k characters holds 6k bits, of which k - 1 whole bytes are read; a lone
        // trailing character gives 0 bytes.
        const int k = int(qMin<qsizetype>(4, text.size() - i));
        quint32 v = 0;
        for (int j = 0; j < k; ++j)
            v |= quint32(alphabetIndex(text[i + j])) << (6 * j);
        for (int j = 0; j < k - 1; ++j)
            out += char((v >> (8 * j)) & 0xFF);
    }
    return out;
}

QString SealText(const QString& text, quint16 key)
{
    return radix64Write(encipher(toWindows1252(text), key));
}

QString UnsealText(const QString& text, quint16 key)
{
    return fromWindows1252(decipher(radix64Read(text), key));
}

bool canSeal(const QString& text)
{
    return fitsWindows1252(text);
}

} // namespace ulvex
