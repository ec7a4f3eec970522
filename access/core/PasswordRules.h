#pragma once

// The checks of the change-password window and the password proposed for a
// new user.

#include <QString>
#include <QTime>

namespace ulvex {

struct PasswordPolicy {
    bool forcePassword = false;
    int minPasswordLength = 0;
};

struct PasswordCheck {
    enum Field { None, Current, New };
    bool ok = true;
    QString message; // the warning to show when not ok
    Field focus = None;
};

// Runs the checks in order; the first that fails decides.
PasswordCheck checkPasswordChange(const QString& typedCurrent, const QString& typedNew,
                                  const QString& typedConfirm, const QString& userPassword,
                                  const QString& userName, const QString& userLogin,
                                  const PasswordPolicy& policy = {});

// True when the lower-cased password is part of the keyboard runs, the
// user's name or the user's login.
bool isObviousPassword(const QString& password, const QString& userName,
                       const QString& userLogin);

// Six lower-case characters taken from the seal of the time's milliseconds
// (3 digits) followed by the month (2 digits).
QString proposePassword(const QTime& time, int month, quint16 encryptKey);

} // namespace ulvex
