// The simulated controller on a virtual clock: exact timing, no pty.

#include "machine-sim/src/machine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <string>
#include <vector>

using machinesim::Machine;
using machinesim::MachineOptions;

namespace {

const std::string kBanner = "\r\nGrbl 1.1h ['$' for help]\r\n";

// Rates and accelerations so high that a move takes its length over its feed: the timing
// tests count in whole feeds. Rapids are capped at 1000 mm/min.
MachineOptions instant()
{
    MachineOptions o;
    o.rapidRate = 1000.0;
    // Settings 110 to 112 are the axis rates and 120 to 122 the accelerations. At 1e12 mm/s² a
    // feed of 10 mm/s is reached in 1e-11 s, far inside the relative margin of 1e-6 that the
    // timing tests leave around the end of a move.
    o.settings = {{110, 1e9}, {111, 1e9}, {112, 1e9}, {120, 1e12}, {121, 1e12}, {122, 1e12}};
    return o;
}

// Drives one Machine by hand on a clock that moves only when at() is called. send() delivers bytes
// at the current time and at() moves to an absolute time in seconds; both drain the output, so
// each answer is seen once. The log sink captures this, so a Rig has to stay where it was built.
class Rig
{
public:
    explicit Rig(MachineOptions options = instant()) : m(options, 0.0), greeting(m.takeOutput())
    {
        // Installed in the body because log is declared after m and does not exist yet while m is
        // being built.
        m.setLogSink([this](const std::string &record) { log.push_back(record); });
    }

    std::string send(std::string_view bytes)
    {
        m.receive(bytes, t);
        return m.takeOutput();
    }
    std::string at(double time)
    {
        t = time;
        m.advance(t);
        return m.takeOutput();
    }
    std::string status() { return send("?"); }
    std::vector<std::string> accepted() const
    {
        // Records that start with "# " are left out; the others are the lines the machine took. An
        // accepted blank line stays in as an empty string, and a refused line does not appear.
        std::vector<std::string> out;
        for (const auto &r : log)
            if (!r.starts_with("# "))
                out.push_back(r);
        return out;
    }

    // Has to be declared before greeting: members are initialized in declaration order, and
    // greeting drains the first output of m. Later calls therefore return answers without the
    // banner.
    Machine m;
    std::string greeting;
    std::vector<std::string> log;
    double t = 0.0;
};

int count(const std::string &text, const std::string &what)
{
    // Counts matches that do not overlap, going on behind each one. The text looked for must not
    // be empty, or pos would stay where it is and the loop would not end.
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

MachineOptions withSpeed(double speed)
{
    MachineOptions o = instant();
    o.speed = speed;
    return o;
}

TEST(MachineModel, GreetsWithBanner)
{
    Rig rig;
    EXPECT_EQ(rig.greeting, kBanner);
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
}

// Each case is checked halfway and just before and after its computed end. G1 X3 Y4 F300 is 5 mm
// long at 5 mm/s, so 1 s; G0 Z-5 is 5 mm at 1000 mm/min, so 0.3 s; the inch case is 25.4 mm at
// 25.4 mm/s, again 1 s. Speed 4 turns 1 s into 0.25 s.
TEST(MachineModel, MoveTakesLengthOverFeedDividedBySpeed)
{
    struct Case
    {
        std::string line;
        double speed;
        double seconds;
        std::string halfway;
    };
    const std::vector<Case> cases = {
        {"G1 X10 F600", 1, 1.0, "5.000,0.000,0.000"},
        {"G1 X10 F600", 4, 0.25, "5.000,0.000,0.000"},
        {"G0 Z-5", 1, 0.3, "0.000,0.000,-2.500"}, // rapid rate 1000 mm/min
        {"G1 X3 Y4 F300", 1, 1.0, "1.500,2.000,0.000"},
        {"G20 G1 X1 F60", 1, 1.0, "12.700,0.000,0.000"}, // inches, feed in inch/min
        {"G93 G1 X10 F30", 1, 2.0, "5.000,0.000,0.000"}, // inverse time: 1/30 min
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line + " at speed " + std::to_string(c.speed));
        Rig rig(withSpeed(c.speed));
        EXPECT_EQ(rig.send(c.line + "\r"), "ok\r\n");
        rig.at(c.seconds / 2);
        EXPECT_TRUE(rig.status().starts_with("<Run|MPos:" + c.halfway));
        rig.at(c.seconds * (1 - 1e-6));
        EXPECT_TRUE(rig.status().starts_with("<Run|"));
        rig.at(c.seconds * (1 + 1e-6));
        EXPECT_TRUE(rig.status().starts_with("<Idle|"));
    }
}

// The expected values are machine positions, so work offsets show up in them. After G0 X10 and G92
// X0 the offset is 10, and G0 X5 ends at 15. G10 L2 P2 X7 moves only the G55 origin: X1 there is
// 8, and going back to G54 for Y1 leaves X at 8. G53 takes X1 as a machine coordinate and leaves Y
// at 10.
TEST(MachineModel, PositionFollowsDistanceModesAndOffsets)
{
    struct Case
    {
        std::vector<std::string> lines;
        std::string expected; // part of the final status report
    };
    const std::vector<Case> cases = {
        {{"G90 G0 X5 Y5", "G91 G0 X1 Y-2", "G0 Z1"}, "MPos:6.000,3.000,1.000"},
        {{"G91 G0 X1", "G0 X1", "G90 G0 X0.5"}, "MPos:0.500,0.000,0.000"},
        {{"G20 G0 X1 Y-0.5"}, "MPos:25.400,-12.700,0.000"},
        {{"G0 X10", "G92 X0", "G0 X5"}, "MPos:15.000,0.000,0.000|FS:0,0|WCO:10.000,0.000,0.000>"},
        {{"G0 X10", "G92 X0", "G92.1", "G0 X5"}, "MPos:5.000,0.000,0.000|FS:0,0>"},
        {{"G10 L2 P1 X2 Y3", "G0 X1 Y1"}, "MPos:3.000,4.000,0.000"},
        {{"G0 X4 Y4", "G10 L20 P0 X0 Y0", "G0 X1"}, "MPos:5.000,4.000,0.000"},
        {{"G10 L2 P2 X7", "G55 G0 X1", "G54 G0 Y1"}, "MPos:8.000,1.000,0.000"},
        {{"G0 X10 Y10", "G92 X0 Y0", "G53 G0 X1"}, "MPos:1.000,10.000,0.000"},
        {{"G2 X10 Y0 I5 J0 F600"}, "MPos:10.000,0.000,0.000"},
        {{"G0 X1 Y1", "G3 X1 Y1 I1 J0 F600"}, "MPos:1.000,1.000,0.000"},
        {{"G18 G2 X10 Z0 R5 F600"}, "MPos:10.000,0.000,0.000"},
        {{"G0 X5 Y5", "G28"}, "MPos:0.000,0.000,0.000"},
        {{"G0 X5", "G28.1", "G0 X9 Y2", "G28"}, "MPos:5.000,0.000,0.000"},
        {{"G0 X3", "G91", "M2", "G0 X1"}, "MPos:1.000,0.000,0.000"}, // program end restores G90
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.back());
        Rig rig(withSpeed(1000));
        std::string out;
        for (const auto &line : c.lines)
            out += rig.send(line + "\r");
        // An arc with more segments than the planner has room for is answered only as the clock
        // moves, so this output has to be added before the oks are counted.
        out += rig.at(1000.0);
        EXPECT_EQ(count(out, "ok\r\n"), static_cast<int>(c.lines.size())) << out;
        const std::string status = rig.status();
        // A case that ends in ">" also checks that no further field follows, for example that WCO
        // is absent after G92.1.
        EXPECT_NE(status.find(c.expected), std::string::npos) << status;
    }
}

