/*
 * Recognizes PostgreSQL connection URIs, splits one into the fields of a ServerAddress, and gives
 * a form of any location with its password taken out. ParseServerLocation shows the location in
 * its errors through LocationWithoutPassword. Query parameters named host, port, dbname, user and
 * password override the matching parts of the URI, and every other parameter goes into the
 * driver's option string.
 */
#include "store/serverlocation.h"

#include "store/apperror.h"

#include <QUrl>
#include <QUrlQuery>

namespace qm {

bool IsServerLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

ServerAddress ParseServerLocation(const QString &uri)
{
    const auto malformed = [&uri](const QString &why) {
        return StoreError(QStringLiteral("%1 is not a server location: %2. Give one as "
                                         "postgresql://host:port/database?user=name")
                              .arg(LocationWithoutPassword(uri), why));
    };
    if (!IsServerLocation(uri))
        throw malformed(QStringLiteral("it does not start with postgresql://"));
    // StrictMode makes QUrl reject malformed input, such as bad percent-encoding, instead of
    // correcting it.
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid())
        throw malformed(url.errorString());
    ServerAddress address;
    address.host = url.host(QUrl::FullyDecoded);
    // Gives -1 when the URI names no port, which ServerAddress reads as libpq's default.
    address.port = url.port(-1);
    // Drops the leading slash, so "/counts" gives "counts". A URI with no path gives an empty
    // name, which the check below rejects.
    address.database = url.path(QUrl::FullyDecoded).mid(1);
    address.user = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    QStringList options;
    // Items are read in order, so a repeated key keeps its last value; "?host=/run/postgresql"
    // replaces the host of the URI.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            address.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            address.port = value.toInt(&ok);
            // A port that is not a number, zero, or "70000" is refused.
            if (!ok || address.port <= 0 || address.port > 65535)
                throw malformed(QStringLiteral("the port \"%1\" is no number from 1 to 65535").arg(value));
        } else if (key == QLatin1String("dbname"))
            address.database = value;
        else if (key == QLatin1String("user"))
            address.user = value;
        else if (key == QLatin1String("password"))
            address.password = value;
        else if (value.contains(QLatin1Char(';')) || key.contains(QLatin1Char(';')) || key.contains(QLatin1Char('=')))
            // The driver joins its options with ';': one inside would start another.
            throw malformed(QStringLiteral("the parameter \"%1\" holds a ';' or '='").arg(key));
        else
            options << key + QLatin1Char('=') + value;
    }
    if (address.database.isEmpty())
        throw malformed(QStringLiteral("it names no database"));
    // "sslmode=verify-full&connect_timeout=5" becomes "sslmode=verify-full;connect_timeout=5".
    address.options = options.join(QLatin1Char(';'));
    return address;
}

QString LocationWithoutPassword(const QString &location)
{
    // Folder locations hold no password and come back unchanged.
    if (!IsServerLocation(location))
        return location;
    // Parsed without StrictMode, so a URI that ParseServerLocation refuses can still be shown
    // here.
    QUrl url(location);
    if (!url.isValid())
        return QStringLiteral("(a server location that cannot be read)");
    url.setPassword(QString());
    QUrlQuery query(url);
    // A password may also be given as a query parameter, so it is removed there too.
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    return url.toString();
}

} // namespace qm
