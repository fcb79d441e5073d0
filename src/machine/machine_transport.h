#pragma once
// What carries bytes to and from the machine: the serial link, or a fake in tests. The
// machine session drives the protocol over it and never waits on it.

#include <QByteArray>
#include <QObject>
#include <QString>

namespace koruvan {

class MachineTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the device named `name`; on failure lastError() says why, for the user.
    virtual bool open(const QString &name) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual QString lastError() const = 0;
    // True from a device failure until the next open().
    virtual bool hasFailed() const = 0;
    // Writes all bytes; false (and the transport closed) when the device failed.
    virtual bool send(const QByteArray &bytes) = 0;
    // Everything received and not yet read, without waiting.
    virtual QByteArray readAll() = 0;

signals:
    // New bytes may be waiting.
    void readyRead();
    // close() was called.
    void closed();
    // The open device failed and is closed now; `message` is for the user.
    void deviceLost(const QString &message);
};

} // namespace koruvan
