// The data-aware controls and the grid model: what each shows of the current
// row and what it writes back, and the model's consistency while the dataset
// opens, inserts, cancels, posts, deletes and closes.

#include "tests/support/OfficeFixture.h"

#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestDataAware : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    // The dataset over [Caso]. It is rebuilt for each test together with the fixture.
    std::unique_ptr<Dataset> m_ds;

    sql::Database& db() { return m_office->db(); }

    // Row 1 fills every column. Row 2 has Tipo 'X', which no combo value matches, CodCid 999,
    // which no city has, Marca '0', and null Aberto and Nota. The tests rely on these rows getting
    // codes 1 and 2.
    void openTable()
    {
        QVERIFY(db().execute(QStringLiteral(
            "CREATE TABLE [Caso] ([Código] COUNTER, Nome TEXT(12), Tipo TEXT(1), CodCid INTEGER, "
            "Marca TEXT(1), Aberto DATETIME, Nota MEMO)")));
        QVERIFY(db().execute(QStringLiteral(
            "INSERT INTO [Caso] (Nome, Tipo, CodCid, Marca, Aberto, Nota) VALUES ('Primeiro', 'C', 2, '1', '05/03/2006', 'a')")));
        QVERIFY(db().execute(QStringLiteral(
            "INSERT INTO [Caso] (Nome, Tipo, CodCid, Marca) VALUES ('Segundo', 'X', 999, '0')")));
        m_ds = std::make_unique<Dataset>(QStringLiteral("QCaso"));
        m_ds->setDatabase(&db());
        m_ds->setCommandText(QStringLiteral("select * from [Caso]"));
        QVERIFY(m_ds->open());
    }

    // Reads straight from the table, bypassing the dataset, to confirm that post() reached the
    // database.
    QVariant stored(const QString& column, int codigo = 1)
    {
        return m_office->scalar(QStringLiteral("SELECT [%1] FROM [Caso] WHERE [Código] = %2").arg(column).arg(codigo));
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        // A new fixture per test, so edits made by one test never reach the next.
        m_office = std::make_unique<OfficeFixture>(5);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        openTable();
    }
    void cleanup()
    {
        // The dataset goes first because it holds a pointer to the fixture's database.
        m_ds.reset();
        m_office.reset();
    }

    void edit()
    {
        DBEdit e;
        // The lowercase "nome" still binds to Nome. maxLength 12 comes from the column's TEXT(12).
        e.setField(m_ds.get(), QStringLiteral("nome"));
        QCOMPARE(e.text(), QStringLiteral("Primeiro"));
        QCOMPARE(e.maxLength(), 12);
        m_ds->next();
        QCOMPARE(e.text(), QStringLiteral("Segundo"));
        // Typing in a browsing dataset starts the edit.
        e.setFocus();
        // End and then "!" appends to the shown text, and the first keystroke puts the dataset in
        // Edit.
        QTest::keyClick(&e, Qt::Key_End);
        QTest::keyClicks(&e, QStringLiteral("!"));
        QCOMPARE(m_ds->state(), DatasetState::Edit);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Segundo!"));
        QVERIFY(m_ds->post());
        QCOMPARE(stored(QStringLiteral("Nome"), 2), QVariant(QStringLiteral("Segundo!")));

        DBEdit data;
        data.setField(m_ds.get(), QStringLiteral("Aberto"));
        m_ds->first();
        // The stored '05/03/2006' is shown as dd/mm/yyyy; datePickerLink reads it as 5 March 2006.
        QCOMPARE(data.text(), QStringLiteral("05/03/2006"));
        m_ds->close();
        // With the dataset closed, a bound edit shows nothing.
        QCOMPARE(e.text(), QString());
    }

    void memo()
    {
        DBMemo m;
        m.setField(m_ds.get(), QStringLiteral("Nota"));
        QCOMPARE(m.toPlainText(), QStringLiteral("a"));
        QVERIFY(m_ds->edit());
        // While the dataset is in Edit, the text goes to the field at once. cancel() then restores
        // what the control shows.
        m.setPlainText(QStringLiteral("linha 1\nlinha 2"));
        QCOMPARE(m_ds->text(QStringLiteral("Nota")), QStringLiteral("linha 1\nlinha 2"));
        m_ds->cancel();
        QCOMPARE(m.toPlainText(), QStringLiteral("a"));
    }

    void checkBox()
    {
        DBCheckBox c;
        // The first value is written when the box is checked, the second when it is cleared.
        c.setValues(QStringLiteral("1"), QStringLiteral("0"));
        c.setField(m_ds.get(), QStringLiteral("Marca"));
        QVERIFY(c.isChecked());
        m_ds->next();
        QVERIFY(!c.isChecked());
        c.click();
        // Clicking a browsing dataset writes "1" to the field, which post() then saves.
        QCOMPARE(m_ds->text(QStringLiteral("Marca")), QStringLiteral("1"));
        QVERIFY(m_ds->post());
        QCOMPARE(stored(QStringLiteral("Marca"), 2), QVariant(QStringLiteral("1")));
    }

    void comboBox()
    {
        DBComboBox tip;
        tip.addItems({QStringLiteral("Residencial"), QStringLiteral("Comercial"), QStringLiteral("Igreja"),
                      QStringLiteral("Indefinido")});
        // The values match the items by position, so the stored "C" selects index 1.
        tip.setItemValues({QStringLiteral("R"), QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("O")});
        tip.setField(m_ds.get(), QStringLiteral("Tipo"));
        QCOMPARE(tip.currentIndex(), 1);
        m_ds->next(); // "X": no item
        QCOMPARE(tip.currentIndex(), -1);
        // Emitting activated stands in for a user's choice: index 2 writes "I".
        emit tip.activated(2);
        QCOMPARE(m_ds->text(QStringLiteral("Tipo")), QStringLiteral("I"));
        QVERIFY(m_ds->post());
        QCOMPARE(stored(QStringLiteral("Tipo"), 2), QVariant(QStringLiteral("I")));

        // Without values the item's text is stored.
        DBComboBox nomes;
        nomes.addItems({QStringLiteral("Primeiro"), QStringLiteral("Outro")});
        nomes.setField(m_ds.get(), QStringLiteral("Nome"));
        m_ds->first();
        QCOMPARE(nomes.currentIndex(), 0);
        emit nomes.activated(1);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Outro"));
        // Drops the change to row 1's Nome.
        m_ds->cancel();
    }

    void lookupList()
    {
        Dataset& cidades = *m_office->dm().QCid;
        QVERIFY(m_office->dm().Abre_Municipios());
        DBLookupComboBox l;
        // The list comes from cidades: CodCid is the key stored in the field, and Município is the
        // text shown. There is one item per record.
        l.setList(&cidades, QStringLiteral("CodCid"), QStringLiteral("Município"));
        l.setField(m_ds.get(), QStringLiteral("CodCid"));
        QCOMPARE(l.count(), int(cidades.recordCount()));
        const QString nome2 = m_office->scalar(QStringLiteral("SELECT Município FROM [Municípios] WHERE CodCid = 2")).toString();
        QCOMPARE(l.currentText(), nome2);
        QCOMPARE(l.keyValue().toInt(), 2);
        m_ds->next(); // a code with no city
        QCOMPARE(l.currentIndex(), -1);
        QVERIFY(l.keyValue().isNull());
        // Choosing a city writes its code.
        const int index = l.findText(m_office->scalar(QStringLiteral("SELECT Município FROM [Municípios] WHERE CodCid = 3")).toString());
        QVERIFY(index >= 0);
        emit l.activated(index);
        QCOMPARE(m_ds->value(QStringLiteral("CodCid")).toInt(), 3);
        QVERIFY(m_ds->post());
        QCOMPARE(stored(QStringLiteral("CodCid"), 2).toInt(), 3);
        // The list follows its dataset.
        QVERIFY(db().execute(QStringLiteral("INSERT INTO [Municípios] (Município) VALUES ('AAA Nova')")));
        QVERIFY(m_office->dm().Abre_Municipios());
        QCOMPARE(l.count(), int(cidades.recordCount()));
        QCOMPARE(l.itemText(0), QStringLiteral("AAA Nova"));
        QCOMPARE(l.keyValue().toInt(), 3);
        // A key with no city returns false and clears the selection.
        QVERIFY(!l.setKeyValue(123456));
        QCOMPARE(l.currentIndex(), -1);
    }

    void datePickerLink()
    {
        DBEdit hidden;
        hidden.setField(m_ds.get(), QStringLiteral("Aberto"));
        QDateEdit picker;
        picker.setDate(QDate(2000, 1, 1));
        // The picker follows the hidden edit's text. A null date and unreadable text leave its
        // date as it was, and a valid dd/mm/yyyy date replaces it.
        DatePickerLink link(&picker, &hidden);
        QCOMPARE(picker.date(), QDate(2006, 3, 5));
        m_ds->next(); // empty date: the picker keeps its date
        QCOMPARE(picker.date(), QDate(2006, 3, 5));
        hidden.setText(QStringLiteral("não é data"));
        QCOMPARE(picker.date(), QDate(2006, 3, 5));
        hidden.setText(QStringLiteral("31/12/2010"));
        QCOMPARE(picker.date(), QDate(2010, 12, 31));
    }

    void modelStaysConsistent()
    {
        DBGrid grid;
        // Created before setDataset, so the tester watches every model signal from the first reset
        // onwards.
        QAbstractItemModelTester tester(grid.datasetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setDataset(m_ds.get());
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->columnCount(), m_ds->fieldCount());
        // An insert adds a model row, and cancel() removes it again.
        QVERIFY(m_ds->insert());
        QCOMPARE(grid.model()->rowCount(), 3);
        m_ds->cancel();
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(m_ds->insert());
        m_ds->setText(QStringLiteral("Nome"), QStringLiteral("Terceiro"));
        QVERIFY(m_ds->post());
        QCOMPARE(grid.model()->rowCount(), 3);
        // Row numbers in the grid start at 0 while recNo() starts at 1.
        QCOMPARE(grid.currentIndex().row() + 1, m_ds->recNo());
        // Column 1 is Nome, because Código is the table's first column.
        QCOMPARE(grid.model()->data(grid.model()->index(int(m_ds->recNo()) - 1, 1)).toString(),
                 QStringLiteral("Terceiro"));
        QVERIFY(m_ds->remove());
        QCOMPARE(grid.model()->rowCount(), 2);
        m_ds->close();
        QCOMPARE(grid.model()->rowCount(), 0);
        QVERIFY(m_ds->open());
        QCOMPARE(grid.model()->rowCount(), 2);
        // Declared columns: titles, hidden columns.
        grid.setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome do caso"), 120},
                         {QStringLiteral("Código"), QString(), -1, false}});
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome do caso"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QVERIFY(grid.isColumnHidden(1));
        QCOMPARE(grid.columnWidth(0), 120);
        // Widths are minimums: a title and a date show whole.
        grid.setColumns({{QStringLiteral("Nome"), QStringLiteral("Nome de um caso bem comprido"), 20},
                         {QStringLiteral("Aberto"), QStringLiteral("D"), 10}});
        QVERIFY(grid.columnWidth(0) >= grid.horizontalHeader()->sectionSizeHint(0));
        QVERIFY(grid.columnWidth(0) > 20);
        QVERIFY(grid.columnWidth(1) >= grid.fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")));
    }

    // A click on a row of the grid while a new row is pending: the new row is
    // dropped (nothing typed) or saved (typed), and the row clicked is current.
    void clickWhileInserting_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("nothing typed") << QString() << 2;
        QTest::newRow("typed") << QStringLiteral("Terceiro") << 3;
    }
    // The grid is shown so that visualRect gives a real place to click.
    void clickWhileInserting()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        DBGrid grid;
        QAbstractItemModelTester tester(grid.datasetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.setDataset(m_ds.get());
        grid.resize(500, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(m_ds->insert()); // above "Primeiro": rows new, Primeiro, Segundo
        if (!typed.isEmpty())
            QVERIFY(m_ds->setText(QStringLiteral("Nome"), typed));
        // Row 2 is Segundo: the new row sits above Primeiro.
        const int col = grid.datasetModel()->columnOf(QStringLiteral("Nome"));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(2, col)).center());
        QCOMPARE(m_ds->state(), DatasetState::Browse);
        // Two rows when the empty new row was dropped, three when the typed one was posted.
        QCOMPARE(m_ds->recordCount(), rows);
        QCOMPARE(m_ds->text(QStringLiteral("Nome")), QStringLiteral("Segundo"));
        QCOMPARE(grid.currentIndex().row() + 1, m_ds->recNo());
    }
};

QTEST_MAIN(TestDataAware)
#include "tst_dataaware.moc"
