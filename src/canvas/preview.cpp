#include "canvas/preview.h"

#include <algorithm>
#include <vector>

namespace koruvan {

namespace {

// The preview picture of the planes; the ink plane is left in `inkPlane` (w x h, row by row).
QImage renderImpression(const SealCanvas &canvas, SelectionDisplay display, std::vector<uint8_t> &inkPlane)
{
    const int w = std::min(canvas.width(), kPlaneSide);
    const int h = std::min(canvas.height(), kPlaneSide);
    const SealPlanes &p = canvas.planes;
    inkPlane.assign(static_cast<size_t>(w) * h, 0);
    const bool framed = canvas.WAKU_HANBETSU();
    const bool floatingShown = display == SelectionDisplay::Lifted;

    for (int y = 0; y < h; ++y) {
        const uint8_t *stroke = p.BMPARY1.row(y);
        const uint8_t *floating = p.BMPARY4.row(y);
        const uint8_t *face = p.BMPARYINZAI.row(y);
        const uint8_t *frame = p.BMPARYWAKU.row(y);
        uint8_t *ink = inkPlane.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const bool lifted = floatingShown && floating[x];
            bool v = framed ? (stroke[x] || lifted) : (!stroke[x] && !lifted);
            if (!face[x])
                v = false;
            if (frame[x])
                v = true;
            ink[x] = v;
        }
    }

    // Every non-ink pixel P clears the cells P + (i, j), i, j in -2..1 except (-2, -2). Seen
    // from a cell Q, it survives when every canvas pixel in columns Q.x-1..Q.x+2 and rows
    // Q.y-1..Q.y+2, except (Q.x+2, Q.y+2), is ink. Computed as row-wise runs of 4 and 3
    // columns combined over four rows; pixels outside the canvas stamp nothing.
    const size_t cells = static_cast<size_t>(w) * h;
    std::vector<uint8_t> run4(cells), run3(cells);
    for (int y = 0; y < h; ++y) {
        const uint8_t *ink = inkPlane.data() + static_cast<size_t>(y) * w;
        uint8_t *r4 = run4.data() + static_cast<size_t>(y) * w;
        uint8_t *r3 = run3.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            uint8_t a = ink[x];
            if (x > 0)
                a &= ink[x - 1];
            if (x + 1 < w)
                a &= ink[x + 1];
            r3[x] = a;
            if (x + 2 < w)
                a &= ink[x + 2];
            r4[x] = a;
        }
    }
    static const std::vector<uint8_t> allInk(kPlaneSide, 1);
    auto rowOf = [&](const std::vector<uint8_t> &runs, int y) {
        return (y < 0 || y >= h) ? allInk.data() : runs.data() + static_cast<size_t>(y) * w;
    };

    QImage result(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const uint8_t *above = rowOf(run4, y - 1);
        const uint8_t *here = rowOf(run4, y);
        const uint8_t *below = rowOf(run4, y + 1);
        const uint8_t *twoBelow = rowOf(run3, y + 2);
        const uint8_t *floating = p.BMPARY4.row(y);
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool printed = above[x] & here[x] & below[x] & twoBelow[x];
            if (!printed)
                line[x] = kPreviewPaper;
            else
                line[x] = (floatingShown && floating[x]) ? kPreviewFloatingInk : kPreviewInk;
        }
    }
    return result;
}

} // namespace

QImage renderPreview(const SealCanvas &canvas, SelectionDisplay display)
{
    std::vector<uint8_t> ink;
    return renderImpression(canvas, display, ink);
}

void PREVIEW(SealCanvas &canvas, QImage &ABITMAP, SelectionDisplay display)
{
    std::vector<uint8_t> ink;
    ABITMAP = renderImpression(canvas, display, ink);
    const int w = ABITMAP.width();
    for (int y = 0; y < ABITMAP.height(); ++y)
        std::copy_n(ink.data() + static_cast<size_t>(y) * w, w, canvas.planes.BMPARYHORI.row(y));
}

} // namespace koruvan
