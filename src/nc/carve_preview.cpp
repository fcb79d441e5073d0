/*
 * Replays an NC program over the seal design and reports what the bit would remove. Each program
 * line moves a tracked position; moves that go below the surface are swept into a per-pixel cut
 * mask. That mask is then compared with the design's planes to colour the picture and count
 * carving left standing and raised pixels lost. The percentages and the text are derived from
 * those counts, while the time comes from the toolpath summary.
 */
#include "nc/carve_preview.h"

#include "nc/nc_program.h"
#include "nc/nc_texts.h"
#include "nc/toolpath_summary.h"
#include "canvas/utf8.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace koruvan {

namespace {

struct Position
{
    double x = 0, y = 0, z = 0;
};

} // namespace

// The 100.0 factor keeps the division fractional: 5 lost of 200 raised gives 2.5. With no raised
// pixels the result is 0 instead of a division by zero.
double CarveSimulation::lostPercent() const { return raisedPixels > 0 ? 100.0 * lostPixels / raisedPixels : 0.0; }
double CarveSimulation::leftPercent() const { return carvePixels > 0 ? 100.0 * leftPixels / carvePixels : 0.0; }

QString minutesAndSeconds(double seconds)
{
    // Rounding before the split carries properly: 59.6 becomes 60 and prints 1:00, not 0:60.
    // Negative times print as 0:00, and hours stay in the minutes.
    const long whole = std::max(0L, std::lrint(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString CarveSimulation::figures() const
{
    return utf8(nc_texts::kCarveFigures)
        .arg(QString::number(lostPercent(), 'f', 1), QString::number(leftPercent(), 'f', 1),
             minutesAndSeconds(seconds));
}

CarveSimulation simulateCarve(const QStringList &program, const CarvingBit &bit, const SealCanvas &design,
                              const MachineTransform &transform, const MotionSettings &motion)
{
    const int w = design.width(), h = design.height();
    // TYOKOKUDATA gets a copy, so the caller's design stays untouched; the plane references below
    // point into that copy.
    SealCanvas work = design;
    TYOKOKUDATA(work);
    const SealPlane &carve = work.planes.BMPARYHORI;
    const SealPlane &face = work.planes.BMPARYINZAI;
    const SealPlane &frame = work.planes.BMPARYWAKU;

    std::vector<uint8_t> cut(static_cast<size_t>(w) * h, 0);
    const double pixelMm = std::fabs(transform.STPY());
    auto sweep = [&](const Position &a, const Position &b) {
        // The deeper end sets the width for the whole move, so a slanted move counts as wide as at
        // its lowest point.
        const double depth = -std::min(a.z, b.z);
        // Millimetres become pixels here: 0.3 mm at 0.1 mm per pixel is 3. An unknown bit gets
        // half a pixel, a trace about one pixel wide.
        const double radius = (bit.known() ? bit.surfaceRadius(depth) : pixelMm * 0.5) / pixelMm;
        const MachinePoint p = transform.canvasPoint({a.x, a.y}), q = transform.canvasPoint({b.x, b.y});
        const double dx = q.x - p.x, dy = q.y - p.y, len2 = dx * dx + dy * dy, r2 = radius * radius;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(p.x, q.x) - radius)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(p.x, q.x) + radius)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(p.y, q.y) - radius)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(p.y, q.y) + radius)));
        for (int y = y0; y <= y1; ++y) {
            uint8_t *row = cut.data() + static_cast<size_t>(y) * w;
            for (int x = x0; x <= x1; ++x) {
                // Clamping t rounds off the ends of the stroke; a straight plunge has no length
                // and marks a disc.
                const double t = len2 > 0 ? std::clamp(((x - p.x) * dx + (y - p.y) * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = x - (p.x + t * dx), ey = y - (p.y + t * dy);
                // A pixel whose centre the bit's edge passes through counts as cut.
                if (ex * ex + ey * ey <= r2 + 1e-9)
                    row[x] = 1;
            }
        }
    };

    Position at;
    for (const QString &line : program) {
        const NcWords words = readNcWords(line);
        // An axis missing from the line keeps its last value.
        const Position to{words.x.value_or(at.x), words.y.value_or(at.y), words.z.value_or(at.z)};
        if (std::min(at.z, to.z) < 0)
            sweep(at, to);
        at = to;
    }

    CarveSimulation result;
    result.picture = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *pixels = reinterpret_cast<QRgb *>(result.picture.scanLine(y));
        const uint8_t *cutRow = cut.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            // The carving plane is tested first, so a pixel also set in another plane counts only
            // as carving.
            if (carve.at(x, y)) {
                ++result.carvePixels;
                const bool reached = cutRow[x];
                result.leftPixels += !reached;
                pixels[x] = reached ? carve_colours::kCarved : carve_colours::kLeft;
            } else if (face.at(x, y) || frame.at(x, y)) {
                ++result.raisedPixels;
                result.lostPixels += cutRow[x];
                pixels[x] = cutRow[x] ? carve_colours::kFaceLost : carve_colours::kRaised;
            } else {
                pixels[x] = carve_colours::kOffFace;
            }
        }
    }
    result.seconds = summarizeToolpath(program, motion).seconds;
    return result;
}

} // namespace koruvan
