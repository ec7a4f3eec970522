/*
 * Drives the access-control administration windows through simulated clicks and scripted dialog
 * answers, then checks both the widgets and what the core's store holds afterwards. The windows
 * covered are the user list and editor, the profile list and editor, the rights window and the log
 * viewer. Before each test, init builds a fresh fixture, adds the profile "Fiscais" and the user
 * "ana" in it, and logs in as Admin; cleanup tears the fixture down. Answers for dialogs are
 * queued on f.dialogs, and handlers for modal editors are registered with whenModal, both before
 * the click that raises them. Some tests also edit the users database directly through the sqlite3
 * helper to plant tampered or old rows.
 */
#include "AccessGuiFixture.h"

#include "access/core/Seal.h"

#include "access/gui/TCadPerfil.h"
#include "access/gui/TCadUser.h"
#include "access/gui/TIncUser.h"
#include "access/gui/TLoginWindow.h"
#include "access/gui/TUserPermis.h"
#include "access/gui/TViewLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableWidget>
#include <QTreeWidget>

using namespace ulvex;
using namespace ulvex::testutil;

namespace {

// Looks a push button up by object name. When none exists it logs the name and returns null, so
// the failing lookup shows in the test log.
QPushButton* button(QWidget* w, const char* name)
{
    // findChild searches the whole child tree, so buttons inside nested layouts or frames are
    // found too.
    auto* b = w->findChild<QPushButton*>(name);
    if (!b)
        qWarning("no button %s", name);
    return b;
}

// Sends a real left mouse click, so a disabled button ignores it and the button's slots run as
// they would for a user.
void click(QWidget* w, const char* name)
{
    QTest::mouseClick(button(w, name), Qt::LeftButton);
}

// Index of the row whose login matches exactly, case included, or -1 when absent. Callers use the
// index as a grid row, which relies on rows() being in the grid's order.
int rowOf(const TCadUser& w, const QString& login)
{
    for (int r = 0; r < w.rows().size(); ++r)
        if (w.rows()[r].login == login)
            return r;
    return -1;
}

} // namespace

// A Qt Test case: its private slots run in declaration order, each one between init and cleanup,
// and a slot ending in _data supplies the rows for the slot of the same name.
class TestAdminWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void usersListAndLook();
    void adminProtection_data();
    void adminProtection();
    void addUserWithProposedPassword();
    void addUserKeepsTheProposal();
    void addUserBoxEndedByLogoff();
    void addUserCancelledPasswordBox();
    void addUserRefusesTakenLogin();
    void editAdminLoginDisabled();
    void changeUser();
    void changeTamperedUserRefused();
    void deleteUserAsks();
    void setPasswordCommand();

    void profiles();
    void deleteProfileInUseAsks();

    void rightsWindowInitialStates();
    void rightsWindowClicksAndSave();
    void rightsWindowForProfile();
    void rightsTreeExpandClicks();

    void logWindow();
    void logDeletion();
    void logDeletionOfOneUserOrRefused_data();
    void logDeletionOfOneUserOrRefused();

private:
    // The rights window of the user "ana", shown.
    std::unique_ptr<TUserPermis> anasRights();

    // Owns the core, the users database path and the scripted dialogs. It is set up again in every
    // init, so no test sees another's data.
    AccessFixture f;
    // Id given by AddUser to "ana" in init. Tests use it to grant and read her rights.
    int m_ana = 0;
    // Id of the profile "Fiscais" created in init, the only profile that exists at the start of
    // each test.
    int m_profile = 0;
};

// Returns null if the store lookup fails, if ana is not found, or if the window is never exposed,
// so callers must check the pointer before using it.
std::unique_ptr<TUserPermis> TestAdminWindows::anasRights()
{
    UserRow ana;
    bool found = false;
    if (!f.core->store().findUserByLogin("ana", &ana, &found).ok() || !found)
        return nullptr;
    // The subject is built from the stored row, so the window works on the same id and profile
    // that the store holds.
    auto w = std::make_unique<TUserPermis>(*f.core, TUserPermis::Subject::user(ana));
    w->show();
    // The window has to be exposed before tests click on tree items, since those clicks use
    // on-screen item rectangles.
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

// The profile must exist before the user, because its id is passed to AddUser and fills m_profile.
void TestAdminWindows::init()
{
    QVERIFY(f.setUp());
    QVERIFY(f.core->store().addProfile("Fiscais", &m_profile).ok());
    QVERIFY(f.core->AddUser("ana", "k7Lp2", false, m_profile, "ana@anatel.example", "Ana Souza",
                            &m_ana)
                .ok());
    // Logging in last makes each window act with the administrator's rights. Tests that need
    // another user log in again themselves.
    QVERIFY(f.loginAs("Admin", "tesgo7351"));
}

void TestAdminWindows::cleanup()
{
    f.tearDown();
}

// Checks the user list's texts and layout as seen by Admin, with only the two users from the
// fixture.
void TestAdminWindows::usersListAndLook()
{
    TCadUser w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Segurança"));
    QCOMPARE(w.findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Cadastro de Usuários"));
    auto* grid = w.findChild<QTableWidget*>("DBGrid1");
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nome"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Login"));
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Email"));
    // Logins are ordered "Admin" then "ana", because 'A' sorts before 'a' in a plain code-point
    // comparison, so ana is row 1.
    QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("ana")); // ordered by login
    const struct {
        const char* name;
        const char* text;
    } buttons[] = {{"btAdic", "&Adicionar"}, {"BtAlt", "A&lterar"}, {"BtExclui", "&Excluir"},
                   {"BtAcess", "A&cessos"},  {"BtPass", "&Senha"},  {"BtExit", "&Fechar"}};
    // The expected texts keep their '&' mnemonic markers, because QAbstractButton::text returns
    // the raw text.
    for (const auto& b : buttons)
        QCOMPARE(button(&w, b.name)->text(), QString::fromUtf8(b.text));
    render(&w, "users");
}

