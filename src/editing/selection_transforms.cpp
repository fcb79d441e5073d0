#include "editing/selection_transforms.h"

#include "canvas/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace koruvan {

namespace {

void fitScratchBitmap(SealCanvas &canvas)
{
    if (canvas.BMP3.size() != canvas.BMP1.size())
        canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
}

// Copies `source` over `target` on the canvas part of the planes.
void copyCanvasPart(SealPlane &target, const SealPlane &source, int width, int height)
{
    for (int y = 0; y < height; ++y)
        std::memcpy(target.row(y), source.row(y), static_cast<size_t>(width));
}

// A pixel that is floating and not already stroke; the bend and thickening passes move only
// these, so floating pixels lying on a stroke are dropped by every pass that runs.
bool liftedPixel(const SealPlanes &planes, int x, int y) { return planes.BMPARY4[x][y] && !planes.BMPARY1[x][y]; }

// Displacement of one line of a bend from V, the squared distance term of its ellipse.
// "center" moves the middle of the box by N; the one-sided anchors move the far end by N.
int bendDisplacement(double v, int n, bool centred)
{
    if (v < 0)
        v = 0;
    const double root = std::sqrt(v);
    if (centred)
        return n > 0 ? static_cast<int>(roundHalfEven(root)) : -static_cast<int>(roundHalfEven(root));
    return n > 0 ? static_cast<int>(roundHalfEven(n - root)) : -static_cast<int>(roundHalfEven(-n - root));
}

// Moves every lifted pixel of BMPARY4 inside the box along one axis by the displacement of its
// line (a column for the vertical bend, a row for the horizontal one) into a fresh plane, which
// then replaces BMPARY4. Connect mode fills from the target back to a stroke that touched the
// pixel on the side the target moved away from.
void shiftLines(SealCanvas &canvas, const PlaneBox &box, bool columnsMove, const std::vector<int> &displacement,
                bool connect)
{
    SealPlanes &planes = canvas.planes;
    const int width = canvas.width();
    const int height = canvas.height();
    auto strokeAt = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height && planes.BMPARY1[x][y]; };
    SealPlane working;
    for (int row = box.yMin; row <= box.yMax; ++row) {
        for (int col = box.xMin; col <= box.xMax; ++col) {
            if (!liftedPixel(planes, col, row))
                continue;
            if (columnsMove) {
                const int d = displacement[col];
                const int target = row + d;
                if (target < 0 || target > height - 1)
                    continue;
                working[col][target] = 1;
                if (connect && strokeAt(col, row + 1))
                    for (int i = target; i <= row; ++i)
                        working[col][i] = 1;
                if (connect && strokeAt(col, row - 1))
                    for (int i = row; i <= target; ++i)
                        working[col][i] = 1;
            } else {
                const int d = displacement[row];
                const int target = col + d;
                if (target < 0 || target > width - 1)
                    continue;
                working[target][row] = 1;
                if (connect && strokeAt(col + 1, row))
                    for (int i = target; i <= col; ++i)
                        working[i][row] = 1;
                if (connect && strokeAt(col - 1, row))
                    for (int i = col; i <= target; ++i)
                        working[i][row] = 1;
            }
        }
    }
    copyCanvasPart(planes.BMPARY4, working, width, height);
}

// One direction of the thickening over the plane of lifted pixels. The window of a pixel reaches
// `before` cells back and `after` cells ahead along the direction. Thickening spreads every
// lifted pixel over its window (cut at the canvas edge); thinning keeps a pixel only if its
// whole window is lifted (a window reaching past the canvas edge is not).
void thickenOneWay(const SealPlane &lifted, const PlaneBox &box, int width, int height, bool horizontal, int amount,
                   int before, int after, SealPlane &working)
{
    const std::ptrdiff_t stride = horizontal ? 1 : kPlaneSide;
    const int limit = horizontal ? width : height;
    for (int row = box.yMin; row <= box.yMax; ++row) {
        const uint8_t *source = lifted.row(row);
        uint8_t *target = working.row(row);
        for (int col = box.xMin; col <= box.xMax; ++col) {
            const int position = horizontal ? col : row;
            if (amount > 0) {
                if (!source[col])
                    continue;
                const int from = std::max(position - before, 0) - position;
                const int to = std::min(position + after, limit - 1) - position;
                for (int i = from; i <= to; ++i)
                    target[col + i * stride] = 1;
            } else {
                if (position - before < 0 || position + after > limit - 1)
                    continue;
                bool survives = true;
                for (int i = -before; i <= after && survives; ++i)
                    survives = source[col + i * stride];
                if (survives)
                    target[col] = 1;
            }
        }
    }
}

} // namespace

