// Stored 0x00BBGGRR colour integers and Qt colours.

#include "core/Colors.h"

#include <QTest>

class TestColors : public QObject {
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        // Read as 0x00BBGGRR, 101 is red 101 with green and blue 0.
        QTest::newRow("missing value 101") << 101 << 101 << 0 << 0;
        QTest::newRow("pure red") << 255 << 255 << 0 << 0;
        // 12104799 is 0xB8B45F: red 0x5F = 95, green 0xB4 = 180, blue 0xB8 = 184.
        QTest::newRow("main panel") << 12104799 << 95 << 180 << 184;
        QTest::newRow("sky blue") << 15780518 << 166 << 202 << 240;
        QTest::newRow("data panel") << 12639424 << 192 << 220 << 192;
        QTest::newRow("navy") << 8388608 << 0 << 0 << 128;
        QTest::newRow("grey") << 10789024 << 160 << 160 << 164;
        QTest::newRow("black") << 0 << 0 << 0 << 0;
        QTest::newRow("white") << 0xFFFFFF << 255 << 255 << 255;
    }
    void conversion()
    {
        QFETCH(int, value);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const QColor c = ulvex::colorFromBgr(value);
        QCOMPARE(c.red(), red);
        QCOMPARE(c.green(), green);
        QCOMPARE(c.blue(), blue);
        QCOMPARE(c.alpha(), 255);
        // Both ways: the RGB triple and the converted colour store back as the same integer.
        QCOMPARE(ulvex::colorToBgr(QColor(red, green, blue)), value);
        QCOMPARE(ulvex::colorToBgr(c), value);
    }

    void highByteIgnored()
    {
        // The top byte is ignored, even with the sign bit set.
        QCOMPARE(ulvex::colorFromBgr(qint32(0x8000000F)), QColor(15, 0, 0));
        QCOMPARE(ulvex::colorFromBgr(0x01C0DCC0), QColor(192, 220, 192));
    }

    void otherColourModels()
    {
        // A colour chosen in another model is stored by its RGB value.
        QCOMPARE(ulvex::colorToBgr(QColor::fromHsv(0, 255, 255)), 255);
        // Qt::blue stores as 0xFF0000, blue in the third byte.
        QCOMPARE(ulvex::colorToBgr(QColor(Qt::blue)), 0xFF0000);
    }
};

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
