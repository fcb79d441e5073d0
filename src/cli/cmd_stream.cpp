// koruvan-cli stream: sends an NC program to the machine with the window's streaming core.
#include "cli_commands.h"
#include "cli_design.h"

#include "machine_lines.h"
#include "numbers.h"
#include "nc_streamer.h"
#include "serial_link.h"
#include "stream_progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace koruvan::cli {

namespace {

constexpr int kExitMachineFailure = 3;
constexpr int kExitInterrupted = 130;
constexpr int kGreetingTimeoutMs = 2500;

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
}

int usage()
{
    std::fputs("usage: koruvan-cli stream FILE --port DEVICE [--ack | --wait-ms N]\n"
               "  --port DEVICE  serial device (a path, or COM1 ... for /dev/ttyS0 ...)\n"
               "  --ack          wait for the machine's answers, at most 128 bytes ahead (default)\n"
               "  --wait-ms N    send one line every N milliseconds instead, without reading answers\n"
               "Exit status: 0 done, 2 bad usage or device not opened, 3 machine error, alarm or\n"
               "device failure, 130 interrupted (the machine is reset first).\n",
               stderr);
    return 2;
}

QStringList readLines(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    return programLines(QString::fromUtf8(file.readAll()));
}

QString progressLine(StreamProgress &progress)
{
    return QStringLiteral("line %1/%2  elapsed %3  remaining %4")
        .arg(progress.done())
        .arg(progress.total())
        .arg(formatDuration(progress.elapsedSeconds()), formatDuration(progress.remainingSeconds()));
}

// Most controllers restart when their port is opened and ignore what arrives until their
// greeting; waits for it, but not longer than a restart takes, since a controller that does
// not restart says nothing. Whatever else arrived before is old and is dropped with it.
void awaitGreeting(SerialLink &link, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && link.isOpen()) {
        bool timedOut = false;
        const QByteArray line = link.readLine(static_cast<int>(timeoutMs - clock.elapsed()), &timedOut);
        if (timedOut || line.startsWith("Grbl"))
            return;
    }
}

} // namespace

int runStream(const QStringList &args)
{
    QString file, port;
    bool ack = false;
    std::optional<long> waitMs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--port") && i + 1 < args.size()) {
            port = args.at(++i);
        } else if (arg == QLatin1String("--ack")) {
            ack = true;
        } else if (arg == QLatin1String("--wait-ms") && i + 1 < args.size()) {
            waitMs = parseInteger(args.at(++i));
            if (!waitMs || *waitMs < 0)
                return usage();
        } else if (!arg.startsWith(QLatin1Char('-')) && file.isEmpty()) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.isEmpty() || port.isEmpty() || (ack && waitMs))
        return usage();

    bool readable = false;
    const QStringList lines = readLines(file, &readable);
    if (!readable) {
        complain(QStringLiteral("cannot read %1").arg(file));
        return 2;
    }

    SerialLink link;
    if (!link.open(port)) {
        complain(link.lastError());
        return 2;
    }
    link.configure();
    awaitGreeting(link, kGreetingTimeoutMs);

    NcStreamer streamer(link);
    streamer.setMode(waitMs ? NcStreamer::Mode::FixedWait : NcStreamer::Mode::Acknowledged);
    streamer.setLineWaitMs(waitMs ? static_cast<int>(*waitMs) : 0);
    streamer.setStopOnMachineError(true);
    streamer.setSendList(lines);

    StreamProgress progress;
    progress.start(lines, streamer.mode(), streamer.lineWaitMs(), true);
    QElapsedTimer shown;
    QObject::connect(&streamer, &NcStreamer::lineDone, [&] {
        progress.lineDone();
        if (shown.isValid() && shown.elapsed() < 200 && progress.done() < progress.total())
            return;
        shown.start();
        std::fprintf(stderr, "\r%s ", qPrintable(progressLine(progress)));
        std::fflush(stderr);
    });
    QString lost;
    QObject::connect(&link, &SerialLink::deviceLost, [&](const QString &message) { lost = message; });

    // Ctrl-C resets the machine (0x18) before the program ends.
    bool interrupted = false;
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        complain(QStringLiteral("cannot set up the interrupt handler"));
        return 2;
    }
    QSocketNotifier notifier(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char byte;
        while (::read(interruptPipe[0], &byte, 1) > 0) {
        }
        if (!interrupted) {
            interrupted = true;
            streamer.stop();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    ::sigaction(SIGINT, &action, &previous);

    const NcStreamer::Outcome outcome = streamer.run();

    ::sigaction(SIGINT, &previous, nullptr);
    ::close(interruptPipe[0]);
    ::close(interruptPipe[1]);
    std::fputc('\n', stderr);

    if (interrupted) {
        complain(QStringLiteral("interrupted: the machine was reset (0x18)"));
        return kExitInterrupted;
    }
    switch (outcome) {
    case NcStreamer::Outcome::Finished:
        return 0;
    case NcStreamer::Outcome::MachineError:
    case NcStreamer::Outcome::MachineSilent:
        complain(streamer.lastFailureMessage());
        return kExitMachineFailure;
    case NcStreamer::Outcome::DeviceLost:
        QCoreApplication::processEvents(); // delivers the link's message
        complain(lost.isEmpty() ? QStringLiteral("the device failed") : lost);
        return kExitMachineFailure;
    default:
        complain(QStringLiteral("stopped"));
        return kExitMachineFailure;
    }
}

} // namespace koruvan::cli
