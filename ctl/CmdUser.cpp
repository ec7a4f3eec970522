// ulvexctl user ...: the administrator's tools for the users database, going
// through the access-control core (tables, sealing, keys, numbering).

#include "ctl/CmdAccess.h"

#include "access/core/MainMenu.h"

#include <QCommandLineParser>

namespace ulvex::ctl {

using sql::Status;

namespace {

int failed(Context& ctx, const QString& message)
{
    ctx.err() << message << "\n";
    return Failed;
}

// The user of that login (compared without regard to case), or a message.
int findUser(Context& ctx, UserStore& store, const QString& login, UserRow* user)
{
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
        {QStringLiteral("login"), QString(), QStringLiteral("LOGIN")},
        {QStringLiteral("password"), QString(), QStringLiteral("SENHA")},
        {QStringLiteral("name"), QString(), QStringLiteral("NOME")},
        {QStringLiteral("email"), QString(), QStringLiteral("EMAIL")},
        {QStringLiteral("privileged"), QString()},
        {QStringLiteral("profile"), QString(), QStringLiteral("NÚMERO")},
    });
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    if (!parser.positionalArguments().isEmpty())
        return reportUsage(ctx, name,
                          QStringLiteral("Argumento inesperado: %1")
                              .arg(parser.positionalArguments().first()));
    for (const char* required : {"login", "password", "name"}) {
        if (!parser.isSet(QString::fromLatin1(required)))
            return reportUsage(ctx, name,
                              QStringLiteral("Informe --%1.").arg(QString::fromLatin1(required)));
    }
    const QString login = parser.value(QStringLiteral("login"));
    const QString password = parser.value(QStringLiteral("password"));
    if (login.trimmed().isEmpty())
        return reportUsage(ctx, name, QStringLiteral("O login não pode ser vazio."));
    if (const QString problem = UserStore::passwordProblem(password); !problem.isEmpty())
        return failed(ctx, problem);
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
    if (const Status s = store.findUserByLogin(login, &existing, &found); !s)
        return failed(ctx, s.message());
    if (found)
        return failed(ctx, QStringLiteral("Já existe o usuário com o login \"%1\" (número %2).")
                               .arg(existing.login)
                               .arg(existing.id));
    int id = 0;
    const Status s = store.AddUser(login, password, parser.isSet(QStringLiteral("privileged")),
                                   profile, parser.value(QStringLiteral("email")),
                                   parser.value(QStringLiteral("name")), &id);
    if (!s)
        return failed(ctx, s.message());
    ctx.out() << QStringLiteral("%1\n").arg(id);
    return Ok;
}

int runPasswd(Context& ctx, const QStringList& args)
{
    const QString name = QStringLiteral("user passwd");
    QCommandLineParser parser;
    parser.addOption(usersOption());
    if (!parseArguments(parser, args, ctx, name))
        return Usage;
    const QStringList pos = parser.positionalArguments();
    if (pos.size() != 2)
        return reportUsage(ctx, name, QStringLiteral("Informe o login e a nova senha."));
    if (const QString problem = UserStore::passwordProblem(pos[1]); !problem.isEmpty())
        return failed(ctx, problem);
    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    UserRow user;
    if (const int r = findUser(ctx, users->store(), pos[0], &user); r != Ok)
        return r;
    if (const Status s = users->store().SetUserPassword(user.id, pos[1]); !s)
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
    if (all == !items.isEmpty())
        return reportUsage(ctx, name, QStringLiteral("Informe --all ou os itens do menu (não ambos)."));
    const QList<MenuItemDef>& menu = mainMenuDefinition();
    QStringList unknown;
    for (const QString& item : items) {
        const bool known = std::any_of(menu.cbegin(), menu.cend(),
                                       [&](const MenuItemDef& m) { return m.name == item; });
        if (!known)
            unknown.append(item);
    }
    if (!unknown.isEmpty())
        return failed(ctx, QStringLiteral("Item do menu desconhecido: %1 (veja \"ulvexctl help "
                                          "user grant\")")
                               .arg(unknown.join(QStringLiteral(", "))));
    std::unique_ptr<UsersDbSession> users = openUsersDb(ctx, parser.value(usersOption()));
    if (!users)
        return Failed;
    UserRow user;
    if (const int r = findUser(ctx, users->store(), pos[0], &user); r != Ok)
        return r;
    Status s;
    if (all) {
        s = users->store().grantEverything(user.id, menu);
    } else {
        for (const QString& item : items) {
            s = users->store().grantMenuItem(user.id, item, menu);
            if (!s)
                break;
        }
    }
    if (!s)
        return failed(ctx, s.message());
    return Ok;
}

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
    const QString users = QStringLiteral(
        "  --users ARQUIVO  banco de usuários (padrão: o valor CUser das configurações)\n");
    table.append({QStringLiteral("user add"),
                  QStringLiteral("--login LOGIN --password SENHA --name NOME [--email EMAIL] "
                                 "[--privileged] [--profile NÚMERO] [--users ARQUIVO]"),
                  QStringLiteral("Inclui um usuário e mostra o seu número."),
                  users + QStringLiteral("A senha tem no máximo %1 caracteres.").arg(UserStore::kMaxPasswordLength), runAdd});
    table.append({QStringLiteral("user passwd"), QStringLiteral("LOGIN SENHA [--users ARQUIVO]"),
                  QStringLiteral("Define a senha de um usuário."), users, runPasswd});
    table.append({QStringLiteral("user list"), QStringLiteral("[--users ARQUIVO]"),
                  QStringLiteral("Lista os usuários: número, login, nome e perfil, separados por "
                                 "tabulação."),
                  users + QStringLiteral("O perfil sai como o seu número (0 sem perfil)."),
                  runList});
    table.append({QStringLiteral("user grant"),
                  QStringLiteral("LOGIN (--all | ITEM...) [--users ARQUIVO]"),
                  QStringLiteral("Libera itens do menu principal (com os itens que os contêm) ou, "
                                 "com --all, todos os direitos."),
                  users + menuItemList(), runGrant});
}

} // namespace ulvex::ctl
