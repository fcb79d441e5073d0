// koruvan-cli stream: sends an NC program to the machine with the window's streaming core.
#include "cli_commands.h"
#include "cli_design.h"

#include "machine_lines.h"
#include "machine_texts.h"
#include "numbers.h"
#include "nc_streamer.h"
#include "serial_link.h"
#include "stream_progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace koruvan::cli {

namespace {

constexpr int kExitMachineFailure = 3;
constexpr int kExitInterrupted = 130;
constexpr int kGreetingTimeoutMs = 2500;
constexpr int kStatusPollMs = 250;
constexpr int kStatusSilenceMs = 2000;

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
}

int usage()
{
    std::fputs("usage: koruvan-cli stream FILE --port DEVICE [--ack | --wait-ms N] [--unlock]\n"
               "  --port DEVICE  serial device (a path, or COM1 ... for /dev/ttyS0 ...)\n"
               "  --ack          wait for the machine's answers, at most 128 bytes ahead (default)\n"
               "  --wait-ms N    send one line every N milliseconds instead, without reading answers\n"
               "                 (an answer cannot be matched to its line then; lines may be lost)\n"
               "  --unlock       send \"$X\" (unlock after a stop or an alarm) before the first line\n"
               "Exit status: 0 done, 2 bad usage, device not opened or nothing to send, 3 machine\n"
               "error, alarm or device failure, 130 interrupted, terminated or hung up (the machine\n"
               "is reset first).\n",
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

// The last "ok" comes when the last move enters the machine's planner: waits until the
// machine reports Idle (a signal meanwhile still resets it). A machine that does not answer
// status requests is not waited for.
void awaitIdle(NcStreamer &streamer, const bool &interrupted)
{
    bool idle = false;
    bool reported = false;
    QEventLoop loop;
    const QMetaObject::Connection statusConnection =
        QObject::connect(&streamer, &NcStreamer::statusReported, &loop, [&](const MachineStatus &status) {
            reported = true;
            idle = status.state.startsWith(QLatin1String("Idle"));
            if (idle)
                loop.quit();
        });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        streamer.takeIdleAnswers();
        if (interrupted || !streamer.link().isOpen())
            loop.quit();
        else
            streamer.pollStatus();
    });
    QObject::connect(&streamer, &NcStreamer::wake, &loop, &QEventLoop::quit);
    QTimer::singleShot(kStatusSilenceMs, &loop, [&] {
        if (!reported)
            loop.quit();
    });
    streamer.pollStatus();
    poll.start(kStatusPollMs);
    loop.exec();
    QObject::disconnect(statusConnection);
}

} // namespace

int runStream(const QStringList &args)
{
    QString file, port;
    bool ack = false;
    bool unlock = false;
    std::optional<long> waitMs;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--port") && i + 1 < args.size()) {
            port = args.at(++i);
        } else if (arg == QLatin1String("--ack")) {
            ack = true;
        } else if (arg == QLatin1String("--unlock")) {
            unlock = true;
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
    if (std::all_of(lines.begin(), lines.end(), [](const QString &line) { return line.trimmed().isEmpty(); })) {
        complain(QStringLiteral("%1: nothing to send (the program is empty)").arg(file));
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
    streamer.setLockedHint(QString::fromUtf8(texts::kLockedHintCli));
    if (unlock) {
        const NcStreamer::Outcome unlocked = streamer.request(QString::fromLatin1(texts::kUnlockCommand));
        if (unlocked != NcStreamer::Outcome::Finished) {
            complain(streamer.lastFailureMessage().isEmpty() ? QStringLiteral("unlock (\"$X\") failed")
                                                             : streamer.lastFailureMessage());
            return kExitMachineFailure;
        }
    }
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

    // Ctrl-C, SIGTERM and SIGHUP reset the machine (0x18) before the program ends.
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
    constexpr int kResetSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous[3] = {};
    for (int i = 0; i < 3; ++i)
        ::sigaction(kResetSignals[i], &action, &previous[i]);

    NcStreamer::Outcome outcome = streamer.run();
    if (outcome == NcStreamer::Outcome::Finished && streamer.mode() == NcStreamer::Mode::Acknowledged && !interrupted)
        awaitIdle(streamer, interrupted);

    for (int i = 0; i < 3; ++i)
        ::sigaction(kResetSignals[i], &previous[i], nullptr);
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
