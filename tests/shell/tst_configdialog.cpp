// The configuration dialog: changed marks, button states, what "OK" stores
// and what "&Aplicar" applies (both databases reconnected, log folder made).

#include "ShellFixture.h"

#include "access/core/UserControl.h"
#include "app/program/Program.h"
#include "app/shell/TFormPrin.h"
#include "app/shell/TFrm_Config.h"
#include "core/Config.h"
#include "data/core/Office.h"
#include "registry/TFrm_Cad_Cla.h"
#include "tests/support/OfficeFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace ulvex;

namespace {

QLineEdit* edit(QWidget* w, const char* name)
{
    // findChild searches every descendant for that object name and returns null when none of that
    // type matches.
    return w->findChild<QLineEdit*>(QString::fromLatin1(name));
}
QPushButton* button(QWidget* w, const char* name)
{
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Types a text into an edit and leaves it, as the user would.
void typeAndLeave(QLineEdit* e, const QString& text)
{
    e->setFocus();
    // Selecting everything first makes the typed text replace the current contents instead of
    // adding to them.
    e->selectAll();
    // keyClicks with an empty string would type nothing and leave the old text selected, so Delete
    // is pressed to clear it.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
    // The dialog sets its change marks on editingFinished (a plain setText leaves no mark), so the
    // signal is emitted directly rather than waiting for focus to move.
    emit e->editingFinished();
}

} // namespace

class TestConfigDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::quietOffscreen(); }
    void opensWithTheStoredValues();
    void marksAndStoredValues_data();
    void marksAndStoredValues();
    void browseButtons_data();
    void browseButtons();
    void bancoAlsoStoresTheLog();
    void applyOntoSecondOffice();
    void logFolderThatCannotBeCreatedStopsTheSteps();
    void closeUsersDatabaseLeavesNoDanglingConnection();
    void render();
};

void TestConfigDialog::opensWithTheStoredValues()
{
    testing::ShellFixture f;
    f.text("Banco", "/dados/ulvex.db");
    f.text("Log", "/dados/log/");
    f.integer("DM_Mostra_SQL", 1);
    f.integer("DM_Grava_Arq_SQL", 0);
    f.text("PesquisaExata", "1");
    // Carrega_Config loads the stored settings into the context, which is where the dialog reads
    // its initial values.
    QVERIFY(Carrega_Config(*f.ctx));
    TFrm_Config d(*f.ctx);
    d.show();
    QCOMPARE(edit(&d, "E_Banco")->text(), QStringLiteral("/dados/ulvex.db"));
    QCOMPARE(edit(&d, "Ed_Log")->text(), QStringLiteral("/dados/log/"));
    QCOMPARE(edit(&d, "ED_IMG")->text(), QString()); // "vazio" shows as empty
    QVERIFY(d.findChild<QCheckBox*>("ShowSQL")->isChecked());
    QVERIFY(!d.findChild<QCheckBox*>("GravaSQL")->isChecked());
    // The fixture seeds Pesquisa as "0", so the search box starts unchecked.
    QVERIFY(!d.findChild<QCheckBox*>("CBPesq")->isChecked());
    QVERIFY(d.findChild<QCheckBox*>("PesqExata")->isChecked());
    // Nothing has been changed yet, so both buttons start disabled.
    QVERIFY(!button(&d, "btnOk")->isEnabled());
    QVERIFY(!button(&d, "btnAplicar")->isEnabled());
    QCOMPARE(d.findChild<QTabWidget*>()->currentIndex(), 0);
}

