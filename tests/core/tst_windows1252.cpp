// The 8-bit character set, checked against the system's iconv.

#include "core/Windows1252.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Checks the 8-bit conversions both ways. Listed strings must encode to the listed bytes and
// decode back. Characters outside the set must each become one question mark and be reported as
// not fitting. All 256 byte values must survive a decode-then-encode trip, and decoding must agree
// with the system's iconv. Each data function feeds its rows through QTest columns to the slot of
// the same name, which runs once per row. The iconv comparison is skipped, not failed, when no
// iconv executable is on the path.
class TestWindows1252 : public QObject {
    Q_OBJECT

private slots:
    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "Reg 1/10" << QByteArray("Reg 1/10");
        QTest::newRow("ção") << "ção" << QByteArray("\xE7\xE3o");
        QTest::newRow("capitals") << "ÇÃÕÁÉÍÓÚÂÊÔÀÜ" << QByteArray("\xC7\xC3\xD5\xC1\xC9\xCD\xD3\xDA\xC2\xCA\xD4\xC0\xDC");
        QTest::newRow("ordinal") << "Nº ª" << QByteArray("N\xBA \xAA");
        QTest::newRow("euro and quotes") << "€ “x” ‘y’ – — …" << QByteArray("\x80 \x93x\x94 \x91y\x92 \x96 \x97 \x85");
        QTest::newRow("high block") << "ŠšŽžŒœŸ™•" << QByteArray("\x8A\x9A\x8E\x9E\x8C\x9C\x9F\x99\x95");
    }
    void characters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Each row is checked in both directions, so a mapping that works only one way fails;
        // fitsWindows1252 must also accept every one of these texts.
        QCOMPARE(ulvex::toWindows1252(text), bytes);
        QCOMPARE(ulvex::fromWindows1252(bytes), text);
        QVERIFY(ulvex::fitsWindows1252(text));
    }

    void unmappable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("greek") << "αβ" << QByteArray("??");
        // The emoji is a surrogate pair, two QChars, yet the expected output holds a single '?',
        // so the encoder must treat the pair as one unmappable character.
        QTest::newRow("emoji is one character") << "a😀b" << QByteArray("a?b");
        // U+0080 carries the same number as byte 0x80 but must not map to it, because the euro row
        // above decodes byte 0x80 to the euro sign.
        QTest::newRow("C1 control without code") << QString(QChar(0x80)) << QByteArray("?");
    }
    void unmappable()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ulvex::toWindows1252(text), bytes);
        QVERIFY(!ulvex::fitsWindows1252(text));
    }

    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // Decoding comes first, so even the five codes iconv refuses must decode to some character
        // that the encoder turns back into the same byte.
        QCOMPARE(ulvex::toWindows1252(ulvex::fromWindows1252(all)), all);
    }

    void agreesWithIconv()
    {
        const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
        if (iconv.isEmpty())
            QSKIP("iconv not installed");
        // Every assigned code (iconv refuses the five unassigned ones).
        QByteArray bytes;
        // Byte 0 is left out here; everyByteRoundTrips already covers it.
        for (int b = 1; b < 256; ++b) {
            if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
                bytes.append(char(b));
        }
        QProcess p;
        p.start(iconv, {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                        QStringLiteral("UTF-8")});
        QVERIFY(p.waitForStarted());
        p.write(bytes);
        // Closing stdin gives iconv end of input; without it the process keeps waiting for more
        // bytes and waitForFinished runs into its timeout.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        const QString reference = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(ulvex::fromWindows1252(bytes), reference);
        // Encoding iconv's text back holds the encoder to iconv's mapping for all 250 remaining
        // codes, not just the decoder.
        QCOMPARE(ulvex::toWindows1252(reference), bytes);
    }
};

QTEST_GUILESS_MAIN(TestWindows1252)
#include "tst_windows1252.moc"
