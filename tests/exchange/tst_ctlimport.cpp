// ulvexctl import-xls and import-mdb, run as the real binary: the same copy
// as the window, its messages and failures; Access databases brought in.

#include "exchange/gui/TFrm_Xls.h"
#include "tests/exchange/SheetFixtures.h"
#include "tests/exchange/ZipWriter.h"
#include "tests/support/OfficeFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

using namespace ulvex;
using test::entity;
using test::entityHeadings;
using test::OfficeFixture;
using test::SheetRows;

namespace {

// Outcome of one ulvexctl run. code stays -1 when the run timed out, did not start or did not exit
// normally, so a test that expects 0, 1 or 2 fails instead of passing on a crash.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class TestCtlImport : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test object. The workbooks, the importMdb settings file,
    // its databases and the XDG data folder of every run all live under it and are removed when
    // the test ends.
    QTemporaryDir m_dir;

    // Runs the built binary with args. ULVEX_SETTINGS points at the given settings file, and
    // XDG_DATA_HOME points into m_dir, so the child never touches the user's own data folder. It
    // waits up to 300000 ms; on timeout it kills the process and returns a Run with code -1 and
    // empty output.
    Run ctl(const QStringList& args, const QString& settings)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ULVEX_SETTINGS"), settings);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("xdg")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl"), args);
        Run r;
        if (!p.waitForFinished(300000)) {
            p.kill();
            return r;
        }
        // A crash gives -1 as well, because exitCode() means nothing unless the exit was normal.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Both streams are read only after the process has ended, and are decoded as UTF-8 so
        // accented messages compare as written.
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Writes an xlsx with the single sheet "Pendentes" under m_dir and returns its path. A failed
    // write stops the whole run with qFatal, since every later check would depend on the missing
    // file.
    QString workbook(const QString& name, const SheetRows& rows)
    {
        const QString file = m_dir.filePath(name);
        if (!test::writeXlsx(file, {{QStringLiteral("Pendentes"), rows}}))
            qFatal("workbook not written");
        return file;
    }

    // Gives a heading row and four data rows. The second and third rows are identical. The quotes
    // and apostrophe test how values are quoted. The number 123.5 in the text column Motivo must
    // come out as "123,5". Both the window and the command report three records imported from
    // these rows.
    static SheetRows pending()
    {
        const QVariantList h{"Número da Denúncia", "Data", "Hora", "Motivo", "Nome do Reclamado", "Controle"};
        return {h,
                {"100", QDate(2006, 1, 1), QTime(9, 15), "Interferência \"forte\"", "Rádio D'Ávila", "x"},
                {"100", QDate(2006, 1, 1), QTime(9, 15), "Interferência \"forte\"", "Rádio D'Ávila", "x"},
                {"200", QDate(2006, 1, 2), QTime(10, 0), 123.5, "Só número", "x"},
                {"100", QDate(2006, 1, 3), QTime(11, 0), "De novo", "Última linha", "x"}};
    }

