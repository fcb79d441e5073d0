// Steering a job: override bytes, a program resumed from a line, and against machine-sim the
// feed override's effect on the machine's time, the resumed job and the dry run in check mode.
#include "machine/job_steering.h"

#include "machine/machine_session.h"
#include "machine/machine_status.h"
#include "machine/serial_link.h"
#include "machine/sim_process.h"
#include "machine/stream_progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::SimProcess;

TEST(OverrideBytes, FromAnyValueToTheWantedOne)
{
    const struct
    {
        int percent;
        QByteArray feed;
        QByteArray spindle;
    } cases[] = {
        {100, "\x90", "\x99"},
        {50, "\x90\x92\x92\x92\x92\x92", "\x99\x9B\x9B\x9B\x9B\x9B"},
        {137, "\x90\x91\x91\x91\x93\x93\x93\x93\x93\x93\x93", "\x99\x9A\x9A\x9A\x9C\x9C\x9C\x9C\x9C\x9C\x9C"},
        {94, "\x90\x94\x94\x94\x94\x94\x94", "\x99\x9D\x9D\x9D\x9D\x9D\x9D"},
        {5, "\x90\x92\x92\x92\x92\x92\x92\x92\x92\x92", "\x99\x9B\x9B\x9B\x9B\x9B\x9B\x9B\x9B\x9B"},     // 10 %
        {999, QByteArray("\x90") + QByteArray(10, '\x91'), QByteArray("\x99") + QByteArray(10, '\x9A')}, // 200 %
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(feedOverrideBytes(c.percent), c.feed);
        EXPECT_EQ(spindleOverrideBytes(c.percent), c.spindle);
    }
    EXPECT_EQ(rapidOverrideByte(100), '\x95');
    EXPECT_EQ(rapidOverrideByte(50), '\x96');
    EXPECT_EQ(rapidOverrideByte(25), '\x97');
    EXPECT_FALSE(rapidOverrideByte(75));
}

