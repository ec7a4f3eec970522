// The data module and the registry's commands in the program's entry
// sequence: the connection at start and its failure path, the cities command
// and the folder-cover lookup.

#include "tests/support/OfficeFixture.h"

#include "core/SettingsStore.h"
#include "core/UFunction.h"
#include "app/program/Program.h"
#include "app/shell/Startup.h"
#include "app/shell/TFormPrin.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace ulvex;
using ulvex::test::OfficeFixture;

class TestPartida : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ulvex::test::quietOffscreen(); }

    void startConnectsTheDataModule()
    {
        // The fixture's settings path is handed to Startup, so the program reads its connection
        // from the files this fixture prepared.
        OfficeFixture office(10, false);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ScriptedDialogService dialogs;
        Startup startup(&dialogs, office.settingsPath());
        startup.setShowSplash(false);
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        // Any message shown while starting counts as a failure, and the messages are joined with
        // '|' so that all of them appear in the failure text.
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(QLatin1Char('|'))));
        TDM1* dm = startup.context().dm();
        QVERIFY(dm);
        QVERIFY(dm->conectado());
        QVERIFY(dm->QCid->isOpen());
        // The data module has to belong to the object that Startup reports as its owner, and not
        // just exist somewhere.
        QCOMPARE(dm->parent(), startup.dataModuleOwner());
        TFormPrin* prin = startup.mainWindow();
        QVERIFY(prin);

        // "C&idades" opens the cities window modally over the main window.
        QString shown;
        // runCommand shows the window modally and blocks until it closes, so the checks are queued
        // on a zero timer. They run inside that modal loop, record the class name and close the
        // window, which lets runCommand return.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) {
                shown = QString::fromLatin1(modal->metaObject()->className());
                QCOMPARE(startup.context().window<QWidget>(QStringLiteral("TFrm_Cad_Cid")), modal);
                QCOMPARE(modal->parentWidget(), prin);
                modal->close();
            }
        });
        QVERIFY(prin->runCommand(QStringLiteral("Cidades1")));
        QCOMPARE(shown, QStringLiteral("ulvex::TFrm_Cad_Cid"));
        // Once the window is closed, the context no longer reports a window under that name.
        QCOMPARE(startup.context().window<QWidget>(QStringLiteral("TFrm_Cad_Cid")), nullptr);

        // "Capas de Pastas" finds the folder and leaves the action query on it.
        const QVariant contador = office.scalar(QStringLiteral(
            "SELECT Contador FROM [Cadastro de Clandestinas] WHERE Pasta = '3/2004'"));
        // The test uses folder "3/2004" when the table has a row for it. Otherwise it takes the
        // first Pasta the query returns, so the check works with whatever rows the fixture holds.
        const QString pasta = contador.isValid()
                                  ? QStringLiteral("3/2004")
                                  : office.scalar(QStringLiteral("SELECT Pasta FROM [Cadastro de Clandestinas]")).toString();
        // The queued answer is what the command's input prompt receives.
        dialogs.answerInput(pasta);
        QVERIFY(prin->runCommand(QStringLiteral("CapasdePastas1")));
        QVERIFY(dialogs.messages().isEmpty());
        QVERIFY(dm->QAcao->isOpen());
        QCOMPARE(dm->QAcao->text(QStringLiteral("Pasta")), pasta);
        // A number that matches no folder leaves the query empty (an empty cover).
        dialogs.answerInput(QStringLiteral("999/1900"));
        QVERIFY(prin->runCommand(QStringLiteral("CapasdePastas1")));
        QVERIFY(dm->QAcao->isEmpty());
        QVERIFY(dialogs.messages().isEmpty());
    }

    void failedConnectionRunsTheConfiguration()
    {
        OfficeFixture office(0, false);
        QVERIFY2(office.ok(), qPrintable(office.error()));
        {
            SettingsStore store(office.settingsPath());
            // The setting "Banco" is pointed at a file that is never created, so the first
            // connection attempt at start fails.
            QVERIFY(store.writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"),
                                    office.path(QStringLiteral("sumiu.db"))));
        }
        ScriptedDialogService dialogs;
        Startup startup(&dialogs, office.settingsPath());
        startup.setShowSplash(false);
        int configured = 0;
        // The hook counts its calls and repoints "Banco" at the real file, which lets the next
        // attempt connect.
        startup.hooks().configure = [&](AppContext& ctx, QWidget*) {
            ++configured;
            // The user points the settings at the real file.
            ctx.store().writeText(QString::fromLatin1(kChave), QStringLiteral("Banco"), office.mainPath());
        };
        instalarCadastro(startup);
        startup.start({QStringLiteral("ulvex")});
        // A single configuration round is enough: the connection after it succeeds and start goes
        // on to the main window.
        QCOMPARE(configured, 1);
        // Both messages are expected, in this order and with no others.
        QCOMPARE(dialogs.messages(), (QStringList{QStringLiteral("Este Banco não existe ou não está disponível."),
                                                  QStringLiteral("Erro ao Atualizar Dados:")}));
        QVERIFY(startup.context().dm()->conectado());
        QVERIFY(startup.context().dm()->QCid->isOpen());
        QVERIFY(startup.mainWindow());
    }
};

QTEST_MAIN(TestPartida)
#include "tst_partida.moc"
