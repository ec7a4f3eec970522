#pragma once

// Connection addresses of database servers, as the settings and the command
// line give them: postgresql://USER@HOST:PORT/DBNAME. The password is never
// part of an address: the client library reads it from ~/.pgpass or
// PGPASSWORD. HOST may be a socket folder, written percent-encoded
// (%2Frun%2Fpostgresql) or as the query `?host=/run/postgresql`.

#include <QString>

#include <optional>

namespace ulvex::sql {

struct ServerAddress {
    QString user;   // empty: the client library's default (the login name)
    QString host;   // name, IP address or socket folder; empty: the default socket
    int port = 0;   // 0: the default port
    QString dbname;

    // The address written back, without a password.
    QString toString() const;
    // The same server, another database.
    ServerAddress withDatabase(const QString& name) const;
};

// Whether the text is a server address rather than a file name.
bool isServerAddress(const QString& text);

// Parses an address; nullopt with `error` set when it is malformed or
// carries a password.
std::optional<ServerAddress> parseServerAddress(const QString& text, QString* error);

} // namespace ulvex::sql
