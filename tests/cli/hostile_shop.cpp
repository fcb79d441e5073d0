/*
 * Serves canned HTTP answers over loopback from a worker object that lives on the shop's thread.
 * The worker gathers each connection's bytes until the request head is complete, looks its target
 * up in the table that the test fills, writes the answer and closes the connection. The table is
 * the state both threads share, and mutex_ guards it. The constructor returns once the port is
 * known, so host() is valid from then on.
 */
#include "cli/hostile_shop.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

namespace koruvan::testing {

class HostileShopWorker : public QObject
{
public:
    explicit HostileShopWorker(HostileShop *shop) : shop_(shop)
    {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                connect(socket, &QIODevice::readyRead, socket, [this, socket] { serve(socket); });
        });
    }
    quint16 listen()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        return server_.serverPort();
    }

private:
    void serve(QTcpSocket *socket)
    {
        // A request may arrive in pieces, so the bytes are kept per socket until the blank line.
        // The reference dies with the remove() below.
        QByteArray &request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const HostileShop::Answer answer = shop_->answerFor(requestLine.value(1));
        pending_.remove(socket);
        // The socket stays open with nothing written, so the client has to run into its own time
        // limit.
        if (answer.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          " Answer\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                          "\r\nConnection: close\r\n";
        // Nothing listens at the new address, so a client that followed it would report a failed
        // connection instead of the 302.
        if (answer.status >= 300 && answer.status < 400)
            head += "Location: http://127.0.0.1:1/elsewhere\r\n";
        socket->write(head + "\r\n" + answer.body);
        // Closes once the write buffer is empty, after the last byte of a large body has been
        // handed over.
        connect(socket, &QIODevice::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
    }

    HostileShop *shop_;
    QTcpServer server_{this}; // a child, so it moves to the shop's thread with the worker
    QMap<QTcpSocket *, QByteArray> pending_;
};

HostileShop::HostileShop()
{
    auto *worker = new HostileShopWorker(this);
    worker_ = worker;
    worker->moveToThread(&thread_);
    thread_.start();
    QSemaphore ready;
    // Queued to the worker's thread, where the server has to be opened. Capturing locals by
    // reference works because acquire() below blocks until the lambda is done with them.
    QMetaObject::invokeMethod(worker, [&] {
        port_ = worker->listen();
        ready.release();
    });
    ready.acquire();
}

HostileShop::~HostileShop()
{
    // The server and its sockets belong to the worker's thread and have to be deleted there, while
    // its event loop still runs. This blocks until that is done, so it must not be called from
    // that thread.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void HostileShop::answer(const QByteArray &target, const Answer &answer)
{
    const QMutexLocker lock(&mutex_);
    answers_.insert(target, answer);
}

QString HostileShop::host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

HostileShop::Answer HostileShop::answerFor(const QByteArray &target) const
{
    const QMutexLocker lock(&mutex_);
    Answer found{404, "not here"};
    // Starts below zero so that an empty target, which matches every request, can still be found.
    qsizetype longest = -1;
    for (auto it = answers_.cbegin(); it != answers_.cend(); ++it)
        if (target.startsWith(it.key()) && it.key().size() > longest) {
            longest = it.key().size();
            found = it.value();
        }
    return found;
}

} // namespace koruvan::testing
