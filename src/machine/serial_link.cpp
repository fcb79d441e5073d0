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
    m_device = name;
    m_lastError.clear();
    m_failed = false;
    m_buffer.clear();
    delete m_port;
    m_port = new QSerialPort(this);
    // A relative name is a path from the current directory, not a name under /dev.
    m_port->setPortName(QFileInfo(serialDevicePath(name)).absoluteFilePath());
    connect(m_port, &QSerialPort::readyRead, this, &SerialLink::readyRead);
    QSerialPort *port = m_port;
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        if (port != m_port || !port->isOpen())
            return;
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
            if (hungUp(port->handle())) {
                // After a hang-up the system's reason is often a stale one; say what happened.
                fail(QString::fromUtf8(texts::kDeviceGone));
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
    if (m_port->open(QIODevice::ReadWrite))
        return true;

    const QString path = m_port->portName();
    const bool permission = m_port->error() == QSerialPort::PermissionError && QFileInfo::exists(path) &&
                            ::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0;
    m_lastError = QString::fromUtf8(texts::kCannotOpenDevice).arg(name, m_port->errorString());
    if (permission)
        m_lastError += QLatin1Char('\n') + QString::fromUtf8(texts::kDialoutHint);
    m_port->deleteLater();
    m_port = nullptr;
    return false;
}

bool SerialLink::isOpen() const { return m_port && m_port->isOpen(); }

void SerialLink::close()
{
    const bool wasOpen = isOpen();
    if (wasOpen)
        m_port->close();
    m_buffer.clear();
    if (wasOpen)
        emit closed();
}

void SerialLink::fail(const QString &reason)
{
    if (!m_port || !m_port->isOpen())
        return;
    const QString message = QString::fromUtf8(texts::kDeviceLost).arg(m_device, reason);
    QSerialPort *port = m_port;
    m_failed = true;
    // The port is inside its own notification here; it is closed once that returns, and
    // counts as closed from now on.
    m_port = nullptr;
    m_buffer.clear();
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
    return m_port->setBaudRate(115200) && m_port->setDataBits(QSerialPort::Data8) &&
           m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop) &&
           m_port->setFlowControl(QSerialPort::NoFlowControl);
}

void SerialLink::pull(int timeoutMs)
{
    if (!isOpen())
        return;
    int pending = 0;
    if (::ioctl(m_port->handle(), FIONREAD, &pending) != 0)
        pending = 0;
    if (pending > 0)
        m_port->waitForReadyRead(0);
    else if (timeoutMs > 0 && m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(timeoutMs);
    if (isOpen()) {
        m_buffer += m_port->readAll();
        if (m_port->error() == QSerialPort::TimeoutError)
            m_port->clearError();
    }
}

QByteArray SerialLink::readBlock(int maxBytes, int timeoutMs)
{
    if (m_buffer.isEmpty())
        pull(timeoutMs);
    else
        pull(0);
    const QByteArray block = m_buffer.left(maxBytes);
    m_buffer.remove(0, block.size());
    return block;
}

bool SerialLink::send(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    // Written out by the event loop; a write error closes the link then.
    if (m_port->write(bytes) != bytes.size()) {
        fail(m_port->errorString());
        return false;
    }
    return true;
}

bool SerialLink::finishWriting(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (isOpen() && m_port->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !m_port->waitForBytesWritten(static_cast<int>(left)))
            return false;
    }
    return isOpen();
}

void SerialLink::discardLineBuffer() { m_buffer.clear(); }

qint64 SerialLink::bytesWaiting()
{
    pull(0);
    return m_buffer.size();
}

QByteArray SerialLink::readLine(int timeoutMs, bool *timedOut)
{
    if (timedOut)
        *timedOut = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            return line;
        }
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !isOpen()) {
            if (timedOut)
                *timedOut = true;
            return {};
        }
        const qsizetype before = m_buffer.size();
        pull(static_cast<int>(left));
        if (m_buffer.size() == before && clock.elapsed() >= timeoutMs) {
            if (timedOut)
                *timedOut = true;
            return {};
        }
    }
}

QByteArray SerialLink::readWaiting(qint64 count)
{
    if (count > m_buffer.size())
        pull(0);
    const QByteArray bytes = m_buffer.left(count);
    m_buffer.remove(0, bytes.size());
    return bytes;
}

} // namespace koruvan
