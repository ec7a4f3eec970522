// The employees window: showing, saving (duplicate question, leaving date,
// name check, the list read again), the quick search on QFunc, the deletion
// password, and the employees feeding the other windows' inspector lists.

#include "tests/support/OfficeFixture.h"

#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "workflows/TForm_Cad_Denuncia.h"
#include "workflows/TForm_Cad_Func.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using Kind = ScriptedDialogService::Kind;

// `init` builds a fresh office fixture for every test function and `cleanup` tears it down, so
// rows written by one test never reach the next.
class TestFuncionarios : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    // The window is built on the office's context, so `cleanup` resets it before the office.
    std::unique_ptr<TForm_Cad_Func> m_w;

    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    Dataset& qfunc() { return *m_office->dm().QFunc; }
    QVariant scalar(const QString& sql) { return m_office->scalar(sql); }
    // Counts rows straight from the `FISCAL` table, so the result does not depend on where the
    // `QFunc` cursor stands.
    int employees() { return scalar(QStringLiteral("SELECT Count(*) FROM FISCAL")).toInt(); }
    // Gives the alphabetically first employee, which is where the window's list stands after it is
    // opened or read again.
    QString firstByName() { return scalar(QStringLiteral("SELECT NOME FROM FISCAL ORDER BY NOME")).toString(); }

    // The window must be active before focus checks and key clicks will reach its editors. The
    // recorded dialogs are cleared afterwards so nothing shown while opening is counted by a test.
    void openWindow()
    {
        m_w = std::make_unique<TForm_Cad_Func>(m_office->ctx());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        dialogs().clear();
    }
    // Selecting all first makes the typed text replace the field's value instead of being appended
    // to it.
    void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // Later tests move to the third record, so the fixture must hold more than three
        // employees.
        QVERIFY(employees() > 3);
    }
    void cleanup()
    {
        m_w.reset();
        m_office.reset();
    }

    void shown()
    {
        // `QCid` is closed beforehand so the non-empty city combo proves the window reopens it
        // itself.
        m_office->dm().QCid->close(); // as the complaints window leaves it
        openWindow();
        QVERIFY(m_w->Cidade->count() > 0);
        QVERIFY(!m_w->Cidade->currentText().isEmpty());
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Cadastro de Funcionários."));
        QCOMPARE(m_w->GB_Dados->title(), QStringLiteral("Dados"));
        QCOMPARE(m_w->Pag_Control->tabText(1), QStringLiteral("Lista Geral"));
        QCOMPARE(m_w->Pag_L->objectName(), QStringLiteral("Pag_L"));
        QCOMPARE(m_w->PQuant->objectName(), QStringLiteral("Panel2"));
        QVERIFY(m_w->BtnRefreh->isHidden());
        QVERIFY(m_w->BtnFiltrar->isHidden());
        // The counter reads "current de total": the window opens on record 1, and the total is the
        // full table count.
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(employees()));
        QCOMPARE(m_w->DBEdit2->text(), firstByName());
        QVERIFY(m_w->DBText1->isReadOnly());
        QVERIFY(m_w->DBText1->font().bold());
        QCOMPARE(m_w->DBText1->font().pixelSize(), 16);
        QVERIFY(m_w->DBLG->rowColouring());
        QVERIFY(m_w->Datai->isHidden() && m_w->Dataf->isHidden());
        // Only visible columns are collected, in grid order, so hidden key columns do not affect
        // the comparison.
        QStringList titles;
        for (int c = 0; c < m_w->DBLG->model()->columnCount(); ++c) {
            if (!m_w->DBLG->isColumnHidden(c))
                titles << m_w->DBLG->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{"CODIGO", "NOME", "CREDENCIAL", "FONE", "EMAIL", "INICIO", "SAIDA", "RUA", "NUM",
                                      "COMPL", "BAIRRO", "CEP", "FONER", "CELULAR"}));
        // Screenshots of both pages are saved for looking at by eye; nothing compares them.
        m_w->grab().save(QStringLiteral("/tmp/wf12-func-0.png"));
        m_w->Pag_Control->setCurrentIndex(1);
        m_w->grab().save(QStringLiteral("/tmp/wf12-func-1.png"));
        // Closing keeps QFunc open for the other windows.
        m_w->close();
        QVERIFY(qfunc().isOpen());
    }

    // The duplicate question only while inserting: No keeps the employee
    // being typed, OK saves it; the list is read again on its first employee.
    void duplicateOnInsert()
    {
        openWindow();
        // The new name keeps only the first eight characters of record 3's name. Because the
        // question is still expected, the duplicate check does not need the typed name to equal a
        // stored one exactly.
        qfunc().setRecNo(3);
        const QString existente = qfunc().text(QStringLiteral("NOME"));
        const QString nome = existente.left(8) + QStringLiteral(" SEGUNDO");
        const int antes = employees();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        QVERIFY(m_w->VSaida->isVisible() && m_w->DTf->isVisible() && m_w->LSaida->isVisible());
        QVERIFY(m_w->DBEdit2->hasFocus());
        type(m_w->DBEdit2, nome);
        // Scripted answers are queued before the click that raises the question; the service
        // replays them when the question appears.
        dialogs().answerQuestion(DialogService::No);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        const auto q = dialogs().interactions(Kind::Question);
        QCOMPARE(q.size(), 1);
        QCOMPARE(q.first().text, QStringLiteral("Este Funcionário %1 já é Cadastrado Deseja Duplicar?").arg(nome));
        QCOMPARE(q.first().buttons, DialogService::No | DialogService::Ok);
        QCOMPARE(q.first().icon, DialogService::Icon::Warning);
        // Answering No leaves the confirm panel up, with the record still being edited and nothing
        // written.
        QVERIFY(m_w->Painel_Conf->isVisible());
        QCOMPARE(employees(), antes);

        dialogs().answerQuestion(DialogService::Ok);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(employees(), antes + 1);
        QVERIFY(m_w->Painel_Nav->isVisible());
        // After a save the list is read again and stands on record 1, the alphabetically first
        // employee, not on the one just added.
        QCOMPARE(qfunc().recNo(), 1);
        QCOMPARE(m_w->DBEdit2->text(), firstByName());
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(antes + 1));

        // Changing an employee never asks.
        dialogs().clear();
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        type(m_w->DBEdit4, QStringLiteral("3333-4444"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().interactions(Kind::Question).size(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT FONE FROM FISCAL WHERE NOME = %1").arg(sql::quote(firstByName()))).toString(),
                 QStringLiteral("3333-4444"));
    }

    // The leaving date: written when "Gravar Saida" is ticked, emptied when
    // it is not; a date already stored stays through an unrelated change.
    void leavingDate()
    {
        openWindow();
        const QString nome = m_w->DBEdit2->text();
        // Only the first ten characters of `SAIDA` are compared, so any time part stored with the
        // date does not matter.
        const QString onde = QStringLiteral("SELECT substr(SAIDA, 1, 10) FROM FISCAL WHERE NOME = %1").arg(sql::quote(nome));
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_w->VSaida->setChecked(true);
        m_w->DTf->setDate(QDate(2025, 1, 31));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(scalar(onde).toString(), QStringLiteral("2025-01-31"));
        // Saving re-reads the list from its first employee, so the edited employee has to be
        // located again before its controls are checked.
        QVERIFY(qfunc().locate(QStringLiteral("NOME"), nome));
        QVERIFY(m_w->DTf->isVisible() && m_w->VSaida->isChecked());
        QCOMPARE(m_w->DTf->date(), QDate(2025, 1, 31));

        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        // This edit changes only the credential. The leaving date must survive it even though
        // `VSaida` is not touched.
        type(m_w->DBEdit3, QStringLiteral("CRED-9"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(scalar(onde).toString(), QStringLiteral("2025-01-31"));

        QVERIFY(qfunc().locate(QStringLiteral("NOME"), nome));
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        m_w->VSaida->setChecked(false);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // Unticking "Gravar Saida" stores NULL, not an empty string or an old date.
        QVERIFY(scalar(onde).isNull());
        QVERIFY(qfunc().locate(QStringLiteral("NOME"), nome));
        // With no leaving date stored, the date picker, checkbox and label are all hidden in
        // browse mode.
        QVERIFY(m_w->DTf->isHidden() && m_w->VSaida->isHidden() && m_w->LSaida->isHidden());
    }

    void nameRequired()
    {
        openWindow();
        const int antes = employees();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        type(m_w->DBEdit3, QStringLiteral("CRED-1"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        // The name check runs before the duplicate check: only the message appears, no question is
        // asked, and focus goes back to the name field.
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Favor preencher o Nome do funcionário")});
        QCOMPARE(dialogs().interactions(Kind::Question).size(), 0);
        QVERIFY(m_w->Painel_Conf->isVisible());
        QVERIFY(m_w->DBEdit2->hasFocus());
        QCOMPARE(employees(), antes);
        // Closing the window drops the half-typed employee.
        m_w->close();
        // Closing the window cancels the pending insert: the dataset returns to browse and the row
        // count is unchanged.
        QCOMPARE(qfunc().state(), DatasetState::Browse);
        QCOMPARE(employees(), antes);
    }

    // "FIRST" is a marker that the test replaces at run time with the first employee's name. The
    // apostrophe row expects only the not-found message and no other error.
    void quickSearch_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("found");
        QTest::newRow("found") << "FIRST" << true;
        QTest::newRow("quote") << "D'Ávila" << false;
    }
    void quickSearch()
    {
        QFETCH(QString, answer);
        QFETCH(bool, found);
        openWindow();
        const QString nome = firstByName();
        dialogs().answerInput(answer == QLatin1String("FIRST") ? nome : answer);
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        QCOMPARE(dialogs().interactions(Kind::Input).first().text, QStringLiteral("Entre com Algum Dado do Funcionário."));
        QCOMPARE(dialogs().messages(),
                 found ? QStringList() : QStringList{QStringLiteral("Este Funcionário não foi Encontrado.")});
        if (found)
            QCOMPARE(m_w->DBEdit2->text(), nome);
        QCOMPARE(m_office->ctx().shared().Tabela_Pesquisa, QStringLiteral("Fiscal"));
        // A double click on the counter reads the whole list again.
        QTest::mouseDClick(m_w->PQuant, Qt::LeftButton);
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(employees()));
    }

    void deletionRefused()
    {
        openWindow();
        const int antes = employees();
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // The password prompt appears on confirm, so its answer is queued first. An unknown answer
        // gives the refusal message and deletes nothing.
        dialogs().answerInput(QStringLiteral("nao sei"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você não tem Autorização para REGISTROS")});
        QCOMPARE(employees(), antes);
    }

    // An employee saved here is offered by the complaints window's inspector list.
    void feedsInspectorLists()
    {
        openWindow();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        type(m_w->DBEdit2, QStringLiteral("AAAA NOVO FISCAL"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(m_w->DBEdit2->text(), QStringLiteral("AAAA NOVO FISCAL"));
        // This complaints window is built after the first save, so its inspector list already
        // holds the new name.
        TForm_Cad_Denuncia denuncias(m_office->ctx());
        QVERIFY(denuncias.DBLFiscal->findText(QStringLiteral("AAAA NOVO FISCAL")) >= 0);
        // While the complaints window is open, a new employee reaches its list too.
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        type(m_w->DBEdit2, QStringLiteral("ZZZZ OUTRO FISCAL"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QVERIFY(denuncias.DBLFiscal->findText(QStringLiteral("ZZZZ OUTRO FISCAL")) >= 0);
    }
};

QTEST_MAIN(TestFuncionarios)
#include "tst_funcionarios.moc"
