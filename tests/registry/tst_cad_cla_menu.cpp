// "C&landestinas" in the main menu opens the registry window modally over
// the main window, on the first case, and frees it when it closes. The
// registry's data panel carries the main window's popup PM1.

#include "tests/support/OfficeFixture.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "registry/TFrm_Cad_Cla.h"

#include "core/Colors.h"
#include "core/UFunction.h"
#include "widgets/PanelColor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestCadClaMenu : public QObject {
    Q_OBJECT

private:
    // The program started on a sample office, the registry in its menu.
    std::unique_ptr<OfficeFixture> m_office;
    // Scripted answers for the program's dialogs; init clears it so answers queued in one test
    // cannot reach the next.
    ScriptedDialogService m_dialogs;
    // Owns the started program; cleanup resets it before m_office, reversing the order init built
    // them in.
    std::unique_ptr<Startup> m_startup;

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10, false);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        m_dialogs.clear();
        // The program is built on this test's dialog service and the fixture's settings path, with
        // the splash off, and instalarCadastro runs before start.
        m_startup = std::make_unique<Startup>(&m_dialogs, m_office->settingsPath());
        m_startup->setShowSplash(false);
        instalarCadastro(*m_startup);
        m_startup->start({QStringLiteral("ulvex")});
    }

    void cleanup()
    {
        m_startup.reset();
        m_office.reset();
    }

    void menuOpensTheRegistry()
    {
        TFormPrin* prin = m_startup->mainWindow();
        QVERIFY(prin);
        AppContext& ctx = m_startup->context();
        // Set beforehand so the last checks can show that closing the registry puts this value
        // back.
        ctx.shared().Tela_Ativa = QStringLiteral("FORMPRIN");

        QString pasta;
        bool aberto = false;
        QString tela;
        // The zero-delay timer fires inside the event loop that runs while the registry is open,
        // so the lambda sees it as the active modal widget. If it finds no TFrm_Cad_Cla, it
        // returns and the captured values stay empty, so the checks after runCommand fail.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFrm_Cad_Cla*>(QApplication::activeModalWidget());
            if (!w)
                return;
            QCOMPARE(w->parentWidget(), prin);
            QCOMPARE(ctx.window<QWidget>(QStringLiteral("TFrm_Cad_Cla")), w);
            // Values are captured while the window is open and compared only after runCommand
            // returns.
            pasta = w->L_pasta->text();
            aberto = ctx.shared().Cadastro_Aberto;
            tela = ctx.shared().Tela_Ativa;
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("CadastrodeClandestinasSQL1")));
        // The first case is the row whose Contador is 1; its Pasta must be what the registry shows
        // on opening.
        QCOMPARE(pasta, m_office->scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] "
                                                     "WHERE Contador = 1")).toString());
        QVERIFY(aberto);
        QCOMPARE(tela, QStringLiteral("CadCla"));
        // Closed and freed.
        QVERIFY(!ctx.shared().Cadastro_Aberto);
        QCOMPARE(ctx.shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
        QCOMPARE(ctx.window<QWidget>(QStringLiteral("TFrm_Cad_Cla")), nullptr);
        // The data module also drops its pointer to the closed window.
        QCOMPARE(ctx.dm()->janelaCadastro(), nullptr);
    }

    // A right click on the data panel, browsing (on a field, disabled then)
    // or changing a case (on the group box), shows PM1; "Cores Painel Dados"
    // then recolours the registry's panel and stores the colour.
    void dataPanelCarriesTheMainPopup_data()
    {
        QTest::addColumn<bool>("alterando");
        QTest::newRow("browsing") << false;
        QTest::newRow("changing") << true;
    }

    void dataPanelCarriesTheMainPopup()
    {
        QFETCH(bool, alterando);
        TFormPrin* prin = m_startup->mainWindow();
        QVERIFY(prin);
        AppContext& ctx = m_startup->context();
        // The popup registered in the context under "PM1" is the main window's own menu object.
        QCOMPARE(ctx.window<QMenu>(QStringLiteral("PM1")), prin->PM1());

        // An arbitrary colour, queued below as the answer to the colour dialog.
        const QColor nova(10, 120, 200);
        bool popupVisto = false;
        QString tela;
        QColor painel;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFrm_Cad_Cla*>(QApplication::activeModalWidget());
            if (!w)
                return;
            // While browsing, E_Nome is disabled and the group box is the target only in change
            // mode, as checked on the next line.
            if (alterando)
                w->B_AltClick();
            QWidget* alvo = alterando ? static_cast<QWidget*>(w->GB_DE) : w->E_Nome;
            QVERIFY(alvo->isEnabled() == alterando);
            const QPoint pos(2, 2);
            // A synthetic mouse context-menu event at local (2,2), with its global position mapped
            // from the target.
            QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, alvo->mapToGlobal(pos));
            QApplication::sendEvent(alvo, &ev);
            // Checked while the popup is still open, then hidden so its colour action can be
            // triggered directly.
            popupVisto = QApplication::activePopupWidget() == prin->PM1();
            prin->PM1()->hide();
            // Read while the registry is open; it must then be "CadCla", not the main window's
            // value.
            tela = ctx.shared().Tela_Ativa;
            // Queued before the trigger, so the colour dialog the action opens returns nova.
            m_dialogs.answerColor(nova);
            prin->PM1()->findChild<QAction*>(QStringLiteral("AlterarCores1"))->trigger();
            painel = panelColor(w->Painel_Dados);
            // Leaves change mode without writing before the window is closed.
            if (alterando)
                w->B_CancelClick();
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("CadastrodeClandestinasSQL1")));
        QVERIFY(popupVisto);
        QCOMPARE(tela, QStringLiteral("CadCla"));
        QCOMPARE(painel, nova);
        // The colour is also stored under kChave as an integer made by colorToBgr, under the
        // registry panel's own name.
        QCOMPARE(ctx.fn().Ler_Registro_Int(QString::fromLatin1(kChave),
                                           QStringLiteral("Frm_Cad_Cla_Painel_Dados")),
                 colorToBgr(nova));
        // The main window's own panel keeps its colour.
        QVERIFY(panelColor(prin->findChild<QWidget*>(QStringLiteral("Painel_Prin"))) != nova);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestCadClaMenu)
#include "tst_cad_cla_menu.moc"
