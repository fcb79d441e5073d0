// Setting the machine up on the blank, against machine-sim on a pseudo-terminal: jogging,
// zeroing, the touch-off, the outline trace and the settings; and what they send, without
// a machine.
#include "machine/machine_session.h"
#include "machine/machine_setup.h"
#include "machine/machine_setup_lines.h"
#include "machine/serial_link.h"
#include "machine/sim_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>

#include <cmath>
#include <set>

namespace koruvan {
namespace {

using testing::SimProcess;

// Positions come in thousandths of a millimetre.
::testing::AssertionResult isAt(const AxisValues &actual, const AxisValues &expected)
{
    // Half of the smallest step, so 1.5004 passes for 1.5 while its neighbour 1.501 does not.
    if (std::fabs(actual.x - expected.x) < 5e-4 && std::fabs(actual.y - expected.y) < 5e-4 &&
        std::fabs(actual.z - expected.z) < 5e-4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.x << "," << actual.y << "," << actual.z << " instead of "
                                         << expected.x << "," << expected.y << "," << expected.z;
}

// The whole chain from simulator to set-up operations. Each of the last three members works on the
// one declared before it, so the order is also the order of construction, and destruction goes the
// other way. run() turns an operation that ends by a signal into a returned result, and the
// position readers and command() are built on it.
struct Rig
{
    SimProcess sim;
    SerialLink link;
    MachineSession session{link};
    MachineSetup setup{session};

    bool start(const QStringList &options = {QStringLiteral("--speed"), QStringLiteral("20")})
    {
        // The order counts: the simulator has a device to open only once it has started.
        return sim.start(options) && link.open(sim.device()) && link.configure();
    }

    struct Result
    {
        // False until a finish says otherwise, so an operation that times out counts as failed.
        bool ok = false;
        QString message;
    };
    // Runs what `start` begins and waits on the event loop for its end.
    Result run(const std::function<QString()> &start, int timeoutMs = 20000)
    {
        Result result;
        // An operation may finish while `start` is still running. quit() has no effect on a loop
        // that is not yet running, so this flag keeps exec() from waiting for an end that has
        // already come.
        bool over = false;
        QEventLoop loop;
        // Connected before the operation begins, so that an early finish is not missed.
        const auto connection = QObject::connect(&setup, &MachineSetup::finished, &loop,
                                                 [&](SetupOperation, bool ok, const QString &message) {
                                                     result = {ok, message};
                                                     over = true;
                                                     loop.quit();
                                                 });
        // An empty text means the operation has begun. Otherwise it is the reason for refusing,
        // and as no finish will follow, it is returned at once as a failure.
        const QString refused = start();
        if (!refused.isEmpty()) {
            QObject::disconnect(connection);
            return {false, refused};
        }
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!over)
            loop.exec();
        QObject::disconnect(connection);
        if (!over)
            ADD_FAILURE() << "the operation did not end";
        return result;
    }
    AxisValues work()
    {
        // Asks the machine first, so the position is a fresh one and not left over from an earlier
        // report.
        EXPECT_TRUE(run([this] { return setup.queryStatus(); }).ok);
        // A position that no test expects, so a missing report fails the comparison instead of
        // being dereferenced.
        return setup.workPosition().value_or(AxisValues{-999, -999, -999});
    }
    AxisValues machine()
    {
        EXPECT_TRUE(run([this] { return setup.queryStatus(); }).ok);
        return setup.machinePosition().value_or(AxisValues{-999, -999, -999});
    }
    // A plain command, as another part of the program (or the user) might have sent it; waits
    // until the machine stands again.
    void command(const QString &line)
    {
        QEventLoop loop;
        QObject::connect(&session, &MachineSession::requestEnded, &loop, &QEventLoop::quit);
        // A fatal failure leaves only this function, and the calling test goes on.
        ASSERT_EQ(session.request(line), StreamOutcome::Finished);
        loop.exec();
        // GRBL answers a move when it has taken it in, not when it is done, so the end of the
        // request is not the end of the motion. The status is asked up to 400 times, with 10 ms
        // between.
        for (int i = 0; i < 400; ++i) {
            if (run([this] { return setup.queryStatus(); }).ok && setup.lastStatus()->kind != MachineStateKind::Run)
                return;
            QTest::qWait(10);
        }
        ADD_FAILURE() << "the machine did not stop";
    }
};

TEST(MachineSetup, AJogMovesByExactlyItsStepAndZeroHereMakesTheWorkPositionZero)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    ASSERT_TRUE(rig.start());
    rig.command(QStringLiteral("G0 X3 Y4 Z-1"));
    const AxisValues before = rig.machine();
    // The jog counts as finished only when the machine has arrived, as the position is compared
    // right after it.
    ASSERT_TRUE(rig.run([&] { return rig.setup.jog({1.5, -2, 0}, 500); }).ok);
    EXPECT_TRUE(isAt(rig.machine(), before + AxisValues{1.5, -2, 0}));
    const Rig::Result zeroed = rig.run([&] { return rig.setup.zero(true, false); });
    EXPECT_TRUE(zeroed.ok);
    EXPECT_EQ(zeroed.message, QStringLiteral("XY原点を設定しました。"));
    // Only X and Y were zeroed, so Z still reads -1 from the move at the start.
    EXPECT_TRUE(isAt(rig.work(), AxisValues{0, 0, -1}));
    // Zeroing moves nothing: the machine is where the jog left it, at 3 + 1.5 and 4 - 2.
    EXPECT_TRUE(isAt(rig.machine(), AxisValues{4.5, 2, -1}));
    const QStringList lines = rig.sim.acceptedLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("$J=G91 G21 X1.5 Y-2.0 F500")));
    // G92.1 drops the G92 offset, and G10 L20 reckons with the offset in force when it runs.
    // Dropped afterwards, the offset would shift the zero just set.
    EXPECT_LT(lines.indexOf(QStringLiteral("G92.1")), lines.indexOf(QStringLiteral("G10 L20 P1 X0 Y0")));
}

