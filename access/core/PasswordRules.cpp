/*
 * Checks a password change the way the change-password window needs it, and proposes a password
 * for a new user from the clock and the month.
 */
#include "access/core/PasswordRules.h"

#include "access/core/Seal.h"

namespace ulvex {

bool isObviousPassword(const QString& password, const QString& userName,
                       const QString& userLogin)
{
    // Without this test, contains() would report an empty password as found in any haystack.
    if (password.isEmpty())
        return false;
    const QString haystack = QStringLiteral("asdfqwerzxcv1234567890321654987teste")
                             + userName.toLower() + userLogin.toLower();
    // Matching is a substring test. With login admin, the password Min is obvious because min
    // occurs in the lower-cased login.
    return haystack.contains(password.toLower());
}

PasswordCheck checkPasswordChange(const QString& typedCurrent, const QString& typedNew,
                                  const QString& typedConfirm, const QString& userPassword,
                                  const QString& userName, const QString& userLogin,
                                  const PasswordPolicy& policy)
{
    auto fail = [](const QString& message, PasswordCheck::Field field) {
        PasswordCheck c;
        c.ok = false;
        c.message = message;
        c.focus = field;
        return c;
    };
    // Order matters: the current password is checked first, so a wrong one is reported even when
    // the new fields also disagree.
    if (typedCurrent != userPassword)
        return fail(QStringLiteral("Senha Atual não confere!"), PasswordCheck::Current);
    if (typedNew != typedConfirm)
        return fail(QStringLiteral("Os campos: Nova Senha e Confirmação devem ser iguais."),
                    PasswordCheck::New);
    if (typedNew == userPassword)
        return fail(QStringLiteral("Nova senha igual a senha atual"), PasswordCheck::New);
    // With forcePassword off and a zero minimum, an empty new password passes every later check,
    // since isObviousPassword returns false for it.
    if (policy.forcePassword && typedNew.isEmpty())
        return fail(QStringLiteral("A Senha é obrigatória"), PasswordCheck::New);
    if (typedNew.size() < policy.minPasswordLength)
        return fail(QStringLiteral("A senha deve conter no mínimo %1 caracteres")
                        .arg(policy.minPasswordLength),
                    PasswordCheck::New);
    if (isObviousPassword(typedNew, userName, userLogin))
        return fail(QStringLiteral("Proibido utilizar senhas obvias!"), PasswordCheck::New);
    return {};
}

QString proposePassword(const QTime& time, int month, quint16 encryptKey)
{
    // At 7 milliseconds in month 3, the source is 00703.
    const QString source = QStringLiteral("%1%2")
                               .arg(time.msec(), 3, 10, QLatin1Char('0'))
                               .arg(month, 2, 10, QLatin1Char('0'));
    // Characters 2 to 7 (1-based) of the seal.
    return SealText(source, encryptKey).mid(1, 6).toLower();
}

} // namespace ulvex
