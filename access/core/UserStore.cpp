/*
 * Keeps the users database of the access layer on top of the TUCDataConn adapter. Each operation
 * builds SQL text, passes its values through quote, runs it with OpenQuery or ExecuteStatement and
 * returns the adapter's Status. Passwords and row keys are sealed with the settings' key. A user
 * row's UCKey seals its id, login and plain password, and a rights row's key seals the holder id
 * and component name, so checkCredentials and ChangeUser can detect rows edited outside the layer.
 * Users ('U') and profiles ('P') share UCTabUsers and one numbering. Writes of several statements
 * run between beginWrite and commit, with rollback on the first failure.
 */
#include "access/core/UserStore.h"

#include "access/core/RightsTree.h"
#include "access/core/Seal.h"

using ulvex::sql::quote;

namespace ulvex {

using sql::Status;

namespace {

// A null column reads as 0. Any other value goes through QVariant::toInt, which also gives 0 for
// text that is not a number.
int toInt(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Text-to-boolean rule: any non-zero number is true.
bool toBool(const QVariant& v)
{
    // Null, as in a column left empty, counts as false.
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Numeric text such as "-1" (what AddUser stores for privileged) or " 1 " is trimmed and
    // parsed, so "-1" gives true and "0" gives false.
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return n != 0;
    // Only non-numeric text reaches here: "TRUE" or "true" gives true, and any other word such as
    // "yes" gives false.
    return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString num(int n)
{
    return QString::number(n);
}

} // namespace

// The connection is held by reference, so it must outlive the store; the settings are moved in and
// kept by value.
UserStore::UserStore(TUCDataConn& conn, AccessSettings settings)
    : m_conn(conn), m_settings(std::move(settings))
{
}

// Seals with the encryption key from the settings, so sealing and unsealing only match while that
// key is unchanged.
QString UserStore::SealText(const QString& text) const
{
    return ulvex::SealText(text, m_settings.encryptKey);
}

QString UserStore::UnsealText(const QString& text) const
{
    return ulvex::UnsealText(text, m_settings.encryptKey);
}

// Key of a rights row: the seal of the holder id's digits followed by the component name. For id
// 12 and name "Menu1", the sealed text is "12Menu1".
QString UserStore::rightKey(int id, const QString& name) const
{
    return SealText(num(id) + name);
}

// `what` names the field in the error text, for example "O login". A text the seal can carry gives
// a success status.
Status UserStore::checkSealable(const QString& what, const QString& text) const
{
    if (canSeal(text))
        return {};
    return Status::error(QStringLiteral("%1 contém caracteres que não podem ser gravados na "
                                        "base de usuários.")
                             .arg(what));
}

// The length is checked first, so an overlong password reports the length limit even if it also
// has characters the seal cannot carry. An empty result means the password can be stored.
QString UserStore::passwordProblem(const QString& password)
{
    if (password.size() > kMaxPasswordLength)
        return QStringLiteral("A senha pode ter no máximo %1 caracteres.").arg(kMaxPasswordLength);
    if (!canSeal(password))
        return QStringLiteral("A senha contém caracteres que não podem ser gravados na base de "
                              "usuários.");
    return {};
}

Status UserStore::checkPassword(const QString& password) const
{
    const QString problem = passwordProblem(password);
    return problem.isEmpty() ? Status() : Status::error(problem);
}

// Each missing table is created in turn. The first failed CREATE returns at once, and the tables
// after it are not attempted.
Status UserStore::ensureTables()
{
    if (!m_conn.TableExists(uctables::Rights)) {
        // The extra-rights table name is built further down by appending "EX" to the rights table
        // name, which gives the RightsEx name.
        const Status s = m_conn.ExecuteStatement(
            QStringLiteral("Create Table %1( %2 int, %3 varchar(50), %4 varchar(50), %5 varchar(255) )")
                .arg(uctables::Rights, QStringLiteral("UCIdUser"), QStringLiteral("UCModule"),
                     QStringLiteral("UCCompName"), QStringLiteral("UCKey")));
        if (!s)
            return s;
    }
    if (!m_conn.TableExists(uctables::RightsEx)) {
        const Status s = m_conn.ExecuteStatement(
            QStringLiteral("Create Table %1EX( %2 int, %3 varchar(50), %4 varchar(50), %5 "
                           "varchar(50), %6 varchar(255) )")
                .arg(uctables::Rights, QStringLiteral("UCIdUser"), QStringLiteral("UCModule"),
                     QStringLiteral("UCCompName"), QStringLiteral("UCFormName"),
                     QStringLiteral("UCKey")));
        if (!s)
            return s;
    }
    // The log table is only created while logging is active. Its Data column has 14 characters,
    // the width of logTime's output.
    if (m_settings.logActive && !m_conn.TableExists(uctables::Log)) {
        const Status s = m_conn.ExecuteStatement(
            QStringLiteral("Create Table ") + uctables::Log + QStringLiteral(" ( ")
            + QStringLiteral("IdUser int ,") + QStringLiteral("MSG varchar(250), ")
            + QStringLiteral("Data varchar(14), ") + QStringLiteral("Nivel Int)"));
        if (!s)
            return s;
    }
    return {};
}

Status UserStore::ensureUsersTable()
{
    if (!m_conn.TableExists(uctables::Users)) {
        const QString columns[] = {
            QStringLiteral("UCIdUser"),     QStringLiteral("UCUserName"), QStringLiteral("UCLogin"),
            QStringLiteral("UCPassword"),   QStringLiteral("UCEmail"),
            QStringLiteral("UCPrivileged"), QStringLiteral("UCTypeRec"),  QStringLiteral("UCProfile"),
            QStringLiteral("UCKey")};
        // Each arg call fills the lowest placeholder left. The table name takes %1 and the loop
        // then fills %2 to %10 in column order, so the columns array must stay in the same order
        // as the types in the text.
        QString statement = QStringLiteral(
            "Create Table %1( %2 int, %3 varchar(30), %4 varchar(30), %5 varchar(30), %6 "
            "varchar(150), %7 int, %8 char(1), %9 int, %10 varchar(255) )");
        statement = statement.arg(uctables::Users);
        for (const QString& c : columns)
            statement = statement.arg(c);
        return m_conn.ExecuteStatement(statement);
    }
    return {};
}

QStringList UserStore::missingTables()
{
    QStringList missing;
    // Checks all four tables, the log table included, whatever logActive says.
    for (const QString& table : {uctables::Users, uctables::Rights, uctables::RightsEx, uctables::Log}) {
        if (!m_conn.TableExists(table))
            missing.append(table);
    }
    return missing;
}

// Flags are reset first so that every early return leaves initialRightsGranted false. It becomes
// true only after the first rights were inserted and committed.
Status UserStore::ensureInitialAdmin(bool* initialRightsGranted, int* adminId)
{
    if (initialRightsGranted)
        *initialRightsGranted = false;
    Status s = ensureUsersTable();
    if (!s)
        return s;

    sql::ResultSet rs;
    s = m_conn.OpenQuery(QStringLiteral("Select UCIdUser as idUser from UCTabUsers where UCLogin = ")
                             + quote(m_settings.initialLogin),
                         &rs);
    if (!s)
        return s;
    int id = 0;
    // No row with the initial login: the administrator is created privileged, with profile 0, and
    // its login is used as its name. AddUser returns the new number in id.
    if (rs.isEmpty()) {
        s = AddUser(m_settings.initialLogin, m_settings.initialPassword, true, 0,
                    m_settings.initialEmail, m_settings.initialLogin, &id);
        if (!s)
            return s;
    } else {
        id = toInt(rs.value(0, QStringLiteral("idUser")));
    }
    if (adminId)
        *adminId = id;

    rs = {};
    s = m_conn.OpenQuery(QStringLiteral("Select UCIdUser from UCTabRights Where UCIdUser = %1 and "
                                        "UCModule = %2")
                             .arg(num(id), quote(m_settings.applicationId)),
                         &rs);
    if (!s)
        return s;
    // The administrator already holds at least one right for this application, so nothing is
    // granted and no initial message is due.
    if (!rs.isEmpty())
        return {};

    QStringList items = {QStringLiteral("ControledeUsurios1"), QStringLiteral("PerfildeUsurios1"),
                         QStringLiteral("rocarSenha1")};
    if (m_settings.logActive)
        items.append(QStringLiteral("LogDoSistema1"));
    // All first rights go in one write transaction. Any failed grant rolls them all back, so a
    // later start finds no rights and tries again.
    s = m_conn.beginWrite();
    if (!s)
        return s;
    for (const QString& item : items) {
        // The item, then its enclosing "&Segurança" menu.
        for (const QString& name : {item, QStringLiteral("Segurana1")}) {
            s = GrantRight(id, name);
            if (!s) {
                m_conn.rollback();
                return s;
            }
        }
    }
    s = m_conn.commit();
    if (!s) {
        m_conn.rollback();
        return s;
    }
    if (initialRightsGranted)
        *initialRightsGranted = true;
    return {};
}

Status UserStore::prepare(bool* initialRightsGranted)
{
    if (initialRightsGranted)
        *initialRightsGranted = false;
    Status s = ensureTables();
    if (!s)
        return s;
    return ensureInitialAdmin(initialRightsGranted);
}

QString UserStore::initialMessage() const
{
    // The empty entries become blank lines. The ":user" and ":password" placeholders are replaced
    // after joining.
    const QStringList lines = {
        QStringLiteral("ATENÇÃO Login Inicial:"), QString(), QStringLiteral("Usuário : :user"),
        QStringLiteral("Senha : :password"),      QString(),
        QStringLiteral("Defina as permissões para este usuário."),
    };
    QString text = lines.join(QLatin1Char('\r'));
    text.replace(QLatin1String(":user"), m_settings.initialLogin);
    text.replace(QLatin1String(":password"), m_settings.initialPassword);
    return text;
}

Status UserStore::checkCredentials(const QString& login, const QString& password, TUserDef* user,
                                   bool* found)
{
    *found = false;
    // A login or password the seal cannot carry can never match a stored row. It is treated as a
    // refusal (found false, success status), not as an error.
    if (!canSeal(password) || !canSeal(login))
        return {};
    // The password is sealed before the query because only the sealed form is stored in
    // UCPassword.
    const QString sealed = SealText(password);
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(QStringLiteral("Select * from UCTabUsers Where UCLogin = ")
                                          + quote(login) + QStringLiteral(" and UCPassword = ")
                                          + quote(sealed),
                                      &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r) {
        // The database compares text without regard to case; the seal is
        // compared exactly.
        const QString stored = rs.value(r, QStringLiteral("UCPassword")).toString();
        if (stored != sealed)
            continue;
        // The stored key must unseal to id digits + stored login + plain password. For example, id
        // 3, login "op" and password "pw1" give "3oppw1".
        const int id = toInt(rs.value(r, QStringLiteral("UCIdUser")));
        const QString storedLogin = rs.value(r, QStringLiteral("UCLogin")).toString();
        const QString plain = UnsealText(stored);
        const QString key = rs.value(r, QStringLiteral("UCKey")).toString();
        if (UnsealText(key) != num(id) + storedLogin + plain)
            return {}; // a row changed outside the layer
        // The user is filled from the first row whose seal matches exactly. Further rows are not
        // examined.
        TUserDef u;
        u.UserID = id;
        u.UserName = rs.value(r, QStringLiteral("UCUserName")).toString();
        u.UserLogin = storedLogin;
        u.UserPassword = plain;
        u.UserEmail = rs.value(r, QStringLiteral("UCEmail")).toString();
        u.UserPrivileged = toBool(rs.value(r, QStringLiteral("UCPrivileged")));
        u.ProfileID = toInt(rs.value(r, QStringLiteral("UCProfile")));
        if (user)
            *user = u;
        *found = id != 0;
        return {};
    }
    return {};
}

// Max over an empty table yields null, which toInt reads as 0. The first number is therefore 1,
// and after a largest id of 7 the next is 8.
Status UserStore::nextUserId(int* id)
{
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select Max(UCIdUser) as IdUser from UCTabUsers"), &rs);
    if (!s)
        return s;
    *id = (rs.isEmpty() ? 0 : toInt(rs.value(0, QStringLiteral("IdUser")))) + 1;
    return {};
}

// The lambda receives the number only after the Max query, so the statement can embed it. On any
// failure the transaction is rolled back and newId is left unchanged.
Status UserStore::insertWithNewNumber(const std::function<QString(int)>& statement, int* newId)
{
    // Numbering and inserting in one write transaction: two workstations
    // cannot take the same number.
    Status s = m_conn.beginWrite();
    if (!s)
        return s;
    int id = 0;
    s = nextUserId(&id);
    if (s)
        s = m_conn.ExecuteStatement(statement(id));
    if (s)
        s = m_conn.commit();
    if (!s) {
        m_conn.rollback();
        return s;
    }
    if (newId)
        *newId = id;
    return {};
}

// The login and password are validated before any write, so a refused value never consumes a
// number.
Status UserStore::AddUser(const QString& login, const QString& password, bool privileged,
                          int profile, const QString& email, const QString& name, int* newId)
{
    Status s = checkSealable(QStringLiteral("O login"), login);
    if (!s)
        return s;
    s = checkPassword(password);
    if (!s)
        return s;
    return insertWithNewNumber(
        [&](int id) {
            // The first arg call fills %1 to %9 with the table and column names, and the separate
            // arg call fills %10 with UCKey. The value list must follow the same column order.
            return QStringLiteral("Insert into %1( %2, %3, %4, %5, %6, %7, %8, %9, %10) VALUES(")
                       .arg(uctables::Users, QStringLiteral("UCIdUser"),
                            QStringLiteral("UCUserName"), QStringLiteral("UCLogin"),
                            QStringLiteral("UCPassword"), QStringLiteral("UCEmail"),
                            QStringLiteral("UCPrivileged"), QStringLiteral("UCProfile"),
                            QStringLiteral("UCTypeRec"))
                       .arg(QStringLiteral("UCKey"))
                   + QStringList{num(id), quote(name), quote(login), quote(SealText(password)),
                                 quote(email),
                                 privileged ? QStringLiteral("-1") : QStringLiteral("0"),
                                 num(profile), QStringLiteral("'U'"),
                                 quote(SealText(num(id) + login + password))}
                         .join(QStringLiteral(", "))
                   + QLatin1Char(')');
        },
        newId);
}

// The password is not passed in; it is recovered by unsealing the stored one, because the key must
// be rebuilt when the login changes.
Status UserStore::ChangeUser(int id, const QString& login, bool privileged, int profile,
                             const QString& email, const QString& name)
{
    Status s = checkSealable(QStringLiteral("O login"), login);
    if (!s)
        return s;
    sql::ResultSet rs;
    s = m_conn.OpenQuery(QStringLiteral("Select UCPassword as senha, UCLogin as login, UCKey as "
                                        "chave from UCTabUsers where UCIdUser = ")
                             + num(id),
                         &rs);
    if (!s)
        return s;
    if (rs.isEmpty())
        return Status::error(QStringLiteral("Usuário %1 não encontrado.").arg(id));
    const QString password = UnsealText(rs.value(0, QStringLiteral("senha")).toString());
    // The key is sealed again from the stored password: a row changed
    // outside the layer must not be made valid that way.
    const QString storedLogin = rs.value(0, QStringLiteral("login")).toString();
    // On a key mismatch the method returns an error and no UPDATE runs. The message points to
    // SetUserPassword, which rewrites the key.
    if (UnsealText(rs.value(0, QStringLiteral("chave")).toString()) != num(id) + storedLogin + password)
        return Status::error(QStringLiteral("O registro do usuário \"%1\" foi alterado fora do "
                                            "sistema (a chave não confere). Nada foi gravado; "
                                            "defina uma nova senha para ele.")
                                 .arg(storedLogin));
    return m_conn.ExecuteStatement(
        QStringLiteral("Update UCTabUsers Set UCUserName = %1, UCLogin = %2, UCEmail = %3, "
                       "UCPrivileged = %4, UCProfile = %5, UCKey = %6 where UCIdUser = %7")
            .arg(quote(name), quote(login), quote(email),
                 privileged ? QStringLiteral("-1") : QStringLiteral("0"), num(profile),
                 quote(SealText(num(id) + login + password)), num(id)));
}

// Only the password is validated. The key is rebuilt from the stored login and the new password
// without checking the old key, which is how a row with a mismatched key becomes consistent again.
Status UserStore::SetUserPassword(int id, const QString& password)
{
    Status s = checkPassword(password);
    if (!s)
        return s;
    sql::ResultSet rs;
    s = m_conn.OpenQuery(QStringLiteral("Select UCLogin as login, UCPassword as senha from "
                                        "UCTabUsers where UCIdUser = ")
                             + num(id),
                         &rs);
    if (!s)
        return s;
    if (rs.isEmpty())
        return Status::error(QStringLiteral("Usuário %1 não encontrado.").arg(id));
    const QString login = rs.value(0, QStringLiteral("login")).toString();
    return m_conn.ExecuteStatement(
        QStringLiteral("Update UCTabUsers Set UCPassword = %1, UCKey = %2 where UCIdUser = %3")
            .arg(quote(SealText(password)), quote(SealText(num(id) + login + password)), num(id)));
}

// An empty component name is skipped with a success status, so callers can pass names that may be
// empty.
Status UserStore::GrantRight(int id, const QString& compName)
{
    if (compName.isEmpty())
        return {};
    return m_conn.ExecuteStatement(
        QStringLiteral("Insert into %1( %2, %3, %4, %5) Values( %6, %7, %8, %9)")
            .arg(uctables::Rights, QStringLiteral("UCIdUser"), QStringLiteral("UCModule"),
                 QStringLiteral("UCCompName"), QStringLiteral("UCKey"), num(id),
                 quote(m_settings.applicationId), quote(compName), quote(rightKey(id, compName))));
}

// The values follow the column order UCFormName then UCCompName. The key seals only the id and the
// component name, not the window name. The eleventh placeholder is filled by a second arg call.
Status UserStore::GrantExtraRight(int id, const QString& compName, const QString& formName)
{
    return m_conn.ExecuteStatement(
        QStringLiteral("INSERT INTO %1EX( %2, %3, %4, %5, %6) VALUES (%7, %8, %9, %10, %11)")
            .arg(uctables::Rights, QStringLiteral("UCIdUser"), QStringLiteral("UCModule"),
                 QStringLiteral("UCFormName"), QStringLiteral("UCCompName"),
                 QStringLiteral("UCKey"), num(id), quote(m_settings.applicationId),
                 quote(formName), quote(compName))
            .arg(quote(rightKey(id, compName))));
}

// Fixed-width, most significant field first, so comparing these strings as text orders them in
// time. logCondition and the log's "order by data" rely on this.
QString UserStore::logTime(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMddhhmmss"));
}

// Does nothing, with success, while logging is off. The text is cut to 250 characters to fit the
// MSG column.
Status UserStore::WriteLog(int userId, const QString& text, int level)
{
    if (!m_settings.logActive)
        return {};
    return m_conn.ExecuteStatement(
        QStringLiteral("Insert into ") + uctables::Log
        + QStringLiteral("( IdUser, MSG, Data, Nivel) Values ( ")
        + QStringList{num(userId), quote(text.left(250)),
                      quote(logTime(QDateTime::currentDateTime())), num(level)}
              .join(QStringLiteral(", "))
        + QStringLiteral(")"));
}

// Runs without its own transaction, so a failure can leave the earlier items of the chain granted.
// Names are added to `held` as they are granted, so a name repeated in the chain is inserted only
// once.
Status UserStore::grantMenuItem(int id, const QString& item, const QList<MenuItemDef>& menu)
{
    QSet<QString> held;
    QSet<QString> unused;
    Status s = holderRights(id, &held, &unused);
    if (!s)
        return s;
    QStringList chain = {item};
    // The chain is the item followed by every item that encloses it in `menu`, so the item stays
    // reachable through its parent menus.
    chain += enclosingItems(menu, item);
    for (const QString& name : chain) {
        if (held.contains(name))
            continue;
        s = GrantRight(id, name);
        if (!s)
            return s;
        held.insert(name);
    }
    return {};
}

// Grants only what is not already held, so calling it twice adds no duplicate rows. Both loops run
// in one transaction.
Status UserStore::grantEverything(int id, const QList<MenuItemDef>& menu)
{
    QSet<QString> held;
    QSet<QString> heldControls;
    Status s = holderRights(id, &held, &heldControls);
    if (!s)
        return s;
    s = m_conn.beginWrite();
    if (!s)
        return s;
    for (const MenuItemDef& item : menu) {
        if (item.name.isEmpty() || held.contains(item.name))
            continue;
        s = GrantRight(id, item.name);
        if (!s)
            break;
        held.insert(item.name);
    }
    for (const ExtraRightItem& item : extraRights()) {
        // s is tested at the top of this loop because the menu loop may have stopped on a failure.
        // The extra rights are then skipped and everything is rolled back below.
        if (!s)
            break;
        if (heldControls.contains(RightsTree::controlKey(item.formName, item.compName)))
            continue;
        s = GrantExtraRight(id, item.compName, item.formName);
    }
    if (s)
        s = m_conn.commit();
    if (!s)
        m_conn.rollback();
    return s;
}

// Rows are returned with their keys unchecked. Only rights of the configured application are read.
Status UserStore::rightsRows(int id, QList<RightRow>* rows)
{
    rows->clear();
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select UCCompName as ObjName, UCKey as UCKey, UCIdUser as UserID from "
                       "UCTabRights Where UCIdUser = %1 And UCModule = %2")
            .arg(num(id), quote(m_settings.applicationId)),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows->append({rs.value(r, QStringLiteral("ObjName")).toString(),
                      rs.value(r, QStringLiteral("UCKey")).toString()});
    return {};
}

Status UserStore::extraRightsRows(int id, const QString& formName, QList<RightRow>* rows)
{
    rows->clear();
    sql::ResultSet rs;
    // The first arg call fills %1 to %9 (columns, table, id and application) and the second fills
    // %10 with the quoted window name.
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select %1 as UserID,%2 as ObjName, %3 as UCKey from %4EX Where %5 = %6 "
                       "And %7 = %8 And %9 = %10")
            .arg(QStringLiteral("UCIdUser"), QStringLiteral("UCCompName"), QStringLiteral("UCKey"),
                 uctables::Rights, QStringLiteral("UCIdUser"), num(id), QStringLiteral("UCModule"),
                 quote(m_settings.applicationId), QStringLiteral("UCFormName"))
            .arg(quote(formName)),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows->append({rs.value(r, QStringLiteral("ObjName")).toString(),
                      rs.value(r, QStringLiteral("UCKey")).toString()});
    return {};
}

Status UserStore::users(QList<UserRow>* out)
{
    out->clear();
    sql::ResultSet rs;
    // The first nine arguments fill %1 to %9. The second arg call fills %10 to %12, which
    // restricts the list to user rows ('U') and orders it by login.
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select %1 as IdUser, %2 as Login, %3 as Nome, %4 as Email, %5 as Perfil, "
                       "%6 as Privilegiado, %7 as Tipo, %8 as Senha from %9 Where %10  = %11 "
                       "ORDER BY %12")
            .arg(QStringLiteral("UCIdUser"), QStringLiteral("UCLogin"),
                 QStringLiteral("UCUserName"), QStringLiteral("UCEmail"),
                 QStringLiteral("UCProfile"), QStringLiteral("UCPrivileged"),
                 QStringLiteral("UCTypeRec"), QStringLiteral("UCPassword"), uctables::Users)
            .arg(QStringLiteral("UCTypeRec"), QStringLiteral("'U'"), QStringLiteral("UCLogin")),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r) {
        UserRow u;
        u.id = toInt(rs.value(r, QStringLiteral("IdUser")));
        u.login = rs.value(r, QStringLiteral("Login")).toString();
        u.name = rs.value(r, QStringLiteral("Nome")).toString();
        u.email = rs.value(r, QStringLiteral("Email")).toString();
        u.profile = toInt(rs.value(r, QStringLiteral("Perfil")));
        u.privileged = toBool(rs.value(r, QStringLiteral("Privilegiado")));
        u.sealedPassword = rs.value(r, QStringLiteral("Senha")).toString();
        out->append(u);
    }
    return {};
}

