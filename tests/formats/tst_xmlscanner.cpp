// The .xlsx reader's XML scanner against Qt's own XML reader: the same
// elements, attributes and text for well-formed documents (references, CDATA,
// comments, prefixes, line ends, other encodings), and malformed ones refused.
// A document read in pieces of any size scans as the whole one.

#include "formats/xlsx/XmlScanner.h"

#include <QStringEncoder>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

using ulvex::xlsx::XmlScanner;

namespace {

// Events as text: "<name a=v>", "</name>", "'text'"; adjacent text merged.
QString eventsOf(XmlScanner& xml, bool* ok)
{
    // Turns the scanner's tokens into one string. Text tokens build up until the next start or end
    // tag flushes them, so text that arrives in several tokens (around CDATA, references or piece
    // boundaries) compares equal to one block.
    QString out, text;
    auto flush = [&] {
        if (!text.isEmpty())
            out += QLatin1Char('\'') + text + QLatin1Char('\'');
        text.clear();
    };
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Token::Text) {
            QByteArray bytes;
            xml.appendText(&bytes);
            text += QString::fromUtf8(bytes);
        } else if (t == XmlScanner::Token::StartElement) {
            flush();
            out += QLatin1Char('<') + QString::fromUtf8(xml.name());
            // Only attributes b, c and r are looked at, always in that order, so the order in the
            // source never changes the output. attribute() tests whether one is present, and
            // attributeText() gives its decoded value.
            for (const char* a : {"b", "c", "r"})
                if (QByteArrayView raw; xml.attribute(a, &raw))
                    out += QStringLiteral(" %1=%2").arg(QLatin1String(a), xml.attributeText(a));
            out += QLatin1Char('>');
        } else if (t == XmlScanner::Token::EndElement) {
            flush();
            out += QStringLiteral("</") + QString::fromUtf8(xml.name()) + QLatin1Char('>');
        } else {
            *ok = t == XmlScanner::Token::End;
            return out;
        }
    }
}

// The same output built from QXmlStreamReader. name() gives the local name, so prefixes drop out
// here just as in the scanner's output.
QString eventsOf(QXmlStreamReader& xml, bool* ok)
{
    QString out, text;
    auto flush = [&] {
        if (!text.isEmpty())
            out += QLatin1Char('\'') + text + QLatin1Char('\'');
        text.clear();
    };
    int depth = 0;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        // Checking depth drops characters outside the root, such as the newlines around the prolog
        // and trailing comment, which the scanner's output does not contain.
        if (t == QXmlStreamReader::Characters && depth > 0) {
            text += xml.text();
        } else if (t == QXmlStreamReader::StartElement) {
            flush();
            ++depth;
            out += QLatin1Char('<') + xml.name().toString();
            for (const char* a : {"b", "c", "r"})
                for (const QXmlStreamAttribute& at : xml.attributes())
                    if (at.name() == QLatin1String(a))
                        out += QStringLiteral(" %1=%2").arg(QLatin1String(a), at.value());
            out += QLatin1Char('>');
        } else if (t == QXmlStreamReader::EndElement) {
            flush();
            --depth;
            out += QStringLiteral("</") + xml.name().toString() + QLatin1Char('>');
        }
    }
    *ok = !xml.hasError();
    return out;
}

// A source handing over `document` at most `piece` bytes at a time.
XmlScanner::Source inPieces(const QByteArray& document, qsizetype piece)
{
    // The lambda keeps its own copy of the document and its position. Each call copies min(room,
    // piece, remaining) bytes, and returns 0 once everything has been handed over. For example, 10
    // bytes in pieces of 3 arrive as 3, 3, 3, 1 and then 0.
    return [document, piece, at = qsizetype(0)](char* into, qsizetype room) mutable {
        const qsizetype n = std::min({room, piece, document.size() - at});
        std::memcpy(into, document.constData() + at, size_t(n));
        at += n;
        return n;
    };
}

// A piece of 1 splits every multi-byte character, reference and tag. A piece of 4096 hands over
// any of these documents in a single call.
const qsizetype kPieces[] = {1, 2, 3, 5, 7, 64, 4096};

} // namespace

