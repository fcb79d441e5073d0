#pragma once
// The local shop server: the maker's endpoints on one port, for http and https alike.
// Endpoint groups live in files of their own and add their routes in registerRoutes().

#include "shop-server/src/connection_guard.h"
#include "lettering/seal_lettering.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QString>
#include <QThreadPool>

#include <functional>

class QHttpServerRequest;

namespace shop_server {

struct ServerOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8640;                 // 0 picks a free port
    QString dataFolder;                  // certificate and the shop's own files
    koruvan::lettering::FontFiles fonts; // --font CODE=FILE overrides
};

// The default data folder: "koruvan/shop-server" in the user's data folder.
QString defaultDataFolder();

class ShopServer
{
public:
    explicit ShopServer(ServerOptions options);
    ~ShopServer();

    // Creates the TLS identity if needed and starts listening; false with a reason in error.
    bool start(QString *error);
    quint16 port() const;

    const ServerOptions &options() const { return options_; }
    QHttpServer &http() { return http_; }

    // The upload that connections hand to the guard instead of the HTTP server (set by the
    // order routes); its placing runs on one worker thread, one order at a time.
    void takeUploads(QByteArray path, QString spoolFolder,
                     std::function<UploadAnswer(const QString &spoolFile, const QString &spoolError)> place);

    // Writes one line about a finished request to stdout.
    static void logRequest(const QHttpServerRequest &request, int status, qsizetype bytes);

private:
    void registerRoutes();

    ServerOptions options_;
    QThreadPool workers_;
    UploadTaker uploads_;
    QHttpServer http_;
    quint16 port_ = 0;
};

// Endpoint groups (one file each).
void addLetteringRoutes(ShopServer &server);
void addOrderRoutes(ShopServer &server);

// The value of a query key as a form sends it ("+" for a space, %XX for other bytes), read
// as UTF-8; empty when the key is missing.
QString queryValue(const QHttpServerRequest &request, const char *key);
QByteArray rawQueryValue(const QHttpServerRequest &request, const char *key);

} // namespace shop_server
