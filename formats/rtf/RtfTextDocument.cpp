/*
 * Converts between the RTF model (a Document of Paragraphs made of Runs) and QTextDocument, in
 * both directions. toTextDocument builds one block per paragraph with its alignment, indents, tabs
 * and list membership, then inserts each run with its own character format. fromTextDocument walks
 * the blocks and their fragments back into paragraphs and merges neighbouring fragments whose
 * model formats are equal. Both directions use the same rule of 720 twips per list level, so a
 * list paragraph's RTF left indent includes the marker area that the QTextList itself supplies.
 * readRtf and writeRtf join these conversions to the reader and the writer.
 */
#include "formats/rtf/RtfTextDocument.h"

#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfWriter.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

namespace ulvex::rtf {

namespace {

// Twips become fractional pixels without rounding, so small indents are not lost on the way into
// the QTextDocument.
qreal pixels(int twips)
{
    return qreal(twips) / kTwipsPerPixel;
}

// Rounds to the nearest twip (halves away from zero), so pixels(twips(x)) comes back to within
// half a twip of x.
int twips(qreal pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}

// Only called for list paragraphs; Decimal and any kind not named here become ListDecimal.
QTextListFormat::Style listStyle(ListKind kind)
{
    switch (kind) {
    case ListKind::Bullet:
        return QTextListFormat::ListDisc;
    case ListKind::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case ListKind::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case ListKind::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListKind::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDecimal;
    }
}

// Circle and square both become Bullet, so they come back as discs on the next read; any other
// style becomes Decimal.
ListKind listKind(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
        return ListKind::Bullet;
    case QTextListFormat::ListLowerAlpha:
        return ListKind::LowerAlpha;
    case QTextListFormat::ListUpperAlpha:
        return ListKind::UpperAlpha;
    case QTextListFormat::ListLowerRoman:
        return ListKind::LowerRoman;
    case QTextListFormat::ListUpperRoman:
        return ListKind::UpperRoman;
    default:
        return ListKind::Decimal;
    }
}

// An empty font or a size of 0 or less leaves family or size unset, so the document default
// applies. Weight, italic and underline are always set, so a plain run also clears an inherited
// bold. For example, halfPoints 21 gives 10.5 pt.
QTextCharFormat qtFormat(const CharFormat& f)
{
    QTextCharFormat out;
    if (!f.font.isEmpty())
        out.setFontFamilies(QStringList{f.font});
    if (f.halfPoints > 0)
        out.setFontPointSize(f.halfPoints / 2.0);
    out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(f.italic);
    out.setFontUnderline(f.underline);
    if (f.color.isValid())
        out.setForeground(f.color);
    return out;
}

// Takes the first entry of the families list, falling back to the single family property when the
// list is empty.
CharFormat modelFormat(const QTextCharFormat& f)
{
    CharFormat out;
    const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        out.font = families.first();
    else
        out.font = f.property(QTextFormat::FontFamily).toString();
    // Point size is doubled and rounded (10.5 pt gives 21). A pixel size is taken as 0.75 pt per
    // pixel, hence ×1.5 (16 px gives 24). With neither, halfPoints keeps the CharFormat default.
    if (f.hasProperty(QTextFormat::FontPointSize))
        out.halfPoints = int(std::lround(f.fontPointSize() * 2));
    else if (f.hasProperty(QTextFormat::FontPixelSize))
        out.halfPoints = int(std::lround(f.intProperty(QTextFormat::FontPixelSize) * 1.5));
    // Bold only from an explicit weight of DemiBold or heavier, so an unset weight is not bold.
    out.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::DemiBold;
    out.italic = f.fontItalic();
    out.underline = f.fontUnderline();
    // Only an explicit brush gives a colour; otherwise the colour stays invalid and the writer
    // emits \cf0.
    if (f.foreground().style() != Qt::NoBrush)
        out.color = f.foreground().color();
    return out;
}

} // namespace

