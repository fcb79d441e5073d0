#pragma once
// Small HTTP servers on 127.0.0.1 for the fetch tests: one that answers "/status/N" with
// status N (and a body "answer N" unless N is 204; 302 points elsewhere), and one that
// accepts connections and never answers.

#include <QHttpServer>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace koruvan::testing {

class StatusServer
{
public:
    StatusServer();
    QString url(const QString &path) const;
    int requests = 0;

private:
    QHttpServer server_;
    quint16 port_ = 0;
};

class SilentServer
{
public:
    SilentServer();
    QString url() const;

private:
    QTcpServer server_;
    QList<QTcpSocket *> held_;
};

// Answers every request with a success header and no length, then sends its body a piece at
// a time, one piece every interval, for ever: a shop that trickles or that never stops.
class TrickleServer
{
public:
    TrickleServer(qsizetype pieceBytes, int intervalMs);
    QString url() const;

private:
    QTcpServer server_;
    QList<QTcpSocket *> held_;
    qsizetype pieceBytes_;
    int intervalMs_;
};

// An address on 127.0.0.1 where nothing listens.
QString refusedUrl();

} // namespace koruvan::testing