TEST(MachineSetup, ZeroingOneAxisKeepsTheOtherAxesOfAG92Offset)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    ASSERT_TRUE(rig.start());
    // The set-up sequence's way of declaring the origin.
    rig.command(QStringLiteral("G0 X5 Y6 Z2"));
    // Declared at machine (5, 6, 2), this makes the offsets 25, 26 and 1.
    rig.command(QStringLiteral("G92 X-20 Y-20 Z1"));
    // Only Z is set to zero. X and Y must go on reading -20, so their offsets of 25 and 26 have to
    // outlive the change to Z.
    ASSERT_TRUE(rig.run([&] { return rig.setup.zero(false, true); }).ok);
    EXPECT_TRUE(isAt(rig.work(), AxisValues{-20, -20, 0}));
    ASSERT_TRUE(rig.run([&] { return rig.setup.zero(true, false); }).ok);
    EXPECT_TRUE(isAt(rig.work(), AxisValues{0, 0, 0}));
    EXPECT_TRUE(isAt(rig.machine(), AxisValues{5, 6, 2}));
}

TEST(MachineSetup, AHeldJogRunsUntilReleasedAndThenStops)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    // No speed-up is asked for, because the distances below are worked out from the time on the
    // wall clock.
    ASSERT_TRUE(rig.start({}));
    const double feed = 300; // 5 mm/s
    // Started before the jog, so the measured time is never shorter than the time held and the
    // limit below stays an upper one.
    QElapsedTimer held;
    held.start();
    // Axis 1 is Y, and -1 is the direction, as the commands checked at the end show.
    ASSERT_TRUE(rig.setup.startHeldJog(1, -1, feed).isEmpty());
    QTest::qWait(800);
    // The release happens inside run(), which is already listening by then. The empty text tells
    // it that nothing was refused.
    const Rig::Result result = rig.run([&] {
        rig.setup.releaseHeldJog();
        return QString();
    });
    const double heldSeconds = held.elapsed() / 1000.0;
    EXPECT_TRUE(result.ok) << qPrintable(result.message);
    const AxisValues stopped = rig.machine();
    // It moved for most of the time held, and no further than the pieces sent ahead allow.
    EXPECT_LT(stopped.y, -1.0);
    // At 5 mm/s, a second held allows 5 mm, plus what was sent ahead and may still be travelled
    // after the release.
    EXPECT_GT(stopped.y, -feed / 60.0 * (heldSeconds + MachineSetup::kHeldAheadSeconds));
    // Time enough for a piece left in the queue to show itself as a further move.
    QTest::qWait(400);
    EXPECT_TRUE(isAt(rig.machine(), stopped));
    // Pieces of a tenth of a second's travel.
    const QStringList jogs = rig.sim.acceptedLines().filter(QRegularExpression(QStringLiteral("^\\$J=")));
    EXPECT_GE(jogs.size(), 3);
    // A tenth of a second at 5 mm/s is 0.5 mm. Both counts agree only if every piece is the same.
    EXPECT_EQ(jogs.size(), jogs.count(QStringLiteral("$J=G91 G21 Y-0.5 F300")));
}

