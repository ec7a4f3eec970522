/*
 * Implements the rich-text editor over QTextEdit. Each character setter builds a format holding
 * only one property and passes it through mergeFormat, so the selection or typing attributes keep
 * their other properties. Paragraph setters work on the blocks the selection touches inside one
 * edit block, so a single undo reverts them. attributes() reads back the format of the first
 * selected character and of the cursor's block, converting indents from pixels to points. Every
 * change, load and setDefaultAttributes emits attributesChanged, and files go through the RTF
 * reader and writer or plain-text decoding.
 */
#include "richtext/RichTextEdit.h"

#include "core/TextFile.h"
#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfTextDocument.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace ulvex {

namespace {

// 72 points per 96 pixels; for example, 40 pixels is 30 points.
constexpr qreal kPointsPerPixel = 0.75;

// Disc, circle and square count as bullets; attributes() treats every other list style, decimal
// included, as numbering.
bool isBulletStyle(QTextListFormat::Style s)
{
    return s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare;
}

// The blocks a cursor's selection touches (the cursor's block without one).
QList<QTextBlock> blocksOf(const QTextCursor& c)
{
    QList<QTextBlock> out;
    const QTextDocument* doc = c.document();
    // Collects blocks from the selection start's block through the selection end's block
    // inclusive; with no selection both are the cursor's block, so the list holds exactly one
    // block.
    QTextBlock b = doc->findBlock(c.selectionStart());
    const QTextBlock end = doc->findBlock(c.selectionEnd());
    while (b.isValid()) {
        out.append(b);
        if (b == end)
            break;
        b = b.next();
    }
    return out;
}

} // namespace

RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
    // Both signals feed attributesChanged, so moving the cursor and changing the typing format
    // each report fresh attributes.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextEdit::attributesChanged);
    connect(this, &QTextEdit::currentCharFormatChanged, this, &RichTextEdit::attributesChanged);
}

void RichTextEdit::setDefaultAttributes(const QString& fontName, int pointSize)
{
    QFont f(fontName);
    f.setFamilies({fontName});
    // Sizes below 1 are raised to 1 point.
    f.setPointSize(qMax(1, pointSize));
    setFont(f);
    document()->setDefaultFont(f);
    // Only an empty editor gets these as typing attributes; text already present keeps its own
    // formats.
    if (document()->isEmpty()) {
        QTextCharFormat cf;
        cf.setFontFamilies(QStringList{fontName});
        cf.setFontPointSize(qMax(1, pointSize));
        setCurrentCharFormat(cf);
    }
    emit attributesChanged();
}

TextAttributes RichTextEdit::attributes() const
{
    TextAttributes a;
    const QTextCursor c = textCursor();
    QTextCharFormat cf = currentCharFormat();
    if (c.hasSelection()) {
        QTextCursor first(document());
        // A cursor's charFormat is that of the character before its position, so start + 1 yields
        // the first selected character rather than the one before the selection.
        first.setPosition(c.selectionStart() + 1);
        cf = first.charFormat();
    }
    const QFont def = document()->defaultFont();
    const QStringList families = cf.property(QTextFormat::FontFamilies).toStringList();
    a.fontName = !families.isEmpty() ? families.first() : def.family();
    const qreal points = cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize() : def.pointSizeF();
    // A missing family or size falls back to the document default, and a non-positive size to 8;
    // for example, 10.5 points rounds to 11.
    a.fontSize = int(std::lround(points > 0 ? points : 8));
    // DemiBold and heavier weights count as bold.
    a.bold = cf.fontWeight() >= QFont::DemiBold;
    a.italic = cf.fontItalic();
    a.underline = cf.fontUnderline();
    // Only an explicit foreground brush sets a colour; otherwise color stays invalid, meaning the
    // text colour.
    if (cf.foreground().style() != Qt::NoBrush)
        a.color = cf.foreground().color();
    const Qt::Alignment al = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    // Any alignment not matched here, including plain left, reports as left.
    if (al & Qt::AlignHCenter)
        a.alignment = Qt::AlignHCenter;
    else if (al & Qt::AlignJustify)
        a.alignment = Qt::AlignJustify;
    else if (al & Qt::AlignRight)
        a.alignment = Qt::AlignRight;
    else
        a.alignment = Qt::AlignLeft;
    if (const QTextList* l = c.currentList()) {
        a.bullets = isBulletStyle(l->format().style());
        a.numbering = !a.bullets;
    }
    a.indents = paragraphIndents();
    return a;
}

void RichTextEdit::mergeFormat(const QTextCharFormat& format)
{
    mergeCurrentCharFormat(format);
    emit attributesChanged();
}

void RichTextEdit::setFontName(const QString& name)
{
    // Blank or whitespace-only names are ignored, leaving the current family.
    if (name.trimmed().isEmpty())
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name.trimmed()});
    mergeFormat(f);
}

void RichTextEdit::setFontSize(int points)
{
    QTextCharFormat f;
    // Sizes are clamped to 1..1638 points; for example, 2000 becomes 1638.
    f.setFontPointSize(qBound(1, points, 1638));
    mergeFormat(f);
}

void RichTextEdit::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void RichTextEdit::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void RichTextEdit::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

void RichTextEdit::setColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeFormat(f);
}

