// koruvan-cli stream and check: an NC program through the machine session's one sequence
// (greeting, "$$", unlock, the job, the wait for Idle); here only its end becomes a message
// and an exit status.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"
#include "cli/machine_port.h"

#include "machine/job_steering.h"
#include "machine/machine_lines.h"
#include "machine/machine_session.h"
#include "machine/machine_texts.h"
#include "canvas/numbers.h"
#include "cli/reset_on_signals.h"
#include "machine/serial_link.h"
#include "machine/stream_progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace koruvan::cli {

namespace {

// Shared by stream and check. The null value name makes it a flag: the parser then takes no
// argument after it.
constexpr CommandOption kUnlockOption{"--unlock", nullptr,
                                      "send \"$X\" (unlock after a stop or an alarm) before the first line"};
// The range and its two numbers are repeated in the table of parseOptions; change both together,
// or the help and the refusal disagree.
constexpr CommandOption kSilenceOption{"--silence", "S",
                                       "give up when the machine has not answered for S seconds\n"
                                       "(1-86400, default 60)"};

// An empty optional means that the option was not given, which is not the same as zero: "--wait-ms
// 0" still selects the fixed wait.
struct StreamOptions
{
    QString file;
    QString port;
    // Kept just for the conflict with waitMs. The acknowledged mode follows from an empty waitMs,
    // whether --ack was typed or not.
    bool ack = false;
    bool unlock = false;
    std::optional<long> waitMs;
    std::optional<long> feedOverride;
    std::optional<long> fromLine;
    std::optional<long> silenceSeconds;
};

// The options of stream or check; nothing after a refusal.
std::optional<StreamOptions> parseOptions(const CommandLine &commandLine, bool check)
{
    const auto files = commandLine.positionals(1, 1, "FILE");
    // Asked for only once FILE is settled, so that a command line lacking both gets one message,
    // not two.
    const auto port = files ? commandLine.required("port") : std::nullopt;
    if (!port)
        return std::nullopt;
    StreamOptions o;
    o.file = files->first();
    o.port = *port;
    o.unlock = commandLine.isSet("unlock");
    // The test of check comes first because check does not declare --ack, and Qt's parser warns
    // when asked about an option it does not know.
    o.ack = !check && commandLine.isSet("ack");
    // Each number with the range it must lie in; check takes only --silence.
    struct Number
    {
        const char *name;
        std::optional<long> *value;
        long least, most;
        bool streamOnly;
    };
    // The largest long stands for "no upper bound" and changes the wording of the refusal below.
    const Number numbers[] = {
        {"wait-ms", &o.waitMs, 0, std::numeric_limits<long>::max(), true},
        {"feed-override", &o.feedOverride, kFeedOverrideMin, kFeedOverrideMax, true},
        {"from-line", &o.fromLine, 1, std::numeric_limits<long>::max(), true},
        {"silence", &o.silenceSeconds, 1, 86400, false},
    };
    for (const Number &number : numbers) {
        if (check && number.streamOnly)
            continue;
        const auto text = commandLine.optionalValue(number.name);
        if (!text)
            continue;
        *number.value = parseInteger(*text);
        if (!*number.value || **number.value < number.least || **number.value > number.most) {
            const QString range = number.most == std::numeric_limits<long>::max()
                                      ? QStringLiteral("of %1 or more").arg(number.least)
                                      : QStringLiteral("from %1 to %2").arg(number.least).arg(number.most);
            commandLine.refuse(
                QStringLiteral("--%1: \"%2\" is not a whole number %3").arg(QLatin1String(number.name), *text, range));
            return std::nullopt;
        }
    }
    // Has to follow the loop, which is what fills waitMs.
    if (o.ack && o.waitMs) {
        commandLine.refuse(QStringLiteral("--ack and --wait-ms exclude each other"));
        return std::nullopt;
    }
    return o;
}

// The program's lines, or the exit status when there is nothing to send.
std::optional<int> readProgram(const QString &path, QStringList &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("cannot read %1").arg(path));
        return 2;
    }
    lines = programLines(QString::fromUtf8(file.readAll()));
    // True for an empty list too, so an empty file and one of blank lines are refused alike. Blank
    // lines in a program with content stay in the list, which keeps its line numbers.
    if (std::all_of(lines.begin(), lines.end(), [](const QString &line) { return line.trimmed().isEmpty(); })) {
        complain(QStringLiteral("%1: nothing to send (the program is empty)").arg(path));
        return 2;
    }
    return std::nullopt;
}