// Each row gives who is logged in, which user's row is selected, and whether Excluir, Senha and
// Acessos are enabled. Deleting Admin and changing Admin's password are never allowed, while
// Admin's rights open only for Admin.
void TestAdminWindows::adminProtection_data()
{
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("excluir");
    QTest::addColumn<bool>("senha");
    QTest::addColumn<bool>("acessos");
    QTest::newRow("Admin row, Admin logged in") << "Admin" << "Admin" << false << false << true;
    QTest::newRow("Admin row, other logged in") << "ana" << "Admin" << false << false << false;
    QTest::newRow("other row") << "ana" << "ana" << true << true << true;
}

void TestAdminWindows::adminProtection()
{
    QFETCH(QString, loggedIn);
    QFETCH(QString, row);
    QFETCH(bool, excluir);
    QFETCH(bool, senha);
    QFETCH(bool, acessos);
    // Each login has its own password, as set up in init.
    QVERIFY(f.loginAs(loggedIn, loggedIn == "Admin" ? "tesgo7351" : "k7Lp2"));
    TCadUser w(*f.core);
    w.show();
    auto* grid = w.findChild<QTableWidget*>("DBGrid1");
    // The buttons follow the current grid row, so the row is selected before their states are
    // read.
    grid->setCurrentCell(rowOf(w, row), 0);
    QCOMPARE(button(&w, "BtExclui")->isEnabled(), excluir);
    QCOMPARE(button(&w, "BtPass")->isEnabled(), senha);
    QCOMPARE(button(&w, "BtAcess")->isEnabled(), acessos);
}

