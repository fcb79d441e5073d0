// koruvan-cli stream against machine-sim: exit statuses and what reaches the machine.
#include "machine/sim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::SimProcess;

// Each test writes a program, calls start() and then finish(). The one QProcess is reused when a
// test runs the command several times, so a run has to be over before the next start().
struct StreamCommand : ::testing::Test
{
    void SetUp() override
    {
#ifndef KORUVAN_CLI
        GTEST_SKIP() << "koruvan-cli is not built";
#endif
        SKIP_WITHOUT_SIM();
    }
    // Uses the same path each time and overwrites the file, so a later call replaces the program
    // of an earlier run.
    QString writeProgram(const QStringList &lines)
    {
        const QString path = dir.filePath(QStringLiteral("program.nc"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }
    void start(const QStringList &args)
    {
#ifdef KORUVAN_CLI
        cli.start(QStringLiteral(KORUVAN_CLI), QStringList{QStringLiteral("stream")} + args);
#endif
        // ASSERT leaves this function but not the test that called it; the caller goes on even if
        // the command did not start.
        ASSERT_TRUE(cli.waitForStarted(5000));
    }
    // Waits up to 20 s and stores stderr before it returns the exit code. stderrText therefore
    // belongs to the current run only after this call, which is why tests check the code first and
    // the messages afterwards.
    int finish()
    {
        EXPECT_TRUE(cli.waitForFinished(20000));
        stderrText = QString::fromUtf8(cli.readAllStandardError());
        return cli.exitCode();
    }
    QTemporaryDir dir;
    SimProcess sim;
    QProcess cli;
    QString stderrText;
};

TEST_F(StreamCommand, SendsEveryLineAndSucceeds)
{
    ASSERT_TRUE(sim.start({"--speed", "1000"}));
    const QStringList program{"S850", "F400", "G0 Z1", "M3", "G01 Z-0.5 F300", "G01 X1 Y1", "G0 Z1", "M5"};
    start({writeProgram(program), "--port", sim.device()});
    EXPECT_EQ(finish(), 0) << qPrintable(stderrText);
    // The count covers the program's eight lines; the "$$" sent ahead of them is not part of it.
    EXPECT_TRUE(stderrText.contains(QStringLiteral("line 8/8"))) << qPrintable(stderrText);
    EXPECT_EQ(sim.acceptedLines(), QStringList{"$$"} + program); // the settings, for the time left
}

TEST_F(StreamCommand, AnErrorAnswerExitsWithThree)
{
    // "$$" is the first line received, the program's second the third.
    ASSERT_TRUE(sim.start({"--speed", "1000", "--error-on-line", "3"}));
    start({writeProgram({"G0 Z1", "G99", "G0 Z2"}), "--port", sim.device(), "--ack"});
    EXPECT_EQ(finish(), 3);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("2 行目: G99"))) << qPrintable(stderrText);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Unsupported or invalid g-code"))) << qPrintable(stderrText);
}