TEST(MachineSetup, NothingMovesTheMachineWhileAJobRuns)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    // At this speed the job outlasts the checks: 39 moves of 5 mm at 5 mm/s take about 39 s.
    ASSERT_TRUE(rig.start({QStringLiteral("--speed"), QStringLiteral("1")}));
    rig.session.setMode(StreamMode::Acknowledged);
    QStringList job;
    for (int i = 0; i < 40; ++i)
        job << QStringLiteral("G1 X%1 F300").arg(i % 2 ? 5 : 0);
    rig.session.setSendList(job);
    int linesDone = 0;
    QObject::connect(&rig.session, &MachineSession::lineDone, [&] { ++linesDone; });
    ASSERT_EQ(rig.session.startJob(), StreamOutcome::Finished);
    const QString duringJob = QStringLiteral("彫刻中は機械を動かせません。彫刻が終わるか停止してから使ってください。");
    // The refusals come back as return values, so no finish is waited for.
    EXPECT_EQ(rig.setup.jog({1, 0, 0}, 500), duringJob);
    EXPECT_EQ(rig.setup.startHeldJog(0, 1, 500), duringJob);
    EXPECT_EQ(rig.setup.zero(true, true), duringJob);
    EXPECT_EQ(rig.setup.probe({}), duringJob);
    const int doneBefore = linesDone;
    // The refused operations must not have put lines of their own in place of the job's.
    EXPECT_EQ(rig.session.sendList(), job);
    rig.session.stop();
    // Stopping must not report lines as done that the machine had not answered.
    EXPECT_EQ(linesDone, doneBefore);
    // The simulator's log shows what really went out, whatever the return values said.
    for (const QString &line : rig.sim.acceptedLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("$J")) || line.startsWith(QLatin1String("G10"))) << qPrintable(line);
}

TEST(MachineSetup, TheTouchOffSetsZeroAtThePlatesThicknessAndLiftsClear)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    // The plate's top 4 mm below where the machine starts.
    ASSERT_TRUE(rig.start({QStringLiteral("--speed"), QStringLiteral("20"), QStringLiteral("--plate=-4")}));
    rig.command(QStringLiteral("G0 X2 Y3"));
    // Puts X and Y zero at machine (2, 3), which the touch-off must leave alone.
    rig.command(QStringLiteral("G92 X0 Y0"));
    ProbeSettings probe;
    probe.plateMm = 1.5;
    // Reaches down to -10, well past the plate at -4.
    probe.distanceMm = 10;
    probe.feed = 200;
    const Rig::Result result = rig.run([&] { return rig.setup.probe(probe); });
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("プレート厚 1.5 mm"))) << qPrintable(result.message);
    // Lifted to the safe height above the plate; the surface under it is Z 0; XY kept.
    EXPECT_TRUE(isAt(rig.work(), AxisValues{0, 0, 3.5}));
    // The touch at -4 less 1.5 of plate puts the surface at -5.5. Standing at -2, the tool is 2 mm
    // above the plate and 3.5 mm above the surface, which is the work Z checked before.
    EXPECT_TRUE(isAt(rig.machine(), AxisValues{2, 3, -2}));
    EXPECT_TRUE(rig.sim.acceptedLines().contains(QStringLiteral("G21 G90 G38.2 Z-10.0 F200")));
}