TEST(MachineModel, AcknowledgesALineWhenItsBlockIsPlanned)
{
    MachineOptions o = instant();
    o.plannerBlocks = 4;
    Rig rig(o);
    std::string lines;
    for (int i = 1; i <= 6; ++i)
        lines += "G1 X" + std::to_string(i) + " F60\r"; // 1 mm each: one second per block
    // Each line is 10 bytes with its carriage return. Four blocks fill the planner and earn their
    // ok at once; lines five and six stay unread, 20 bytes in all.
    EXPECT_EQ(count(rig.send(lines), "ok"), 4);
    EXPECT_EQ(rig.m.plannerFree(), 0u);
    // The fifth line waits for the planner and still occupies the receive buffer, as does the sixth.
    EXPECT_EQ(rig.m.rxFree(), 128u - 20u);
    // Each block that ends frees one place: the end of the first at 1 s lets the fifth line in,
    // the end of the second at 2 s the sixth. Nothing is left to answer after that, though motion
    // goes on until 6 s.
    EXPECT_EQ(rig.at(0.999), "");
    EXPECT_EQ(rig.at(1.001), "ok\r\n");
    EXPECT_EQ(rig.at(2.001), "ok\r\n");
    EXPECT_EQ(rig.m.rxFree(), 128u);
    EXPECT_EQ(rig.at(6.001), "");
    EXPECT_EQ(rig.m.plannerFree(), 4u);
    EXPECT_EQ(rig.accepted().size(), 6u);
}

// Ten lines of 11 bytes meet a planner of one block and a buffer of 32 bytes, so 110 - 43 = 67
// bytes are lost. The dropped bytes bring no error to the sender; only the counter shows them.
TEST(MachineModel, FullReceiveBufferDropsAndCountsBytes)
{
    MachineOptions o = instant();
    o.rxBufferSize = 32;
    o.plannerBlocks = 1;
    Rig rig(o);
    std::string lines;
    for (int i = 100; i < 110; ++i)
        lines += "G1 X" + std::to_string(i) + " F1\r"; // 11 bytes each
    EXPECT_EQ(rig.send(lines), "ok\r\n");
    // Line 1 is planned, line 2 waits holding 11 bytes, 21 more bytes fit.
    EXPECT_EQ(rig.m.droppedBytes(), 110u - 11u - 11u - 21u);
    EXPECT_EQ(rig.m.rxFree(), 0u);

    // Real-time commands still get through.
    EXPECT_TRUE(rig.status().starts_with("<Run|"));

    // The first move is 100 mm long, so it ends after 100 minutes.
    EXPECT_EQ(rig.at(6000.001), "ok\r\n");
    // The 21 bytes that fitted are the third line and the fourth without its carriage return. The
    // third still waits for the planner, which the second move occupies, so it is not accepted
    // yet.
    EXPECT_EQ(rig.accepted(), (std::vector<std::string>{"G1 X100 F1", "G1 X101 F1"}));

    // The second move is still running: the reset locks the machine.
    EXPECT_EQ(rig.send("\x18"), "ALARM:3\r\n" + kBanner + "[MSG:'$H'|'$X' to unlock]\r\n");
    // The reset empties the receive buffer too, so the waiting lines are gone and the next bytes
    // start a new line.
    EXPECT_EQ(rig.m.rxFree(), 32u);
    EXPECT_EQ(rig.send("$X\rG0 X1\r"), "[MSG:Caution: Unlocked]\r\nok\r\nok\r\n");
}

