#include "nc/bit_passes.h"

#include "nc/nc_texts.h"
#include "canvas/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace koruvan {

namespace {

// A position of the bit's centre in canvas columns and rows (pixel centres are whole).
struct Point
{
    double x = 0;
    double y = 0;
    bool operator==(const Point &other) const = default;
};

// A stretch the bit cuts at one depth.
struct Path
{
    std::vector<Point> points;
    int level = 0;
};

// Stands for "no target in this column" in the distance transform; far beyond any canvas.
constexpr double kFar = 1e20;
// A feed move between two traces beats lifting, a rapid and a plunge up to about this far.
constexpr double kLongestLinkMm = 4.0;
// Coordinates are printed to 0.001 mm: at 0.05 mm a pixel, some 0.014 pixels at most.
constexpr double kRoundingPx = 0.05;
// How many of the nearest stretches are tried for a feed move before lifting.
constexpr size_t kLinkCandidates = 6;

// Squared distance from every cell of a grid to the nearest marked cell, by the separable
// lower-envelope transform (exact Euclidean distances in linear time).
class DistanceField
{
public:
    DistanceField(int width, int height) : width_(width), height_(height), values_(static_cast<size_t>(width) * height)
    {}

    void compute(const std::vector<uint8_t> &target)
    {
        const int count = std::max(width_, height_);
        std::vector<double> line(count), out(count), bound(count + 1);
        std::vector<int> apex(count);
        for (int x = 0; x < width_; ++x) {
            for (int y = 0; y < height_; ++y)
                line[y] = target[index(x, y)] ? 0.0 : kFar;
            lowerEnvelope(line.data(), height_, out.data(), apex.data(), bound.data());
            for (int y = 0; y < height_; ++y)
                values_[index(x, y)] = out[y];
        }
        for (int y = 0; y < height_; ++y) {
            double *row = values_.data() + static_cast<size_t>(y) * width_;
            std::copy(row, row + width_, line.begin());
            lowerEnvelope(line.data(), width_, row, apex.data(), bound.data());
        }
    }

    double at(int x, int y) const { return values_[index(x, y)]; }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    // One line of squared distances: out[i] is the least samples[j] + (i - j)^2, the lower
    // envelope of the parabolas rooted at the samples. apex holds the roots of the parabolas on
    // the envelope, bound the points where one takes over from the one before.
    static void lowerEnvelope(const double *samples, int count, double *out, int *apex, double *bound)
    {
        int last = 0;
        apex[0] = 0;
        bound[0] = -std::numeric_limits<double>::infinity();
        bound[1] = std::numeric_limits<double>::infinity();
        for (int cell = 1; cell < count; ++cell) {
            double crossing = 0;
            for (;;) {
                const int previous = apex[last];
                crossing = ((samples[cell] + double(cell) * cell) - (samples[previous] + double(previous) * previous)) /
                           (2.0 * cell - 2.0 * previous);
                if (crossing > bound[last] || last == 0)
                    break;
                --last;
            }
            if (crossing <= bound[last]) {
                apex[last] = cell;
                bound[last + 1] = std::numeric_limits<double>::infinity();
                continue;
            }
            ++last;
            apex[last] = cell;
            bound[last] = crossing;
            bound[last + 1] = std::numeric_limits<double>::infinity();
        }
        last = 0;
        for (int cell = 0; cell < count; ++cell) {
            while (bound[last + 1] < cell)
                ++last;
            const double offset = cell - apex[last];
            out[cell] = offset * offset + samples[apex[last]];
        }
    }

