/*
 * Turns set-up choices into G-code text and reads a program's extent, without sending anything.
 * Both trace builders first work out corner points, then a path of feed moves that closes on the
 * first point, and hand it to traceAround(), which adds the approach and the way back.
 * programBounds() steps through a program line by line and yields the box that boundsTraceLines()
 * goes round. The settings table at the end is constant data, searched by number.
 */
#include "machine/machine_setup_lines.h"

#include "machine/machine_lines.h"
#include "nc/machine_transform.h"
#include "canvas/numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace koruvan {

namespace {

QString mm(double value) { return formatCoordinate(value); }

QString xy(const MachinePoint &point) { return QStringLiteral("X%1 Y%2").arg(mm(point.x), mm(point.y)); }

// The path must begin at `first` and leave Z alone, since the rapid here brings the bit to `first`
// and nothing between it and the return sets the height again.
QStringList traceAround(const QStringList &path, const MachinePoint &first, double safeZ, const AxisValues &start)
{
    // The order matters: spindle off before anything moves, millimetres and absolute coordinates
    // before the first coordinate, and Z to the safe height before X and Y travel.
    QStringList lines = {QStringLiteral("M5"), QStringLiteral("G21 G90"), QStringLiteral("G0 Z%1").arg(mm(safeZ)),
                         QStringLiteral("G0 ") + xy(first)};
    lines << path;
    // Back over the start while still at `safeZ`, and only then down. Joining the two moves would
    // lower the bit on a slant across the blank.
    lines << QStringLiteral("G0 ") + xy({start.x, start.y}) << QStringLiteral("G0 Z%1").arg(mm(start.z));
    return lines;
}

} // namespace

QString jogCommand(const AxisValues &delta, double feed)
{
    // Written as a negation so that a NaN feed is refused too; `feed <= 0.0` would let it through.
    if (!(feed > 0.0))
        return {};
    QString words;
    const std::array<std::pair<char, double>, 3> axes = {{{'X', delta.x}, {'Y', delta.y}, {'Z', delta.z}}};
    for (const auto &[letter, value] : axes) {
        // A travel below 0.0005 mm counts as no move: a delta of X 0.0004, Y 1.5, Z 0 sends a Y
        // word alone. When no axis passes, the command is empty.
        if (std::fabs(value) >= 0.0005)
            words += QStringLiteral(" ") + QLatin1Char(letter) + mm(value);
    }
    if (words.isEmpty())
        return {};
    return QStringLiteral("$J=G91 G21") + words + QStringLiteral(" F") + formatReal(feed);
}

// Each line is parsed from the position the line before it left, so the lines must come in program
// order. From X5 Y3, a plunge to Z-0.2 and then a cut to X8 give X 5 to 8 and Y 3 to 3. A program
// that never goes below 0 gives nullopt.
std::optional<ProgramBounds> programBounds(const QStringList &lines)
{
    std::optional<ProgramBounds> bounds;
    // The first point sets both corners of the box. Starting from a zeroed box instead would pull
    // the work zero into every extent.
    const auto include = [&bounds](double x, double y) {
        if (!bounds) {
            bounds = ProgramBounds{x, y, x, y};
            return;
        }
        bounds->minX = std::min(bounds->minX, x);
        bounds->maxX = std::max(bounds->maxX, x);
        bounds->minY = std::min(bounds->minY, y);
        bounds->maxY = std::max(bounds->maxY, y);
    };
    MachinePosition position;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('(')) || line.startsWith(QLatin1Char('$')))
            continue;
        const ParsedLine parsed = parseMachineLine(line, position);
        // A line that does not parse leaves the position as it was, and the next one is read from
        // there.
        if (parsed.error)
            continue;
        // The height at the end of the move decides. Both ends count, because a cut starts where
        // the move before it stopped.
        if (parsed.after.z < 0.0) {
            include(position.x, position.y);
            include(parsed.after.x, parsed.after.y);
        }
        position = parsed.after;
    }
    return bounds;
}

