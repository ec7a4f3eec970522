// The RTF reader and writer: round trips of every attribute, files read by
// the independent `unrtf`, snippets in the shapes other word processors
// write, refusal of input that is not RTF, and hostile input.

#include "formats/rtf/RtfReader.h"
#include "formats/rtf/RtfTextDocument.h"
#include "formats/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>

using namespace ulvex;
using namespace ulvex::rtf;

// Registers Document with Qt's meta-type system. QTest::addColumn<Document> and QFETCH need this
// to carry whole documents as rows of roundTrip_data.
Q_DECLARE_METATYPE(ulvex::rtf::Document)

namespace {

// Leaving the format at its default gives a run with no font and no size. roundTrip then expects
// it back with the document's default font at 24 half-points.
Run run(const QString& text, CharFormat f = {})
{
    return Run{text, f};
}

// Sizes are in half-points, so the default 20 makes a 10-point Arial run.
CharFormat fmt(const QString& font = QStringLiteral("Arial"), int hp = 20)
{
    CharFormat f;
    f.font = font;
    f.halfPoints = hp;
    return f;
}

Paragraph para(const QList<Run>& runs = {})
{
    Paragraph p;
    p.runs = runs;
    return p;
}

Paragraph aligned(Align a, const QList<Run>& runs)
{
    Paragraph p = para(runs);
    p.align = a;
    return p;
}

// Only the list kind is set here. listId stays -1, and roundTrip compares the kind but never the
// id.
Paragraph listed(ListKind k, const QList<Run>& runs)
{
    Paragraph p = para(runs);
    p.list = k;
    p.listId = -1;
    return p;
}

// The default font is Arial, the same as fmt's default. A run built by fmt() and a run with no
// font therefore both read back as Arial.
Document oneParagraph(const Paragraph& p)
{
    Document d;
    d.defaultFont = QStringLiteral("Arial");
    d.paragraphs = {p};
    return d;
}

// A refusal is only logged, and the Document is returned anyway, possibly empty. The caller's
// comparisons then report the failure, and hostileInput can check what was salvaged from broken
// input.
Document readOk(const QByteArray& rtf)
{
    Document d;
    QString error;
    if (!read(rtf, &d, &error))
        qWarning() << "refused:" << error;
    return d;
}

// Text of `unrtf --html` on a file, and the bold and italic runs it found.
struct UnrtfView {
    // Plain text of everything from the body tag onward, decoded from unrtf's HTML.
    QString text;
    // Trimmed plain text of each b element, in order of appearance. readByUnrtf matches whole
    // entries, not substrings.
    QStringList bold;
    QStringList italic;
};

// Writes the bytes to a temporary t.rtf, runs unrtf --html on it and parses the output. If the
// file cannot be written, or unrtf does not finish within 30 seconds, the view comes back empty
// and the callers' contains checks fail.
UnrtfView unrtf(const QByteArray& rtf)
{
    UnrtfView v;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.rtf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return v;
    f.write(rtf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), path});
    if (!p.waitForFinished(30000))
        return v;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    auto decode = [](const QString& h) { return QTextDocumentFragment::fromHtml(h).toPlainText(); };
    // Starting at the body tag keeps the head's title and meta text out of the document text.
    // Output with no body tag is decoded whole.
    const int body = int(html.indexOf(QLatin1String("<body")));
    v.text = decode(body >= 0 ? html.mid(body) : html);
    // The lazy .*? ends each match at the first closing tag, even across line breaks, and decode
    // strips any tags nested inside. The patterns are static, so each is compiled only once.
    static const QRegularExpression b(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression i(QStringLiteral("<i>(.*?)</i>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = b.globalMatch(html); it.hasNext();)
        v.bold << decode(it.next().captured(1)).trimmed();
    for (auto it = i.globalMatch(html); it.hasNext();)
        v.italic << decode(it.next().captured(1)).trimmed();
    return v;
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails the whole test case at once if unrtf is not on the path, since readByUnrtf cannot
        // run without it.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty(), "unrtf is not installed");
    }

    // Every attribute through the writer and back through the reader.
    void roundTrip_data()
    {
        // Each row is one Document. roundTrip writes it, reads it back and writes it again.
        QTest::addColumn<Document>("doc");
        CharFormat bold = fmt();
        bold.bold = true;
        CharFormat italic = fmt();
        italic.italic = true;
        CharFormat under = fmt();
        under.underline = true;
        CharFormat red = fmt();
        red.color = QColor(200, 10, 30);
        // One run carries a non-default font, an odd size (31 half-points is 15.5 points), all
        // three flags and a colour. The plain run after it must drop them all.
        CharFormat all = fmt(QStringLiteral("Courier New"), 31);
        all.bold = all.italic = all.underline = true;
        all.color = QColor(0, 0, 255);

        QTest::newRow("bold") << oneParagraph(para({run("a "), run("negrito", bold), run(" b")}));
        QTest::newRow("italic") << oneParagraph(para({run("it", italic)}));
        QTest::newRow("underline") << oneParagraph(para({run("x"), run("sub", under)}));
        QTest::newRow("colour") << oneParagraph(para({run("red", red), run("auto")}));
        QTest::newRow("font and size") << oneParagraph(para({run("a"), run("b", fmt("Times New Roman", 36))}));
        QTest::newRow("all at once") << oneParagraph(para({run("tudo", all), run("nada")}));
        QTest::newRow("centre") << oneParagraph(aligned(Align::Center, {run("c")}));
        QTest::newRow("right") << oneParagraph(aligned(Align::Right, {run("r")}));
        QTest::newRow("justify") << oneParagraph(aligned(Align::Justify, {run("j")}));
        Paragraph indents = para({run("i")});
        // A negative first-line indent with a positive left indent makes a hanging first line. The
        // check makes sure the sign and all three values survive.
        indents.firstIndent = -360;
        indents.leftIndent = 720;
        indents.rightIndent = 300;
        QTest::newRow("indents") << oneParagraph(indents);
        Paragraph tabs = para({run("a\tb\tc")});
        // Two tab stops, which roundTrip compares as an exact list. The tab characters themselves
        // stay in the run's text.
        tabs.tabs = {720, 2880};
        QTest::newRow("tabs") << oneParagraph(tabs);
        // U+2028 is the line break inside a paragraph. foreignSnippets shows \line reading back as
        // this same character.
        QTest::newRow("line break") << oneParagraph(para({run(QStringLiteral("um\u2028dois"))}));
        // Characters inside Windows-1252: accents, the euro sign, curly quotes and the numero
        // sign. The next row uses characters outside it, including an emoji beyond the Basic
        // Multilingual Plane that needs a surrogate pair.
        QTest::newRow("windows-1252") << oneParagraph(para({run(QStringLiteral("Denúncia ção € “x” Nº"))}));
        QTest::newRow("outside 1252") << oneParagraph(para({run(QStringLiteral("α Ω ✓ 😀 日本"))}));
        // Braces and backslashes are RTF syntax. The writer must escape them for them to come back
        // as text.
        QTest::newRow("escapes") << oneParagraph(para({run(QStringLiteral("{a} \\b\\ c;"))}));
        // These runs begin with a digit or a minus right after a formatting change. Unless the
        // writer ends the control word first, RTF would read "2" or "-3" as its numeric parameter,
        // as \b followed by 1 would be.
        QTest::newRow("digits after words") << oneParagraph(para({run("1", bold), run("2 -3", italic)}));
        QTest::newRow("nbsp") << oneParagraph(para({run(QStringLiteral("a\u00A0b"))}));
        // Bullet and decimal lists are separated by a plain paragraph. Then the kind changes from
        // one paragraph to the next (Decimal, UpperRoman, LowerAlpha), followed by an empty
        // paragraph. The reader must start and end each list at exactly the right paragraph.
        Document lists;
        lists.defaultFont = QStringLiteral("Arial");
        lists.paragraphs = {
            para({run("antes")}),
            listed(ListKind::Bullet, {run("um")}),
            listed(ListKind::Bullet, {run("dois")}),
            para({run("meio")}),
            listed(ListKind::Decimal, {run("primeiro")}),
            listed(ListKind::Decimal, {run("segundo")}),
            listed(ListKind::UpperRoman, {run("romano")}),
            listed(ListKind::LowerAlpha, {run("letra")}),
            para(),
            para({run("fim")}),
        };
        QTest::newRow("lists and empty paragraph") << lists;
        Document trailing;
        trailing.defaultFont = QStringLiteral("Arial");
        trailing.paragraphs = {para({run("a")}), para()};
        // A final empty paragraph must keep the paragraph count at two rather than being dropped.
        QTest::newRow("trailing empty paragraph") << trailing;
    }
    void roundTrip()
    {
        QFETCH(Document, doc);
        const QByteArray rtf = write(doc);
        const Document back = readOk(rtf);
        QCOMPARE(back.paragraphs.size(), doc.paragraphs.size());
        QCOMPARE(back.defaultFont, doc.defaultFont);
        for (int i = 0; i < doc.paragraphs.size(); ++i) {
            const Paragraph& a = doc.paragraphs[i];
            const Paragraph& b = back.paragraphs[i];
            QCOMPARE(b.text(), a.text());
            QCOMPARE(int(b.align), int(a.align));
            QCOMPARE(int(b.list), int(a.list));
            QCOMPARE(b.tabs, a.tabs);
            // List paragraphs are held only to their kind, tabs and right indent. Their first and
            // left indents are not compared.
            if (a.list == ListKind::None) {
                QCOMPARE(b.firstIndent, a.firstIndent);
                QCOMPARE(b.leftIndent, a.leftIndent);
            }
            QCOMPARE(b.rightIndent, a.rightIndent);
            QCOMPARE(b.runs.size(), a.runs.size());
            for (int r = 0; r < a.runs.size(); ++r) {
                const CharFormat& fa = a.runs[r].format;
                const CharFormat& fb = b.runs[r].format;
                // An empty font or a size of zero or less in the source means the defaults. For
                // example, run("auto") in the colour row has neither, so it must read back as
                // Arial at 24 half-points.
                QCOMPARE(fb.font, fa.font.isEmpty() ? doc.defaultFont : fa.font);
                QCOMPARE(fb.halfPoints, fa.halfPoints > 0 ? fa.halfPoints : 24);
                QCOMPARE(fb.bold, fa.bold);
                QCOMPARE(fb.italic, fa.italic);
                QCOMPARE(fb.underline, fa.underline);
                // Runs with no colour set must read back with an equal default-constructed QColor.
                QCOMPARE(fb.color, fa.color);
            }
        }
        // Writing what was read gives the same bytes.
        QCOMPARE(write(back), rtf);
    }

    // Through QTextDocument: what an editor shows survives writing and reading.
    void textDocumentRoundTrip()
    {
        // Builds the document as an editor would, four blocks in all: "Missão urgente" with the
        // second word bold, a centred "centro" in 14-point red italic, then a disc list of two
        // items.
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QTextCursor c(&doc);
        QTextCharFormat b;
        b.setFontWeight(QFont::Bold);
        // The explicit empty format keeps the first fragment plain, so the first block has exactly
        // two fragments.
        c.insertText(QStringLiteral("Missão "), QTextCharFormat());
        c.insertText(QStringLiteral("urgente"), b);
        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centre);
        QTextCharFormat big;
        big.setFontPointSize(14);
        big.setFontItalic(true);
        big.setForeground(QColor(Qt::red));
        c.insertText(QStringLiteral("centro"), big);
        // A plain block format keeps the third block from being centred. createList then makes it
        // the list's first item.
        c.insertBlock(QTextBlockFormat());
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        c.createList(lf);
        c.insertText(QStringLiteral("item 1"));
        // A block inserted from inside a list item joins the same list, so "item 2" becomes its
        // second entry.
        c.insertBlock();
        c.insertText(QStringLiteral("item 2"));

        const QByteArray rtf = writeRtf(doc);
        QTextDocument back;
        // The target gets the source's default font, so both documents start from the same
        // defaults.
        back.setDefaultFont(doc.defaultFont());
        QVERIFY(readRtf(rtf, &back));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        QCOMPARE(back.blockCount(), 4);
        QTextBlock b0 = back.begin();
        // The first fragment is "Missão "; one step on is the bold "urgente".
        auto it = b0.begin();
        ++it;
        QCOMPARE(it.fragment().text(), QStringLiteral("urgente"));
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Bold));
        const QTextBlock b1 = b0.next();
        QVERIFY(b1.blockFormat().alignment() & Qt::AlignHCenter);
        const QTextCharFormat f1 = b1.begin().fragment().charFormat();
        QCOMPARE(f1.fontPointSize(), 14.0);
        QVERIFY(f1.fontItalic());
        QCOMPARE(f1.foreground().color(), QColor(Qt::red));
        const QTextBlock b2 = b1.next();
        QVERIFY(b2.textList());
        QCOMPARE(b2.textList()->format().style(), QTextListFormat::ListDisc);
        // Both items must share one QTextList rather than form two single-item lists.
        QCOMPARE(b2.next().textList(), b2.textList());
        QCOMPARE(b2.textList()->count(), 2);
    }

    // What we write, an independent reader reads: text, bold and italic runs.
    void readByUnrtf()
    {
        // The document for unrtf holds a centred bold heading and a paragraph mixing plain, bold
        // and italic runs. It also has a bullet item with braces and a backslash, and a euro sign.
        CharFormat bold = fmt();
        bold.bold = true;
        CharFormat italic = fmt();
        italic.italic = true;
        Document doc;
        doc.defaultFont = QStringLiteral("Arial");
        doc.paragraphs = {
            aligned(Align::Center, {run(QStringLiteral("Preparação de Missão"), bold)}),
            para({run(QStringLiteral("Rádio ")), run(QStringLiteral("Estrela"), bold),
                  run(QStringLiteral(", 98,5 MHz, ")), run(QStringLiteral("São Paulo"), italic)}),
            listed(ListKind::Bullet, {run(QStringLiteral("chaves {} e \\ barra"))}),
            para({run(QStringLiteral("Preço: 10 €"))}),
        };
        const UnrtfView v = unrtf(write(doc));
        // On failure this check prints unrtf's whole text, so a broken unrtf run shows up in the
        // log.
        QVERIFY2(v.text.contains(QStringLiteral("Preparação de Missão")), qPrintable(v.text));
        QVERIFY(v.text.contains(QStringLiteral("Rádio Estrela, 98,5 MHz, São Paulo")));
        QVERIFY(v.text.contains(QStringLiteral("chaves {} e \\ barra")));
        QVERIFY(v.text.contains(QStringLiteral("Preço: 10 €")));
        QVERIFY2(v.bold.contains(QStringLiteral("Preparação de Missão")), qPrintable(v.bold.join('|')));
        QVERIFY(v.bold.contains(QStringLiteral("Estrela")));
        QVERIFY2(v.italic.contains(QStringLiteral("São Paulo")), qPrintable(v.italic.join('|')));
        // Whole entries are compared, so this catches a bold element made of just "Rádio", which
        // would mean the plain run before "Estrela" became bold.
        QVERIFY(!v.bold.contains(QStringLiteral("Rádio")));
    }

    // Shapes other word processors write.
    void foreignSnippets_data()
    {
        // Each row pairs bytes in the shape another program writes with the expected plain text,
        // paragraphs joined by newlines.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // \ansicpg1252 makes each \'xx a Windows-1252 byte. The CR LF pairs are not text, and the
        // generator group is skipped.
        QTest::newRow("wordpad, 1252 escapes") << QByteArray(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
            "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs20 Den\\'fancia da r\\'e1dio\\par\r\n"
            "A\\'e7\\'e3o \\'93ok\\'94\\par\r\n}\r\n")
            << QStringLiteral("Denúncia da rádio\nAção “ok”");
        QTest::newRow("unicode with fallback") << QByteArray(
            "{\\rtf1\\ansi\\uc1 pre\\u231\\'e7o \\u8364\\'80 \\u-3913 ?x\\uc2\\u945 ab\\u946\\'3f\\'3fc}")
            << QStringLiteral("preço € \uF0B7xαβc");
        QTest::newRow("unicode fallback ends with group") << QByteArray("{\\rtf1 {\\uc3\\u945 a}b}")
            << QStringLiteral("αb");
        // -10179 and -8704 count from 65536 to U+D83D and U+DE00. This surrogate pair must combine
        // into a single character.
        QTest::newRow("surrogate pair") << QByteArray("{\\rtf1\\uc1\\u-10179?\\u-8704?}") << QStringLiteral("😀");
        // A high surrogate followed by ordinary text becomes U+FFFD, and x is kept.
        QTest::newRow("lone surrogate") << QByteArray("{\\rtf1\\uc1\\u-10179?x}") << QStringLiteral("\uFFFDx");
        // A \* group with an unknown name is skipped together with all its nested groups, and so
        // are info and panose. Unknown control words such as \foo123 and \bar are dropped along
        // with the space that ends them.
        QTest::newRow("unknown destinations") << QByteArray(
            "{\\rtf1{\\*\\unknowndest secret {nested} text}{\\info{\\title T}{\\author A}}vis\\'edvel "
            "{\\*\\panose 02020603050405020304}\\foo123 \\bar ok}")
            << QStringLiteral("visível ok");
        // Style sheet, header, footer and picture data are not text. Of a field, only the result
        // counts, so the instruction and its URL are dropped.
        QTest::newRow("skipped destinations") << QByteArray(
            "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\header cab}{\\footer rod}{\\pict\\wmetafile8 0102ff}"
            "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} fim}")
            << QStringLiteral("link fim");
        // \bin4 takes the four bytes after the space as raw data. Those braces therefore change no
        // nesting, and c is read inside the outer group.
        QTest::newRow("binary data") << QByteArray("{\\rtf1 a\\bin4 }}{{c}")
            << QStringLiteral("ac");
        // The list and override tables are not text, and the listtext groups only hold the markers
        // other readers display. So just the item texts remain.
        QTest::newRow("word lists") << QByteArray(
            "{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}"
            "\\listid7}{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
            "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
            "{\\listoverride\\listid8\\listoverridecount0\\ls2}}"
            "\\pard{\\listtext\\'b7\\tab}\\ls1 bala\\par\\pard{\\listtext 1.\\tab}\\ls2 num\\par}")
            << QStringLiteral("bala\nnum");
        // A LibreOffice-style header: a font entry with a nested falt group, a colour table,
        // generator and info groups, and \rtlch, \ltrch and \loch before the text.
        QTest::newRow("libreoffice header") << QByteArray(
            "{\\rtf1\\ansi\\deff3\\adeflang1025\n{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
            "{\\f3\\fswiss\\fprq2\\fcharset0 Liberation Sans{\\*\\falt Arial};}}\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
            "{\\*\\generator LibreOffice/7.4}{\\info{\\creatim\\yr2026\\mo12}}\n"
            "\\pard\\plain \\s0\\ql{\\cf2\\rtlch \\ltrch\\loch Texto vermelho}\\par}")
            << QStringLiteral("Texto vermelho");
        // \~ becomes U+00A0, \_ becomes U+2011, and \- (the optional hyphen) becomes nothing. The
        // named dashes, quotes and bullet become their characters, \tab becomes a tab and \line
        // becomes U+2028.
        QTest::newRow("special characters") << QByteArray(
            "{\\rtf1 a\\~b\\_c\\-d\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\tab e\\line f}")
            << QStringLiteral("a\u00A0b\u2011cd—–‘’“”•\te\u2028f");
        // A backslash before a newline ends the paragraph, just as \par does.
        QTest::newRow("escaped newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << QStringLiteral("a\nb");
        // Each \cell becomes a tab and \row ends the paragraph, so a trailing tab comes before the
        // newline.
        QTest::newRow("table cells") << QByteArray("{\\rtf1\\trowd\\intbl a\\cell b\\cell\\row c}")
            << QStringLiteral("a\tb\t\nc");
    }
    void foreignSnippets()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QCOMPARE(readOk(rtf).plainText(), text);
    }

    // Formatting read from the other shapes.
    void foreignFormatting()
    {
        const Document wordpad = readOk(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}"
            "\\pard\\qc\\f0\\fs20 {\\b neg{\\i rito}}\\cf1 red\\cf0\\par"
            "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}\\fi-720\\li720 item\\par"
            "{\\pntext\\f1\\'B7\\tab}item 2\\par\\pard\\ul sub\\ulnone\\par}");
        QCOMPARE(wordpad.paragraphs.size(), 4);
        const Paragraph& p0 = wordpad.paragraphs[0];
        QCOMPARE(int(p0.align), int(Align::Center));
        // Three runs: "neg" in bold, "rito" in bold and italic, and " red", which follows both
        // closed groups and is red but no longer bold.
        QCOMPARE(p0.runs.size(), 3);
        QVERIFY(p0.runs[0].format.bold && !p0.runs[0].format.italic);
        QVERIFY(p0.runs[1].format.bold && p0.runs[1].format.italic);
        QCOMPARE(p0.runs[1].text, QStringLiteral("rito"));
        QCOMPARE(p0.runs[2].format.color, QColor(255, 0, 0));
        QVERIFY(!p0.runs[2].format.bold);
        QCOMPARE(p0.runs[0].format.font, QStringLiteral("Arial"));
        // \fs20 means 20 half-points.
        QCOMPARE(p0.runs[0].format.halfPoints, 20);
        QCOMPARE(int(wordpad.paragraphs[1].list), int(ListKind::Bullet));
        // "item 2" has no \pard before it, so it keeps the bullet paragraph properties of the item
        // before. The \pard before "sub" ends the list.
        QCOMPARE(int(wordpad.paragraphs[2].list), int(ListKind::Bullet));
        QCOMPARE(wordpad.paragraphs[1].leftIndent, 720);
        QCOMPARE(int(wordpad.paragraphs[3].list), int(ListKind::None));
        QVERIFY(wordpad.paragraphs[3].runs[0].format.underline);

        // Word shapes: the list table gives each list its level number format (23 reads as Bullet,
        // 4 as LowerAlpha). The override table maps the \ls numbers to list ids.
        const Document word = readOk(
            "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid7}{\\list{\\listlevel\\levelnfc4}\\listid8}}"
            "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
            "\\pard\\ls1 a\\par\\pard\\ls2 b\\par\\pard\\ls9 c\\par}");
        QCOMPARE(int(word.paragraphs[0].list), int(ListKind::Bullet));
        QCOMPARE(int(word.paragraphs[1].list), int(ListKind::LowerAlpha));
        // \ls9 has no override, and a paragraph using it is read as a Decimal list item.
        QCOMPARE(int(word.paragraphs[2].list), int(ListKind::Decimal));
    }

    // Input that is not RTF is refused; the document keeps its text.
    void refusesNonRtf_data()
    {
        // Each row is data that must be refused.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("plain text") << QByteArray("Relatório de missão\r\n");
        // An RTF header further inside the data does not count; the data must open with it.
        QTest::newRow("html") << QByteArray("<html><body>{\\rtf1}</body></html>");
        QTest::newRow("almost") << QByteArray("{\\rtx1 abc}");
        // The explicit length of 16 keeps the bytes after the first NUL, which the constructor
        // taking only a C string would cut off.
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("brace only") << QByteArray("{");
    }
    void refusesNonRtf()
    {
        QFETCH(QByteArray, data);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("texto anterior"));
        QString error;
        // On refusal, readRtf sets the Portuguese message and leaves the document's earlier text
        // in place.
        QVERIFY(!readRtf(data, &doc, &error));
        QCOMPARE(error, QStringLiteral("O arquivo não é um documento RTF."));
        QCOMPARE(doc.toPlainText(), QStringLiteral("texto anterior"));
    }

    void acceptsLeadingBlanksAndMark()
    {
        // A UTF-8 byte-order mark, a space and a CR LF before the opening brace are all accepted.
        QCOMPARE(readOk("\xEF\xBB\xBF \r\n{\\rtf1 ok}").plainText(), QStringLiteral("ok"));
    }

    // Broken and hostile input: no crash, and what can be read is read.
    void hostileInput_data()
    {
        // Each row pairs damaged input with the text that must still be read from it.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        // Groups still open when the data ends: all text up to that point is kept.
        QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 abc{\\b def") << QStringLiteral("abcdef");
        // Once the outermost group closes, whatever follows is ignored, so b is dropped.
        QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}}b") << QStringLiteral("a");
        // A hex escape cut short after one digit leaves that digit as text.
        QTest::newRow("truncated escape") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("ae");
        // \' followed by no hex digits leaves zz as ordinary text.
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb");
        // A lone backslash at the very end adds nothing.
        QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a");
        QTest::newRow("huge parameters") << QByteArray("{\\rtf1\\fs99999999999999999\\li-99999999999\\f2147483648 "
                                                       "\\cf-5\\u99999999 x\\uc2147483647 y\\bin99999999999}")
            << QStringLiteral("y");
        // A 10 000-letter control word is consumed whole and ended by its space, so z is read as
        // text.
        QTest::newRow("long control word") << QByteArray("{\\rtf1 \\").append(QByteArray(10000, 'a')).append(" z}")
            << QStringLiteral("z");
        // With 100 000 nested groups, x deep inside is not in the result. y, after all the groups
        // close, is.
        QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ").append(QByteArray(100000, '{')).append("x")
                                            .append(QByteArray(100000, '}')).append("y}")
            << QStringLiteral("y");
        // Of all these code points, only a single U+2028 between a and b enters the text.
        QTest::newRow("structure characters") << QByteArray("{\\rtf1 a\\u65532?\\u-560?\\u-559?\\u8233?\\u0?\\u13?b}")
            << QStringLiteral("a\u2028b");
        // The 200 000 x's are replaced four at a time, making 50 000 \par words. They give 50 000
        // empty paragraphs before z.
        QTest::newRow("many paragraphs") << QByteArray("{\\rtf1 ").append(QByteArray(50000 * 4, 'x').replace("xxxx", "\\par")).append(" z}")
            << QString(QString(50000, QLatin1Char('\n')) + QStringLiteral("z"));
    }
    void hostileInput()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const Document d = readOk(rtf);
        QCOMPARE(d.plainText(), text);
        QTextDocument doc;
        // The result also goes through toTextDocument. Its toPlainText shows a U+2028 line break
        // as a newline, hence the replacement in the expected text.
        toTextDocument(d, &doc);
        QCOMPARE(doc.toPlainText(), QString(text).replace(QChar(0x2028), QLatin1Char('\n')));
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
