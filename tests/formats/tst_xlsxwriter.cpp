// The .xlsx writer, read back by unzipping the workbook and reading its
// sheet XML: every kind of cell with its number format, column widths, a
// cancelled writing, and the export choosing the format by the file's name.

#include "tests/formats/SheetReaders.h"

#include "formats/export/SheetExport.h"
#include "formats/sheet/SheetCells.h"
#include "formats/xlsx/XlsxWriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ulvex;
using ulvex::test::ReadBook;

class TestXlsxWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes each row in order and stops at the first one the writer refuses, handing back its
    // error with ok false. Otherwise finish() must succeed before the file is read back, since the
    // test reads the file that finish() leaves behind.
    ReadBook write(const QString& name, const QList<QVariantList>& rows)
    {
        xlsx::XlsxWriter w(m_dir.filePath(name));
        for (const QVariantList& r : rows)
            if (!w.writeRow(r))
                return {false, w.errorString(), {}};
        if (!w.finish())
            return {false, w.errorString(), {}};
        return test::readXlsx(m_dir.filePath(name));
    }

private slots:
    // Each row gives a value and what the cell must read back as: its kind, its text and its
    // number format. An empty format means a plain cell.
    void cells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");

        QTest::newRow("text") << QVariant(QStringLiteral("RADIO ALFA")) << "text" << "RADIO ALFA" << "";
        QTest::newRow("accented text") << QVariant(QStringLiteral("AÇÃO São João – 中文"))
                                       << "text" << "AÇÃO São João – 中文" << "";
        QTest::newRow("markup characters") << QVariant(QStringLiteral("<b>D'Ávila & \"FM\"</b>"))
                                           << "text" << "<b>D'Ávila & \"FM\"</b>" << "";
        // An empty QString is expected to come back as a null cell, the same as an invalid
        // QVariant.
        QTest::newRow("empty text") << QVariant(QString()) << "null" << "" << "";
        QTest::newRow("null") << QVariant() << "null" << "" << "";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << "number" << "42" << "";
        QTest::newRow("fraction") << QVariant(3.25) << "number" << "3.25" << "";
        // A boolean is expected as a number: true reads back as 1.
        QTest::newRow("yes") << QVariant(true) << "number" << "1" << "";
        // In these expectations day zero is 1899-12-30, so 2007-05-12 reads back as the serial
        // 39214. In the next row, 12:00 adds half a day, giving 39214.5 with a date-and-time
        // format.
        QTest::newRow("date") << QVariant(QDate(2007, 5, 12)) << "number" << "39214" << "dd/mm/yyyy";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2007, 5, 12), QTime(12, 0)))
                                       << "number" << "39214.5" << "dd/mm/yyyy hh:mm:ss";
        // Day zero with 06:00 leaves only the time fraction: 6 / 24 = 0.25, with a time-only
        // format.
        QTest::newRow("time of day") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(6, 0)))
                                     << "number" << "0.25" << "hh:mm:ss";
        // A date before 1900 is expected as text in dd/mm/yyyy form rather than as a serial
        // number.
        QTest::newRow("date before 1900") << QVariant(QDate(1850, 1, 2)) << "text" << "02/01/1850" << "";
    }

    void cells()
    {
        QFETCH(QVariant, value);
        // A header row comes first, so the value under test is read back at row 1, column 0, below
        // "Valor".
        const ReadBook book = write(QStringLiteral("celula.xlsx"), {{QStringLiteral("Valor")}, {value, 1}});
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets.size(), 1);
        // The single sheet must get the default name "Plan1".
        QCOMPARE(book.sheets[0].name, QStringLiteral("Plan1"));
        QCOMPARE(book.sheets[0].cell(0, 0).value, QStringLiteral("Valor"));
        // QTEST compares the cell against the column of the same name in the current data row.
        QTEST(book.sheets[0].cell(1, 0).kind, "kind");
        QTEST(book.sheets[0].cell(1, 0).value, "text");
        QTEST(book.sheets[0].cell(1, 0).format, "format");
    }

    void manyRowsAndWidths()
    {
        QList<QVariantList> rows{{QStringLiteral("Código"), QStringLiteral("Data"), QStringLiteral("NOME")}};
        // 5000 data rows plus the header give the 5001 rows checked below. Each date is 2007-01-01
        // moved forward i days.
        for (int i = 1; i <= 5000; ++i)
            rows << QVariantList{i, QDate(2007, 1, 1).addDays(i), QStringLiteral("Entidade número %1").arg(i)};
        const ReadBook book = write(QStringLiteral("muitas.xlsx"), rows);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].rows.size(), 5001);
        QCOMPARE(book.sheets[0].cell(5000, 2).value, QStringLiteral("Entidade número 5000"));
        // The file holds the width with the cell's padding (under one character).
        QCOMPARE(book.sheets[0].widths.size(), 3);
        // These are the longest texts the columns show: "Código" is 6 characters and beats the
        // 4-digit codes, a dd/mm/yyyy date is 10, and "Entidade número 5000" is 20.
        const int shown[] = {6, 10, 20};
        for (int c = 0; c < 3; ++c) {
            const double w = book.sheets[0].widths[c];
            // The stored width must fall in [columnWidth(n), columnWidth(n) + 1), which leaves
            // room for the padding but less than one more character.
            QVERIFY2(w >= sheet::columnWidth(shown[c]) && w < sheet::columnWidth(shown[c]) + 1,
                     qPrintable(QString::number(w)));
        }
    }

    void textUpToTheCellLimit()
    {
        // 40000 characters is more than a cell may hold. The write must still succeed, with the
        // text cut to exactly kMaxCellText.
        const ReadBook book = write(QStringLiteral("longo.xlsx"), {{QString(40000, QLatin1Char('x'))}});
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.sheets[0].cell(0, 0).value.size(), sheet::kMaxCellText);
    }

    // Uses its own folder, so the files that other tests leave in m_dir do not count. The first
    // writer is cancelled, and the second is destroyed without finish(). Neither may leave a file
    // behind.
    void cancelledLeavesNothing()
    {
        QTemporaryDir dir;
        {
            xlsx::XlsxWriter w(dir.filePath(QStringLiteral("lista.xlsx")));
            QVERIFY(w.writeRow({QStringLiteral("x")}));
            w.cancel();
        }
        {
            xlsx::XlsxWriter w(dir.filePath(QStringLiteral("outra.xlsx")));
            QVERIFY(w.writeRow({QStringLiteral("x")}));
        }
        // QDir::Hidden also catches hidden leftover files, not only visible ones.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void unwritableFolder()
    {
        // The folder name carries the process id and sits at the root, so the test expects it not
        // to exist. open() must fail with a message that names the path.
        xlsx::XlsxWriter w(QStringLiteral("/sem-pasta-%1/lista.xlsx").arg(QCoreApplication::applicationPid()));
        QVERIFY(!w.open());
        QVERIFY(w.errorString().startsWith(QStringLiteral("Não foi possível criar o arquivo /sem-pasta-")));
    }

    // The extension alone picks the format, ignoring case. Every other name, including an unknown
    // extension, is expected to produce .xls.
    void exportChoosesTheFormatByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("xlsx");
        QTest::newRow(".xlsx") << "lista.xlsx" << true;
        QTest::newRow(".XLSX") << "LISTA.XLSX" << true;
        QTest::newRow(".xls") << "lista.xls" << false;
        QTest::newRow("other") << "lista.planilha" << false;
    }

    void exportChoosesTheFormatByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, xlsx);
        const QString path = m_dir.filePath(name);
        int next = 0;
        // Supplies rows {1, "São 1"} and {2, "São 2"}, then returns false to end the data.
        sheet::FunctionRowSource rows([&next](QVariantList* row, QString*) {
            if (next >= 2)
                return false;
            *row = {++next, QStringLiteral("São %1").arg(next)};
            return true;
        });
        const sheet::ExportResult r = sheet::exportRows(path, {QStringLiteral("N"), QStringLiteral("Nome")}, rows);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An .xlsx file is a zip archive and starts with the zip local-header signature
        // "PK\x03\x04". The other names must not start with it.
        const QByteArray magic = f.read(4);
        QCOMPARE(magic == QByteArray("PK\x03\x04", 4), xlsx);
        const ReadBook book = xlsx ? test::readXlsx(path) : test::readXls(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        // Row 2 is the second data row below the header; column 1 is "Nome".
        QCOMPARE(book.sheets[0].cell(2, 1).value, QStringLiteral("São 2"));
    }
};

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