PlaneBox boundingBox(const SealPlane &plane, int width, int height)
{
    PlaneBox box{width - 1, height - 1, 0, 0};
    for (int y = 0; y < height; ++y) {
        const uint8_t *line = plane.row(y);
        int first = 0;
        while (first < width && !line[first])
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (!line[last])
            --last;
        box.xMin = std::min(box.xMin, first);
        box.xMax = std::max(box.xMax, last);
        box.yMin = std::min(box.yMin, y);
        box.yMax = std::max(box.yMax, y);
    }
    return box;
}

void enterTransformMode(SelectionTransform &transform)
{
    transform.OFFX = transform.OFFY = 0;
    transform.WANX = transform.WANY = 0;
    transform.FUTOX = transform.FUTOY = 0;
    transform.tool = TransformTool::Move;
    transform.connect = false;
}

void leaveTransformMode(SelectionTransform &transform)
{
    transform.ZMX = transform.ZMY = 0;
    transform.OFFX = transform.OFFY = 0;
    transform.connect = false;
}

void chooseTransformTool(SelectionTransform &transform, TransformTool tool)
{
    transform.tool = tool;
    switch (tool) {
    case TransformTool::BendTop:
        transform.WANPOS = BendAnchor::Top;
        break;
    case TransformTool::BendLeft:
        transform.WANPOS = BendAnchor::Left;
        break;
    case TransformTool::BendCenter:
        transform.WANPOS = BendAnchor::Center;
        break;
    case TransformTool::BendRight:
        transform.WANPOS = BendAnchor::Right;
        break;
    case TransformTool::BendBottom:
        transform.WANPOS = BendAnchor::Bottom;
        break;
    default:
        break;
    }
}

void pressArrow(SelectionTransform &t, Arrow arrow)
{
    const int s = t.step;
    // +1 for "↓" and "→", -1 for "↑" and "←".
    const int sign = (arrow == Arrow::Down || arrow == Arrow::Right) ? 1 : -1;
    const bool vertical = arrow == Arrow::Up || arrow == Arrow::Down;
    switch (t.tool) {
    case TransformTool::Move:
        (vertical ? t.OFFY : t.OFFX) += sign * s;
        break;
    // Enlarging: "↑" and "→" grow, "↓" and "←" shrink.
    case TransformTool::Enlarge:
        if (vertical)
            t.ZMY -= sign * s;
        else
            t.ZMX += sign * s;
        break;
    case TransformTool::BendCenter:
        (vertical ? t.WANY : t.WANX) += sign * s;
        break;
    case TransformTool::BendLeft:
    case TransformTool::BendRight:
        if (vertical)
            t.WANY += sign * s;
        break;
    case TransformTool::BendTop:
    case TransformTool::BendBottom:
        if (!vertical)
            t.WANX += sign * s;
        break;
    // Thickening steps by one pixel whatever the step box says; "↑" thickens upwards.
    case TransformTool::Thicken:
        if (vertical)
            t.FUTOY -= sign;
        else
            t.FUTOX += sign;
        break;
    }
}

void rebuildFloatingSelection(SealCanvas &canvas, const SelectionTransform &t)
{
    const int w = canvas.width();
    const int h = canvas.height();
    KAKUTYO2(canvas, t, t.OFFX - t.ZMX, t.OFFY - t.ZMY, t.OFFX + w + t.ZMX, t.OFFY + h + t.ZMY);
    WANKYOKUT(canvas, t);
    WANKYOKUY(canvas, t);
    SENFUTOY(canvas, t);
}

