#pragma once
// A shop on 127.0.0.1 that answers each path with what a test sets: a status and a body, or
// nothing at all. It runs on a thread of its own, so a koruvan-cli child can talk to it while
// the test waits for the child.

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>

namespace koruvan::testing {

class HostileShop
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        bool silent = false; // accept the request and never answer
    };

    HostileShop();
    ~HostileShop();

    // The answer for a request whose path and query begin with target; the longest match wins.
    void answer(const QByteArray &target, const Answer &answer);
    QString host() const; // "127.0.0.1:PORT"

private:
    friend class HostileShopWorker;
    Answer answerFor(const QByteArray &target) const;

    mutable QMutex mutex_;
    QMap<QByteArray, Answer> answers_;
    QThread thread_;
    QObject *worker_ = nullptr;
    quint16 port_ = 0;
};

} // namespace koruvan::testing
