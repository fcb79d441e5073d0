#include "editing/corner_shaping.h"

#include "editing/editing_texts.h"

#include <algorithm>
#include <cmath>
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

} // namespace

void TYOKKAKU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2)
{
    CornerBox box(canvas, X1, Y1, X2, Y2);
    if (!box.valid())
        return;
    const int XMIN = box.xMin, XMAX = box.xMax, YMIN = box.yMin, YMAX = box.yMax;
    const int X11 = box.top.start, X12 = box.top.end;
    const int X21 = box.bottom.start, X22 = box.bottom.end;
    const int Y11 = box.left.start, Y12 = box.left.end;
    const int Y21 = box.right.start, Y22 = box.right.end;
    const SealPlane &s = box.strokes;
    auto fill = [&](int r0, int r1, int c0, int c1) { box.fill(r0, r1, c0, c1); };

    if (X12 > 0 && X22 > 0) { // 1: top and bottom crossed
        fill(YMIN, YMAX, X11, X12 - 1);
        if (Y12 > 0 && Y22 < 0)
            fill(Y11, Y12 - 1, XMIN, X11);
        if (Y12 < 0 && Y22 > 0)
            fill(Y21, Y22 - 1, X21, XMAX);
    }
    if (Y12 > 0 && Y22 > 0) { // 2: left and right crossed
        fill(Y11, Y12 - 1, XMIN, XMAX);
        if (X12 > 0 && X22 < 0)
            fill(YMIN, Y11, X11, X12 - 1);
        if (X12 < 0 && X22 > 0)
            fill(Y12, YMAX, X21, X22 - 1);
    }
    if (X12 > 0 && Y12 > 0) { // 3: top and left
        fill(YMIN, Y11 - 1, X11, X12 - 1);
        fill(Y11, Y12 - 1, XMIN, X12 - 1);
    }
    if (X12 > 0 && Y22 > 0 && Y12 < 0) { // 4: top and right
        fill(YMIN, Y21 - 1, X11, X12 - 1);
        fill(Y21, Y22 - 1, X11, XMAX);
    }
    if (X22 > 0 && Y12 > 0 && X12 < 0) { // 5: bottom and left
        fill(Y11, Y12 - 1, XMIN, X22 - 1);
        fill(Y12, YMAX, X21, X22 - 1);
    }
    if (X22 > 0 && Y22 > 0 && X12 < 0 && Y12 < 0) { // 6: bottom and right
        fill(Y21, Y22 - 1, X21, XMAX);
        fill(Y22, YMAX, X21, X22 - 1);
    }
    if (X22 > 0 && X12 < 0 && Y12 < 0 && Y22 < 0) { // 7: only the bottom, up to the first stroke row
        int firstRow = YMAX;
        for (int y = YMIN; y <= YMAX && firstRow == YMAX; ++y)
            for (int x = XMIN; x <= XMAX; ++x)
                if (s[x][y]) {
                    firstRow = y;
                    break;
                }
        fill(firstRow, YMAX, X21, X22 - 1);
    }
    if (X12 > 0 && X22 < 0 && Y12 < 0 && Y22 < 0) { // 8: only the top, down to the last stroke row
        int lastRow = YMIN;
        for (int y = YMAX; y >= YMIN && lastRow == YMIN; --y)
            for (int x = XMIN; x <= XMAX; ++x)
                if (s[x][y]) {
                    lastRow = y;
                    break;
                }
        fill(YMIN, lastRow, X11, X12 - 1);
    }
    // 9 and 10 scan the box row by row from the top, each row from the left.
    const bool onlyRight = Y22 > 0 && X12 < 0 && X22 < 0 && Y12 < 0;
    const bool onlyLeft = Y12 > 0 && X12 < 0 && Y22 < 0 && X22 < 0;
    if (onlyRight || (onlyLeft && Y11 > YMIN)) {
        int firstColumn = -1;
        int lastColumn = -1;
        for (int y = YMIN; y <= YMAX; ++y)
            for (int x = XMIN; x <= XMAX; ++x)
                if (s[x][y]) {
                    if (firstColumn < 0)
                        firstColumn = x;
                    lastColumn = x;
                }
        if (onlyRight) // 9
            fill(Y21, Y22 - 1, firstColumn, XMAX);
        if (onlyLeft && Y11 > YMIN) // 10
            fill(Y11, Y12 - 1, XMIN, lastColumn);
    }
    if (onlyLeft && Y11 == YMIN) // 11
        fill(YMIN, Y12 - 1, XMIN, XMAX);
    if (X21 == XMIN && X22 < 0 && Y11 > 0) { // 12
        fill(Y11, YMAX, XMIN, XMAX);
        if (X12 > 0)
            fill(YMIN, Y11, X11, X12 - 1);
    }
    if (X11 == XMIN && X12 < 0 && Y11 > 0) { // 13
        fill(YMIN, Y12 - 1, XMIN, XMAX);
        if (X22 > 0)
            fill(Y11, YMAX, X21, X22 - 1);
    }
    if (Y21 == YMIN && Y22 < 0 && X11 > 0) { // 14
        fill(YMIN, YMAX, X11, XMAX);
        if (Y12 > 0)
            fill(Y11, Y12 - 1, XMIN, XMAX);
    }
    if (Y11 == YMIN && Y12 < 0 && X11 > 0) { // 15
        fill(YMIN, YMAX, XMIN, X11);
        if (Y22 > 0)
            fill(Y21, Y22 - 1, XMIN, XMAX);
    }
    if (X21 > 0 && X22 < 0 && Y21 > 0 && Y22 < 0 && X11 < 0 && Y11 < 0) // 16
        fill(Y21, YMAX, X21, XMAX);

    box.commit(canvas.planes.BMPARY1);
}

