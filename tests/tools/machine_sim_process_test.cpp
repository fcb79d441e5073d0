// machine-sim as a separate process behind a real pseudo-terminal.

#include "tools/sim_process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <numeric>
#include <sys/stat.h>
#include <sys/wait.h>

using simtest::SerialPort;
using simtest::SimProcess;
using simtest::TempDir;

namespace {

// readLine drops empty lines, so a blank line sent ahead of the banner does not disturb the
// comparison.
const std::string kBanner = "Grbl 1.1h ['$' for help]";

// The format must hold a single int conversion, because the compiler cannot check a format passed
// as a variable. Text beyond 127 characters would be cut off by snprintf.
std::string numbered(const char *format, int i)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, format, i);
    return buf;
}

TEST(MachineSimProcess, SoftResetAnswersWithBanner)
{
    SimProcess sim({});
    SerialPort port(sim.device());
    // The reset is a single byte that takes effect without a line end.
    port.write("\x18");
    EXPECT_EQ(port.readLine(), kBanner);
}

TEST(MachineSimProcess, AcknowledgesEachLineAndLogsItAsReceived)
{
    // Declared before the simulator, so destruction in reverse order closes the port, stops the
    // process and then deletes the directory holding its log.
    TempDir dir;
    const std::string log = dir.path("sim.log");
    SimProcess sim({"--speed", "1000", "--log", log});
    SerialPort port(sim.device());

    struct Case
    {
        std::string line;
        // Kept apart from the text because the log is expected to hold the line without its
        // terminator.
        std::string end;
    };
    const std::vector<Case> cases = {
        {"G21 G90", "\r"},
        {"g0 x1.5 y-2", "\n"},
        {"G1 X10 Y10 F800", "\r\n"},
        {"(outer ring)", "\r"},
        {"", "\r"},
        {"M3 S12000 ; spindle on", "\r"},
        {"  G1  Z-0.1 ", "\r"},
        {"M5", "\r"},
    };
    for (const auto &c : cases) {
        port.write(c.line + c.end);
        EXPECT_EQ(port.readLine(), "ok") << c.line;
    }
    // One more round trip proves no stray second "ok" from the "\r\n".
    port.write("G4 P0\r");
    EXPECT_EQ(port.readLine(), "ok");

    std::vector<std::string> expected;
    for (const auto &c : cases)
        expected.push_back(c.line);
    expected.push_back("G4 P0");
    // The comparison is exact: the empty line has its own entry, and case, comments and the outer
    // spaces of "  G1  Z-0.1 " must survive. The simulator is still running here, so a record has
    // to be in the file by the time its "ok" arrives.
    EXPECT_EQ(simtest::acceptedLines(log), expected);
}

TEST(MachineSimProcess, SettingsDumpEndsWithOk)
{
    SimProcess sim({});
    SerialPort port(sim.device());
    port.write("$$\r");
    const auto lines = port.readUntil("ok");
    // front() and back() on an empty vector are undefined, so the test must stop here if nothing
    // came. readUntil also returns after a timeout, which is why the last line is checked
    // separately.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ok");
    EXPECT_EQ(lines.front(), "$0=10");
    for (const char *expected : {"$22=0", "$32=0", "$100=250.000", "$132=200.000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // Writing the bound as i + 1 leaves out the closing "ok" and avoids unsigned wrap-around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].front(), '$') << lines[i];
}

TEST(MachineSimProcess, RejectedLinesGetErrorsAndAreNotLogged)
{
    TempDir dir;
    const std::string log = dir.path("sim.log");
    SimProcess sim({"--log", log});
    SerialPort port(sim.device());

    // The long line has 3 + 96 = 99 characters and must still produce one answer; a second one
    // would shift the answers of the cases after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"G99", "error:20"},     {"M99", "error:20"}, {"G1X" + std::string(96, '1'), "error:11"},
        {"G0 X1..5", "error:1"}, {"G0 X", "error:2"},
    };
    for (const auto &[line, answer] : cases) {
        port.write(line + "\r");
        EXPECT_EQ(port.readLine(), answer) << line;
    }
    // A valid line after the rejected ones shows that none of them left the simulator in an error
    // state.
    port.write("G0 X1\r");
    EXPECT_EQ(port.readLine(), "ok");
    EXPECT_EQ(simtest::acceptedLines(log), std::vector<std::string>{"G0 X1"});
}

// Lines count from 1: G0 X3 is valid in itself but gets error:20 and is absent from the log, while
// G0 X4 is accepted again.
TEST(MachineSimProcess, ErrorOnLineRejectsExactlyThatLine)
{
    TempDir dir;
    const std::string log = dir.path("sim.log");
    SimProcess sim({"--error-on-line", "3", "--speed", "1000", "--log", log});
    SerialPort port(sim.device());
    std::vector<std::string> answers;
    for (int i = 1; i <= 5; ++i) {
        port.write(numbered("G0 X%d\r", i));
        // The placeholder keeps a timeout at its own position, so the comparison shows which line
        // went unanswered.
        answers.push_back(port.readLine().value_or("<none>"));
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "ok", "error:20", "ok", "ok"}));
    EXPECT_EQ(simtest::acceptedLines(log), (std::vector<std::string>{"G0 X1", "G0 X2", "G0 X4", "G0 X5"}));
}

