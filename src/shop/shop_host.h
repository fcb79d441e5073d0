#pragma once
// The shop server host ("shop/host" in the settings file), and the shop's addresses: a
// scheme fixed per endpoint, "://", the host, a fixed path.
//
// The host in use is, first to last: the command line's --shop HOST, the environment
// variable KORUVAN_SHOP_HOST, the setting, the local shop server 127.0.0.1:8640. A value
// that is not a plain host name or address with an optional port is passed over, so that
// no setting can change the path or query of an address.

#include <QString>
#include <QStringList>

namespace koruvan {

inline constexpr char kShopHostKey[] = "shop/host";
inline constexpr char kShopHostVariable[] = "KORUVAN_SHOP_HOST";
inline constexpr char kDefaultShopHost[] = "127.0.0.1:8640";

// "name", "name:port", "1.2.3.4:port" or "[::1]:port".
bool isValidShopHost(const QString &host);

// Set by the command line (--shop HOST); an empty text removes it. False for an invalid host.
bool setShopHostOverride(const QString &host);

// The host every shop address is built with.
QString shopHost();

// Takes "--shop HOST" (or "--shop=HOST") out of args and sets it as the override. False with
// a message in error when the host is missing or invalid.
bool takeShopHostOption(QStringList &args, QString *error);

// scheme "://" host path, e.g. shopUrl("http", "/upload/inzai2.php").
QString shopUrl(const char *scheme, const QString &pathAndQuery);

} // namespace koruvan
