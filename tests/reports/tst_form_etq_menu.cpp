// "Etiqueta para Pastas" in the main menu opens the label window modally
// over the main window and frees it when it closes; its data and options
// panels carry the main window's popup PM1.

#include "tests/support/OfficeFixture.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "reports/labelwindow/TForm_Etq.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestFormEtqMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void menuOpensTheLabelWindow()
    {
        OfficeFixture office(5, false);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ScriptedDialogService dialogs;
        Startup startup(&dialogs, office.settingsPath());
        startup.setShowSplash(false);
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        TFormPrin* prin = startup.mainWindow();
        QVERIFY(prin);
        AppContext& ctx = startup.context();
        // Set before the command so that the last checks can show the label window put the main
        // window's screen name back when it closed.
        ctx.shared().Tela_Ativa = QStringLiteral("FORMPRIN");

        QString tela;
        bool popup = false;
        // A zero timer fires only once an event loop runs, so it is meant to fire inside the label
        // window's modal loop that runCommand starts; if no TForm_Etq is then the active modal
        // widget, the lambda returns without closing anything and the checks after runCommand
        // fail.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TForm_Etq*>(QApplication::activeModalWidget());
            if (!w)
                return;
            QCOMPARE(w->parentWidget(), prin);
            QCOMPARE(ctx.window<QWidget>(QStringLiteral("TForm_Etq")), w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Read while the window is still open, since closing it restores the main window's
            // screen name.
            tela = ctx.shared().Tela_Ativa;
            popup = w->Painel_Dados->contextMenuPolicy() == Qt::CustomContextMenu
                    && w->Painel_Opcoes->contextMenuPolicy() == Qt::CustomContextMenu;
            // Closing ends the modal loop, which lets runCommand return to the checks below.
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("ImpressodeEtiquetaparaPastas1")));
        QCOMPARE(tela, QStringLiteral("FRM_ETQ"));
        QVERIFY(popup);
        QCOMPARE(ctx.shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
        // A null registry entry after closing shows the window was freed, not only hidden.
        QCOMPARE(ctx.window<QWidget>(QStringLiteral("TForm_Etq")), nullptr);
    }
};

QTEST_MAIN(TestFormEtqMenu)
#include "tst_form_etq_menu.moc"
