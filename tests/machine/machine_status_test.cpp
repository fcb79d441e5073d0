// Status reports as values: every field GRBL 1.1 sends, both frames from whichever position
// came, and the work offset carried over from an earlier report.
#include "machine/machine_status.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

// The line carries MPos and WCO but no WPos, so the work frame has to be computed; the other
// fields are read straight from it.
TEST(StatusReport, ReadsEveryField)
{
    const auto status = parseStatusReport(
        "<Hold:0|MPos:11.500,-2.000,3.250|Bf:14,120|Ln:42|FS:400,850|WCO:1.500,-4.000,0.250|Ov:50,25,120|Pn:PZ|A:SF>\r\n");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, "Hold:0");
    EXPECT_EQ(status->kind, MachineStateKind::Hold);
    EXPECT_EQ(status->substate, 0);
    EXPECT_EQ(status->machinePosition, (AxisValues{11.5, -2, 3.25}));
    // Work is machine minus offset: 11.5 - 1.5 = 10, -2 - (-4) = 2 and 3.25 - 0.25 = 3. These
    // values are exact in binary, so == needs no tolerance.
    EXPECT_EQ(status->workPosition, (AxisValues{10, 2, 3}));
    EXPECT_EQ(status->workOffset, (AxisValues{1.5, -4, 0.25}));
    EXPECT_TRUE(status->workOffsetReported);
    EXPECT_EQ(status->plannerBlocksFree, 14);
    EXPECT_EQ(status->receiveBytesFree, 120);
    EXPECT_EQ(status->lineNumber, 42);
    EXPECT_EQ(status->feedRate, 400);
    EXPECT_EQ(status->spindleSpeed, 850);
    EXPECT_EQ(status->overrides, (OverrideValues{50, 25, 120}));
    EXPECT_EQ(status->pins, "PZ");
    EXPECT_EQ(status->accessories, "SF");
}

TEST(StatusReport, ComputesTheOtherFrameFromTheOffsetLastSeen)
{
    const AxisValues earlier{-20, -20, 1};
    struct Case
    {
        const char *report;
        std::optional<AxisValues> lastOffset;
        AxisValues machine;
        AxisValues work;
        AxisValues offset;
    };
    // With MPos -18.5 and the carried offset -20, work X is -18.5 - (-20) = 1.5; the WPos row goes
    // the other way, 1.5 + (-20) = -18.5.
    const Case cases[] = {
        // MPos with the offset of an earlier report.
        {"<Idle|MPos:-18.500,-22.000,1.000|FS:0,0>", earlier, {-18.5, -22, 1}, {1.5, -2, 0}, earlier},
        // WPos: the machine position is work + offset.
        {"<Jog|WPos:1.500,-2.000,0.000|FS:500,0>", earlier, {-18.5, -22, 1}, {1.5, -2, 0}, earlier},
        // The report's own offset replaces the earlier one.
        {"<Idle|WPos:0.000,0.000,0.000|FS:0,0|WCO:5.000,6.000,7.000>", earlier, {5, 6, 7}, {0, 0, 0}, {5, 6, 7}},
        // No offset seen yet: both frames agree.
        {"<Run|MPos:3.000,4.000,5.000|F:300>", std::nullopt, {3, 4, 5}, {3, 4, 5}, {}},
        // A build with more axes: the first three.
        {"<Idle|MPos:1.000,2.000,3.000,9.000|FS:0,0>", std::nullopt, {1, 2, 3}, {1, 2, 3}, {}},
    };
    for (const Case &c : cases) {
        const auto status = parseStatusReport(c.report, c.lastOffset);
        ASSERT_TRUE(status) << c.report;
        EXPECT_EQ(status->machinePosition, c.machine) << c.report;
        EXPECT_EQ(status->workPosition, c.work) << c.report;
        // An absent offset and one of 0,0,0 compare alike here, so the rows with {} don't tell
        // which of the two came back.
        EXPECT_EQ(status->workOffset.value_or(AxisValues{}), c.offset) << c.report;
    }
}

TEST(StatusReport, StatesAndSubstatesInJapanese)
{
    struct Case
    {
        const char *report;
        MachineStateKind kind;
        // -1 when the state has no ":n" suffix, which keeps it apart from the real substate 0 of
        // Hold:0 and Door:0.
        int substate;
        const char *text;
    };
    // A state alone is a full report, without position fields. An unfamiliar name still parses:
    // its kind is Unknown and its own text is shown, as for Tool.
    const Case cases[] = {
        {"<Idle|MPos:0,0,0>", MachineStateKind::Idle, -1, "待機"},
        {"<Run>", MachineStateKind::Run, -1, "運転中"},
        {"<Hold:0>", MachineStateKind::Hold, 0, "一時停止 (停止済み)"},
        {"<Hold:1>", MachineStateKind::Hold, 1, "一時停止 (減速中)"},
        {"<Jog>", MachineStateKind::Jog, -1, "ジョグ"},
        {"<Alarm>", MachineStateKind::Alarm, -1, "アラーム"},
        {"<Door:1>", MachineStateKind::Door, 1, "ドア (開)"},
        {"<Door:0>", MachineStateKind::Door, 0, "ドア (閉・再開可)"},
        {"<Check>", MachineStateKind::Check, -1, "チェック"},
        {"<Home>", MachineStateKind::Home, -1, "原点復帰中"},
        {"<Tool>", MachineStateKind::Unknown, -1, "Tool"},
    };
    for (const Case &c : cases) {
        const auto status = parseStatusReport(c.report);
        ASSERT_TRUE(status) << c.report;
        EXPECT_EQ(status->kind, c.kind) << c.report;
        EXPECT_EQ(status->substate, c.substate) << c.report;
        EXPECT_EQ(machineStateText(*status), QString::fromUtf8(c.text)) << c.report;
    }
}

TEST(StatusReport, RefusesWhatIsNoReportAndSkipsBrokenFields)
{
    // The line has to begin with "<": a report quoted inside a [MSG:...] line doesn't count.
    for (const char *line : {"", "ok", "<>", "<Idle", "Idle|MPos:0,0,0>", "[MSG:<Idle>]"})
        EXPECT_FALSE(parseStatusReport(line)) << line;
    // Each field fails for itself: MPos has a non-number, WCO two axes of three, Ov two values of
    // three, Ln no number, FS a feed without a speed. The state is good, so the report as a whole
    // still parses.
    const auto status = parseStatusReport("<Idle|MPos:1,x,3|WCO:1,2|Ov:100,100|Ln:abc|FS:7>");
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->machinePosition);
    EXPECT_FALSE(status->workOffset);
    EXPECT_FALSE(status->overrides);
    EXPECT_FALSE(status->lineNumber);
    EXPECT_FALSE(status->feedRate);
    // A rejected MPos doesn't count as the frame that was sent.
    EXPECT_TRUE(status->positionKind.isEmpty());
}

} // namespace
} // namespace koruvan