// One row per control: how it is changed, which buttons it enables, and the
// value "OK" stores.
void TestConfigDialog::marksAndStoredValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // edits: the text typed; check boxes: empty
    QTest::addColumn<bool>("aplicarEnabled");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<int>("storedInt");

    // A storedInt of -1 means the text column is compared; the two DM_ check boxes store integers,
    // while the two search boxes store the text "1".
    QTest::newRow("E_Banco") << "E_Banco" << "/outro/ulvex.db" << true << "Banco" << "/outro/ulvex.db" << -1;
    QTest::newRow("E_Acesso") << "E_Acesso" << "/outro/usuarios.db" << true << "CUser" << "/outro/usuarios.db"
                              << -1;
    QTest::newRow("ED_IMG") << "ED_IMG" << "/fotos/fundo.jpg" << true << "Img" << "/fotos/fundo.jpg" << -1;
    // Emptying the image path stores the word "vazio", not an empty string.
    QTest::newRow("ED_IMG emptied") << "ED_IMG" << "" << true << "Img" << "vazio" << -1;
    QTest::newRow("Ed_Log") << "Ed_Log" << "/var/log/ulvex/" << true << "Log" << "/var/log/ulvex/" << -1;
    // ShowSQL is the only control that enables OK but not "&Aplicar".
    QTest::newRow("ShowSQL") << "ShowSQL" << "" << false << "DM_Mostra_SQL" << "" << 1;
    QTest::newRow("GravaSQL") << "GravaSQL" << "" << true << "DM_Grava_Arq_SQL" << "" << 1;
    QTest::newRow("CBPesq") << "CBPesq" << "" << true << "Pesquisa" << "1" << -1;
    QTest::newRow("PesqExata") << "PesqExata" << "" << true << "PesquisaExata" << "1" << -1;
}

void TestConfigDialog::marksAndStoredValues()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(bool, aplicarEnabled);
    QFETCH(QString, setting);
    QFETCH(QString, storedText);
    QFETCH(int, storedInt);

    testing::ShellFixture f;
    // The image path is seeded non-empty, so clearing ED_IMG counts as a change.
    f.text("Img", "/fotos/antiga.jpg");
    // Both SQL flags start at 0, so one click must store 1.
    f.integer("DM_Mostra_SQL", 0);
    f.integer("DM_Grava_Arq_SQL", 0);
    QVERIFY(Carrega_Config(*f.ctx));
    TFrm_Config d(*f.ctx);
    d.show();
    QVERIFY(!d.changed(control));

    // Check boxes are changed with a click and edits by typing; any other control name fails at
    // QVERIFY(e).
    if (auto* box = d.findChild<QCheckBox*>(control)) {
        box->parentWidget()->show();
        box->click();
    } else {
        QLineEdit* e = d.findChild<QLineEdit*>(control);
        QVERIFY(e);
        typeAndLeave(e, typed);
    }
    QVERIFY(d.changed(control));
    QVERIFY(button(&d, "btnOk")->isEnabled());
    QCOMPARE(button(&d, "btnAplicar")->isEnabled(), aplicarEnabled);

    QTest::mouseClick(button(&d, "btnOk"), Qt::LeftButton);
    QVERIFY(!button(&d, "btnOk")->isEnabled());
    QVERIFY(d.isVisible()); // "OK" leaves the dialog open
    // This picks the integer or the text comparison according to the row's storedInt.
    if (storedInt >= 0)
        QCOMPARE(f.storedInt(setting), storedInt);
    else
        QCOMPARE(f.storedText(setting), storedText);
    // A successful store shows no message.
    QVERIFY(f.dialogs.messages().isEmpty());
}

void TestConfigDialog::browseButtons_data()
{
    QTest::addColumn<QString>("browse");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");

    QTest::newRow("banco") << "SPAbrirBD" << "E_Banco" << "Abrir Banco de Dados" << "/d/ulvex.db"
                           << "/d/ulvex.db";
    QTest::newRow("usuarios") << "SPAbrirCU" << "E_Acesso" << "Abrir Banco de Usuários" << "/d/u.db"
                              << "/d/u.db";
    QTest::newRow("imagem") << "SPOpen" << "ED_IMG" << "Abrir Imagem do DesckTop" << "/d/fundo.jpg"
                            << "/d/fundo.jpg";
    // The log: the chosen file's folder, with its separator.
    QTest::newRow("log") << "SPAbrirLog" << "Ed_Log" << "Abrir Arquivo de Log do Ulvex" << "/d/logs/UlvexLog.log"
                         << "/d/logs/";
}