// The sender keeps the bytes of all unanswered lines within the receive buffer size. Answers carry
// no line number, so the oldest length in the queue belongs to the next answer.
TEST(MachineSimProcess, CharacterCountingStreamArrivesIntact)
{
    TempDir dir;
    const std::string log = dir.path("sim.log");
    // Fast enough to finish quickly, slow enough that the planner fills and
    // acknowledgements really wait for motion.
    SimProcess sim({"--speed", "500", "--log", log});
    SerialPort port(sim.device());

    std::vector<std::string> lines = {"G21 G90", "M3 S10000"};
    for (int i = 0; i < 300; ++i) {
        // The cases mix moves, arcs and long comments so that line lengths vary. Case 0 sees
        // multiples of 5, giving X0.25 or X5.25; case 4 gives X4 or X9.
        switch (i % 5) {
        case 0:
            lines.push_back(numbered("G1 X%d.25 Y3 F600", i % 10));
            break;
        case 1:
            lines.push_back(numbered("G1 Y%d.5", i % 7));
            break;
        case 2:
            lines.push_back(numbered("(stroke %d of the seal outline, kept long on purpose)", i));
            break;
        case 3:
            lines.push_back(numbered("G0 Z%d", i % 3));
            break;
        case 4:
            lines.push_back(numbered("G2 X%d Y3 R20", i % 10));
            break;
        }
    }
    lines.push_back("M5");

    constexpr std::size_t kRx = 128;
    std::deque<std::size_t> inFlight;
    std::vector<std::string> answers;
    auto inFlightBytes = [&] { return std::accumulate(inFlight.begin(), inFlight.end(), std::size_t{0}); };
    // ASSERT_TRUE returns from the lambda alone, so the callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    auto collectOne = [&] {
        const auto answer = port.readLine();
        ASSERT_TRUE(answer.has_value()) << "stalled after " << answers.size() << " answers";
        answers.push_back(*answer);
        inFlight.pop_front();
    };
    for (const auto &line : lines) {
        // The terminator takes up buffer space too and must be counted.
        const std::string wire = line + "\r";
        // The first seven lines take 8+10+17+8+53+6+13 = 115 bytes. The next needs 17, making 132,
        // so one answer is collected first; that frees 8 bytes and 124 fit. A line longer than kRx
        // could not be sent this way.
        while (inFlightBytes() + wire.size() > kRx)
            ASSERT_NO_FATAL_FAILURE(collectOne());
        port.write(wire);
        inFlight.push_back(wire.size());
    }
    // Lines still unanswered after the last write must be collected before the totals are
    // compared.
    while (!inFlight.empty())
        ASSERT_NO_FATAL_FAILURE(collectOne());

    EXPECT_EQ(answers, std::vector<std::string>(lines.size(), "ok"));
    EXPECT_EQ(simtest::acceptedLines(log), lines);
    // stop returns the raw wait status; 0 means a normal exit with code 0, not death by the
    // signal.
    EXPECT_EQ(sim.stop(SIGTERM), 0);
    // A log without the record fails too, since an empty optional does not equal 0.
    EXPECT_EQ(simtest::droppedBytes(log), 0u);
}