Status UserStore::profiles(QList<ProfileRow>* out)
{
    out->clear();
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select %1 as IdUser, %2 as Login, %3 as Nome, %4 as Tipo from %5 Where %6 "
                       " = %7 ORDER BY %8")
            .arg(QStringLiteral("UCIdUser"), QStringLiteral("UCLogin"),
                 QStringLiteral("UCUserName"), QStringLiteral("UCTypeRec"), uctables::Users,
                 QStringLiteral("UCTypeRec"), QStringLiteral("'P'"), QStringLiteral("UCUserName")),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        out->append({toInt(rs.value(r, QStringLiteral("IdUser"))),
                     rs.value(r, QStringLiteral("Nome")).toString()});
    return {};
}

// Only user rows are searched. With several rows for one login, ordering by UCIdUser makes the
// lowest number win. A failed query or no match returns with found false; a missing user gives a
// success status.
Status UserStore::findUserByLogin(const QString& login, UserRow* out, bool* found)
{
    *found = false;
    QList<UserRow> all;
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select UCIdUser as IdUser, UCLogin as Login, UCUserName as Nome, UCEmail "
                       "as Email, UCProfile as Perfil, UCPrivileged as Privilegiado, UCPassword "
                       "as Senha from UCTabUsers Where UCTypeRec = 'U' and UCLogin = ")
            + quote(login) + QStringLiteral(" ORDER BY UCIdUser"),
        &rs);
    if (!s || rs.isEmpty())
        return s;
    out->id = toInt(rs.value(0, QStringLiteral("IdUser")));
    out->login = rs.value(0, QStringLiteral("Login")).toString();
    out->name = rs.value(0, QStringLiteral("Nome")).toString();
    out->email = rs.value(0, QStringLiteral("Email")).toString();
    out->profile = toInt(rs.value(0, QStringLiteral("Perfil")));
    out->privileged = toBool(rs.value(0, QStringLiteral("Privilegiado")));
    out->sealedPassword = rs.value(0, QStringLiteral("Senha")).toString();
    *found = true;
    return {};
}

