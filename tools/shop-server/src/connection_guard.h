#pragma once
// The gatekeeper of one connection, standing between the socket and the HTTP server: it sees
// every received byte before the server reads it (a RequestFramer follows the requests), and
// refuses a request that breaks a limit before its body is read, answers a request that never
// finishes its header or takes too long as a whole, closes a body that comes too slowly or a
// connection that idles, and closes the connection after an answer when the request asked for
// that (HTTP/1.0 or "Connection: close").
//
// The socket goes to the HTTP server only once its first header block is whole. An order
// posted as a connection's first request never does: its body is streamed to a spool file as
// it comes, the order is placed on a worker thread and the guard answers it itself, so an
// upload costs no more memory than the socket's small read buffer. Bodies read by the HTTP
// server (it holds them whole, twice) are limited to a few at a time.

#include "shop-server/src/request_framing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpSocket;
class QTemporaryFile;
class QThreadPool;

namespace shop_server {

// The answer to an upload the guard took: an HTML page and its status.
struct UploadAnswer
{
    int status = 500;
    QByteArray contentType;
    QByteArray body;
};

// Where uploads go: the path the guard takes, the folder of its spool files, and the work that
// turns a whole spooled body into an answer (run on a worker thread).
struct UploadTaker
{
    QByteArray path;
    QString spoolFolder;
    // Given the spooled body's file, or why it could not be spooled.
    std::function<UploadAnswer(const QString &spoolFile, const QString &spoolError)> place;
    QThreadPool *workers = nullptr;
};

class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHeaderTimeoutMs = 10000;   // from a request's first byte to its blank line
    static constexpr int kIdleTimeoutMs = 15000;     // between requests, and between body bytes
    static constexpr int kRequestDeadlineMs = 60000; // from a request's first byte to its last
    static constexpr int kBodyGraceMs = 3000;        // a body may start slowly for this long
    static constexpr qint64 kSlowestBodyRate = 1024; // bytes per second on average, after the grace
    static constexpr int kLingerMs = 3000;           // reading and dropping bytes after a refusal
    // Bodies over kSmallBody that the HTTP server holds in memory at once.
    static constexpr int kMostBodiesInMemory = 16;
    static constexpr qint64 kSmallBody = 64 * 1024;

    // Watches socket (and becomes its child). uploads may be null: then every request goes
    // to the HTTP server.
    ConnectionGuard(QTcpSocket *socket, const UploadTaker *uploads);
    ~ConnectionGuard() override;

    // Answers 503 at once and closes; the socket is never handed to the HTTP server.
    void turnAway();
    // Closes a connection that makes no progress to make room for a new one (503).
    void evict();

    // How long nothing has come on the connection; 0 while it is being answered or closed.
    qint64 stalledMs() const;
    bool closing() const { return mode_ == Mode::Closing; }
    QTcpSocket *socket() const { return socket_; }

    // Slow bodies and over-long requests closed by all guards so far.
    static int slowRequestsClosed();

signals:
    // The first header block is whole and the request is the HTTP server's: the receiver hands
    // the socket over and then calls watchAnswers().
    void wantsServer();

public:
    void watchAnswers();

private:
    enum class Mode { Screening, Served, Taking, Answering, Closing };

    void onReadyRead();
    void screen();
    void takeUpload();
    void readUpload();
    void finishUpload();
    void answerUpload(const UploadAnswer &answer);
    void afterServerRead();
    void onDeadline();
    void onCheck();
    void restartDeadline();
    void followBodiesInMemory();
    void refuse(int status, const QByteArray &text);
    void closeWith(const QByteArray &answer);

    QTcpSocket *socket_;
    const UploadTaker *uploads_;
    RequestFramer framer_;
    Mode mode_ = Mode::Screening;
    QTimer deadline_;
    QTimer check_; // once a second while a request is open: its deadline and its body's rate
    QElapsedTimer requestClock_;
    QElapsedTimer bodyClock_;
    QElapsedTimer lastByte_;
    RequestFramer::Phase timedPhase_ = RequestFramer::Phase::Idle;
    int timedCompleted_ = 0;
    qint64 followedUnread_ = 0; // bytes the framer has seen that the server has not read yet
    qint64 fed_ = 0;            // stream bytes fed to the framer
    qint64 consumed_ = 0;       // stream bytes the guard itself has read (an upload it took)
    qint64 bodyStart_ = 0;      // where the taken upload's body lies in the stream
    qint64 bodyEnd_ = 0;
    qint64 bodyBytesAtStart_ = 0;
    QByteArray takenTarget_;
    std::unique_ptr<QTemporaryFile> spool_;
    QString spoolError_;
    bool countedBody_ = false; // counted among the bodies in memory
    bool ownsSocket_ = false;
};

} // namespace shop_server
