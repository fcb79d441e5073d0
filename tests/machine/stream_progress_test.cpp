// The time left during a job, as the progress line shows it.
#include "machine/stream_progress.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

// Ten 10 mm cuts at 600 mm/min, back and forth: about a second each.
QStringList tenCuts()
{
    QStringList lines{"G0 Z1", "G1 Z-0.5 F600"};
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("G1 X%1").arg(i % 2 ? 0 : 10);
    lines << "G0 Z1";
    return lines;
}

TEST(StreamProgress, AcknowledgedTimeLeftFollowsTheMachinesMotion)
{
    const QStringList lines = tenCuts();
    const ToolpathSummary summary = summarizeToolpath(lines);
    ASSERT_GT(summary.seconds, 9.0);
    StreamProgress progress;
    progress.start(lines, StreamMode::Acknowledged, 0, true);
    EXPECT_DOUBLE_EQ(progress.remainingSeconds(), summary.seconds);
    double previous = progress.remainingSeconds();
    for (int i = 0; i < progress.total(); ++i) {
        progress.lineDone();
        const double left = progress.remainingSeconds();
        EXPECT_LE(left, previous) << "after line " << i + 1;
        if (i + 1 < progress.total()) {
            EXPECT_NEAR(left, summary.seconds - summary.answeredAt[static_cast<size_t>(i)], 1e-9);
        }
        previous = left;
    }
    // Answers run ahead of the motion by at most the planner's queue: while the last cuts are
    // queued, their motion is still to come.
    EXPECT_GT(summary.seconds - summary.answeredAt[lines.size() - 2], 0.5);
    // With every line answered the job is over: the bar is full and nothing is left.
    EXPECT_EQ(progress.remainingSeconds(), 0.0);
    EXPECT_TRUE(progress.text().contains(QStringLiteral("%1 / %1").arg(lines.size())));
    EXPECT_TRUE(progress.text().endsWith(QStringLiteral("残り 0:00"))) << qPrintable(progress.text());
}

TEST(StreamProgress, FixedWaitTimeLeftIsTheLinesLeftTimesTheWait)
{
    StreamProgress progress;
    progress.start(tenCuts(), StreamMode::FixedWait, 250, true);
    EXPECT_DOUBLE_EQ(progress.remainingSeconds(), 13 * 0.25);
    for (int i = 0; i < 5; ++i)
        progress.lineDone();
    EXPECT_DOUBLE_EQ(progress.remainingSeconds(), 8 * 0.25);
}

} // namespace
} // namespace koruvan
