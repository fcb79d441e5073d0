#pragma once
// The serial link to the engraving machine: 115200 baud, 8 data bits, no parity, one stop
// bit, no flow control. Sending never waits; the blocking reads with time-outs are for
// tests and benchmarks. A device that fails while open (unplugged, stand-in gone) closes
// the link and is reported once through deviceLost().

#include "machine/machine_transport.h"

class QSerialPort;

namespace koruvan {

class SerialLink : public MachineTransport
{
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // Opens the device named `name` ("COMn" or a device path); on failure lastError() holds
    // the message for the user (device name, the system's reason, and for a permission
    // problem the dialout hint). Opening an open link does nothing.
    bool open(const QString &name) override;
    bool isOpen() const override;
    void close() override;
    QString lastError() const override { return lastError_; }
    QString deviceName() const { return device_; }
    // True from a device failure until the next open().
    bool hasFailed() const override { return failed_; }

    // 115200 8N1, no software or hardware flow control.
    bool configure();

    // Up to maxBytes bytes, waiting at most timeoutMs for the first of them.
    QByteArray readBlock(int maxBytes, int timeoutMs);
    // Hands all bytes to the port, which writes them out from the event loop; false (and
    // the link closed) when the device failed.
    bool send(const QByteArray &bytes) override;
    // Waits at most timeoutMs until everything sent has been written (before the program
    // ends); false when it was not.
    bool finishWriting(int timeoutMs);
    // Drops bytes received but not yet taken as a line.
    void discardLineBuffer();
    // Bytes received and ready to read, without waiting.
    qint64 bytesWaiting();
    // One line ended by CR LF, without them, waiting at most timeoutMs; empty on time-out
    // (the bytes read so far stay for the next read), and then *timedOut is set.
    QByteArray readLine(int timeoutMs, bool *timedOut = nullptr);
    // Up to `count` bytes of those already waiting, without waiting.
    QByteArray readWaiting(qint64 count);
    // Everything waiting.
    QByteArray readAll() override { return readWaiting(bytesWaiting()); }

private:
    void pull(int timeoutMs);
    void fail(const QString &reason);

    QSerialPort *port_ = nullptr;
    QByteArray buffer_; // received, not yet read
    QString device_;
    QString lastError_;
    bool failed_ = false;
};

} // namespace koruvan