    int width_, height_;
    std::vector<double> values_;
};

// The passes place the bit's centre on a grid of half pixels, so that its edge can follow the
// boundary between a pixel to cut and a pixel of the face, not only pixel centres.
constexpr int kFine = 2;

// One depth the passes cut at and what the bit may do there (lengths in half pixels).
struct Level
{
    double depth = 0;
    QString depthText;
    bool main = true;
    double radiusPx = 0; // the bit's half width at the surface, in pixels
    int rowStep = 1;     // pixel rows between two sweeps
    double centreD2 = 0; // squared distance to the nearest face pixel centre a centre needs
};

QString depthText(double depth) { return formatReal(roundHalfEven(depth * 1000.0) / 1000.0); }

std::vector<Level> levelsFor(const BitPassSettings &settings, double pixelMm)
{
    const CarvingBit &bit = settings.bit;
    const double mainDepth = settings.mainDepth.toDouble();
    const double outlineDepth = settings.outlineDepth.toDouble();
    std::vector<Level> levels;
    auto add = [&](double depth, const QString &text, bool main) {
        Level level;
        level.depth = depth;
        level.depthText = text;
        level.main = main;
        const double radius = bit.surfaceRadius(depth);
        level.radiusPx = radius / pixelMm;
        // A face pixel is a square: the bit's edge may reach its side, half a pixel from its
        // centre, and no further. Moves between neighbouring centres of the half-pixel grid
        // stay within a few hundredths of a pixel of that, far inside the half pixel; the
        // printed coordinates are closer still.
        const double clearance = level.radiusPx + 0.5;
        level.centreD2 = kFine * kFine * clearance * clearance - 1e-9;
        // Two sweeps closer than the cutting width leave nothing between them; a V bit's
        // ridge between them must not stand above the outline depth.
        const double width = 2.0 * level.radiusPx;
        int rows = std::max(1, static_cast<int>(std::ceil(width - 1e-9)) - 1);
        if (bit.kind == CarvingBit::Kind::V) {
            const double floorStep =
                (bit.tipMm + 2.0 * std::max(0.0, depth - outlineDepth) * bit.flankSlope()) / pixelMm;
            rows = std::max(1, std::min(rows, static_cast<int>(std::floor(floorStep + 1e-9))));
        }
        level.rowStep = rows;
        levels.push_back(level);
    };
    const bool mainDeeper = mainDepth >= outlineDepth;
    const double deepest = std::max(mainDepth, outlineDepth);
    add(deepest, mainDeeper ? settings.mainDepth : settings.outlineDepth, mainDeeper);
    // A flat end mill is as wide at any depth: where it fits, it goes to the deepest depth.
    if (bit.kind == CarvingBit::Kind::V && mainDepth > outlineDepth)
        add(outlineDepth, settings.outlineDepth, false);
    return levels;
}

class BitPlanner
{
public:
    BitPlanner(const SealPlane &carving, const BitPassSettings &settings, QStringList &nccode)
        : settings_(settings), nccode_(nccode), width_(settings.transform.width()),
          height_(settings.transform.height()), fineWidth_(kFine * (width_ - 1) + 1),
          fineHeight_(kFine * (height_ - 1) + 1), pixelMm_(std::fabs(settings.transform.STPY())), carve_(pixels(), 0),
          covered_(pixels(), 0), reached_(pixels(), 0), face_(fineWidth_, fineHeight_),
          scratch_(fineWidth_, fineHeight_)
    {
        std::vector<uint8_t> keep(fine(), 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                if (carving.at(x, y)) {
                    carve_[pixel(x, y)] = 1;
                    ++report_.carvePixels;
                } else {
                    keep[fineIndex(kFine * x, kFine * y)] = 1;
                }
            }
        if (report_.carvePixels > 0)
            face_.compute(keep);
        levels_ = levelsFor(settings_, pixelMm_);
    }