// An empty list just commits an empty transaction.
Status UserStore::runInOneTransaction(const QStringList& statements)
{
    Status s = m_conn.beginWrite();
    if (!s)
        return s;
    for (const QString& statement : statements) {
        s = m_conn.ExecuteStatement(statement);
        if (!s)
            break;
    }
    if (s)
        s = m_conn.commit();
    if (!s)
        m_conn.rollback();
    return s;
}

Status UserStore::deleteUser(int id)
{
    // The rights rows are deleted before the user row, all in one transaction, so a failure leaves
    // the user with all its rights.
    return runInOneTransaction({
        QStringLiteral("Delete from UCTabRights where UCIdUser = ") + num(id),
        QStringLiteral("Delete from UCTabRightsEX where UCIdUser = ") + num(id),
        QStringLiteral("Delete from UCTabUsers where UCIdUser = ") + num(id),
    });
}

// Profiles are user-table rows of type 'P' and take their number from the same sequence as users.
Status UserStore::addProfile(const QString& description, int* newId)
{
    return insertWithNewNumber(
        [&](int id) {
            return QStringLiteral("INSERT INTO %1(%2, %3, %4) Values(%5,%6,%7)")
                .arg(uctables::Users, QStringLiteral("UCIdUser"), QStringLiteral("UCUserName"),
                     QStringLiteral("UCTypeRec"), num(id), quote(description),
                     QStringLiteral("'P'"));
        },
        newId);
}

