// koruvan-cli stream: sends an NC program to the machine through the window's machine session.
#include "cli_commands.h"
#include "cli_design.h"

#include "machine_lines.h"
#include "machine_texts.h"
#include "numbers.h"
#include "machine_session.h"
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
#include <functional>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace koruvan::cli {

namespace {

// Both values are promised in the usage text. 130 is the shell's 128 + 2 for SIGINT, and it is
// returned for SIGTERM and SIGHUP as well.
constexpr int kExitMachineFailure = 3;
constexpr int kExitInterrupted = 130;
constexpr int kGreetingTimeoutMs = 2500;
constexpr int kStatusPollMs = 250;
constexpr int kStatusSilenceMs = 2000;
constexpr int kWriteTimeoutMs = 2000;

// Read end first, write end second. Global because a signal handler gets no context pointer
// through which it could reach runStream's locals.
int interruptPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// just wakes the event loop; the reset is done by the notifier in runStream. The result can be
// ignored: when the non-blocking pipe is full, a wake-up is already waiting.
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

// `ok` tells an unreadable file from an empty one, since both can give an empty list.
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

// The last "ok" comes when the last move enters the machine's planner: waits until the
// machine reports Idle, then calls `done`. A machine that does not answer status requests
// is not waited for.
class IdleWatch : public QObject
{
public:
    IdleWatch(MachineSession &session, std::function<void()> done) : m_session(session), m_done(std::move(done))
    {
        // Matches the start of the state only, so text after "Idle" does not matter. Any report,
        // Idle or not, sets m_reported and so disarms the silence limit below.
        connect(&session, &MachineSession::statusReported, this, [this](const MachineStatus &status) {
            m_reported = true;
            if (status.state.startsWith(QLatin1String("Idle")))
                end();
        });
        connect(&m_poll, &QTimer::timeout, this, [this] {
            m_session.takeWaiting();
            if (!m_session.transport().isOpen())
                end();
            else
                m_session.pollStatus();
        });
        // Gives up only if no status at all has come in 2000 ms, which at one request every 250 ms
        // is about eight requests. Once the machine has answered, a long last move may take any
        // time.
        QTimer::singleShot(kStatusSilenceMs, this, [this] {
            if (!m_reported)
                end();
        });
        m_session.pollStatus();
        m_poll.start(kStatusPollMs);
    }

private:
    void end()
    {
        // The running timer doubles as the "still waiting" flag: several triggers can lead here,
        // and m_done must be called once.
        if (!m_poll.isActive())
            return;
        m_poll.stop();
        m_done();
    }

    MachineSession &m_session;
    std::function<void()> m_done;
    QTimer m_poll;
    bool m_reported = false;
};

} // namespace