TEST(ResumeProgram, SetsUpWhatTheLinesBeforeHadThenGoesOn)
{
    const QStringList program{"S850",
                              "F400",
                              "G0 Z1.5",
                              "M3",
                              "(1honbori-1)",
                              "G00 X3.175 Y1.175",
                              "G01 Z-0.65 F250",
                              "G01 X3.125 Y1.175",
                              "G01 X3 Y1",
                              "G00 Z1.0 F1000",
                              "G00 X-1 Y-1",
                              "G0 Z1",
                              "M5"};
    const struct
    {
        int from;
        QStringList setup;
    } cases[] = {
        // In the middle of a cut: down again at the depth and feed in force there.
        {9, {"S850", "M3", "G0 Z1.5", "G0 X3.125 Y1.175", "G01 Z-0.65 F250"}},
        // The plunge itself: it starts above the work, so the move there is a rapid one.
        {7, {"S850", "M3", "G0 Z1.5", "G0 X3.175 Y1.175", "G0 Z1.5", "F400"}},
        // Before the spindle was started.
        {2, {"S850", "G0 Z1.5", "G0 X0.0 Y0.0", "G0 Z0.0", "F200"}},
        {1, {"G0 Z1.5", "G0 X0.0 Y0.0", "G0 Z0.0", "F200"}},
        // After the spindle stopped: no M3.
        {13, {"S850", "M3", "G0 Z1.5", "G0 X-1.0 Y-1.0", "G0 Z1.0", "F1000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        const ResumedProgram resumed = resumeProgram(program, c.from);
        ASSERT_TRUE(resumed.ok()) << qPrintable(resumed.failure);
        EXPECT_EQ(resumed.setupLines, c.setup.size());
        EXPECT_EQ(resumed.lines, c.setup + program.mid(c.from - 1));
    }
    // The spindle comes back turning the way the program started it, and not after it stopped.
    const QStringList turned{"S900", "M4", "G0 X1 Y1", "G01 Z-0.25 F250", "M5", "G0 X2", "M3", "G01 Z-0.5"};
    const struct
    {
        int from;
        QStringList setup;
    } spindleCases[] = {
        {4, {"S900", "M4", "G0 Z1.0", "G0 X1.0 Y1.0", "G0 Z0.0", "F200"}},
        {6, {"S900", "G0 Z1.0", "G0 X1.0 Y1.0", "G01 Z-0.25 F250"}},
        {8, {"S900", "M3", "G0 Z1.0", "G0 X2.0 Y1.0", "G01 Z-0.25 F250"}},
    };
    for (const auto &c : spindleCases) {
        SCOPED_TRACE(c.from);
        const ResumedProgram resumed = resumeProgram(turned, c.from);
        ASSERT_TRUE(resumed.ok()) << qPrintable(resumed.failure);
        EXPECT_EQ(resumed.lines, c.setup + turned.mid(c.from - 1));
    }
    EXPECT_FALSE(resumeProgram(program, 0).ok());
    EXPECT_FALSE(resumeProgram(program, 14).ok());
    EXPECT_FALSE(resumeProgram({"G0 X1", "G01 Xfoo", "G0 X2"}, 3).ok()); // a line the readouts cannot follow
}

// The machine's state from a status report asked for now.
std::optional<MachineStatus> askStatus(SerialLink &link)
{
    link.send(QByteArray("?"));
    for (int i = 0; i < 50; ++i) {
        const QByteArray line = link.readLine(1000).trimmed();
        if (line.startsWith('<'))
            return parseStatusReport(line);
    }
    return std::nullopt;
}

struct SteeringWithSim : ::testing::Test
{
    void SetUp() override
    {
#ifndef KORUVAN_CLI
        GTEST_SKIP() << "koruvan-cli is not built";
#endif
        SKIP_WITHOUT_SIM();
    }
    QString writeProgram(const QStringList &lines, const char *name = "program.nc")
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }
    int cli(const QStringList &args)
    {
        QProcess process;
#ifdef KORUVAN_CLI
        process.start(QStringLiteral(KORUVAN_CLI), args);
#endif
        EXPECT_TRUE(process.waitForFinished(60000));
        stderrText = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    // Where the machine stands, asked after the command line has let go of the device.
    std::optional<MachineStatus> statusOf(SimProcess &machine)
    {
        SerialLink link;
        if (!link.open(machine.device()) || !link.configure())
            return std::nullopt;
        return askStatus(link);
    }
    QTemporaryDir dir;
    QString stderrText;
};

// Lines that are all different, so a repeated one would show in the stand-in's log.
QStringList longProgram(int lines)
{
    QStringList program{"S850", "F400", "G0 Z1", "M3", "G00 X0.5 Y0.5", "G01 Z-0.25 F250"};
    for (int i = 0; program.size() < lines - 3; ++i) {
        if (i % 50 == 49)
            program << "G00 Z1.0 F1000" << QStringLiteral("G00 X%1 Y0.5").arg(i * 0.001, 0, 'f', 3)
                    << "G01 Z-0.25 F250";
        else
            program << QStringLiteral("G01 X%1 Y%2").arg(i * 0.001, 0, 'f', 3).arg(1 + (i % 2) * 0.5, 0, 'f', 3);
    }
    program << "G0 Z1"
            << "G0 X0Y0"
            << "M5";
    return program.mid(0, lines);
}

TEST_F(SteeringWithSim, AJobStoppedAtLine500ResumesThereAndEndsWhereAnUnbrokenRunEnds)
{
    const QStringList program = longProgram(2000);
    ASSERT_EQ(program.size(), 2000);
    const QString path = writeProgram(program);

    SimProcess unbroken;
    ASSERT_TRUE(unbroken.start({"--speed", "1000"}));
    ASSERT_EQ(cli({"stream", path, "--port", unbroken.device()}), 0) << qPrintable(stderrText);
    const auto expected = statusOf(unbroken);
    ASSERT_TRUE(expected && expected->machinePosition);

    // The machine refuses line 500 ("$$" is the first line it receives): the job stops there.
    SimProcess broken;
    ASSERT_TRUE(broken.start({"--speed", "1000", "--error-on-line", "501"}));
    ASSERT_EQ(cli({"stream", path, "--port", broken.device()}), 3);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("500 行目: ") + program[499])) << qPrintable(stderrText);
    const qsizetype before = broken.acceptedLines().size();
    ASSERT_EQ(cli({"stream", path, "--port", broken.device(), "--from-line", "500", "--unlock"}), 0)
        << qPrintable(stderrText);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("line 2000/2000"))) << qPrintable(stderrText);
    // The count starts at the chosen line: the set-up lines are not counted as program lines.
    EXPECT_TRUE(stderrText.contains(QStringLiteral("line 499/2000"))) << qPrintable(stderrText);
    EXPECT_FALSE(stderrText.contains(QRegularExpression(QStringLiteral("line 49[0-8]/2000"))))
        << qPrintable(stderrText);
    const auto ended = statusOf(broken);
    ASSERT_TRUE(ended && ended->machinePosition);
    EXPECT_EQ(*ended->machinePosition, *expected->machinePosition);

    // After the set-up lines, every line from 500 on, and no cut from before it again.
    const QStringList resumedRun = broken.acceptedLines().mid(before);
    const ResumedProgram resumed = resumeProgram(program, 500);
    ASSERT_EQ(resumedRun, (QStringList{"$$", "$X"} + resumed.lines));
    for (const QString &line : resumed.lines.mid(0, resumed.setupLines))
        EXPECT_FALSE(line.startsWith(QLatin1String("G01 X"))) << qPrintable(line);
}

