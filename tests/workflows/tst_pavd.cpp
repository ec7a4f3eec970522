// The PAVD requests window: showing, a new request confirmed, the deletion
// password and its refusal text, sorting after a quick search, and the search
// window opened on every click.

#include "tests/support/OfficeFixture.h"

#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "search/TFrmLoc.h"
#include "workflows/TForm_Cad_Pavd.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using Kind = ScriptedDialogService::Kind;

// Like the employees test, each test function gets a new office fixture and window from `init`,
// and `cleanup` tears them down.
class TestPavd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    std::unique_ptr<TForm_Cad_Pavd> m_w;

    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    Dataset& ds() { return *m_office->dm().DsPavd; }
    // The table name contains a space, so it is bracketed in the SQL.
    int requests() { return m_office->scalar(QStringLiteral("SELECT Count(*) FROM [Controle PAVDs_RD]")).toInt(); }

    void openWindow()
    {
        m_w = std::make_unique<TForm_Cad_Pavd>(m_office->ctx());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        dialogs().clear();
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        QVERIFY(requests() > 3);
    }
    void cleanup()
    {
        m_w.reset();
        m_office.reset();
        // The search opener is a static hook. Resetting it keeps the recorder installed by
        // `filterOpensEveryTime` from reaching later tests.
        RecordWindow::setSearchOpener({});
    }

    void shown()
    {
        openWindow();
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Cadastro e Controle de PAVDs."));
        QCOMPARE(m_w->GB_Dados->title(), QStringLiteral("Dados da Entidade."));
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(requests()));
        // The bound date editor stays hidden. The date is shown and edited through the `Data`
        // picker, which must match the dataset's request date.
        QVERIFY(m_w->DBEditData->isHidden());
        QCOMPARE(m_w->Data->date(), ds().value(QStringLiteral("DATA SOLICITAÇÃO")).toDate());
        QVERIFY(m_w->DBLG->rowColouring());
        // The open window registers itself in the context under its class name.
        QCOMPARE(m_office->ctx().window<QWidget>(QStringLiteral("TForm_Cad_Pavd")), m_w.get());
        m_w->grab().save(QStringLiteral("/tmp/wf12-pavd-0.png"));
        m_w->Pag_Control->setCurrentIndex(1);
        m_w->grab().save(QStringLiteral("/tmp/wf12-pavd-1.png"));
    }

    // A new request is saved on confirmation, with the picker's date, and the
    // window returns to browse mode.
    void newRequestConfirmed()
    {
        openWindow();
        const int antes = requests();
        QTest::mouseClick(m_w->B_Ins, Qt::LeftButton);
        QVERIFY(m_w->Data->hasFocus());
        m_w->Data->setDate(QDate(2025, 6, 30));
        QTest::keyClicks(m_w->DBEdit2, "RADIO TESTE");
        QTest::keyClicks(m_w->DBEdit8, "PAVD 099/2025");
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList());
        QVERIFY(m_w->Painel_Nav->isVisible());
        QVERIFY(!m_w->GB_Dados->isEnabled());
        QCOMPARE(requests(), antes + 1);
        // The `sqlite3` helper returns a row as its columns joined by '|', and the date part is
        // cut to ten characters.
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT substr([DATA SOLICITAÇÃO], 1, 10), PAVD FROM [Controle PAVDs_RD] "
                                                  "WHERE [NOME DA ENTIDADE] = 'RADIO TESTE'")),
                 QStringLiteral("2025-06-30|PAVD 099/2025"));
    }

    // One row gives a password the window refuses and the other the one it accepts. Only the
    // refusal shows a message.
    void deletion_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("wrong") << "KT47PX" << false;
        QTest::newRow("right") << "KT47PW" << true;
    }
    void deletion()
    {
        QFETCH(QString, password);
        QFETCH(bool, deleted);
        openWindow();
        const int antes = requests();
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        dialogs().answerInput(password);
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), deleted ? QStringList()
                                               : QStringList{QStringLiteral("Você não tem Autorização para Deletar REGISTROS")});
        QCOMPARE(requests(), deleted ? antes - 1 : antes);
    }

    // A sort after a quick search sorts the whole table; the search keeps its query.
    void sortAfterQuickSearch()
    {
        openWindow();
        const QString pavd = ds().text(QStringLiteral("PAVD"));
        dialogs().answerInput(pavd);
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        QCOMPARE(dialogs().interactions(Kind::Input).first().text, QStringLiteral("Entre com Algum Dado da Rádio."));
        // The quick search narrows the dataset below the table count. Its query is kept in
        // `sqlFiltro`, but `filtroAtivo` stays false because it is not the search-window filter.
        QVERIFY(ds().recordCount() < requests());
        QCOMPARE(m_w->sqlFiltro, ds().commandText());
        QVERIFY(!m_w->filtroAtivo);
        // A title click rebuilds the command over the whole table, ordered by that column, so the
        // row count returns to the full table.
        m_w->DBLGTitleClick(QStringLiteral("NOME DA ENTIDADE"));
        QCOMPARE(ds().commandText(), QStringLiteral("select * from [CONTROLE PAVDs_RD] order by [NOME DA ENTIDADE]"));
        QCOMPARE(ds().recordCount(), qint64(requests()));
    }

    // The search window in mode "PAVD": a SICAP number filters the list.
    void filterBySicap()
    {
        // Installing the real search window makes the filter button open it modally, hence the
        // queued timer below.
        TFrmLoc::instalar();
        openWindow();
        ds().setRecNo(3);
        const QString sicap = ds().text(QStringLiteral("N SICAP"));
        QString titulo;
        QTimer::singleShot(0, [&] {
            auto* loc = qobject_cast<TFrmLoc*>(QApplication::activeModalWidget());
            if (!loc)
                return;
            titulo = loc->windowTitle();
            // The first criterion is ticked, and its edit gets record 3's SICAP number. The window
            // is closed if the search leaves it open, so the click can return.
            loc->CB1->setChecked(true);
            loc->edit(1)->setText(sicap);
            loc->btnLocClick();
            if (loc->isVisible())
                loc->close();
        });
        QTest::mouseClick(m_w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Filtrar Controle de PAVDs"));
        QVERIFY(m_w->filtroAtivo);
        // The filter yields exactly one row, so the SICAP number of record 3 must be unique in the
        // fixture.
        QCOMPARE(ds().recordCount(), 1);
        QCOMPARE(ds().text(QStringLiteral("N SICAP")), sicap);
    }

    // The search window opens on every click, in mode "PAVD".
    void filterOpensEveryTime()
    {
        QStringList modos;
        // The opener is replaced by a recorder, so no window opens and each click returns at once
        // with its mode logged.
        RecordWindow::setSearchOpener([&](RecordWindow&, const QString& modo) { modos << modo; });
        openWindow();
        QTest::mouseClick(m_w->BtnFiltrar, Qt::LeftButton);
        QTest::mouseClick(m_w->BtnFiltrar, Qt::LeftButton);
        QCOMPARE(modos, (QStringList{"PAVD", "PAVD"}));
        QCOMPARE(m_office->ctx().shared().Tabela_Pesquisa, QStringLiteral("Controle PAVDs_RD"));
    }
};

QTEST_MAIN(TestPavd)
#include "tst_pavd.moc"