// A newline right after a carriage return belongs to the same line ending, but a carriage return
// after a newline ends a second, blank line. Blank lines are answered with ok as well, so a sender
// that counts answers must count them.
TEST(MachineModel, LineEndings)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"G0X1\r", 1}, {"G0X1\n", 1}, {"G0X1\r\n", 1}, {"G0X1\n\r", 2}, {"G0X1\r\r", 2}, {"G0X1\r\n\r\n", 2},
    };
    for (const auto &[bytes, oks] : cases) {
        Rig rig;
        const std::string out = rig.send(bytes);
        EXPECT_EQ(count(out, "ok\r\n"), oks) << testing::PrintToString(bytes);
    }
}

// The question mark is answered at once, ahead of the ok of the line around it, and is missing
// from the accepted text. The three bytes in the second comment all lie above 0x7f, which leaves
// just the brackets.
TEST(MachineModel, RealTimeBytesActInsideALineAndNeverReachIt)
{
    Rig rig;
    EXPECT_EQ(rig.send("G0 X1 (why?)\r"), "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\nok\r\n");
    // Bytes above 0x7f are GRBL's extended real-time commands, so UTF-8 text is eaten too.
    EXPECT_EQ(rig.send("(\xe5\x8d\xb0)\r"), "ok\r\n");
    EXPECT_EQ(rig.accepted(), (std::vector<std::string>{"G0 X1 (why)", "()"}));
}

// A fresh rig for each case keeps modal state apart: G1 X5 gives error:22 only as long as no
// earlier line has set a feed. The arc with R1 fails because its end is 7.07 mm away, more than
// the 2 mm diameter can span. The long numbers sit on both sides of the limit: 3 + 76 = 79
// characters pass, 80 do not.
TEST(MachineModel, ErrorCodes)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"G99", "error:20"},
        {"M99", "error:20"},
        {"A5", "error:20"},
        {"G1.5 X1", "error:23"},
        {"G17 G18", "error:21"},
        {"G0 X1 X2", "error:25"},
        {"G1 X5", "error:22"}, // no feed rate yet
        {"G0 X", "error:2"},
        {"G0 X1..5", "error:1"},
        {"F-5", "error:4"},
        {"G4", "error:28"},
        {"G2 X5 Y5 R1 F100", "error:33"},
        {"G0X" + std::string(76, '1'), "ok"}, // 79 significant characters fit the line buffer
        {"G0X" + std::string(77, '1'), "error:11"},
        {"G0 X1 (" + std::string(200, 'c') + ")", "ok"}, // comments do not count
        {"$100=abc", "error:2"},
        {"$999=1", "error:3"},
        {"$Q", "error:3"},
        {"$$$", "error:3"},
    };
    for (const auto &[line, answer] : cases) {
        Rig rig;
        EXPECT_EQ(rig.send(line + "\r"), answer + "\r\n") << line;
        const bool accepted = answer == "ok";
        // A refused line must leave no record, or the log would show commands that the machine
        // never carried out.
        EXPECT_EQ(rig.accepted().size(), accepted ? 1u : 0u) << line;
    }
}

// The hold comes at 5 mm, halfway through a 1 s move. The 4.5 s spent in it do not count towards
// the motion, so after the resume at 5.0 the other 5 mm take 0.5 s and end at 5.5. While held
// there is no next event, since no passing of time ends a hold.
TEST(MachineModel, FeedHoldFreezesMotionUntilCycleStart)
{
    Rig rig;
    rig.send("G1 X10 F600\r");
    rig.at(0.5);
    rig.send("!");
    EXPECT_TRUE(rig.status().starts_with("<Hold:0|MPos:5.000,0.000,0.000|FS:0,"));
    EXPECT_FALSE(rig.m.nextEvent().has_value());
    rig.at(5.0);
    EXPECT_TRUE(rig.status().starts_with("<Hold:0|MPos:5.000,"));
    rig.send("~");
    EXPECT_TRUE(rig.status().starts_with("<Run|MPos:5.000,0.000,0.000|FS:600,"));
    rig.at(5.499);
    EXPECT_TRUE(rig.status().starts_with("<Run|"));
    rig.at(5.501);
    EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:10.000,"));
    EXPECT_FALSE(rig.m.nextEvent().has_value());
}