TEST_F(SteeringWithSim, CheckNamesTheRefusedLineAndLeavesTheMachineIdleWhereItWas)
{
    SimProcess machine;
    ASSERT_TRUE(machine.start({"--speed", "1000"}));
    ASSERT_EQ(cli({"stream", writeProgram({"G0 X2 Y3"}, "place.nc"), "--port", machine.device()}), 0);
    const struct
    {
        QStringList program;
        int exit;
        QString named;
    } cases[] = {
        {{"G0 Z1", "G01 X1 F100", "G01 X1 Q5", "G0 X5"}, 3, QStringLiteral("3 行目: G01 X1 Q5")},
        {{"G0 Z1", "G01 X1 F100", "G0 X5"}, 0, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exit);
        const qsizetype before = machine.acceptedLines().size();
        EXPECT_EQ(cli({"check", writeProgram(c.program), "--port", machine.device()}), c.exit)
            << qPrintable(stderrText);
        if (!c.named.isEmpty()) {
            EXPECT_TRUE(stderrText.contains(c.named)) << qPrintable(stderrText);
            EXPECT_TRUE(stderrText.contains(QStringLiteral("error:20"))) << qPrintable(stderrText);
        }
        EXPECT_FALSE(stderrText.contains(QStringLiteral("ALARM"))) << qPrintable(stderrText);
        const auto status = statusOf(machine);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->state, QStringLiteral("Idle"));
        ASSERT_TRUE(status->machinePosition);
        EXPECT_EQ(*status->machinePosition, (AxisValues{2, 3, 0})); // nothing moved
        const QStringList checked = machine.acceptedLines().mid(before);
        ASSERT_FALSE(checked.isEmpty());
        EXPECT_EQ(checked.first(), QStringLiteral("$C"));
        if (c.exit == 0) {
            EXPECT_EQ(checked.last(), QStringLiteral("$C")); // left again; a refusal's reset leaves it too
        }
    }
    // Check mode was left: a real job moves the machine again.
    ASSERT_EQ(cli({"stream", writeProgram({"G0 X4"}), "--port", machine.device()}), 0);
    const auto moved = statusOf(machine);
    ASSERT_TRUE(moved && moved->machinePosition);
    EXPECT_EQ(moved->machinePosition->x, 4);
}

