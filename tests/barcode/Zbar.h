#pragma once

// The stock zbarimg tool, used by the tests as an independent barcode reader.

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ulvex::test {

inline bool haveZbar()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Every symbol zbarimg reads in an image file, one text each, in its order.
// `options` are zbarimg settings such as "-Supca.enable".
inline QStringList zbarDecodeFile(const QString& file, const QStringList& options = {})
{
    QProcess p;
    QStringList args{QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("--raw")};
    args << options << file;
    p.start(QStringLiteral("zbarimg"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        return {};
    }
    QStringList texts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}

// Decodes a picture laid on white paper with a margin of `margin` pixels,
// each pixel printed as `scale` × `scale` dots (as a 300 dpi printer prints
// a picture of screen pixels).
inline QStringList zbarDecode(const QImage& picture, const QStringList& options = {}, int margin = 20,
                              int scale = 3)
{
    QTemporaryDir dir;
    QImage paper(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter p(&paper);
        p.drawImage(margin, margin, picture);
    }
    paper = paper.scaled(paper.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!paper.save(file))
        return {};

    return zbarDecodeFile(file, options);
}

} // namespace ulvex::test