private slots:
    void initTestCase()
    {
        test::quietOffscreen();
        // If the binary was not built, the suite fails here once instead of each ctl call
        // returning -1.
        QVERIFY2(QFileInfo::exists(QStringLiteral(ULVEX_BIN_DIR "/ctl/ulvexctl")), "ulvexctl not built");
    }

    void importXlsMatchesTheWindow()
    {
        // The file name without its extension equals the table name, and the window uses that to
        // preselect Destino.
        const QString file = workbook(QStringLiteral("Denúncias_Radar_Pendentes.xlsx"), pending());
        const QString table = QStringLiteral("Denúncias_Radar_Pendentes");
        // ORDER BY rowid makes the two dumps comparable line by line, so the order of insertion
        // must match as well as the values.
        const QString dump = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table);

        // The window.
        OfficeFixture byWindow(0);
        QVERIFY(byWindow.ok());
        {
            TFrm_Xls w(byWindow.ctx());
            w.show();
            // The open-file answer is queued before the click, because BtnAbrir asks the dialog
            // service for the path synchronously.
            byWindow.dialogs().answerOpenFile(file);
            w.BtnAbrir->click();
            QCOMPARE(w.Destino->currentText(), table);
            w.Edit1->setText(QStringLiteral("Pendentes"));
            w.BtnRefresh->click();
            // Clearing here leaves only the messages that Gravar shows, so the comparison sees
            // exactly its one result message.
            byWindow.dialogs().clear();
            w.BtnGravar->click();
            QCOMPARE(byWindow.dialogs().messages(), QStringList{QStringLiteral("Foram importados 3 registros da tabela")});
        }

        // The command, on a copy of the same office before the import.
        OfficeFixture byCommand(0);
        QVERIFY(byCommand.ok());
        // The sheet is named "pendentes" here but "Pendentes" in the window. Since both must give
        // the same rows, the command matches sheet names without regard to case.
        const Run r = ctl({"import-xls", "--db", byCommand.mainPath(), "--sheet", "pendentes", "--into", table, file},
                          byCommand.settingsPath());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("Foram importados 3 registros da tabela\n"));
        const QString rows = byCommand.sqlite3(dump);
        QVERIFY(rows.contains(QStringLiteral("Interferência \"forte\"")));
        QVERIFY(rows.contains(QStringLiteral("123,5")));
        // The command's dump must equal the window's dump, byte for byte.
        QCOMPARE(rows, byWindow.sqlite3(dump));

        // The database of the settings when --db is not given.
        const Run again = ctl({"import-xls", "--sheet", "Pendentes", "--into", table, file}, byCommand.settingsPath());
        QCOMPARE(again.code, 0);
        QCOMPARE(byCommand.sqlite3(QStringLiteral("SELECT Count(*) FROM \"%1\"").arg(table)), QStringLiteral("6"));
    }

    void importXlsFailures_data()
    {
        // Each row gives the arguments after --db, the expected exit code and a fragment that must
        // appear in stderr. Placeholders beginning with @ stand for files built in the test. Code
        // 1 marks an import failure, and code 2 marks a usage error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such sheet") << QStringList{"--sheet", "Plan9", "--into", "FISCAL", "@good"} << 1
                                       << " nào é uma tabela válida para importação (não há planilha Plan9)";
        QTest::newRow("not a workbook") << QStringList{"--sheet", "Plan1", "--into", "FISCAL", "@text"} << 1
                                        << "Ocorreu um erro tente novamente (";
        QTest::newRow("no such table") << QStringList{"--sheet", "Pendentes", "--into", "Tabela X", "@good"} << 1
                                       << "A tabela Tabela X não existe";
        // In ruim.xlsx the cell "ontem" sits in the date column INICIO on sheet row 3, counting
        // the heading as row 1. So the message names linha 3.
        QTest::newRow("refused row") << QStringList{"--sheet", "Pendentes", "--into", "FISCAL", "@bad"} << 1
                                     << "Não foi possível gravar a linha 3 da planilha \"Pendentes\".\n";
        // The good workbook goes into FISCAL, whose columns do not include the sheet's first
        // heading, so the import stops at that column.
        QTest::newRow("column not in table")
            << QStringList{"--sheet", "Pendentes", "--into", "FISCAL", "@good"} << 1
            << "A coluna \"Número da Denúncia\" da planilha não existe na tabela FISCAL.";
        // The sheet is read while it is copied: a fault found after rows were
        // inserted still leaves nothing, and is told before the table's.
        QTest::newRow("damaged sheet")
            << QStringList{"--sheet", "Plan1", "--into", "FISCAL", "@damaged"} << 1
            << " nào é uma tabela válida para importação (a planilha está danificada)\n";
        // A damaged sheet and a missing table together must still give the sheet message, as the
        // comment above requires.
        QTest::newRow("damaged sheet, no such table")
            << QStringList{"--sheet", "Plan1", "--into", "Tabela X", "@damaged"} << 1
            << " nào é uma tabela válida para importação (a planilha está danificada)\n";
        // The two usage rows expect code 2 and a hint about the missing option or workbook.
        QTest::newRow("no sheet option") << QStringList{"--into", "FISCAL", "@good"} << 2 << "--sheet NOME";
        QTest::newRow("no workbook") << QStringList{"--sheet", "a", "--into", "FISCAL"} << 2 << "Informe a planilha";
    }
    // All four input files are rebuilt for every data row, so no row depends on files left by
    // another. FISCAL must still hold zero rows afterwards, whatever failed.
    void importXlsFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        OfficeFixture office(0);
        QVERIFY(office.ok());
        const QString good = workbook(QStringLiteral("boa.xlsx"), pending());
        const QString bad = workbook(QStringLiteral("ruim.xlsx"), {{"NOME", "INICIO"}, {"Ana", QDate(2001, 1, 1)},
                                                                   {"Bia", "ontem"}, {"Cris", QDate(2001, 1, 3)}});
        // This is plain text under an .xls name, for the "not a workbook" row.
        const QString text = m_dir.filePath(QStringLiteral("texto.xls"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("NOME\nAna\n");
        f.close();
        // The damaged workbook starts with a heading and rows 2 to 1999, each holding the inline
        // string "Fiscal", so 1998 rows read well. Row 2000 then has a cell with no type whose
        // value is x. The fault is therefore met only after many rows have already been copied.
        QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>NOME</t></is></c></row>";
        for (int r = 2; r < 2000; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r)
                    + "\" t=\"inlineStr\"><is><t>Fiscal</t></is></c></row>";
        const QString damaged = m_dir.filePath(QStringLiteral("danificada.xlsx"));
        QVERIFY(test::writeZip(damaged, test::minimalXlsx(rows + "<row r=\"2000\"><c r=\"A2000\"><v>x</v></c></row>")));
        // Each placeholder is replaced by its file path. Any other argument is kept as it is.
        for (QString& a : args)
            a = a == QLatin1String("@good")       ? good
                : a == QLatin1String("@bad")     ? bad
                : a == QLatin1String("@text")    ? text
                : a == QLatin1String("@damaged") ? damaged
                                                 : a;
        // --db always comes first, so every row targets the fixture's main database rather than
        // the one in the settings.
        const Run r = ctl(QStringList{"import-xls", "--db", office.mainPath()} + args, office.settingsPath());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(office.sqlite3(QStringLiteral("SELECT Count(*) FROM FISCAL")), QStringLiteral("0"));
    }

    void importMdb()
    {
        // The Access database comes from the test data folder, and its tables are checked by name
        // and count below.
        const QString nwind = QStringLiteral(ULVEX_TEST_DATA "/mdb/nwind.mdb");
        const QString settings = m_dir.filePath(QStringLiteral("mdb.reg"));
        const QString db = m_dir.filePath(QStringLiteral("novo.db"));
        const QString users = m_dir.filePath(QStringLiteral("usuarios.db"));
        // Without --all only the tables of the schema would come: none here.
        Run r = ctl({"import-mdb", "--main", db, nwind}, settings);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("0 tabela(s) copiada(s)")));
        QVERIFY(r.out.contains(QStringLiteral("Tabelas que não existem no Ulvex (não copiadas; --all as cria): Order Details")));
        QVERIFY(r.out.contains(QStringLiteral("Umsätze")));
        // remove() returning true also proves that the first run created the database. Removing it
        // means the next run starts from a new file.
        QVERIFY(QFile::remove(db));

        // With --all, tables that are not in the schema are created too. --users with --users-db
        // copies the same Access file into a separate users database, where no table is copied.
        r = ctl({"import-mdb", "--main", db, "--all", "--users", nwind, "--users-db", users, nwind}, settings);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("Banco principal (%1): 9 tabela(s) copiada(s)\n").arg(db)), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("  Umsätze: 830 registro(s)\n")));
        // The total counts the rows of all 9 copied tables together. Umsätze alone has 830.
        QVERIFY(r.out.contains(QStringLiteral("  Total: 4032 registro(s)\n")));
        QVERIFY(r.out.contains(QStringLiteral("  Coluna não copiada: Categories.Picture (objeto OLE)\n")));
        QVERIFY(r.out.contains(QStringLiteral("Banco de usuários (%1): 0 tabela(s) copiada(s)").arg(users)));
        // Read by the stock tool: the tables of the schema with their reference rows, the Access ones beside them.
        auto sqlite = [](const QString& file, const QString& statement) {
            QProcess p;
            p.start(QStringLiteral("sqlite3"), {file, statement});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(sqlite(db, "SELECT Count(*) FROM \"Umsätze\""), QStringLiteral("830"));
        QCOMPARE(sqlite(db, "SELECT CompanyName FROM Customers WHERE CustomerID = 'ALFKI'"),
                 QStringLiteral("Alfreds Futterkiste"));
        // Clan_Resultado is not in the Access file, so rows in it show that the schema's reference
        // rows were written into the new database.
        QVERIFY(sqlite(db, "SELECT Count(*) FROM \"Clan_Resultado\"").toInt() > 0);
        QCOMPARE(sqlite(users, "SELECT Count(*) FROM UCTabUsers"), QStringLiteral("0"));

        // Again: the tables already hold rows, so nothing is added without --append.
        const QString before = sqlite(db, "SELECT Count(*) FROM Orders");
        r = ctl({"import-mdb", "--main", db, "--all", nwind}, settings);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("Atenção: estas tabelas do destino já têm registros")));
        QVERIFY(r.err.contains(QStringLiteral("Use --append")));
        // With --append the kept keys collide: the copy is undone whole.
        r = ctl({"import-mdb", "--main", db, "--all", "--append", nwind}, settings);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("registro 1:")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Nada foi importado.")));
        QCOMPARE(sqlite(db, "SELECT Count(*) FROM Orders"), before);
        QVERIFY(QFileInfo::exists(db));

        // Not an Access file.
        const QString text = m_dir.filePath(QStringLiteral("texto.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' under an .mdb name must be refused as not being an Access database.
        f.write(QByteArray(8192, 'x'));
        f.close();
        r = ctl({"import-mdb", "--main", m_dir.filePath(QStringLiteral("outro.db")), text}, settings);
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("não é um banco de dados do Access")));
        // The refused run must not leave the destination database behind.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("outro.db"))));
    }
};

QTEST_MAIN(TestCtlImport)
#include "tst_ctlimport.moc"