TEST(MachineSimProcess, BlastingPastTheBufferDropsAndCountsBytes)
{
    TempDir dir;
    const std::string log = dir.path("sim.log");
    SimProcess sim({"--log", log});
    SerialPort port(sim.device());

    // Each move takes over an hour, so nothing leaves the planner during the test.
    std::string blast;
    std::vector<std::string> lines;
    // Three-digit numbers give all lines the same length, which the byte count below relies on.
    for (int i = 100; i < 200; ++i) {
        lines.push_back(numbered("G1 X%d F1", i));
        blast += lines.back() + "\r";
    }
    port.write(blast);
    // '?' bypasses the full buffer; its answer means everything before it was read.
    port.write("?");
    std::vector<std::string> answers;
    // Ends at the status report or at a timeout; the check on the last answer tells the two apart.
    // front() is valid because readLine returns no empty lines.
    while (auto line = port.readLine()) {
        answers.push_back(*line);
        if (line->front() == '<')
            break;
    }
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(answers.back().starts_with("<Run|MPos:")) << answers.back();
    // With the report removed, the acknowledgements alone remain to be counted.
    answers.pop_back();

    // 15 lines fill the planner, the 16th waits for room, and 128 bytes fit the receive buffer.
    constexpr std::size_t kPlanned = 15;
    const std::size_t lineBytes = lines.front().size() + 1;
    // With 11 bytes a line, 1100 are sent and 15 * 11 + 128 = 293 kept, so 807 must be reported as
    // dropped.
    const std::size_t kept = kPlanned * lineBytes + 128;
    EXPECT_EQ(answers, std::vector<std::string>(kPlanned, "ok"));
    EXPECT_EQ(simtest::droppedBytes(log), blast.size() - kept);
    EXPECT_EQ(simtest::acceptedLines(log), std::vector<std::string>(lines.begin(), lines.begin() + kPlanned));

    EXPECT_EQ(sim.stop(SIGTERM), 0);
    EXPECT_EQ(simtest::readLines(log).back(), "# dropped-bytes: " + std::to_string(blast.size() - kept));
}

TEST(MachineSimProcess, DeviceCanBeClosedAndReopened)
{
    TempDir dir;
    const std::string link = dir.path("ttyGRBL");
    // So fast that each session's move is over before the next reset (which would lock it).
    SimProcess sim({"--link", link, "--speed", "1000000"});
    for (int session = 0; session < 3; ++session) {
        // The port closes at the end of each pass, so the next pass opens the same link again
        // while the process keeps running.
        SerialPort port(link);
        port.write("\x18");
        EXPECT_EQ(port.readLine(), kBanner) << "session " << session;
        port.write(numbered("G0 X%d\r", session));
        EXPECT_EQ(port.readLine(), "ok") << "session " << session;
    }
    EXPECT_TRUE(sim.running());
}

TEST(MachineSimProcess, TerminationSignalsExitCleanly)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string log = dir.path("sim.log");
        const std::string link = dir.path("ttyGRBL");
        SimProcess sim({"--log", log, "--link", link});
        {
            // The inner scope closes the port, so the signal arrives with no client connected.
            SerialPort port(link);
            port.write("G0 X1\r");
            EXPECT_EQ(port.readLine(), "ok");
        }
        const int status = sim.stop(signal);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // lstat looks at the link itself. stat would follow it and also fail on a dangling link,
        // hiding one that was left behind.
        struct stat st = {};
        EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
        EXPECT_EQ(simtest::readLines(log), (std::vector<std::string>{"G0 X1", "# dropped-bytes: 0"}));
    }
}

} // namespace
