#pragma once
// An independent check of what a program cuts: the program's text is read back word by word,
// every move below the surface is swept with the bit's width at the surface at that depth, and
// the swept pixels (a pixel counts when its centre lies within the width, edge included) are compared with the design's face and its area to carve. It knows the
// bit and the pixel-to-machine mapping only from their definitions, not from the generator.

#include "canvas/seal_planes.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace koruvan::carvecheck {

struct Bit
{
    bool vShape = false;
    double diameter = 0; // flat
    double angle = 0;    // V, included, degrees
    double tip = 0;      // V
    double radiusAt(double depth) const
    {
        return vShape ? tip / 2 + depth * std::tan(angle / 2 * M_PI / 180) : diameter / 2;
    }
};

struct Mapping
{
    int width = 0, height = 0;
    double diameter = 0; // as the program was made (the effective one for an unframed design)
    double angle = 0;
    bool flip = false;
    double pixelMm() const { return diameter / (height - 40); }
    // Machine millimetres to fractional canvas column and row.
    void toPixel(double mx, double my, double &column, double &row) const
    {
        const double c = (angle + 180) * M_PI / 180;
        const double x = mx * std::cos(c) + my * std::sin(c), y = -mx * std::sin(c) + my * std::cos(c);
        column = x / (flip ? -pixelMm() : pixelMm()) + width / 2.0 - 0.5;
        row = y / pixelMm() + height / 2.0 - 0.5;
    }
};

struct Cut
{
    std::vector<uint8_t> swept; // per pixel, row by row
    std::vector<float> depth;   // per pixel, how deep the bit's flank reaches there
    double deepest = 0;
    bool layersWithin = true; // no cut deeper than the trace's deepest so far plus the pass depth
};

inline Cut sweep(const QStringList &program, const Bit &bit, const Mapping &map, double passDepth = 0)
{
    static const QRegularExpression word(QStringLiteral("([XYZ])(-?[0-9]*\\.?[0-9]+)"));
    Cut cut;
    cut.swept.assign(static_cast<size_t>(map.width) * map.height, 0);
    cut.depth.assign(static_cast<size_t>(map.width) * map.height, 0.f);
    double x = 0, y = 0, z = 0, traceDeepest = 0;
    for (QString line : program) {
        line.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
        double nx = x, ny = y, nz = z;
        for (auto m = word.globalMatch(line); m.hasNext();) {
            const auto match = m.next();
            const double v = match.captured(2).toDouble();
            (match.captured(1) == QLatin1String("X") ? nx : match.captured(1) == QLatin1String("Y") ? ny : nz) = v;
        }
        if (nz >= 0)
            traceDeepest = 0;
        else if (-nz > traceDeepest) {
            if (passDepth > 0 && -nz > traceDeepest + passDepth + 1e-9)
                cut.layersWithin = false;
            traceDeepest = -nz;
        }
        if (std::min(z, nz) < 0) {
            const double depth = -std::min(z, nz);
            cut.deepest = std::max(cut.deepest, depth);
            const double r = bit.radiusAt(depth) / map.pixelMm();
            double ac, ar, bc, br;
            map.toPixel(x, y, ac, ar);
            map.toPixel(nx, ny, bc, br);
            const double dx = bc - ac, dy = br - ar, len2 = dx * dx + dy * dy;
            for (int py = std::max(0, int(std::min(ar, br) - r) - 1);
                 py <= std::min(map.height - 1, int(std::max(ar, br) + r) + 1); ++py)
                for (int px = std::max(0, int(std::min(ac, bc) - r) - 1);
                     px <= std::min(map.width - 1, int(std::max(ac, bc) + r) + 1); ++px) {
                    double t = len2 > 0 ? ((px - ac) * dx + (py - ar) * dy) / len2 : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = px - ac - t * dx, ey = py - ar - t * dy;
                    if (ex * ex + ey * ey <= r * r + 1e-9) {
                        const size_t i = static_cast<size_t>(py) * map.width + px;
                        cut.swept[i] = 1;
                        // A V bit cuts less deep away from its tip; a flat end mill as deep.
                        const double off = std::sqrt(ex * ex + ey * ey) * map.pixelMm();
                        const double reached =
                            bit.vShape ? depth - std::max(0.0, off - bit.tip / 2) / std::tan(bit.angle / 2 * M_PI / 180)
                                       : depth;
                        cut.depth[i] = std::max(cut.depth[i], static_cast<float>(reached));
                    }
                }
        }
        x = nx, y = ny, z = nz;
    }
    return cut;
}

// Cells of a grid within `r` (cells) of a marked cell: the nearest marked cell in each column
// first, then the nearest of those within reach along the row.
inline std::vector<uint8_t> within(const std::vector<uint8_t> &marked, int w, int h, double r)
{
    const int far = 1 << 20;
    std::vector<int> up(static_cast<size_t>(w) * h);
    for (int x = 0; x < w; ++x) {
        int d = far;
        for (int y = 0; y < h; ++y) {
            d = marked[size_t(y) * w + x] ? 0 : std::min(far, d + 1);
            up[size_t(y) * w + x] = d;
        }
        d = far;
        for (int y = h - 1; y >= 0; --y) {
            d = marked[size_t(y) * w + x] ? 0 : std::min(far, d + 1);
            up[size_t(y) * w + x] = std::min(up[size_t(y) * w + x], d);
        }
    }
    const int reach = static_cast<int>(std::ceil(r));
    std::vector<uint8_t> out(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = std::max(0, x - reach); k <= std::min(w - 1, x + reach); ++k) {
                const double g = up[size_t(y) * w + k];
                if ((k - x) * (k - x) + g * g < r * r) {
                    out[size_t(y) * w + x] = 1;
                    break;
                }
            }
    return out;
}

// Pixels to carve where the bit fits with its centre on them at `depth`, its edge out of
// every face pixel.
inline std::vector<uint8_t> roomFor(const SealPlane &carve, const Bit &bit, double depth, const Mapping &map)
{
    std::vector<uint8_t> face(static_cast<size_t>(map.width) * map.height, 0);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            face[size_t(y) * map.width + x] = !carve.at(x, y);
    std::vector<uint8_t> room = within(face, map.width, map.height, bit.radiusAt(depth) / map.pixelMm() + 0.5 - 1e-9);
    for (auto &r : room)
        r = !r;
    return room;
}

// Pixels to carve that the bit can reach at `depth`: it may stand at any point of a
// half-pixel grid where its edge stays out of every face pixel (taken as a square, so half
// a pixel beyond its centre).
inline std::vector<uint8_t> reachable(const SealPlane &carve, const Bit &bit, double depth, const Mapping &map)
{
    const int fw = 2 * map.width, fh = 2 * map.height;
    const double r = bit.radiusAt(depth) / map.pixelMm();
    std::vector<uint8_t> face(static_cast<size_t>(fw) * fh, 0);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            face[size_t(2 * y) * fw + 2 * x] = !carve.at(x, y);
    std::vector<uint8_t> centres = within(face, fw, fh, 2 * (r + 0.5) - 1e-9);
    for (auto &c : centres)
        c = !c;
    const std::vector<uint8_t> reached = within(centres, fw, fh, 2 * r);
    std::vector<uint8_t> out(static_cast<size_t>(map.width) * map.height, 0);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x)
            out[size_t(y) * map.width + x] = carve.at(x, y) && reached[size_t(2 * y) * fw + 2 * x];
    return out;
}

} // namespace koruvan::carvecheck