TEST_F(StreamCommand, CtrlCResetsTheMachineAndExitsWith130)
{
    ASSERT_TRUE(sim.start({"--speed", "1"}));
    QStringList program;
    // X alternates between 0 and 5, so each line after the first is 5 mm at 60 mm/min, or 5 s. The
    // 39 moves add up to over three minutes, far more than finish() waits: the command can't end
    // in time by completing the program.
    for (int i = 0; i < 40; ++i)
        program << QStringLiteral("G01 X%1 F60").arg(i % 2 * 5);
    start({writeProgram(program), "--port", sim.device(), "--wait-ms", "100"});
    for (int i = 0; i < 250 && sim.acceptedLines().isEmpty(); ++i)
        QThread::msleep(20); // until the first line has arrived
    ASSERT_FALSE(sim.acceptedLines().isEmpty());
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    EXPECT_EQ(finish(), 130);
    // The log belongs to another process and may lag behind the command's end, hence up to 5 s of
    // polling.
    for (int i = 0; i < 250 && !sim.records().contains(QStringLiteral("# reset")); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(sim.records().contains(QStringLiteral("# reset")));
}

TEST_F(StreamCommand, TerminationResetsTheMachineAndItStaysLockedUntilUnlocked)
{
    ASSERT_TRUE(sim.start({"--speed", "1"}));
    const QStringList program{"G01 X30 F300", "G01 X0"};
    // Both rounds use one simulator, and the reset of the first leaves it locked. That is why the
    // second needs --unlock, and why the log is compared with counts taken before the round and
    // not searched for a mere presence.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        const qsizetype resets = sim.records().count(QStringLiteral("# reset"));
        const qsizetype taken = sim.acceptedLines().count(QStringLiteral("G01 X0"));
        start({writeProgram(program), "--port", sim.device(), "--unlock"});
        // Waiting for the second line makes sure that the signal falls into the motion: 30 mm out
        // and 30 mm back at 300 mm/min are 60 / 300 min = 12 s.
        for (int i = 0; i < 500 && sim.acceptedLines().count(QStringLiteral("G01 X0")) == taken; ++i)
            QThread::msleep(20); // both lines taken: the machine moves for 12 s
        ASSERT_EQ(sim.acceptedLines().count(QStringLiteral("G01 X0")), taken + 1);
        ::kill(static_cast<pid_t>(cli.processId()), signal);
        EXPECT_EQ(finish(), 130) << qPrintable(stderrText);
        for (int i = 0; i < 250 && sim.records().count(QStringLiteral("# reset")) == resets; ++i)
            QThread::msleep(20);
        // Exactly one more: a signal must not reset the machine twice.
        EXPECT_EQ(sim.records().count(QStringLiteral("# reset")), resets + 1);
    }
    // The reset in motion locked the machine: without --unlock the first line is refused.
    start({writeProgram({"G0 X1"}), "--port", sim.device()});
    // The refusal counts as a machine error, exit status 3, and the message has to name the option
    // that helps.
    EXPECT_EQ(finish(), 3);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("error:9"))) << qPrintable(stderrText);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("--unlock"))) << qPrintable(stderrText);
    start({writeProgram({"G0 X1"}), "--port", sim.device(), "--unlock"});
    EXPECT_EQ(finish(), 0) << qPrintable(stderrText);
    // Shows that the unlocked run's line was executed and not just answered.
    EXPECT_EQ(sim.acceptedLines().last(), QStringLiteral("G0 X1"));
}

TEST_F(StreamCommand, AnEmptyProgramHasNothingToSend)
{
    ASSERT_TRUE(sim.start({"--speed", "1000"}));
    start({writeProgram({"", "  "}), "--port", sim.device()});
    EXPECT_EQ(finish(), 2);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("nothing to send"))) << qPrintable(stderrText);
    // Not even the "$$" that goes ahead of a program has reached the machine.
    EXPECT_TRUE(sim.acceptedLines().isEmpty());
}

TEST_F(StreamCommand, AFixedWaitOverrunNamesTheAnswerNotALine)
{
    // Lines sent faster than the machine moves overrun its buffer; merged lines are refused.
    // Which line an answer belongs to is unknown then: the message counts answers.
    ASSERT_TRUE(sim.start({"--speed", "100"}));
    QStringList program;
    // The first moves go from 0,0 to 3,1, about 3.2 mm. At 50 mm/min that is 3.8 s of motion at
    // real speed, against a new line every 5 ms.
    for (int i = 0; i < 200; ++i)
        program << QStringLiteral("G01 X%1 Y%2 F50").arg(i % 2 * 3).arg(i % 3);
    start({writeProgram(program), "--port", sim.device(), "--wait-ms", "5"});
    EXPECT_EQ(finish(), 3) << qPrintable(stderrText);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("番目の応答"))) << qPrintable(stderrText);
    // "行目" is the wording that names a program line, as in "2 行目" for a plain error answer. It
    // must not appear when answers and lines can't be matched.
    EXPECT_FALSE(stderrText.contains(QStringLiteral("行目"))) << qPrintable(stderrText);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("応答待ち"))) << qPrintable(stderrText);
    // Proves that the buffer really overran, so the error above did not come from something else.
    EXPECT_GT(sim.droppedBytes(), 0);
}

TEST_F(StreamCommand, ADeviceThatCannotBeOpenedExitsWithTwo)
{
    // No simulator is started here: opening the port fails before there is a machine to talk to.
    start({writeProgram({"G0 Z1"}), "--port", dir.filePath(QStringLiteral("no-such-tty"))});
    EXPECT_EQ(finish(), 2);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("no-such-tty"))) << qPrintable(stderrText);
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