// Only the description in UCUserName is updated, matched by number alone.
Status UserStore::changeProfile(int id, const QString& description)
{
    return m_conn.ExecuteStatement(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5")
                                       .arg(uctables::Users, QStringLiteral("UCUserName"),
                                            quote(description), QStringLiteral("UCIdUser"),
                                            num(id)));
}

// The count is the number of user rows pointing at the profile. It is 0 when the query fails.
Status UserStore::profileUserCount(int id, int* count)
{
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(QStringLiteral("Select UCIdUser as IdUser from UCTabUsers "
                                                     "Where UCTypeRec = 'U' AND UCProfile = ")
                                          + num(id),
                                      &rs);
    *count = s ? rs.rowCount() : 0;
    return s;
}

// The profile's row and its rights go, and users that referenced it get a null UCProfile, which
// toInt later reads as 0 ("none"). All of this runs in one transaction.
Status UserStore::deleteProfile(int id)
{
    return runInOneTransaction({
        QStringLiteral("Delete from UCTabUsers where UCIdUser = ") + num(id),
        QStringLiteral("Delete from UCTabRights where UCIdUser = ") + num(id),
        QStringLiteral("Delete from UCTabRightsEX where UCIdUser = ") + num(id),
        QStringLiteral("Update UCTabUsers Set UCProfile = Null where UCTypeRec = 'U' and "
                       "UCProfile = ")
            + num(id),
    });
}

