// The pending central complaints window: showing, `Radar_Aberto`, the
// hand-over of a pending complaint to the complaints window (found and not
// found), the colour command, memos, sorting and the deletion password.

#include "tests/support/OfficeFixture.h"

#include "core/Colors.h"
#include "core/UFunction.h"
#include "data/module/TDM1.h"
#include "dataui/dataaware/DBControls.h"
#include "dataui/dataaware/DBGrid.h"
#include "widgets/PanelColor.h"
#include "workflows/TForm_Cad_Denuncia.h"
#include "workflows/TForm_Cad_Radar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;
using Kind = ScriptedDialogService::Kind;

// Qt Test cases that drive the pending complaints window `TForm_Cad_Radar` against a fixture
// database built fresh in `init` and torn down in `cleanup`. Each test opens the window through
// `openWindow`, then acts on it with clicks, triggered actions and answers queued on the scripted
// dialog service. A modal window opened by a click is checked from a zero-delay timer callback:
// the callback runs inside the modal loop, copies what it sees into captured locals and closes the
// window so the click can return. Row counts are read straight from the tables with SQL, so each
// check compares the window's dataset against the stored data.
class TestRadar : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    std::unique_ptr<TForm_Cad_Radar> m_w;

    ScriptedDialogService& dialogs() { return m_office->dialogs(); }
    Dataset& ds() { return *m_office->dm().DsRadar; }
    AppContext& ctx() { return m_office->ctx(); }
    // Counts every row of the pending table with SQL. The result does not depend on any search or
    // filter applied to the window's dataset.
    int pending() { return m_office->scalar(QStringLiteral("SELECT Count(*) FROM Denúncias_Radar_Pendentes")).toInt(); }
    int complaints() { return m_office->scalar(QStringLiteral("SELECT Count(*) FROM DENÚNCIAS")).toInt(); }

    // The window is made active and waited for so that key clicks and focus checks reach it on the
    // offscreen platform.
    void openWindow()
    {
        m_w = std::make_unique<TForm_Cad_Radar>(ctx());
        m_w->show();
        QApplication::setActiveWindow(m_w.get());
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Cleared after showing, so later checks see only the messages raised by the action under
        // test.
        dialogs().clear();
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        // Several rows are needed: `handOver` moves to row 2, and `sorting` needs a search that
        // leaves fewer rows than the table holds.
        QVERIFY(pending() > 3);
    }
    void cleanup()
    {
        // The window goes first because it was built on the context that the fixture owns.
        m_w.reset();
        m_office.reset();
    }

    void shown()
    {
        // `Radar_Aberto` follows the window's life: false before it exists, true while it is
        // shown, and false again once it is destroyed.
        QVERIFY(!ctx().shared().Radar_Aberto);
        openWindow();
        QVERIFY(ctx().shared().Radar_Aberto);
        QCOMPARE(m_w->windowTitle(), QStringLiteral("Cadastro de Denúncias Pendentes no Radar."));
        QCOMPARE(m_w->GB_Dados->title(), QStringLiteral("GB_Dados"));
        // The position label counts from 1 over all pending rows, e.g. "1 de 12" with twelve rows.
        QCOMPARE(m_w->LReg->text(), QStringLiteral("1 de %1").arg(pending()));
        QCOMPARE(m_w->PQuant->objectName(), QStringLiteral("Panel2"));
        QCOMPARE(m_w->DBLG->objectName(), QStringLiteral("DBGRadar"));
        QVERIFY(m_w->DBLG->rowColouring());
        // Navigation order.
        const QList<QWidget*> ordem{m_w->PQuant, m_w->SP_F,   m_w->SP_P,       m_w->SP_N,  m_w->SP_L,
                                    m_w->B_Ins,  m_w->B_Alt,  m_w->B_Loc,      m_w->BtnExp, m_w->BtnFiltrar,
                                    m_w->B_Del,  m_w->BRefreh, m_w->BitBtn1,   m_w->B_sai};
        // Each control must sit strictly to the right of the one before it. On failure, the
        // message names the first control that is out of place.
        for (int i = 1; i < ordem.size(); ++i)
            QVERIFY2(ordem[i - 1]->x() < ordem[i]->x(), qPrintable(ordem[i]->objectName()));
        QCOMPARE(m_w->BtnExp->text(), QStringLiteral("Rece&ber"));
        QCOMPARE(m_w->BRefreh->text(), QStringLiteral("&Refreh"));
        // One field per column, the frequency and folder with their own captions.
        QCOMPARE(m_w->campos.size() + 2, ds().fieldCount());
        QStringList rotulos;
        for (QLabel* l : m_w->GB_Dados->findChildren<QLabel*>())
            rotulos << l->text();
        QVERIFY(rotulos.contains(QStringLiteral("Freqüência do Reclamado")));
        QVERIFY(rotulos.contains(QStringLiteral("Pasta ULVEX")));
        // The editor shows the current record, which is the first row just after opening.
        QCOMPARE(m_w->campos.value(QStringLiteral("Número da Denúncia"))->text(),
                 ds().text(QStringLiteral("Número da Denúncia")));
        m_w->grab().save(QStringLiteral("/tmp/wf12-radar-0.png"));
        // Switches to the second page so that the next grab captures it.
        m_w->Pag_Control->setCurrentIndex(1);
        m_w->grab().save(QStringLiteral("/tmp/wf12-radar-1.png"));
        m_w.reset();
        QVERIFY(!ctx().shared().Radar_Aberto);
    }

    // "Rece&ber" and "&Refreh": the number goes to the clipboard, the
    // complaints window opens on the imported complaint (its own showing
    // skipped), and confirming there marks the pending row.
    void handOver_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Receber") << "BtnExp";
        QTest::newRow("Refreh") << "BRefreh";
    }
    void handOver()
    {
        QFETCH(QString, button);
        openWindow();
        // The test works on a row other than the first, so the final check that the row did not
        // move has meaning.
        ds().setRecNo(2);
        const QString numero = ds().text(QStringLiteral("Número da Denúncia"));
        const QString nome = ds().text(QStringLiteral("Nome do Reclamado"));
        const int antes = complaints();
        bool visto = false;
        // If no complaints window is modal when this fires, `visto` stays false and the check
        // after the click fails.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TForm_Cad_Denuncia*>(QApplication::activeModalWidget());
            if (!w)
                return;
            visto = true;
            // A failing check in here only leaves the lambda, but the test is still recorded as
            // failed.
            QVERIFY(ctx().shared().Radar_Aberto);
            QCOMPARE(w->parentWidget(), m_w.get());
            QVERIFY(w->Painel_Conf->isVisible());
            // The imported complaint arrives as an unsaved insert with the number and name already
            // filled in.
            QCOMPARE(w->dataset()->state(), DatasetState::Insert);
            QCOMPARE(w->DBEDenuncia->text(), numero);
            QCOMPARE(w->DBENome->text(), nome);
            w->grab().save(QStringLiteral("/tmp/wf12-radar-denuncia.png"));
            // Confirming saves the insert. `close` then ends the modal loop so the click below
            // returns.
            QTest::mouseClick(w->B_Conf, Qt::LeftButton);
            w->close();
        });
        // The button is found by the object name from the data row.
        QTest::mouseClick(m_w->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(visto);
        QCOMPARE(QGuiApplication::clipboard()->text(), numero);
        QVERIFY(ctx().shared().Radar_Aberto);
        // Exactly one complaint row was added, and it is read back by its number.
        QCOMPARE(complaints(), antes + 1);
        QCOMPARE(m_office->sqlite3(QStringLiteral("SELECT NOME FROM DENÚNCIAS WHERE ID = '%1'").arg(numero)), nome);
        // The list shows the mark, still on the same row.
        QCOMPARE(ds().text(QStringLiteral("Número da Denúncia")), numero);
        // The pending row now carries the received mark in its status field.
        QCOMPARE(ds().text(QStringLiteral("Status no Focus")), TForm_Cad_Denuncia::marcaRecebida());
    }

    // A number the import does not find: its message, then the complaints
    // window without a new row.
    void handOverNotFound()
    {
        // This row has no complaint number, so the import has nothing to find.
        QVERIFY(m_office->db().execute(QStringLiteral("INSERT INTO Denúncias_Radar_Pendentes ([Nome do Reclamado]) "
                                                      "VALUES ('SEM NUMERO')")));
        openWindow();
        QVERIFY(ds().locate(QStringLiteral("Nome do Reclamado"), QStringLiteral("SEM NUMERO")));
        QString estado;
        QStringList mensagens;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TForm_Cad_Denuncia*>(QApplication::activeModalWidget());
            if (!w)
                return;
            // The messages are read while the complaints window is up, which shows that the
            // not-found message came before it opened.
            mensagens = dialogs().messages();
            // Any state other than Browse is recorded as "edit".
            estado = w->dataset()->state() == DatasetState::Browse ? QStringLiteral("browse") : QStringLiteral("edit");
            w->close();
        });
        QTest::mouseClick(m_w->BtnExp, Qt::LeftButton);
        QCOMPARE(mensagens, QStringList{QStringLiteral("Esta Denúncia não foi Encontrada.")});
        QCOMPARE(estado, QStringLiteral("browse"));
    }

    // "Alterar Cor": cancelled changes nothing; a colour is stored and shows
    // when the window opens again.
    void colour()
    {
        const QString setting = QStringLiteral("Frm_Cad_Radar_Painel_Dados");
        openWindow();
        const QColor antes = panelColor(m_w->Painel_Dados);
        // The stored value before the cancelled attempt. It must stay the same afterwards.
        const int guardada = ctx().fn().Ler_Registro_Int(QString::fromLatin1(kChave), setting);
        // `std::nullopt` is the answer of a cancelled colour dialog.
        dialogs().answerColor(std::nullopt);
        m_w->AlterarCor1->trigger();
        QCOMPARE(panelColor(m_w->Painel_Dados), antes);
        QCOMPARE(ctx().fn().Ler_Registro_Int(QString::fromLatin1(kChave), setting), guardada);

        const QColor nova(30, 140, 90);
        dialogs().answerColor(nova);
        m_w->AlterarCor1->trigger();
        // A successful colour change raises no message.
        QCOMPARE(dialogs().messages(), QStringList());
        QCOMPARE(panelColor(m_w->Painel_Dados), nova);
        // The setting holds the colour as the integer that `colorToBgr` gives.
        QCOMPARE(ctx().fn().Ler_Registro_Int(QString::fromLatin1(kChave), setting), colorToBgr(nova));
        m_w->close();
        // Reopening reads the stored setting again, so the new colour must reappear.
        openWindow();
        QCOMPARE(panelColor(m_w->Painel_Dados), nova);
        // The popup carries the command on the panels.
        QCOMPARE(m_w->GB_Dados->contextMenuPolicy(), Qt::CustomContextMenu);
        QCOMPARE(m_w->ObsMenu->actions().size(), 5);
    }

    // Enter in either memo breaks the line.
    void enterInMemos()
    {
        openWindow();
        // Editing mode first, so the memos accept typed text.
        QTest::mouseClick(m_w->B_Alt, Qt::LeftButton);
        for (QWidget* memo : {static_cast<QWidget*>(m_w->Obs1), static_cast<QWidget*>(m_w->Obs2)}) {
            memo->setFocus();
            // Focus arrives through events, so the check retries until it holds.
            QTRY_VERIFY(memo->hasFocus());
            auto* m = static_cast<DBMemo*>(memo);
            m->setPlainText(QStringLiteral("a"));
            // The cursor goes to the end so that the break falls after "a".
            m->moveCursor(QTextCursor::End);
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, "b");
            QCOMPARE(m->toPlainText(), QStringLiteral("a\nb"));
            // Return inserted a line break and did not move focus to another control.
            QVERIFY(memo->hasFocus());
        }
        QTest::mouseClick(m_w->B_Cancel, Qt::LeftButton);
    }

    // Sorting always reads the whole table, even after a quick search.
    void sorting()
    {
        openWindow();
        // The search is answered with the current row's number, which narrows the dataset.
        dialogs().answerInput(ds().text(QStringLiteral("Número da Denúncia")));
        QTest::mouseClick(m_w->B_Loc, Qt::LeftButton);
        QVERIFY(ds().recordCount() < pending());
        m_w->DBLGTitleClick(QStringLiteral("Motivo"));
        // The sort query has no condition, so the search filter is dropped and every row comes
        // back.
        QCOMPARE(ds().commandText(), QStringLiteral("select * from [Denúncias_Radar_Pendentes] order by [Motivo]"));
        QCOMPARE(ds().recordCount(), qint64(pending()));
    }

    void deletionRefused()
    {
        openWindow();
        const int antes = pending();
        QTest::mouseClick(m_w->B_Del, Qt::LeftButton);
        // The wrong password is queued before confirming, so the delete prompt receives it.
        dialogs().answerInput(QStringLiteral("errada"));
        QTest::mouseClick(m_w->B_Conf, Qt::LeftButton);
        QCOMPARE(dialogs().messages(), QStringList{QStringLiteral("Você não tem Autorização para REGISTROS")});
        // A refused deletion leaves the pending table untouched.
        QCOMPARE(pending(), antes);
    }
};

QTEST_MAIN(TestRadar)
#include "tst_radar.moc"
