// The automatic backup at start, through the main window: it runs in the
// background, shows its progress in the status bar, and says a failure once.

#include "app/program/Program.h"
#include "app/shell/TFormPrin.h"
#include "core/UFunction.h"
#include "data/backup/Backup.h"
#include "data/core/Office.h"
#include "tests/support/OfficeFixture.h"

#include <QDir>
#include <QTest>

using namespace ulvex;

class TestAutoBackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::quietOffscreen(); }
    void takenInTheBackgroundWhenDue();
    void failureSaidOnce();
};

void TestAutoBackup::takenInTheBackgroundWhenDue()
{
    test::OfficeFixture office(20);
    QVERIFY(office.ok());
    AppContext& ctx = office.ctx();
    const QString users = office.path("usuarios.db");
    {
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        QVERIFY(sql::Database::open(users, o, &s));
    }
    const QString folder = office.path("copias");
    // Both settings go under kChave: BackupPasta picks the folder for copies, CUser names the
    // users database to copy.
    QVERIFY(ctx.fn().Grava_Registro(QString::fromLatin1(kChave), "BackupPasta", folder, -1));
    QVERIFY(ctx.fn().Grava_Registro(QString::fromLatin1(kChave), "CUser", users, -1));
    TFormPrin prin(ctx);
    startAutoBackup(prin);
    // Read straight after startAutoBackup returns, so a status already reading "Cópia:" shows the
    // copy runs while the window goes on.
    QVERIFY(prin.statusText(3).startsWith(QStringLiteral("Cópia:"))); // started, not waited for
    QTRY_COMPARE_WITH_TIMEOUT(prin.statusText(3), QStringLiteral("Cópia feita"), 60000);
    QCOMPARE(backup::list(folder).size(), 1);
    QVERIFY(backup::list(folder).first().sound);
    QVERIFY(office.dialogs().messages().isEmpty());

    // Not due again the same day.
    TFormPrin again(ctx);
    // A second window over the same settings finds today's copy in the folder and starts nothing,
    // so status field 3 stays empty.
    startAutoBackup(again);
    QCOMPARE(again.statusText(3), QString());
}

void TestAutoBackup::failureSaidOnce()
{
    test::OfficeFixture office(5);
    QVERIFY(office.ok());
    AppContext& ctx = office.ctx();
    QVERIFY(ctx.fn().Grava_Registro(QString::fromLatin1(kChave), "BackupPasta", office.path("copias"), -1));
    // CUser names a file that is never created, so the backup fails and its message must carry
    // "não existe".
    QVERIFY(ctx.fn().Grava_Registro(QString::fromLatin1(kChave), "CUser", office.path("nao-existe.db"), -1));
    TFormPrin prin(ctx);
    startAutoBackup(prin);
    QTRY_COMPARE_WITH_TIMEOUT(prin.statusText(3), QStringLiteral("Cópia falhou"), 60000);
    // Exactly one dialog message, even though the status bar also shows the failure.
    QCOMPARE(office.dialogs().messages().size(), 1);
    QVERIFY(office.dialogs().messages().first().startsWith(QStringLiteral("A cópia de segurança automática falhou:")));
    QVERIFY(office.dialogs().messages().first().contains(QStringLiteral("não existe")));
}

QTEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
