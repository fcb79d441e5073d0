#include "nc/toolpath_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace koruvan;

TEST(ToolpathSummary, WholeProgramOfAFourByThreeBlock)
{
    const QStringList program = {"S850",
                                 "F400",
                                 "G0 Z1",
                                 "M3",
                                 "(1honbori-1)",
                                 "G00 X3.175 Y1.175",
                                 "G01 Z-0.65 F250",
                                 "G01 X3.175 Y1.175",
                                 "G01 X3.125 Y1.175",
                                 "G01 X3.175 Y1.175",
                                 "G00 Z1.0 F1000",
                                 "(3rinkaku-1)",
                                 "G00 X3.225 Y1.225",
                                 "G01 Z-0.25 F150",
                                 "G01 X3.225 Y1.225",
                                 "G01 X3.075 Y1.225",
                                 "G01 X3.075 Y1.125",
                                 "G01 X3.225 Y1.125",
                                 "G01 X3.225 Y1.225",
                                 "G00 Z1.0 F1000",
                                 "G0 Z1",
                                 "G0 X0Y0",
                                 "M5"};
    const ToolpathSummary s = summarizeToolpath(program);
    EXPECT_EQ(s.traces, 2);
    EXPECT_EQ(s.plunges, 2);
    const double mainCut = 1.65 + 0.05 + 0.05, outlineCut = 1.25 + 0.15 + 0.1 + 0.15 + 0.1;
    EXPECT_NEAR(s.cuttingMm, mainCut + outlineCut, 1e-9);
    const double rapid = 1 + std::hypot(3.175, 1.175) + 1.65 + std::hypot(0.05, 0.05) + 1.25 + std::hypot(3.225, 1.225);
    EXPECT_NEAR(s.rapidMm, rapid, 1e-9);
    // Never faster than every move at its feed (rapids at their axis-limited rate, at most
    // 500 / sin 45° mm/min), and the plunges' accelerations make it slower than that.
    EXPECT_GT(s.seconds, 60 * (rapid / (500 * std::sqrt(2.0)) + mainCut / 250 + outlineCut / 150));
    ASSERT_EQ(s.answeredAt.size(), static_cast<std::size_t>(program.size()));
    EXPECT_TRUE(std::is_sorted(s.answeredAt.begin(), s.answeredAt.end()));
    EXPECT_DOUBLE_EQ(s.answeredAt.back(), s.seconds); // "M5" waits for every move
}

TEST(ToolpathSummary, SetUpProgramAndOddLines)
{
    // G92 declares a position without moving; "$" lines and comments are not moves; words
    // may follow each other without spaces.
    const ToolpathSummary s = summarizeToolpath({"$H", "G92 X-20.0 Y-20.0 Z2.0", "G0X0Y0", "G0Z0", "", "(note) M5"});
    EXPECT_EQ(s.traces, 0);
    EXPECT_EQ(s.plunges, 0);
    EXPECT_DOUBLE_EQ(s.cuttingMm, 0);
    EXPECT_NEAR(s.rapidMm, std::hypot(20, 20) + 2, 1e-9);
    // Rapids run at the axes' rates with GRBL's defaults: 28.3 mm diagonally, then 2 mm down
    // through a right-angled corner.
    EXPECT_NEAR(s.seconds, 4.032845463432386, 1e-9);
}

TEST(ToolpathSummary, BrokenTraceCountsNoPlunge)
{
    // A pass that ended at its first trace leaves a marker and a rapid move only.
    const ToolpathSummary s =
        summarizeToolpath({"S850", "F400", "G0 Z1", "M3", "(3rinkaku-1)", "G00 X3 Y4", "G0 Z1", "G0 X0Y0", "M5"});
    EXPECT_EQ(s.traces, 1);
    EXPECT_EQ(s.plunges, 0);
    EXPECT_NEAR(s.rapidMm, 1 + 5 + 5, 1e-9);
    // 1 mm up, stopping for "M3"; 5 mm out at 625 mm/min along the diagonal and straight back,
    // stopping at the reversal; none long enough to reach its rate at 12.5 mm/s².
    EXPECT_NEAR(s.seconds, 2 * std::sqrt(0.1) + 4 * std::sqrt(62.5) / 12.5, 1e-9);
}
