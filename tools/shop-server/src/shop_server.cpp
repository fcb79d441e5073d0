/*
 * Sets up the shop's HTTP server, from routes to listening port. The constructor settles the
 * options and registers the routes, start() then obtains the TLS identity and hands a listening
 * socket to the HTTP server, and the destructor waits for work still running. Upload settings have
 * to be in place before start(), which decides from them whether the listener gets an upload
 * taker. The query helpers at the end serve the endpoint groups.
 */
#include "shop-server/src/shop_server.h"

#include "shop-server/src/certificate.h"
#include "shop-server/src/dual_protocol_server.h"
#include "shop-server/src/request_log.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QStandardPaths>
#include <QUrl>

namespace shop_server {

QString defaultDataFolder()
{
    // GenericDataLocation carries no application name, so the subfolder is added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1String("/koruvan/shop-server");
}

ShopServer::ShopServer(ServerOptions options) : options_(std::move(options))
{
    if (options_.dataFolder.isEmpty())
        options_.dataFolder = defaultDataFolder();
    workers_.setMaxThreadCount(1);
    uploads_.workers = &workers_;
    // Comes last because the route functions receive this object and may read its options.
    registerRoutes();
}

// Members are destroyed in reverse order, uploads_ before workers_, so jobs must finish here while
// what they use still exists.
ShopServer::~ShopServer() { workers_.waitForDone(); }

void ShopServer::takeUploads(QByteArray path, QString spoolFolder,
                             std::function<UploadAnswer(const QString &, const QString &)> place)
{
    // The worker pool set in the constructor is left as it is.
    uploads_.path = std::move(path);
    uploads_.spoolFolder = std::move(spoolFolder);
    uploads_.place = std::move(place);
}

void ShopServer::registerRoutes()
{
    addLetteringRoutes(*this);
    addOrderRoutes(*this);

    http_.afterRequest([](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        logRequest(request, static_cast<int>(response.statusCode()), response.data().size());
        return std::move(response);
    });
    // This handler writes through the responder and returns no response for the hook above to see,
    // so it logs the request itself.
    http_.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        static const QByteArray kNotFound("not found\n");
        logRequest(request, 404, kNotFound.size());
        responder.write(kNotFound, "text/plain", QHttpServerResponder::StatusCode::NotFound);
    });
}

bool ShopServer::start(QString *error)
{
    const TlsIdentity identity = loadOrCreateIdentity(options_.dataFolder);
    if (!identity.ok()) {
        *error = identity.error;
        return false;
    }
    // Without a placing function the listener gets no upload taker.
    auto *listener = new DualProtocolServer(identity.certificate, identity.key, uploads_.place ? &uploads_ : nullptr);
    if (!listener->listen(options_.address, options_.port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(options_.address.toString())
                     .arg(options_.port)
                     .arg(listener->errorString());
        // Nothing owns the listener until bind(), so a failed one is deleted by hand.
        delete listener;
        return false;
    }
    // Asked of the listener because option port 0 lets the system choose.
    port_ = listener->serverPort();
    http_.bind(listener); // the HTTP server takes the listener
    return true;
}

quint16 ShopServer::port() const { return port_; }

void ShopServer::logRequest(const QHttpServerRequest &request, int status, qsizetype bytes)
{
    // The enum key "Get" becomes "GET".
    const QByteArray method =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(static_cast<int>(request.method())))
            .toUpper();
    // Only path and query are logged, still percent-encoded.
    logRequestLine(request.remoteAddress(), method,
                   request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded).toUtf8(),
                   status, bytes);
}

QByteArray rawQueryValue(const QHttpServerRequest &request, const char *key)
{
    // The query is split while still encoded, so a "%26" inside a value does not end it. The first
    // matching key wins.
    const QByteArray query = request.url().query(QUrl::FullyEncoded).toLatin1();
    const QByteArray wanted = QByteArray(key) + '=';
    for (const QByteArray &pair : query.split('&')) {
        if (pair.startsWith(wanted)) {
            QByteArray value = pair.mid(wanted.size());
            // Must precede the percent decoding, so that "1%2B2+3" gives "1+2 3" and keeps its
            // real plus sign.
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value);
        }
    }
    return {};
}

QString queryValue(const QHttpServerRequest &request, const char *key)
{
    return QString::fromUtf8(rawQueryValue(request, key));
}

} // namespace shop_server
