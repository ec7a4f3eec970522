// "&Fiscalizações" in the main menu opens the inspected-entities window
// modally over the main window and frees it when it closes.

#include "tests/support/OfficeFixture.h"

#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"
#include "workflows/TForm_Cad_Fiscalizada.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestFiscalizadaMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void menuOpensTheWindow()
    {
        OfficeFixture office(10, false);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ScriptedDialogService dialogs;
        Startup startup(&dialogs, office.settingsPath());
        startup.setShowSplash(false);
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        TFormPrin* prin = startup.mainWindow();
        QVERIFY(prin);
        AppContext& ctx = startup.context();
        // The active-screen marker is set by hand so the last check can show that opening and
        // closing the window restores it to `FORMPRIN`.
        ctx.shared().Tela_Ativa = QStringLiteral("FORMPRIN");

        // `QPointer` nulls itself when the widget it watches is destroyed, which is how the check
        // after `runCommand` proves the window was freed and not just hidden.
        QPointer<TForm_Cad_Fiscalizada> aberta;
        QString titulo;
        // `runCommand` does not return while the window is shown modally, so the inspection has to
        // be queued beforehand. The zero-delay timer fires inside the modal event loop, records
        // what it sees and closes the window so `runCommand` can return.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TForm_Cad_Fiscalizada*>(QApplication::activeModalWidget());
            // If no modal widget is up when the timer fires, nothing is recorded, so `titulo`
            // stays empty and the title check below fails instead of the test hanging on an
            // unclosed window.
            if (!w)
                return;
            aberta = w;
            QCOMPARE(w->parentWidget(), prin);
            QCOMPARE(ctx.window<QWidget>(QStringLiteral("TForm_Cad_Fiscalizada")), w);
            titulo = w->windowTitle();
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("Cad_Fiscal")));
        // The year comes from today's date, and there are two spaces before it. For example, in
        // 2025 the expected title is "Cadastro de Entidades Interrompidas em:  2025.".
        QCOMPARE(titulo, QStringLiteral("Cadastro de Entidades Interrompidas em:  %1.").arg(QDate::currentDate().year()));
        QVERIFY(aberta.isNull()); // freed when closed
        QVERIFY(!ctx.window<QWidget>(QStringLiteral("TForm_Cad_Fiscalizada")));
        QCOMPARE(ctx.shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
    }
};

QTEST_MAIN(TestFiscalizadaMenu)
#include "tst_fiscalizada_menu.moc"
