/*
 * Estimates how long a sequence of moves takes on a machine that plans ahead over a limited number
 * of blocks. addMove turns a move into a block with its speed, its acceleration and the highest
 * speed at which it may be entered; synchronize and dwell mark points where the machine stands
 * still. plan() walks the blocks in order, carries the exit speed of one into the next and stores
 * running finish times. totalSeconds and finishTime call it themselves, and a new move or dwell
 * clears planned_ so that the times are worked out anew.
 */
#include "nc/motion_model.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace koruvan {

namespace {

constexpr double kMinimumFeedMmPerMin = 1.0; // GRBL's slowest planned speed

// The largest value along `unit` that keeps every axis within its own limit.
double limitAlong(const std::array<double, 3> &limits, const Point3 &unit)
{
    // An axis moves at |unit[i]| of the path speed, so its limit divided by that share bounds the
    // path: with 600 on x and y, a 45 degree move may reach 600 / 0.707, about 849. An axis at
    // rest sets no bound.
    double limit = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 3; ++i) {
        if (unit[i] != 0.0)
            limit = std::min(limit, std::fabs(limits[i] / unit[i]));
    }
    return limit;
}

} // namespace

bool MotionSettings::apply(int id, double value)
{
    if (!std::isfinite(value) || value < 0.0)
        return false;
    if (id == 11) {
        junctionDeviationMm = value;
        return true;
    }
    // A junction deviation of zero has been accepted above; a zero rate or acceleration is refused
    // and the stored value stays.
    if (value == 0.0)
        return false;
    if (id >= 110 && id <= 112) {
        maxRateMmPerMin[static_cast<std::size_t>(id - 110)] = value;
        return true;
    }
    if (id >= 120 && id <= 122) {
        accelerationMmPerS2[static_cast<std::size_t>(id - 120)] = value;
        return true;
    }
    return false;
}

