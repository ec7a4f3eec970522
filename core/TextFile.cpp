/*
 * Converts between file bytes and editor text, and wraps whole-file reads and writes so that each
 * failure comes back as one Portuguese sentence. readTextFile runs readFileBytes and then
 * decodeText; writeTextFile runs encodeText and then writeFileBytes, so the text layer and the
 * byte layer can also be used apart. Decoding tries strict UTF-8 first and switches to
 * Windows-1252 on any invalid sequence, and both paths end with lone "\n" line ends; encoding
 * turns those back into "\r\n". Error sentences come from openFailure or erroGravar, with a reason
 * from motivo or a fixed phrase.
 */
#include "core/TextFile.h"

#include "core/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace ulvex {

namespace {

QString erroGravar(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo %1:\r%2").arg(QDir::toNativeSeparators(path), reason);
}

// Only permission and resource errors get their own reason; every other code, NoError included,
// gets the generic read or write sentence chosen by `writing`.
QString motivo(QFileDevice::FileError error, bool writing)
{
    switch (error) {
    case QFileDevice::PermissionsError:
        return writing ? QStringLiteral("sem permissão para gravar nesse local.")
                       : QStringLiteral("sem permissão para ler o arquivo.");
    case QFileDevice::ResourceError:
        return QStringLiteral("não há espaço ou recursos suficientes.");
    default:
        return writing ? QStringLiteral("erro de gravação.") : QStringLiteral("erro de leitura.");
    }
}

} // namespace

QString openFailure(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível abrir o arquivo %1:\r%2").arg(QDir::toNativeSeparators(path), reason);
}

QString decodeText(QByteArray data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // The decoder is stateless, so hasError covers the whole buffer in one call. One bad byte
    // anywhere sends the entire file to Windows-1252, where every byte decodes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = fromWindows1252(data);
    // "\r\n" is collapsed before lone "\r" is handled, so that a Windows line end becomes one "\n"
    // and not two: "a\r\nb" gives "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray encodeText(QString text)
{
    // Unicode line and paragraph separators become "\n" before the "\r\n" step, so they get a real
    // line end too; no-break spaces become plain spaces.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Windows-1252 is used whenever every character has a code. Only other text goes out as UTF-8,
    // and its byte-order mark lets decodeText strip it on the next read.
    if (fitsWindows1252(text))
        return toWindows1252(text);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool readFileBytes(const QString& path, QByteArray* data, QString* error, qint64 maxSize)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = openFailure(path, reason);
        return false;
    };
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("o arquivo não existe."));
    // The size test runs before the file is opened; a file of exactly maxSize bytes passes.
    if (file.size() > maxSize)
        return fail(QStringLiteral("o arquivo é grande demais para o editor."));
    if (!file.open(QIODevice::ReadOnly))
        return fail(motivo(file.error(), false));
    *data = file.readAll();
    // A read can stop part way with an error set, and checking here makes that fail instead of
    // returning truncated bytes.
    if (file.error() != QFileDevice::NoError)
        return fail(motivo(file.error(), false));
    return true;
}

bool writeFileBytes(const QString& path, const QByteArray& data, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = erroGravar(path, reason);
        return false;
    };
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return fail(QStringLiteral("a pasta não existe."));
    if (info.isDir())
        return fail(QStringLiteral("o nome é de uma pasta."));
    // QSaveFile writes to a temporary file and renames it only on commit. Cancelling after a short
    // write discards that file, so the old one stays whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(motivo(file.error(), true));
    if (file.write(data) != data.size()) {
        // The error is taken before cancelWriting, so the reason reported is the write's own.
        const auto err = file.error();
        file.cancelWriting();
        return fail(motivo(err, true));
    }
    if (!file.commit())
        return fail(motivo(file.error(), true));
    return true;
}

bool readTextFile(const QString& path, QString* text, QString* error)
{
    QByteArray data;
    // On failure *text is left as it was.
    if (!readFileBytes(path, &data, error))
        return false;
    *text = decodeText(std::move(data));
    return true;
}

bool writeTextFile(const QString& path, const QString& text, QString* error)
{
    return writeFileBytes(path, encodeText(text), error);
}

} // namespace ulvex
