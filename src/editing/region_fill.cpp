#include "editing/region_fill.h"

#include <algorithm>
#include <vector>

namespace koruvan {

namespace {

bool insideCanvas(const SealCanvas &canvas, int x, int y)
{
    return x >= 0 && y >= 0 && x < std::min(canvas.width(), kPlaneSide) && y < std::min(canvas.height(), kPlaneSide);
}

int canvasWidth(const SealCanvas &canvas) { return std::min(canvas.width(), kPlaneSide); }
int canvasHeight(const SealCanvas &canvas) { return std::min(canvas.height(), kPlaneSide); }

// Gives `mark` to every cell holding `open` that is 4-connected to the start cell through such
// cells; the start cell holds `open` and `mark` differs from it.
//
// A span fill that reads each cell about twice: a stretch is a marked part of one row together
// with the direction (up or down) of the row still to be looked at next to it. Every open run
// found there is grown to its full length, marked, and goes on in the same direction; only where
// it reaches past the stretch it came from does the row behind need a look too. One run is
// followed onwards at once, row after row; the others wait on a stack.
template <typename Cell>
void fillRegion(Grid<Cell> &grid, int width, int height, int startX, int startY, Cell open, Cell mark)
{
    struct Stretch
    {
        int left, right; // inclusive
        int y, dy;       // marked in row y; row y + dy still to be looked at
    };
    auto inside = [height](int y) { return y >= 0 && y < height; };
    // Marks the open run holding x in `row`, growing it both ways; returns its ends.
    auto markRun = [&](Cell *row, int x) {
        row[x] = mark;
        int left = x;
        while (left > 0 && row[left - 1] == open)
            row[--left] = mark;
        int right = x;
        while (right + 1 < width && row[right + 1] == open)
            row[++right] = mark;
        return std::pair{left, right};
    };

    std::vector<Stretch> waiting;
    waiting.reserve(1024);
    const auto [left, right] = markRun(grid.row(startY), startX);
    for (const int dy : {-1, 1})
        if (inside(startY + dy))
            waiting.push_back({left, right, startY, dy});
    while (!waiting.empty()) {
        Stretch from = waiting.back();
        waiting.pop_back();
        for (bool goesOn = true; goesOn;) {
            const int y = from.y + from.dy;
            Cell *row = grid.row(y);
            const bool rowAhead = inside(y + from.dy);
            Stretch onward{};
            goesOn = false;
            for (int x = from.left; x <= from.right; ++x) {
                if (row[x] != open)
                    continue;
                const auto [runLeft, runRight] = markRun(row, x);
                if (rowAhead) {
                    if (goesOn)
                        waiting.push_back(onward);
                    onward = {runLeft, runRight, y, from.dy};
                    goesOn = true;
                }
                if (runLeft < from.left) // the row behind, beyond the stretch this run came from
                    waiting.push_back({runLeft, from.left - 1, y, -from.dy});
                if (runRight > from.right)
                    waiting.push_back({from.right + 1, runRight, y, -from.dy});
                x = runRight + 1; // not open: the end of the run
            }
            from = onward;
        }
    }
}

// Marks a filled cell of a seal plane until the plane is settled (planes otherwise hold 0 or 1).
constexpr uint8_t kReached = 4;

// Fill and outline-to-mask share everything but the plane. The region is the run of cells of the
// start cell's value 4-connected to it; it takes the other value. Works in place on the plane.
bool floodPlane(SealCanvas &canvas, SealPlane &plane, int X0, int Y0, bool NEW)
{
    if (!insideCanvas(canvas, X0, Y0))
        return false;
    const int w = canvasWidth(canvas);
    const int h = canvasHeight(canvas);
    const uint8_t open = plane[X0][Y0];
    const uint8_t border = open ? 0 : 1; // the colour the region will get
    if (!NEW) {
        fillRegion<uint8_t>(plane, w, h, X0, Y0, open, border);
        return true;
    }
    fillRegion<uint8_t>(plane, w, h, X0, Y0, open, kReached);
    const uint8_t cleared = 0;
    for (int y = 0; y < h; ++y) {
        uint8_t *cell = plane.row(y);
        for (int x = 0; x < w; ++x)
            cell[x] = cell[x] == kReached ? border : cleared;
    }
    return true;
}

} // namespace

int labelRegionAt(LabelGrid &labels, int width, int height, int startX, int startY, int32_t label)
{
    width = std::min(width, kPlaneSide);
    height = std::min(height, kPlaneSide);
    if (startX < 0 || startY < 0 || startX >= width || startY >= height)
        return -1;
    if (labels[startX][startY] != 0)
        return labels[startX][startY]; // a barrier, or a region labelled before
    fillRegion<int32_t>(labels, width, height, startX, startY, 0, label);
    return label;
}

bool MYFLOODFILL(SealCanvas &canvas, int X0, int Y0, bool NEW, SelectionDisplay display)
{
    if (!floodPlane(canvas, canvas.planes.BMPARY1, X0, Y0, NEW))
        return false;
    canvas.ARYTOIMG(canvas.BMP1, display);
    return true;
}

bool MYFLOODFILL2(SealCanvas &canvas, int X0, int Y0, bool NEW)
{
    return floodPlane(canvas, canvas.planes.BMPARY3, X0, Y0, NEW);
}

void BUNKAI(SealCanvas &canvas)
{
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    SealPlanes &p = canvas.planes;
    const int w = canvasWidth(canvas);
    const int h = canvasHeight(canvas);
    for (int y = 0; y < h; ++y) {
        uint8_t *stroke = p.BMPARY1.row(y);
        uint8_t *mask = p.BMPARY3.row(y);
        uint8_t *floating = p.BMPARY4.row(y);
        for (int x = 0; x < w; ++x) {
            if (mask[x]) { // outside the outline
                mask[x] = floating[x] = 0;
            } else {
                mask[x] = floating[x] = stroke[x];
                stroke[x] = 0;
            }
        }
    }
}

bool MYFLOODSENTAKU(SealCanvas &canvas, int X0, int Y0, bool /*NEW*/)
{
    if (!insideCanvas(canvas, X0, Y0))
        return false;
    SealPlanes &p = canvas.planes;
    const int w = canvasWidth(canvas);
    const int h = canvasHeight(canvas);
    const bool onStroke = p.BMPARY1[X0][Y0];
    const bool underMask = p.BMPARY3[X0][Y0];
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());