// Adds a user through the editor and types a password of the administrator's own into the password
// box that follows.
void TestAdminWindows::addUserWithProposedPassword()
{
    TCadUser w(*f.core);
    w.show();
    // Queued before the click: the password box raised after the editor saves takes this answer
    // instead of its proposal.
    f.dialogs.answerInput("Qw8ty");
    whenModal<TIncUser>([](TIncUser* e) {
        QCOMPARE(e->findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Adicionar Usuário"));
        QCOMPARE(e->windowTitle(), QStringLiteral("Cadastro de Usuários"));
        e->findChild<QLineEdit*>("EditNome")->setText("Bruno Lima");
        e->findChild<QLineEdit*>("EditLogin")->setText("bruno");
        e->findChild<QLineEdit*>("EditEmail")->setText("bruno@x.org");
        auto* perfil = e->findChild<QComboBox*>("ComboPerfil");
        // Only "Fiscais" exists, so the profile combo has a single entry.
        QCOMPARE(perfil->count(), 1);
        perfil->setCurrentIndex(0);
        e->findChild<QCheckBox*>("ckPrivilegiado")->setChecked(true);
        render(e, "user-editor");
        click(e, "btGravar");
    });
    // This click opens the editor; the handler above fills it in and saves, and the password box
    // follows the save.
    click(&w, "btAdic");
    const auto input = f.dialogs.interactions(ScriptedDialogService::Kind::InputQuery);
    QCOMPARE(input.size(), 1);
    QCOMPARE(input[0].title, QStringLiteral("Definir senha do usuário : \"bruno\""));
    QCOMPARE(input[0].text, QStringLiteral("Senha : "));
    // The proposal offered as the default text is six characters with no upper-case letters. The
    // typed answer replaces it.
    QCOMPARE(input[0].defaultText.size(), 6);
    QCOMPARE(input[0].defaultText, input[0].defaultText.toLower());
    // What the box holds is masked; a password of the administrator's own
    // is not shown back.
    QCOMPARE(input[0].echo, DialogService::Echo::Password);
    // No message is shown, because the password was typed and not proposed; compare
    // addUserKeepsTheProposal.
    QVERIFY(f.dialogs.messages().isEmpty());
    // The list shows the new user, positioned on it.
    QCOMPARE(w.current()->login, QStringLiteral("bruno"));
    QCOMPARE(w.current()->profile, m_profile);
    QVERIFY(w.current()->privileged);
    QCOMPARE(w.current()->id, 4);
    TUserDef u;
    bool found = false;
    // checkCredentials returns a status for the query itself; found tells whether the login and
    // password matched.
    QVERIFY(f.core->store().checkCredentials("bruno", "Qw8ty", &u, &found).ok());
    QVERIFY(found);
}

void TestAdminWindows::addUserKeepsTheProposal()
{
    TCadUser w(*f.core);
    w.show();
    // OK on the masked proposal: it is shown once, in its own message.
    QString proposal;
    // Called as each dialog shows. For the password box, it records the proposal and answers with
    // it unchanged, as when the administrator just presses OK.
    f.dialogs.setOnShow([&](const ScriptedDialogService::Interaction& i) {
        if (i.kind == ScriptedDialogService::Kind::InputQuery) {
            proposal = i.defaultText;
            f.dialogs.answerInput(i.defaultText);
        }
    });
    whenModal<TIncUser>([](TIncUser* e) {
        e->findChild<QLineEdit*>("EditLogin")->setText("bruno");
        click(e, "btGravar");
    });
    click(&w, "btAdic");
    // Cleared because the callback holds a reference to the local proposal, which must not outlive
    // this test.
    f.dialogs.setOnShow({});
    QCOMPARE(proposal.size(), 6);
    // The message joins its two lines with '\r' and repeats the proposal verbatim.
    QCOMPARE(f.dialogs.messages(),
             QStringList{QStringLiteral("Senha do login bruno: %1\rAnote-a e entregue-a ao "
                                        "usuário; ela não será mostrada de novo.")
                             .arg(proposal)});
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Information"));
    TUserDef u;
    bool found = false;
    QVERIFY(f.core->store().checkCredentials("bruno", proposal, &u, &found).ok());
    QVERIFY(found);
}

void TestAdminWindows::addUserBoxEndedByLogoff()
{
    // The idle time runs out while the password box of a new user is up:
    // the box ends as cancelled, and the command writes nothing after it
    // (a cancelled box would otherwise add the user without a password).
    TCadUser w(*f.core);
    w.show();
    bool loggedIn = false;
    // When the password box shows, this ends the idle session from inside it. The login window
    // that follows is answered as ana by the handler registered just before.
    f.dialogs.setOnShow([&](const ScriptedDialogService::Interaction& i) {
        if (i.kind != ScriptedDialogService::Kind::InputQuery)
            return;
        // Registered before EndIdleSession so that it is in place when the login window opens.
        whenModal<TLoginWindow>([&](TLoginWindow* login) {
            login->editUsuario()->setText("ana");
            login->editSenha()->setText("k7Lp2");
            QTest::mouseClick(login->findChild<QPushButton*>("btOK"), Qt::LeftButton);
            // Read inside the handler, right after OK, to show that the new login succeeded.
            loggedIn = f.core->isLoggedIn();
        });
        f.core->EndIdleSession();
    });
    whenModal<TIncUser>([](TIncUser* e) {
        e->findChild<QLineEdit*>("EditLogin")->setText("bruno");
        click(e, "btGravar");
    });
    click(&w, "btAdic");
    f.dialogs.setOnShow({});
    QVERIFY(loggedIn);
    QCOMPARE(f.core->currentUser().UserLogin, QStringLiteral("ana"));
    QCOMPARE(f.dialogs.interactions(ScriptedDialogService::Kind::InputQuery).size(), 1);
    QVERIFY(f.dialogs.interactions(ScriptedDialogService::Kind::InputQuery).first().closed);
    QVERIFY(f.dialogs.messages().isEmpty());
    // Ending the session also closed the user list.
    QVERIFY(!w.isVisible());
    UserRow bruno;
    // Starts as true, so a false result proves the store cleared it.
    bool found = true;
    QVERIFY(f.core->store().findUserByLogin("bruno", &bruno, &found).ok());
    QVERIFY(!found);
}

void TestAdminWindows::addUserCancelledPasswordBox()
{
    TCadUser w(*f.core);
    w.show();
    // The next password box is cancelled. The user is still added, with an empty password and a
    // warning.
    f.dialogs.cancelInput();
    whenModal<TIncUser>([](TIncUser* e) {
        e->findChild<QLineEdit*>("EditLogin")->setText("carla");
        click(e, "btGravar");
    });
    click(&w, "btAdic");
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Warning"));
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Retirada senha do Login carla"));
    QCOMPARE(w.current()->login, QStringLiteral("carla"));
    TUserDef u;
    bool found = false;
    // An empty password matches, so the user exists with no password set.
    QVERIFY(f.core->store().checkCredentials("carla", "", &u, &found).ok());
    QVERIFY(found);
}

void TestAdminWindows::addUserRefusesTakenLogin()
{
    // The editor is built directly, without the user list, and gravar is called in place of a
    // click.
    TIncUser e(*f.core, nullptr);
    e.show();
    // Upper-case "ANA" is still refused, so the login check ignores case; the message quotes the
    // stored login "ana".
    e.findChild<QLineEdit*>("EditLogin")->setText("ANA");
    e.gravar();
    // A refused save leaves the editor open for correction.
    QVERIFY(e.isVisible());
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Já existe um usuário com o login \"ana\"."));
    // A login made only of spaces counts as empty.
    e.findChild<QLineEdit*>("EditLogin")->setText("  ");
    e.gravar();
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Informe o login."));
    QList<UserRow> users;
    QVERIFY(f.core->store().users(&users).ok());
    // Two users, as after init, so neither refused save wrote anything.
    QCOMPARE(users.size(), 2);
}

