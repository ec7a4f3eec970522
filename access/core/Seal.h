#pragma once

// Sealed storage of passwords and validation keys: a 16-bit running-key
// cipher over the Windows-1252 bytes of the text, written in radix 64
// (the Base64 alphabet, little-endian groups, no padding).

#include <QByteArray>
#include <QString>

namespace ulvex {

// Enciphers / deciphers raw bytes; the state update always uses the
// enciphered byte, so the two are inverse for the same key.
QByteArray encipher(const QByteArray& plain, quint16 key);
QByteArray decipher(const QByteArray& sealed, quint16 key);

// Radix-64 writing: a group of n bytes (1..3) yields n + 1 characters.
QString radix64Write(const QByteArray& bytes);
// Radix-64 reading: a group of k characters (2..4) yields k - 1 bytes; a
// character outside the alphabet counts as 0, a last lone character yields nothing.
QByteArray radix64Read(const QString& text);

QString SealText(const QString& text, quint16 key);
QString UnsealText(const QString& text, quint16 key);

// True when every character of `text` can be sealed and read back unchanged.
bool canSeal(const QString& text);

} // namespace ulvex
