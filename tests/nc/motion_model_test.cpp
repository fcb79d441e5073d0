// The motion model: trapezoidal profiles, junction speeds, look-ahead and the machine's
// settings.
#include "nc/motion_model.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace koruvan;

namespace {

// One planner over straight moves from the origin, at feed F (mm/min).
double secondsFor(const std::vector<Point3> &points, double feed, const MotionSettings &settings = {})
{
    MotionPlanner planner(settings);
    Point3 from{0, 0, 0};
    for (const Point3 &to : points) {
        planner.addMove(from, to, feed, feed <= 0);
        from = to;
    }
    return planner.totalSeconds();
}

} // namespace

TEST(MotionModel, ProfileSecondsFollowTheTrapezoidFormulas)
{
    struct Case
    {
        double length, entry, exit, nominal, acceleration, seconds;
    };
    const Case cases[] = {
        {1, 0, 0, 10, 10, 2 * std::sqrt(10.0) / 10},                          // too short: peak sqrt(a·L)
        {100, 0, 0, 5, 10, 0.5 + 0.5 + 97.5 / 5},                             // reaches 5 mm/s after 1.25 mm
        {10, 5, 5, 5, 10, 2.0},                                               // at the feed throughout
        {2, 4, 0, 10, 10, (std::sqrt(28.0) - 4) / 10 + std::sqrt(28.0) / 10}, // peak² = (2aL + v₀²)/2
    };
    for (const Case &c : cases)
        EXPECT_NEAR(MotionPlanner::profileSeconds(c.length, c.entry, c.exit, c.nominal, c.acceleration), c.seconds,
                    1e-12)
            << c.length << " mm from " << c.entry << " to " << c.exit;
}

TEST(MotionModel, SingleMovesWithGrblDefaults)
{
    EXPECT_NEAR(secondsFor({{1, 0, 0}}, 600), 2 * std::sqrt(10.0) / 10, 1e-12);
    EXPECT_NEAR(secondsFor({{100, 0, 0}}, 300), 20.5, 1e-12);
    // Above the axis rate ($110 = 500 mm/min) a feed, and every rapid, runs at the rate.
    EXPECT_NEAR(secondsFor({{100, 0, 0}}, 2000), 12.833333333333334, 1e-9);
    EXPECT_NEAR(secondsFor({{100, 0, 0}}, 0), 12.833333333333334, 1e-9);
    // A move of no length is no move.
    EXPECT_EQ(secondsFor({{0, 0, 0}}, 600), 0.0);
}

TEST(MotionModel, ACornerIsSlowedByTheJunctionDeviation)
{
    const std::vector<Point3> corner{{10, 0, 0}, {10, 10, 0}};
    // Passing the right angle at 0.584 mm/s (see the stand-in's test of the same corner).
    EXPECT_NEAR(secondsFor(corner, 300), 4.8899658828708565, 1e-9);
    MotionSettings sharp;
    sharp.junctionDeviationMm = 0;
    EXPECT_NEAR(secondsFor(corner, 300, sharp), 5.0, 1e-9);
    // Straight on there is no corner: two 10 mm moves take as long as one of 20 mm.
    EXPECT_NEAR(secondsFor({{10, 0, 0}, {20, 0, 0}}, 300), 4.5, 1e-9);
}

TEST(MotionModel, TheMachineStopsWhereItWaitsAndAtTheEndOfItsLookAhead)
{
    MotionPlanner planner;
    planner.addMove({0, 0, 0}, {10, 0, 0}, 300, false);
    planner.synchronize();
    planner.addMove({10, 0, 0}, {20, 0, 0}, 300, false);
    planner.dwell(1.5);
    EXPECT_NEAR(planner.totalSeconds(), 2.5 + 2.5 + 1.5, 1e-9);
    EXPECT_NEAR(planner.finishTime(0), 2.5, 1e-9);

    // Forty 0.5 mm steps in a line: with a look-ahead of one block the machine stops after
    // each; with fifteen it runs through.
    std::vector<Point3> steps;
    for (int i = 1; i <= 40; ++i)
        steps.push_back({0.5 * i, 0, 0});
    MotionSettings oneBlock;
    oneBlock.plannerBlocks = 1;
    EXPECT_NEAR(secondsFor(steps, 600, oneBlock), 40 * 2 * std::sqrt(5.0) / 10, 1e-9);
    EXPECT_NEAR(secondsFor(steps, 600), 3.2333333333333334, 1e-9); // 20 mm at the axis rate
}

TEST(MotionModel, SettingsFromTheMachine)
{
    MotionSettings settings;
    EXPECT_TRUE(settings.apply(11, 0.02));
    EXPECT_TRUE(settings.apply(111, 800));
    EXPECT_TRUE(settings.apply(122, 50));
    EXPECT_FALSE(settings.apply(100, 250)); // steps per mm: not a motion setting
    EXPECT_FALSE(settings.apply(110, 0));   // a rate of zero would never move
    EXPECT_FALSE(settings.apply(120, -1));
    EXPECT_DOUBLE_EQ(settings.junctionDeviationMm, 0.02);
    EXPECT_DOUBLE_EQ(settings.maxRateMmPerMin[1], 800);
    EXPECT_DOUBLE_EQ(settings.accelerationMmPerS2[2], 50);
    EXPECT_DOUBLE_EQ(settings.maxRateMmPerMin[0], 500);

    EXPECT_EQ(parseSettingLine("$110=500.000\r"), std::make_pair(110, 500.0));
    EXPECT_EQ(parseSettingLine("$11=0.010"), std::make_pair(11, 0.01));
    EXPECT_EQ(parseSettingLine("$N0="), std::nullopt);
    EXPECT_EQ(parseSettingLine("ok"), std::nullopt);
}
