// ulvexctl user ...: the administrator's tools for the users database, going
// through the access-control core (tables, sealing, keys, numbering).

#include "ctl/CmdAccess.h"

#include "access/core/MainMenu.h"

#include <QCommandLineParser>

namespace ulvex::ctl {

using sql::Status;

namespace {

// Prints the message on its own line to standard error and returns Failed, so callers can return
// its result directly.
int failed(Context& ctx, const QString& message)
{
    ctx.err() << message << "\n";
    return Failed;
}

// The user of that login (compared without regard to case), or a message.
int findUser(Context& ctx, UserStore& store, const QString& login, UserRow* user)
{
    // A lookup error and a missing login get different messages; callers use user only when the
    // result is Ok.
    bool found = false;
    if (const Status s = store.findUserByLogin(login, user, &found); !s)
        return failed(ctx, s.message());
    if (!found)
        return failed(ctx, QStringLiteral("Não existe o usuário \"%1\".").arg(login));
    return Ok;
}

int runAdd(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("user add");
    QCommandLineParser parser;
    parser.addOptions({
        usersOption(),
        passwordStdinOption(),
        passwordOption(),
        {QStringLiteral("login"), QString(), QStringLiteral("LOGIN")},
        {QStringLiteral("name"), QString(), QStringLiteral("NOME")},
        {QStringLiteral("email"), QString(), QStringLiteral("EMAIL")},
        {QStringLiteral("privileged"), QString()},
        {QStringLiteral("profile"), QString(), QStringLiteral("NÚMERO")},
    });
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    // A password given as an option is refused before anything else is checked.
    if (parser.isSet(passwordOption()))
        return refusePasswordArgument(ctx, name);
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, name,
                          QStringLiteral("Argumento inesperado: %1")
                              .arg(parser.positionalArguments().first()));
    // Both --login and --name are required; only the first missing one is reported.
    for (const char* required : {"login", "name"}) {
        if (!parser.isSet(QString::fromLatin1(required)))
            return reportUsage(ctx, name,
                              QStringLiteral("Informe --%1.").arg(QString::fromLatin1(required)));
    }
    const QString login = parser.value(QStringLiteral("login"));
    // A login of only spaces is refused, but an accepted login is stored as typed, without
    // trimming.
    if (login.trimmed().isEmpty())
        return reportUsage(ctx, name, QStringLiteral("O login não pode ser vazio."));
    // Profile 0 means no profile and needs no lookup; a non-number or a negative number is a usage
    // error.
    int profile = 0;
    if (parser.isSet(QStringLiteral("profile"))) {
        bool ok = false;
        profile = parser.value(QStringLiteral("profile")).toInt(&ok);
        if (!ok || profile < 0)
            return reportUsage(ctx, name,
                              QStringLiteral("Perfil inválido: %1 (informe o número do perfil)")
                                  .arg(parser.value(QStringLiteral("profile"))));
    }

    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    UserStore& store = users->store();
    // A positive profile must match the id of a profile in the store before the user is added.
    if (profile > 0) {
        QList<ProfileRow> profiles;
        if (const Status s = store.profiles(&profiles); !s)
            return failed(ctx, s.message());
        const bool exists = std::any_of(profiles.cbegin(), profiles.cend(),
                                        [&](const ProfileRow& p) { return p.id == profile; });
        if (!exists)
            return failed(ctx, QStringLiteral("Não existe o perfil %1.").arg(profile));
    }
    UserRow existing;
    bool found = false;
    // The duplicate-login check runs before the password is read, so a clash fails without a
    // password prompt.
    if (const Status s = store.findUserByLogin(login, &existing, &found); !s)
        return failed(ctx, s.message());
    if (found)
        return failed(ctx, QStringLiteral("Já existe o usuário com o login \"%1\" (número %2).")
                               .arg(existing.login)
                               .arg(existing.id));
    QString password;
    // The password is read only after every check has passed; a false result ends the command as
    // Failed.
    if (!readNewPassword(ctx, parser.isSet(passwordStdinOption()), &password))
        return Failed;
    int id = 0;
    // changeWithLog receives the text "user add <login>" and the change to run; the lambda fills
    // id with the new user's number.
    const Status s = changeWithLog(store, QStringLiteral("user add %1").arg(login), [&] {
        // An unset --email or --name gives an empty string, and --privileged is a plain flag.
        return store.AddUser(login, password, parser.isSet(QStringLiteral("privileged")), profile,
                             parser.value(QStringLiteral("email")),
                             parser.value(QStringLiteral("name")), &id);
    });
    if (!s)
        return failed(ctx, s.message());
    // The new user's number is the only thing on standard output, so a script can capture it.
    ctx.out() << QStringLiteral("%1\n").arg(id);
    return Ok;
}

int runPasswd(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("user passwd");
    QCommandLineParser parser;
    parser.addOptions({usersOption(), passwordStdinOption(), passwordOption()});
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList pos = parser.positionalArguments();
    // More than one positional argument is handled like a password on the command line and refused
    // the same way.
    if (parser.isSet(passwordOption()) || pos.size() > 1)
        return refusePasswordArgument(ctx, name);
    if (pos.size() != 1)
        return reportUsage(ctx, name, QStringLiteral("Informe o login."));
    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    UserStore& store = users->store();
    UserRow user;
    // When findUser does not return Ok it has already printed its message.
    if (const int r = findUser(ctx, store, pos[0], &user); r != Ok)
        return r;
    QString password;
    if (!readNewPassword(ctx, parser.isSet(passwordStdinOption()), &password))
        return Failed;
    // The log text uses the login as stored, not as typed on the command line.
    const Status s = changeWithLog(store, QStringLiteral("user passwd %1").arg(user.login),
                                   [&] { return store.SetUserPassword(user.id, password); });
    if (!s)
        return failed(ctx, s.message());
    return Ok;
}

int runList(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("user list");
    QCommandLineParser parser;
    parser.addOption(usersOption());
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, name,
                          QStringLiteral("Argumento inesperado: %1")
                              .arg(parser.positionalArguments().first()));
    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    QList<UserRow> rows;
    if (const Status s = users->store().users(&rows); !s)
        return failed(ctx, s.message());
    QString text;
    // One line per user: number, login, name and profile, tab-separated, with login and name
    // passed through oneLine; the whole text is built first and written once.
    for (const UserRow& u : rows)
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(QString::number(u.id), oneLine(u.login), oneLine(u.name),
                         QString::number(u.profile));
    ctx.out() << text;
    return Ok;
}

