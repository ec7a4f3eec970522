#pragma once

// The poppler tools, used by the report tests to read back what was written:
// pdftotext for the text, pdfinfo for the page count, pdftoppm for pictures
// of the pages.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ulvex::test {

inline bool havePdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Text of the file (or of one 1-based page) as `pdftotext -layout` gives it;
// pages are separated by form feeds. A null string when the tool failed.
inline QString pdfText(const QString& pdf, int page = 0, bool layout = true)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages of the file; -1 when the tool failed.
inline int pdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One page as PNG at `dpi` (pdftoppm); the PNG's path, or empty on failure.
inline QString pdfPagePng(const QString& pdf, int page, const QString& prefix, int dpi = 80)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page),
                                         QStringLiteral("-l"), QString::number(page), pdf, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return prefix + QStringLiteral(".png");
}

// The lines of a text, blanks at both ends removed, empty ones dropped.
inline QStringList textLines(const QString& text)
{
    QStringList out;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && t != QStringLiteral("\f"))
            out.append(t);
    }
    return out;
}

} // namespace ulvex::test