    BitPassReport run()
    {
        if (report_.carvePixels > 0) {
            std::vector<Path> paths;
            for (int level = 0; level < static_cast<int>(levels_.size()); ++level)
                planLevel(level, paths);
            emitInOrder(std::move(paths));
        }
        for (size_t i = 0; i < pixels(); ++i)
            report_.unreachablePixels += carve_[i] && !reached_[i];
        return report_;
    }

private:
    size_t pixels() const { return static_cast<size_t>(width_) * height_; }
    size_t fine() const { return static_cast<size_t>(fineWidth_) * fineHeight_; }
    size_t pixel(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    size_t fineIndex(int x, int y) const { return static_cast<size_t>(y) * fineWidth_ + x; }
    bool insideFine(int x, int y) const { return x >= 0 && y >= 0 && x < fineWidth_ && y < fineHeight_; }
    bool isCentre(int fx, int fy, const Level &level) const
    {
        return insideFine(fx, fy) && face_.at(fx, fy) >= level.centreD2;
    }
    bool isKeep(int x, int y) const { return x < 0 || y < 0 || x >= width_ || y >= height_ || !carve_[pixel(x, y)]; }

    void planLevel(int levelIndex, std::vector<Path> &paths)
    {
        const Level &level = levels_[levelIndex];
        std::vector<uint8_t> uncovered(fine(), 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                uncovered[fineIndex(kFine * x, kFine * y)] = carve_[pixel(x, y)] && !covered_[pixel(x, y)];
        // Only centres whose cut reaches something still standing are worth a visit.
        scratch_.compute(uncovered);
        const double reach2 = kFine * kFine * level.radiusPx * level.radiusPx;
        std::vector<uint8_t> ring(fine(), 0);
        bool any = false;
        for (int y = 0; y < fineHeight_; ++y)
            for (int x = 0; x < fineWidth_; ++x) {
                if (!isCentre(x, y, level))
                    continue;
                any = true;
                if (scratch_.at(x, y) >= reach2)
                    continue;
                ring[fineIndex(x, y)] = !isCentre(x + 1, y, level) || !isCentre(x - 1, y, level) ||
                                        !isCentre(x, y + 1, level) || !isCentre(x, y - 1, level);
            }
        if (!any)
            return;
        for (Path &path : traceRing(ring, level)) {
            path.level = levelIndex;
            stamp(path, level.radiusPx);
            paths.push_back(std::move(path));
        }

        // Sweeps along every rowStep-th row of pixel centres over what the outline left.
        const size_t swept = paths.size();
        // A V bit's sweeps run on to the outline: a sweep stopped where the outline's cut
        // reaches at the surface would leave a ridge above the outline depth between them.
        const bool sweepToOutline = settings_.bit.kind == CarvingBit::Kind::V && levelIndex == 0;
        for (int y = 0; y < height_; y += level.rowStep)
            addRuns(y, levelIndex, paths, sweepToOutline);
        for (size_t p = swept; p < paths.size(); ++p)
            stamp(paths[p], level.radiusPx);
        // Whatever the sweeps missed between them, row by row.
        for (int y = 0; y < height_; ++y) {
            const size_t before = paths.size();
            addRuns(y, levelIndex, paths, false);
            for (size_t p = before; p < paths.size(); ++p)
                stamp(paths[p], level.radiusPx);
        }
    }

    // Runs of pixel centres in row y where the bit may go (and that are not yet cut).
    void addRuns(int y, int levelIndex, std::vector<Path> &paths, bool evenWhereCut) const
    {
        const Level &level = levels_[levelIndex];
        auto open = [&](int x) {
            return (evenWhereCut || !covered_[pixel(x, y)]) && isCentre(kFine * x, kFine * y, level);
        };
        int x = 0;
        while (x < width_) {
            if (!open(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x + 1 < width_ && open(x + 1))
                ++x;
            Path run;
            run.level = levelIndex;
            run.points.push_back({double(start), double(y)});
            if (x > start)
                run.points.push_back({double(x), double(y)});
            paths.push_back(std::move(run));
            ++x;
        }
    }

    // The centre moved from a grid point towards the face until the bit's edge meets it.
    Point snapToFace(int fx, int fy, const Level &level) const
    {
        const Point from{fx / double(kFine), fy / double(kFine)};
        const double clearance = level.radiusPx + 0.5;
        const int reach = static_cast<int>(std::ceil(clearance + 1.0));
        const int cx = static_cast<int>(std::lrint(from.x)), cy = static_cast<int>(std::lrint(from.y));
        auto nearest = [&](Point at, Point *keep) {
            double best = std::numeric_limits<double>::infinity();
            for (int y = cy - reach; y <= cy + reach; ++y)
                for (int x = cx - reach; x <= cx + reach; ++x) {
                    if (!isKeep(x, y))
                        continue;
                    const double d2 = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
                    if (d2 < best) {
                        best = d2;
                        if (keep)
                            *keep = {double(x), double(y)};
                    }
                }
            return std::sqrt(best);
        };
        Point keep;
        const double d = nearest(from, &keep);
        if (!std::isfinite(d) || d <= clearance)
            return from;
        const Point to{keep.x + (from.x - keep.x) * clearance / d, keep.y + (from.y - keep.y) * clearance / d};
        // Another face pixel may come closer on the way: keep the last safe place.
        double lo = 0, hi = 1;
        if (nearest(to, nullptr) >= clearance - 1e-6)
            return to;
        for (int i = 0; i < 6; ++i) {
            const double mid = (lo + hi) * 0.5;
            const Point at{from.x + (to.x - from.x) * mid, from.y + (to.y - from.y) * mid};
            (nearest(at, nullptr) >= clearance - 1e-6 ? lo : hi) = mid;
        }
        return {from.x + (to.x - from.x) * lo, from.y + (to.y - from.y) * lo};
    }

    // Chains of neighbouring grid points through the outline, each point once, moved onto
    // the face's edge and thinned to the corners that matter.
    std::vector<Path> traceRing(std::vector<uint8_t> &set, const Level &level) const
    {
        static constexpr int kDx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
        static constexpr int kDy[8] = {0, 1, 0, -1, 1, 1, -1, -1};
        using Walk = std::vector<std::pair<int, int>>;
        std::vector<Walk> walks;
        for (int y = 0; y < fineHeight_; ++y)
            for (int x = 0; x < fineWidth_; ++x) {
                if (!set[fineIndex(x, y)])
                    continue;
                Walk walk{{x, y}};
                set[fineIndex(x, y)] = 0;
                int last = 0;
                for (;;) {
                    const auto [ax, ay] = walk.back();
                    int found = -1;
                    // Keep the direction where possible, straight neighbours before diagonal ones.
                    for (int k = 0; k < 8 && found < 0; ++k) {
                        const int d = k == 0 ? last : k - 1 + (k - 1 >= last ? 1 : 0);
                        const int nx = ax + kDx[d], ny = ay + kDy[d];
                        if (insideFine(nx, ny) && set[fineIndex(nx, ny)])
                            found = d;
                    }
                    if (found < 0)
                        break;
                    walk.emplace_back(ax + kDx[found], ay + kDy[found]);
                    set[fineIndex(walk.back().first, walk.back().second)] = 0;
                    last = found;
                }
                const bool closed =
                    walk.size() > 2 && std::abs(walk.back().first - x) <= 1 && std::abs(walk.back().second - y) <= 1;
                if (closed)
                    walk.push_back(walk.front());
                walks.push_back(std::move(walk));
            }
        // Where the outline is two cells thick, a walk leaves single cells beside it: the walk
        // passes within a cell of them already, and each would cost a plunge of its own.
        constexpr size_t kStray = 2;
        std::vector<uint8_t> walked(fine(), 0);
        for (const Walk &walk : walks)
            if (walk.size() > kStray)
                for (const auto &[wx, wy] : walk)
                    walked[fineIndex(wx, wy)] = 1;
        auto besideAWalk = [&](int cx, int cy) {
            for (int d = 0; d < 8; ++d)
                if (insideFine(cx + kDx[d], cy + kDy[d]) && walked[fineIndex(cx + kDx[d], cy + kDy[d])])
                    return true;
            return false;
        };
        std::vector<Path> paths;
        for (const Walk &walk : walks) {
            if (walk.size() <= kStray && std::all_of(walk.begin(), walk.end(), [&](const auto &cell) {
                    return besideAWalk(cell.first, cell.second);
                }))
                continue;
            std::vector<Point> snapped;
            snapped.reserve(walk.size());
            for (const auto &[wx, wy] : walk)
                snapped.push_back(snapToFace(wx, wy, level));
            Path path;
            path.points = simplify(snapped);
            paths.push_back(std::move(path));
        }
        return paths;
    }

    // Drops points that lie within a tenth of a pixel of the line through their neighbours.
    static std::vector<Point> simplify(const std::vector<Point> &points)
    {
        if (points.size() < 3)
            return points;
        std::vector<uint8_t> keep(points.size(), 0);
        keep.front() = keep.back() = 1;
        std::vector<std::pair<size_t, size_t>> stack{{0, points.size() - 1}};
        while (!stack.empty()) {
            const auto [a, b] = stack.back();
            stack.pop_back();
            const Point pa = points[a], pb = points[b];
            const double dx = pb.x - pa.x, dy = pb.y - pa.y, len2 = dx * dx + dy * dy;
            double worst = 0;
            size_t at = a;
            for (size_t i = a + 1; i < b; ++i) {
                const double t =
                    len2 > 0 ? std::clamp(((points[i].x - pa.x) * dx + (points[i].y - pa.y) * dy) / len2, 0.0, 1.0)
                             : 0.0;
                const double ex = points[i].x - (pa.x + t * dx), ey = points[i].y - (pa.y + t * dy);
                const double e2 = ex * ex + ey * ey;
                if (e2 > worst) {
                    worst = e2;
                    at = i;
                }
            }
            if (worst > 0.01) {
                keep[at] = 1;
                stack.push_back({a, at});
                stack.push_back({at, b});
            }
        }
        std::vector<Point> out;
        for (size_t i = 0; i < points.size(); ++i)
            if (keep[i])
                out.push_back(points[i]);
        return out;
    }

    // Marks every pixel whose centre the bit's cut at the surface covers along the path, by a
    // little more than the printed coordinates can be off.
    void stamp(const Path &path, double radiusPx)
    {
        const double sure = std::max(0.0, radiusPx - kRoundingPx);
        const double r2 = radiusPx * radiusPx, sure2 = sure * sure;
        const std::vector<Point> &pts = path.points;
        const size_t segments = pts.size() > 1 ? pts.size() - 1 : 1;
        for (size_t s = 0; s < segments; ++s) {
            const Point a = pts[s], b = pts.size() > 1 ? pts[s + 1] : pts[s];
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - radiusPx)));
            const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + radiusPx)));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - radiusPx)));
            const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + radiusPx)));
            const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
                    const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
                    const double e2 = ex * ex + ey * ey;
                    if (e2 < r2)
                        reached_[pixel(x, y)] = 1;
                    if (e2 < sure2)
                        covered_[pixel(x, y)] = 1;
                }
        }
    }

    // A feed move from a to b at this level keeps the bit's edge off every face pixel.
    bool linkIsSafe(Point a, Point b, const Level &level) const
    {
        if (std::sqrt(distance2(a, b)) * pixelMm_ > kLongestLinkMm)
            return false;
        // As close as the simplified outline may come: a tenth of the half pixel's margin.
        const double clearance = level.radiusPx + 0.45;
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - clearance));
        const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + clearance));
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - clearance));
        const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + clearance));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (!isKeep(x, y))
                    continue;
                const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
                if (ex * ex + ey * ey < clearance * clearance)
                    return false;
            }
        return true;
    }

    static double distance2(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

    // The shallower of two levels (a V bit is narrower there, so a move safe for it is safe).
    int shallower(int a, int b) const { return levels_[a].depth <= levels_[b].depth ? a : b; }

    // Nearest stretch next (either way round), joined to the one before by a feed move where
    // that is safe and short, otherwise after a lift. A trace may change depth between its
    // stretches; going back and forth, it keeps to one.
    void emitInOrder(std::vector<Path> paths)
    {
        std::vector<uint8_t> done(paths.size(), 0);
        std::vector<Path> chain;
        Point current{width_ * 0.5, height_ * 0.5};
        for (size_t count = 0; count < paths.size(); ++count) {
            // The few nearest ends: the nearest one that a safe feed move reaches wins, and
            // when none does, the nearest one after a lift.
            struct End
            {
                double distance;
                size_t path;
                bool reversed;
            };
            std::vector<End> ends;
            for (size_t p = 0; p < paths.size(); ++p) {
                if (done[p])
                    continue;
                ends.push_back({distance2(current, paths[p].points.front()), p, false});
                ends.push_back({distance2(current, paths[p].points.back()), p, true});
            }
            const size_t considered = std::min<size_t>(ends.size(), kLinkCandidates);
            std::partial_sort(ends.begin(), ends.begin() + considered, ends.end(),
                              [](const End &a, const End &b) { return a.distance < b.distance; });
            End chosen = ends.front();
            bool joins = false;
            if (!chain.empty()) {
                for (size_t e = 0; e < considered && !joins; ++e) {
                    const Path &candidate = paths[ends[e].path];
                    const Point start = ends[e].reversed ? candidate.points.back() : candidate.points.front();
                    if ((!settings_.backAndForth || chain.back().level == candidate.level) &&
                        linkIsSafe(chain.back().points.back(), start,
                                   levels_[shallower(chain.back().level, candidate.level)])) {
                        chosen = ends[e];
                        joins = true;
                    }
                }
            }
            done[chosen.path] = 1;
            Path next = std::move(paths[chosen.path]);
            if (chosen.reversed)
                std::reverse(next.points.begin(), next.points.end());
            if (!joins && !chain.empty()) {
                emitTrace(chain);
                chain.clear();
            }
            current = next.points.back();
            chain.push_back(std::move(next));
        }
        if (!chain.empty())
            emitTrace(chain);
    }

    QString point(Point p) const
    {
        const CoordinateTexts c = coordinateTexts(settings_.transform.pixel(p.x, p.y));
        return c.x + QLatin1String(nc_texts::kY) + c.y;
    }

    // The plunge to a depth sets the feed of the cut there: the main feed at the main depth
    // only; the outline depth and the layers above the main depth take the outline feed, the
    // gentler of the two.
    QString depthLine(double depth) const
    {
        QString text = depthText(depth);
        bool main = false;
        for (const Level &level : levels_)
            if (std::fabs(level.depth - depth) < 1e-9) {
                text = level.depthText;
                main = level.main;
            }
        return QLatin1String(nc_texts::kPlungeZ) + text + QLatin1String(nc_texts::kSpaceFeed) +
               (main ? settings_.mainFeed : settings_.outlineFeed);
    }

    // One trace: marker, rapid move, plunge, the cut (each stretch at its depth, the moves
    // between stretches at the shallower one), layer by layer, and the lift.
    void emitTrace(const std::vector<Path> &chain)
    {
        // The cut as moves from the start: to a point at a depth; a move to where the bit
        // already is only changes the depth.
        struct Move
        {
            Point to;
            double depth;
        };
        const Point start = chain.front().points.front();
        std::vector<Move> moves;
        double deepest = 0;
        for (size_t s = 0; s < chain.size(); ++s) {
            const Path &path = chain[s];
            const double depth = levels_[path.level].depth;
            deepest = std::max(deepest, depth);
            if (s > 0 && !(path.points.front() == moves.back().to))
                moves.push_back({path.points.front(), std::min(depth, levels_[chain[s - 1].level].depth)});
            moves.push_back({path.points.front(), depth});
            for (size_t k = 1; k < path.points.size(); ++k)
                moves.push_back({path.points[k], depth});
        }
        // Positions after each move, and the same cut walked backwards.
        std::vector<Point> at{start};
        for (const Move &move : moves)
            at.push_back(move.to);
        std::vector<Move> backwards;
        for (size_t i = moves.size(); i-- > 0;)
            backwards.push_back({at[i], moves[i].depth});

        std::vector<double> layers;
        if (const auto pass = settings_.bit.passDepthMm; pass && *pass > 0)
            for (int k = 1; k * *pass < deepest - 1e-9; ++k)
                layers.push_back(k * *pass);
        layers.push_back(deepest);

        const bool mainFirst = levels_[chain.front().level].main;
        nccode_ << QLatin1String(mainFirst ? nc_texts::kMainMarker : nc_texts::kOutlineMarker);
        nccode_ << QLatin1String(nc_texts::kRapidX) + point(start);
        bool forward = true;
        Point position = start;
        for (const double layer : layers) {
            double z = -1;
            for (const Move &move : forward ? moves : backwards) {
                const double depth = std::min(move.depth, layer);
                if (depth != z) {
                    nccode_ << depthLine(depth);
                    z = depth;
                }
                if (!(move.to == position))
                    nccode_ << QLatin1String(nc_texts::kCutX) + point(move.to);
                position = move.to;
            }
            if (settings_.backAndForth) {
                // Back to the start over the same points, at the return feed.
                bool first = true;
                for (size_t i = at.size() - 1; i-- > 0;) {
                    if (at[i] == position)
                        continue;
                    if (first)
                        nccode_ << QLatin1String(mainFirst ? nc_texts::kMainReturnMarker
                                                           : nc_texts::kOutlineReturnMarker);
                    nccode_ << QLatin1String(nc_texts::kCutX) + point(at[i]) +
                                   (first ? QLatin1String(nc_texts::kSpaceFeed) + settings_.returnFeed : QString());
                    first = false;
                    position = at[i];
                }
            } else {
                forward = !forward;
            }
        }
        nccode_ << QLatin1String(nc_texts::kTraceLift);
    }

    const BitPassSettings &settings_;
    QStringList &nccode_;
    int width_, height_;         // pixels
    int fineWidth_, fineHeight_; // points of the half-pixel grid
    double pixelMm_;
    std::vector<uint8_t> carve_;
    std::vector<uint8_t> covered_; // surely cut, whatever the rounding: what the passes plan by
    std::vector<uint8_t> reached_; // cut as planned: what the report counts
    DistanceField face_;           // to the nearest face pixel centre, half-pixel grid
    DistanceField scratch_;        // to the nearest pixel still to cut, half-pixel grid
    std::vector<Level> levels_;
    BitPassReport report_;
};

} // namespace

BitPassReport carveWithBit(const SealPlane &carving, const BitPassSettings &settings, QStringList &nccode)
{
    return BitPlanner(carving, settings, nccode).run();
}

} // namespace koruvan