// Runs the sequence to its end; the exit status, after the message.
int converse(MachineSession &session, SerialLink &link, SequenceSteps steps)
{
    QString lost;
    QObject::connect(&link, &SerialLink::deviceLost, [&](const QString &message) { lost = message; });
    QEventLoop loop;
    // Stands if the loop ends without sequenceEnded.
    StreamOutcome outcome = StreamOutcome::Stopped;
    QString failure;
    // The loop is the context object, so this connection ends with it and cannot reach the local
    // variables afterwards.
    QObject::connect(&session, &MachineSession::sequenceEnded, &loop, [&](StreamOutcome end, const QString &why) {
        outcome = end;
        failure = why;
        loop.quit();
    });
    // Installed before the sequence starts, so that a signal during any step stops the session
    // before the loop is left.
    ResetOnSignals guard([&] {
        session.stop();
        loop.quit();
    });
    if (!guard.ok())
        return refuseWithoutSignalGuard();
    // These three steps are common to stream and check; the callers fill in what differs between
    // them, such as the unlock and the check mode.
    steps.greet = true;
    steps.requireDevice = true;
    steps.waitForIdle = true;
    session.runSequence(steps);
    loop.exec();
    // The event loop no longer runs here, so bytes still queued need this wait. It comes before
    // each of the returns below, the interrupted one included.
    link.finishWriting(kWriteTimeoutMs); // the reset, above all
    // The progress line is drawn without a line end; this puts the message that follows on a line
    // of its own.
    std::fputc('\n', stderr);
    // Asked before the outcome, because stopping the session on a signal can also end the
    // sequence, and the interruption has its own exit status.
    if (guard.interrupted())
        return reportInterrupted();
    switch (outcome) {
    case StreamOutcome::Finished:
        return 0;
    case StreamOutcome::MachineError:
    case StreamOutcome::MachineSilent:
    case StreamOutcome::IdleTimeout:
        complain(failure.isEmpty() ? session.lastFailureMessage() : failure);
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

// `skipped`: program lines before the first line sent; a resumed job's set-up lines count as
// the line before the chosen one, so the count starts at that line.
QString progressLine(StreamProgress &progress, int skipped, int setupLines)
{
    // With 4 set-up lines and 5 skipped lines, the count starts at max(0, 4) + 5 = 9 and stays
    // there until the set-up is done; the fifth line sent then shows as 10. A list of 95 lines
    // shows a total of 100.
    return QStringLiteral("line %1/%2  elapsed %3  remaining %4")
        .arg(std::max(progress.done(), setupLines) + skipped)
        .arg(progress.total() + skipped)
        .arg(formatDuration(progress.elapsedSeconds()), formatDuration(progress.remainingSeconds()));
}

// The progress line on stderr, a few times a second; the feed override once the job started.
void showProgress(MachineSession &session, StreamProgress &progress, const StreamOptions &options, int skipped,
                  int setupLines)
{
    // Shared by both lambdas below, which outlive this function. They hold session and progress by
    // reference, so those two must live for as long as the signals can arrive.
    auto shown = std::make_shared<QElapsedTimer>();
    auto show = [&progress, shown, skipped, setupLines] {
        // Restarted with each drawing, so the 200 ms below count from the last line shown, not
        // from the last line done.
        shown->start();
        // The carriage return overwrites the previous text; the trailing space wipes one leftover
        // character when the new text is shorter.
        std::fprintf(stderr, "\r%s ", qPrintable(progressLine(progress, skipped, setupLines)));
        std::fflush(stderr);
    };
    QObject::connect(&session, &MachineSession::jobStarted, [&session, &progress, options, show] {
        progress.start(session.sendList(), session.mode(), session.lineWaitMs(), true, session.machineSettings());
        // Both get the same percentage, or the remaining time would be reckoned for another speed
        // than the one the machine was told. parseOptions has checked the range, so the casts lose
        // nothing.
        if (options.feedOverride) {
            session.setFeedOverride(static_cast<int>(*options.feedOverride));
            progress.setFeedOverride(static_cast<int>(*options.feedOverride));
        }
        show();
    });
    QObject::connect(&session, &MachineSession::lineDone, [&progress, shown, show] {
        // Counted before the early return: a skipped drawing must not lose a line. The last line
        // is drawn however soon it comes, so the display ends at the full count.
        progress.lineDone();
        if (shown->isValid() && shown->elapsed() < 200 && progress.done() < progress.total())
            return;
        show();
    });
}

} // namespace

// Whatever can be refused without the machine (options, file, resume line) is checked before the
// port is opened, so a typing error does not disturb the device.
int runStream(const QStringList &args)
{
    CommandLine commandLine(
        {"stream", "FILE --port DEVICE [options]", "Streams an NC program to the machine.\n",
         "Exit status: 0 done, 2 bad usage, device not opened or nothing to send, 3 machine\n"
         "error, alarm or device failure, 130 interrupted, terminated or hung up (the machine\n"
         "is reset first).\n"},
        {
            kPortOption,
            {"--ack", nullptr, "wait for the machine's answers, at most 128 bytes ahead (default)"},
            {"--wait-ms", "N",
             "send one line every N milliseconds instead, without reading answers\n"
             "(an answer cannot be matched to its line then; lines may be lost)"},
            kUnlockOption,
            {"--feed-override", "PCT", "run the feed moves at PCT % (10-200), set once the job started"},
            {"--from-line", "N", "resume at line N: spindle, feed, lift, move there, plunge, then the rest"},
            kSilenceOption,
        });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto options = parseOptions(commandLine, false);
    if (!options)
        return 2;
    QStringList lines;
    if (const auto status = readProgram(options->file, lines))
        return *status;
    int skipped = 0;    // program lines before the first one sent
    int setupLines = 0; // a resumed program's own set-up lines before them
    if (options->fromLine) {
        const ResumedProgram resumed = resumeProgram(lines, static_cast<int>(*options->fromLine));
        if (!resumed.ok()) {
            complain(QStringLiteral("cannot resume at line %1 of %2 lines (%3)")
                         .arg(*options->fromLine)
                         .arg(lines.size())
                         .arg(resumed.failure));
            return 2;
        }
        skipped = resumed.firstLine - 1 - resumed.setupLines;
        setupLines = resumed.setupLines;
        // Replaced last, since the refusal above names the length of the whole program.
        lines = resumed.lines;
    }
    // Declared before the session that refers to it, and so destroyed after it.
    SerialLink link;
    if (!openMachinePort(link, options->port))
        return 2;
    MachineSession session(link);
    // The presence of the option decides, not its value.
    session.setMode(options->waitMs ? StreamMode::FixedWait : StreamMode::Acknowledged);
    session.setLineWaitMs(static_cast<int>(options->waitMs.value_or(0)));
    session.setStopOnMachineError(true);
    session.setLockedHint(QString::fromUtf8(machine_texts::kLockedHintCli));
    // At most 86400 * 1000 = 86400000 ms, which fits an int. Without the option the session keeps
    // its own timeout.
    if (options->silenceSeconds)
        session.setSilenceTimeoutMs(static_cast<int>(*options->silenceSeconds * 1000));
    // The same two numbers as in the progress line, so that both count from the same place.
    session.protocol().setLineNumberOffset(skipped);
    session.protocol().setSetupLines(setupLines);
    session.setSendList(lines);
    StreamProgress progress;
    // Connected before converse starts the sequence, or the jobStarted signal that sets up the
    // progress could be missed.
    showProgress(session, progress, *options, skipped, setupLines);
    SequenceSteps steps;
    steps.readSettings = !options->waitMs; // the time left follows the machine's own rates
    steps.unlock = options->unlock;
    return converse(session, link, steps);
}

// Shares the option parser, the file reading and converse with stream, but connects no progress
// line.
int runCheck(const QStringList &args)
{
    CommandLine commandLine({"check", "FILE --port DEVICE [--unlock] [--silence S]",
                             "Runs the program through the machine's own parser in its check mode (\"$C\"),\n"
                             "without motion, and leaves check mode again.\n",
                             "Exit status: 0 every line accepted, 2 bad usage or device not opened, 3 a line\n"
                             "refused (named with the machine's reason) or another machine failure.\n"},
                            {kPortOption, kUnlockOption, kSilenceOption});
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto options = parseOptions(commandLine, true);
    if (!options)
        return 2;
    QStringList lines;
    if (const auto status = readProgram(options->file, lines))
        return *status;
    SerialLink link;
    if (!openMachinePort(link, options->port))
        return 2;
    MachineSession session(link);
    session.setMode(StreamMode::Acknowledged);
    session.setLockedHint(QString::fromUtf8(machine_texts::kLockedHintCli));
    if (options->silenceSeconds)
        session.setSilenceTimeoutMs(static_cast<int>(*options->silenceSeconds * 1000));
    session.setSendList(lines);
    SequenceSteps steps;
    steps.unlock = options->unlock;
    steps.checkMode = true;
    const int status = converse(session, link, steps);
    // Zero comes back only for a finished sequence; converse has already explained the other
    // endings. The count includes blank lines of the file.
    if (status == 0)
        std::fprintf(stderr, "%lld lines checked: the machine accepted every line\n",
                     static_cast<long long>(lines.size()));
    return status;
}

} // namespace koruvan::cli
