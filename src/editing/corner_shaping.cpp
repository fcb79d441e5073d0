#include "editing/corner_shaping.h"

#include "editing/editing_texts.h"
#include "canvas/utf8.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace koruvan {

namespace {

// The first run of stroke pixels along one box edge: start is the first stroke pixel, end the
// first non-stroke pixel after it, both -1 when not found. The end is recorded only while
// start > 0, so a run starting at canvas row or column 0 never gets one.
struct EdgeRun
{
    int start = -1;
    int end = -1;
};

// The box, cut to the canvas, with the runs of its four edges and a working plane over it.
struct CornerBox
{
    CornerBox(const SealCanvas &canvas, int x1, int y1, int x2, int y2) : strokes(canvas.planes.BMPARY1)
    {
        const int lastX = std::min(canvas.width(), kPlaneSide) - 1;
        const int lastY = std::min(canvas.height(), kPlaneSide) - 1;
        xMin = std::clamp(std::min(x1, x2), 0, lastX);
        xMax = std::clamp(std::max(x1, x2), 0, lastX);
        yMin = std::clamp(std::min(y1, y2), 0, lastY);
        yMax = std::clamp(std::max(y1, y2), 0, lastY);
        columns = xMax - xMin + 1;
        working.assign(static_cast<size_t>(columns) * (yMax - yMin + 1), 0);
        top = run(xMin, xMax, [&](int x) { return strokes[x][yMin]; });
        bottom = run(xMin, xMax, [&](int x) { return strokes[x][yMax]; });
        left = run(yMin, yMax, [&](int y) { return strokes[xMin][y]; });
        right = run(yMin, yMax, [&](int y) { return strokes[xMax][y]; });
    }

    template <typename IsStroke>
    static EdgeRun run(int from, int to, IsStroke isStroke)
    {
        EdgeRun r;
        for (int p = from; p <= to; ++p) {
            if (isStroke(p)) {
                if (r.start == -1)
                    r.start = p;
            } else if (r.start > 0 && r.end == -1) {
                r.end = p;
            }
        }
        return r;
    }

    bool valid() const { return xMin <= xMax && yMin <= yMax; }

    uint8_t &cell(int x, int y) { return working[static_cast<size_t>(y - yMin) * columns + (x - xMin)]; }

    // Sets the working plane on rows rowFrom … rowTo, columns colFrom … colTo (inclusive; empty
    // when a first value exceeds its last), kept inside the box.
    void fill(int rowFrom, int rowTo, int colFrom, int colTo)
    {
        rowFrom = std::max(rowFrom, yMin);
        rowTo = std::min(rowTo, yMax);
        colFrom = std::max(colFrom, xMin);
        colTo = std::min(colTo, xMax);
        for (int y = rowFrom; y <= rowTo; ++y)
            for (int x = colFrom; x <= colTo; ++x)
                cell(x, y) = 1;
    }

    // The box of the stroke plane := the working plane.
    void commit(SealPlane &plane)
    {
        for (int y = yMin; y <= yMax; ++y)
            for (int x = xMin; x <= xMax; ++x)
                plane[x][y] = cell(x, y);
    }

    const SealPlane &strokes;
    int xMin = 0, xMax = -1, yMin = 0, yMax = -1, columns = 0;
    EdgeRun top, bottom, left, right;
    std::vector<uint8_t> working;
};

// Nearest integer to the midpoint, halves to even.
int midpoint(int a, int b) { return static_cast<int>(std::nearbyint((a + b) * 0.5)); }

// The right angle, block by block. Each block looks at the edge runs and, when they show its
// shape, adds bands to the working plane; the bands of all blocks that apply unite. A band
// continues a stroke that crosses an edge straight into the box with the stroke's own width.
struct RightAngleBox : CornerBox
{
    using CornerBox::CornerBox;

    // A stroke crossing the top and the bottom runs straight through; a stroke crossing only
    // the left or only the right joins it.
    void throughTopAndBottom()
    {
        if (top.end > 0 && bottom.end > 0) {
            fill(yMin, yMax, top.start, top.end - 1);
            if (left.end > 0 && right.end < 0)
                fill(left.start, left.end - 1, xMin, top.start);
            if (left.end < 0 && right.end > 0)
                fill(right.start, right.end - 1, bottom.start, xMax);
        }
    }

