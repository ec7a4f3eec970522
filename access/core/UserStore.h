#pragma once

// The users database of the access layer: its four tables, the initial
// administrator, the credential check, the user and rights primitives, the
// administration lists and the log. No user interface; every statement is
// text with its values quoted, run through the adapter.

#include "access/core/DataConn.h"
#include "access/core/RightsModel.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace ulvex {


// The core's properties as this system sets them.
struct AccessSettings {
    QString applicationId = QStringLiteral("ADOBasic");
    quint16 encryptKey = 0;
    bool logActive = true;
    QString initialLogin = QStringLiteral("Admin");
    QString initialPassword = QStringLiteral("tesgo7351");
    QString initialEmail;
    // Login window: failed attempts before the program ends (0: no limit).
    int maxLoginAttempts = 0;
    // Change-password window: an empty password refused; the shortest length.
    bool forcePassword = false;
    int minPasswordLength = 0;
};

// Table and column names.
namespace uctables {
inline const QString Users = QStringLiteral("UCTabUsers");
inline const QString Rights = QStringLiteral("UCTabRights");
inline const QString RightsEx = QStringLiteral("UCTabRightsEX");
inline const QString Log = QStringLiteral("UCLog");
} // namespace uctables

// The logged-in user.
struct TUserDef {
    int UserID = 0; // 0: nobody logged in
    int ProfileID = 0;
    QString UserName;
    QString UserLogin;
    QString UserPassword; // plain
    QString UserEmail;
    bool UserPrivileged = false;
};

struct UserRow {
    int id = 0;
    QString login;
    QString name;
    QString email;
    int profile = 0; // 0 when none (or null)
    bool privileged = false;
    QString sealedPassword;
};

struct ProfileRow {
    int id = 0;
    QString name;
};

struct LogEntry {
    QString userName; // empty when the user no longer exists
    int idUser = 0;
    QString msg;
    QString data; // "yyyyMMddhhmmss"
    int nivel = 0;
};

struct LogFilter {
    QDateTime from;
    QDateTime to;
    int minLevel = 0;
    int userId = 0; // 0: every user
};

class UserStore {
public:
    // The longest login and password the users table holds (a sealed text is
    // a third longer than its plain text, and UCPassword has 30 characters).
    static constexpr int kMaxLoginLength = 30;
    static constexpr int kMaxPasswordLength = 22;
    // Why a password cannot be stored (too long, characters the seal cannot
    // carry); empty when it can.
    static QString passwordProblem(const QString& password);

    UserStore(TUCDataConn& conn, AccessSettings settings);

    TUCDataConn& conn() const { return m_conn; }
    const AccessSettings& settings() const { return m_settings; }
    QString SealText(const QString& text) const;
    QString UnsealText(const QString& text) const;

    // Creates whichever of the rights, extra-rights and log tables is missing.
    sql::Status ensureTables();
    // Creates the users table when missing.
    sql::Status ensureUsersTable();
    // The four tables that are missing (empty when all are there).
    QStringList missingTables();
    // Creates the users table when missing, adds the initial administrator
    // when missing and grants its initial rights when it holds none.
    // `initialRightsGranted` tells whether the initial message is due.
    sql::Status ensureInitialAdmin(bool* initialRightsGranted = nullptr, int* adminId = nullptr);
    // The four tables and the initial administrator.
    sql::Status prepare(bool* initialRightsGranted = nullptr);
    // The message shown after the initial rights were granted ("\r" breaks lines).
    QString initialMessage() const;

    // Credential check: the login compared without regard to case, the sealed
    // password exactly; the row's key must match. `found` false on refusal.
    sql::Status checkCredentials(const QString& login, const QString& password, TUserDef* user,
                            bool* found);

    sql::Status AddUser(const QString& login, const QString& password, bool privileged, int profile,
                   const QString& email, const QString& name, int* newId = nullptr);
    sql::Status ChangeUser(int id, const QString& login, bool privileged, int profile,
                      const QString& email, const QString& name);
    sql::Status SetUserPassword(int id, const QString& password);
    sql::Status GrantRight(int id, const QString& compName);
    sql::Status GrantExtraRight(int id, const QString& compName, const QString& formName);
    sql::Status WriteLog(int userId, const QString& text, int level);

    // A menu item and every item enclosing it in `menu`.
    sql::Status grantMenuItem(int id, const QString& item, const QList<MenuItemDef>& menu);
    // Every menu item and every extra right (rows already held are kept).
    sql::Status grantEverything(int id, const QList<MenuItemDef>& menu);

    // Rights rows of a holder, for this application; the extra rights of one window.
    sql::Status rightsRows(int id, QList<RightRow>* rows);
    sql::Status extraRightsRows(int id, const QString& formName, QList<RightRow>* rows);

    // Administration lists.
    sql::Status users(QList<UserRow>* out);
    sql::Status profiles(QList<ProfileRow>* out);
    sql::Status findUserByLogin(const QString& login, UserRow* out, bool* found);
    sql::Status deleteUser(int id);
    sql::Status addProfile(const QString& description, int* newId = nullptr);
    sql::Status changeProfile(int id, const QString& description);
    sql::Status profileUserCount(int id, int* count);
    sql::Status deleteProfile(int id);

    // Rights of a holder as the rights window reads them (keys not checked):
    // menu names, and window + component pairs (RightsTree::controlKey).
    sql::Status holderRights(int id, QSet<QString>* menu, QSet<QString>* controls);
    // Replaces the holder's rows of this application.
    sql::Status saveRights(int id, const QStringList& menuNames,
                      const QList<QPair<QString, QString>>& controls);

    // Log entries, newest first.
    sql::Status logEntries(const LogFilter& filter, QList<LogEntry>* out);
    sql::Status deleteLog(const LogFilter& filter);
    // Users for the log filter: number and name, ordered by name.
    sql::Status logUsers(QList<QPair<int, QString>>* out);
    static QString logTime(const QDateTime& t);

private:
    sql::Status nextUserId(int* id);
    // Inserts the row `statement` gives for the next free number (users and
    // profiles share the numbering).
    sql::Status insertWithNewNumber(const std::function<QString(int)>& statement, int* newId);
    sql::Status checkSealable(const QString& what, const QString& text) const;
    sql::Status checkPassword(const QString& password) const;
    // Runs the statements in one write transaction; the first failure undoes them all.
    sql::Status runInOneTransaction(const QStringList& statements);
    QString rightKey(int id, const QString& name) const;
    QString logCondition(const LogFilter& filter) const;

    TUCDataConn& m_conn;
    AccessSettings m_settings;
};

} // namespace ulvex
