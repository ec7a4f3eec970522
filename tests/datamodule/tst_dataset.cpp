// The dataset: opening, position, fields, editing rules, posting through the
// engine layer by the table's key, and reading large results in pages.

#include "tests/support/OfficeFixture.h"
#include "tests/support/TestBackend.h"

#include "data/module/Dataset.h"

#include <QSignalSpy>
#include <QTest>

using namespace ulvex;
using ulvex::test::OfficeFixture;

// Each private slot is one Qt Test case; QtTest calls init before and cleanup after every case, so
// each case works on a fresh OfficeFixture and its database.
class TestDataset : public QObject {
    Q_OBJECT

private:
    // Owned by the test object: it is created in init and released in cleanup, and db()
    // dereferences it, so the helpers below only work while a case is running.
    std::unique_ptr<OfficeFixture> m_office;

    sql::Database& db() { return m_office->db(); }

    // Drops any existing Teste table, recreates it with six columns and inserts the given number
    // of rows in one write transaction. Row i gets Nome "Nome " with i padded to four digits and
    // Valor i*10, so row 7 holds "Nome 0007" and 70. Every row gets the same Data and Ativo, and
    // Obs is left null. A failed QVERIFY here returns from this helper only, and the calling case
    // carries on.
    void makeTable(int rows)
    {
        if (db().catalog().table(QStringLiteral("Teste")))
            QVERIFY(db().execute(QStringLiteral("DROP TABLE [Teste]")));
        // Checks the catalog no longer lists the table before it is created again.
        QVERIFY(!db().catalog().table(QStringLiteral("Teste")));
        QVERIFY2(db().execute(QStringLiteral(
                     "CREATE TABLE [Teste] ([Código] COUNTER, Nome TEXT(20), Valor INTEGER, "
                     "Data DATETIME, Ativo YESNO, Obs MEMO)")),
                 "create");
        QVERIFY(db().beginWrite());
        for (int i = 1; i <= rows; ++i) {
            // The map keys have no colon, while the statement writes :n, :v, :d and :a.
            sql::Status st = db().execute(
                QStringLiteral("INSERT INTO [Teste] (Nome, Valor, Data, Ativo) VALUES (:n, :v, :d, :a)"),
                {{QStringLiteral("n"), QStringLiteral("Nome %1").arg(i, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("v"), i * 10},
                 {QStringLiteral("d"), QStringLiteral("01/02/2006")},
                 {QStringLiteral("a"), QStringLiteral("1")}});
            // The Status tests true on success, and its message carries the engine's text when a
            // row is refused.
            QVERIFY2(st, qPrintable(st.message()));
        }
        QVERIFY(db().commit());
    }

    // Reads straight from the table rather than through the dataset, so the cases see only what
    // was really posted. The rules table expects an empty string for a code whose row was deleted.
    QString nomeNoBanco(int codigo)
    {
        return m_office->scalar(QStringLiteral("SELECT Nome FROM [Teste] WHERE [Código] = %1").arg(codigo))
            .toString();
    }

    // Compared with recordCount, this tells rows the dataset shows from rows that are stored: for
    // example, an unsaved new row gives 6 shown but 5 stored.
    qint64 linhasNoBanco()
    {
        return m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Teste]")).toLongLong();
    }

private slots:
    void init()
    {
        m_office = std::make_unique<OfficeFixture>();
        // The fixture's error text is the failure message when the database could not be prepared.
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
    }
    void cleanup() { m_office.reset(); }

