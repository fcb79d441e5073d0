/*
 * Runs machine-sim as a child process and reads back what it did from the log it writes. start()
 * comes first: it hands over a log path in a temporary directory and takes the device name from
 * the first line the child prints. records() reads that log anew at each call, and acceptedLines()
 * and droppedBytes() filter it, so a test can poll while the child runs. syncWith() works on a
 * SerialLink instead, and BarePty needs no simulator at all.
 */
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

// Asks first and kills after 3 s. The wait has to happen here because dir_, which holds the log,
// is destroyed before process_.
SimProcess::~SimProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
}

bool SimProcess::start(const QStringList &options)
{
#ifdef KORUVAN_MACHINE_SIM
    process_.setProgram(QStringLiteral(KORUVAN_MACHINE_SIM));
    process_.setArguments(QStringList{QStringLiteral("--log"), dir_.filePath(QStringLiteral("sim.log"))} + options);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Output may arrive in pieces, so this waits for a complete line, for about 5 s at most.
    while (!process_.canReadLine() && clock.elapsed() < 5000)
        process_.waitForReadyRead(100);
    device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return !device_.isEmpty();
#else
    Q_UNUSED(options);
    return false;
#endif
}

QStringList SimProcess::records() const
{
    QFile file(dir_.filePath(QStringLiteral("sim.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The newline at the end of the log gives split() an empty last element.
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
        // The prefix is 17 characters long. A later record replaces an earlier one; they are not
        // summed.
        if (record.startsWith(QLatin1String("# dropped-bytes: ")))
            dropped = record.mid(17).toLong();
    }
    return dropped;
}

void SimProcess::kill()
{
    process_.kill();
    process_.waitForFinished(3000);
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
    // Raw mode turns off echo and line-end translation, so the bytes arrive as they were written.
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
    // Lets the destructor call this again without closing a descriptor number that may have been
    // reused.
    master = -1;
}

} // namespace koruvan::testing
