#pragma once

#include <QString>

namespace qm {

// A database location is a folder holding the SQLite database, or a
// PostgreSQL server given as a connection URI:
//   postgresql://[user@]host[:port]/dbname[?sslmode=verify-full&...]
// (a socket folder may stand for the host: ?host=/run/postgresql).
bool IsServerLocation(const QString &location);

struct ServerAddress
{
    QString host;     // a host name, or the folder of the server's socket
    int port = -1;    // -1: libpq's default
    QString database;
    QString user;     // empty: libpq's default (the login name)
    QString password; // only for this connection; never stored or shown
    // The other URI parameters (sslmode, sslrootcert, service,
    // connect_timeout, ...) as libpq takes them: "key=value" joined by ';'.
    QString options;
};

// Throws StoreError, naming what is wrong, for a URI that is not one.
ServerAddress ParseServerLocation(const QString &uri);
// The URI as it may be shown or stored: any password taken out.
QString LocationWithoutPassword(const QString &location);

// The schema version a server repository made by this program carries.
constexpr int kServerSchemaVersion = 1;

} // namespace qm
