#include "connection_guard.h"

#include "order_book.h"
#include "request_log.h"

#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <sys/socket.h>

namespace shop_server {

namespace {

// The socket keeps at most one whole request (header block and body) unread: the HTTP server
// reads a request inside a transaction, so everything since its first byte stays buffered.
constexpr qint64 kReadBuffer = kLargestHeaderBlock + kLargestOrderBody + 64 * 1024;
constexpr qint64 kLingerReadBuffer = 64 * 1024;

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket *socket) : QObject(socket), socket_(socket), framer_(kLargestOrderBody)
{
    socket_->setReadBufferSize(kReadBuffer);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &ConnectionGuard::onDeadline);
    connect(socket_, &QIODevice::readyRead, this, &ConnectionGuard::beforeServerReads);
    deadline_.start(kIdleTimeoutMs);
}

void ConnectionGuard::watchAnswers()
{
    connect(socket_, &QIODevice::readyRead, this, &ConnectionGuard::afterServerRead);
}

void ConnectionGuard::turnAway()
{
    ownsSocket_ = true;
    connect(socket_, &QAbstractSocket::disconnected, socket_, &QObject::deleteLater);
    refuse(503, "the shop is busy; try again in a moment");
}

void ConnectionGuard::beforeServerReads()
{
    if (lingering_) {
        socket_->readAll();
        return;
    }
    // The server reads everything available after this step; what it left unread last time
    // has been followed already.
    const QByteArray available = socket_->peek(socket_->bytesAvailable());
    framer_.feed(QByteArrayView(available).sliced(std::min(followedUnread_, available.size())));
    followedUnread_ = available.size();
    if (framer_.phase() == RequestFramer::Phase::Refused) {
        refuse(framer_.refusal().status, framer_.refusal().reason);
        return;
    }
    if (framer_.continueWanted()) {
        framer_.clearContinueWanted();
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    restartDeadline();
}

void ConnectionGuard::afterServerRead()
{
    followedUnread_ = socket_->bytesAvailable();
    // The server answers within its reading step, so a request that ends the connection has
    // its answer written by now.
    if (!lingering_ && framer_.phase() == RequestFramer::Phase::Closing &&
        socket_->state() == QAbstractSocket::ConnectedState)
        socket_->disconnectFromHost();
}

void ConnectionGuard::restartDeadline()
{
    const RequestFramer::Phase phase = framer_.phase();
    const bool newRequest = framer_.completedRequests() != timedCompleted_;
    switch (phase) {
    case RequestFramer::Phase::Header: // the header's deadline runs from its first byte
        if (phase != timedPhase_ || newRequest)
            deadline_.start(kHeaderTimeoutMs);
        break;
    case RequestFramer::Phase::Body: // any body byte counts as progress
    case RequestFramer::Phase::Idle:
    case RequestFramer::Phase::Closing:
        deadline_.start(phase == RequestFramer::Phase::Closing ? kLingerMs : kIdleTimeoutMs);
        break;
    case RequestFramer::Phase::Refused:
        break;
    }
    timedPhase_ = phase;
    timedCompleted_ = framer_.completedRequests();
}

void ConnectionGuard::onDeadline()
{
    if (lingering_ || framer_.phase() == RequestFramer::Phase::Closing) {
        socket_->abort();
        if (ownsSocket_)
            socket_->deleteLater();
        return;
    }
    switch (framer_.phase()) {
    case RequestFramer::Phase::Header:
        refuse(408, "the request's header did not arrive in time");
        break;
    case RequestFramer::Phase::Body:
        refuse(408, "the request's body stopped arriving");
        break;
    default:
        socket_->disconnectFromHost();
        break;
    }
}

void ConnectionGuard::refuse(int status, const QByteArray &text)
{
    lingering_ = true;
    // The server reads nothing more of this connection; what it holds of the request is let go.
    disconnect(socket_, &QIODevice::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted())
        socket_->commitTransaction();
    socket_->readAll();
    socket_->setReadBufferSize(kLingerReadBuffer);
    connect(socket_, &QIODevice::readyRead, this, [this] { socket_->readAll(); });

    const QByteArray answer = closingAnswer(status, text);
    socket_->write(answer);
    logRequestLine(socket_->peerAddress(), framer_.method(), framer_.target(), status,
                   answer.size() - answer.indexOf("\r\n\r\n") - 4);
    // Reading on for a moment lets a client that sends its whole body first see the answer;
    // closing at once would reset the connection under it. A plain connection is half-closed
    // as soon as the answer is out, so the client sees its end.
    if (!qobject_cast<QSslSocket *>(socket_)) {
        connect(socket_, &QIODevice::bytesWritten, this, [this] {
            if (socket_->bytesToWrite() == 0)
                ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
        });
        if (socket_->flush() && socket_->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
    }
    deadline_.start(kLingerMs);
}

} // namespace shop_server