TEST(MachineSetup, AFailedTouchOffIsExplainedAndLeavesTheZeroAsItWas)
{
    SKIP_WITHOUT_SIM();
    struct Case
    {
        const char *plate;
        const char *alarm;
    };
    // Two ways to fail: a plate 30 mm down is not reached by the default probe, and one at 0 is
    // touched before the probe has moved.
    for (const Case &c : {Case{"--plate=-30", "ALARM:5"}, Case{"--plate=0", "ALARM:4"}}) {
        SCOPED_TRACE(c.alarm);
        Rig rig;
        ASSERT_TRUE(rig.start({QStringLiteral("--speed"), QStringLiteral("20"), QString::fromLatin1(c.plate)}));
        // Both kinds of offset are set, the stored G54 one and G92 on top of it, so losing either
        // of them shows in the work position.
        rig.command(QStringLiteral("G10 L2 P1 X1 Y2 Z3"));
        rig.command(QStringLiteral("G92 Z0.5"));
        const AxisValues work = rig.work();
        const Rig::Result result = rig.run([&] { return rig.setup.probe({}); });
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QString::fromLatin1(c.alarm))) << qPrintable(result.message);
        EXPECT_TRUE(result.message.contains(QStringLiteral("原点は変えていません"))) << qPrintable(result.message);
        // A failed probe leaves GRBL in alarm, where it refuses G-code until it is unlocked.
        rig.command(QStringLiteral("$X"));
        const AxisValues machine = rig.machine();
        // G54 is (1, 2, 3) and G92 puts Z 0.5 where the machine stood: the offset is (1, 2, -0.5).
        EXPECT_TRUE(isAt(rig.work(), machine - AxisValues{1, 2, -0.5}));
        // With contact from the beginning the tool never moved, so the work position itself must
        // be unchanged too. In the other case it has travelled down, and only the offset can be
        // compared.
        if (QLatin1String(c.alarm) == QLatin1String("ALARM:4")) {
            EXPECT_TRUE(isAt(rig.work(), work));
        }
    }
}

TEST(MachineSetup, TheOutlineTraceOfARoundSealGoesThroughItsFourPointsWithTheSpindleOff)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    ASSERT_TRUE(rig.start());
    // The spindle must be turning first, or the M5 looked for below would prove little.
    rig.command(QStringLiteral("M3 S850"));
    // A start that is not on the outline, so that the return to it can be told from the end of the
    // trace.
    rig.command(QStringLiteral("G0 X1 Y-1"));
    const OutlineShape round{false, 15.0, 0.0, false};
    const Rig::Result result = rig.run([&] {
        // The lines are built in a callback because they need the start position, which the
        // operation hands over once it has it.
        return rig.setup.trace([&](const AxisValues &start) { return outlineTraceLines(round, 2.0, 600, start); });
    });
    ASSERT_TRUE(result.ok) << qPrintable(result.message);
    const QStringList lines = rig.sim.acceptedLines();
    const qsizetype spindleOff = lines.indexOf(QStringLiteral("M5"));
    ASSERT_GE(spindleOff, 0);
    std::set<std::pair<double, double>> points;
    static const QRegularExpression word(QStringLiteral("([XYZ])(-?[0-9.]+)"));
    // From M5 on no other M command may appear, so the spindle stays off for the whole trace.
    for (qsizetype i = spindleOff; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].startsWith(QLatin1Char('M')) && lines[i] != QLatin1String("M5")) << qPrintable(lines[i]);
        if (!lines[i].startsWith(QLatin1String("G3")))
            continue;
        // A word missing from the line counts as 0.
        double x = 0, y = 0;
        for (auto it = word.globalMatch(lines[i]); it.hasNext();) {
            const auto m = it.next();
            (m.captured(1) == QLatin1String("X") ? x : y) = m.captured(2).toDouble();
        }
        // A set, so neither the order of the points nor a repeated one matters, only which points
        // the arcs end at.
        points.insert({x, y});
        EXPECT_TRUE(lines[i].endsWith(QLatin1String(" F600")));
    }
    EXPECT_EQ(points, (std::set<std::pair<double, double>>{{7.5, 0}, {-7.5, 0}, {0, 7.5}, {0, -7.5}}));
    // The pen-up height must be reached before the first arc. The pattern ends in .* because
    // indexOf() matches it against the whole line.
    EXPECT_LT(lines.indexOf(QStringLiteral("G0 Z2.0")), lines.indexOf(QRegularExpression(QStringLiteral("G3 .*"))));
    // Back where it started.
    EXPECT_TRUE(isAt(rig.work(), AxisValues{1, -1, 0}));
}