TEST_F(SteeringWithSim, TheCommandLinesFeedOverrideReachesTheMachineAndTheTimeLeft)
{
    SimProcess machine;
    ASSERT_TRUE(machine.start({"--speed", "1000"}));
    // Twice 100 mm at 300 mm/min: 40 s of the machine's time at 100 %, and a second for
    // accelerating at GRBL's default 10 mm/s².
    const QString path = writeProgram({"G01 X100 F300", "G01 X0"});
    const struct
    {
        QStringList extra;
        QString remaining;
        QString ov;
    } cases[] = {
        {{"--feed-override", "50"},
         QStringLiteral("line 0/2  elapsed 0:00  remaining 1:20"),
         QStringLiteral("|Ov:50,")},
        // 600 mm/min is above the axes' maximum rate (500 mm/min): the machine runs at that.
        {{"--feed-override", "200"},
         QStringLiteral("line 0/2  elapsed 0:00  remaining 0:26"),
         QStringLiteral("|Ov:200,")},
        {{"--feed-override", "100"}, QStringLiteral("line 0/2  elapsed 0:00  remaining 0:41"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remaining.toStdString());
        ASSERT_EQ(cli(QStringList{"stream", path, "--port", machine.device()} + c.extra), 0) << qPrintable(stderrText);
        EXPECT_TRUE(stderrText.contains(c.remaining)) << qPrintable(stderrText);
        SerialLink link;
        ASSERT_TRUE(link.open(machine.device()) && link.configure());
        link.send(QByteArray("?"));
        QByteArray status;
        for (int i = 0; i < 50 && !status.startsWith('<'); ++i)
            status = link.readLine(1000).trimmed();
        if (c.ov.isEmpty())
            EXPECT_FALSE(status.contains("|Ov:5") || status.contains("|Ov:2")) << status.constData();
        else
            EXPECT_TRUE(status.contains(c.ov.toLatin1())) << status.constData(); // kept, as GRBL keeps it
    }
    EXPECT_EQ(cli({"stream", path, "--port", machine.device(), "--feed-override", "5"}), 2); // 10-200 only
}

TEST_F(SteeringWithSim, HalfTheFeedTakesTwiceTheMachinesTimeAndTheTimeLeftSaysSo)
{
    SimProcess machine;
    ASSERT_TRUE(machine.start({"--speed", "20"}));
    SerialLink link;
    ASSERT_TRUE(link.open(machine.device()) && link.configure());
    MachineSession session(link);
    session.setMode(StreamMode::Acknowledged);
    // 100 mm at 300 mm/min: 20 s of the machine's time and a little for accelerating.
    const QStringList program{"G01 X100 F300", "G01 X0"};
    const auto run = [&](int percent, double *timeLeft) {
        session.setFeedOverride(percent);
        StreamProgress progress;
        progress.start(program, StreamMode::Acknowledged, 0, true, session.machineSettings());
        progress.setFeedOverride(percent);
        *timeLeft = progress.remainingSeconds() / 20.0;
        session.setSendList(program);
        QElapsedTimer clock;
        clock.start();
        double idleAt = -1;
        bool running = false; // reports asked for before the job started answer nothing
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&session, &MachineSession::statusReported, &loop, [&](const MachineStatus &status) {
            running = running || status.kind == MachineStateKind::Run;
            if (running && !session.isRunning() && status.isIdle() && idleAt < 0) {
                idleAt = clock.elapsed() / 1000.0;
                loop.quit();
            }
        });
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            session.takeWaiting();
            session.pollStatus();
        });
        poll.start(10);
        session.startJob();
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        return idleAt;
    };
    double leftFull = 0, leftHalf = 0;
    const double full = run(100, &leftFull);
    const double half = run(50, &leftHalf);
    ASSERT_GT(full, 0);
    EXPECT_NEAR(half / full, 2.0, 0.1);
    EXPECT_NEAR(leftHalf / half, 1.0, 0.1) << leftHalf << " " << half << " " << leftFull << " " << full;
    EXPECT_NEAR(leftFull / full, 1.0, 0.1);
}

} // namespace
} // namespace koruvan
