/*
 * Tests the sealing scheme. encipher and decipher work on bytes under a 16-bit key, radix64Write
 * and radix64Read turn bytes into text and back, and SealText and UnsealText join the two for
 * strings within what canSeal accepts. Fixed vectors pin exact outputs, and loops over lengths,
 * keys and all byte values check round trips and sealed size.
 */
#include "access/core/Seal.h"

#include <QTest>

using namespace ulvex;

class TestSeal : public QObject {
    Q_OBJECT
private slots:
    void radixWrite_data();
    void radixWrite();
    void radixRead_data();
    void radixRead();
    void emptyAndShort();
    void fixedVector();
    void roundTrip_data();
    void roundTrip();
    void everyByteRoundTrips();
    void sealedSize();
    void cipherDependsOnKey();
    void canSealOnlyWindows1252();
};

void TestSeal::radixWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Three bytes give four characters, one leftover byte gives two, and two leftover bytes give
    // three, with no padding. "abcd" shows a fourth byte adding two characters.
    QTest::newRow("abc") << QByteArray("abc") << "hJ2Y";
    QTest::newRow("a") << QByteArray("a") << "hB";
    QTest::newRow("ab") << QByteArray("ab") << "hJG";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("zeros") << QByteArray(3, '\0') << "AAAA";
    QTest::newRow("ones") << QByteArray(3, '\xff') << "////";
    QTest::newRow("four") << QByteArray("abcd") << "hJ2YkB";
}

void TestSeal::radixWrite()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(radix64Write(bytes), text);
}

void TestSeal::radixRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("hJ2Y") << "hJ2Y" << QByteArray("abc");
    QTest::newRow("hB") << "hB" << QByteArray("a");
    // A lone trailing character carries too few bits for a byte and is dropped, which is why a
    // single-character text reads as empty.
    QTest::newRow("lone last char") << "hJ2Yx" << QByteArray("abc");
    QTest::newRow("single char") << "x" << QByteArray();
    // A character outside the alphabet counts as 0 ('A').
    QTest::newRow("outside alphabet") << "h*" << QByteArray("!");
    QTest::newRow("hA") << "hA" << QByteArray("!");
}

void TestSeal::radixRead()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(radix64Read(text), bytes);
}

void TestSeal::emptyAndShort()
{
    QCOMPARE(SealText(QString(), 1979), QString());
    QCOMPARE(SealText(QString(""), 0), QString(""));
    QCOMPARE(UnsealText(QString(), 1979), QString());
    // A one-character sealed text reads as no bytes, so unsealing gives an empty string.
    QCOMPARE(UnsealText(QStringLiteral("Q"), 1979), QString());
}

void TestSeal::fixedVector()
{
    // "Ab" under key 1979 (0x07BB):
    //   'A' 0x41: c = 0x41 xor 0x07 (high byte of K) = 0x46
    //   K = (0x46 + 1979) * 78552 + 31825 = 2049 * 78552 + 31825 = 160984873;
    //       160984873 mod 65536 = 160984873 - 2456 * 65536 = 28457 = 0x6F29
    //   'b' 0x62: c = 0x62 xor 0x6F = 0x0D
    // Radix 64 of the two bytes 0x46 0x0D: v = 0x46 + 0x0D * 256 = 3398
    //   3398 and 63 = 6 -> 'G'; (3398 >> 6) and 63 = 53 -> '1'; (3398 >> 12) and 63 = 0 -> 'A'
    QCOMPARE(encipher(QByteArray("Ab"), 1979), QByteArray("\x46\x0d"));
    QCOMPARE(SealText(QStringLiteral("Ab"), 1979), QStringLiteral("G1A"));
    QCOMPARE(UnsealText(QStringLiteral("G1A"), 1979), QStringLiteral("Ab"));
}

void TestSeal::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    const QString alphabet = QStringLiteral("Senha123 çãéÁü€…'\"%;-_/+=áÇ");
    // Lengths 0 to 40 cover every remainder modulo 3. The key n * 1031 mod 65536 changes with the
    // length, and the alphabet mixes accented letters, the euro sign, quotes and punctuation.
    for (int n = 0; n <= 40; ++n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += alphabet.at((i * 7 + n) % alphabet.size());
        QTest::addRow("length %d", n) << s << (n * 1031) % 65536;
    }
    QTest::newRow("key 0") << QStringLiteral("tesgo7351") << 0;
    QTest::newRow("key 65535") << QStringLiteral("tesgo7351") << 65535;
}

void TestSeal::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    const QString sealed = SealText(text, quint16(key));
    QCOMPARE(UnsealText(sealed, quint16(key)), text);
}

void TestSeal::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QCOMPARE(decipher(encipher(all, 4242), 4242), all);
    QCOMPARE(radix64Read(radix64Write(all)), all);
}

void TestSeal::sealedSize()
{
    for (int n = 0; n <= 40; ++n) {
        const QString sealed = SealText(QString(n, QLatin1Char('x')), 1979);
        // Each plain character gives one sealed character, plus one more per started group of
        // three. For n = 22 that is 22 + 24 / 3 = 30; for n = 23 it is 23 + 25 / 3 = 23 + 8 = 31.
        QCOMPARE(sealed.size(), n + (n + 2) / 3);
    }
    // The 30-character password column holds passwords of up to 22 characters.
    QCOMPARE(SealText(QString(22, QLatin1Char('x')), 1979).size(), 30);
    QCOMPARE(SealText(QString(23, QLatin1Char('x')), 1979).size(), 31);
}

void TestSeal::cipherDependsOnKey()
{
    const QString a = SealText(QStringLiteral("tesgo7351"), 1979);
    const QString b = SealText(QStringLiteral("tesgo7351"), 1980);
    QVERIFY(a != b);
    // Unsealing with the neighbouring key does not give back the plain text.
    QVERIFY(UnsealText(a, 1980) != QStringLiteral("tesgo7351"));
}

void TestSeal::canSealOnlyWindows1252()
{
    // Accented Portuguese letters and the euro sign can be sealed, but characters outside
    // Windows-1252 cannot.
    QVERIFY(canSeal(QStringLiteral("João Conceição €")));
    QVERIFY(!canSeal(QStringLiteral("日本")));
}

QTEST_APPLESS_MAIN(TestSeal)
#include "tst_seal.moc"
