#include "test_http_server.h"

#include <QHttpServerResponse>

namespace koruvan::testing {

StatusServer::StatusServer()
{
    server_.route(QStringLiteral("/status/<arg>"), [this](int status) {
        ++requests;
        using Code = QHttpServerResponse::StatusCode;
        if (status == 204)
            return QHttpServerResponse(Code::NoContent);
        QHttpServerResponse response(QByteArray("text/plain"), QByteArray("answer ") + QByteArray::number(status),
                                     static_cast<Code>(status));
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
        while (QTcpSocket *socket = server_.nextPendingConnection())
            held_ << socket;
    });
}

QString SilentServer::url() const { return QStringLiteral("http://127.0.0.1:%1/never").arg(server_.serverPort()); }

QString refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/nobody").arg(port);
}

} // namespace koruvan::testing
