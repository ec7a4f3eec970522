#pragma once

// The rich-text editing control: a QTextEdit that sets character and
// paragraph attributes of the current text (the selection when text is
// selected, the typing attributes otherwise), reports them back, and loads
// and saves RTF and plain-text files.
//
//     auto* ed = new RichTextEdit(parent);
//     ed->setDefaultAttributes("MS Sans Serif", 8);
//     ed->setBold(true);                       // selection or typing attributes
//     ed->setBullets(true);                    // paragraphs of the selection
//     QString erro;
//     if (!ed->loadFile(path, &erro)) ...      // editor unchanged, `erro` in Portuguese
//     connect(ed, &RichTextEdit::attributesChanged, ...);

#include <QColor>
#include <QTextEdit>

namespace ulvex {

// Paragraph indents as the ruler shows them, in points: the first line's
// indent from the left margin, the indent of the other lines relative to the
// first line's, and the indent from the right margin.
struct ParagraphIndents {
    qreal first = 0;
    qreal left = 0;
    qreal right = 0;
};

struct TextAttributes {
    QString fontName;
    int fontSize = 0; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;     // invalid: the text colour
    Qt::Alignment alignment = Qt::AlignLeft;
    bool bullets = false;
    bool numbering = false;
    ParagraphIndents indents;
};

class RichTextEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class FileFormat {
        ByName,    // ".txt" files as plain text, every other name as RTF
        Rtf,
        PlainText,
    };

    explicit RichTextEdit(QWidget* parent = nullptr);

    // Font and size of text that has no attributes of its own (the document's
    // default and the typing attributes of an empty editor).
    void setDefaultAttributes(const QString& fontName, int pointSize);

    TextAttributes attributes() const;
    void setFontName(const QString& name);
    void setFontSize(int points);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void setColor(const QColor& color);
    // Name, size, bold, italic and underline of a chosen font at once.
    void setCharFont(const QFont& font);
    // Paragraph attributes of the paragraphs the selection touches.
    void setParagraphAlignment(Qt::Alignment alignment);
    void setBullets(bool on);
    void setNumbering(bool on);
    ParagraphIndents paragraphIndents() const;
    void setParagraphIndents(const ParagraphIndents& indents);

    // The text as RTF, and RTF read into the editor (false, editor unchanged,
    // for input that is not RTF).
    QByteArray toRtf() const;
    bool setRtf(const QByteArray& rtf, QString* error = nullptr);

    // Loading and saving. On failure the editor and the file are unchanged and
    // `error` says why, in a sentence naming the file. After success the
    // editor is not modified. Plain text is read as UTF-8 when it is valid
    // UTF-8, else as Windows-1252, and written in Windows-1252 unless it
    // holds characters outside it (then UTF-8).
    bool loadFile(const QString& path, QString* error = nullptr, FileFormat format = FileFormat::ByName);
    bool saveFile(const QString& path, QString* error = nullptr, FileFormat format = FileFormat::ByName);
    static bool isPlainTextName(const QString& path);

    bool isModified() const;
    void setModified(bool modified);

signals:
    // The attributes of the current text may have changed (selection moved,
    // formatting applied, text loaded).
    void attributesChanged();

private:
    void mergeFormat(const QTextCharFormat& format);
    void setList(int style, bool on);
};

} // namespace ulvex
