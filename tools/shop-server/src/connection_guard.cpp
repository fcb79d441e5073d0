#include "shop-server/src/connection_guard.h"

#include "shop-server/src/order_book.h"
#include "shop-server/src/request_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <sys/socket.h>

namespace shop_server {

namespace {

// A socket the HTTP server reads keeps at most one whole request (header block and body)
// unread: the server reads a request inside a transaction, so everything since its first
// byte stays buffered. Before that, and while the guard reads an upload itself, a header
// block's worth is enough: the rest waits in the system's buffers.
constexpr qint64 kServedReadBuffer = kLargestHeaderBlock + kLargestOrderBody + 64 * 1024;
constexpr qint64 kOwnReadBuffer = 64 * 1024;
constexpr int kCheckIntervalMs = 1000;
// The answer when there is no room for a connection or for its body.
constexpr char kBusy[] = "the shop is busy; try again in a moment";

int bodiesInMemory = 0;
int slowClosed = 0;

QByteArray pathOf(const QByteArray &target)
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

const char *reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    default:
        return "Internal Server Error";
    }
}

} // namespace

int ConnectionGuard::slowRequestsClosed() { return slowClosed; }

ConnectionGuard::ConnectionGuard(QTcpSocket *socket, const UploadTaker *uploads)
    : QObject(socket), socket_(socket), uploads_(uploads), framer_(kLargestOrderBody)
{
    socket_->setReadBufferSize(kOwnReadBuffer);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &ConnectionGuard::onDeadline);
    connect(&check_, &QTimer::timeout, this, &ConnectionGuard::onCheck);
    connect(socket_, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    // Until the HTTP server has it, the socket is the guard's to end.
    ownsSocket_ = true;
    connect(socket_, &QAbstractSocket::disconnected, this, [this] {
        if (ownsSocket_)
            socket_->deleteLater();
    });
    lastByte_.start();
    deadline_.start(kIdleTimeoutMs);
}

ConnectionGuard::~ConnectionGuard()
{
    if (countedBody_)
        --bodiesInMemory;
}

void ConnectionGuard::watchAnswers()
{
    ownsSocket_ = false;
    connect(socket_, &QIODevice::readyRead, this, &ConnectionGuard::afterServerRead);
}

void ConnectionGuard::turnAway() { refuse(503, kBusy); }

void ConnectionGuard::evict() { refuse(503, kBusy); }

qint64 ConnectionGuard::stalledMs() const
{
    if (mode_ == Mode::Answering || mode_ == Mode::Closing || socket_->bytesToWrite() > 0)
        return 0;
    return lastByte_.elapsed();
}

void ConnectionGuard::onReadyRead()
{
    switch (mode_) {
    case Mode::Closing:
    case Mode::Answering: // a request after the upload is not answered: the connection ends
        socket_->readAll();
        return;
    case Mode::Taking:
        readUpload();
        return;
    case Mode::Screening:
    case Mode::Served:
        break;
    }
    // The server reads everything available after this step; what it left unread last time
    // has been followed already.
    const QByteArray available = socket_->peek(socket_->bytesAvailable());
    const qsizetype unseen = available.size() - std::min<qint64>(followedUnread_, available.size());
    if (unseen > 0)
        lastByte_.start();
    framer_.feed(QByteArrayView(available).last(unseen));
    fed_ += unseen;
    followedUnread_ = available.size();
    if (framer_.phase() == RequestFramer::Phase::Refused) {
        refuse(framer_.refusal().status, framer_.refusal().reason);
        return;
    }
    if (framer_.continueWanted()) {
        framer_.clearContinueWanted();
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (mode_ == Mode::Screening) {
        screen();
        if (mode_ != Mode::Served)
            return;
    }
    followBodiesInMemory();
    if (mode_ == Mode::Served)
        restartDeadline();
}

void ConnectionGuard::screen()
{
    if (framer_.headersRead() == 0) {
        restartDeadline();
        return;
    }
    const bool upload = uploads_ && framer_.headersRead() == 1 && framer_.method() == "POST" &&
                        framer_.fixedBodyLength() > 0 && pathOf(framer_.target()) == uploads_->path;
    if (upload) {
        takeUpload();
        return;
    }
    mode_ = Mode::Served;
    socket_->setReadBufferSize(kServedReadBuffer);
    emit wantsServer();
    // The server connected to the socket during this signal: it reads what is there at the
    // next turn of the event loop.
    QMetaObject::invokeMethod(socket_, &QIODevice::readyRead, Qt::QueuedConnection);
}

void ConnectionGuard::takeUpload()
{
    mode_ = Mode::Taking;
    takenTarget_ = framer_.target();
    bodyStart_ = framer_.headerEnd();
    bodyEnd_ = bodyStart_ + framer_.fixedBodyLength();
    QDir().mkpath(uploads_->spoolFolder);
    spool_ = std::make_unique<QTemporaryFile>(uploads_->spoolFolder + QLatin1String("/upload-XXXXXX"));
    if (!spool_->open())
        spoolError_ = QStringLiteral("cannot spool the order: %1").arg(spool_->errorString());
    readUpload();
}

void ConnectionGuard::readUpload()
{
    const QByteArray bytes = socket_->readAll();
    const qint64 from = consumed_;
    consumed_ += bytes.size();
    if (consumed_ > fed_) {
        framer_.feed(QByteArrayView(bytes).last(consumed_ - fed_));
        fed_ = consumed_;
        lastByte_.start();
    }
    // The body's part of these bytes goes to the spool.
    const qint64 start = std::max(from, bodyStart_), end = std::min(consumed_, bodyEnd_);
    if (end > start && spoolError_.isEmpty() &&
        spool_->write(bytes.constData() + (start - from), end - start) != end - start)
        spoolError_ = spool_->errorString();
    if (framer_.completedRequests() >= 1) {
        finishUpload();
        return;
    }
    if (framer_.phase() == RequestFramer::Phase::Refused) {
        refuse(framer_.refusal().status, framer_.refusal().reason);
        return;
    }
    restartDeadline();
}

void ConnectionGuard::finishUpload()
{
    mode_ = Mode::Answering;
    deadline_.stop();
    check_.stop();
    if (spoolError_.isEmpty() && !spool_->flush())
        spoolError_ = spool_->errorString();
    const QString file = spool_->fileName();
    const QString spoolError = spoolError_;
    const auto place = uploads_->place;
    QPointer<ConnectionGuard> self(this);
    // Placing an order decodes and draws the design: it runs on a worker, and its answer comes
    // back to this thread, where the guard may have gone with its connection meanwhile.
    uploads_->workers->start([self, place, file, spoolError] {
        const UploadAnswer answer = place(file, spoolError);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, answer] {
                if (self)
                    self->answerUpload(answer);
            },
            Qt::QueuedConnection);
    });
}

