/*
 * Tests the password rules through their three entry points: the full change check, the
 * obvious-password detector and the proposal generator. Each change row gives the current, new,
 * confirmation and stored passwords plus a policy, and expects a message and a focus field. Every
 * call uses the fixed name "Maria Silva" and login "msilva", which the name-part rows depend on.
 */
#include "access/core/PasswordRules.h"
#include "access/core/Seal.h"

#include <QTest>

using namespace ulvex;

class TestPasswordRules : public QObject {
    Q_OBJECT
private slots:
    void change_data();
    void change();
    void obvious_data();
    void obvious();
    void proposal();
};

void TestPasswordRules::change_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");

    // The data table stores the focus enum as int, so its values are copied to ints here and
    // compared as int(c.focus) in change().
    const int cur = PasswordCheck::Current;
    const int nw = PasswordCheck::New;
    const int none = PasswordCheck::None;
    QTest::newRow("ok") << "Old9" << "Xk8pm" << "Xk8pm" << "Old9" << 0 << false << "" << none;
    QTest::newRow("current wrong") << "old9" << "Xk8pm" << "Xk8pm" << "Old9" << 0 << false
                                   << "Senha Atual não confere!" << cur;
    // Here the current password is wrong and the new and confirmation fields also differ, yet only
    // the current-password message comes back, so that check runs first.
    QTest::newRow("current checked before the rest")
        << "x" << "a" << "b" << "Old9" << 0 << false << "Senha Atual não confere!" << cur;
    QTest::newRow("confirmation differs in case")
        << "Old9" << "Xk8pm" << "xk8pm" << "Old9" << 0 << false
        << "Os campos: Nova Senha e Confirmação devem ser iguais." << nw;
    QTest::newRow("same as current") << "Old9" << "Old9" << "Old9" << "Old9" << 0 << false
                                     << "Nova senha igual a senha atual" << nw;
    // All four fields are empty, so the current password matches the stored one. The
    // same-as-current rule then fires before the empty-new case, which would otherwise pass
    // unforced.
    QTest::newRow("empty user saves empty")
        << "" << "" << "" << "" << 0 << false << "Nova senha igual a senha atual" << nw;
    QTest::newRow("empty new allowed") << "Old9" << "" << "" << "Old9" << 0 << false << "" << none;
    // This row differs from the one above only in force, so an empty new password is refused only
    // when the policy forces one.
    QTest::newRow("empty new forced") << "Old9" << "" << "" << "Old9" << 0 << true
                                      << "A Senha é obrigatória" << nw;
    QTest::newRow("too short") << "Old9" << "Xk8" << "Xk8" << "Old9" << 5 << false
                               << "A senha deve conter no mínimo 5 caracteres" << nw;
    QTest::newRow("obvious run") << "Old9" << "Teste" << "Teste" << "Old9" << 0 << false
                                 << "Proibido utilizar senhas obvias!" << nw;
    // "SILVA" is the surname in the fixed name passed by change(), matched regardless of case.
    QTest::newRow("part of the name") << "Old9" << "SILVA" << "SILVA" << "Old9" << 0 << false
                                      << "Proibido utilizar senhas obvias!" << nw;
}

void TestPasswordRules::change()
{
    QFETCH(QString, current);
    QFETCH(QString, typedNew);
    QFETCH(QString, confirm);
    QFETCH(QString, stored);
    QFETCH(int, minLength);
    QFETCH(bool, force);
    QFETCH(QString, message);
    QFETCH(int, focus);
    PasswordPolicy policy;
    policy.forcePassword = force;
    policy.minPasswordLength = minLength;
    const PasswordCheck c = checkPasswordChange(current, typedNew, confirm, stored,
                                                "Maria Silva", "msilva", policy);
    QCOMPARE(c.ok, message.isEmpty());
    QCOMPARE(c.message, message);
    QCOMPARE(int(c.focus), focus);
}

void TestPasswordRules::obvious_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("obvious");
    // Each of these thirteen letters and each digit counts as obvious on its own, while the "b"
    // row below is a single letter outside the list and does not.
    for (const char* letter : {"a", "s", "d", "f", "q", "w", "e", "r", "z", "x", "c", "v", "t"})
        QTest::addRow("letter %s", letter) << QString::fromLatin1(letter) << true;
    for (int d = 0; d <= 9; ++d)
        QTest::addRow("digit %d", d) << QString::number(d) << true;
    QTest::newRow("asdf") << "ASDF" << true;
    QTest::newRow("keyboard run") << "1234567890" << true;
    QTest::newRow("reverse run") << "321654" << true;
    QTest::newRow("login part") << "SILV" << true;
    // "ria si" spans the blank inside "Maria Silva" and differs from it in case, so name parts are
    // matched with the space and without regard to case.
    QTest::newRow("name part") << "ria si" << true;
    QTest::newRow("login") << "MSilva" << true;
    QTest::newRow("b") << "b" << false;
    QTest::newRow("mixed") << "k7Lp2" << false;
    QTest::newRow("not a run") << "1357" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPasswordRules::obvious()
{
    QFETCH(QString, password);
    QFETCH(bool, obvious);
    QCOMPARE(isObviousPassword(password, "Maria Silva", "msilva"), obvious);
}

void TestPasswordRules::proposal()
{
    // The last assertion changes only the millisecond, from 7 to 8, and expects a different
    // proposal, so the milliseconds feed the result.
    const QTime t(10, 20, 30, 7);
    const QString p = proposePassword(t, 3, 1979);
    // Characters 2 to 7 of the seal of "00703", lower-cased.
    QCOMPARE(p, SealText("00703", 1979).mid(1, 6).toLower());
    QCOMPARE(p.size(), 6);
    QCOMPARE(p, p.toLower());
    QVERIFY(proposePassword(QTime(10, 20, 30, 8), 3, 1979) != p);
}

QTEST_APPLESS_MAIN(TestPasswordRules)
#include "tst_passwordrules.moc"