void rotateFloatingSelection(SealCanvas &canvas, SelectionTransform &t, double degrees)
{
    SealPlanes &planes = canvas.planes;
    const int w = canvas.width();
    const int h = canvas.height();
    const PlaneBox box = boundingBox(planes.BMPARY4, w, h);
    SealPlane turned;
    auto put = [&](long x, long y) {
        if (x > 0 && y > 0 && x < w - 1 && y < h - 1)
            turned.at(int(x), int(y)) = 1;
    };
    const double turns = std::remainder(degrees, 360.0) / 90.0;
    if (box.empty()) {
    } else if (turns == std::nearbyint(turns)) {
        // Quarter turns move every pixel exactly. The turned box keeps the middle; where its
        // sides differ by an odd number it moves by the half pixel towards the origin, and the
        // next turn moves it back, so four turns give the selection back as it was.
        const int q = static_cast<int>(std::nearbyint(turns)) & 3;
        const int bw = box.xMax - box.xMin, bh = box.yMax - box.yMin;
        const int left = box.xMin + (bw - bh) / 2, top = box.yMin + (bh - bw) / 2;
        for (int y = box.yMin; y <= box.yMax; ++y)
            for (int x = box.xMin; x <= box.xMax; ++x) {
                if (!planes.BMPARY4.at(x, y))
                    continue;
                switch (q) {
                case 0:
                    put(x, y);
                    break;
                case 1:
                    put(left + (box.yMax - y), top + (x - box.xMin));
                    break;
                case 2:
                    put(box.xMin + box.xMax - x, box.yMin + box.yMax - y);
                    break;
                default:
                    put(left + (y - box.yMin), top + (box.xMax - x));
                    break;
                }
            }
    } else {
        // Other angles: each pixel takes the nearest one turned back onto it.
        const double cx = (box.xMin + box.xMax) * 0.5, cy = (box.yMin + box.yMax) * 0.5;
        const double c = std::cos(degrees * std::numbers::pi / 180.0);
        const double sn = std::sin(degrees * std::numbers::pi / 180.0);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const double dx = x - cx, dy = y - cy;
                const long sx = roundHalfEven(cx + c * dx + sn * dy);
                const long sy = roundHalfEven(cy - sn * dx + c * dy);
                if (sx >= 0 && sy >= 0 && sx < w && sy < h && planes.BMPARY4.at(int(sx), int(sy)))
                    put(x, y);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            planes.BMPARY3.at(x, y) = planes.BMPARY4.at(x, y) = turned.at(x, y);
    t.OFFX = t.OFFY = t.ZMX = t.ZMY = t.WANX = t.WANY = t.FUTOX = t.FUTOY = 0;
}

void KAKUTYO2(SealCanvas &canvas, const SelectionTransform &t, int X1, int Y1, int X2, int Y2)
{
    SealPlanes &planes = canvas.planes;
    const int w = canvas.width();
    const int h = canvas.height();
    if (t.OFFX == 0 && t.OFFY == 0 && t.ZMX == 0 && t.ZMY == 0) {
        copyCanvasPart(planes.BMPARY4, planes.BMPARY3, w, h);
        return;
    }
    // Scale factors and shift of the target box against the canvas, in double precision.
    const double xScale = static_cast<double>(X2 - X1 + 1) / w;
    const double yScale = static_cast<double>(Y2 - Y1 + 1) / h;
    const long xShift = roundHalfEven((X1 + X2 - w) * 0.5);
    const long yShift = roundHalfEven((Y1 + Y2 - h) * 0.5);
    fitScratchBitmap(canvas);
    for (int y = 0; y < h; ++y)
        std::memset(planes.BMPARY4.row(y), 0, static_cast<size_t>(w));

    // The source of a target cell depends on its column and row separately: map each once.
    // A source outside 1 ... side - 2 is invalid (-1).
    auto sourceOf = [](int target, long shift, double scale, int side) {
        const long source = roundHalfEven((target - shift + (scale - 1) * 0.5 * side) / scale);
        return (source > 0 && source < side - 1) ? static_cast<int>(source) : -1;
    };
    std::vector<int> sourceColumn(static_cast<size_t>(w), -1);
    for (int x = 1; x <= w - 2; ++x)
        sourceColumn[x] = sourceOf(x, xShift, xScale, w);

    for (int y = 1; y <= h - 2; ++y) {
        const int y3 = sourceOf(y, yShift, yScale, h);
        if (y3 < 0)
            continue;
        for (int x = 1; x <= w - 2; ++x) {
            const int x3 = sourceColumn[x];
            if (x3 < 0 || !planes.BMPARY3[x3][y3])
                continue;
            planes.BMPARY4[x][y] = 1;
            if (!t.connect || planes.BMPARY1[x3][y3])
                continue;
            // Stretch back to a stroke the source pixel touched, on the side it moved away from.
            // The source lies inside 1 ... side - 2, so its neighbours are on the canvas.
            if (planes.BMPARY1[x3 - 1][y3])
                for (int r = x3; r <= x; ++r)
                    planes.BMPARY4[r][y] = 1;
            if (planes.BMPARY1[x3 + 1][y3])
                for (int r = x; r <= x3; ++r)
                    planes.BMPARY4[r][y] = 1;
            if (planes.BMPARY1[x3][y3 - 1])
                for (int r = y3; r <= y; ++r)
                    planes.BMPARY4[x][r] = 1;
            if (planes.BMPARY1[x3][y3 + 1])
                for (int r = y; r <= y3; ++r)
                    planes.BMPARY4[x][r] = 1;
        }
    }
}

void WANKYOKUT(SealCanvas &canvas, const SelectionTransform &t)
{
    const BendAnchor anchor = t.WANPOS;
    if (t.WANY == 0 || (anchor != BendAnchor::Left && anchor != BendAnchor::Right && anchor != BendAnchor::Center))
        return;
    fitScratchBitmap(canvas);
    const PlaneBox box = boundingBox(canvas.planes.BMPARY4, canvas.width(), canvas.height());
    const int n = t.WANY;
    const bool centred = anchor == BendAnchor::Center;
    const int anchorColumn = centred ? static_cast<int>(roundHalfEven((box.xMax + box.xMin) * 0.5))
                             : anchor == BendAnchor::Right ? box.xMin
                                                           : box.xMax;
    const int boxWidth = box.xMax - box.xMin;

    // The displacement depends on the column only; a box of zero width bends nothing.
    std::vector<int> displacement(kPlaneSide, 0);
    for (int col = box.xMin; col <= box.xMax && boxWidth != 0; ++col) {
        const double x = col - anchorColumn;
        const double v =
            centred ? (1 - (x * x / boxWidth / boxWidth) * 4.0) * n * n : (1 - x * x / boxWidth / boxWidth) * n * n;
        displacement[col] = bendDisplacement(v, n, centred);
    }
    shiftLines(canvas, box, true, displacement, t.connect);
}

void WANKYOKUY(SealCanvas &canvas, const SelectionTransform &t)
{
    const BendAnchor anchor = t.WANPOS;
    if (t.WANX == 0 || (anchor != BendAnchor::Top && anchor != BendAnchor::Bottom && anchor != BendAnchor::Center))
        return;
    fitScratchBitmap(canvas);
    const PlaneBox box = boundingBox(canvas.planes.BMPARY4, canvas.width(), canvas.height());
    const int n = t.WANX;
    const bool centred = anchor == BendAnchor::Center;
    const int anchorRow = centred                        ? static_cast<int>(roundHalfEven((box.yMax + box.yMin) * 0.5))
                          : anchor == BendAnchor::Bottom ? box.yMin
                                                         : box.yMax;
    // The radius and the ellipse term are single precision, each step rounded to float, and only
    // then widened: it decides a one-column displacement in some rows (of rows 10 ... 507 bent by
    // 26 from the bottom, row 107 stays where double precision would move it by one).
    const float radius =
        centred ? static_cast<float>(box.yMax - box.yMin) * 0.5f : static_cast<float>(box.yMax - box.yMin);

    std::vector<int> displacement(kPlaneSide, 0);
    for (int row = box.yMin; row <= box.yMax && radius != 0.0f; ++row) {
        const int y = row - anchorRow;
        float term = static_cast<float>(y * y) / radius;
        term = term / radius;
        float v = 1.0f - term;
        v = v * static_cast<float>(n);
        v = v * static_cast<float>(n);
        displacement[row] = bendDisplacement(static_cast<double>(v), n, centred);
    }
    shiftLines(canvas, box, false, displacement, t.connect);
}

void SENFUTOY(SealCanvas &canvas, const SelectionTransform &t)
{
    if (t.FUTOX == 0 && t.FUTOY == 0)
        return;
    fitScratchBitmap(canvas);
    const PlaneBox box = boundingBox(canvas.planes.BMPARY4, canvas.width(), canvas.height());
    const int w = canvas.width();
    const int h = canvas.height();
    const SealPlanes &planes = canvas.planes;
    // Lifted pixels of the box; the rest of the plane stays false, so a window reaching out of
    // the box reads nothing.
    SealPlane lifted;
    for (int row = box.yMin; row <= box.yMax; ++row) {
        const uint8_t *floating = planes.BMPARY4.row(row);
        const uint8_t *stroke = planes.BMPARY1.row(row);
        uint8_t *line = lifted.row(row);
        for (int col = box.xMin; col <= box.xMax; ++col)
            line[col] = floating[col] & !stroke[col];
    }
    SealPlane working;
    // Horizontally the odd pixel goes to the right, vertically upwards.
    if (t.FUTOX != 0) {
        const int m = std::abs(t.FUTOX);
        thickenOneWay(lifted, box, w, h, true, t.FUTOX, m / 2, m - m / 2, working);
    }
    if (t.FUTOY != 0) {
        const int m = std::abs(t.FUTOY);
        thickenOneWay(lifted, box, w, h, false, t.FUTOY, m - m / 2, m / 2, working);
    }
    copyCanvasPart(canvas.planes.BMPARY4, working, canvas.width(), canvas.height());
}

void stampFloatingSelection(SealCanvas &canvas)
{
    const int w = canvas.width();
    const int h = canvas.height();
    SealPlanes &planes = canvas.planes;
    for (int y = 0; y < h; ++y) {
        uint8_t *stroke = planes.BMPARY1.row(y);
        const uint8_t *floating = planes.BMPARY4.row(y);
        for (int x = 0; x < w; ++x)
            stroke[x] |= floating[x];
        std::memset(planes.BMPARY3.row(y), 0, static_cast<size_t>(w));
    }
}

void confirmSelection(SealCanvas &canvas, SelectionTransform &transform)
{
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    stampFloatingSelection(canvas);
    leaveTransformMode(transform);
}

} // namespace koruvan
