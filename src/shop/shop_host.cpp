/*
 * Determines the host for the shop's addresses and builds them. A command line override comes
 * first, then the environment variable, the settings and the built-in default. The choice is made
 * anew at each call, so an override affects only addresses built after it is set.
 */
#include "shop/shop_host.h"

#include "platform/settings.h"

#include <QRegularExpression>
#include <QStringList>

namespace koruvan {

namespace {
QString &hostOverride()
{
    static QString value;
    return value;
}
} // namespace

bool isValidShopHost(const QString &host)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?|\[[0-9A-Fa-f:.]{2,45}\])(?::[0-9]{1,5})?$)"));
    const QRegularExpressionMatch match = pattern.match(host);
    if (!match.hasMatch())
        return false;
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    // Tells a port from the colons inside a bracketed address: "[::1]" ends in a bracket and has
    // none, "[::1]:8640" has 8640. The pattern admits five digits, so 70000 is refused here.
    if (colon > 0 && host.at(colon - 1) != QLatin1Char(':') && !host.endsWith(QLatin1Char(']'))) {
        const int port = host.mid(colon + 1).toInt();
        return port >= 1 && port <= 65535;
    }
    return true;
}

bool setShopHostOverride(const QString &host)
{
    // An empty host is accepted and clears the override.
    if (!host.isEmpty() && !isValidShopHost(host))
        return false;
    hostOverride() = host;
    return true;
}

QString shopHost()
{
    if (!hostOverride().isEmpty())
        return hostOverride();
    const QString fromEnvironment = qEnvironmentVariable(kShopHostVariable).trimmed();
    // An unset or malformed value is passed over without an error and the next source is tried.
    if (isValidShopHost(fromEnvironment))
        return fromEnvironment;
    const QString fromSettings = programSettings()->value(QLatin1String(kShopHostKey)).toString().trimmed();
    if (isValidShopHost(fromSettings))
        return fromSettings;
    return QString::fromLatin1(kDefaultShopHost);
}

// Takes the options out of args as it reads them, also when the value is then refused. With
// several, the last one wins.
bool takeShopHostOption(QStringList &args, QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QLatin1String("--shop")) {
            if (i + 1 >= args.size()) {
                if (error)
                    *error = QStringLiteral("--shop needs a host, e.g. --shop 127.0.0.1:8640");
                return false;
            }
            value = args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(QLatin1String("--shop="))) {
            value = args[i].mid(7);
            args.remove(i);
        } else {
            continue;
        }
        if (!setShopHostOverride(value)) {
            if (error)
                *error = QStringLiteral("not a host name with an optional port: %1").arg(value);
            return false;
        }
        // The removal moved the next argument to position i, so stepping back keeps the loop from
        // skipping it.
        --i;
    }
    return true;
}

QString shopUrl(const char *scheme, const QString &pathAndQuery)
{
    return QString::fromLatin1(scheme) + QLatin1String("://") + shopHost() + pathAndQuery;
}

} // namespace koruvan