    // A stroke crossing the left and the right runs straight through; a stroke crossing only
    // the top or only the bottom joins it.
    void throughLeftAndRight()
    {
        if (left.end > 0 && right.end > 0) {
            fill(left.start, left.end - 1, xMin, xMax);
            if (top.end > 0 && bottom.end < 0)
                fill(yMin, left.start, top.start, top.end - 1);
            if (top.end < 0 && bottom.end > 0)
                fill(left.end, yMax, bottom.start, bottom.end - 1);
        }
    }

    // Strokes crossing two neighbouring edges meet in a square corner.
    void cornerOfTopAndLeft()
    {
        if (top.end > 0 && left.end > 0) {
            fill(yMin, left.start - 1, top.start, top.end - 1);
            fill(left.start, left.end - 1, xMin, top.end - 1);
        }
    }

    void cornerOfTopAndRight()
    {
        if (top.end > 0 && right.end > 0 && left.end < 0) {
            fill(yMin, right.start - 1, top.start, top.end - 1);
            fill(right.start, right.end - 1, top.start, xMax);
        }
    }

    void cornerOfBottomAndLeft()
    {
        if (bottom.end > 0 && left.end > 0 && top.end < 0) {
            fill(left.start, left.end - 1, xMin, bottom.end - 1);
            fill(left.end, yMax, bottom.start, bottom.end - 1);
        }
    }

    void cornerOfBottomAndRight()
    {
        if (bottom.end > 0 && right.end > 0 && top.end < 0 && left.end < 0) {
            fill(right.start, right.end - 1, bottom.start, xMax);
            fill(right.end, yMax, bottom.start, bottom.end - 1);
        }
    }

    // A stroke crossing one edge alone runs into the box as far as the strokes inside it reach.
    void onlyBottomUpToTheStrokes()
    {
        if (onlyCrossed(bottom))
            fill(firstStrokeRow(), yMax, bottom.start, bottom.end - 1);
    }

    void onlyTopDownToTheStrokes()
    {
        if (onlyCrossed(top))
            fill(yMin, lastStrokeRow(), top.start, top.end - 1);
    }

    void onlyRightToTheStrokes()
    {
        if (onlyCrossed(right))
            fill(right.start, right.end - 1, firstStrokeColumn(), xMax);
    }

    void onlyLeftToTheStrokes()
    {
        if (onlyCrossed(left) && left.start > yMin)
            fill(left.start, left.end - 1, xMin, lastStrokeColumn());
    }

    // The one stroke crossing the left edge starts at the top corner: it runs across the box.
    void onlyLeftFromTheTopCorner()
    {
        if (onlyCrossed(left) && left.start == yMin)
            fill(yMin, left.end - 1, xMin, xMax);
    }

    // An edge that is stroke from its first corner on lies along a solid area, which fills the
    // box from that edge; a stroke crossing the opposite edge joins it.
    void solidAlongTheBottom()
    {
        if (bottom.start == xMin && bottom.end < 0 && left.start > 0) {
            fill(left.start, yMax, xMin, xMax);
            if (top.end > 0)
                fill(yMin, left.start, top.start, top.end - 1);
        }
    }

    void solidAlongTheTop()
    {
        if (top.start == xMin && top.end < 0 && left.start > 0) {
            fill(yMin, left.end - 1, xMin, xMax);
            if (bottom.end > 0)
                fill(left.start, yMax, bottom.start, bottom.end - 1);
        }
    }

    void solidAlongTheRight()
    {
        if (right.start == yMin && right.end < 0 && top.start > 0) {
            fill(yMin, yMax, top.start, xMax);
            if (left.end > 0)
                fill(left.start, left.end - 1, xMin, xMax);
        }
    }

    void solidAlongTheLeft()
    {
        if (left.start == yMin && left.end < 0 && top.start > 0) {
            fill(yMin, yMax, xMin, top.start);
            if (right.end > 0)
                fill(right.start, right.end - 1, xMin, xMax);
        }
    }