int runGrant(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("user grant");
    QCommandLineParser parser;
    parser.addOptions({usersOption(), {QStringLiteral("all"), QString()}});
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList pos = parser.positionalArguments();
    const bool all = parser.isSet(QStringLiteral("all"));
    if (pos.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe o login."));
    const QStringList items = pos.mid(1);
    // True when --all and items are both given, or when neither is: both "user grant ana --all X"
    // and "user grant ana" are usage errors.
    if (all == !items.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe --all ou os itens do menu (não ambos)."));
    // Item names are checked against the main menu definition before the users database is opened,
    // so a misspelled item fails without touching it.
    const QList<MenuItemDef>& menu = mainMenuDefinition();
    QStringList unknown;
    for (const QString& item : items) {
        const bool known = std::any_of(menu.cbegin(), menu.cend(),
                                       [&](const MenuItemDef& m) { return m.name == item; });
        if (!known)
            unknown.append(item);
    }
    // All unknown items are listed together in one message, joined by commas.
    if (!unknown.isEmpty())
        return failed(ctx, QStringLiteral("Item do menu desconhecido: %1 (veja \"ulvexctl help "
                                          "user grant\")")
                               .arg(unknown.join(QStringLiteral(", "))));
    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    UserStore& store = users->store();
    UserRow user;
    if (const int r = findUser(ctx, store, pos[0], &user); r != Ok)
        return r;
    // The logged command holds the stored login, then either "--all" or the items joined by
    // spaces.
    const QString command = QStringLiteral("user grant %1 %2")
                                .arg(user.login, all ? QStringLiteral("--all")
                                                     : items.join(QLatin1Char(' ')));
    const Status s = changeWithLog(store, command, [&] {
        if (all)
            return store.grantEverything(user.id, menu);
        Status r;
        // Items are granted in the given order and the loop stops at the first failure, whose
        // status is returned; items is not empty here, so r always holds a grant result.
        for (const QString& item : items) {
            r = store.grantMenuItem(user.id, item, menu);
            if (!r)
                break;
        }
        return r;
    });
    if (!s)
        return failed(ctx, s.message());
    return Ok;
}

// Builds the menu list shown in the help of "user grant": each name padded to 30 characters, then
// its caption with the '&' characters removed.
QString menuItemList()
{
    QString text = QStringLiteral("Itens do menu:\n");
    for (const MenuItemDef& m : mainMenuDefinition()) {
        QString caption = m.caption;
        caption.remove(QLatin1Char('&'));
        text += QStringLiteral("  %1  %2\n").arg(m.name.leftJustified(30), caption);
    }
    return text;
}

} // namespace

void addUserCommands(CommandTable& table)
{
    // The --users text is shared by the details of all four commands.
    const QString users = QStringLiteral(
        "  --users ARQUIVO  banco de usuários (padrão: o valor CUser das configurações)\n");
    // Shared by add and passwd; the length limit in the text comes from
    // UserStore::kMaxPasswordLength.
    const QString password =
        QStringLiteral("  --password-stdin lê a senha da primeira linha da entrada padrão\n"
                       "Sem --password-stdin a senha é pedida duas vezes no terminal, sem eco.\n"
                       "A senha nunca vai na linha de comando; tem no máximo %1 caracteres.\n"
                       "A alteração fica no log do sistema (UCLog) com o usuário do sistema "
                       "operacional.")
            .arg(UserStore::kMaxPasswordLength);
    table.append({QStringLiteral("user add"),
                  QStringLiteral("--login LOGIN --name NOME [--email EMAIL] [--privileged] "
                                 "[--profile NÚMERO] [--password-stdin] [--users ARQUIVO]"),
                  QStringLiteral("Inclui um usuário e mostra o seu número."), users + password,
                  runAdd});
    table.append({QStringLiteral("user passwd"),
                  QStringLiteral("LOGIN [--password-stdin] [--users ARQUIVO]"),
                  QStringLiteral("Define a senha de um usuário."), users + password, runPasswd});
    table.append({QStringLiteral("user list"), QStringLiteral("[--users ARQUIVO]"),
                  QStringLiteral("Lista os usuários: número, login, nome e perfil, separados por "
                                 "tabulação."),
                  users + QStringLiteral("O perfil sai como o seu número (0 sem perfil)."),
                  runList});
    // The details of grant end with the menu item list, built once along with the command table.
    table.append({QStringLiteral("user grant"),
                  QStringLiteral("LOGIN (--all | ITEM...) [--users ARQUIVO]"),
                  QStringLiteral("Libera itens do menu principal (com os itens que os contêm) ou, "
                                 "com --all, todos os direitos."),
                  users
                      + QStringLiteral("A alteração fica no log do sistema (UCLog) com o usuário "
                                       "do sistema operacional.\n")
                      + menuItemList(),
                  runGrant});
}

} // namespace ulvex::ctl
