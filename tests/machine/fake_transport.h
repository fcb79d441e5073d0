#pragma once
// A transport in memory: the test plays the machine, reading what was written and handing
// answers in as if they had arrived.

#include "machine/machine_transport.h"

namespace koruvan::testing {

class FakeTransport : public MachineTransport
{
    Q_OBJECT
public:
    bool open(const QString &) override
    {
        open_ = true;
        failed_ = false;
        return true;
    }
    bool isOpen() const override { return open_; }
    void close() override
    {
        if (!open_)
            return;
        open_ = false;
        emit closed();
    }
    QString lastError() const override { return {}; }
    bool hasFailed() const override { return failed_; }
    bool send(const QByteArray &bytes) override
    {
        if (!open_)
            return false;
        written += bytes;
        return true;
    }
    QByteArray readAll() override { return std::exchange(incoming_, {}); }

    // The machine sends `bytes`.
    void arrive(const QByteArray &bytes)
    {
        incoming_ += bytes;
        emit readyRead();
    }
    // The device goes away, as an unplugged one.
    void unplug()
    {
        open_ = false;
        failed_ = true;
        emit deviceLost(QStringLiteral("gone"));
    }

    QByteArray written;

private:
    QByteArray incoming_;
    bool open_ = false;
    bool failed_ = false;
};

} // namespace koruvan::testing
