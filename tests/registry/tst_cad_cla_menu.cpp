// "C&landestinas" in the main menu opens the registry window modally over
// the main window, on the first case, and frees it when it closes.

#include "tests/datamodule/OfficeFixture.h"

#include "registry/Instalacao.h"
#include "registry/TFrm_Cad_Cla.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestCadClaMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void menuOpensTheRegistry()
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
        ctx.shared().Tela_Ativa = QStringLiteral("FORMPRIN");

        QString pasta;
        bool aberto = false;
        QString tela;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<TFrm_Cad_Cla*>(QApplication::activeModalWidget());
            if (!w)
                return;
            QCOMPARE(w->parentWidget(), prin);
            QCOMPARE(ctx.window<QWidget>(QStringLiteral("TFrm_Cad_Cla")), w);
            pasta = w->L_pasta->text();
            aberto = ctx.shared().Cadastro_Aberto;
            tela = ctx.shared().Tela_Ativa;
            w->close();
        });
        QVERIFY(prin->runCommand(QStringLiteral("CadastrodeClandestinasSQL1")));
        QCOMPARE(pasta, office.scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas] "
                                                     "WHERE Contador = 1")).toString());
        QVERIFY(aberto);
        QCOMPARE(tela, QStringLiteral("CadCla"));
        // Closed and freed.
        QVERIFY(!ctx.shared().Cadastro_Aberto);
        QCOMPARE(ctx.shared().Tela_Ativa, QStringLiteral("FORMPRIN"));
        QCOMPARE(ctx.window<QWidget>(QStringLiteral("TFrm_Cad_Cla")), nullptr);
        QCOMPARE(ctx.dm()->janelaCadastro(), nullptr);
    }
};

QTEST_MAIN(TestCadClaMenu)
#include "tst_cad_cla_menu.moc"
