#include "sqlengine/Address.h"

#include <QUrl>
#include <QUrlQuery>

namespace ulvex::sql {

namespace {

bool hasScheme(const QString& text, const char* scheme)
{
    return text.trimmed().startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
}

// Percent-encoding of a socket folder or name in the address.
QString encodeHost(const QString& host)
{
    // A host holding a slash is a socket folder and is fully percent-encoded, so its slashes
    // cannot end the authority: "/run/postgresql" becomes "%2Frun%2Fpostgresql".
    if (host.contains(QLatin1Char('/')))
        return QString::fromUtf8(QUrl::toPercentEncoding(host));
    // A colon with no slash is taken as an IPv6 address and is bracketed, so the colon before the
    // port stays unambiguous; the parser strips the brackets again.
    if (host.contains(QLatin1Char(':')))
        return QLatin1Char('[') + host + QLatin1Char(']');
    return host;
}

} // namespace

bool isServerAddress(const QString& text)
{
    return hasScheme(text, "postgresql://") || hasScheme(text, "postgres://");
}

QString ServerAddress::toString() const
{
    QString out = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        out += QString::fromUtf8(QUrl::toPercentEncoding(user)) + QLatin1Char('@');
    out += encodeHost(host);
    // Port 0 stands for the default port and is left out of the text.
    if (port > 0)
        out += QLatin1Char(':') + QString::number(port);
    out += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(dbname));
    return out;
}

ServerAddress ServerAddress::withDatabase(const QString& name) const
{
    ServerAddress a = *this;
    a.dbname = name;
    return a;
}

std::optional<ServerAddress> parseServerAddress(const QString& textIn, QString* error)
{
    auto bad = [&](const QString& why) -> std::optional<ServerAddress> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString text = textIn.trimmed();
    if (!isServerAddress(text))
        return bad(QStringLiteral("O endereço %1 não começa com postgresql://.").arg(text));
    // Both accepted schemes end in "://", so the rest starts three characters after it.
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    QString query;
    // The query is cut off first, so a '/' or '@' inside it is never taken for the database or
    // user separator.
    const int q = int(rest.indexOf(QLatin1Char('?')));
    if (q >= 0) {
        query = rest.mid(q + 1);
        rest = rest.left(q);
    }
    const int slash = int(rest.indexOf(QLatin1Char('/')));
    if (slash < 0)
        return bad(QStringLiteral("O endereço %1 não indica o banco de dados (postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO).")
                       .arg(text));
    QString authority = rest.left(slash);
    ServerAddress a;
    // Everything after the first slash is the database name; an encoded "%2F" decodes to a slash
    // and is refused below, as is an empty name.
    a.dbname = QUrl::fromPercentEncoding(rest.mid(slash + 1).toUtf8());
    if (a.dbname.isEmpty() || a.dbname.contains(QLatin1Char('/')))
        return bad(QStringLiteral("O endereço %1 não indica o banco de dados (postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO).")
                       .arg(text));
    // The last '@' splits user from host, so an '@' left unencoded in the user part stays in the
    // user.
    const int at = int(authority.lastIndexOf(QLatin1Char('@')));
    if (at >= 0) {
        const QString userInfo = authority.left(at);
        authority = authority.mid(at + 1);
        // A colon in the user part would be USER:PASSWORD; the whole address is refused rather
        // than the password being dropped.
        if (userInfo.contains(QLatin1Char(':')))
            return bad(QStringLiteral("O endereço não pode conter a senha: guarde-a em ~/.pgpass ou em PGPASSWORD."));
        a.user = QUrl::fromPercentEncoding(userInfo.toUtf8());
    }
    // HOST[:PORT], HOST possibly [IPv6].
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = int(authority.indexOf(QLatin1Char(']')));
        if (close < 0)
            return bad(QStringLiteral("Endereço de servidor malformado: %1.").arg(text));
        a.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return bad(QStringLiteral("Endereço de servidor malformado: %1.").arg(text));
            portText = after.mid(1);
        }
    } else {
        // Without brackets the last colon starts the port: "db.local:5433" gives host "db.local"
        // and port text "5433".
        const int colon = int(authority.lastIndexOf(QLatin1Char(':')));
        if (colon >= 0) {
            portText = authority.mid(colon + 1);
            authority = authority.left(colon);
        }
        a.host = QUrl::fromPercentEncoding(authority.toUtf8());
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        a.port = portText.toInt(&ok);
        // Non-digits, 0 and values above 65535 are refused, so a parsed port is either 0 (default)
        // or 1 to 65535.
        if (!ok || a.port <= 0 || a.port > 65535)
            return bad(QStringLiteral("Porta inválida no endereço %1.").arg(text));
    }
    if (!query.isEmpty()) {
        const QUrlQuery items(query);
        // Any key other than an accepted host ends the parse with an error.
        for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("host") && a.host.isEmpty())
                a.host = value;
            else if (key == QLatin1String("password"))
                return bad(QStringLiteral("O endereço não pode conter a senha: guarde-a em ~/.pgpass ou em PGPASSWORD."));
            else
                return bad(QStringLiteral("Opção desconhecida no endereço %1: %2.").arg(text, key));
        }
    }
    return a;
}

} // namespace ulvex::sql