    // recNo counts from 1. bof and eof are true after first and last, and after a move that fails
    // at either end. Reaching the last row by next leaves eof false.
    void openAndNavigate()
    {
        makeTable(5);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste] order by [Código]"));
        QVERIFY(ds.open());
        QCOMPARE(ds.state(), DatasetState::Browse);
        // After opening, the dataset stands on row 1 with bof set.
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        QVERIFY(ds.next());
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.last());
        QCOMPARE(ds.recNo(), 5);
        // last sets eof even though the dataset still stands on row 5, a real row.
        QVERIFY(ds.eof());
        QVERIFY(!ds.next());
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(ds.first());
        QVERIFY(!ds.prior());
        QVERIFY(ds.bof());
        QVERIFY(ds.setRecNo(3));
        // Field names match without regard to case or accents in case ("nome", "VALOR", "código"),
        // and Data reads back in the same text form it was written.
        QCOMPARE(ds.text(QStringLiteral("nome")), QStringLiteral("Nome 0003"));
        QCOMPARE(ds.value(QStringLiteral("VALOR")).toInt(), 30);
        QCOMPARE(ds.text(QStringLiteral("Data")), QStringLiteral("01/02/2006"));
        QCOMPARE(ds.value(QStringLiteral("código")).toInt(), 3);
        // A place past the end (6 of 5) is refused and the position stays on 3.
        QVERIFY(!ds.setRecNo(6));
        QCOMPARE(ds.recNo(), 3);

        // A loop over every row, as the windows write it.
        QStringList nomes;
        // Trace of the loop: rows 1 to 4 are read and each next succeeds. Row 5 is read with eof
        // still false, then next fails at the end and sets eof, so all five names are collected.
        ds.first();
        while (!ds.eof()) {
            nomes << ds.text(QStringLiteral("Nome"));
            ds.next();
        }
        QCOMPARE(nomes.size(), 5);
        QCOMPARE(nomes.last(), QStringLiteral("Nome 0005"));

        // Closing empties the rows and the position but keeps the column definitions.
        ds.close();
        QCOMPARE(ds.state(), DatasetState::Inactive);
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(ds.hasField(QStringLiteral("Obs"))); // definitions stay after closing
    }

    // With no rows, recNo is 0, bof and eof are both true, every move fails and values read as
    // null.
    void emptyResult()
    {
        makeTable(0);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste]"));
        QVERIFY(ds.open());
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(ds.bof() && ds.eof());
        QVERIFY(!ds.first());
        QVERIFY(!ds.next());
        QVERIFY(!ds.last());
        QVERIFY(!ds.prior());
        QVERIFY(ds.value(QStringLiteral("Nome")).isNull());
        // Editing an empty dataset starts a new row.
        QVERIFY(ds.edit());
        QCOMPARE(ds.state(), DatasetState::Insert);
        ds.cancel();
        QCOMPARE(ds.recordCount(), 0);
    }

    // Three statements that cannot be opened: a missing table, bad syntax and a null string.
    void openErrors_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("unknown table") << QStringLiteral("select * from [Nada Aqui]");
        QTest::newRow("malformed") << QStringLiteral("select * from where");
        QTest::newRow("empty") << QString();
    }
    // A failed open gives a failing Status with a message and leaves the dataset closed and empty.
    void openErrors()
    {
        QFETCH(QString, statement);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(statement);
        sql::Status st = ds.open();
        QVERIFY(!st);
        QVERIFY(!st.message().isEmpty());
        QVERIFY(!ds.isOpen());
        QCOMPARE(ds.recordCount(), 0);
    }

    // partialKey means the field starts with the value. "Nome 001" first matches "Nome 0010" at
    // row 10, since rows 1 to 9 start with "Nome 000". The text "90" matches Valor 90 at row 9. A
    // name in the wrong case is only found with caseInsensitive set, and an unknown field finds
    // nothing.
    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("recNo"); // 0: not found, row stays on 2

        QTest::newRow("exact") << "Nome" << QVariant(QStringLiteral("Nome 0007")) << false << false << 7;
        QTest::newRow("exact wrong case") << "Nome" << QVariant(QStringLiteral("NOME 0007")) << false << false << 0;
        QTest::newRow("case-insensitive") << "nome" << QVariant(QStringLiteral("NOME 0007")) << true << false << 7;
        QTest::newRow("starts with") << "Nome" << QVariant(QStringLiteral("Nome 001")) << false << true << 10;
        QTest::newRow("starts with, any case") << "Nome" << QVariant(QStringLiteral("nome 0012")) << true << true << 12;
        QTest::newRow("number") << "Valor" << QVariant(90) << false << false << 9;
        QTest::newRow("number as text") << "Valor" << QVariant(QStringLiteral("90")) << false << false << 9;
        QTest::newRow("far row") << "Nome" << QVariant(QStringLiteral("Nome 0250")) << false << false << 250;
        QTest::newRow("not found") << "Nome" << QVariant(QStringLiteral("Ninguém")) << false << false << 0;
        QTest::newRow("unknown field") << "Nada" << QVariant(QStringLiteral("x")) << false << false << 0;
    }
    // With 300 rows read in pages of 25, rows such as 250 lie outside the first page, so locate
    // must reach unread pages. The dataset starts on row 2 so that a failed locate can be seen to
    // leave the position alone.
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, partial);
        QFETCH(int, recNo);
        makeTable(300);
        Dataset ds;
        ds.setPageSize(25);
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste] order by [Código]"));
        QVERIFY(ds.open());
        ds.setRecNo(2);
        LocateOptions o;
        o.caseInsensitive = caseInsensitive;
        o.partialKey = partial;
        QCOMPARE(ds.locate(field, value, o), recNo != 0);
        // On failure, locate returns false and the dataset stays on row 2.
        QCOMPARE(ds.recNo(), recNo != 0 ? qint64(recNo) : qint64(2));
    }

    // Locate answers with the row's place in the dataset's own order, whatever
    // road the engine takes to find the value.
    void locateInTheDatasetsOrder_data()
    {
        // Rows are inserted from 300 down to 1, so Código 1 holds "Nome 0300". In insert order,
        // "Nome 0240" is the 61st row (300 down to 240) and "Nome 0290" the 11th. Ordered by Valor
        // or Nome, "Nome 0240" is row 240. Ordered by Código, "Nome 0300" is row 1. Every row has
        // the same Ativo, so ties leave the place open, and 0 skips the position check.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("recNo");
        // Names inserted from Z to A: the index on Nome runs the other way.
        QTest::newRow("no order") << "select * from [Teste]" << "Nome 0240" << 61;
        QTest::newRow("ordered by a number") << "select * from [Teste] order by Valor" << "Nome 0240" << 240;
        QTest::newRow("ordered by name") << "select * from [Teste] order by Nome" << "Nome 0240" << 240;
        QTest::newRow("ties in the order") << "select * from [Teste] order by Ativo" << "Nome 0100" << 0;
        QTest::newRow("trailing semicolon") << "select * from [Teste] order by [Código];" << "Nome 0300" << 1;
        QTest::newRow("with a parameter") << "select * from [Teste] where Valor > :v" << "Nome 0290" << 11;
    }
    void locateInTheDatasetsOrder()
    {
        QFETCH(QString, statement);
        QFETCH(QString, nome);
        QFETCH(int, recNo);
        // This case builds its own table instead of using makeTable, so it can add the index on
        // Nome and use the reversed insert order.
        QVERIFY(db().execute(QStringLiteral(
            "CREATE TABLE [Teste] ([Código] COUNTER, Nome TEXT(20), Valor INTEGER, Ativo YESNO)")));
        QVERIFY(db().execute(QStringLiteral("CREATE INDEX ix_teste_nome ON [Teste] (Nome)")));
        QVERIFY(db().beginWrite());
        for (int i = 300; i >= 1; --i)
            QVERIFY(db().execute(QStringLiteral("INSERT INTO [Teste] (Nome, Valor, Ativo) VALUES ('Nome %1', %2, '1')")
                                     .arg(i, 4, 10, QLatin1Char('0'))
                                     .arg(i)));
        QVERIFY(db().commit());
        Dataset ds;
        // Pages of 10 rows put most target rows outside the first page read.
        ds.setPageSize(10);
        ds.setDatabase(&db());
        ds.setCommandText(statement);
        // The parameter is set in every row but only used by the statement that names :v; with 0,
        // all 300 rows pass Valor > 0.
        ds.setParam(QStringLiteral("v"), 0);
        QVERIFY(ds.open());
        QVERIFY(ds.locate(QStringLiteral("Nome"), nome));
        QCOMPARE(ds.text(QStringLiteral("Nome")), nome);
        if (recNo)
            QCOMPARE(ds.recNo(), qint64(recNo));
        // The row found is the one the dataset shows at that place.
        QCOMPARE(sql::displayText(ds.valueAt(ds.recNo() - 1, ds.fieldIndex(QStringLiteral("Nome")))), nome);
    }

    // The dataset rules, each as a short script of steps on a table of 5 rows.
    void rules_data()
    {
        // script is a semicolon-separated list of steps run by rules(). The other columns are the
        // expected state, place, shown count, stored count and the stored Nome of Códigos 1 and 2.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("state");    // browse / edit / insert
        QTest::addColumn<int>("recNo");
        QTest::addColumn<int>("count");        // records the dataset shows
        QTest::addColumn<int>("rowsInDb");
        QTest::addColumn<QString>("nameOf1");  // Nome of Código 1 in the database
        QTest::addColumn<QString>("nameOf2");

        QTest::newRow("move after a change saves")
            << "edit;set Nome=Mudado;next" << "browse" << 2 << 5 << 5 << "Mudado" << "Nome 0002";
        QTest::newRow("move without a change drops the edit")
            << "edit;next" << "browse" << 2 << 5 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("a value set back to the same is no change")
            << "edit;set Nome=Outro;set Nome=Nome 0001;last" << "browse" << 5 << 5 << 5 << "Nome 0001"
            << "Nome 0002";
        // The changed edit is saved first, then the new row takes place 1, so 6 rows are shown and
        // 5 are stored.
        QTest::newRow("insert after a changed edit saves it")
            << "edit;set Nome=Salvo;insert" << "insert" << 1 << 6 << 5 << "Salvo" << "Nome 0002";
        QTest::newRow("insert after an unchanged new row drops it")
            << "insert;insert" << "insert" << 1 << 6 << 5 << "Nome 0001" << "Nome 0002";
        // The typed new row is saved on the move, so both counts become 6.
        QTest::newRow("move after a typed new row saves it")
            << "insert;set Nome=Novo;first" << "browse" << 1 << 6 << 6 << "Nome 0001" << "Nome 0002";
        QTest::newRow("edit while editing changes nothing")
            << "next;edit;set Nome=Primeiro;edit" << "edit" << 2 << 5 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("edit while inserting changes nothing")
            << "insert;set Nome=Quase;edit" << "insert" << 1 << 6 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("delete while inserting drops the new row")
            << "last;insert;set Nome=Some;delete" << "browse" << 5 << 5 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("cancel drops the changes")
            << "edit;set Nome=Nada;cancel" << "browse" << 1 << 5 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("post writes the changed row")
            << "next;edit;set Nome=Gravado;post" << "browse" << 2 << 5 << 5 << "Nome 0001" << "Gravado";
        // The empty expected name means the row with Código 1 is gone from the table.
        QTest::newRow("delete removes the current row")
            << "delete" << "browse" << 1 << 4 << 4 << "" << "Nome 0002";
        QTest::newRow("delete while editing drops the edit and deletes")
            << "next;edit;set Nome=X;delete" << "browse" << 2 << 4 << 4 << "Nome 0001" << "";
        QTest::newRow("set in browse state does nothing")
            << "set Nome=Nunca;next" << "browse" << 2 << 5 << 5 << "Nome 0001" << "Nome 0002";
        // A row picked by its place (the grid) while a new row is pending is
        // that row, after the new row has been dropped or saved.
        QTest::newRow("pick below an unchanged new row")
            << "next;insert;goto 4" << "browse" << 3 << 5 << 5 << "Nome 0001" << "Nome 0002";
        QTest::newRow("pick above an unchanged new row")
            << "next;next;insert;goto 1" << "browse" << 1 << 5 << 5 << "Nome 0001" << "Nome 0002";
        // goto 4 again picks Código 3. After the typed row is saved, the expected place 3 and
        // count 6 show Código 3 back at its own place with the saved row kept.
        QTest::newRow("pick below a typed new row")
            << "next;insert;set Nome=Novo;goto 4" << "browse" << 3 << 6 << 6 << "Nome 0001" << "Nome 0002";
        QTest::newRow("pick while editing")
            << "edit;set Nome=Antes;goto 4" << "browse" << 4 << 5 << 5 << "Antes" << "Nome 0002";
    }
    // Runs each step in order. Only goto, post and delete are checked as they run; the other
    // steps' return values are ignored, and the rules are judged from the final state.
    void rules()
    {
        QFETCH(QString, script);
        QFETCH(QString, state);
        QFETCH(int, recNo);
        QFETCH(int, count);
        QFETCH(int, rowsInDb);
        QFETCH(QString, nameOf1);
        QFETCH(QString, nameOf2);
        makeTable(5);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste] order by [Código]"));
        QVERIFY(ds.open());
        for (const QString& step : script.split(QLatin1Char(';'))) {
            if (step == QLatin1String("edit"))
                ds.edit();
            else if (step == QLatin1String("insert"))
                ds.insert();
            else if (step == QLatin1String("next"))
                ds.next();
            else if (step == QLatin1String("first"))
                ds.first();
            else if (step == QLatin1String("last"))
                ds.last();
            else if (step == QLatin1String("cancel"))
                ds.cancel();
            else if (step.startsWith(QLatin1String("goto ")))
                QVERIFY(ds.setRecNo(step.mid(5).toInt()));
            else if (step == QLatin1String("post"))
                QVERIFY(ds.post());
            else if (step == QLatin1String("delete"))
                QVERIFY(ds.remove());
            else if (step.startsWith(QLatin1String("set "))) {
                // section(1) keeps everything after the first '=', so a value that holds '=' stays
                // whole.
                const QString assignment = step.mid(4);
                ds.setText(assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1));
            } else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        // Any state other than the three editing ones is reported as "closed".
        const QString shown = ds.state() == DatasetState::Browse   ? QStringLiteral("browse")
                              : ds.state() == DatasetState::Edit   ? QStringLiteral("edit")
                              : ds.state() == DatasetState::Insert ? QStringLiteral("insert")
                                                                   : QStringLiteral("closed");
        QCOMPARE(shown, state);
        QCOMPARE(ds.recNo(), qint64(recNo));
        QCOMPARE(ds.recordCount(), qint64(count));
        // The database side is checked as well as the dataset's view, because an unsaved row shows
        // in recordCount but not in the table.
        QCOMPARE(linhasNoBanco(), qint64(rowsInDb));
        QCOMPARE(nomeNoBanco(1), nameOf1);
        QCOMPARE(nomeNoBanco(2), nameOf2);
    }

    void insertPostsAndShowsTheNewRow()
    {
        makeTable(3);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste]"));
        QVERIFY(ds.open());
        // The table to write to and its key are taken from the statement and the catalog: the
        // COUNTER column Código.
        QCOMPARE(ds.updateTable(), QStringLiteral("Teste"));
        QCOMPARE(ds.keyFields(), QStringList{QStringLiteral("Código")});
        QVERIFY(ds.setRecNo(2));
        // The new row takes place 2 and pushes the old row 2 down, so 4 rows are shown before
        // anything is saved.
        QVERIFY(ds.insert());
        QCOMPARE(ds.recNo(), 2); // the new row takes the current place
        QCOMPARE(ds.recordCount(), 4);
        // Values with an apostrophe and a line break go through setText as plain text.
        QVERIFY(ds.setText(QStringLiteral("Nome"), QStringLiteral("D'Ávila")));
        QVERIFY(ds.setText(QStringLiteral("Data"), QStringLiteral("05/03/2006")));
        QVERIFY(ds.setText(QStringLiteral("Ativo"), QStringLiteral("0")));
        QVERIFY(ds.setText(QStringLiteral("Valor"), QStringLiteral("42")));
        QVERIFY(ds.setText(QStringLiteral("Obs"), QStringLiteral("linha 1\nlinha 2")));
        sql::Status st = ds.post();
        QVERIFY2(st, qPrintable(st.message()));
        QCOMPARE(ds.state(), DatasetState::Browse);
        QCOMPARE(ds.recordCount(), 4);
        // The dataset stands on the saved row, with its new key.
        QCOMPARE(ds.text(QStringLiteral("Nome")), QStringLiteral("D'Ávila"));
        // The three existing rows hold Códigos 1 to 3, so the saved row gets 4.
        QCOMPARE(ds.value(QStringLiteral("Código")).toInt(), 4);
        // The stock tool sees the values as the program stored them.
        QCOMPARE(m_office->sqlite3(QStringLiteral(
                     "SELECT \"Nome\", \"Valor\", \"Data\", \"Ativo\" FROM \"Teste\" WHERE \"Código\" = 4")),
                 test::onServer() ? QStringLiteral("D'Ávila|42|2006-03-05 00:00:00|f")
                                  : QStringLiteral("D'Ávila|42|2006-03-05|0"));
    }

    // A value one character longer than TEXT(20) is refused on post.
    void failedPostStaysPending()
    {
        makeTable(2);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste]"));
        QVERIFY(ds.open());
        // The spy is attached before both failures; only one errorOccurred arrives in all, across
        // the failed post and the failed move.
        QSignalSpy errors(&ds, &Dataset::errorOccurred);
        QVERIFY(ds.edit());
        ds.setText(QStringLiteral("Nome"), QString(21, QLatin1Char('x'))); // the column holds 20
        sql::Status st = ds.post();
        QVERIFY(!st);
        QVERIFY2(st.message().contains(QStringLiteral("Nome")), qPrintable(st.message()));
        // After the refusal the row stays in Edit with its typed value, so the user can fix it.
        QCOMPARE(ds.state(), DatasetState::Edit);
        QVERIFY(ds.modified());
        QCOMPARE(ds.text(QStringLiteral("Nome")), QString(21, QLatin1Char('x')));
        // A move cannot leave the row either: the save on the way fails and is reported.
        QVERIFY(!ds.next());
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(nomeNoBanco(1), QStringLiteral("Nome 0001"));
        // Fixing the value lets it through.
        ds.setText(QStringLiteral("Nome"), QStringLiteral("Curto"));
        QVERIFY(ds.next());
        // Once the value fits, the save made by the move succeeds.
        QCOMPARE(nomeNoBanco(1), QStringLiteral("Curto"));
    }

    // The row is deleted behind the open dataset; the post finds no stored row to update, fails
    // and stays in Edit.
    void rowChangedByAnotherUser()
    {
        makeTable(2);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste]"));
        QVERIFY(ds.open());
        QVERIFY(db().execute(QStringLiteral("DELETE FROM [Teste] WHERE [Código] = 1")));
        QVERIFY(ds.edit());
        ds.setText(QStringLiteral("Nome"), QStringLiteral("Perdido"));
        QVERIFY(!ds.post());
        QCOMPARE(ds.state(), DatasetState::Edit);
    }

    // The table and the dataset come from the fixture's data module, which owns DsRadar, so it is
    // used by reference. The key is the text column the module names, not a counter.
    void explicitKey()
    {
        // A table without an auto-number key, written by the key the window names.
        QVERIFY(db().execute(QStringLiteral(
            "INSERT INTO Denúncias_Radar_Pendentes ([Número da Denúncia], Motivo) VALUES ('A-1', 'um')")));
        QVERIFY(db().execute(QStringLiteral(
            "INSERT INTO Denúncias_Radar_Pendentes ([Número da Denúncia], Motivo) VALUES ('A-2', 'dois')")));
        Dataset& ds = *m_office->dm().DsRadar;
        QVERIFY(ds.open());
        QCOMPARE(ds.keyFields(), QStringList{QStringLiteral("Número da Denúncia")});
        QVERIFY(ds.locate(QStringLiteral("Número da Denúncia"), QStringLiteral("A-2")));
        QVERIFY(ds.edit());
        ds.setText(QStringLiteral("Motivo"), QStringLiteral("alterado"));
        // Only the row whose key is A-2 changes; A-1 keeps "um".
        QVERIFY(ds.post());
        QCOMPARE(m_office->scalar(QStringLiteral(
                     "SELECT Motivo FROM Denúncias_Radar_Pendentes WHERE [Número da Denúncia] = 'A-2'")),
                 QVariant(QStringLiteral("alterado")));
        QCOMPARE(m_office->scalar(QStringLiteral(
                     "SELECT Motivo FROM Denúncias_Radar_Pendentes WHERE [Número da Denúncia] = 'A-1'")),
                 QVariant(QStringLiteral("um")));
        // remove deletes the current row (A-2), leaving one row.
        QVERIFY(ds.remove());
        QCOMPARE(m_office->scalar(QStringLiteral("SELECT Count(*) FROM Denúncias_Radar_Pendentes")).toInt(), 1);
    }

    // Both rows share Pasta, and the first has a null Nota, so the row can only be told apart by
    // all of its old values, with the null included.
    void tableWithoutKey()
    {
        // No key at all: the row is the one holding every value it held.
        QVERIFY(db().execute(QStringLiteral("CREATE TABLE [Sem Chave] (Pasta TEXT(10), [Data Ofício] DATETIME, Nota TEXT(20))")));
        QVERIFY(db().execute(QStringLiteral("INSERT INTO [Sem Chave] (Pasta, [Data Ofício], Nota) VALUES ('1/2006', '02/01/2006', Null)")));
        QVERIFY(db().execute(QStringLiteral("INSERT INTO [Sem Chave] (Pasta, [Data Ofício], Nota) VALUES ('1/2006', '03/01/2006', 'b')")));
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Sem Chave] order by [Data Ofício]"));
        QVERIFY(ds.open());
        QVERIFY(ds.keyFields().isEmpty());
        QVERIFY(ds.edit());
        ds.setText(QStringLiteral("Nota"), QStringLiteral("primeira"));
        sql::Status st = ds.post();
        QVERIFY2(st, qPrintable(st.message()));
        // The two backends need different aggregate syntax to list Nota in date order;
        // "primeira,b" shows only the first row changed.
        QCOMPARE(m_office->sqlite3(test::onServer()
                                       ? QStringLiteral("SELECT string_agg(\"Nota\", ',' ORDER BY \"Data Ofício\") FROM \"Sem Chave\"")
                                       : QStringLiteral("SELECT group_concat(Nota, ',') FROM \"Sem Chave\" ORDER BY \"Data Ofício\"")),
                 QStringLiteral("primeira,b"));
        // Moving to the second row and removing it leaves exactly one stored row.
        QVERIFY(ds.next());
        QVERIFY(ds.remove());
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT count(*) FROM \"Sem Chave\"")), QStringLiteral("1"));
    }

    void parametersAndRequery()
    {
        makeTable(10);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste] where Valor >= :minimo order by Valor"));
        // The parameter name is matched without its colon and without regard to case: ":MINIMO"
        // binds :minimo.
        ds.setParam(QStringLiteral(":MINIMO"), 50);
        QVERIFY(ds.open());
        // Valor runs from 10 to 100, so the values from 50 to 100 give 6 rows, and row 3 holds 70.
        QCOMPARE(ds.recordCount(), 6);
        QVERIFY(ds.setRecNo(3));
        QCOMPARE(ds.value(QStringLiteral("Valor")).toInt(), 70);
        QVERIFY(db().execute(QStringLiteral("DELETE FROM [Teste] WHERE Valor = 50")));
        // requery runs the statement again and finds the same row by its key. With 50 gone, 70 is
        // now at place 2.
        QVERIFY(ds.requery());
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.value(QStringLiteral("Valor")).toInt(), 70); // the same row by its key
    }

    // The spies are attached before open, so the signals sent by opening are counted.
    void signals_()
    {
        makeTable(3);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste]"));
        QSignalSpy rows(&ds, &Dataset::rowChanged);
        QSignalSpy states(&ds, &Dataset::stateChanged);
        QSignalSpy fields(&ds, &Dataset::fieldChanged);
        QVERIFY(ds.open());
        // open sends one rowChanged for landing on row 1; the two moves make 3, and the failed
        // move at the end sends none.
        QCOMPARE(rows.count(), 1);
        ds.next();
        ds.next();
        ds.next(); // at the end: no move
        QCOMPARE(rows.count(), 3);
        ds.edit();
        ds.setText(QStringLiteral("Nome"), QStringLiteral("X"));
        QCOMPARE(fields.count(), 1);
        // fieldChanged carries the field name as its first argument.
        QCOMPARE(fields.first().first().toString(), QStringLiteral("Nome"));
        ds.cancel();
        // The three state changes come from open to Browse, edit and cancel.
        QCOMPARE(states.count(), 3); // browse, edit, browse
    }

    // 5000 rows with Valor 0 to 4999 are read in pages of 100, with at most 4 pages kept at once.
    void largeResultIsReadInPages()
    {
        makeTable(0);
        QVERIFY(db().beginWrite());
        for (int i = 0; i < 5000; ++i)
            QVERIFY(db().execute(QStringLiteral("INSERT INTO [Teste] (Nome, Valor) VALUES ('n', %1)").arg(i)));
        QVERIFY(db().commit());
        Dataset ds;
        ds.setPageSize(100);
        ds.setMaxPages(4);
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select * from [Teste] order by Valor"));
        QVERIFY(ds.open());
        // recordCount gives the full size even though only some pages are held.
        QCOMPARE(ds.recordCount(), 5000);
        QVERIFY(ds.last());
        QCOMPARE(ds.recNo(), 5000);
        QCOMPARE(ds.value(QStringLiteral("Valor")).toInt(), 4999);
        // Every 37th row, read by its zero-based index, holds Valor equal to that index, across
        // many pages.
        for (qint64 r = 0; r < 5000; r += 37)
            QCOMPARE(ds.valueAt(r, ds.fieldIndex(QStringLiteral("Valor"))).toLongLong(), r);
        // After reading the whole range, the cache holds no more than 4 pages of 100 rows.
        QVERIFY(ds.cachedRows() <= 4 * 100);
        QVERIFY(ds.locate(QStringLiteral("Valor"), 2500));
        // Valor 2500 sits at zero-based row 2500, which is recNo 2501.
        QCOMPARE(ds.recNo(), 2501);
    }

    void columnDefinitions()
    {
        makeTable(1);
        Dataset ds;
        ds.setDatabase(&db());
        ds.setCommandText(QStringLiteral("select Nome, Valor from [Teste]"));
        // Column definitions can be read from the statement without opening the dataset.
        QVERIFY(ds.refreshColumns()); // also while closed
        QCOMPARE(ds.fieldNames(), (QStringList{QStringLiteral("Nome"), QStringLiteral("Valor")}));
        QCOMPARE(ds.columns().at(0).type, sql::FieldType::Text);
        // The width comes from TEXT(20) in the table definition.
        QCOMPARE(ds.columns().at(0).width, 20);
        // fieldIndex is zero-based and accepts a bracketed name in another case.
        QCOMPARE(ds.fieldIndex(QStringLiteral("[valor]")), 1);
        QVERIFY(!ds.isOpen());
    }
};

// QTEST_GUILESS_MAIN builds main on a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