    // The bottom and the right are stroke to the bottom-right corner, the top and left empty.
    void solidInTheBottomRightCorner()
    {
        if (bottom.start > 0 && bottom.end < 0 && right.start > 0 && right.end < 0 && top.start < 0 && left.start < 0)
            fill(right.start, yMax, bottom.start, xMax);
    }

private:
    // Whether a stroke crosses this edge and no other.
    bool onlyCrossed(const EdgeRun &edge) const
    {
        for (const EdgeRun *run : {&top, &bottom, &left, &right})
            if (run == &edge ? run->end <= 0 : run->end >= 0)
                return false;
        return true;
    }

    bool rowHasStroke(int y) const
    {
        for (int x = xMin; x <= xMax; ++x)
            if (strokes[x][y])
                return true;
        return false;
    }

    // The first row of the box that holds a stroke; yMax when none does.
    int firstStrokeRow() const
    {
        for (int y = yMin; y < yMax; ++y)
            if (rowHasStroke(y))
                return y;
        return yMax;
    }

    // The last row of the box that holds a stroke; yMin when none does.
    int lastStrokeRow() const
    {
        for (int y = yMax; y > yMin; --y)
            if (rowHasStroke(y))
                return y;
        return yMin;
    }

    // The columns of the first and the last stroke pixel met scanning the box row by row from
    // the top, each row from the left; -1 when there is none.
    int firstStrokeColumn() const
    {
        for (int y = yMin; y <= yMax; ++y)
            for (int x = xMin; x <= xMax; ++x)
                if (strokes[x][y])
                    return x;
        return -1;
    }

    int lastStrokeColumn() const
    {
        for (int y = yMax; y >= yMin; --y)
            for (int x = xMax; x >= xMin; --x)
                if (strokes[x][y])
                    return x;
        return -1;
    }
};

// The ellipses of a rounded corner: centre and semi-axes (horizontal a, vertical b) of the outer
// and the inner ellipse. Their signs do not matter; a zero semi-axis means no such ellipse.
struct Ellipses
{
    int centreX = 0, centreY = 0;
    int outerA = 0, outerB = 0;
    int innerA = 0, innerB = 0;
};

// Ellipses centred on (x, y) whose semi-axes reach the given columns and rows.
Ellipses filled(int x, int y, int outerColumn, int outerRow) { return {x, y, outerColumn - x, outerRow - y, 0, 0}; }
Ellipses hollow(int x, int y, int innerColumn, int innerRow) { return {x, y, 0, 0, innerColumn - x, innerRow - y}; }
Ellipses ring(int x, int y, int outerColumn, int outerRow, int innerColumn, int innerRow)
{
    return {x, y, outerColumn - x, outerRow - y, innerColumn - x, innerRow - y};
}

// The rounded corner, case by case. Each case gives the ellipses of its shape when the edge
// runs show it.
struct RoundedBox : CornerBox
{
    RoundedBox(const SealCanvas &canvas, int x1, int y1, int x2, int y2) : CornerBox(canvas, x1, y1, x2, y2)
    {
        // An edge whose run starts at its first corner: the solid stretch from the corner ends
        // at the new start; an edge that is stroke all along gets start = end = 0.
        EdgeRun *edges[] = {&top, &bottom, &left, &right};
        const int corners[] = {xMin, xMin, yMin, yMin};
        for (int i = 0; i < 4; ++i)
            if (edges[i]->start == corners[i] && edges[i]->end > 0) {
                edges[i]->start = edges[i]->end;
                edges[i]->end = 0;
            }
        for (int i = 0; i < 4; ++i)
            if (edges[i]->start == corners[i] && edges[i]->end < 0) {
                edges[i]->start = 0;
                edges[i]->end = 0;
            }
    }

    // A stroke crossing one edge ends inside the box: half an ellipse as wide as the stroke and
    // as deep as the box.
    std::optional<Ellipses> endOfStrokeFromTheTop() const
    {
        if (top.end > 0 && bottom.start < 0 && left.start < 0 && right.start < 0) {
            const int x = midpoint(top.start, top.end);
            return filled(x, yMin, top.start, yMax);
        }
        return std::nullopt;
    }

    std::optional<Ellipses> endOfStrokeFromTheBottom() const
    {
        if (bottom.end > 0 && top.start < 0 && left.start < 0 && right.start < 0) {
            const int x = midpoint(bottom.start, bottom.end);
            return filled(x, yMax, bottom.start, yMin);
        }
        return std::nullopt;
    }

