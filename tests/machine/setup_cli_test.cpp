// koruvan-cli status, jog, zero, probe, trace and settings against machine-sim: what they
// print, their exit statuses and what reaches the machine.
#include "canvas/design_files.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"
#include "machine/sim_process.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::SimProcess;

// GoogleTest builds a new fixture for each test, so each has its own directory and simulator.
// Members are destroyed in reverse order: the simulator goes before the directory.
struct SetupCommands : ::testing::Test
{
    void SetUp() override
    {
#ifndef KORUVAN_CLI
        GTEST_SKIP() << "koruvan-cli is not built";
#endif
        SKIP_WITHOUT_SIM();
    }
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs one command to its end and returns its exit code and both streams. XDG_CONFIG_HOME
    // points into the temporary directory, which keeps the user's own configuration out of the
    // run.
    Run cli(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
#ifdef KORUVAN_CLI
        process.start(QStringLiteral(KORUVAN_CLI), args);
#endif
        // Not fatal: after 20 s without an end the test is marked failed, yet what was collected
        // is still returned.
        EXPECT_TRUE(process.waitForFinished(20000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QTemporaryDir dir;
    SimProcess sim;
};

TEST_F(SetupCommands, SetTheMachineUpOnTheBlankStepByStep)
{
    // The touch plate's top 4 mm below where the machine starts.
    ASSERT_TRUE(sim.start({"--speed", "50", "--plate=-4"}));
    const QString port = sim.device();
    struct Step
    {
        QStringList args;
        // 2 when the command refuses its arguments or can't open the device, 3 when the machine
        // answers with an alarm or an error.
        int exitCode;
        const char *out; // all of stdout, or a part of it with `part`
        bool part = false;
        const char *err = ""; // a part of stderr
    };
    // Order matters: each step is a new process, but the simulator keeps position, offset and
    // alarm between them. The probe touches at machine Z -4 and the plate is 1.5 mm thick, so work
    // zero lies at -4 - 1.5 = -5.5; the reported work Z 3.5 is then machine Z -2, 2 mm above the
    // plate. From there a probe of 1 mm ends at -3, short of the plate, hence ALARM:5. Settings
    // can still be written in that alarm state.
    const Step steps[] = {
        {{"status", "--port", port}, 0, "state: Idle\nwork: 0.000 0.000 0.000\nmachine: 0.000 0.000 0.000\n"},
        {{"jog", "--port", port, "--x", "1.5", "--y", "-2"}, 0, "work: 1.500 -2.000 0.000\n"},
        {{"zero", "--port", port, "--xy"}, 0, "work: 0.000 0.000 0.000\n"},
        {{"status", "--port", port}, 0, "state: Idle\nwork: 0.000 0.000 0.000\nmachine: 1.500 -2.000 0.000\n"},
        {{"probe", "--port", port, "--plate", "1.5", "--feed", "300"},
         0,
         "probe: 1.500 -2.000 -4.000\nwork: 0.000 0.000 3.500\n"},
        {{"probe", "--port", port, "--distance", "1"}, 3, "", false, "ALARM:5"},
        {{"status", "--port", port}, 0, "state: Alarm\n", true},
        {{"settings", "--port", port, "$X=1"}, 2, ""},
        {{"settings", "--port", port, "110=5\rG0 X9"}, 2, ""},
        {{"settings", "--port", port, "110=abc"}, 2, ""},
        {{"settings", "--port", port, "110=750"}, 0, "$110\tX軸 最高速度\t750\tmm/min\n", true},
        {{"settings", "--port", port, "110=-1"}, 3, "", false, "設定 $110=-1 は受け付けられませんでした: error:4"},
        {{"jog", "--port", port, "--x", "abc"}, 2, ""},
        {{"jog", "--port", port}, 2, ""},
        {{"status", "--port", dir.filePath("no-such-device")}, 2, ""},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(qPrintable(step.args.join(' ')));
        const Run run = cli(step.args);
        EXPECT_EQ(run.exitCode, step.exitCode) << qPrintable(run.err);
        if (step.part)
            EXPECT_TRUE(run.out.contains(QString::fromUtf8(step.out))) << qPrintable(run.out);
        else
            EXPECT_EQ(run.out, QString::fromUtf8(step.out));
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(step.err))) << qPrintable(run.err);
    }
    // The failed probe left the zero where the first one put it.
    EXPECT_TRUE(sim.acceptedLines().contains(QStringLiteral("G10 L2 P1 Z-5.5")));
    // The trailing space keeps "G10 L20" out of the match. One hit means that neither "zero" nor
    // the failed probe wrote such a line.
    EXPECT_EQ(sim.acceptedLines().filter(QStringLiteral("G10 L2 ")).size(), 1);
}

TEST_F(SetupCommands, TraceADesignsOutlineOrAProgramsExtent)
{
    ASSERT_TRUE(sim.start({"--speed", "50"}));
    SealCanvas canvas;
    composeEmptySeal(canvas, 4); // round, 15 mm
    const QString design = dir.filePath(QStringLiteral("seal.png"));
    ASSERT_TRUE(saveDesignFile(canvas, design).ok);
    const QString program = dir.filePath(QStringLiteral("seal.nc"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The extent is X -3 to 4 and Y -1 to 2, the corners the second trace has to visit.
    file.write("G0 Z1\nG0 X-3 Y2\nG01 Z-0.25 F150\nG01 X4 Y-1\nG0 Z1\n");
    file.close();

    const Run round = cli({"trace", design, "--port", sim.device(), "--height", "3"});
    EXPECT_EQ(round.exitCode, 0) << qPrintable(round.err);
    EXPECT_EQ(round.out, QStringLiteral("work: 0.000 0.000 0.000\n"));
    const Run box = cli({"trace", program, "--port", sim.device()});
    EXPECT_EQ(box.exitCode, 0) << qPrintable(box.err);
    // Keeps the motions G0 to G3 and M5, so other accepted lines don't disturb the comparison.
    const QStringList lines = sim.acceptedLines().filter(QRegularExpression(QStringLiteral("^(G[0-3] |M5)")));
    EXPECT_EQ(lines, (QStringList{"M5", "G0 Z3.0", "G0 X-7.5 Y0.0", "G3 X0.0 Y-7.5 I7.5 J0.0 F600",
                                  "G3 X7.5 Y0.0 I0.0 J7.5 F600", "G3 X0.0 Y7.5 I-7.5 J0.0 F600",
                                  "G3 X-7.5 Y0.0 I0.0 J-7.5 F600", "G0 X0.0 Y0.0", "G0 Z0.0", "M5", "G0 Z2.0",
                                  "G0 X-3.0 Y-1.0", "G1 X4.0 Y-1.0 F600", "G1 X4.0 Y2.0 F600", "G1 X-3.0 Y2.0 F600",
                                  "G1 X-3.0 Y-1.0 F600", "G0 X0.0 Y0.0", "G0 Z0.0"}));
    EXPECT_EQ(cli({"trace", dir.filePath("none.nc"), "--port", sim.device()}).exitCode, 2);
}

// A signal while the machine moves for a set-up command stops it, as it does for a stream.
TEST_F(SetupCommands, ASignalMidMoveResetsTheMachine)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A new simulator per signal starts with its own log, so the reset of one round can't pass
        // for that of the next.
        SimProcess machine;
        ASSERT_TRUE(machine.start({"--speed", "1"}));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(environment);
#ifdef KORUVAN_CLI
        // 30 mm at 60 mm/min: half a minute of motion.
        process.start(QStringLiteral(KORUVAN_CLI), {"jog", "--port", machine.device(), "--x", "30", "--feed", "60"});
#endif
        ASSERT_TRUE(process.waitForStarted());
        // Waits up to 10 s: a signal sent before the jog is accepted would not meet a moving
        // machine.
        for (int i = 0; i < 500 && machine.acceptedLines().isEmpty(); ++i)
            QThread::msleep(20); // until the jog has arrived
        ASSERT_FALSE(machine.acceptedLines().isEmpty());
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        // The same code for the three signals, not 128 plus the signal number, which would give
        // 143 for SIGTERM.
        EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().toStdString();
        // The simulator is another process and may log the reset after the command has ended, so
        // the log is polled for up to 5 s.
        for (int i = 0; i < 250 && !machine.records().contains(QStringLiteral("# reset")); ++i)
            QThread::msleep(20);
        EXPECT_TRUE(machine.records().contains(QStringLiteral("# reset")));
    }
}

} // namespace
} // namespace koruvan
