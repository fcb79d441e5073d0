#pragma once
// A TCP listener that speaks plain HTTP and HTTPS on one port: it waits for the first byte
// of each connection without taking it (a TLS handshake starts with 0x16) and hands the
// connection on as a plain socket or, after the handshake, as an encrypted one. The HTTP
// server bound to it never sees the difference. Every connection gets a ConnectionGuard
// before the HTTP server sees it.
//
// At most kMostConnections are open at once, and at most kMostPerClient from one address.
// A new connection beyond either limit takes the place of the one (of that address, or of
// any) that has been silent longest, if one has been silent for kStallMs; otherwise it is
// answered 503. So clients that hold connections open without sending keep no one out.

#include "shop-server/src/connection_guard.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTimer>

namespace shop_server {

class DualProtocolServer : public QTcpServer
{
    Q_OBJECT
public:
    DualProtocolServer(QSslCertificate certificate, QSslKey key, const UploadTaker *uploads, QObject *parent = nullptr);

    // Connections that send nothing (or never finish the handshake) are closed after this.
    static constexpr int kFirstByteTimeoutMs = 10000;
    // Room in the kernel's queue for connections not yet accepted, so a burst of clients
    // waits there instead of being turned back.
    static constexpr int kListenBacklog = 1024;
    static constexpr int kMostConnections = 512;
    static constexpr int kMostPerClient = 256;
    static constexpr qint64 kStallMs = 1000;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void classify(qintptr descriptor);
    void startTls(qintptr descriptor);
    void startPlain(qintptr descriptor);
    void handOver(QTcpSocket *socket);
    // Makes room for a connection from client; false when there is none to be had.
    bool makeRoom(const QHostAddress &client);

    QSslCertificate certificate_;
    QSslKey key_;
    const UploadTaker *uploads_;
    QList<QPointer<ConnectionGuard>> guards_;
    QTimer giveBackMemory_;
};

} // namespace shop_server