TEST(MachineSetup, TheSettingsTableNamesEverySettingAndAChangeIsReadBack)
{
    SKIP_WITHOUT_SIM();
    Rig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.run([&] { return rig.setup.readSettings(); }).ok);
    const QList<SettingRow> table = rig.setup.settingsTable();
    // Together with the names checked below: every setting the program knows is reported by the
    // machine, and none is reported that it cannot name.
    EXPECT_EQ(table.size(), grblSettingCount());
    for (const SettingRow &row : table)
        EXPECT_NE(row.name, QStringLiteral("(不明な設定)")) << row.id;
    const auto row110 = std::find_if(table.begin(), table.end(), [](const SettingRow &row) { return row.id == 110; });
    ASSERT_NE(row110, table.end());
    EXPECT_EQ(row110->name, QStringLiteral("X軸 最高速度"));
    EXPECT_EQ(row110->value, QStringLiteral("500"));
    EXPECT_EQ(row110->unit, QStringLiteral("mm/min"));

    const Rig::Result changed = rig.run([&] { return rig.setup.writeSetting(110, QStringLiteral("750.5")); });
    EXPECT_TRUE(changed.ok) << qPrintable(changed.message);
    // The message quotes the value read back after writing, not the one passed in.
    EXPECT_EQ(changed.message, QStringLiteral("設定 $110 を 750.5 にしました (読み返した値)。"));

    struct Refusal
    {
        int id;
        const char *value;
        const char *reason;
    };
    // These values are sent, and the machine itself turns them down: its error code ends up in the
    // message.
    for (const Refusal &r :
         {Refusal{110, "-5", "error:4 Negative value"}, Refusal{999, "1", "error:3"}, Refusal{110, "abc", "error:2"}}) {
        const Rig::Result refused = rig.run([&] { return rig.setup.writeSetting(r.id, QString::fromLatin1(r.value)); });
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.message.startsWith(QStringLiteral("設定 $%1=%2 は受け付けられませんでした: %3")
                                                   .arg(r.id)
                                                   .arg(QLatin1String(r.value), QLatin1String(r.reason))))
            << qPrintable(refused.message);
    }
    // A value that would make a second command, or act as a real-time byte, never goes out.
    for (const char *value : {"5\rG0 X50", "1;$H", "100!", "", "1 0"})
        EXPECT_TRUE(rig.setup.writeSetting(110, QString::fromLatin1(value)).startsWith(QStringLiteral("設定値")))
            << value;
    EXPECT_FALSE(rig.setup.isBusy());
    // This test sends no motion of its own, so a G0 in the log could only have come out of a
    // setting's value.
    EXPECT_TRUE(rig.sim.acceptedLines().filter(QStringLiteral("G0")).isEmpty());
    // Refusals do not reset the machine: the change is still there.
    ASSERT_TRUE(rig.run([&] { return rig.setup.readSettings(); }).ok);
    const auto after = std::find_if(rig.setup.settingsTable().begin(), rig.setup.settingsTable().end(),
                                    [](const SettingRow &row) { return row.id == 110; });
    EXPECT_EQ(after->value, QStringLiteral("750.5"));
    EXPECT_FALSE(rig.sim.records().contains(QStringLiteral("# reset")));
}

