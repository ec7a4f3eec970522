// The year pictures: a black field with the tens digit's colour above and
// the units digit's colour below, for every two-digit year; the year of a
// folder number.

#include "reports/labels/YearPicture.h"

#include <QtTest>

using namespace ulvex::labels;

// Checks yearPicture and folderYear from the labels code. blocks is data-driven: each row gives a
// two-digit year and the colours expected in the upper and lower blocks, and the picture is
// sampled at block corners, block centres and the black gaps around them. onlyTwoDigitYears checks
// both ends of the range and that each of the 100 years has a colour pair of its own, and
// folderYear maps folder numbers to a year or -1.
class TestYearPicture : public QObject {
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QColor>("upper");
        QTest::addColumn<QColor>("lower");
        QTest::newRow("05 Zero_Cinco") << 5 << QColor::fromRgb(0x000000) << QColor::fromRgb(0x008000);
        QTest::newRow("03 Zero_Tres") << 3 << QColor::fromRgb(0x000000) << QColor::fromRgb(0xEF932C);
        QTest::newRow("10 Um_Zero") << 10 << QColor::fromRgb(0x804000) << QColor::fromRgb(0x000000);
        QTest::newRow("93 Nove_Tres") << 93 << QColor::fromRgb(0xFFFFFF) << QColor::fromRgb(0xFF8040);
        QTest::newRow("90 Nove_Zero") << 90 << QColor::fromRgb(0xFFFFFF) << QColor::fromRgb(0x000000);
        QTest::newRow("98") << 98 << QColor::fromRgb(0xFFFFFF) << QColor::fromRgb(0xC0C0C0);
        QTest::newRow("15") << 15 << QColor::fromRgb(0x804000) << QColor::fromRgb(0x008000);
        QTest::newRow("24") << 24 << QColor::fromRgb(0xFF0000) << QColor::fromRgb(0xFFFF00);
        QTest::newRow("36") << 36 << QColor::fromRgb(0xEF932C) << QColor::fromRgb(0x0000FF);
        QTest::newRow("50") << 50 << QColor::fromRgb(0x008000) << QColor::fromRgb(0x000000);
        QTest::newRow("67") << 67 << QColor::fromRgb(0x0000FF) << QColor::fromRgb(0xFF00FF);
        QTest::newRow("89") << 89 << QColor::fromRgb(0xC0C0C0) << QColor::fromRgb(0xFFFFFF);
    }

    void blocks()
    {
        QFETCH(int, year);
        QFETCH(QColor, upper);
        QFETCH(QColor, lower);
        const QImage img = yearPicture(year);
        // Every picture is 64 wide and 109 high.
        QCOMPARE(img.size(), QSize(64, 109));
        // Blocks at 2..61 across, 2..51 and 57..106 down; black around them.
        for (const QPoint& p : {QPoint(2, 2), QPoint(61, 51), QPoint(30, 25)})
            QCOMPARE(img.pixelColor(p), upper);
        // The lower block's two corners and its centre.
        for (const QPoint& p : {QPoint(2, 57), QPoint(61, 106), QPoint(30, 80)})
            QCOMPARE(img.pixelColor(p), lower);
        // Just outside the blocks: columns 1 and 62, rows 1 and 107, the gap rows 53 and 56
        // between the blocks, and the last pixel at 63,108.
        for (const QPoint& p : {QPoint(1, 30), QPoint(62, 30), QPoint(30, 1), QPoint(30, 53), QPoint(30, 56),
                                QPoint(30, 107), QPoint(63, 108)})
            QCOMPARE(img.pixelColor(p), QColor(Qt::black));
    }

    void onlyTwoDigitYears()
    {
        // Years outside 0..99 give a null image.
        QVERIFY(yearPicture(-1).isNull());
        QVERIFY(yearPicture(100).isNull());
        // Every year has a picture of its own.
        QSet<qint64> seen;
        for (int y = 0; y <= 99; ++y) {
            const QImage img = yearPicture(y);
            QVERIFY(!img.isNull());
            // The upper centre pixel goes in the high 32 bits and the lower one in the low bits;
            // two years with the same pair would collide and leave fewer than 100 entries.
            seen.insert(qint64(img.pixel(30, 25)) << 32 | img.pixel(30, 80));
        }
        QCOMPARE(seen.size(), 100);
    }

    void folderYear_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<int>("year");
        // The year is the last two digits after the slash, so 2005 gives 5 and 2090 gives 90.
        QTest::newRow("12/2005") << "12/2005" << 5;
        QTest::newRow("3/1993") << "3/1993" << 93;
        QTest::newRow("1/2090") << "1/2090" << 90;
        QTest::newRow("5/2050") << "5/2050" << 50;
        // A number with no slash is read as the year itself.
        QTest::newRow("one digit") << "7" << 7;
        // A non-digit, a trailing blank or an empty string gives -1.
        QTest::newRow("letter") << "9/20X5" << -1;
        QTest::newRow("trailing blank") << "9/205 " << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void folderYear()
    {
        QFETCH(QString, pasta);
        QFETCH(int, year);
        QCOMPARE(ulvex::labels::folderYear(pasta), year);
    }
};

QTEST_MAIN(TestYearPicture)
#include "tst_yearpicture.moc"