// Checks the arguments and the program before touching the device, then links the steps as signal
// handlers and runs a local event loop until finish() or an interrupt quits it. The handlers
// capture locals by reference, which works because the loop runs inside this function. The exit
// status is worked out after the loop from `interrupted` and `outcome`.
int runStream(const QStringList &args)
{
    QString file, port;
    bool ack = false;
    bool unlock = false;
    // Optional, so that "--wait-ms 0" still selects the fixed wait and differs from the option
    // being absent.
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
    // Acknowledged mode is the default, so --ack changes nothing by itself; it is kept only to
    // refuse it together with --wait-ms.
    if (file.isEmpty() || port.isEmpty() || (ack && waitMs))
        return usage();

    bool readable = false;
    const QStringList lines = readLines(file, &readable);
    if (!readable) {
        complain(QStringLiteral("cannot read %1").arg(file));
        return 2;
    }
    // all_of is true for an empty list too, so an empty file and one of blank lines both stop
    // here, before the port is opened.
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

    // Declared after the link it uses, and therefore destroyed before it.
    MachineSession session(link);
    const StreamMode mode = waitMs ? StreamMode::FixedWait : StreamMode::Acknowledged;
    session.setMode(mode);
    session.setLineWaitMs(waitMs ? static_cast<int>(*waitMs) : 0);
    session.setStopOnMachineError(true);
    session.setLockedHint(QString::fromUtf8(texts::kLockedHintCli));

    StreamProgress progress;
    // Not valid until the first display starts it, so the first line is shown at once.
    QElapsedTimer shown;
    auto showProgress = [&] {
        shown.start();
        std::fprintf(stderr, "\r%s ", qPrintable(progressLine(progress)));
        std::fflush(stderr);
    };
    QObject::connect(&session, &MachineSession::lineDone, [&] {
        progress.lineDone();
        // Limits the display to one every 200 ms: with a line done every 50 ms, those at 50, 100
        // and 150 are skipped and the one at 200 is shown. The last line is exempt, so the count
        // ends at the total.
        if (shown.isValid() && shown.elapsed() < 200 && progress.done() < progress.total())
            return;
        showProgress();
    });
    QString lost;
    QObject::connect(&link, &SerialLink::deviceLost, [&](const QString &message) { lost = message; });

    // The steps, each when the one before has ended: the greeting, the machine's settings
    // (acknowledged mode: the time left follows its own rates and accelerations), the
    // unlock, the job, and the machine's return to Idle.
    QEventLoop loop;
    bool interrupted = false;
    // Starts as Stopped, so only a call of finish() can make the exit status 0.
    StreamOutcome outcome = StreamOutcome::Stopped;
    QString failure;
    std::unique_ptr<IdleWatch> idleWatch;
    // Records the result and asks the loop to quit; the calling handler still runs to its end,
    // hence the "return finish(...)" in the steps below.
    auto finish = [&](StreamOutcome end, const QString &why = {}) {
        outcome = end;
        failure = why;
        loop.quit();
    };
    auto startJob = [&] {
        if (!link.isOpen())
            return finish(StreamOutcome::DeviceLost);
        // Must precede startJob(), since lineDone counts on this progress object. In acknowledged
        // mode the settings request has ended by now, so machineSettings() can be used for the
        // estimate.
        progress.start(lines, mode, session.lineWaitMs(), true, session.machineSettings());
        showProgress();
        QObject::connect(
            &session, &MachineSession::jobEnded, &loop,
            [&](StreamOutcome end) {
                // Without acknowledgements no answers are read, so fixed-wait mode cannot watch
                // for Idle and ends with the last line sent. Failures and interrupts end at once
                // too.
                if (end != StreamOutcome::Finished || mode != StreamMode::Acknowledged || interrupted)
                    return finish(end, session.lastFailureMessage());
                idleWatch = std::make_unique<IdleWatch>(session, [&] { finish(StreamOutcome::Finished); });
            },
            Qt::SingleShotConnection);
        session.setSendList(lines);
        session.startJob();
    };
    // `command` answered, then `next`; a refusal ends the program with `fallback` or the
    // machine's own message.
    auto requestThen = [&](const char *command, const QString &fallback, std::function<void()> next) {
        // Connected before the request is sent, so that a quick end is not missed. Single-shot,
        // because the unlock uses the same signal: a handler left from the settings request would
        // otherwise run again and start a second unlock. `fallback` and `next` are captured by
        // value as requestThen has returned by the time the signal comes.
        QObject::connect(
            &session, &MachineSession::requestEnded, &loop,
            [&, fallback, next](StreamOutcome end) {
                // The interrupt has already quit the loop; going on would send further commands
                // after the reset.
                if (interrupted)
                    return;
                if (end != StreamOutcome::Finished) {
                    const QString message = session.lastFailureMessage();
                    return finish(StreamOutcome::MachineError, message.isEmpty() ? fallback : message);
                }
                next();
            },
            Qt::SingleShotConnection);
        session.request(QString::fromLatin1(command));
    };
    auto unlockThenStart = [&] {
        if (unlock)
            requestThen(texts::kUnlockCommand, QStringLiteral("unlock (\"$X\") failed"), startJob);
        else
            startJob();
    };
    QObject::connect(
        &session, &MachineSession::connected, &loop,
        [&] {
            if (interrupted)
                return;
            if (!link.isOpen())
                return finish(StreamOutcome::DeviceLost);
            if (mode == StreamMode::Acknowledged)
                requestThen(texts::kSettingsRequest, QStringLiteral("reading the settings (\"$$\") failed"),
                            unlockThenStart);
            else
                unlockThenStart();
        },
        Qt::SingleShotConnection);

    // Ctrl-C, SIGTERM and SIGHUP reset the machine (0x18) before the program ends.
    if (::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        complain(QStringLiteral("cannot set up the interrupt handler"));
        return 2;
    }
    QSocketNotifier notifier(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char byte;
        // Empties the pipe, or the notifier would fire again for the bytes left. The read end is
        // non-blocking, so the loop ends when nothing is left.
        while (::read(interruptPipe[0], &byte, 1) > 0) {}
        if (!interrupted) {
            // Set before stop(), so that handlers triggered by the stop already see it. Further
            // signals find it set and do nothing more.
            interrupted = true;
            session.stop();
            loop.quit();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    constexpr int kResetSignals[] = {SIGINT, SIGTERM, SIGHUP};
    // Filled in the order of kResetSignals and put back by the same index after the loop.
    struct sigaction previous[3] = {};
    for (int i = 0; i < 3; ++i)
        ::sigaction(kResetSignals[i], &action, &previous[i]);

    // Comes last in the setup: every handler of the chain and the signal handlers are in place
    // before the first exchange with the machine.
    session.connectMachine(kGreetingTimeoutMs);
    loop.exec();
    // Ends the polling first, so no further status requests are queued behind the data still to be
    // written.
    idleWatch.reset();
    link.finishWriting(kWriteTimeoutMs); // the reset, above all

    // The old handlers return before the pipe is closed; otherwise a late signal would write to a
    // closed descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kResetSignals[i], &previous[i], nullptr);
    ::close(interruptPipe[0]);
    ::close(interruptPipe[1]);
    std::fputc('\n', stderr);

    // Tested before `outcome`, which the stop may also have set through jobEnded.
    if (interrupted) {
        complain(QStringLiteral("interrupted: the machine was reset (0x18)"));
        return kExitInterrupted;
    }
    switch (outcome) {
    case StreamOutcome::Finished:
        return 0;
    case StreamOutcome::MachineError:
    case StreamOutcome::MachineSilent:
        complain(failure);
        return kExitMachineFailure;
    case StreamOutcome::DeviceLost:
        QCoreApplication::processEvents(); // delivers the link's message
        complain(lost.isEmpty() ? QStringLiteral("the device failed") : lost);
        return kExitMachineFailure;
    default:
        complain(QStringLiteral("stopped"));
        return kExitMachineFailure;
    }
}

} // namespace koruvan::cli