    std::optional<Ellipses> endOfStrokeFromTheLeft() const
    {
        if (left.end > 0 && bottom.start < 0 && top.start < 0 && right.start < 0) {
            const int y = midpoint(left.start, left.end);
            return filled(xMin, y, xMax, left.start);
        }
        return std::nullopt;
    }

    std::optional<Ellipses> endOfStrokeFromTheRight() const
    {
        if (right.end > 0 && bottom.start < 0 && top.start < 0 && left.start < 0) {
            const int y = midpoint(right.start, right.end);
            return filled(xMax, y, xMin, right.start);
        }
        return std::nullopt;
    }

    // The box lies in the inner corner of a solid area whose two far edges are all stroke: the
    // corner is hollowed to a quarter ellipse around the box corner named.
    std::optional<Ellipses> innerCornerAtTopLeft() const
    {
        if (top.start > 0 && left.start > 0 && bottom.start == 0 && right.start == 0)
            return hollow(xMin, yMin, top.start, left.start);
        return std::nullopt;
    }

    std::optional<Ellipses> innerCornerAtTopRight() const
    {
        if (top.start > 0 && right.start > 0 && bottom.start == 0 && left.start == 0)
            return hollow(xMax, yMin, top.start, right.start);
        return std::nullopt;
    }

    std::optional<Ellipses> innerCornerAtBottomLeft() const
    {
        if (bottom.start > 0 && left.start > 0 && top.start == 0 && right.start == 0)
            return hollow(xMin, yMax, bottom.start, left.start);
        return std::nullopt;
    }

    std::optional<Ellipses> innerCornerAtBottomRight() const
    {
        if (bottom.start > 0 && right.start > 0 && top.start == 0 && left.start == 0)
            return hollow(xMax, yMax, bottom.start, right.start);
        return std::nullopt;
    }

    // The box lies on the outer corner of an area: a filled quarter ellipse around the box
    // corner named, reaching the points where the area meets the box edges.
    std::optional<Ellipses> outerCornerAtTopLeft() const
    {
        if (top.start > 0 && left.start > 0 && bottom.start < 0 && right.start < 0)
            return filled(xMin, yMin, top.start, left.start);
        return std::nullopt;
    }

    std::optional<Ellipses> outerCornerAtTopRight() const
    {
        if (top.start > 0 && right.start > 0 && bottom.start < 0 && left.start < 0)
            return filled(xMax, yMin, top.start, right.start);
        return std::nullopt;
    }

    std::optional<Ellipses> outerCornerAtBottomLeft() const
    {
        if (bottom.start > 0 && left.start > 0 && top.start < 0 && right.start < 0)
            return filled(xMin, yMax, bottom.start, left.start);
        return std::nullopt;
    }

    std::optional<Ellipses> outerCornerAtBottomRight() const
    {
        if (bottom.start > 0 && right.start > 0 && top.start < 0 && left.start < 0)
            return filled(xMax, yMax, bottom.start, right.start);
        return std::nullopt;
    }

    // A stroke of finite width turns the corner: a quarter ring around the box corner named.
    std::optional<Ellipses> turnAtTopLeft() const
    {
        if (top.end > 0 && bottom.end < 0 && left.end > 0 && right.end < 0)
            return ring(xMin, yMin, top.end, left.end, top.start, left.start);
        return std::nullopt;
    }

    std::optional<Ellipses> turnAtTopRight() const
    {
        if (top.end > 0 && bottom.end < 0 && left.end < 0 && right.end > 0)
            return ring(xMax, yMin, top.start, right.end, top.end, right.start);
        return std::nullopt;
    }

    std::optional<Ellipses> turnAtBottomLeft() const
    {
        if (top.end < 0 && bottom.end > 0 && left.end > 0 && right.end < 0)
            return ring(xMin, yMax, bottom.end, left.start, bottom.start, left.end);
        return std::nullopt;
    }

    std::optional<Ellipses> turnAtBottomRight() const
    {
        if (top.end < 0 && bottom.end > 0 && left.end < 0 && right.end > 0)
            return ring(xMax, yMax, bottom.start, right.start, bottom.end, right.end);
        return std::nullopt;
    }

