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
        m_open = true;
        m_failed = false;
        return true;
    }
    bool isOpen() const override { return m_open; }
    void close() override
    {
        if (!m_open)
            return;
        m_open = false;
        emit closed();
    }
    QString lastError() const override { return {}; }
    bool hasFailed() const override { return m_failed; }
    bool send(const QByteArray &bytes) override
    {
        if (!m_open)
            return false;
        written += bytes;
        return true;
    }
    QByteArray readAll() override { return std::exchange(m_incoming, {}); }

    // The machine sends `bytes`.
    void arrive(const QByteArray &bytes)
    {
        m_incoming += bytes;
        emit readyRead();
    }
    // The device goes away, as an unplugged one.
    void unplug()
    {
        m_open = false;
        m_failed = true;
        emit deviceLost(QStringLiteral("gone"));
    }

    QByteArray written;

private:
    QByteArray m_incoming;
    bool m_open = false;
    bool m_failed = false;
};

} // namespace koruvan::testing
