// The main menu opens the workflow windows modally over the main window and
// frees them when they close; the employees window is created at start-up,
// hidden, and its menu command shows that same window each time.

#include "tests/support/OfficeFixture.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "workflows/TForm_Cad_Denuncia.h"
#include "workflows/TForm_Cad_Func.h"
#include "workflows/TForm_Cad_Pavd.h"
#include "workflows/TForm_Cad_Radar.h"

#include "core/Colors.h"
#include "core/UFunction.h"
#include "widgets/PanelColor.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

// Qt Test cases that start the whole application through `Startup`, with a scripted dialog service
// and the fixture's settings file. The workflow commands are installed before `start`, and no
// splash is shown. Each test then runs main-window commands by their menu item names. `modalOf`
// runs one command and, from a zero-delay timer that fires inside the modal loop the command
// starts, records the modal window's class name and its parent, then closes it. The tests check
// which windows are freed after closing and which one is kept for the whole run.
class TestWorkflowsMenu : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<OfficeFixture> m_office;
    // Declared before `m_startup`, so it is destroyed after the `Startup` that holds its address.
    ScriptedDialogService m_dialogs;
    std::unique_ptr<Startup> m_startup;

    // Runs a menu command; returns the class of the modal window it showed.
    QString modalOf(const QString& item, QWidget** shown = nullptr)
    {
        QString classe;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            // Drops the namespace, e.g. "ulvex::TForm_Cad_Pavd" becomes "TForm_Cad_Pavd".
            classe = QString::fromLatin1(w->metaObject()->className()).section(QLatin1String("::"), -1);
            if (shown)
                *shown = w;
            // The suffix makes the comparison fail with a readable value when the window is not
            // owned by the main window.
            if (w->parentWidget() != m_startup->mainWindow())
                classe += QStringLiteral(" (wrong parent)");
            w->close();
        });
        // An unknown item name gives "no command". An empty result means no modal window was
        // active when the timer fired.
        if (!m_startup->mainWindow()->runCommand(item))
            return QStringLiteral("no command");
        return classe;
    }

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }
    void init()
    {
        m_office = std::make_unique<OfficeFixture>(10, false);
        QVERIFY2(m_office->ok(), qPrintable(m_office->error()));
        m_dialogs.clear();
        m_startup = std::make_unique<Startup>(&m_dialogs, m_office->settingsPath());
        m_startup->setShowSplash(false);
        // Commands must be installed before `start` so that the main window builds its menu with
        // them.
        instalarCadastro(*m_startup);
        instalarFuncionarios(*m_startup);
        m_startup->start({QStringLiteral("ulvex")});
    }
    void cleanup()
    {
        m_startup.reset();
        m_office.reset();
    }

    void menuOpensTheWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        // The item names are the menu actions' object names, used as they stand.
        QTest::newRow("PAVDs") << "Pavd" << "TForm_Cad_Pavd";
        QTest::newRow("complaints") << "ratamentodeDenncias2" << "TForm_Cad_Denuncia";
        QTest::newRow("pending complaints") << "DennciasaReceber1" << "TForm_Cad_Radar";
    }
    void menuOpensTheWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        AppContext& ctx = m_startup->context();
        QCOMPARE(modalOf(item), window);
        // After closing, the context no longer finds the window under its class name.
        QCOMPARE(ctx.window<QWidget>(window), nullptr); // freed
        // No window in the table leaves the radar flag set after closing.
        QVERIFY(!ctx.shared().Radar_Aberto);
    }

    // The complaints window's panels carry the main window's popup, whose
    // "Cores Painel Dados" recolours its data panel and stores the colour.
    void complaintsCarryThePopup()
    {
        TFormPrin* prin = m_startup->mainWindow();
        AppContext& ctx = m_startup->context();
        const QColor nova(200, 120, 40);
        bool popup = false;
        QColor painel;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TForm_Cad_Denuncia*>(QApplication::activeModalWidget());
            if (!w)
                return;
            // The modal window must be active for the context menu event to open a popup over it.
            QApplication::setActiveWindow(w);
            const QPoint pos(4, 4);
            // A mouse-style context menu request at (4, 4) inside the navigation group box, with
            // its global position mapped from there.
            QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, w->GB_Nav->mapToGlobal(pos));
            QApplication::sendEvent(w->GB_Nav, &ev);
            popup = QApplication::activePopupWidget() == prin->PM1();
            // The popup is hidden before the action runs, so the colour dialog does not open under
            // an open popup.
            prin->PM1()->hide();
            // The colour answer is queued before the action that asks for it.
            m_dialogs.answerColor(nova);
            prin->PM1()->findChild<QAction*>(QStringLiteral("AlterarCores1"))->trigger();
            painel = panelColor(w->Painel_Dados);
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("ratamentodeDenncias2")));
        QVERIFY(popup);
        QCOMPARE(painel, nova);
        // The colour is stored under the complaints window's own key, as a BGR integer.
        QCOMPARE(ctx.fn().Ler_Registro_Int(QString::fromLatin1(kChave), QStringLiteral("Form_Cad_Denuncia_Painel_Dados")),
                 colorToBgr(nova));
    }

    void employeesWindowLivesForTheRun()
    {
        AppContext& ctx = m_startup->context();
        TForm_Cad_Func* func = ctx.window<TForm_Cad_Func>();
        QVERIFY(func);
        // The employees window already exists, hidden and owned by the main window, before any
        // command runs.
        QVERIFY(!func->isVisible());
        QCOMPARE(func->parentWidget(), m_startup->mainWindow());
        // Run twice to show that the same instance is shown again rather than rebuilt.
        for (int vez = 0; vez < 2; ++vez) {
            QWidget* shown = nullptr;
            QCOMPARE(modalOf(QStringLiteral("Funcionrios1"), &shown), QStringLiteral("TForm_Cad_Func"));
            QCOMPARE(shown, func);
            QCOMPARE(ctx.window<TForm_Cad_Func>(), func);
            // Closing only hides it, and the context still returns the same object.
            QVERIFY(!func->isVisible());
        }
        QVERIFY(ctx.dm()->QFunc->isOpen());
    }
};

QTEST_MAIN(TestWorkflowsMenu)
#include "tst_workflows_menu.moc"