TEST(MachineModel, SoftResetStopsMotionAndDiscardsUnreadInput)
{
    // A reset during motion loses the position: the machine locks, with or without homing.
    for (const bool homing : {false, true}) {
        SCOPED_TRACE(homing ? "with homing" : "without homing");
        MachineOptions o = instant();
        o.homing = homing;
        Rig rig(o);
        if (homing)
            rig.send("$X\r");
        // The second line has no ending yet, so it is still unread input when the reset arrives.
        rig.send("G1 X10 F600\rG1 X20");
        rig.at(0.5);
        EXPECT_EQ(rig.send("\x18"), "ALARM:3\r\n" + kBanner + "[MSG:'$H'|'$X' to unlock]\r\n");
        EXPECT_TRUE(rig.status().starts_with("<Alarm|MPos:5.000,"));
        EXPECT_EQ(rig.send("\r"), "ok\r\n"); // the half line before the reset is gone
        EXPECT_EQ(rig.send("G0 X6\r"), "error:9\r\n");
        EXPECT_EQ(rig.send("$X\r"), "[MSG:Caution: Unlocked]\r\nok\r\n");
        // The parser continues from where the machine stopped.
        EXPECT_EQ(rig.send("G1 X6 F600\r"), "ok\r\n");
        rig.at(0.601);
        EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:6.000,"));
        // The empty entry is the lone carriage return sent after the reset. G0 X6 is missing
        // because it was refused with error:9, and with homing the log starts with the first
        // unlock.
        const std::vector<std::string> expected =
            homing ? std::vector<std::string>{"$X", "G1 X10 F600", "", "$X", "G1 X6 F600"}
                   : std::vector<std::string>{"G1 X10 F600", "", "$X", "G1 X6 F600"};
        EXPECT_EQ(rig.accepted(), expected);
    }
}

// The spindle line is answered only when the move before it has ended, and the line behind it
// waits as well, so both oks arrive together after 1 s. Until then the report shows spindle speed
// 0. M5 waits for the way back in the same manner, which is why it gets no answer at first.
TEST(MachineModel, SpindleChangeWaitsForQueuedMotion)
{
    Rig rig;
    EXPECT_EQ(rig.send("G1 X10 F600\rM3 S1000\rG1 X0\r"), "ok\r\n");
    rig.at(0.5);
    EXPECT_NE(rig.status().find("|FS:600,0>"), std::string::npos);
    EXPECT_EQ(rig.at(1.001), "ok\r\nok\r\n");
    EXPECT_NE(rig.status().find("|FS:600,1000>"), std::string::npos);
    EXPECT_EQ(rig.send("M5\r"), "");
    rig.at(2.002);
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
}

// The move ends at 1.0 s and the dwell at 1.5 s. At 1.4 s there is still no answer although the
// axes stand still, because the ok of G4 comes at the end of the dwell and G0 X0 waits behind it.
TEST(MachineModel, DwellHoldsBackTheNextLine)
{
    Rig rig;
    EXPECT_EQ(rig.send("G1 X10 F600\rG4 P0.5\rG0 X0\r"), "ok\r\n");
    EXPECT_EQ(rig.at(1.4), "");
    EXPECT_EQ(rig.at(1.501), "ok\r\nok\r\n");
}

TEST(MachineModel, ProgramPauseAndEnd)
{
    Rig rig;
    EXPECT_EQ(rig.send("G1 X10 F600\rM0\rG0 X0\r"), "ok\r\n");
    // M0 holds once the moves before it have run, and is answered when resumed.
    EXPECT_EQ(rig.at(1.001), "");
    EXPECT_TRUE(rig.status().starts_with("<Hold:0|MPos:10.000,"));
    EXPECT_EQ(rig.at(30.0), "");
    EXPECT_EQ(rig.send("~"), "ok\r\nok\r\n");
    EXPECT_TRUE(rig.status().starts_with("<Run|"));
    // The rapid back is 10 mm at 1000 mm/min, 0.6 s from the resume at 30 s, so M3 and M30 are
    // both unanswered here and both done by 31 s. M30 puts its message before its own ok and also
    // stops the spindle that M3 has just started.
    EXPECT_EQ(rig.send("M3 S500\rM30\r"), "");
    EXPECT_EQ(rig.at(31.0), "ok\r\n[MSG:Pgm End]\r\nok\r\n");
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
}

TEST(MachineModel, ArcOccupiesManyPlannerBlocks)
{
    Rig rig;
    // A 10 mm circle at the default arc tolerance is 111 segments, far more than the planner holds.
    EXPECT_EQ(rig.send("G2 X0 Y0 I5 J0 F600\r"), "");
    EXPECT_EQ(rig.m.plannerFree(), 0u);
    // Both start at -1, so an ok or an idle state that never comes fails the comparisons below.
    // The loop covers 4 s in steps of 0.01 s, enough for an arc of 3.14 s.
    double okAt = -1;
    double idleAt = -1;
    for (int step = 1; step <= 400 && idleAt < 0; ++step) {
        const double t = step * 0.01;
        // at() drains the output, so the ok can turn up in one step only.
        if (rig.at(t) == "ok\r\n")
            okAt = t;
        if (rig.m.state() == Machine::State::Idle)
            idleAt = t;
    }
    // Full circle: 31.4 mm at 600 mm/min. The ok comes once only 15 segments are left.
    EXPECT_NEAR(idleAt, 3.14, 0.011);
    // The line is answered when its last segment enters the planner, that is after 111 - 15 = 96
    // segments have run: about 2.72 s.
    EXPECT_NEAR(okAt, 3.14 * (111 - 15) / 111.0, 0.02);
    EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:0.000,0.000,0.000|"));
}