QStringList outlineTraceLines(const OutlineShape &shape, double safeZ, double feed, const AxisValues &start)
{
    // The transform's height only sets the pixel scale, which a shape in millimetres does not use.
    const MachineTransform turn(100, 100, 1.0, shape.angleDegrees, shape.flip);
    const double half = shape.sizeMm / 2.0;
    const double mirror = shape.flip ? -1.0 : 1.0;
    const QString f = QStringLiteral(" F") + formatReal(feed);
    std::vector<MachinePoint> points;
    // Before mirror and turn the points run counterclockwise: a 10 mm square starts at 5,5 and
    // goes to -5,5, a 10 mm circle starts at 5,0 and goes to 0,5.
    if (shape.square) {
        for (const auto &[x, y] : {std::pair{half, half}, {-half, half}, {-half, -half}, {half, -half}})
            points.push_back(turn.rotate(mirror * x, y));
    } else {
        for (const auto &[x, y] : {std::pair{half, 0.0}, {0.0, half}, {-half, 0.0}, {0.0, -half}})
            points.push_back(turn.rotate(mirror * x, y));
    }
    QStringList path;
    // A mirror turns the circle's way round.
    const QString arc = shape.flip ? QStringLiteral("G2 ") : QStringLiteral("G3 ");
    // The path starts with the second point, as the bit already stands on the first. With four
    // points the last round has k = 4, and 4 % 4 = 0 closes the outline.
    for (std::size_t k = 1; k <= points.size(); ++k) {
        const MachinePoint &from = points[k - 1];
        const MachinePoint &to = points[k % points.size()];
        if (shape.square)
            path << QStringLiteral("G1 ") + xy(to) + f;
        else
            path << arc + xy(to) + QStringLiteral(" I%1 J%2").arg(mm(-from.x), mm(-from.y)) + f;
    }
    return traceAround(path, points.front(), safeZ, start);
}

QStringList boundsTraceLines(const ProgramBounds &b, double safeZ, double feed, const AxisValues &start)
{
    const QString f = QStringLiteral(" F") + formatReal(feed);
    // Counterclockwise from the lower left. The path visits corners 1, 2, 3 and then 0 again.
    const MachinePoint corners[] = {{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}};
    QStringList path;
    for (int k = 1; k <= 4; ++k)
        path << QStringLiteral("G1 ") + xy(corners[k % 4]) + f;
    return traceAround(path, corners[0], safeZ, start);
}

namespace {

// The numbers have gaps (6 is followed by 10), so a row's index is not its setting number. The
// first row with a matching number wins, so a number should stand here once.
constexpr GrblSettingInfo kSettings[] = {
    {0, "ステップパルス幅", "µs"},
    {1, "ステップ待機遅延", "ms"},
    {2, "ステップ信号反転", "マスク"},
    {3, "方向信号反転", "マスク"},
    {4, "ステップ有効信号反転", "オン/オフ"},
    {5, "リミット入力反転", "オン/オフ"},
    {6, "プローブ入力反転", "オン/オフ"},
    {10, "状態報告の内容", "マスク"},
    {11, "コーナー偏差", "mm"},
    {12, "円弧の許容誤差", "mm"},
    {13, "インチで報告", "オン/オフ"},
    {20, "ソフトリミット", "オン/オフ"},
    {21, "ハードリミット", "オン/オフ"},
    {22, "原点復帰", "オン/オフ"},
    {23, "原点復帰の方向反転", "マスク"},
    {24, "原点復帰の送り速度", "mm/min"},
    {25, "原点復帰の探索速度", "mm/min"},
    {26, "原点スイッチのチャタリング除去", "ms"},
    {27, "原点復帰の引き戻し距離", "mm"},
    {30, "主軸の最高回転数", "RPM"},
    {31, "主軸の最低回転数", "RPM"},
    {32, "レーザーモード", "オン/オフ"},
    {100, "X軸 ステップ数", "step/mm"},
    {101, "Y軸 ステップ数", "step/mm"},
    {102, "Z軸 ステップ数", "step/mm"},
    {110, "X軸 最高速度", "mm/min"},
    {111, "Y軸 最高速度", "mm/min"},
    {112, "Z軸 最高速度", "mm/min"},
    {120, "X軸 加速度", "mm/s²"},
    {121, "Y軸 加速度", "mm/s²"},
    {122, "Z軸 加速度", "mm/s²"},
    {130, "X軸 最大移動距離", "mm"},
    {131, "Y軸 最大移動距離", "mm"},
    {132, "Z軸 最大移動距離", "mm"},
};

} // namespace

// The pointer leads into the constant table: it stays valid as long as the program runs and is not
// the caller's to free.
const GrblSettingInfo *grblSettingInfo(int id)
{
    for (const GrblSettingInfo &info : kSettings) {
        if (info.id == id)
            return &info;
    }
    return nullptr;
}

int grblSettingCount() { return static_cast<int>(std::size(kSettings)); }

} // namespace koruvan
