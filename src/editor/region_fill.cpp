/*
 * Fills regions and lifts connected strokes on the canvas planes. A flood turns a plane into
 * barrier and open labels in the shared DATAARY grid, lets labelSeedRegion grow one region from
 * the seed, then rewrites the cells whose label matches the seed's. DATAARY is scratch space,
 * marked afresh for each flood. BUNKAI labels nothing: it splits the strokes by the mask that
 * MYFLOODFILL2 leaves in BMPARY3, so that fill has to run first.
 */
#include "region_fill.h"

#include <algorithm>
#include <vector>

namespace koruvan {

namespace {

// The size is capped at kPlaneSide, so a seed that passes lies within both the canvas and the
// planes.
bool insideCanvas(const SealCanvas &canvas, int x, int y)
{
    return x >= 0 && y >= 0 && x < std::min(canvas.width(), kPlaneSide)
           && y < std::min(canvas.height(), kPlaneSide);
}

int canvasWidth(const SealCanvas &canvas) { return std::min(canvas.width(), kPlaneSide); }
int canvasHeight(const SealCanvas &canvas) { return std::min(canvas.height(), kPlaneSide); }

// labels := barrier where plane == barrierValue (or where `alsoBarrier` is set), open elsewhere.
void markBarriers(LabelGrid &labels, const SealPlane &plane, uint8_t barrierValue, int width, int height,
                  const SealPlane *alsoBarrier = nullptr)
{
    for (int y = 0; y < height; ++y) {
        int32_t *label = labels.row(y);
        const uint8_t *cell = plane.row(y);
        const uint8_t *extra = alsoBarrier ? alsoBarrier->row(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            // Any nonzero cell counts as set, so both sides are reduced to a truth value before
            // they are compared. With barrierValue 0, a cell of 0 is a barrier and a cell of 1
            // stays open.
            const bool barrier = (cell[x] != 0) == (barrierValue != 0) || (extra && extra[x]);
            label[x] = barrier ? kBarrierLabel : 0;
        }
    }
}

// Fill and outline-to-mask share everything but the plane.
bool floodPlane(SealCanvas &canvas, SealPlane &plane, int X0, int Y0, bool NEW)
{
    if (!insideCanvas(canvas, X0, Y0))
        return false;
    const int w = canvasWidth(canvas);
    const int h = canvasHeight(canvas);
    const uint8_t border = plane[X0][Y0] ? 0 : 1; // the colour the region will get
    LabelGrid &labels = canvas.planes.DATAARY;
    // The barrier is the colour opposite to the seed's, so the seed itself is open. For a seed on
    // 0, border is 1: cells of 1 stop the growth and the 0 cells it reaches turn to 1.
    markBarriers(labels, plane, border, w, h);
    const int32_t region = labelSeedRegion(labels, w, h, X0, Y0);
    for (int y = 0; y < h; ++y) {
        uint8_t *cell = plane.row(y);
        const int32_t *label = labels.row(y);
        for (int x = 0; x < w; ++x) {
            // The labels were taken before this pass, so clearing cells here cannot disturb the
            // region. With NEW and an empty seed, the plane ends as 1 in the region and 0
            // elsewhere, old border cells included.
            if (NEW)
                cell[x] = 0;
            if (label[x] == region)
                cell[x] = border;
        }
    }
    return true;
}

} // namespace

// Returns the label the seed ends up with, or -1 outside the grid. The label passed in must not be
// 0, because 0 means open and filled cells would be found again without end.
int labelSeedRegion(LabelGrid &labels, int width, int height, int seedX, int seedY, int32_t label)
{
    width = std::min(width, kPlaneSide);
    height = std::min(height, kPlaneSide);
    if (seedX < 0 || seedY < 0 || seedX >= width || seedY >= height)
        return -1;
    if (labels[seedX][seedY] != 0)
        return labels[seedX][seedY]; // a barrier, or a region labelled before

    // Span fill: each popped start cell grows to the whole open run of its row, then leaves one start
    // cell per open run just above and just below that span.
    std::vector<std::pair<int, int>> pending;
    pending.reserve(1024);
    pending.emplace_back(seedX, seedY);
    while (!pending.empty()) {
        const auto [x0, y] = pending.back();
        pending.pop_back();
        int32_t *row = labels.row(y);
        // Several spans can leave a start cell in the same run; the ones popped later find it
        // labelled.
        if (row[x0] != 0)
            continue;
        int left = x0;
        while (left > 0 && row[left - 1] == 0)
            --left;
        int right = x0;
        while (right + 1 < width && row[right + 1] == 0)
            ++right;
        std::fill(row + left, row + right + 1, label);
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const int32_t *next = labels.row(ny);
            bool inRun = false;
            // Only cells straight above or below are looked at, so regions do not join across a
            // diagonal. If the span covers x 2 to 6 and the next row is closed at 4, starts go to
            // 2 and 5.
            for (int x = left; x <= right; ++x) {
                const bool open = next[x] == 0;
                if (open && !inRun)
                    pending.emplace_back(x, ny);
                inRun = open;
            }
        }
    }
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
            // Tested before it is overwritten: afterwards a set cell means a lifted stroke, no
            // longer the outside.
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
    const uint8_t border = p.BMPARY1[X0][Y0] ? 0 : 1;
    // Cells set in BMPARY3 stop the growth too, so strokes connected to an open seed only through
    // them are left out.
    markBarriers(p.DATAARY, p.BMPARY1, border, w, h, &p.BMPARY3);
    const int32_t region = labelSeedRegion(p.DATAARY, w, h, X0, Y0);
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    for (int y = 0; y < h; ++y) {
        uint8_t *stroke = p.BMPARY1.row(y);
        uint8_t *mask = p.BMPARY3.row(y);
        uint8_t *floating = p.BMPARY4.row(y);
        const int32_t *label = p.DATAARY.row(y);
        for (int x = 0; x < w; ++x) {
            // An open seed on an empty cell gives a region without strokes, so nothing is taken
            // and both selection planes end up empty.
            const bool take = label[x] == region && stroke[x];
            mask[x] = floating[x] = take;
            if (take)
                stroke[x] = 0;
        }
    }
    return true;
}

} // namespace koruvan