TEST(MachineModel, Homing)
{
    Rig rig;
    EXPECT_EQ(rig.send("$H\r"), "error:5\r\n"); // homing is off by default ($22=0)
    EXPECT_EQ(rig.send("$22=1\r"), "ok\r\n");
    EXPECT_EQ(rig.send("G0 X10\r"), "ok\r\n");
    EXPECT_EQ(rig.send("$H\r"), "error:8\r\n"); // still moving
    rig.at(1.0);
    // Sent at 1.0 s, when the 0.6 s rapid has ended. The cycle takes 2 s here, so it is halfway,
    // at X5, at 2.0 s and answers at 3.0 s.
    EXPECT_EQ(rig.send("$H\r"), "");
    rig.at(2.0);
    EXPECT_TRUE(rig.status().starts_with("<Home|MPos:5.000,"));
    EXPECT_EQ(rig.at(3.001), "ok\r\n");
    EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:0.000,0.000,0.000|"));

    // Both lines arrive in one read, yet the setting already applies to the $H that follows it.
    EXPECT_EQ(rig.send("$22=0\r$H\r"), "ok\r\nerror:5\r\n");
}

// With homing enabled the machine starts in alarm and refuses motion with error:9, while settings
// can still be read. A finished homing cycle unlocks it without $X.
TEST(MachineModel, AlarmsOptionStartsLockedUntilHomed)
{
    MachineOptions o = instant();
    o.homing = true;
    Rig rig(o);
    EXPECT_EQ(rig.greeting, kBanner + "[MSG:'$H'|'$X' to unlock]\r\n");
    EXPECT_TRUE(rig.status().starts_with("<Alarm|"));
    EXPECT_EQ(rig.send("G0 X1\r"), "error:9\r\n");
    EXPECT_EQ(rig.send("$$\r").substr(0, 7), "$0=10\r\n");
    EXPECT_EQ(rig.send("$H\r"), "");
    EXPECT_EQ(rig.at(2.001), "ok\r\n");
    EXPECT_EQ(rig.send("G0 X1\r"), "ok\r\n");
}

// Both bytes end a jog in Idle; for a jog the feed hold leaves no Hold state behind to resume
// from. Other motion lines are refused with error:9 as long as the jog runs.
TEST(MachineModel, JogRunsUntilCancelled)
{
    for (const char cancel : {'\x85', '!'}) {
        // Goes through unsigned char because '\x85' is negative where char is signed: the trace
        // then says 133 and not -123.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(cancel)));
        Rig rig;
        EXPECT_EQ(rig.send("$J=G91 X10 F600\r"), "ok\r\n");
        EXPECT_TRUE(rig.status().starts_with("<Jog|MPos:0.000,"));
        EXPECT_EQ(rig.send("G0 X1\r"), "error:9\r\n");
        rig.at(0.5);
        rig.send(std::string(1, cancel));
        EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:5.000,"));
        // The jog's G91 did not stick, and the parser knows where the jog stopped.
        EXPECT_EQ(rig.send("G1 X6 F600\r"), "ok\r\n");
        rig.at(0.601);
        EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:6.000,"));
    }
}

// With $10=3 the report gains the free planner blocks and receive bytes. With $10=0 it gives the
// work position instead: the machine stands at 0 and the G54 origin is at 1, so X reads -1. During
// a move $$ is refused with error:8.
TEST(MachineModel, SettingsCanBeChangedAndShapeTheStatusReport)
{
    Rig rig;
    EXPECT_EQ(rig.send("$100=400\r$10=3\r"), "ok\r\nok\r\n");
    EXPECT_NE(rig.send("$$\r").find("\r\n$100=400.000\r\n"), std::string::npos);
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|Bf:15,128|FS:0,0>\r\n");
    EXPECT_EQ(rig.send("$10=0\rG10 L2 P1 X1\r"), "ok\r\nok\r\n");
    EXPECT_EQ(rig.status(), "<Idle|WPos:-1.000,0.000,0.000|FS:0,0|WCO:1.000,0.000,0.000>\r\n");
    rig.send("G1 X10 F60\r");
    EXPECT_EQ(rig.send("$$\r"), "error:8\r\n");
}

// Lines are still parsed and faulty ones still get their error, but the position does not change.
// Leaving the mode restarts the controller, so a banner follows the ok.
TEST(MachineModel, CheckModeParsesWithoutMoving)
{
    Rig rig;
    EXPECT_EQ(rig.send("$C\r"), "[MSG:Enabled]\r\nok\r\n");
    EXPECT_EQ(rig.send("G0 X10\rG99\r"), "ok\r\nerror:20\r\n");
    EXPECT_TRUE(rig.status().starts_with("<Check|MPos:0.000,"));
    EXPECT_EQ(rig.send("$C\r"), "[MSG:Disabled]\r\nok\r\n" + kBanner);
    EXPECT_TRUE(rig.status().starts_with("<Idle|"));
}

// The event is an absolute time, 10 mm at 10 mm/s giving 1.0. Advancing exactly to it must already
// be enough to reach Idle, which idleTime() below builds on.
TEST(MachineModel, ReportsAnEventOnlyWhileSomethingIsScheduled)
{
    Rig rig;
    EXPECT_FALSE(rig.m.nextEvent().has_value());
    rig.send("G1 X10 F600\r");
    ASSERT_TRUE(rig.m.nextEvent().has_value());
    EXPECT_NEAR(*rig.m.nextEvent(), 1.0, 1e-9);
    rig.at(*rig.m.nextEvent());
    EXPECT_EQ(rig.m.state(), Machine::State::Idle);
    EXPECT_FALSE(rig.m.nextEvent().has_value());
}

// The firmware's defaults: $110-$112 500 mm/min, $120-$122 10 mm/s², $11 0.010 mm.
double idleTime(Rig &rig, double limit = 100.0)
{
    // Jumps from event to event, so the time returned is the computed end of the motion and not a
    // multiple of some step. Without an event it goes on by 1 ms. The limit ends the loop for a
    // machine that never becomes idle, and the caller's comparison then fails.
    while (rig.m.state() != Machine::State::Idle && rig.t < limit)
        rig.at(rig.m.nextEvent().value_or(rig.t + 0.001));
    return rig.t;
}