void toTextDocument(const Document& model, QTextDocument* target)
{
    // Undo is switched off while rebuilding, so clearing and inserting do not enter the history;
    // the previous setting is restored at the end.
    const bool undo = target->isUndoRedoEnabled();
    target->setUndoRedoEnabled(false);
    target->clear();
    QTextCursor cursor(target);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    const Paragraph* previous = nullptr;
    // The first paragraph reuses the empty block that clear() leaves. Every later one inserts a
    // new block, which is why `previous` decides between setBlockFormat and insertBlock.
    for (const Paragraph& p : model.paragraphs) {
        QTextBlockFormat bf;
        switch (p.align) {
        case Align::Center:
            bf.setAlignment(Qt::AlignHCenter);
            break;
        case Align::Right:
            bf.setAlignment(Qt::AlignRight);
            break;
        case Align::Justify:
            bf.setAlignment(Qt::AlignJustify);
            break;
        case Align::Left:
            bf.setAlignment(Qt::AlignLeft);
            break;
        }
        // Outside lists, a negative left indent is clamped to 0 while the first-line indent stays
        // signed for hanging lines. In a list, level 0 with \li720 leaves a margin of 0, and level
        // 1 with \li1800 leaves 1800 − 1440 = 360 twips.
        if (p.list == ListKind::None) {
            bf.setLeftMargin(pixels(qMax(0, p.leftIndent)));
            bf.setTextIndent(pixels(p.firstIndent));
        } else {
            // The list's own indent holds the marker; what is left over is the paragraph's.
            bf.setLeftMargin(pixels(qMax(0, p.leftIndent - 720 * (p.listLevel + 1))));
        }
        bf.setRightMargin(pixels(qMax(0, p.rightIndent)));
        // Every tab stop becomes a left tab; RTF tab kinds are not carried.
        if (!p.tabs.isEmpty()) {
            QList<QTextOption::Tab> tabs;
            for (int t : p.tabs)
                tabs.append(QTextOption::Tab(pixels(t), QTextOption::LeftTab));
            bf.setTabPositions(tabs);
        }
        // The block's character format comes from the first run, so an empty paragraph and the
        // list marker take that run's font and size.
        const QTextCharFormat blockChar = p.runs.isEmpty() ? QTextCharFormat() : qtFormat(p.runs.first().format);
        if (previous) {
            cursor.insertBlock(bf, blockChar);
        } else {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(blockChar);
        }
        if (p.list != ListKind::None) {
            // A paragraph joins the open list only when the paragraph just before it has the same
            // kind, id and level. A plain paragraph or any change starts a new QTextList, and its
            // numbering restarts at 1.
            const bool continues = list && previous && previous->list == p.list
                                   && previous->listId == p.listId && previous->listLevel == p.listLevel;
            if (continues) {
                list->add(cursor.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(listStyle(p.list));
                lf.setIndent(p.listLevel + 1);
                list = cursor.createList(lf);
            }
        } else {
            // Clearing the list here stops a later list paragraph from rejoining a list across a
            // plain paragraph.
            list = nullptr;
        }
        for (const Run& r : p.runs)
            cursor.insertText(r.text, qtFormat(r.format));
        previous = &p;
    }
    cursor.endEditBlock();
    target->setUndoRedoEnabled(undo);
}

Document fromTextDocument(const QTextDocument& source)
{
    Document d;
    const QFont def = source.defaultFont();
    d.defaultFont = def.family();
    // The default size is the point size, else the pixel size at 0.75 pt per pixel, else 24 half
    // points.
    const qreal points = def.pointSizeF() > 0 ? def.pointSizeF() : def.pixelSize() * 0.75;
    d.defaultHalfPoints = points > 0 ? int(std::lround(points * 2)) : 24;
    // Each distinct QTextList gets an id in the order it is first met, starting at 1, so the
    // writer sees one listId for all the blocks of one list.
    QHash<const QTextList*, int> lists;
    for (QTextBlock b = source.begin(); b.isValid(); b = b.next()) {
        Paragraph p;
        const QTextBlockFormat bf = b.blockFormat();
        // Center is tested first; left, leading or no alignment leaves the Paragraph's default
        // alignment.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            p.align = Align::Center;
        else if (a & Qt::AlignJustify)
            p.align = Align::Justify;
        else if (a & Qt::AlignRight)
            p.align = Align::Right;
        p.leftIndent = twips(bf.leftMargin());
        p.firstIndent = twips(bf.textIndent());
        p.rightIndent = twips(bf.rightMargin());
        // The reverse of toTextDocument: level 0 adds 720 twips, and the first-line indent is
        // forced to −360 whatever the block's text indent was.
        if (const QTextList* l = b.textList()) {
            // In RTF a list paragraph's indents include the marker's.
            const int level = qMax(0, l->format().indent() - 1);
            p.leftIndent += 720 * (level + 1);
            p.firstIndent = -360;
        }
        for (const QTextOption::Tab& t : bf.tabPositions())
            p.tabs.append(twips(t.position));
        if (const QTextList* l = b.textList()) {
            p.list = listKind(l->format().style());
            p.listLevel = qMax(0, l->format().indent() - 1);
            auto it = lists.constFind(l);
            if (it == lists.constEnd())
                it = lists.insert(l, int(lists.size()) + 1);
            p.listId = *it;
        }
        // Object replacement characters are dropped, and fragments left empty are skipped. Formats
        // that differ only in properties the model does not hold compare equal, so those fragments
        // merge into one run.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            QString text = frag.text();
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            const CharFormat f = modelFormat(frag.charFormat());
            if (!p.runs.isEmpty() && p.runs.last().format == f)
                p.runs.last().text += text;
            else
                p.runs.append(Run{text, f});
        }
        d.paragraphs.append(std::move(p));
    }
    return d;
}

bool readRtf(QByteArrayView data, QTextDocument* target, QString* error)
{
    Document model;
    // The model is read completely first, so `target` is only touched when the input is RTF.
    if (!read(data, &model, error))
        return false;
    toTextDocument(model, target);
    return true;
}

QByteArray writeRtf(const QTextDocument& source)
{
    return write(fromTextDocument(source));
}

} // namespace ulvex::rtf