TEST_F(StreamCommand, WaitsForAControllerThatRestartsWhenItsPortOpens)
{
    // A bare pseudo-terminal plays a controller that is still starting: the first line may
    // only be sent after its greeting.
    testing::BarePty pty;
    ASSERT_TRUE(pty.ok());
    const int master = pty.master;
    start({writeProgram({"G0 Z1", "M5"}), "--port", pty.device});

    // poll() returning 0 means that 800 ms passed without a byte from the command.
    pollfd early = {master, POLLIN, 0};
    EXPECT_EQ(::poll(&early, 1, 800), 0) << "nothing may be sent before the greeting";
    // A stale answer ahead of the greeting is not taken for the first line's.
    const QByteArray greeting("ok\r\nGrbl 1.1h ['$' for help]\r\n");
    // The "ok" ahead of the greeting was there before anything was sent. Counted as an answer, it
    // would shift each later "ok" to the wrong line.
    ASSERT_EQ(::write(master, greeting.constData(), greeting.size()), greeting.size());

    QByteArray received;
    for (int answered = 0; answered < 2;) {
        pollfd fd = {master, POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, 10000), 1) << received.constData();
        char chunk[256];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        received.append(chunk, n);
        for (; answered < received.count('\r'); ++answered)
            ASSERT_EQ(::write(master, "ok\r\n", 4), 4);
    }
    EXPECT_EQ(finish(), 0) << qPrintable(stderrText);
    EXPECT_EQ(received, QByteArray("$$\rG0 Z1\rM5\r"));
}

