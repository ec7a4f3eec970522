#pragma once

// Files as the program's editors read and write them. Text is read as UTF-8
// when the bytes are valid UTF-8 (a byte-order mark dropped), else as
// Windows-1252, with lines ending in "\n"; it is written with "\r\n" in
// Windows-1252, or in UTF-8 with a byte-order mark when it holds characters
// Windows-1252 has not. A file is written under a temporary name and renamed
// over the old one, so a failed save leaves the old file whole.
//
// Failures come back as one sentence naming the file and the reason:
// "Não foi possível abrir o arquivo X:\r<reason>" (or "gravar").

#include <QByteArray>
#include <QString>

namespace ulvex {

// "Não foi possível abrir o arquivo X:\r<reason>".
QString openFailure(const QString& path, const QString& reason);

QString decodeText(QByteArray data);
QByteArray encodeText(QString text);

// Reads a whole file of at most `maxSize` bytes.
bool readFileBytes(const QString& path, QByteArray* data, QString* error, qint64 maxSize = 64 * 1024 * 1024);
// Writes a whole file, aside first and then renamed into place.
bool writeFileBytes(const QString& path, const QByteArray& data, QString* error);

bool readTextFile(const QString& path, QString* text, QString* error);
bool writeTextFile(const QString& path, const QString& text, QString* error);

} // namespace ulvex