class TestXmlScanner : public QObject {
    Q_OBJECT
private slots:
    void wellFormed_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("events");
        QTest::newRow("plain") << QByteArray("<a>x</a>") << "<a>'x'</a>";
        // References are decoded both in attribute values and in text: &#65; gives A, &#x42; gives
        // B and &#231; gives ç.
        QTest::newRow("references") << QByteArray("<a b='&lt;&amp;&#65;&#x42;'>&quot;&apos;&gt;&#231;</a>")
                                    << "<a b=<&AB>'\"'>ç'</a>";
        // CDATA content is kept literally, including "&amp;", and merges with the text on either
        // side.
        QTest::newRow("cdata") << QByteArray("<a>1<![CDATA[<x>&amp;]]>2</a>") << "<a>'1<x>&amp;2'</a>";
        QTest::newRow("comments and instructions")
            << QByteArray("<?xml version='1.0'?>\n<!-- c --><a><?pi x?>t<!--c-->u</a><!-- after -->\n")
            << "<a>'tu'</a>";
        QTest::newRow("prefixes") << QByteArray("<x:a xmlns:x='u' xmlns:r='v'><x:c r='1'/><c x:r='2'></c></x:a>")
                                  << "<a><c r=1></c><c r=2></c></a>";
        // In an attribute, CR LF and tab each become a space while &#10; stays a newline, so
        // "1\r\n2\t3&#10;4" reads "1 2 3\n4". In text, CR LF and a lone CR become \n while &#13;
        // stays CR.
        QTest::newRow("line ends") << QByteArray("<a b='1\r\n2\t3&#10;4'>1\r\n2\r3&#13;4</a>")
                                   << "<a b=1 2 3\n4>'1\n2\n3\r4'</a>";
        QTest::newRow("accents and four-byte") << QByteArray("<a>São João \xF0\x9F\x93\xBB</a>")
                                               << QString::fromUtf8("<a>'São João \xF0\x9F\x93\xBB'</a>");
        QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF<a>é</a>") << "<a>'é'</a>";
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        // UTF-16LE with a byte order mark and a matching encoding declaration.
        QTest::newRow("utf-16") << QByteArray(utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                                                                   "<a c=\"ç\">ação</a>")))
                                << "<a c=ç>'ação'</a>";
        QTest::newRow("latin-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe7\xe3o</a>")
                                 << "<a>'ção'</a>";
        QTest::newRow("blanks in tags") << QByteArray("<a ><b\n/><c  r = \"1\" ></c ></a >")
                                        << "<a><b></b><c r=1></c></a>";
    }
    void wellFormed()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, events);
        XmlScanner scanner(document);
        bool ok = false;
        const QString ours = eventsOf(scanner, &ok);
        QVERIFY2(ok, qPrintable(scanner.errorString()));
        QCOMPARE(ours, events);
        QXmlStreamReader qt(document);
        bool qtOk = false;
        QCOMPARE(eventsOf(qt, &qtOk), events);
        QVERIFY(qtOk);
        for (const qsizetype piece : kPieces) {
            // The size given is one byte above the document's, so the source ends before that
            // bound is reached. A bound below the real size makes the scan fail with tooLong, as
            // sourceFaults checks.
            XmlScanner pieces(document.size() + 1, inPieces(document, piece));
            bool piecesOk = false;
            QCOMPARE(eventsOf(pieces, &piecesOk), events);
            QVERIFY2(piecesOk, qPrintable(pieces.errorString()));
            QVERIFY(!pieces.sourceFailed() && !pieces.tooLong());
        }
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("document");
        // The line on which lineNumber() must report the error.
        QTest::addColumn<int>("line");
        QTest::newRow("crossed tags") << QByteArray("<a><b></a></b>") << 1;
        QTest::newRow("unclosed") << QByteArray("<a>\n<b></b>") << 2;
        QTest::newRow("unknown entity") << QByteArray("<a>\n\n&nbsp;</a>") << 3;
        QTest::newRow("reference to nothing") << QByteArray("<a>&#0;</a>") << 1;
        QTest::newRow("reference to a surrogate") << QByteArray("<a>&#xD800;</a>") << 1;
        QTest::newRow("lone ampersand") << QByteArray("<a>a & b</a>") << 1;
        QTest::newRow("broken utf-8") << QByteArray("<a>\n\xC3\x28</a>") << 2;
        QTest::newRow("overlong utf-8") << QByteArray("<a>\xC0\xAF</a>") << 1;
        QTest::newRow("encoded surrogate") << QByteArray("<a>\xED\xA0\x80</a>") << 1;
        QTest::newRow("control character") << QByteArray("<a>\x01</a>") << 1;
        QTest::newRow("two roots") << QByteArray("<a/><b/>") << 1;
        QTest::newRow("text outside") << QByteArray("x<a/>") << 1;
        QTest::newRow("text after") << QByteArray("<a></a>junk") << 1;
        QTest::newRow("unquoted value") << QByteArray("<a b=1/>") << 1;
        QTest::newRow("less-than in value") << QByteArray("<a b='<'/>") << 1;
        QTest::newRow("attributes run together") << QByteArray("<a b='1'c='2'/>") << 1;
        QTest::newRow("unterminated comment") << QByteArray("<a><!-- x</a>") << 1;
        QTest::newRow("no name") << QByteArray("< a/>") << 1;
        QTest::newRow("empty") << QByteArray("") << 1;
        QTest::newRow("cut in a tag") << QByteArray("<a><b r='1'") << 1;
    }
    void malformed()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, line);
        XmlScanner scanner(document);
        bool ok = true;
        eventsOf(scanner, &ok);
        QVERIFY(!ok);
        QVERIFY(scanner.hasError());
        QVERIFY(!scanner.errorString().isEmpty());
        QCOMPARE(scanner.lineNumber(), qint64(line));
        QXmlStreamReader qt(document);
        bool qtOk = true;
        eventsOf(qt, &qtOk);
        QVERIFY(!qtOk);
        for (const qsizetype piece : kPieces) {
            // A fresh whole-buffer scanner for each piece size. Both must give the same events up
            // to the error, the same message and the same line.
            XmlScanner whole(document);
            XmlScanner pieces(document.size() + 1, inPieces(document, piece));
            bool wholeOk = true, piecesOk = true;
            QCOMPARE(eventsOf(pieces, &piecesOk), eventsOf(whole, &wholeOk));
            QVERIFY(!piecesOk);
            QCOMPARE(pieces.errorString(), whole.errorString());
            QCOMPARE(pieces.lineNumber(), qint64(line));
        }
    }

    void sourceFaults()
    {
        // A fault anywhere in a broken document is told before what the
        // scanning met first: the characters of the whole document are
        // checked, however far the scanning came.
        const QByteArray late = "<a><b>\n" + QByteArray(5000, 'x') + "</a>\n\x01</b>";
        XmlScanner whole(late);
        bool ok = true;
        eventsOf(whole, &ok);
        XmlScanner pieces(late.size() + 1, inPieces(late, 100));
        eventsOf(pieces, &ok);
        QVERIFY(!ok);
        QCOMPARE(pieces.errorString(), whole.errorString());
        QCOMPARE(pieces.lineNumber(), 3);

        // A source that fails midway, and one with more than was said.
        const QByteArray doc = "<a>" + QByteArray(10000, 'x') + "</a>";
        auto source = inPieces(doc, 100);
        // handed grows by 100 on each call and passes 5000 on the 51st call. That call returns -1
        // after about 5000 of the document's 10007 bytes, before its end.
        XmlScanner failing(doc.size() + 1, [&, handed = 0](char* into, qsizetype room) mutable {
            return (handed += 100) > 5000 ? qsizetype(-1) : source(into, room);
        });
        eventsOf(failing, &ok);
        QVERIFY(!ok);
        QVERIFY(failing.sourceFailed());
        // The declared size is 10 bytes short of what the source hands over, so the scan fails
        // with tooLong.
        XmlScanner longer(doc.size() - 10, inPieces(doc, 100));
        eventsOf(longer, &ok);
        QVERIFY(!ok);
        QVERIFY(longer.tooLong());
        // Read to the end while the scanning stopped early.
        XmlScanner rest(doc.size() + 1, inPieces(doc, 100));
        QCOMPARE(rest.next(), XmlScanner::Token::StartElement);
        // After a single token, readRest() consumes the rest of the source without setting an
        // error.
        QVERIFY(rest.readRest());
        QVERIFY(!rest.hasError());
    }

    void documentTypeRefused()
    {
        // Entity declarations could make a small file expand without bound.
        const QByteArray document("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>");
        // The whole DOCTYPE is refused, even though this entity expands to a single character.
        XmlScanner scanner(document);
        bool ok = true;
        eventsOf(scanner, &ok);
        QVERIFY(!ok);
    }

    void elementText()
    {
        XmlScanner xml(QByteArray("<v>1<b>2<c/>3</b>&amp;4</v>"));
        QCOMPARE(xml.next(), XmlScanner::Token::StartElement);
        QByteArray text;
        // Gathers the text of the element and everything inside it, decoding references: "1" + "2"
        // + "3" + "&4". It stops with the matching end tag as the current token.
        QVERIFY(xml.readElementText(&text));
        QCOMPARE(text, QByteArray("123&4"));
        QCOMPARE(xml.token(), XmlScanner::Token::EndElement);
        QCOMPARE(xml.next(), XmlScanner::Token::End);
    }
};

QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