TEST(MachineModelWithAcceleration, SingleMovesFollowTheTrapezoid)
{
    struct Case
    {
        std::string line;
        double seconds;
    };
    // The last two cases run at 500 mm/min, or 8.333 mm/s. Each ramp takes 0.833 s and covers
    // 3.472 mm, the remaining 93.056 mm take 11.167 s, and together that is 12.833 s. The 1 mm
    // move peaks at 3.162 mm/s and needs 0.632 s.
    const std::vector<Case> cases = {
        // 1 mm at 10 mm/s never reaches its feed: up to sqrt(a·L) and down again.
        {"G1 X1 F600", 2.0 * std::sqrt(10.0 * 1.0) / 10.0},
        // 100 mm at 5 mm/s: 0.5 s up, 0.5 s down, 97.5 mm at the feed.
        {"G1 X100 F300", 0.5 + 0.5 + 97.5 / 5.0},
        // A feed above the axis rate runs at $110.
        {"G1 X100 F2000", 12.833333333333334},
        {"G0 X100", 12.833333333333334},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig(MachineOptions{});
        rig.send(c.line + "\r");
        EXPECT_NEAR(idleTime(rig), c.seconds, 1e-6);
    }
}

TEST(MachineModelWithAcceleration, ACornerIsTakenAtTheJunctionSpeed)
{
    // Two 10 mm moves at 5 mm/s with a right angle between them. With $11 = 0.010 the
    // corner is passed at sqrt(a·δ·sin(θ/2)/(1−sin(θ/2))) = 0.584 mm/s (a = 10/sin 45° along
    // the corner); with $11 = 0 the machine stops there, taking 2.5 s per move.
    const std::vector<std::pair<std::string, double>> cases = {{"$11=0.010", 4.8899658828708565}, {"$11=0", 5.0}};
    for (const auto &[setting, seconds] : cases) {
        SCOPED_TRACE(setting);
        Rig rig(MachineOptions{});
        EXPECT_EQ(rig.send(setting + "\rG1 X10 F300\rG1 Y10\r"), "ok\r\nok\r\nok\r\n");
        // For the rounded corner each move has 0.5 s of ramp up or down to rest, about 0.442 s of
        // ramp between 5 and 0.584 mm/s and about 1.503 s at the feed. That makes 2.445 s, and
        // 4.890 s for both.
        EXPECT_NEAR(idleTime(rig), seconds, 1e-6);
        EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:10.000,10.000,0.000|"));
    }
}

TEST(MachineModelWithAcceleration, StatusReportsTheSpeedAndPositionOnTheWay)
{
    Rig rig(MachineOptions{});
    rig.send("G1 X100 F300\r");
    rig.at(0.3); // accelerating: 3 mm/s, 0.45 mm
    EXPECT_EQ(rig.status(), "<Run|MPos:0.450,0.000,0.000|FS:180,0>\r\n");
    // The ramp covers 1.25 mm in the first 0.5 s, and 9.5 s at 5 mm/s add 47.5 mm, which gives
    // 48.75.
    rig.at(10.0);
    EXPECT_EQ(rig.status(), "<Run|MPos:48.750,0.000,0.000|FS:300,0>\r\n");
}

// A $X with nothing to unlock gets a plain ok without the caution message, and each form of $RST
// ends in a restart with its banner. The status request at the end checks that the machine still
// reports after every input, the twenty digit target included.
TEST(MachineModelWithAcceleration, FirmwareAnswers)
{
    struct Case
    {
        std::string input;
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"M7\r", "error:20\r\n"}, // mist coolant is not in the default build
        {"M8\rM9\r", "ok\r\nok\r\n"},
        {"$H\r", "error:5\r\n"}, // homing disabled
        {"$X\r", "ok\r\n"},      // nothing to unlock
        {"$RST=$\r", "[MSG:Restoring defaults]\r\nok\r\n" + kBanner},
        {"$RST=#\r", "[MSG:Restoring defaults]\r\nok\r\n" + kBanner},
        {"$RST=*\r", "[MSG:Restoring defaults]\r\nok\r\n" + kBanner},
        {"$I\r", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"},
        // Twenty digits are a number like any other.
        {"G0 X12345678901234567890\r", "ok\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        Rig rig(MachineOptions{});
        EXPECT_EQ(rig.send(c.input), c.answer);
        EXPECT_TRUE(rig.status().starts_with("<"));
    }
}

// What counts is whether motion is left, not whether the axes are moving: a held move still locks
// the machine on reset. The 1 mm move has ended long before 5 s, so the same byte brings only the
// banner there.
TEST(MachineModelWithAcceleration, ResetWhileHeldWithMovesLeftLocksButNotWhileIdle)
{
    Rig held(MachineOptions{});
    held.send("G1 X10 F600\r");
    held.at(0.5);
    held.send("!");
    EXPECT_EQ(held.send("\x18"), "ALARM:3\r\n" + kBanner + "[MSG:'$H'|'$X' to unlock]\r\n");

    Rig idle(MachineOptions{});
    idle.send("G1 X1 F600\r");
    idle.at(5.0);
    EXPECT_EQ(idle.send("\x18"), kBanner);
    EXPECT_TRUE(idle.status().starts_with("<Idle|"));
}

// The option lists the pins as HZPX and the report as PXZH, so the order comes from the firmware's
// format and not from the option.
TEST(MachineModelWithAcceleration, ActivePinsAreReportedInTheFirmwaresOrder)
{
    MachineOptions o;
    o.pins = "HZPX";
    Rig rig(o);
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0|Pn:PXZH>\r\n");
}

} // namespace

