#pragma once
// How long a GRBL machine takes for a list of straight moves: trapezoidal speed profiles with
// the axes' accelerations, maximum rates as speed limits, and junction speeds from the
// junction deviation, planned over a look-ahead of as many blocks as the machine's planner
// holds (it is kept full by acknowledged streaming). Lines that make the machine wait for
// its planner to empty (spindle changes, dwells, offsets) start the next move from rest.

#include <QByteArray>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace koruvan {

using Point3 = std::array<double, 3>;

// The machine's motion settings; GRBL's defaults until its "$$" answer says otherwise.
struct MotionSettings
{
    double junctionDeviationMm = 0.010;                    // $11
    std::array<double, 3> maxRateMmPerMin{500, 500, 500};  // $110, $111, $112
    std::array<double, 3> accelerationMmPerS2{10, 10, 10}; // $120, $121, $122
    int plannerBlocks = 15;                                // GRBL's planner on an Uno

    // Takes "$N=value" for the settings above; false for any other N or a value that
    // cannot be one (negative, or zero where it divides).
    bool apply(int id, double value);
};

// "$110=500.000" as (110, 500); nullopt for any other text.
std::optional<std::pair<int, double>> parseSettingLine(const QByteArray &line);

class MotionPlanner
{
public:
    explicit MotionPlanner(const MotionSettings &settings = {});

    // A straight move; rapid moves run at the axes' maximum rates, feed moves at `feed`
    // (mm/min) capped by them. A move of no length is dropped, as the machine does.
    void addMove(const Point3 &from, const Point3 &to, double feedMmPerMin, bool rapid);
    // The machine waits until every queued move has run; the next move starts from rest.
    void synchronize();
    // A pause of `seconds` after the queued moves have run.
    void dwell(double seconds);

    int blockCount() const { return static_cast<int>(blocks_.size()); }
    // Seconds from the start until everything added has run.
    double totalSeconds();
    // Seconds from the start until block `index` has run (0 before the first).
    double finishTime(int index);

    // The time of one move along a trapezoidal profile: from `entry` to `exit` speed with
    // at most `nominal`, accelerating and braking at `acceleration` (mm, mm/s, mm/s²).
    static double profileSeconds(double lengthMm, double entry, double exit, double nominal, double acceleration);

private:
    struct Block
    {
        double length = 0;
        double nominal = 0;         // mm/s
        double acceleration = 0;    // mm/s²
        double maxEntrySquared = 0; // (mm/s)²
        bool fromRest = false;      // the planner was empty when it arrived
        double pauseBefore = 0;     // dwell seconds before it
    };
    void plan();

    MotionSettings settings_;
    std::vector<Block> blocks_;
    std::vector<double> finish_; // per block, once planned
    Point3 previousUnit_{0, 0, 0};
    double previousNominal_ = 0;
    bool empty_ = true;       // nothing queued since the last synchronisation
    double pendingPause_ = 0; // dwells after the last block
    bool planned_ = false;
};

} // namespace koruvan