QStringList KADOMARU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2)
{
    QStringList messages;
    CornerBox box(canvas, X1, Y1, X2, Y2);
    if (!box.valid())
        return messages;
    const int XMIN = box.xMin, XMAX = box.xMax, YMIN = box.yMin, YMAX = box.yMax;

    // An edge whose run starts at its first corner: the solid stretch from the corner ends at
    // the new start; an edge that is stroke all along gets start = end = 0.
    EdgeRun *edges[] = {&box.top, &box.bottom, &box.left, &box.right};
    const int corners[] = {XMIN, XMIN, YMIN, YMIN};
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
    const int X11 = box.top.start, X12 = box.top.end;
    const int X21 = box.bottom.start, X22 = box.bottom.end;
    const int Y11 = box.left.start, Y12 = box.left.end;
    const int Y21 = box.right.start, Y22 = box.right.end;

    // Centre (x0, y0); outer semi-axes (ra1, rb1), inner (ra2, rb2); signs do not matter.
    int x0 = XMIN, y0 = YMIN, ra1 = 0, rb1 = 0, ra2 = 0, rb2 = 0;
    auto set = [&](int cx, int cy, int a1, int b1, int a2, int b2) {
        x0 = cx;
        y0 = cy;
        ra1 = a1 - cx;
        rb1 = b1 - cy;
        ra2 = a2 - cx;
        rb2 = b2 - cy;
    };
    // A zero semi-axis is given as the centre's own coordinate.
    // Stroke ends (1-4): half an ellipse as wide as the stroke and as deep as the box.
    if (X12 > 0 && X21 < 0 && Y11 < 0 && Y21 < 0) {
        const int cx = midpoint(X11, X12);
        set(cx, YMIN, X11, YMAX, cx, YMIN);
    }
    if (X22 > 0 && X11 < 0 && Y11 < 0 && Y21 < 0) {
        const int cx = midpoint(X21, X22);
        set(cx, YMAX, X21, YMIN, cx, YMAX);
    }
    if (Y12 > 0 && X21 < 0 && X11 < 0 && Y21 < 0) {
        const int cy = midpoint(Y11, Y12);
        set(XMIN, cy, XMAX, Y11, XMIN, cy);
    }
    if (Y22 > 0 && X21 < 0 && X11 < 0 && Y11 < 0) {
        const int cy = midpoint(Y21, Y22);
        set(XMAX, cy, XMIN, Y21, XMAX, cy);
    }
    // Inner corners of a solid area (5-8): hollowed to a quarter ellipse.
    if (X11 > 0 && Y11 > 0 && X21 == 0 && Y21 == 0) {
        set(XMIN, YMIN, XMIN, YMIN, X11, Y11);
        messages << QString::fromUtf8(editing_texts::kInnerAxisA) + QString::number(ra2)
                 << QString::fromUtf8(editing_texts::kInnerAxisB) + QString::number(rb2);
    }
    if (X11 > 0 && Y21 > 0 && X21 == 0 && Y11 == 0)
        set(XMAX, YMIN, XMAX, YMIN, X11, Y21);
    if (X21 > 0 && Y11 > 0 && X11 == 0 && Y21 == 0)
        set(XMIN, YMAX, XMIN, YMAX, X21, Y11);
    if (X21 > 0 && Y21 > 0 && X11 == 0 && Y11 == 0)
        set(XMAX, YMAX, XMAX, YMAX, X21, Y21);
    // Outer corners (9-12): a filled quarter ellipse.
    if (X11 > 0 && Y11 > 0 && X21 < 0 && Y21 < 0)
        set(XMIN, YMIN, X11, Y11, XMIN, YMIN);
    if (X11 > 0 && Y21 > 0 && X21 < 0 && Y11 < 0)
        set(XMAX, YMIN, X11, Y21, XMAX, YMIN);
    if (X21 > 0 && Y11 > 0 && X11 < 0 && Y21 < 0)
        set(XMIN, YMAX, X21, Y11, XMIN, YMAX);
    if (X21 > 0 && Y21 > 0 && X11 < 0 && Y11 < 0)
        set(XMAX, YMAX, X21, Y21, XMAX, YMAX);
    // A stroke turning the corner (13-16): a quarter ring.
    if (X12 > 0 && X22 < 0 && Y12 > 0 && Y22 < 0)
        set(XMIN, YMIN, X12, Y12, X11, Y11);
    if (X12 > 0 && X22 < 0 && Y12 < 0 && Y22 > 0)
        set(XMAX, YMIN, X11, Y22, X12, Y21);
    if (X12 < 0 && X22 > 0 && Y12 > 0 && Y22 < 0)
        set(XMIN, YMAX, X22, Y11, X21, Y12);
    if (X12 < 0 && X22 > 0 && Y12 < 0 && Y22 > 0)
        set(XMAX, YMAX, X21, Y21, X22, Y22);

    enum class Shape { None, Hollow, Cap, Ring };
    Shape shape = Shape::None;
    if (ra1 == 0 && ra2 != 0 && rb2 != 0)
        shape = Shape::Hollow;
    else if (ra2 == 0 && ra1 != 0 && rb1 != 0)
        shape = Shape::Cap;
    else if (ra1 != 0 && rb1 != 0 && ra2 != 0 && rb2 != 0)
        shape = Shape::Ring;

    if (shape != Shape::None) {
        // Single precision, widened to double for the comparison with 1.
        const float outerA = static_cast<float>(ra1 * ra1), outerB = static_cast<float>(rb1 * rb1);
        const float innerA = static_cast<float>(ra2 * ra2), innerB = static_cast<float>(rb2 * rb2);
        for (int row = YMIN; row <= YMAX; ++row) {
            const float dy = static_cast<float>(row - y0) + 0.5f;
            for (int col = XMIN; col <= XMAX; ++col) {
                const float dx = static_cast<float>(col - x0) + 0.5f;
                bool set = false;
                if (shape == Shape::Hollow) {
                    const float r3 = dy * dy / innerB + dx * dx / innerA;
                    set = static_cast<double>(r3) > 1.0;
                } else if (shape == Shape::Cap) {
                    const float r2 = dy * dy / outerB + dx * dx / outerA;
                    set = static_cast<double>(r2) <= 1.0;
                } else {
                    const float r2 = dy * dy / outerB + dx * dx / outerA;
                    const float r3 = dy * dy / innerB + dx * dx / innerA;
                    set = static_cast<double>(r2) <= 1.0 && static_cast<double>(r3) > 1.0;
                }
                box.cell(col, row) = set;
            }
        }
    }
    box.commit(canvas.planes.BMPARY1);
    return messages;
}

} // namespace koruvan