void TestAdminWindows::editAdminLoginDisabled()
{
    TCadUser w(*f.core);
    w.show();
    w.findChild<QTableWidget*>("DBGrid1")->setCurrentCell(rowOf(w, "Admin"), 0);
    // Set only inside the handler, so it proves the editor really opened.
    bool checked = false;
    whenModal<TIncUser>([&](TIncUser* e) {
        QCOMPARE(e->findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Alterar Usuário"));
        QVERIFY(!e->findChild<QLineEdit*>("EditLogin")->isEnabled());
        QCOMPARE(e->findChild<QLineEdit*>("EditLogin")->text(), QStringLiteral("Admin"));
        checked = true;
        click(e, "btCancela");
    });
    click(&w, "BtAlt");
    QVERIFY(checked);
}

// Edits ana: her login is renamed, and her profile is cleared with the btlimpa button.
void TestAdminWindows::changeUser()
{
    TCadUser w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QTableWidget*>("DBGrid1")->setCurrentCell(rowOf(w, "ana"), 0);
    whenModal<TIncUser>([](TIncUser* e) {
        QVERIFY(e->findChild<QLineEdit*>("EditLogin")->isEnabled());
        QCOMPARE(e->findChild<QComboBox*>("ComboPerfil")->currentText(), QStringLiteral("Fiscais"));
        // btlimpa clears the profile combo, which later reads back as profile 0.
        QTest::mouseClick(e->findChild<QToolButton*>("btlimpa"), Qt::LeftButton);
        e->findChild<QLineEdit*>("EditLogin")->setText("ana.souza");
        click(e, "btGravar");
    });
    auto* grid = w.findChild<QTableWidget*>("DBGrid1");
    // The position is taken before the edit, because the row is found by the old login.
    const QPoint at = grid->visualItemRect(grid->item(rowOf(w, "ana"), 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    // A double-click on the row opens the editor, as BtAlt does.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w.current()->login, QStringLiteral("ana.souza"));
    QCOMPARE(w.current()->profile, 0);
    // The password is kept.
    TUserDef u;
    bool found = false;
    // The password still matches under the new login, so renaming keeps it.
    QVERIFY(f.core->store().checkCredentials("ana.souza", "k7Lp2", &u, &found).ok());
    QVERIFY(found);
}

void TestAdminWindows::changeTamperedUserRefused()
{
    // Ana's password replaced in the table, the key left as it was: the row
    // cannot log in, and saving it unchanged must not make it valid.
    QVERIFY(haveSqlite3());
    // The replacement is sealed with the store's own key, so it reads as a well-formed password
    // while the row's key no longer matches.
    const QString tampered = SealText("intruso", f.core->store().settings().encryptKey);
    sqlite3(f.users, QStringLiteral("update UCTabUsers set UCPassword = '%1' where UCLogin = 'ana'")
                         .arg(tampered));
    // The whole row is kept to show afterwards that the refused save changed nothing.
    const QString before = sqlite3(f.users, "select * from UCTabUsers where UCLogin = 'ana'");
    TUserDef u;
    bool found = true;
    QVERIFY(f.core->store().checkCredentials("ana", "intruso", &u, &found).ok());
    QVERIFY(!found);

    TCadUser w(*f.core);
    w.show();
    w.findChild<QTableWidget*>("DBGrid1")->setCurrentCell(rowOf(w, "ana"), 0);
    bool stayedOpen = false;
    whenModal<TIncUser>([&](TIncUser* e) {
        click(e, "btGravar");
        // Checked before cancelling: after the refused save the editor is still open and Gravar
        // still enabled.
        stayedOpen = e->isVisible() && e->findChild<QPushButton*>("btGravar")->isEnabled();
        click(e, "btCancela");
    });
    click(&w, "BtAlt");
    QVERIFY(stayedOpen);
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.last()->text,
             QStringLiteral("O registro do usuário \"ana\" foi alterado fora do sistema (a chave não "
                            "confere). Nada foi gravado; defina uma nova senha para ele."));
    QCOMPARE(sqlite3(f.users, "select * from UCTabUsers where UCLogin = 'ana'"), before);
    QVERIFY(f.core->store().checkCredentials("ana", "intruso", &u, &found).ok());
    QVERIFY(!found);
}

void TestAdminWindows::deleteUserAsks()
{
    // A control right for ana, so the test can show that deleting her removes her rights too.
    QVERIFY(f.core->GrantExtraRight(m_ana, "B_Del", "Frm_Cad_Cid").ok());
    TCadUser w(*f.core);
    w.show();
    w.findChild<QTableWidget*>("DBGrid1")->setCurrentCell(rowOf(w, "ana"), 0);
    // The first confirmation is answered No and must change nothing. The question also offers No
    // as its default button.
    f.dialogs.answerQuestion(DialogService::No);
    click(&w, "BtExclui");
    QCOMPARE(w.rows().size(), 2);
    const auto& q = *f.dialogs.last();
    QCOMPARE(q.title, QStringLiteral("Delete user"));
    QCOMPARE(q.text, QStringLiteral("Confirma excluir o usuário \"ana\" ?"));
    QCOMPARE(q.defaultButton, DialogService::No);
    f.dialogs.answerQuestion(DialogService::Yes);
    click(&w, "BtExclui");
    QCOMPARE(w.rows().size(), 1);
    QSet<QString> menu, controls;
    QVERIFY(f.core->store().holderRights(m_ana, &menu, &controls).ok());
    // No control rights remain under ana's former id after the deletion.
    QVERIFY(controls.isEmpty());
}

void TestAdminWindows::setPasswordCommand()
{
    TCadUser w(*f.core);
    w.show();
    w.findChild<QTableWidget*>("DBGrid1")->setCurrentCell(rowOf(w, "ana"), 0);
    // A one-character password is accepted.
    f.dialogs.answerInput("a"); // no check of any kind
    click(&w, "BtPass");
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Definir senha do usuário : \"ana\""));
    QCOMPARE(f.dialogs.last()->echo, DialogService::Echo::Password);
    QCOMPARE(f.dialogs.messages().size(), 0);
    TUserDef u;
    bool found = false;
    QVERIFY(f.core->store().checkCredentials("ana", "a", &u, &found).ok());
    QVERIFY(found);
    // No answer is queued for this box.
    click(&w, "BtPass"); // cancelled: nothing changes
    QVERIFY(f.core->store().checkCredentials("ana", "a", &u, &found).ok());
    QVERIFY(found);
    // Longer than the users table holds: said, and nothing changes.
    f.dialogs.answerInput(QString(23, QLatin1Char('x')));
    click(&w, "BtPass");
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("A senha pode ter no máximo 22 caracteres."));
    QVERIFY(f.core->store().checkCredentials("ana", "a", &u, &found).ok());
    QVERIFY(found);
}