void ConnectionGuard::answerUpload(const UploadAnswer &answer)
{
    spool_.reset();
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonFor(answer.status) +
                            "\r\nContent-Type: " + answer.contentType +
                            "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                            "\r\nConnection: close\r\n\r\n";
    logRequestLine(socket_->peerAddress(), "POST", takenTarget_, answer.status, answer.body.size());
    closeWith(head + answer.body);
}

void ConnectionGuard::afterServerRead()
{
    followedUnread_ = socket_->bytesAvailable();
    // The server answers within its reading step, so a request that ends the connection has
    // its answer written by now.
    if (mode_ == Mode::Served && framer_.phase() == RequestFramer::Phase::Closing &&
        socket_->state() == QAbstractSocket::ConnectedState)
        socket_->disconnectFromHost();
}

void ConnectionGuard::followBodiesInMemory()
{
    if (mode_ != Mode::Served)
        return;
    const bool large = framer_.phase() == RequestFramer::Phase::Body &&
                       (framer_.chunkedBody() || framer_.fixedBodyLength() > kSmallBody);
    if (large && !countedBody_) {
        if (bodiesInMemory >= kMostBodiesInMemory) {
            refuse(503, kBusy);
            return;
        }
        ++bodiesInMemory;
        countedBody_ = true;
    } else if (!large && countedBody_) {
        --bodiesInMemory;
        countedBody_ = false;
    }
}

void ConnectionGuard::restartDeadline()
{
    const RequestFramer::Phase phase = framer_.phase();
    const bool newRequest = framer_.completedRequests() != timedCompleted_;
    const bool open = phase == RequestFramer::Phase::Header || phase == RequestFramer::Phase::Body;
    if (open && (newRequest || timedPhase_ == RequestFramer::Phase::Idle)) {
        requestClock_.start();
        if (!check_.isActive())
            check_.start(kCheckIntervalMs);
    }
    if (phase == RequestFramer::Phase::Body && (newRequest || timedPhase_ != RequestFramer::Phase::Body)) {
        bodyClock_.start();
        bodyBytesAtStart_ = framer_.bodyBytes();
    }
    if (!open)
        check_.stop();
    switch (phase) {
    case RequestFramer::Phase::Header: // the header's deadline runs from its first byte
        if (phase != timedPhase_ || newRequest)
            deadline_.start(kHeaderTimeoutMs);
        break;
    case RequestFramer::Phase::Body: // any body byte restarts the idle limit; the rate is checked apart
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

void ConnectionGuard::onCheck()
{
    if (mode_ != Mode::Screening && mode_ != Mode::Served && mode_ != Mode::Taking) {
        check_.stop();
        return;
    }
    const char *reason = nullptr;
    if (requestClock_.isValid() && requestClock_.elapsed() > kRequestDeadlineMs) {
        reason = "the request took longer than 60 s";
    } else if (framer_.phase() == RequestFramer::Phase::Body && bodyClock_.elapsed() > kBodyGraceMs) {
        const qint64 bytes = framer_.bodyBytes() - bodyBytesAtStart_;
        if (bytes * 1000 < kSlowestBodyRate * bodyClock_.elapsed())
            reason = "the request's body came too slowly";
    }
    if (!reason)
        return;
    ++slowClosed;
    refuse(408, reason);
    const QByteArray line = "slow requests closed: " + QByteArray::number(slowClosed) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void ConnectionGuard::onDeadline()
{
    if (mode_ == Mode::Closing || framer_.phase() == RequestFramer::Phase::Closing) {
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
        if (ownsSocket_) {
            socket_->abort();
            socket_->deleteLater();
        } else {
            socket_->disconnectFromHost();
        }
        break;
    }
}

void ConnectionGuard::refuse(int status, const QByteArray &text)
{
    const QByteArray answer = closingAnswer(status, text);
    logRequestLine(socket_->peerAddress(), framer_.method(), framer_.target(), status,
                   answer.size() - answer.indexOf("\r\n\r\n") - 4);
    closeWith(answer);
}

void ConnectionGuard::closeWith(const QByteArray &answer)
{
    mode_ = Mode::Closing;
    check_.stop();
    spool_.reset();
    if (countedBody_) {
        --bodiesInMemory;
        countedBody_ = false;
    }
    // The server reads nothing more of this connection; what it holds of the request is let go.
    disconnect(socket_, &QIODevice::readyRead, nullptr, nullptr);
    if (socket_->isTransactionStarted())
        socket_->commitTransaction();
    socket_->readAll();
    socket_->setReadBufferSize(kOwnReadBuffer);
    connect(socket_, &QIODevice::readyRead, this, [this] { socket_->readAll(); });

    socket_->write(answer);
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