// A move that reaches full speed takes distance / rate + rate / acceleration. With the defaults,
// 500 mm/min is 8.33 mm/s: 100 / 8.33 + 8.33 / 10 = 12.8 s, shown as 0:13. At 6000 mm/min, or 100
// mm/s, it is 1 + 0.1 = 1.1 s, shown as 0:01.
TEST_F(StreamCommand, TheTimeLeftFollowsTheMachinesOwnRatesAndAccelerations)
{
    // 100 mm at the rapid rate: GRBL's defaults (500 mm/min, 10 mm/s²) take about 13 s; a
    // machine set to 6000 mm/min and 1000 mm/s² about one.
    const struct
    {
        QByteArray settings;
        QString remaining;
    } machines[] = {
        {"", "remaining 0:13"},
        {"$110=6000.000\r\n$111=6000.000\r\n$120=1000.000\r\n$121=1000.000\r\n", "remaining 0:01"},
    };
    for (const auto &machine : machines) {
        SCOPED_TRACE(machine.remaining.toStdString());
        testing::BarePty pty;
        ASSERT_TRUE(pty.ok());
        start({writeProgram({"G0 X100"}), "--port", pty.device});
        const QByteArray greeting("Grbl 1.1h ['$' for help]\r\n");
        ASSERT_EQ(::write(pty.master, greeting.constData(), greeting.size()), greeting.size());
        QByteArray received;
        // Two answers are due, one for "$$" and one for the move. A read may bring part of a line
        // or several lines, so the carriage returns received so far decide how many answers to
        // write.
        for (int answered = 0; answered < 2;) {
            pollfd fd = {pty.master, POLLIN, 0};
            ASSERT_EQ(::poll(&fd, 1, 10000), 1) << received.constData();
            char chunk[256];
            const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
            ASSERT_GT(n, 0);
            received.append(chunk, n);
            for (; answered < received.count('\r'); ++answered) {
                // The settings belong to the first answer, ahead of its "ok", because "$$" is the
                // first line sent.
                const QByteArray answer = (answered == 0 ? machine.settings : QByteArray()) + "ok\r\n";
                ASSERT_EQ(::write(pty.master, answer.constData(), answer.size()), answer.size());
            }
        }
        EXPECT_EQ(finish(), 0) << qPrintable(stderrText);
        EXPECT_EQ(received, QByteArray("$$\rG0 X100\r"));
        EXPECT_TRUE(stderrText.contains(QStringLiteral("line 0/1  elapsed 0:00  ") + machine.remaining))
            << qPrintable(stderrText);
    }
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

// How the controller on the pseudo-terminal behaves once it has greeted and answered "$$".
enum class Controller {
    AlarmAfterLastOk,  // every line answered, then ALARM:1 and the state Alarm
    ErrorAfterLastOk,  // every line answered, then error:2
    StuckInHold,       // every line answered, but the state stays Hold
    TalksNeverAnswers, // a line of noise every 50 ms and never an "ok"
};

struct Played
{
    // Stays -1 if the pseudo-terminal could not be opened or the command had to be killed, so
    // neither can pass for an expected exit status.
    int exit = -1;
    QString stderrText;
    bool reset = false; // 0x18 arrived
};

// Plays `behaviour` until the command line ends, for at most `limitMs` (then it is killed).
Played playController(StreamCommand &test, Controller behaviour, const QStringList &extra, int limitMs = 20000)
{
    testing::BarePty pty;
    Played played;
    if (!pty.ok())
        return played;
    // --silence 2 sets how many seconds without an answer the command accepts; it keeps the case
    // that never answers short.
    test.start(QStringList{test.writeProgram({"G0 X1", "G0 X2"}), "--port", pty.device, "--silence", "2"} + extra);
    // A failed write is ignored, as the command may already have closed the port; the loop below
    // notices its end.
    const auto say = [&](const QByteArray &bytes) {
        [[maybe_unused]] const ssize_t n = ::write(pty.master, bytes.constData(), bytes.size());
    };
    say("Grbl 1.1h ['$' for help]\r\n");
    QByteArray line;
    QElapsedTimer clock, noise;
    clock.start();
    noise.start();
    while (test.cli.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
        // There is no event loop here, so state() would stay at Running. A wait of 0 ms lets
        // QProcess notice the exit without blocking.
        test.cli.waitForFinished(0);
        pollfd fd = {pty.master, POLLIN, 0};
        // Comes before the poll, because a pass without input ends at the continue and would never
        // get to the noise. The poll's 10 ms limit keeps the rhythm near 50 ms.
        if (behaviour == Controller::TalksNeverAnswers && noise.elapsed() >= 50) {
            say("[garbage]\r\n");
            noise.restart();
        }
        if (::poll(&fd, 1, 10) != 1)
            continue;
        char chunk[256];
        const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
        // A read that fails gives -1, and the loop is then skipped.
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            // 0x18 and "?" are GRBL's realtime characters: they act at once and need no line end.
            // They are kept out of `line`, or one sent in the middle of a line would spoil the
            // comparisons with "$$" and "G0 X2".
            if (c == 0x18) {
                played.reset = true;
            } else if (c == '?') {
                const char *state = behaviour == Controller::AlarmAfterLastOk ? "Alarm"
                                    : behaviour == Controller::StuckInHold    ? "Hold:0"
                                                                              : "Idle";
                // Noise must be the sole traffic in the case that never answers, so a status query
                // gets no reply there either.
                if (behaviour != Controller::TalksNeverAnswers)
                    say(QByteArray("<") + state + "|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
            } else if (c == '\r') {
                // Taken before `line` is cleared, since the checks after the "ok" still need it.
                const bool last = line == "G0 X2";
                // Even the controller that never answers accepts "$$", so the command gets past
                // its start and the silence falls on the program's own lines.
                if (behaviour != Controller::TalksNeverAnswers || line == "$$")
                    say("ok\r\n");
                // Sent after the "ok" of the last line: the program then looks complete, and the
                // command has to go on listening to learn of the failure.
                if (last && behaviour == Controller::AlarmAfterLastOk)
                    say("ALARM:1\r\n");
                if (last && behaviour == Controller::ErrorAfterLastOk)
                    say("error:2\r\n");
                line.clear();
            } else {
                line += c;
            }
        }
    }
    if (test.cli.state() != QProcess::NotRunning) {
        test.cli.kill();
        test.cli.waitForFinished(5000);
        // The exit status stays -1, while a reset seen so far is kept in the result.
        return played; // it did not end by itself
    }
    played.exit = test.cli.exitCode();
    played.stderrText = QString::fromUtf8(test.cli.readAllStandardError());
    return played;
}

TEST_F(StreamCommand, TheSenderAlwaysEndsWithTheMachinesWord)
{
    const struct
    {
        const char *name;
        Controller behaviour;
        QString said;
        // False means not checked; it does not say that a reset would be wrong.
        bool reset; // the machine must be reset (where it may still move)
    } cases[] = {
        {"alarm after the last ok", Controller::AlarmAfterLastOk, QStringLiteral("ALARM:1"), false},
        {"error after the last ok", Controller::ErrorAfterLastOk, QStringLiteral("error:2"), false},
        {"stuck in hold", Controller::StuckInHold, QStringLiteral("状態: Hold:0"), true},
        {"talks and never answers", Controller::TalksNeverAnswers, QStringLiteral("2 秒間応答がない"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Played played = playController(*this, c.behaviour, {});
        // Each of these endings is a failure with status 3, although in three of the four cases
        // every line was answered with "ok".
        EXPECT_EQ(played.exit, 3) << qPrintable(played.stderrText);
        EXPECT_TRUE(played.stderrText.contains(c.said)) << qPrintable(played.stderrText);
        if (c.reset) {
            EXPECT_TRUE(played.reset);
        }
    }
}

// The resident memory of a running process, in kilobytes.
long residentKb(qint64 pid, const char *field)
{
    // Linux only: the lines there look like "VmRSS:     5120 kB". Cut after the field name,
    // trimmed and split at the space, that gives 5120. -1 stands for a process that is gone or a
    // field that isn't there.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

TEST_F(StreamCommand, AnEndlessLineFromTheMachineIsDroppedNotKept)
{
    testing::BarePty pty;
    ASSERT_TRUE(pty.ok());
    start({writeProgram({"G0 X1"}), "--port", pty.device});
    // The terminal's buffer holds far less than 1 MB, so a write may take just a part and the rest
    // waits until the command has read on. A command that stops reading for 5 s fails the test
    // here.
    const auto say = [&](const QByteArray &bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            pollfd fd = {pty.master, POLLOUT, 0};
            ASSERT_EQ(::poll(&fd, 1, 5000), 1);
            const ssize_t n = ::write(pty.master, bytes.constData() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += n;
        }
    };
    say("Grbl 1.1h ['$' for help]\r\n");
    QByteArray received;
    // Keeps what it reads across calls, so a line that came together with an earlier one is found
    // without another read.
    const auto awaitLine = [&](const QByteArray &line) {
        while (!received.contains(line + '\r')) {
            pollfd fd = {pty.master, POLLIN, 0};
            ASSERT_EQ(::poll(&fd, 1, 10000), 1) << received.constData();
            char chunk[256];
            const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
            ASSERT_GT(n, 0);
            received.append(chunk, n);
        }
    };
    // From here on the command waits for the answer to "$$". The flood takes the place of that
    // answer, and the memory measured next is that of a command already up and connected.
    awaitLine("$$");
    const long before = residentKb(cli.processId(), "VmRSS:");
    ASSERT_GT(before, 0);
    // 8 MB without a line end, then the answer: the job goes on.
    const QByteArray flood(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        say(flood);
    // The line end closes the flood, so that the "ok" stands on a line of its own.
    say("\r\nok\r\n");
    // The next line is sent only after that "ok" was read, so the whole flood has gone through the
    // command before its memory is measured.
    awaitLine("G0 X1");
    // VmHWM is the highest resident size so far, so memory that was taken and freed again during
    // the flood still counts.
    const long peak = residentKb(cli.processId(), "VmHWM:");
    say("ok\r\n");
    QElapsedTimer clock;
    clock.start();
    // waitForFinished(10) in the loop's step keeps state() up to date without an event loop.
    // Meanwhile the status queries have to be answered with Idle, as the command asks for the
    // machine's state before it ends.
    for (; clock.elapsed() < 10000 && cli.state() != QProcess::NotRunning; cli.waitForFinished(10)) {
        pollfd fd = {pty.master, POLLIN, 0};
        if (::poll(&fd, 1, 10) == 1) {
            char chunk[256];
            const ssize_t n = ::read(pty.master, chunk, sizeof chunk);
            // The "?" may stand anywhere in what was read, so the whole chunk is searched.
            if (n > 0 && std::memchr(chunk, '?', static_cast<std::size_t>(n)))
                say("<Idle|MPos:1.000,0.000,0.000|FS:0,0>\r\n");
        }
    }
    ASSERT_EQ(cli.state(), QProcess::NotRunning);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
#ifndef __SANITIZE_ADDRESS__ // its quarantine keeps what was freed: resident memory says nothing there
    EXPECT_LT(peak - before, 16 * 1024) << "kB grown while the line came: " << peak - before;
#endif
}

} // namespace
} // namespace koruvan