// Adds a profile, renames it and deletes it, all through the profile list.
void TestAdminWindows::profiles()
{
    TCadPerfil w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Perfil de Usuários"));
    auto* grid = w.findChild<QTableWidget*>("DBGrid1");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Perfil"));
    whenModal<TIncPerfil>([](TIncPerfil* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Perfil de Usuários"));
        QCOMPARE(e->findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Adicionar Perfil"));
        e->findChild<QLineEdit*>("EditDescricao")->setText("Administrativo");
        click(e, "btGravar");
    });
    click(&w, "btAdic");
    // "Fiscais" plus the new profile, which becomes the current row.
    QCOMPARE(w.rows().size(), 2);
    QCOMPARE(w.current()->name, QStringLiteral("Administrativo"));
    const int id = w.current()->id;
    whenModal<TIncPerfil>([](TIncPerfil* e) {
        QCOMPARE(e->findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Alterar Perfil"));
        QCOMPARE(e->findChild<QLineEdit*>("EditDescricao")->text(), QStringLiteral("Administrativo"));
        e->findChild<QLineEdit*>("EditDescricao")->setText("Apoio");
        click(e, "btGravar");
    });
    // BtAlt edits the current row, which is the profile just added.
    click(&w, "BtAlt");
    // Renaming keeps the profile's id.
    QCOMPARE(w.current()->id, id);
    QCOMPARE(w.current()->name, QStringLiteral("Apoio"));
    render(&w, "profiles");
    // Deleting an unused profile asks nothing.
    click(&w, "BtExclui");
    QVERIFY(f.dialogs.interactions(ScriptedDialogService::Kind::Question).isEmpty());
    QCOMPARE(w.rows().size(), 1);
}

// The only profile, "Fiscais", is held by ana, so deleting it asks first.
void TestAdminWindows::deleteProfileInUseAsks()
{
    TCadPerfil w(*f.core);
    w.show();
    // Answered No: the profile stays.
    f.dialogs.answerQuestion(DialogService::No);
    click(&w, "BtExclui");
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Delete profile"));
    QCOMPARE(f.dialogs.last()->text,
             QStringLiteral("Existem usuários com o perfil \"Fiscais\". Confirma excluir?"));
    QCOMPARE(w.rows().size(), 1);
    f.dialogs.answerQuestion(DialogService::Yes);
    click(&w, "BtExclui");
    QCOMPARE(w.rows().size(), 0);
    UserRow ana;
    bool found = false;
    QVERIFY(f.core->store().findUserByLogin("ana", &ana, &found).ok());
    // Deleting the profile leaves ana with profile 0 rather than removing her.
    QCOMPARE(ana.profile, 0);
}

// Shows how the rights window reads existing grants. State 1 marks a right held by ana alone, 2
// one that her profile holds as well, and 0 one that neither holds.
void TestAdminWindows::rightsWindowInitialStates()
{
    QVERIFY(f.core->GrantRight(m_ana, "Cadastro1").ok());
    QVERIFY(f.core->GrantRight(m_ana, "Cidades1").ok());
    // Cidades1 is granted to both ana and her profile, which gives it state 2.
    QVERIFY(f.core->GrantRight(m_profile, "Cidades1").ok());
    QVERIFY(f.core->GrantExtraRight(m_profile, "B_Ins", "Frm_Cad_Cid").ok());
    QVERIFY(f.core->GrantExtraRight(m_ana, "B_Del", "Frm_Cad_Cla").ok());
    const std::unique_ptr<TUserPermis> w = anasRights();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Segurança"));
    QCOMPARE(w->findChild<QLabel*>("LbDescricao")->text(), QStringLiteral("Permissões do Usuário : "));
    QCOMPARE(w->findChild<QLabel*>("lbUser")->text(), QStringLiteral("ana"));
    QTabWidget* pages = w->pages();
    QCOMPARE(pages->tabText(0), QStringLiteral("Itens do Menu"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Ações"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Controles"));
    // The Actions tab is hidden here while the Controls tab is shown.
    QVERIFY(!pages->isTabVisible(1));
    QVERIFY(pages->isTabVisible(2));
    const RightsTree& menu = w->menuTree();
    QCOMPARE(menu.node(menu.find("Cadastro1")).state, 1);
    QCOMPARE(menu.node(menu.find("Cidades1")).state, 2); // the profile's too
    QCOMPARE(menu.node(menu.find("Geral1")).state, 0);
    // A node's shown text can differ from the key it is found by.
    QCOMPARE(menu.node(menu.find("CadastrodeClandestinasSQL1")).text, QStringLiteral("Clandestinas"));
    const RightsTree& controls = w->controlTree();
    // find takes the control first and the form second.
    QCOMPARE(controls.node(controls.find("B_Ins", "Frm_Cad_Cid")).state, 2);
    QCOMPARE(controls.node(controls.find("B_Del", "Frm_Cad_Cla")).state, 1);
    // Fully expanded.
    QVERIFY(w->itemOf(w->treeMenu(), menu.find("Cadastro1"))->isExpanded());
    render(w.get(), "rights");
    pages->setCurrentIndex(2);
    render(w.get(), "rights-controls");
}

void TestAdminWindows::rightsWindowClicksAndSave()
{
    // Geral1 comes from the profile, so it stays at 2 whatever is done in ana's window.
    QVERIFY(f.core->GrantRight(m_profile, "Geral1").ok());
    const std::unique_ptr<TUserPermis> w = anasRights();
    QVERIFY(w);
    const RightsTree& menu = w->menuTree();
    // A click on a submenu's item allows it with its enclosing items.
    QTreeWidget* tree = w->treeMenu();
    QTreeWidgetItem* item = w->itemOf(tree, menu.find("ratamentodeDenncias2"));
    tree->scrollToItem(item);
    // A real click at the item's centre, which needs the item scrolled into view first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    // The clicked item and each enclosing menu item up to Cadastro1 become allowed.
    QCOMPARE(menu.node(menu.find("ratamentodeDenncias2")).state, 1);
    QCOMPARE(menu.node(menu.find("DennciasPendentesRADAR1")).state, 1);
    QCOMPARE(menu.node(menu.find("Cadastro1")).state, 1);
    // Space toggles the current node back (blocking its subtree).
    tree->setCurrentItem(w->itemOf(tree, menu.find("DennciasPendentesRADAR1")));
    // Space on the parent blocks its subtree; Cadastro1, above it, stays allowed.
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(menu.node(menu.find("ratamentodeDenncias2")).state, 0);
    QCOMPARE(menu.node(menu.find("Cadastro1")).state, 1);
    // Liberar on the visible tab: everything below 2; the profile's item stays 2.
    click(w.get(), "BtLibera");
    QCOMPARE(menu.node(menu.find("Sair2")).state, 1);
    QCOMPARE(menu.node(menu.find("Geral1")).state, 2);
    // Liberar on the menu tab left the controls tree untouched.
    QCOMPARE(w->controlTree().allowedNodes().size(), 0);
    // On the controls tab, one control.
    w->pages()->setCurrentWidget(w->treeControls());
    // clickNode toggles a node without mouse geometry; the tab is switched first so the node
    // belongs to the visible page.
    w->clickNode(w->treeControls(), w->controlTree().find("B_Alt", "Frm_Cad_Cid"));
    click(w.get(), "BtGrava");
    QVERIFY(!w->isVisible());
    QSet<QString> own, controls;
    QVERIFY(f.core->store().holderRights(m_ana, &own, &controls).ok());
    // Every menu right except Geral1 is stored as ana's own, because the profile's right is not
    // written again for her.
    QCOMPARE(own.size(), menu.size() - 1); // all but the profile's Geral1
    QVERIFY(!own.contains("Geral1"));
    // controlKey takes the form first and the control second, the reverse of find's argument
    // order.
    QCOMPARE(controls, QSet<QString>{RightsTree::controlKey("Frm_Cad_Cid", "B_Alt")});
    // Keys written by the core: valid.
    QList<RightRow> rows;
    QVERIFY(f.core->store().extraRightsRows(m_ana, "Frm_Cad_Cid", &rows).ok());
    // The stored rows are checked against the encryption key, and only B_Alt has a valid key.
    QCOMPARE(validRights(m_ana, rows, f.core->store().settings().encryptKey),
             QSet<QString>{"B_Alt"});
}

// The same window opened for a profile: the profile's rights show as its own, in state 1.
void TestAdminWindows::rightsWindowForProfile()
{
    QVERIFY(f.core->GrantRight(m_profile, "Geral1").ok());
    TUserPermis w(*f.core, TUserPermis::Subject::ofProfile({m_profile, "Fiscais"}));
    w.show();
    QCOMPARE(w.findChild<QLabel*>("LbDescricao")->text(), QStringLiteral("Permissões do Perfil : "));
    QCOMPARE(w.menuTree().node(w.menuTree().find("Geral1")).state, 1);
    // Blocking everything and saving leaves the profile with no menu rights.
    click(&w, "BtBloqueia");
    click(&w, "BtGrava");
    QSet<QString> own, controls;
    QVERIFY(f.core->store().holderRights(m_profile, &own, &controls).ok());
    QVERIFY(own.isEmpty());
    // Cancel writes nothing.
    TUserPermis again(*f.core, TUserPermis::Subject::ofProfile({m_profile, "Fiscais"}));
    again.show();
    click(&again, "BtLibera");
    // Liberar marks everything, but cancelling discards it.
    click(&again, "BtCancel");
    QVERIFY(f.core->store().holderRights(m_profile, &own, &controls).ok());
    QVERIFY(own.isEmpty());
}

void TestAdminWindows::rightsTreeExpandClicks()
{
    const std::unique_ptr<TUserPermis> w = anasRights();
    QVERIFY(w);
    const RightsTree& menu = w->menuTree();
    QTreeWidget* tree = w->treeMenu();
    const int node = menu.find("DennciasPendentesRADAR1");
    QTreeWidgetItem* item = w->itemOf(tree, node);
    tree->scrollToItem(item);
    // The tree opens fully expanded, so the node starts expanded.
    QVERIFY(item->isExpanded());
    // A click on the node's expand arrow collapses it and changes no state.
    const QRect r = tree->visualItemRect(item);
    // Half an indentation left of the item's rectangle lies in the branch area. With an
    // indentation of 20 and the rectangle starting at x=60, the click lands at x=50, on the arrow.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() - tree->indentation() / 2, r.center().y()));
    QVERIFY(!item->isExpanded());
    // Every node is still 0, so collapsing did not toggle anything.
    for (int i = 0; i < menu.size(); ++i)
        QCOMPARE(menu.node(i).state, 0);
    // A click on its text allows it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(menu.node(node).state, 1);
    // Allowing the node also allows its enclosing Cadastro1.
    QCOMPARE(menu.node(menu.find("Cadastro1")).state, 1);
}

void TestAdminWindows::logWindow()
{
    // Three entries: the administrator's at level 2, and ana's at levels 0 and 3.
    QVERIFY(f.core->store().WriteLog(1, "Mensagem do administrador", 2).ok());
    QVERIFY(f.core->store().WriteLog(m_ana, "Mensagem da Ana", 0).ok());
    QVERIFY(f.core->store().WriteLog(m_ana, "Mensagem antiga", 3).ok());
    // Without the sqlite3 tool the third entry keeps its current date.
    if (haveSqlite3()) {
        bool ok = false;
        // Moves that entry into an earlier year, outside the window's default range.
        sqlite3(f.users, "update UCLog set Data = '20010102030405' where MSG = 'Mensagem antiga'",
                &ok);
        QVERIFY(ok);
    }
    TViewLog w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(696, 510));
    QCOMPARE(w.findChild<QLabel*>("lbTitle")->text(), QStringLiteral("Log do Sistema"));
    auto* usuario = w.findChild<QComboBox*>("ComboUsuario");
    QCOMPARE(usuario->itemText(0), QStringLiteral("All"));
    QCOMPARE(usuario->count(), 3); // All, Admin, Ana Souza
    auto* nivel = w.findChild<QComboBox*>("ComboNivel");
    QCOMPARE(nivel->currentText(), QStringLiteral("Low"));
    QCOMPARE(nivel->itemText(3), QStringLiteral("Critic"));
    const QDateTime from = w.findChild<QDateTimeEdit*>("data1")->dateTime();
    // The default range starts at midnight on the first day of the current year.
    QCOMPARE(from, QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(0, 0)));
    auto* filtro = button(&w, "btfiltro");
    // Filtrar stays disabled until a filter field changes.
    QVERIFY(!filtro->isEnabled());
    // This year's entries only, newest first.
    QCOMPARE(w.entries().size(), 2);
    auto* grid = w.findChild<QTableWidget*>("DBGrid1");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nível"));
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("Data"));
    QCOMPARE(grid->item(0, 3)->text().size(), 19);
    QVERIFY(button(&w, "btexclui")->isEnabled());
    render(&w, "log");

    // Of the two entries in range, only the administrator's, at level 2, remains after this
    // filter.
    nivel->setCurrentIndex(2);
    QVERIFY(filtro->isEnabled());
    click(&w, "btfiltro");
    // Applying a filter disables Filtrar again until the next change.
    QVERIFY(!filtro->isEnabled());
    QCOMPARE(w.entries().size(), 1);
    QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Mensagem do administrador"));
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("Admin"));

    nivel->setCurrentIndex(0);
    usuario->setCurrentIndex(usuario->findText("Ana Souza"));
    // With the range moved back, both of ana's entries show, the old one included.
    w.findChild<QDateTimeEdit*>("data1")->setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    click(&w, "btfiltro");
    QCOMPARE(w.entries().size(), 2);

    // Ends the range in an earlier year, so nothing is listed and Excluir is disabled.
    w.findChild<QDateTimeEdit*>("data2")->setDateTime(QDateTime(QDate(2000, 12, 31), QTime(0, 0)));
    click(&w, "btfiltro");
    QCOMPARE(w.entries().size(), 0);
    QVERIFY(!button(&w, "btexclui")->isEnabled());
}

