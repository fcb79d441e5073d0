/*
 * Gives the fetch tests local servers with fixed behaviour: chosen statuses and sizes, silence, or
 * a body that never ends. Each listens as soon as it is built, on a port the system picks, and its
 * url() reports that port. The servers answer from Qt signals, so an event loop must run during a
 * fetch.
 */
#include "shop/test_http_server.h"

#include <QHttpServerResponse>
#include <QTimer>

namespace koruvan::testing {

StatusServer::StatusServer()
{
    // Not counted in requests; only the status route is.
    server_.route(QStringLiteral("/bytes/<arg>"), [](int count) {
        return QHttpServerResponse(QByteArray("application/octet-stream"), QByteArray(count, 'b'));
    });
    server_.route(QStringLiteral("/status/<arg>"), [this](int status) {
        ++requests;
        using Code = QHttpServerResponse::StatusCode;
        if (status == 204)
            return QHttpServerResponse(Code::NoContent);
        QHttpServerResponse response(QByteArray("text/plain"), QByteArray("answer ") + QByteArray::number(status),
                                     static_cast<Code>(status));
        // A client that followed this would ask for /status/200 and raise the count, which is how
        // a test notices it.
        if (status == 302)
            response.setHeader("Location", "/status/200");
        return response;
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
}

QString StatusServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

SilentServer::SilentServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = server_.nextPendingConnection())
            held_ << socket;
    });
}

QString SilentServer::url() const { return QStringLiteral("http://127.0.0.1:%1/never").arg(server_.serverPort()); }

TrickleServer::TrickleServer(qsizetype pieceBytes, int intervalMs) : pieceBytes_(pieceBytes), intervalMs_(intervalMs)
{
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            held_ << socket;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // readyRead can come again for the same request; without this mark a second header
                // and a second timer would start.
                if (socket->property("answering").toBool())
                    return;
                socket->setProperty("answering", true);
                // With no length given, the body lasts until the connection closes, so the client
                // cannot know its size beforehand.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/gif\r\nConnection: close\r\n\r\n");
                // Owned by the socket, so the writing stops when the socket is deleted.
                auto *timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket,
                                 [this, socket] { socket->write(QByteArray(pieceBytes_, 'x')); });
                timer->start(intervalMs_);
            });
        }
    });
}

QString TrickleServer::url() const { return QStringLiteral("http://127.0.0.1:%1/slow").arg(server_.serverPort()); }

QString refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before closing, since a closed server reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/nobody").arg(port);
}

} // namespace koruvan::testing
