#include "machine/serial_link.h"

#include "machine/machine_lines.h"
#include "machine/machine_texts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QTimer>

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace koruvan {

namespace {

// True when the device behind `fd` has hung up or gone.
bool hungUp(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) < 0)
        return errno != EINTR;
    return (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

} // namespace

SerialLink::SerialLink(QObject *parent) : MachineTransport(parent) {}

SerialLink::~SerialLink() { close(); }

bool SerialLink::open(const QString &name)
{
    if (isOpen())
        return true;
    device_ = name;
    lastError_.clear();
    failed_ = false;
    buffer_.clear();
    delete port_;
    port_ = new QSerialPort(this);
    // A relative name is a path from the current directory, not a name under /dev.
    port_->setPortName(QFileInfo(serialDevicePath(name)).absoluteFilePath());
    connect(port_, &QSerialPort::readyRead, this, &SerialLink::readyRead);
    QSerialPort *port = port_;
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        if (port != port_ || !port->isOpen())
            return;
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
            if (hungUp(port->handle())) {
                // After a hang-up the system's reason is often a stale one; say what happened.
                fail(QString::fromUtf8(machine_texts::kDeviceGone));
            } else {
                // The port's read notification came after a handler had already taken the
                // bytes, and its read found none (the reason it reports is a stale one). The
                // device is fine; make sure the port goes on notifying.
                port->clearError();
                port->setReadBufferSize(port->readBufferSize());
            }
        } else if (error == QSerialPort::WriteError) {
            fail(port->errorString());
        }
    });
    if (port_->open(QIODevice::ReadWrite))
        return true;

    const QString path = port_->portName();
    const bool permission = port_->error() == QSerialPort::PermissionError && QFileInfo::exists(path) &&
                            ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0;
    lastError_ = QString::fromUtf8(machine_texts::kCannotOpenDevice).arg(name, port_->errorString());
    if (permission)
        lastError_ += QLatin1Char('\n') + QString::fromUtf8(machine_texts::kDialoutHint);
    port_->deleteLater();
    port_ = nullptr;
    return false;
}

bool SerialLink::isOpen() const { return port_ && port_->isOpen(); }

void SerialLink::close()
{
    const bool wasOpen = isOpen();
    if (wasOpen)
        port_->close();
    buffer_.clear();
    if (wasOpen)
        emit closed();
}

void SerialLink::fail(const QString &reason)
{
    if (!port_ || !port_->isOpen())
        return;
    const QString message = QString::fromUtf8(machine_texts::kDeviceLost).arg(device_, reason);
    QSerialPort *port = port_;
    failed_ = true;
    // The port is inside its own notification here; it is closed once that returns, and
    // counts as closed from now on.
    port_ = nullptr;
    buffer_.clear();
    QTimer::singleShot(0, port, [port] {
        port->close();
        port->deleteLater();
    });
    QTimer::singleShot(0, this, [this, message] { emit deviceLost(message); });
}

bool SerialLink::configure()
{
    if (!isOpen())
        return false;
    return port_->setBaudRate(115200) && port_->setDataBits(QSerialPort::Data8) &&
           port_->setParity(QSerialPort::NoParity) && port_->setStopBits(QSerialPort::OneStop) &&
           port_->setFlowControl(QSerialPort::NoFlowControl);
}

void SerialLink::pull(int timeoutMs)
{
    if (!isOpen())
        return;
    int pending = 0;
    if (::ioctl(port_->handle(), FIONREAD, &pending) != 0)
        pending = 0;
    if (pending > 0)
        port_->waitForReadyRead(0);
    else if (timeoutMs > 0 && port_->bytesAvailable() == 0)
        port_->waitForReadyRead(timeoutMs);
    if (isOpen()) {
        buffer_ += port_->readAll();
        if (port_->error() == QSerialPort::TimeoutError)
            port_->clearError();
    }
}

QByteArray SerialLink::readBlock(int maxBytes, int timeoutMs)
{
    if (buffer_.isEmpty())
        pull(timeoutMs);
    else
        pull(0);
    const QByteArray block = buffer_.left(maxBytes);
    buffer_.remove(0, block.size());
    return block;
}

bool SerialLink::send(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    // Written out by the event loop; a write error closes the link then.
    if (port_->write(bytes) != bytes.size()) {
        fail(port_->errorString());
        return false;
    }
    return true;
}

bool SerialLink::finishWriting(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (isOpen() && port_->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !port_->waitForBytesWritten(static_cast<int>(left)))
            return false;
    }
    return isOpen();
}

void SerialLink::discardLineBuffer() { buffer_.clear(); }

qint64 SerialLink::bytesWaiting()
{
    pull(0);
    return buffer_.size();
}

QByteArray SerialLink::readLine(int timeoutMs, bool *timedOut)
{
    if (timedOut)
        *timedOut = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qsizetype end = buffer_.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 2);
            return line;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !isOpen()) {
            if (timedOut)
                *timedOut = true;
            return {};
        }
        const qsizetype before = buffer_.size();
        pull(static_cast<int>(left));
        if (buffer_.size() == before && clock.elapsed() >= timeoutMs) {
            if (timedOut)
                *timedOut = true;
            return {};
        }
    }
}

QByteArray SerialLink::readWaiting(qint64 count)
{
    if (count > buffer_.size())
        pull(0);
    const QByteArray bytes = buffer_.left(count);
    buffer_.remove(0, bytes.size());
    return bytes;
}

} // namespace koruvan