void TestAdminWindows::logDeletion()
{
    QVERIFY(f.core->store().WriteLog(m_ana, "Um", 0).ok());
    QVERIFY(f.core->store().WriteLog(m_ana, "Dois", 1).ok());
    TViewLog w(*f.core);
    w.show();
    QCOMPARE(w.entries().size(), 2);
    // The first confirmation is answered No and leaves both entries.
    f.dialogs.answerQuestion(DialogService::No);
    click(&w, "btexclui");
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Delete confirmation"));
    QCOMPARE(f.dialogs.last()->text,
             QStringLiteral("Confirma excluir todos os registros de log selecionados ?"));
    QCOMPARE(w.entries().size(), 2);
    // The level changes without pressing Filtrar, so the deletion uses the combo as shown.
    w.findChild<QComboBox*>("ComboNivel")->setCurrentIndex(1);
    f.dialogs.answerQuestion(DialogService::Yes);
    click(&w, "btexclui");
    // The values now shown are used; the record of the deletion is written
    // after the list was reopened, so the list does not hold it.
    QCOMPARE(w.entries().size(), 0);
    QVERIFY(!button(&w, "btfiltro")->isEnabled());
    LogFilter all;
    all.from = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    // Five seconds past now, so entries written in this second fall inside the range.
    all.to = QDateTime::currentDateTime().addSecs(5);
    QList<LogEntry> entries;
    QVERIFY(f.core->store().logEntries(all, &entries).ok());
    // "Dois" is gone, while "Um" and the record of the deletion remain.
    QCOMPARE(entries.size(), 2);
    // Written in the same second as "Um": either may come first.
    const LogEntry& record = entries[0].nivel == 2 ? entries[0] : entries[1];
    const LogEntry& kept = entries[0].nivel == 2 ? entries[1] : entries[0];
    QCOMPARE(record.nivel, 2);
    QCOMPARE(record.userName, QStringLiteral("Admin"));
    QVERIFY(record.msg.startsWith("Deletion of system log done: User = \"All\" | Date = "));
    QVERIFY(record.msg.endsWith(" | Level <= Normal"));
    QCOMPARE(kept.msg, QStringLiteral("Um"));
}