void TestConfigDialog::browseButtons()
{
    QFETCH(QString, browse);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);

    testing::ShellFixture f;
    TFrm_Config d(*f.ctx);
    d.show();
    // The scripted answer is queued before the click, so the open-file dialog raised by the browse
    // button returns it.
    f.dialogs.answerOpenFile(chosen);
    d.findChild<QToolButton*>(browse)->click();
    QCOMPARE(d.findChild<QLineEdit*>(field)->text(), shown);
    QVERIFY(d.changed(field));
    QVERIFY(button(&d, "btnOk")->isEnabled());
    QVERIFY(button(&d, "btnAplicar")->isEnabled());
    // Each browse button must use its own title, taken here from the last recorded dialog.
    QCOMPARE(f.dialogs.interactions().last().title, title);
    if (field == QLatin1String("E_Banco") || field == QLatin1String("E_Acesso")) {
        // The database files Ulvex opens, and every file.
        const QString filter = f.dialogs.interactions().last().filter;
        QVERIFY2(filter.contains(QLatin1String("*.db")), qPrintable(filter));
        QVERIFY2(!filter.contains(QLatin1String(".mdb")), qPrintable(filter));
        // "|*" checks for an all-files entry in the pipe-separated filter.
        QVERIFY2(filter.contains(QLatin1String("|*")), qPrintable(filter));
    }
}

void TestConfigDialog::bancoAlsoStoresTheLog()
{
    testing::ShellFixture f;
    f.text("Log", "/antigo/");
    QVERIFY(Carrega_Config(*f.ctx));
    TFrm_Config d(*f.ctx);
    d.show();
    // setText alone does not emit editingFinished, so Ed_Log gets no mark; OK still stores its
    // current text along with Banco.
    edit(&d, "Ed_Log")->setText("/sem/marca/"); // not left: no mark
    typeAndLeave(edit(&d, "E_Banco"), "/novo.db");
    QVERIFY(!d.changed("Ed_Log"));
    // btnOkClick returns whether storing succeeded.
    QVERIFY(d.btnOkClick());
    QCOMPARE(f.storedText("Banco"), QStringLiteral("/novo.db"));
    QCOMPARE(f.storedText("Log"), QStringLiteral("/sem/marca/"));
}

// "&Aplicar" with another main and users database: both are reconnected, the
// registry shows the other office's cases and a login checks against the
// other users database.
void TestConfigDialog::applyOntoSecondOffice()
{
    // The first office has 5 cases, which casesA confirms below.
    test::OfficeFixture office(5);
    QVERIFY2(office.ok(), qPrintable(office.error()));
    AppContext& ctx = office.ctx();

    // The second office: its own main database with other cases, and a users
    // database of its own.
    SettingsStore otherStore(office.path("outro.reg"));
    OfficeOptions opts;
    opts.demo = true;
    // 12 cases in the second office, which the registry's record count must show after the switch.
    opts.demoOptions.cases = 12;
    opts.demoOptions.childrenPerCase = 1;
    const QString mainB = office.path("outro.db");
    const QString usersA = office.path("usuarios-a.db");
    const QString usersB = office.path("usuarios-b.db");
    QVERIFY(initOffice(otherStore, mainB, usersB, opts).ok());
    {
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        QVERIFY(sql::Database::open(usersA, o, &s));
    }
    // The shell starts on users database A, so B is reached only through the dialog.
    ctx.config().CUser = usersA;

    TFormPrin prin(ctx);
    TUserControl* access = installAccessLayer(prin);
    access->disableAutoStart();
    QVERIFY(access->ensureReady().ok());
    QVERIFY(access->CheckCredentials("Admin", "tesgo7351"));
    // The paths are controls under rights: the administrator gets them.
    const int admin = access->currentUser().UserID;
    // The path edits are rights-controlled, so the administrator is granted both before logging in
    // again and opening the dialog.
    for (const char* control : {"E_Banco", "E_Acesso"})
        QVERIFY(access->GrantExtraRight(admin, control, "Frm_Config").ok());
    QVERIFY(access->CheckCredentials("Admin", "tesgo7351"));
    const qint64 casesA = office.scalar("SELECT Count(*) FROM [Cadastro de Clandestinas]").toLongLong();
    QCOMPARE(casesA, 5);

    TFrm_Config d(ctx, &prin);
    d.show();
    typeAndLeave(edit(&d, "E_Banco"), mainB);
    typeAndLeave(edit(&d, "E_Acesso"), usersB);
    // Applying stores, reconnects both databases, disables both buttons and clears the marks, as
    // the checks below require.
    QVERIFY(d.btnAplicarClick());
    QVERIFY2(office.dialogs().messages().isEmpty(), qPrintable(office.dialogs().messages().join('|')));
    QVERIFY(!button(&d, "btnOk")->isEnabled());
    QVERIFY(!button(&d, "btnAplicar")->isEnabled());
    QVERIFY(!d.changed("E_Banco"));
    QCOMPARE(ctx.dm()->ulvexTag(), 0);
    // The reopened main connection must point at the second office's file.
    QCOMPARE(TDM1::caminhoDoBanco(ctx.dm()->connectionString()), mainB);
    QCOMPARE(ctx.config().Banco, mainB);
    QCOMPARE(ctx.config().CUser, usersB);

    // The registry works on the other office.
    {
        // The registry lives in its own scope, so it is destroyed before the login checks.
        TFrm_Cad_Cla registry(ctx);
        registry.show();
        QCOMPARE(ctx.dm()->dataset("QUlvex")->recordCount(), 12);
    }
    // A login goes to the other users database, which gets its tables and
    // administrator on first use, and its log line.
    QVERIFY(access->ensureReady().ok());
    QVERIFY(access->CheckCredentials("Admin", "tesgo7351"));
    QCOMPARE(prin.usersDatabasePath(), usersB);
    sql::OpenOptions o;
    o.create = false;
    sql::Status s;
    // create is false here, so the open fails unless the login really created B.
    auto b = sql::Database::open(usersB, o, &s);
    QVERIFY(b);
    sql::ResultSet rs;
    QVERIFY(b->query("SELECT Count(*) FROM UCTabUsers", &rs).ok());
    // The users table holds at least the administrator added on first use.
    QVERIFY(rs.value(0, 0).toInt() >= 1);
}