TEST(MachineModel, ProbesAgainstThePlate)
{
    struct Case
    {
        const char *name;
        std::optional<double> plateZ;
        std::vector<std::string> lines;
        std::string answers;    // of the last line
        std::string finalState; // start of the status report afterwards
        std::string prb;        // the probe line of "$#" (its last successful or failed probe)
    };
    // In the first case the target is Z-9, from Z1 down by 10, and the plate at -3.25 stops the
    // probe on the way. In the slanted case the plate lies at half the depth, so X has also come
    // half way, to 2. A probe without contact reports the end of its travel with a 0, and G38.3
    // does so without an alarm.
    const std::vector<Case> cases = {
        {"contact",
         -3.25,
         {"G0 Z1", "G91 G38.2 Z-10 F100"},
         "[PRB:0.000,0.000,-3.250:1]\r\nok\r\n",
         "<Idle|MPos:0.000,0.000,-3.250|FS:0,0|Pn:P>",
         "[PRB:0.000,0.000,-3.250:1]"},
        {"no contact",
         -30.0,
         {"G91 G38.2 Z-10 F100"},
         "ALARM:5\r\n[PRB:0.000,0.000,-10.000:0]\r\nok\r\n",
         "<Alarm|MPos:0.000,0.000,-10.000",
         "[PRB:0.000,0.000,-10.000:0]"},
        {"no plate",
         std::nullopt,
         {"G38.2 Z-2 F100"},
         "ALARM:5\r\n[PRB:0.000,0.000,-2.000:0]\r\nok\r\n",
         "<Alarm|MPos:0.000,0.000,-2.000",
         "[PRB:0.000,0.000,-2.000:0]"},
        {"no contact, no error",
         -30.0,
         {"G38.3 Z-10 F100"},
         "[PRB:0.000,0.000,-10.000:0]\r\nok\r\n",
         "<Idle|MPos:0.000,0.000,-10.000",
         "[PRB:0.000,0.000,-10.000:0]"},
        {"already touching",
         0.0,
         {"G38.2 Z-5 F100"},
         "ALARM:4\r\nok\r\n",
         "<Alarm|MPos:0.000,0.000,0.000",
         "[PRB:0.000,0.000,0.000:0]"},
        {"slanted",
         -2.0,
         {"G38.2 X4 Z-4 F100"},
         "[PRB:2.000,0.000,-2.000:1]\r\nok\r\n",
         "<Idle|MPos:2.000,0.000,-2.000",
         "[PRB:2.000,0.000,-2.000:1]"},
        {"no feed", -2.0, {"G38.2 Z-4"}, "error:22\r\n", "<Idle|MPos:0.000,0.000,0.000", "[PRB:0.000,0.000,0.000:0]"},
        {"no target",
         -2.0,
         {"G38.2 Z0 F100"},
         "error:33\r\n",
         "<Idle|MPos:0.000,0.000,0.000",
         "[PRB:0.000,0.000,0.000:0]"},
        {"away", -2.0, {"G38.4 Z-4 F100"}, "error:20\r\n", "<Idle|MPos:0.000,0.000,0.000", "[PRB:0.000,0.000,0.000:0]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MachineOptions options = withSpeed(1000);
        options.plateZ = c.plateZ;
        Rig rig(options);
        std::string out;
        for (const auto &line : c.lines) {
            // Assigned, not appended: only the answers to the last line are compared, and the
            // lines before it just set up the position.
            out = rig.send(line + "\r");
            out += rig.at(rig.t + 100.0);
        }
        EXPECT_EQ(out, c.answers);
        EXPECT_TRUE(rig.status().starts_with(c.finalState)) << rig.status();
        EXPECT_NE(rig.send("$#\r").find(c.prb), std::string::npos);
    }
}

// The first probe ends at -3, short of the plate at -4, and locks the machine. After the unlock
// the second one touches at -4. G10 L20 with Z1.5 declares that point to be 1.5, which puts the
// work origin at -4 - 1.5 = -5.5.
TEST(MachineModel, AProbeAlarmLocksUntilUnlockedAndTheZeroIsSetFromTheContact)
{
    MachineOptions options = withSpeed(1000);
    options.plateZ = -4.0;
    Rig rig(options);
    rig.send("G38.2 Z-3 F100\r");
    rig.at(100);
    EXPECT_EQ(rig.send("G0 Z0\r"), "error:9\r\n");
    EXPECT_EQ(rig.send("$X\r"), "[MSG:Caution: Unlocked]\r\nok\r\n");
    rig.send("G38.2 Z-10 F100\r");
    rig.at(200);
    // Zero at a 1.5 mm plate: the blank's surface is 1.5 below the contact.
    EXPECT_EQ(rig.send("G10 L20 P1 Z1.5\r"), "ok\r\n");
    EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:0.000,0.000,-4.000|FS:0,0|Pn:P|WCO:0.000,0.000,-5.500>"))
        << rig.status();
}

// A host that remembers the last offset would keep 3 if the field simply vanished, so the report
// after G92.1 names the zeros once. The one after that leaves the field out again.
TEST(MachineModel, AWorkOffsetBackToZeroIsReportedOnce)
{
    Rig rig;
    rig.send("G0 X3\rG92 X0\r");
    rig.at(10);
    EXPECT_NE(rig.status().find("|WCO:3.000,0.000,0.000>"), std::string::npos);
    rig.send("G92.1\r");
    EXPECT_NE(rig.status().find("|WCO:0.000,0.000,0.000>"), std::string::npos);
    EXPECT_EQ(rig.status().find("WCO"), std::string::npos);
}

namespace {

// The real-time override bytes: how long a move takes, what the status report says, and the
// reset that brings every override back to 100 %.
TEST(MachineModel, OverridesScaleTheMotionAndAreReported)
{
    struct Case
    {
        std::string line;
        std::string bytes;
        double seconds;
        std::string ov;
    };
    // Five steps of -10 give 50 %, so 10 mm at 5 mm/s take 2 s. Eleven steps of +10 would be 210
    // and stop at 200. The rapid at 25 % runs at 250 mm/min and needs 2.4 s.
    const std::vector<Case> cases = {
        {"G1 X10 F600", "\x90\x92\x92\x92\x92\x92", 2.0, "|Ov:50,100,100"},                      // 100 - 5 x 10
        {"G1 X10 F600", "\x91\x91\x91\x91\x91\x91\x91\x91\x91\x91\x91", 0.5, "|Ov:200,100,100"}, // capped at 200
        {"G1 X10 F600", "\x94\x94\x94\x94\x94\x93", 1.0 / 0.96, "|Ov:96,100,100"},
        {"G1 X10 F600", "\x96", 1.0, "|Ov:100,50,100"},            // a feed move ignores the rapid override
        {"G0 X10", "\x97", 2.4, "|Ov:100,25,100"},                 // 1000 mm/min at 25 %
        {"G0 X10", "\x92\x92\x92\x92\x92", 0.6, "|Ov:50,100,100"}, // a rapid ignores the feed override
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line + " " + c.ov);
        Rig rig;
        for (const char byte : c.bytes) // one read each, as a paced sender writes them
            EXPECT_EQ(rig.send(std::string(1, byte)), "");
        EXPECT_EQ(rig.send(c.line + "\r"), "ok\r\n");
        rig.at(c.seconds * (1 - 1e-6));
        // Kept in a string because the override field is not in every report: a second request
        // could come back without it.
        const std::string running = rig.status();
        EXPECT_TRUE(running.starts_with("<Run|")) << running;
        EXPECT_NE(running.find(c.ov + ">"), std::string::npos) << running;
        rig.at(c.seconds * (1 + 1e-6));
        EXPECT_TRUE(rig.status().starts_with("<Idle|"));
    }
}

// The change applies from the moment it arrives. Half the way is done at 0.5 s; at 5 mm/s the
// machine is at 7.5 mm after another 0.5 s and reaches 10 mm at 1.5 s, not at 1.0.
TEST(MachineModel, AFeedOverrideDuringAMoveChangesTheRestOfIt)
{
    Rig rig;
    EXPECT_EQ(rig.send("G1 X10 F600\r"), "ok\r\n"); // 1 s at 100 %
    rig.at(0.5);
    for (int i = 0; i < 5; ++i)
        rig.send("\x92"); // the other 5 mm at 300 mm/min: 1 s more
    rig.at(1.0);
    EXPECT_TRUE(rig.status().starts_with("<Run|MPos:7.500,0.000,0.000|FS:300,0|Ov:50,100,100>"));
    rig.at(1.5 * (1 - 1e-6));
    EXPECT_TRUE(rig.status().starts_with("<Run|"));
    rig.at(1.5 * (1 + 1e-6));
    EXPECT_TRUE(rig.status().starts_with("<Idle|MPos:10.000"));
}

// The three bytes bring the override to 79 %, so S1000 is reported as 790. The reset stops the
// spindle and returns all three values to 100, which one report still mentions before the field
// disappears.
TEST(MachineModel, ASpindleOverrideScalesTheReportedSpeedAndAResetEndsEveryOverride)
{
    Rig rig;
    rig.send("M3 S1000\r");
    for (const char *byte : {"\x9B", "\x9B", "\x9D"}) // 100 - 10 - 10 - 1
        rig.send(byte);
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,790|Ov:100,100,79>\r\n");
    rig.send("\x18");
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0|Ov:100,100,100>\r\n"); // once more
    EXPECT_EQ(rig.status(), "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
}

TEST(MachineModel, OverrideCommandsInOneReadCountOncePerKind)
{
    // The firmware keeps one flag per override command until its main loop comes round.
    const struct
    {
        std::string bytes;
        std::string ov;
    } cases[] = {
        {"\x92\x92\x92\x92\x92", "|Ov:90,100,100>"},
        {"\x90\x92\x94", "|Ov:89,100,100>"},
        {"\x91\x92", "|Ov:100,100,100>"},
        {"\x95\x96\x97", "|Ov:100,25,100>"},
    };
    // Within one read, five bytes of -10 count as a single step and give 90. Different kinds still
    // add up: the reset, -10 and -1 give 89, and +10 with -10 gives 100. A sender that wants
    // several steps has to spread them over several reads, as the tests above do.
    for (const auto &c : cases) {
        Rig rig;
        rig.send(c.bytes);
        const std::string status = rig.status();
        EXPECT_NE(status.find(c.ov), std::string::npos) << status;
    }
}

} // namespace
