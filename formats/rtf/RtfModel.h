#pragma once

// A rich-text document as the RTF reader produces it and the writer takes it:
// paragraphs of runs, each run one stretch of text in one character format.
// Lengths are in twips (1/20 point), font sizes in half points, as RTF has them.

#include <QColor>
#include <QList>
#include <QString>

namespace ulvex::rtf {

enum class Align { Left, Center, Right, Justify };

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

struct CharFormat {
    QString font;       // empty: the document's default font
    int halfPoints = 0; // 0: the document's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;       // invalid: automatic (the text colour)

    bool operator==(const CharFormat& o) const
    {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold
               && italic == o.italic && underline == o.underline && color == o.color;
    }
    bool operator!=(const CharFormat& o) const { return !(*this == o); }
};

struct Run {
    QString text; // tabs as '\t', line breaks inside a paragraph as U+2028
    CharFormat format;
};

// Indents of a list paragraph are as RTF has them, the list marker's room
// included; zero stands for the usual 720 (left, per level) and -360 (first line).
struct Paragraph {
    Align align = Align::Left;
    int firstIndent = 0; // of the first line, relative to the left indent
    int leftIndent = 0;
    int rightIndent = 0;
    QList<int> tabs;     // tab stops
    ListKind list = ListKind::None;
    int listLevel = 0;   // 0 for the outermost level
    int listId = 0;      // paragraphs of one list share it
    QList<Run> runs;

    QString text() const;
};

struct Document {
    QString defaultFont;     // font of text that names none
    int defaultHalfPoints = 24;
    QList<Paragraph> paragraphs;

    // The text, paragraphs separated by '\n'.
    QString plainText() const;
};

// Twips per point and per pixel at 96 pixels per inch.
constexpr int kTwipsPerPoint = 20;
constexpr int kTwipsPerPixel = 15;

} // namespace ulvex::rtf
