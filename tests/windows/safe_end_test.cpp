// A job ends safely however the program is ended from outside: a real signal to this process
// while the machine window streams to machine-sim.
#include "app/app_session.h"
#include "windows/app_test_support.h"
#include "windows/engraving/machine_window.h"
#include "support/recording_platform.h"
#include "app/safe_end.h"
#include "machine/serial_link.h"
#include "machine/sim_process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>

#include <csignal>
#include <unistd.h>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// Gives 4 set-up lines, 300 moves and 2 closing lines, 306 in all. X swings between -1.5 and 1.5,
// so a move is about 3 mm long and takes over 3 s at F50. At simulator speed 1 the job therefore
// cannot run out before a test ends it.
QStringList longProgram()
{
    QStringList lines{"S850", "M3", "G0 Z1", "G01 Z-0.65 F50"};
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("G01 X%1 Y%2").arg((i % 2) ? "1.5" : "-1.5", QString::number(i * 0.01, 'f', 2));
    lines << "G0 Z1"
          << "M5";
    return lines;
}

// The program started, connected to the stand-in, and in the middle of an engraving.
::testing::AssertionResult engraving(SimProcess &sim, AppWindows &windows)
{
    if (!sim.start({"--speed", "1"}))
        return ::testing::AssertionFailure() << "machine-sim did not start";
    TForm6 &machine = windows.machine();
    MachineTimings timings;
    // Short waits keep connecting quick; they have to be set before Button3Click starts the
    // connect sequence.
    timings.greetingWaitMs = 200;
    timings.calibrationMs = 30;
    machine.setTimings(timings);
    machine.setInzaiSize(QStringLiteral("10"));
    machine.ackModeCheckBox->setChecked(true);
    machine.ComboBox1->setCurrentText(sim.device());
    machine.Button3Click();
    // A connect that failed also leaves the session idle, so the open port is checked as well.
    if (!QTest::qWaitFor([&] { return !machine.session().isBusy() && machine.link().isOpen(); }, 10000))
        return ::testing::AssertionFailure() << "not connected";
    machine.Memo1->setPlainText(longProgram().join(QLatin1Char('\n')));
    machine.Button6Click();
    // M3 is the program's second line. Once the simulator has accepted it, the job is under way
    // with some 300 lines still to send.
    if (!QTest::qWaitFor([&] { return sim.acceptedLines().contains(QStringLiteral("M3")); }, 10000))
        return ::testing::AssertionFailure() << "the job did not start";
    return ::testing::AssertionSuccess();
}

// The stand-in got the reset and no line after it, also a while later.
void expectResetLast(SimProcess &sim, SerialLink &link)
{
    // Gives a line wrongly sent after the reset time to arrive, so that the checks below would see
    // it.
    QTest::qWait(300);
    ASSERT_TRUE(syncWith(link));
    const QStringList records = sim.records();
    // lastIndexOf returns -1 when no reset came, and the next check then ends this helper.
    const qsizetype reset = records.lastIndexOf(QStringLiteral("# reset"));
    ASSERT_GE(reset, 0);
    // Records that start with "# " are the simulator's own notes; anything else after the reset
    // would be a line sent too late.
    for (qsizetype i = reset + 1; i < records.size(); ++i)
        EXPECT_TRUE(records[i].startsWith(QLatin1String("# "))) << qPrintable(records[i]);
    EXPECT_LT(sim.acceptedLines().size(), longProgram().size());
}

} // namespace

TEST(SafeEnd, ASignalMidJobResetsTheMachineWritesTheAutosaveAndEnds)
{
    SKIP_WITHOUT_SIM();
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // Removes the picture left by the previous signal's round, which would otherwise satisfy
        // the exists check below.
        QFile::remove(testHome() + "koruvan.png");
        SimProcess sim;
        auto windows = startProgram();
        std::optional<int> exitCode;
        // The second callback stores the exit code instead of ending the process, so the test can
        // go on. Both lambdas hold references to locals declared earlier, which outlive safeEnd.
        SafeEnd safeEnd([&] { windows->keepWorkBeforeEnd(); }, [&](int code) { exitCode = code; });
        // Without the handlers in place, the signal sent below would end the test program itself.
        ASSERT_TRUE(safeEnd.installed());
        ASSERT_TRUE(engraving(sim, *windows));

        ASSERT_EQ(::kill(::getpid(), signal), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return exitCode.has_value(); }, 5000));
        EXPECT_EQ(*exitCode, 0);
        expectResetLast(sim, windows->machine().link());
        // The design was kept, without a question.
        EXPECT_TRUE(QFileInfo::exists(testHome() + "koruvan.png"));
        EXPECT_TRUE(recorder().questions.isEmpty());
    }
}

TEST(SafeEnd, TheQuitButtonMidJobResetsTheMachineToo)
{
    SKIP_WITHOUT_SIM();
    SimProcess sim;
    auto windows = startProgram();
    ASSERT_TRUE(engraving(sim, *windows));
    // Queued so that the click happens inside exec(); a quit requested before the event loop runs
    // has no effect.
    QTimer::singleShot(0, &windows->launcher(), [&] { click(windows->launcher(), "Button10"); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    expectResetLast(sim, windows->machine().link());
    EXPECT_TRUE(QFileInfo::exists(testHome() + "koruvan.png"));
}