// Two queries, both limited to this holder and application: menu names from the rights table, then
// window and component pairs from the extra-rights table, joined by RightsTree::controlKey. Both
// sets are cleared first, so a failure partway leaves the menu set filled and the controls set
// empty.
Status UserStore::holderRights(int id, QSet<QString>* menu, QSet<QString>* controls)
{
    menu->clear();
    controls->clear();
    const QString select = QStringLiteral(" %1 as IdUser, %2 as Modulo, %3 as ObjName, %4 as UCKey ")
                               .arg(QStringLiteral("UCIdUser"), QStringLiteral("UCModule"),
                                    QStringLiteral("UCCompName"), QStringLiteral("UCKey"));
    sql::ResultSet rs;
    Status s = m_conn.OpenQuery(QStringLiteral("Select %1 from %2 tab Where tab.%3 = %4 and tab.%5 = %6")
                                    .arg(select, uctables::Rights, QStringLiteral("UCIdUser"), num(id),
                                         QStringLiteral("UCModule"),
                                         quote(m_settings.applicationId)),
                                &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        menu->insert(rs.value(r, QStringLiteral("ObjName")).toString());
    rs = {};
    s = m_conn.OpenQuery(
        QStringLiteral("Select %1 from %2 tab1 Where tab1.%3 = %4 and tab1.%5 = %6")
            .arg(select + QStringLiteral(", ") + QStringLiteral("UCFormName")
                     + QStringLiteral(" as FormName "),
                 uctables::RightsEx, QStringLiteral("UCIdUser"), num(id), QStringLiteral("UCModule"),
                 quote(m_settings.applicationId)),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        controls->insert(RightsTree::controlKey(rs.value(r, QStringLiteral("FormName")).toString(),
                                             rs.value(r, QStringLiteral("ObjName")).toString()));
    return {};
}

// The holder's rows for this application are deleted and rewritten in one transaction. A failure
// anywhere rolls back to the previous rights. In each control pair, first is the window name and
// second the component name.
Status UserStore::saveRights(int id, const QStringList& menuNames,
                             const QList<QPair<QString, QString>>& controls)
{
    Status s = m_conn.beginWrite();
    if (!s)
        return s;
    const QString where = QStringLiteral(" Where UCIdUser = %1 and UCModule = %2")
                              .arg(num(id), quote(m_settings.applicationId));
    s = m_conn.ExecuteStatement(QStringLiteral("Delete from UCTabRights") + where);
    if (s)
        s = m_conn.ExecuteStatement(QStringLiteral("Delete from UCTabRightsEX") + where);
    for (const QString& name : menuNames) {
        if (!s)
            break;
        s = GrantRight(id, name);
    }
    for (const auto& c : controls) {
        if (!s)
            break;
        s = GrantExtraRight(id, c.second, c.first);
    }
    if (s)
        s = m_conn.commit();
    if (!s)
        m_conn.rollback();
    return s;
}

// Both bounds are inclusive, and the level is a minimum. A userId of 0 adds no user condition, so
// the filter covers every user.
QString UserStore::logCondition(const LogFilter& filter) const
{
    QString where = QStringLiteral(" Where (data >=") + quote(logTime(filter.from))
                    + QStringLiteral(") and (Data<=") + quote(logTime(filter.to))
                    + QStringLiteral(" ) and nivel >= ") + num(filter.minLevel);
    if (filter.userId != 0)
        where += QStringLiteral(" and ") + uctables::Log + QStringLiteral(".idUser = ")
                 + num(filter.userId);
    return where;
}

Status UserStore::logEntries(const LogFilter& filter, QList<LogEntry>* out)
{
    out->clear();
    sql::ResultSet rs;
    // The left outer join keeps entries whose user row no longer exists; their name comes back
    // empty. Descending "data" lists the newest first.
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select TabUser.") + QStringLiteral("UCUserName")
            + QStringLiteral(" as nome, ") + uctables::Log + QStringLiteral(".* from ") + uctables::Log
            + QStringLiteral(" Left outer join %1 TabUser on ").arg(uctables::Users) + uctables::Log
            + QStringLiteral(".idUser = TabUser.%1 ").arg(QStringLiteral("UCIdUser"))
            + logCondition(filter) + QStringLiteral(" order by data desc"),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r) {
        LogEntry e;
        e.userName = rs.value(r, QStringLiteral("nome")).toString();
        e.idUser = toInt(rs.value(r, QStringLiteral("IdUser")));
        e.msg = rs.value(r, QStringLiteral("MSG")).toString();
        e.data = rs.value(r, QStringLiteral("Data")).toString();
        e.nivel = toInt(rs.value(r, QStringLiteral("Nivel")));
        out->append(e);
    }
    return {};
}

// Uses the same condition as logEntries, so it deletes the entries that listing shows for the same
// filter.
Status UserStore::deleteLog(const LogFilter& filter)
{
    return m_conn.ExecuteStatement(QStringLiteral("Delete from ") + uctables::Log
                                   + logCondition(filter));
}

// Only user rows ('U') are listed, ordered by name. Profiles are left out.
Status UserStore::logUsers(QList<QPair<int, QString>>* out)
{
    out->clear();
    sql::ResultSet rs;
    const Status s = m_conn.OpenQuery(
        QStringLiteral("Select %1 as idUser, %2 as Nome from %3 where %4  = %5 order by %6")
            .arg(QStringLiteral("UCIdUser"), QStringLiteral("UCUserName"), uctables::Users,
                 QStringLiteral("UCTypeRec"), QStringLiteral("'U'"), QStringLiteral("UCUserName")),
        &rs);
    if (!s)
        return s;
    for (int r = 0; r < rs.rowCount(); ++r)
        out->append({toInt(rs.value(r, QStringLiteral("idUser"))),
                     rs.value(r, QStringLiteral("Nome")).toString()});
    return {};
}

} // namespace ulvex
