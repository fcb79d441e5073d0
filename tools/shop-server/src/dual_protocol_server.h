#pragma once
// A TCP listener that speaks plain HTTP and HTTPS on one port: it waits for the first byte
// of each connection without taking it (a TLS handshake starts with 0x16) and hands the
// connection on as a plain socket or, after the handshake, as an encrypted one. The HTTP
// server bound to it never sees the difference. Every connection gets a ConnectionGuard
// before the HTTP server sees it; beyond kMostConnections open ones, a new one is answered 503.

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace shop_server {

class DualProtocolServer : public QTcpServer
{
    Q_OBJECT
public:
    DualProtocolServer(QSslCertificate certificate, QSslKey key, QObject *parent = nullptr);

    // Connections that send nothing (or never finish the handshake) are closed after this.
    static constexpr int kFirstByteTimeoutMs = 10000;
    // Room in the kernel's queue for connections not yet accepted, so a burst of clients
    // waits there instead of being turned back.
    static constexpr int kListenBacklog = 1024;
    static constexpr int kMostConnections = 256;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void classify(qintptr descriptor);
    void startTls(qintptr descriptor);
    void startPlain(qintptr descriptor);
    void handOver(QTcpSocket *socket);

    QSslCertificate certificate_;
    QSslKey key_;
    int openConnections_ = 0;
};

} // namespace shop_server