    // The barriers of the selection are the cells of the other value than the start cell and the
    // cells under the earlier mask. The stroke plane carries the mask as a second bit while the
    // connected stroke is found: 1 is then exactly an unmasked stroke.
    constexpr uint8_t kMasked = 2;
    const bool findStroke = onStroke && !underMask;
    if (findStroke) {
        for (int y = 0; y < h; ++y) {
            uint8_t *stroke = p.BMPARY1.row(y);
            const uint8_t *mask = p.BMPARY3.row(y);
            for (int x = 0; x < w; ++x)
                stroke[x] |= mask[x] ? kMasked : 0;
        }
        fillRegion<uint8_t>(p.BMPARY1, w, h, X0, Y0, 1, kReached);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *stroke = p.BMPARY1.row(y);
        uint8_t *mask = p.BMPARY3.row(y);
        uint8_t *floating = p.BMPARY4.row(y);
        for (int x = 0; x < w; ++x) {
            bool take;
            if (findStroke)
                take = stroke[x] == kReached;
            else if (underMask) // a barrier start matches every barrier cell: on a stroke, the
                take = stroke[x] && (mask[x] || !onStroke); // masked strokes; off one, every stroke
            else
                take = false; // an empty cell: no stroke in its region
            mask[x] = floating[x] = take;
            stroke[x] = take ? 0 : (stroke[x] & 1);
        }
    }
    return true;
}

} // namespace koruvan