std::optional<std::pair<int, double>> parseSettingLine(const QByteArray &line)
{
    // A minus sign passes the pattern, so "$110=-5" yields a pair and it is apply() that turns it
    // down.
    static const QRegularExpression pattern(QStringLiteral("^\\$(\\d+)=(-?[0-9]*\\.?[0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(2).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(match.captured(1).toInt(), value);
}

MotionPlanner::MotionPlanner(const MotionSettings &settings) : settings_(settings)
{
    settings_.plannerBlocks = std::max(1, settings_.plannerBlocks);
}

void MotionPlanner::addMove(const Point3 &from, const Point3 &to, double feedMmPerMin, bool rapid)
{
    Point3 unit{};
    double length = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        unit[i] = to[i] - from[i];
        length += unit[i] * unit[i];
    }
    length = std::sqrt(length);
    // Leaving before any state changes keeps a pending pause for the next real move and the
    // previous direction for its corner.
    if (!(length > 1e-9))
        return;
    for (double &component : unit)
        component /= length;

    const double rapidRate = limitAlong(settings_.maxRateMmPerMin, unit);
    double nominal = rapid ? rapidRate : std::min(feedMmPerMin, rapidRate);
    // From mm/min to mm/s; the floor keeps a feed of 0 from giving a block that never ends.
    nominal = std::max(nominal, kMinimumFeedMmPerMin) / 60.0;

    Block block;
    block.length = length;
    block.nominal = nominal;
    block.acceleration = limitAlong(settings_.accelerationMmPerS2, unit);
    block.pauseBefore = pendingPause_;
    pendingPause_ = 0;
    if (empty_) {
        block.fromRest = true;
    } else {
        // The speed at which the corner between the two moves deviates from a sharp one by
        // no more than the junction deviation, at the acceleration along the corner.
        double cosTheta = 0;
        Point3 junction{};
        for (std::size_t i = 0; i < 3; ++i) {
            // The minus sign makes cosTheta 1 for a full reversal, 0 for a right angle and -1 for
            // straight on.
            cosTheta -= previousUnit_[i] * unit[i];
            junction[i] = unit[i] - previousUnit_[i];
        }
        double junctionSquared;
        if (cosTheta > 0.999999) {
            junctionSquared = 0; // a full reversal
        } else if (cosTheta < -0.999999) {
            junctionSquared = std::numeric_limits<double>::infinity(); // straight on
        } else {
            double norm = 0;
            for (double component : junction)
                norm += component * component;
            norm = std::sqrt(norm);
            for (double &component : junction)
                component /= norm;
            const double acceleration = limitAlong(settings_.accelerationMmPerS2, junction);
            const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
            // For a right angle between x and y with 500 mm/s2 on both axes and a deviation of
            // 0.01 mm: 707 x 0.01 x 0.707 / 0.293 is about 17, an entry speed near 4.1 mm/s.
            junctionSquared = acceleration * settings_.junctionDeviationMm * sinHalf / (1.0 - sinHalf);
        }
        const double slower = std::min(nominal, previousNominal_);
        block.maxEntrySquared = std::min(junctionSquared, slower * slower);
    }
    blocks_.push_back(block);
    previousUnit_ = unit;
    previousNominal_ = nominal;
    empty_ = false;
    planned_ = false;
}

// The next move is then added as fromRest, with no corner to the one before it.
void MotionPlanner::synchronize() { empty_ = true; }

void MotionPlanner::dwell(double seconds)
{
    synchronize();
    if (seconds > 0)
        pendingPause_ += seconds;
    planned_ = false;
}

double MotionPlanner::profileSeconds(double lengthMm, double entry, double exit, double nominal, double acceleration)
{
    if (!(lengthMm > 0) || !(nominal > 0))
        return 0;
    entry = std::min(entry, nominal);
    exit = std::min(exit, nominal);
    if (!(acceleration > 0) || !std::isfinite(acceleration))
        return lengthMm / nominal;
    // From v^2 = 2 x a x s. For 10 mm from rest to rest at 10 mm/s and 100 mm/s2, each ramp takes
    // 0.5 mm and 0.1 s, and the 9 mm between take 0.9 s: 1.1 s in all.
    const double accelerating = (nominal * nominal - entry * entry) / (2 * acceleration);
    const double braking = (nominal * nominal - exit * exit) / (2 * acceleration);
    if (accelerating + braking <= lengthMm)
        return (nominal - entry) / acceleration + (nominal - exit) / acceleration +
               (lengthMm - accelerating - braking) / nominal;
    // Too short to reach the nominal speed: a triangle with its peak where both meet.
    const double peakSquared = (2 * acceleration * lengthMm + entry * entry + exit * exit) / 2;
    // The peak is held at or above both end speeds, so neither ramp time can turn negative.
    const double peak = std::sqrt(std::max({peakSquared, entry * entry, exit * exit}));
    return (peak - entry) / acceleration + (peak - exit) / acceleration;
}

void MotionPlanner::plan()
{
    if (planned_)
        return;
    const int count = blockCount();
    const int window = settings_.plannerBlocks;
    finish_.assign(blocks_.size(), 0.0);
    double time = 0;
    double entrySquared = 0;
    for (int i = 0; i < count; ++i) {
        const Block &block = blocks_[static_cast<std::size_t>(i)];
        time += block.pauseBefore;
        if (block.fromRest)
            entrySquared = 0;
        // What the planner holds when this block starts: at most `window` blocks, none past
        // a point where the machine waits; the last of them has to stop.
        int last = i;
        while (last + 1 < count && last + 1 - i < window && !blocks_[static_cast<std::size_t>(last + 1)].fromRest)
            ++last;
        double exitSquared = 0;
        // Works back from the stop at the window's end: a block may be entered no faster than its
        // corner allows, nor faster than it can brake from within its length. The result is the
        // highest exit speed for block i; with a window of one it stays zero.
        for (int k = last; k > i; --k) {
            const Block &later = blocks_[static_cast<std::size_t>(k)];
            exitSquared = std::min(later.maxEntrySquared, exitSquared + 2 * later.acceleration * later.length);
        }
        // Block i may also be too short to gain that speed from its own entry.
        exitSquared = std::min(exitSquared, entrySquared + 2 * block.acceleration * block.length);
        time += profileSeconds(block.length, std::sqrt(entrySquared), std::sqrt(exitSquared), block.nominal,
                               block.acceleration);
        finish_[static_cast<std::size_t>(i)] = time;
        entrySquared = exitSquared;
    }
    planned_ = true;
}

double MotionPlanner::totalSeconds()
{
    plan();
    // A dwell after the last move belongs to no block, so it is added here.
    return (finish_.empty() ? 0.0 : finish_.back()) + pendingPause_;
}

double MotionPlanner::finishTime(int index)
{
    plan();
    if (index < 0 || finish_.empty())
        return 0;
    // An index past the end gives the finish of the last block, without a trailing dwell.
    return finish_[static_cast<std::size_t>(std::min(index, blockCount() - 1))];
}

} // namespace koruvan