    // The working plane := the shape of the ellipses over the box: outside the inner ellipse,
    // inside the outer one, or between them when both are there.
    void draw(const Ellipses &e)
    {
        enum class Shape { Hollow, Cap, Ring };
        Shape shape;
        if (e.outerA == 0 && e.innerA != 0 && e.innerB != 0)
            shape = Shape::Hollow;
        else if (e.innerA == 0 && e.outerA != 0 && e.outerB != 0)
            shape = Shape::Cap;
        else if (e.outerA != 0 && e.outerB != 0 && e.innerA != 0 && e.innerB != 0)
            shape = Shape::Ring;
        else
            return;
        // Single precision, widened to double for the comparison with 1.
        const float outerA2 = static_cast<float>(e.outerA * e.outerA),
                    outerB2 = static_cast<float>(e.outerB * e.outerB);
        const float innerA2 = static_cast<float>(e.innerA * e.innerA),
                    innerB2 = static_cast<float>(e.innerB * e.innerB);
        for (int row = yMin; row <= yMax; ++row) {
            const float dy = static_cast<float>(row - e.centreY) + 0.5f;
            for (int col = xMin; col <= xMax; ++col) {
                const float dx = static_cast<float>(col - e.centreX) + 0.5f;
                const auto insideOuter = [&] {
                    return static_cast<double>(dy * dy / outerB2 + dx * dx / outerA2) <= 1.0;
                };
                const auto outsideInner = [&] {
                    return static_cast<double>(dy * dy / innerB2 + dx * dx / innerA2) > 1.0;
                };
                bool set = false;
                if (shape == Shape::Hollow)
                    set = outsideInner();
                else if (shape == Shape::Cap)
                    set = insideOuter();
                else
                    set = insideOuter() && outsideInner();
                cell(col, row) = set;
            }
        }
    }
};

} // namespace

void TYOKKAKU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2)
{
    RightAngleBox box(canvas, X1, Y1, X2, Y2);
    if (!box.valid())
        return;
    box.throughTopAndBottom();
    box.throughLeftAndRight();
    box.cornerOfTopAndLeft();
    box.cornerOfTopAndRight();
    box.cornerOfBottomAndLeft();
    box.cornerOfBottomAndRight();
    box.onlyBottomUpToTheStrokes();
    box.onlyTopDownToTheStrokes();
    box.onlyRightToTheStrokes();
    box.onlyLeftToTheStrokes();
    box.onlyLeftFromTheTopCorner();
    box.solidAlongTheBottom();
    box.solidAlongTheTop();
    box.solidAlongTheRight();
    box.solidAlongTheLeft();
    box.solidInTheBottomRightCorner();
    box.commit(canvas.planes.BMPARY1);
}

QStringList KADOMARU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2)
{
    QStringList messages;
    RoundedBox box(canvas, X1, Y1, X2, Y2);
    if (!box.valid())
        return messages;
    // The cases are tried in this order; the last that applies gives the shape.
    std::optional<Ellipses> shape;
    const auto take = [&shape](std::optional<Ellipses> found) {
        if (found)
            shape = found;
        return found;
    };
    take(box.endOfStrokeFromTheTop());
    take(box.endOfStrokeFromTheBottom());
    take(box.endOfStrokeFromTheLeft());
    take(box.endOfStrokeFromTheRight());
    if (const auto inner = take(box.innerCornerAtTopLeft()))
        messages << utf8(editing_texts::kInnerAxisA) + QString::number(inner->innerA)
                 << utf8(editing_texts::kInnerAxisB) + QString::number(inner->innerB);
    take(box.innerCornerAtTopRight());
    take(box.innerCornerAtBottomLeft());
    take(box.innerCornerAtBottomRight());
    take(box.outerCornerAtTopLeft());
    take(box.outerCornerAtTopRight());
    take(box.outerCornerAtBottomLeft());
    take(box.outerCornerAtBottomRight());
    take(box.turnAtTopLeft());
    take(box.turnAtTopRight());
    take(box.turnAtBottomLeft());
    take(box.turnAtBottomRight());
    if (shape)
        box.draw(*shape);
    box.commit(canvas.planes.BMPARY1);
    return messages;
}

} // namespace koruvan