// Many boards restart when their port is opened and hear nothing until they have started.
// Whatever a set-up operation sends first, it waits for the machine to answer before it is
// sent, so an operation begun at once after opening goes through.
TEST(MachineSetup, AnOperationBegunWhileTheBoardRestartsWaitsForIt)
{
    SKIP_WITHOUT_SIM();
    const struct
    {
        const char *what;
        std::function<QString(MachineSetup &)> start;
    } cases[] = {
        {"settings", [](MachineSetup &setup) { return setup.readSettings(); }},
        {"a setting", [](MachineSetup &setup) { return setup.writeSetting(110, QStringLiteral("600")); }},
        {"a jog",
         [](MachineSetup &setup) {
             return setup.jog({1, 0, 0}, 500);
         }},
        {"the status", [](MachineSetup &setup) { return setup.queryStatus(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new simulator for each case, so each operation meets a board that is just starting.
        Rig rig;
        ASSERT_TRUE(rig.start(
            {QStringLiteral("--speed"), QStringLiteral("20"), QStringLiteral("--boot-ms"), QStringLiteral("1000")}));
        // Begun right after the port was opened. The limit is shorter than the usual 20 s but
        // leaves room for the 1000 ms start.
        const Rig::Result result = rig.run([&] { return c.start(rig.setup); }, 8000);
        EXPECT_TRUE(result.ok) << qPrintable(result.message);
    }
}

TEST(MachineSetup, NothingStartsWithThePortClosed)
{
    SerialLink link;
    MachineSession session(link);
    MachineSetup setup(session);
    const QString closed = QStringLiteral("ポートが開いていません。先に「通信開始」を押してください。");
    EXPECT_EQ(setup.jog({1, 0, 0}, 500), closed);
    EXPECT_EQ(setup.startHeldJog(0, 1, 500), closed);
    EXPECT_EQ(setup.zero(true, true), closed);
    EXPECT_EQ(setup.probe({}), closed);
    EXPECT_EQ(setup.readSettings(), closed);
    EXPECT_EQ(setup.queryStatus(), closed);
    // A refused operation must not leave the set-up marked as busy, or the next one would be
    // turned away for the wrong reason.
    EXPECT_FALSE(setup.isBusy());
    // The port is still closed, yet the reason given is the missing distance, so that is looked at
    // before the port.
    EXPECT_EQ(setup.jog({0, 0, 0}, 500), QStringLiteral("移動量がありません。"));
}

TEST(MachineSetupLines, JogCommands)
{
    struct Case
    {
        AxisValues delta;
        double feed;
        const char *command;
    };
    // Only axes that move get a word. Distances always carry a decimal, as in X10.0, while a whole
    // feed has none. Without a distance or without a feed there is no command, and the text is
    // empty.
    const Case cases[] = {
        {{1.5, -2, 0}, 500, "$J=G91 G21 X1.5 Y-2.0 F500"},
        {{0, 0, -0.01}, 100, "$J=G91 G21 Z-0.01 F100"},
        {{10, 0, 0}, 1234.5, "$J=G91 G21 X10.0 F1234.5"},
        {{0, 0, 0}, 500, ""},
        {{1, 0, 0}, 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jogCommand(c.delta, c.feed), QLatin1String(c.command)) << c.command;
}

TEST(MachineSetupLines, ASquareOutlineTurnsWithTheProgramAndTheBoxFollowsTheCuts)
{
    // At 0 degrees the program turns by 180, which maps a centred square onto itself; at 45
    // its corners lie on the axes.
    const QStringList square = outlineTraceLines({true, 12, 45, false}, 2, 300, {0, 0, 0});
    // The corners of a 12 mm square are 6 * √2 = 8.485 from its centre. The tool is lifted before
    // it travels to the first one.
    EXPECT_EQ(square.mid(0, 4), (QStringList{"M5", "G21 G90", "G0 Z2.0", "G0 X0.0 Y-8.485"}));
    EXPECT_EQ(square.mid(4, 4), (QStringList{"G1 X8.485 Y0.0 F300", "G1 X0.0 Y8.485 F300", "G1 X-8.485 Y0.0 F300",
                                             "G1 X0.0 Y-8.485 F300"}));
    // Back over the start at the raised height first, and only then down to the Z it began at.
    EXPECT_EQ(square.mid(8), (QStringList{"G0 X0.0 Y0.0", "G0 Z0.0"}));

    // A rapid move counts only through the cut that follows it. X-3 Y9 and X40 Y40 are reached
    // with the tool up, but the plunges there make them part of the box.
    const auto bounds = programBounds({"G0 Z1", "G0 X-3 Y9", "G01 Z-0.25 F150", "G01 X4 Y-2", "G0 Z1", "G0 X40 Y40",
                                       "G01 Z-0.65", "G01 X1 Y1", "G0 Z1"});
    ASSERT_TRUE(bounds);
    EXPECT_EQ(bounds->minX, -3);
    EXPECT_EQ(bounds->maxX, 40);
    EXPECT_EQ(bounds->minY, -2);
    EXPECT_EQ(bounds->maxY, 40);
    // A program that never cuts has no box at all, rather than an empty one at zero.
    EXPECT_FALSE(programBounds({"G0 X5 Y5", "G0 Z1"}));
}

} // namespace
} // namespace koruvan
