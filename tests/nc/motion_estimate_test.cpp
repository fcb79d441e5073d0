// The toolpath summary's time against the stand-in's motion time: the stand-in's controller
// model runs on a virtual clock, fed by a character-counting sender as acknowledged
// streaming feeds it, so the comparison does not depend on how busy this machine is.
#include "nc/nc_test_support.h"
#include "nc/toolpath_summary.h"

#include "machine-sim/src/offline.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace koruvan {
namespace {

// Seconds of simulated time until the stand-in is idle with every line answered "ok".
double standInSeconds(const QStringList &lines)
{
    std::vector<std::string> text;
    for (const QString &line : lines)
        text.push_back(line.toStdString());
    const machinesim::OfflineRun run = machinesim::streamOffline(text);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
    return run.seconds;
}

QStringList zigzag(int moves, double step, const char *feed)
{
    QStringList lines{"S850",
                      "F400",
                      "G0 Z1",
                      "M3",
                      "(1honbori-1)",
                      "G00 X-2 Y-2",
                      QStringLiteral("G01 Z-0.65 F%1").arg(QLatin1String(feed))};
    for (int i = 0; i < moves; ++i)
        lines << QStringLiteral("G01 X%1 Y%2")
                     .arg(QString::number(std::sin(i * 0.37) * 2.0, 'f', 3),
                          QString::number(-2.0 + std::fmod(i * step, 4.0), 'f', 3));
    lines << "G00 Z1.0 F1000"
          << "G0 Z1"
          << "G0 X0Y0"
          << "M5";
    return lines;
}

TEST(MotionEstimate, IsWithinTenPercentOfTheStandInsMotionTime)
{
    using nctest::Pixels;
    struct Case
    {
        const char *name;
        QStringList lines;
    };
    std::vector<Case> cases = {
        {"zigzag of short cuts", zigzag(300, 0.05, "250")},
        {"zigzag of longer, faster cuts", zigzag(120, 0.7, "400")},
    };
    // Programs as the carving passes write them: a block, two bars, a framed ring of blocks.
    const std::vector<std::pair<const char *, std::vector<Pixels>>> designs = {
        {"block", {{110, 140, 110, 140}}},
        {"two bars", {{60, 190, 80, 95}, {60, 190, 150, 170}}},
        {"scattered blocks", {{40, 60, 40, 60}, {180, 200, 40, 70}, {40, 70, 180, 200}, {170, 210, 170, 210}}},
    };
    for (const auto &[name, pixels] : designs) {
        auto canvas = nctest::designCutting({}, true);
        for (const Pixels &p : pixels)
            for (int y = p.row0; y <= p.row1; ++y)
                for (int x = p.column0; x <= p.column1; ++x)
                    canvas->planes.BMPARYINZAI[x][y] = true;
        const NcProgram program = generateNcProgram(*canvas, nctest::texts105());
        ASSERT_TRUE(program.ok()) << name;
        cases.push_back({name, program.lines});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double actual = standInSeconds(c.lines);
        const double estimate = summarizeToolpath(c.lines).seconds;
        ASSERT_GT(actual, 1.0);
        EXPECT_NEAR(estimate / actual, 1.0, 0.10) << "estimate " << estimate << " s, stand-in " << actual << " s";
    }
}

} // namespace
} // namespace koruvan
