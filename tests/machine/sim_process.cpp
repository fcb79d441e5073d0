#include "machine/sim_process.h"

#include "machine/serial_link.h"

#include <QElapsedTimer>
#include <QFile>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace koruvan::testing {

bool simAvailable()
{
#ifdef KORUVAN_MACHINE_SIM
    return QFile::exists(QStringLiteral(KORUVAN_MACHINE_SIM));
#else
    return false;
#endif
}

SimProcess::~SimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SimProcess::start(const QStringList &options)
{
#ifdef KORUVAN_MACHINE_SIM
    m_process.setProgram(QStringLiteral(KORUVAN_MACHINE_SIM));
    m_process.setArguments(QStringList{QStringLiteral("--log"), m_dir.filePath(QStringLiteral("sim.log"))} + options);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < 5000)
        m_process.waitForReadyRead(100);
    m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    return !m_device.isEmpty();
#else
    Q_UNUSED(options);
    return false;
#endif
}

QStringList SimProcess::records() const
{
    QFile file(m_dir.filePath(QStringLiteral("sim.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList SimProcess::acceptedLines() const
{
    QStringList accepted;
    for (const QString &record : records()) {
        if (!record.startsWith(QLatin1String("# ")))
            accepted << record;
    }
    return accepted;
}

long SimProcess::droppedBytes() const
{
    long dropped = 0;
    for (const QString &record : records()) {
        if (record.startsWith(QLatin1String("# dropped-bytes: ")))
            dropped = record.mid(17).toLong();
    }
    return dropped;
}

void SimProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool syncWith(SerialLink &link, int timeoutMs)
{
    link.readAll(); // a report already on its way answers an earlier "?"
    if (!link.send(QByteArray("?")))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QByteArray line = link.readLine(100);
        if (line.startsWith('<'))
            return true;
    }
    return false;
}

BarePty::BarePty()
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios raw = {};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    device = QString::fromLocal8Bit(name);
}

BarePty::~BarePty()
{
    closeMaster();
    if (slave >= 0)
        ::close(slave);
}

void BarePty::closeMaster()
{
    if (master >= 0)
        ::close(master);
    master = -1;
}

} // namespace koruvan::testing
