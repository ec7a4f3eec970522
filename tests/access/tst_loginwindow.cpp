/*
 * Drives the login window and the change-password window against the core that an AccessFixture
 * builds, by finding child widgets by object name and typing or clicking with QTest. Each test
 * sets USER, then sets the fixture up, and tears it down afterwards. Messages that the windows
 * would show are read back from the fixture's record of dialogs, so tests check their titles and
 * texts without a person answering them. The cancel test uses whenModal to act on the login window
 * that the core's own start opens.
 */
#include "AccessGuiFixture.h"

#include "access/gui/TLoginWindow.h"
#include "access/gui/TTrocaSenha.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ulvex;
using namespace ulvex::testutil;

class TestLoginWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layoutAndNames();
    void prefilledWithLongOsName();
    void enterLogsIn();
    void wrongPasswordWarnsAndStays();
    void closeRefusedUntilLogin();
    void cancelEndsProgram();
    void databaseErrorIsShown();
    void attemptsLimit();
    void longestLoginAndPasswordTyped();

    void changePassword_data();
    void changePassword();
    void changePasswordEmptyCurrent();

private:
    AccessFixture f;
};

void TestLoginWindow::init()
{
    // The login window prefills the user field from USER, as prefilledWithLongOsName shows.
    qputenv("USER", "fiscal");
    QVERIFY(f.setUp());
}

void TestLoginWindow::cleanup()
{
    f.tearDown();
}

void TestLoginWindow::layoutAndNames()
{
    TLoginWindow w(*f.core);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Login"));
    // Fixed size: 390 by 212.
    QCOMPARE(w.size(), QSize(390, 212));
    const struct {
        const char* name;
        const char* text;
    } labels[] = {{"LbUsuario", "Usuário "}, {"LbSenha", "Senha : "}};
    for (const auto& l : labels)
        QCOMPARE(w.findChild<QLabel*>(l.name)->text(), QString::fromUtf8(l.text));
    QCOMPARE(w.findChild<QPushButton*>("btOK")->text(), QStringLiteral("OK"));
    QCOMPARE(w.findChild<QPushButton*>("BtCancela")->text(), QStringLiteral("&Cancelar"));
    // The OK button cannot be reached with Tab.
    QVERIFY(!(w.findChild<QPushButton*>("btOK")->focusPolicy() & Qt::TabFocus));
    QVERIFY(w.findChild<QLabel*>("lbEsqueci")->isHidden());
    QLineEdit* senha = w.findChild<QLineEdit*>("EditSenha");
    // 22 characters at most, matching UserStore::kMaxPasswordLength.
    QCOMPARE(senha->maxLength(), 22);
    QCOMPARE(senha->echoMode(), QLineEdit::Password);
    for (const char* name : {"PTop", "PLeft", "PBottom", "ImgTop", "imgLeft"})
        QVERIFY2(w.findChild<QWidget*>(name), name);
    render(&w, "login");
}