void TestAdminWindows::logDeletionOfOneUserOrRefused_data()
{
    // Marks whether the engine refuses the deletion; the left column lists the messages that must
    // remain afterwards.
    QTest::addColumn<bool>("refused"); // the database refuses to delete
    QTest::addColumn<QStringList>("left");
    QTest::newRow("Ana's entries") << false << QStringList{"Do Admin"};
    QTest::newRow("refused by the database") << true << QStringList{"Da Ana", "Do Admin"};
}

void TestAdminWindows::logDeletionOfOneUserOrRefused()
{
    QFETCH(bool, refused);
    QFETCH(QStringList, left);
    // Installing the trigger needs the sqlite3 tool, so the test is skipped without it.
    if (!haveSqlite3())
        QSKIP("the stock sqlite3 tool is needed");
    QVERIFY(f.core->store().WriteLog(1, "Do Admin", 0).ok());
    QVERIFY(f.core->store().WriteLog(m_ana, "Da Ana", 0).ok());
    if (refused) {
        // Deletions refused with the engine's read-only error.
        bool ok = false;
        // The server and the file engine need different trigger syntax, but both raise their
        // engine's read-only error on any delete from UCLog.
        if (ulvex::test::onServer())
            sqlite3(f.users,
                    "create function guarda() returns trigger language plpgsql as $$ begin raise exception "
                    "using errcode = '25006', message = 'cannot execute DELETE in a read-only transaction'; "
                    "end $$; create trigger guarda before delete on UCLog for each row execute function guarda();",
                    &ok);
        else
            sqlite3(f.users,
                    "create trigger Guarda before delete on UCLog begin select raise(abort, "
                    "'attempt to write a readonly database'); end;",
                    &ok);
        QVERIFY(ok);
    }
    TViewLog w(*f.core);
    w.show();
    auto* usuario = w.findChild<QComboBox*>("ComboUsuario");
    usuario->setCurrentIndex(usuario->findText("Ana Souza"));
    f.dialogs.answerQuestion(DialogService::Yes);
    click(&w, "btexclui");
    if (refused) {
        // Said; no record claims a deletion.
        QCOMPARE(f.dialogs.last()->title, QStringLiteral("Error"));
        // The error text is passed as the failure message, so a mismatch shows what was said.
        QVERIFY2(f.dialogs.last()->text.contains("somente leitura"),
                 qPrintable(f.dialogs.last()->text));
    } else {
        QCOMPARE(f.dialogs.messages().size(), 0);
        // Success leaves a record of the deletion naming the chosen user. It is compared by its
        // first section only.
        left.prepend(QStringLiteral("Deletion of system log done: User = \"Ana Souza\""));
    }
    LogFilter all;
    all.from = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    all.to = QDateTime::currentDateTime().addSecs(5);
    QList<LogEntry> entries;
    QVERIFY(f.core->store().logEntries(all, &entries).ok());
    QStringList messages;
    for (const LogEntry& e : entries)
        messages.append(e.msg.section(QLatin1String(" | "), 0, 0));
    // Both lists are sorted because entries written in the same second come back in no fixed
    // order.
    messages.sort();
    left.sort();
    QCOMPARE(messages, left);
}

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
