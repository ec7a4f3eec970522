// ulvexctl export, run as an administrator would: the rows of a statement in
// an .xls read back with freexl and in an .xlsx read from its sheet XML,
// compared with the same rows read through the SQL layer; refused
// statements and unwritable files exit 1 and leave no file.

#include "tests/ctl/CtlRun.h"
#include "tests/formats/SheetReaders.h"
#include "tests/support/OfficeFixture.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace ulvex;

// Runs ulvexctl export on a fixture office and checks the .xls and .xlsx files cell by cell. Each
// is compared with the same statement run through the fixture's SQL connection, including one name
// with quotes, an apostrophe, a dash and a Greek letter. Unknown tables, non-selecting statements
// and missing arguments must fail without writing a file or changing data. An unwritable path must
// be reported, and the help text is checked. initTestCase must run first: it builds the fixture,
// whose settings path every ctl call passes in ULVEX_SETTINGS.
class TestCtlExport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::OfficeFixture> m_office;
    QTemporaryDir m_dir;

    test::CtlRun ctl(const QStringList& args)
    {
        return test::runUlvexctl(QStringList{QStringLiteral("export")} + args,
                                 {{QStringLiteral("ULVEX_SETTINGS"), m_office->settingsPath()}});
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        QVERIFY(m_dir.isValid());
        m_office = std::make_unique<test::OfficeFixture>(40, false);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // The entity with Código 1 gets a name with an escaped apostrophe, double quotes, an en
        // dash and Ω, so both formats are checked with quoting and characters beyond plain ASCII.
        QVERIFY(m_office->db().execute(QStringLiteral(
            "UPDATE [Entidades Fiscalizadas] SET [NOME DA ENTIDADE] = 'RÁDIO D''ÁVILA \"FM\" – Ω' WHERE Código = 1")));
    }

    void writesTheRows_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow(".xls") << "entidades.xls";
        QTest::newRow(".xlsx") << "entidades.xlsx";
    }

    void writesTheRows()
    {
        QFETCH(QString, nome);
        const QString statement = QStringLiteral(
            "select Código, Data, [NOME DA ENTIDADE], CIDADE from [Entidades Fiscalizadas] order by Código");
        const QString out = m_dir.filePath(nome);
        // The settings' Banco is the office's database.
        const test::CtlRun r = ctl({QStringLiteral("--out"), out, statement});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        sql::ResultSet rs;
        QVERIFY(m_office->db().query(statement, &rs));
        QVERIFY(rs.rowCount() > 10);
        // The count in the tool's message must equal the number of rows the SQL layer returns for
        // the same statement.
        QCOMPARE(r.out, QStringLiteral("%1 registro(s) exportado(s) para %2\n").arg(rs.rowCount()).arg(out));
        const test::ReadBook book = test::readSheetFile(out);
        QVERIFY2(book.ok, qPrintable(book.error));
        const test::ReadSheet& s = book.sheets[0];
        // The sheet has one row more than the result, because its row 0 holds the column names.
        QCOMPARE(s.rows.size(), rs.rowCount() + 1);
        QCOMPARE(s.cell(0, 0).value, QStringLiteral("Código"));
        QCOMPARE(s.cell(0, 2).value, QStringLiteral("NOME DA ENTIDADE"));
        const bool xlsx = nome.endsWith(QLatin1String(".xlsx"));
        for (int row = 0; row < rs.rowCount(); ++row) {
            QCOMPARE(s.cell(row + 1, 0).value, rs.value(row, 0).toString());
            const QDate data = rs.value(row, 1).toDate();
            // Dates are held differently: .xlsx stores the day count from the base date in the
            // code, so a date two days after it reads back as '2', while .xls reads back as ISO
            // text. A null date must leave the cell empty.
            QCOMPARE(s.cell(row + 1, 1).value,
                     data.isNull() ? QString()
                                   : xlsx ? QString::number(QDate(1899, 12, 30).daysTo(data)) : data.toString(Qt::ISODate));
            QCOMPARE(s.cell(row + 1, 2).value, rs.value(row, 2).toString());
            QCOMPARE(s.cell(row + 1, 3).value, rs.value(row, 3).toString());
        }
        // The order by puts Código 1 in sheet row 1, so this is the name set in initTestCase, read
        // back with its SQL escaping undone.
        QCOMPARE(s.cell(1, 2).value, QStringLiteral("RÁDIO D'ÁVILA \"FM\" – Ω"));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown table") << QStringList{"--out", "x.xls", "select * from [Tabela Nenhuma]"} << 1 << "";
        QTest::newRow("not a selection")
            << QStringList{"--out", "x.xls", "UPDATE [Entidades Fiscalizadas] SET CIDADE = 'X'"} << 1
            << "não devolve";
        QTest::newRow("no file") << QStringList{"select 1"} << 2 << "";
        QTest::newRow("no statement") << QStringList{"--out", "x.xls"} << 2 << "";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // Only the x.xls placeholder is moved into the temporary directory; every other argument
        // is passed as written.
        for (QString& a : args)
            if (a == QLatin1String("x.xls"))
                a = m_dir.filePath(a);
        const test::CtlRun r = ctl(args);
        // QTEST reads the expected value straight from the row's 'code' column, so that column is
        // not fetched above.
        QTEST(r.code, "code");
        QVERIFY(!r.err.isEmpty());
        if (!message.isEmpty())
            QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.xls"))));
        // The UPDATE row must not have run: afterwards no entity may have CIDADE 'X'.
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Entidades Fiscalizadas] WHERE CIDADE = 'X'"))
                     .toInt(),
                 0);
    }

    void unwritableFile()
    {
        // A folder at the root named after the test's process id, which the test expects not to
        // exist, so the file cannot be created; --db is passed explicitly here.
        const QString out = QStringLiteral("/sem-pasta-%1/x.xlsx").arg(QCoreApplication::applicationPid());
        const test::CtlRun r = ctl({QStringLiteral("--db"), m_office->mainPath(), QStringLiteral("--out"), out,
                                    QStringLiteral("select * from [Entidades Fiscalizadas]")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Não foi possível criar o arquivo ") + out), qPrintable(r.err));
    }

    void help()
    {
        // Runs without the settings variable; the usage text must begin with the export synopsis.
        const test::CtlRun r = test::runUlvexctl({QStringLiteral("help"), QStringLiteral("export")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Uso: ulvexctl export [--db ARQUIVO] --out ARQUIVO.xls|ARQUIVO.xlsx")));
    }
};

QTEST_GUILESS_MAIN(TestCtlExport)
#include "tst_ctlexport.moc"
