#pragma once
// The gatekeeper of one connection, standing between the socket and the HTTP server: it sees
// every received byte before the server reads it (a RequestFramer follows the requests), and
// refuses a request that breaks a limit before its body is read, answers a request that never
// finishes its header, closes a connection that idles, and closes the connection after an
// answer when the request asked for that (HTTP/1.0 or "Connection: close").

#include "request_framing.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace shop_server {

class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHeaderTimeoutMs = 10000; // from a request's first byte to its blank line
    static constexpr int kIdleTimeoutMs = 15000;   // between requests, and between body bytes
    static constexpr int kLingerMs = 3000;         // reading and dropping bytes after a refusal

    // Watches socket (and becomes its child). Call before the HTTP server connects to it.
    explicit ConnectionGuard(QTcpSocket *socket);

    // Call once the HTTP server has taken the socket: the close after an answer is done by a
    // step that must run after the server's own reading.
    void watchAnswers();

    // Answers 503 at once and closes; the socket is never handed to the HTTP server.
    void turnAway();

private:
    void beforeServerReads();
    void afterServerRead();
    void onDeadline();
    void restartDeadline();
    void refuse(int status, const QByteArray &text);

    QTcpSocket *socket_;
    RequestFramer framer_;
    QTimer deadline_;
    RequestFramer::Phase timedPhase_ = RequestFramer::Phase::Idle;
    int timedCompleted_ = 0;
    qint64 followedUnread_ = 0; // bytes the framer has seen that the server has not read yet
    bool lingering_ = false;
    bool ownsSocket_ = false;
};

} // namespace shop_server