void TestLoginWindow::prefilledWithLongOsName()
{
    // 33 characters, longer than the 30 a login may have.
    qputenv("USER", "fiscal.regional.sudeste.anatel.br");
    TLoginWindow w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit* user = w.findChild<QLineEdit*>("EditUsuario");
    QCOMPARE(user->text(), QStringLiteral("fiscal.regional.sudeste.anatel.br"));
    // With the user field prefilled, focus starts in the password field.
    QVERIFY(w.findChild<QLineEdit*>("EditSenha")->hasFocus());
    // Typing is limited to the 30 characters a login has; the longer name
    // can be shortened.
    user->setFocus();
    user->end(false);
    // The prefilled text keeps all 33 characters, but typing at its end adds nothing.
    QTest::keyClicks(user, "x");
    QCOMPARE(user->text(), QStringLiteral("fiscal.regional.sudeste.anatel.br"));
    QTest::keyClick(user, Qt::Key_Backspace);
    QCOMPARE(user->text(), QStringLiteral("fiscal.regional.sudeste.anatel.b"));
    user->clear();
    QTest::keyClicks(user, "abcdefghijklmnopqrstuvwxyz0123456789");
    // After clearing, 36 typed characters are cut to the first 30.
    QCOMPARE(user->text(), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
}

void TestLoginWindow::enterLogsIn()
{
    TLoginWindow w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QLineEdit*>("EditUsuario")->setText("admin");
    QLineEdit* senha = w.findChild<QLineEdit*>("EditSenha");
    QTest::keyClicks(senha, "tesgo7351");
    // Return in the password field logs in and closes the dialog without any message.
    QTest::keyClick(senha, Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QVERIFY(f.core->isLoggedIn());
    QVERIFY(!w.cancelled());
    QVERIFY(f.dialogs.interactions().isEmpty());
}

void TestLoginWindow::wrongPasswordWarnsAndStays()
{
    TLoginWindow w(*f.core);
    w.show();
    w.findChild<QLineEdit*>("EditUsuario")->setText("Admin");
    w.findChild<QLineEdit*>("EditSenha")->setText("errada");
    QTest::mouseClick(w.findChild<QPushButton*>("btOK"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    // The failed attempt is counted, one warning is shown, and the typed password stays in the
    // field.
    QCOMPARE(w.failedAttempts(), 1);
    QCOMPARE(f.dialogs.interactions().size(), 1);
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Warning"));
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Usuário ou Senha inválidos!"));
    QCOMPARE(w.findChild<QLineEdit*>("EditSenha")->text(), QStringLiteral("errada"));
    QVERIFY(!f.core->isLoggedIn());
}

void TestLoginWindow::closeRefusedUntilLogin()
{
    TLoginWindow w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Closing, Escape and reject() all leave the window open until a login succeeds.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    w.reject();
    QVERIFY(w.isVisible());
}

void TestLoginWindow::cancelEndsProgram()
{
    // The core's start: login window, cancel, nothing granted, program ends.
    whenModal<TLoginWindow>([](TLoginWindow* w) {
        QTest::mouseClick(w->findChild<QPushButton*>("BtCancela"), Qt::LeftButton);
    });
    f.core->BeginLogin();
    // Cancelling ends the program once, with no user logged in.
    QCOMPARE(f.terminated, 1);
    QVERIFY(!f.core->isLoggedIn());
}

void TestLoginWindow::databaseErrorIsShown()
{
    // A users database that does not exist; a separate core is built from the changed context.
    f.ctx->config().CUser = f.dir->filePath("sumiu.db");
    TUserControl core(*f.ctx);
    core.disableAutoStart();
    TLoginWindow w(core);
    w.show();
    w.findChild<QLineEdit*>("EditUsuario")->setText("Admin");
    w.findChild<QLineEdit*>("EditSenha")->setText("tesgo7351");
    QTest::mouseClick(w.findChild<QPushButton*>("btOK"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QVERIFY(!core.isLoggedIn());
    // The error title and the missing file's name are shown, and the window stays.
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Error"));
    QVERIFY(f.dialogs.last()->text.contains("sumiu.db"));
}

void TestLoginWindow::attemptsLimit()
{
    AccessSettings s = TUserControl::settingsFrom(*f.ctx);
    // With a limit of 2, the first failure leaves the window open and the second cancels and hides
    // it.
    s.maxLoginAttempts = 2;
    TUserControl core(*f.ctx, s);
    core.disableAutoStart();
    TLoginWindow w(core);
    w.show();
    w.findChild<QLineEdit*>("EditUsuario")->setText("Admin");
    w.findChild<QLineEdit*>("EditSenha")->setText("x");
    QTest::mouseClick(w.findChild<QPushButton*>("btOK"), Qt::LeftButton);
    QVERIFY(!w.cancelled());
    QTest::mouseClick(w.findChild<QPushButton*>("btOK"), Qt::LeftButton);
    QVERIFY(w.cancelled());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.dialogs.last()->title, QStringLiteral("Error"));
    QCOMPARE(f.dialogs.last()->text,
             QStringLiteral("2 Tentativas de login inválido. Por motivos de segunça o \rsistema "
                            "será fechado."));
}

void TestLoginWindow::longestLoginAndPasswordTyped()
{
    // Whatever the administration windows can store can be typed here and in
    // the change-password window.
    const QString login = QStringLiteral("maria.da.conceicao.albuquerque");
    const QString password = QStringLiteral("Cx7#pQ2!vB9@kL4$mN8%rT");
    // Exactly the longest login and password the store accepts, so both fit the fields in full.
    QCOMPARE(login.size(), UserStore::kMaxLoginLength);
    QCOMPARE(password.size(), UserStore::kMaxPasswordLength);
    QVERIFY(f.core->AddUser(login, password, false, 0, "", "Maria").ok());
    TLoginWindow w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* user = w.findChild<QLineEdit*>("EditUsuario");
    user->clear();
    QTest::keyClicks(user, login);
    QTest::keyClicks(w.findChild<QLineEdit*>("EditSenha"), password);
    QTest::keyClick(w.findChild<QLineEdit*>("EditSenha"), Qt::Key_Return);
    QVERIFY(f.core->isLoggedIn());
    QCOMPARE(f.core->currentUser().UserLogin, login);

    TTrocaSenha change(*f.core);
    change.show();
    QTest::keyClicks(change.findChild<QLineEdit*>("EditAtu"), password);
    QTest::keyClicks(change.findChild<QLineEdit*>("EditNova"), "Hq3zWv");
    QTest::keyClicks(change.findChild<QLineEdit*>("EditConfirma"), "Hq3zWv");
    // The same longest password is accepted as the current one in the change-password window.
    QTest::mouseClick(change.findChild<QPushButton*>("btGrava"), Qt::LeftButton);
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Senha alterada com sucesso!"));
}

void TestLoginWindow::changePassword_data()
{
    QTest::addColumn<QString>("atual");
    QTest::addColumn<QString>("nova");
    QTest::addColumn<QString>("confirma");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // An empty focus value means success: an Information message and the window closes; otherwise
    // a Warning and focus moves to the named field.
    QTest::addColumn<QString>("stored"); // the password that logs in afterwards

    QTest::newRow("saved") << "k7Lp2" << "Mh5pz" << "Mh5pz" << "Senha alterada com sucesso!"
                           << "" << "Mh5pz";
    // "K7Lp2" differs from "k7Lp2" only in case, and is refused.
    QTest::newRow("current wrong") << "K7Lp2" << "Mh5pz" << "Mh5pz" << "Senha Atual não confere!"
                                   << "EditAtu" << "k7Lp2";
    QTest::newRow("confirmation differs")
        << "k7Lp2" << "Mh5pz" << "mh5pz" << "Os campos: Nova Senha e Confirmação devem ser iguais."
        << "EditNova" << "k7Lp2";
    QTest::newRow("same as current") << "k7Lp2" << "k7Lp2" << "k7Lp2"
                                     << "Nova senha igual a senha atual" << "EditNova" << "k7Lp2";
    QTest::newRow("obvious") << "k7Lp2" << "Teste" << "Teste" << "Proibido utilizar senhas obvias!"
                             << "EditNova" << "k7Lp2";
    // "NA.SO" matches "na.so" inside the login "ana.souza" when case is ignored.
    QTest::newRow("part of the login") << "k7Lp2" << "NA.SO" << "NA.SO"
                                       << "Proibido utilizar senhas obvias!" << "EditNova"
                                       << "k7Lp2";
    // An empty new password is accepted, the message names the login, and the stored password
    // becomes empty.
    QTest::newRow("emptied") << "k7Lp2" << "" << "" << "Retirada senha do Login ana.souza" << ""
                             << "";
}

void TestLoginWindow::changePassword()
{
    QFETCH(QString, atual);
    QFETCH(QString, nova);
    QFETCH(QString, confirma);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, stored);
    QVERIFY(f.core->AddUser("ana.souza", "k7Lp2", false, 0, "", "Ana Souza").ok());
    QVERIFY(f.loginAs("ana.souza", "k7Lp2"));
    TTrocaSenha w(*f.core);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Segurança"));
    QCOMPARE(w.findChild<QLabel*>("lbDescricao")->text(), QStringLiteral("Trocar Senha"));
    QVERIFY(w.findChild<QLineEdit*>("EditAtu")->isEnabled());
    w.findChild<QLineEdit*>("EditAtu")->setText(atual);
    w.findChild<QLineEdit*>("EditNova")->setText(nova);
    w.findChild<QLineEdit*>("EditConfirma")->setText(confirma);
    QTest::mouseClick(w.findChild<QPushButton*>("btGrava"), Qt::LeftButton);
    // Exactly one message per save attempt.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.last()->text, message);
    if (focus.isEmpty()) {
        QCOMPARE(f.dialogs.last()->title, QStringLiteral("Information"));
        QVERIFY(!w.isVisible());
        // The logged-in user's password in memory becomes the new one.
        QCOMPARE(f.core->currentUser().UserPassword, stored);
    } else {
        QCOMPARE(f.dialogs.last()->title, QStringLiteral("Warning"));
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget(), w.findChild<QLineEdit*>(focus));
    }
    // The stored password is the one that logs in now.
    bool found = false;
    TUserDef u;
    // For every row the database holds the expected password, whether the save succeeded or was
    // refused.
    QVERIFY(f.core->store().checkCredentials("ana.souza", stored, &u, &found).ok());
    QVERIFY(found);
    if (QByteArray(QTest::currentDataTag()) == "current wrong")
        render(&w, "trocasenha");
}

void TestLoginWindow::changePasswordEmptyCurrent()
{
    QVERIFY(f.core->AddUser("bia", "", false, 0, "", "Bia").ok());
    QVERIFY(f.loginAs("bia", ""));
    TTrocaSenha w(*f.core);
    w.show();
    // With an empty current password the current-password field is disabled.
    QVERIFY(!w.findChild<QLineEdit*>("EditAtu")->isEnabled());
    // Saving an empty new password is refused.
    QTest::mouseClick(w.findChild<QPushButton*>("btGrava"), Qt::LeftButton);
    // An empty new password equals the empty current one, so it is refused.
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Nova senha igual a senha atual"));
    w.findChild<QLineEdit*>("EditNova")->setText("Mh5pz");
    w.findChild<QLineEdit*>("EditConfirma")->setText("Mh5pz");
    QTest::mouseClick(w.findChild<QPushButton*>("btGrava"), Qt::LeftButton);
    QCOMPARE(f.dialogs.last()->text, QStringLiteral("Senha alterada com sucesso!"));
    QVERIFY(f.loginAs("bia", "Mh5pz"));
}

QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
