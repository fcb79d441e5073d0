/*
 * Takes each accepted descriptor from its first byte to a guarded socket: it waits for that byte,
 * peeks at it, wraps the descriptor as plain or encrypted, and gives it to handOver. Until a
 * socket object has taken the descriptor, this code has to close it itself. The room check comes
 * before the new guard joins guards_, so a newcomer does not count against its own limits. The
 * list holds weak pointers, because a guard goes with its socket and not by this class's hand. A
 * guard's end also drives the timer that returns memory.
 */
#include "shop-server/src/dual_protocol_server.h"

#include "shop-server/src/connection_guard.h"

#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace shop_server {

namespace {
constexpr unsigned char kTlsHandshake = 0x16;
}

DualProtocolServer::DualProtocolServer(QSslCertificate certificate, QSslKey key, const UploadTaker *uploads,
                                       QObject *parent)
    : QTcpServer(parent), certificate_(std::move(certificate)), key_(std::move(key)), uploads_(uploads)
{
    setListenBacklogSize(kListenBacklog);
    setMaxPendingConnections(kListenBacklog);
    // Memory freed by closed connections goes back to the system, not only to the heap: a
    // burst of uploads must not leave the server large.
    giveBackMemory_.setSingleShot(true);
    giveBackMemory_.setInterval(200);
    connect(&giveBackMemory_, &QTimer::timeout, this, [] { ::malloc_trim(0); });
}

void DualProtocolServer::incomingConnection(qintptr descriptor)
{
    // Wait for the first byte on the bare descriptor: peeking there leaves it in the kernel,
    // so the socket made afterwards reads the whole request as usual.
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    // A child of the notifier, so deleting the notifier also ends the timer once the descriptor
    // has moved on.
    auto *deadline = new QTimer(notifier);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, notifier, [notifier, descriptor] {
        notifier->setEnabled(false);
        ::close(static_cast<int>(descriptor));
        notifier->deleteLater();
    });
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, descriptor] {
        // The peeked byte stays in the kernel, so an enabled notifier would keep firing until
        // deleteLater takes effect.
        notifier->setEnabled(false);
        notifier->deleteLater();
        classify(descriptor);
    });
    deadline->start(kFirstByteTimeoutMs);
}

void DualProtocolServer::classify(qintptr descriptor)
{
    unsigned char first = 0;
    const ssize_t peeked = ::recv(static_cast<int>(descriptor), &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked <= 0) { // closed before sending anything, or an error
        ::close(static_cast<int>(descriptor));
        return;
    }
    if (first == kTlsHandshake)
        startTls(descriptor);
    else
        startPlain(descriptor);
}

void DualProtocolServer::startPlain(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    handOver(socket);
}

bool DualProtocolServer::makeRoom(const QHostAddress &client)
{
    guards_.removeAll(nullptr);
    int open = 0, fromClient = 0;
    for (const QPointer<ConnectionGuard> &guard : std::as_const(guards_)) {
        // A closing connection gives up its place at once, even while its socket still lingers.
        if (guard->closing())
            continue;
        ++open;
        fromClient += guard->socket()->peerAddress() == client;
    }
    const bool clientFull = fromClient >= kMostPerClient;
    if (!clientFull && open < kMostConnections)
        return true;
    ConnectionGuard *silent = nullptr;
    for (const QPointer<ConnectionGuard> &guard : std::as_const(guards_)) {
        // With the client at its 256, one of its own connections has to make room; ending another
        // address's would not lower its count.
        if (guard->closing() || (clientFull && guard->socket()->peerAddress() != client))
            continue;
        if (guard->stalledMs() >= kStallMs && (!silent || guard->stalledMs() > silent->stalledMs()))
            silent = guard;
    }
    if (!silent)
        return false;
    silent->evict();
    return true;
}

void DualProtocolServer::handOver(QTcpSocket *socket)
{
    const bool room = makeRoom(socket->peerAddress());
    auto *guard = new ConnectionGuard(socket, uploads_);
    guards_.append(guard);
    // Once a while after connections close, not at every one.
    connect(guard, &QObject::destroyed, &giveBackMemory_, [this] {
        // A running timer is left alone, or a steady stream of closings would put the trim off for
        // ever: closings at 0, 50 and 150 ms lead to one trim at 200 ms.
        if (!giveBackMemory_.isActive())
            giveBackMemory_.start();
    });
    if (!room) {
        guard->turnAway();
        return;
    }
    connect(guard, &ConnectionGuard::wantsServer, this, [this, guard, socket] {
        // The socket joins the queue long after incomingConnection has returned, so newConnection
        // has to be emitted here for the server to fetch it.
        addPendingConnection(socket);
        emit newConnection();
        guard->watchAnswers();
    });
}

void DualProtocolServer::startTls(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QSslSocket::encrypted, this, [this, socket, deadline] {
        // The limit covers the handshake alone; left running, it would abort a live connection.
        deadline->stop();
        handOver(socket);
        // Request bytes that came with the end of the handshake are already decrypted.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, &QIODevice::readyRead, Qt::QueuedConnection);
    });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
        // After the handshake the socket is in its guard's care; before it, a failed one is freed
        // here.
        if (!socket->isEncrypted())
            socket->deleteLater();
    });
    deadline->start(kFirstByteTimeoutMs);
    socket->startServerEncryption();
}

} // namespace shop_server