void TestConfigDialog::logFolderThatCannotBeCreatedStopsTheSteps()
{
    testing::ShellFixture f;
    f.text("Pesquisa", "0");
    QVERIFY(Carrega_Config(*f.ctx));
    // A file stands where a parent folder would have to be.
    QFile blocker(f.dir.filePath("arquivo"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = f.dir.filePath("arquivo/logs/");

    TFrm_Config d(*f.ctx);
    d.show();
    typeAndLeave(edit(&d, "Ed_Log"), folder);
    // The search change is made after the log change so the test can see whether later steps ran.
    d.findChild<QCheckBox*>("CBPesq")->click();
    // btnAplicarClick returns false, and the only message names the folder that could not be
    // created.
    QVERIFY(!d.btnAplicarClick());
    QCOMPARE(f.dialogs.messages(), QStringList{QStringLiteral("Não Foi Possivel Criar o Diretório: ") + folder});
    // Steps after the log folder were not carried out: the search option was
    // stored by "OK" but not applied, and the marks stay.
    QVERIFY(!f.ctx->shared().Manter_Pesquisa);
    // Both marks stay set, so the user can correct the folder and apply again.
    QVERIFY(d.changed("Ed_Log"));
    QVERIFY(d.changed("CBPesq"));
}

void TestConfigDialog::closeUsersDatabaseLeavesNoDanglingConnection()
{
    test::OfficeFixture office(0);
    QVERIFY(office.ok());
    const QString users = office.path("usuarios.db");
    {
        sql::OpenOptions o;
        o.create = true;
        sql::Status s;
        QVERIFY(sql::Database::open(users, o, &s));
    }
    office.ctx().config().CUser = users;
    TFormPrin prin(office.ctx());
    TUserControl* access = installAccessLayer(prin);
    access->disableAutoStart();
    QVERIFY(access->ensureReady().ok());
    // Closing must clear both the connected flag and the held database object.
    prin.closeUsersDatabase();
    QVERIFY(!access->connection().IsConnected());
    QVERIFY(!access->connection().database());
    QVERIFY(prin.reconnectUsersDatabase());
    QVERIFY(access->connection().IsConnected());
    // After reconnecting, a login still succeeds against the same users file.
    QVERIFY(access->CheckCredentials("Admin", "tesgo7351"));
}

void TestConfigDialog::render()
{
    testing::ShellFixture f;
    f.text("Banco", "/home/ulvex/ulvex.db");
    QVERIFY(Carrega_Config(*f.ctx));
    TFrm_Config d(*f.ctx);
    d.show();
    auto* pages = d.findChild<QTabWidget*>();
    // One image per tab page, saved as config-0.png, config-1.png and so on in the shots folder.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QVERIFY(d.grab().save(testing::shotsFolder() + QStringLiteral("/config-%1.png").arg(i)));
    }
}

// QTEST_MAIN creates the application object and runs every private slot in declaration order; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