void RichTextEdit::setCharFont(const QFont& font)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{font.family()});
    // pointSize() is -1 for a pixel-sized font, and then the size is left as it was.
    if (font.pointSize() > 0)
        f.setFontPointSize(font.pointSize());
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    mergeFormat(f);
}

void RichTextEdit::setParagraphAlignment(Qt::Alignment alignment)
{
    QTextCursor c = textCursor();
    QTextBlockFormat bf;
    // AlignAbsolute makes left and right mean the physical sides whatever the layout direction.
    bf.setAlignment(alignment | Qt::AlignAbsolute);
    c.mergeBlockFormat(bf);
    emit attributesChanged();
}

void RichTextEdit::setList(int style, bool on)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (on) {
        // With an existing list only its style changes, so every block of that list restyles, not
        // just the selected ones.
        if (QTextList* l = c.currentList()) {
            QTextListFormat lf = l->format();
            lf.setStyle(QTextListFormat::Style(style));
            l->setFormat(lf);
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::Style(style));
            lf.setIndent(1);
            c.createList(lf);
        }
    } else {
        // Each touched block leaves its list and has its block indent reset to 0.
        for (const QTextBlock& b : blocksOf(c)) {
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
        }
    }
    c.endEditBlock();
    emit attributesChanged();
}

void RichTextEdit::setBullets(bool on)
{
    setList(QTextListFormat::ListDisc, on);
}

void RichTextEdit::setNumbering(bool on)
{
    setList(QTextListFormat::ListDecimal, on);
}

ParagraphIndents RichTextEdit::paragraphIndents() const
{
    const QTextCursor c = textCursor();
    const QTextBlockFormat bf = c.blockFormat();
    // The first line sits at the left margin plus the list indent (level times indentWidth) plus
    // textIndent. For example, a 20 px margin, no list and textIndent -10 give first 7.5 and left
    // 7.5 points.
    qreal base = bf.leftMargin();
    if (const QTextList* l = c.currentList())
        base += l->format().indent() * document()->indentWidth();
    ParagraphIndents in;
    in.first = (base + bf.textIndent()) * kPointsPerPixel;
    in.left = -bf.textIndent() * kPointsPerPixel;
    in.right = bf.rightMargin() * kPointsPerPixel;
    return in;
}

void RichTextEdit::setParagraphIndents(const ParagraphIndents& indents)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    for (const QTextBlock& b : blocksOf(c)) {
        qreal listPixels = 0;
        if (const QTextList* l = b.textList())
            listPixels = l->format().indent() * document()->indentWidth();
        // Inverse of paragraphIndents: first + left is the other lines' position. Converted to
        // pixels, minus the list's indent, it gives the left margin, never below 0. For example,
        // 7.5 + 7.5 points yields a 20 px margin and a -10 px textIndent.
        const qreal others = (indents.first + indents.left) / kPointsPerPixel;
        QTextBlockFormat bf;
        bf.setLeftMargin(qMax<qreal>(0, others - listPixels));
        bf.setTextIndent(-indents.left / kPointsPerPixel);
        bf.setRightMargin(qMax<qreal>(0, indents.right / kPointsPerPixel));
        QTextCursor bc(b);
        bc.mergeBlockFormat(bf);
    }
    c.endEditBlock();
    emit attributesChanged();
}

QByteArray RichTextEdit::toRtf() const
{
    return rtf::writeRtf(*document());
}

bool RichTextEdit::setRtf(const QByteArray& rtf, QString* error)
{
    if (!rtf::readRtf(rtf, document(), error))
        return false;
    // A freshly read document starts at the top and does not count as modified.
    moveCursor(QTextCursor::Start);
    setModified(false);
    emit attributesChanged();
    return true;
}

bool RichTextEdit::isPlainTextName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("txt") || suffix == QLatin1String("text");
}

bool RichTextEdit::loadFile(const QString& path, QString* error, FileFormat format)
{
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error))
        return false;

    bool plain = format == FileFormat::PlainText;
    if (format == FileFormat::ByName)
        plain = !rtf::looksLikeRtf(bytes) && isPlainTextName(path);
    if (plain) {
        setPlainText(decodeText(bytes));
        moveCursor(QTextCursor::Start);
        setModified(false);
        emit attributesChanged();
        return true;
    }
    QString reason;
    if (!setRtf(bytes, &reason)) {
        // The reason's first letter is lower-cased so it reads mid-sentence in the message
        // openFailure builds.
        reason[0] = reason[0].toLower();
        if (error)
            *error = openFailure(path, reason);
        return false;
    }
    return true;
}

bool RichTextEdit::saveFile(const QString& path, QString* error, FileFormat format)
{
    // Unlike loading, saving picks plain text by format or name only, never by content.
    const bool plain = format == FileFormat::PlainText || (format == FileFormat::ByName && isPlainTextName(path));
    if (!writeFileBytes(path, plain ? encodeText(toPlainText()) : toRtf(), error))
        return false;
    // The modified flag clears only after the write succeeded.
    setModified(false);
    return true;
}

bool RichTextEdit::isModified() const
{
    return document()->isModified();
}

void RichTextEdit::setModified(bool modified)
{
    document()->setModified(modified);
}

} // namespace ulvex
