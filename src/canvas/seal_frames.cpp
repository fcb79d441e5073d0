// Seal face and frame layout, and the shape and frame tests that read them back.
#include "canvas/numbers.h"
#include "canvas/seal_planes.h"
#include "canvas/seal_sizes.h"

namespace koruvan {

// Tests each pixel centre against two ellipses around the canvas centre: r2 gives the outer edge
// of the face, r3 the inner edge of the frame. The canvas must already have its new side, because
// the loops stop at width() and height().
void SealCanvas::MARUWAKU(double SIZE1, double SIZE2, double WAKUATU)
{
    const int G = facePixels(SIZE1);
    const int C = G + 2 * YOHAKU;
    // Half-axes in pixels, a horizontal and b vertical. For 10 mm with a 0.5 mm frame, G is 200
    // and a1 and b1 are 100; 200 * 0.5 / 10 takes off 10, leaving 90 for a2 and b2.
    const long a1 = roundHalfEven(G * 0.5 * SIZE2 / SIZE1);
    const long b1 = roundHalfEven(G * 0.5);
    const long a2 = roundHalfEven(a1 - G * WAKUATU / SIZE1);
    const long b2 = roundHalfEven(b1 - G * WAKUATU / SIZE1);
    const double a1sq = static_cast<double>(a1 * a1), b1sq = static_cast<double>(b1 * b1);
    const double a2sq = static_cast<double>(a2 * a2), b2sq = static_cast<double>(b2 * b2);
    const int w = std::min(width(), kPlaneSide), h = std::min(height(), kPlaneSide);
    for (int y = 0; y < h; ++y) {
        const double dy = y - C * 0.5 + 0.5;
        uint8_t *face = planes.BMPARYINZAI.row(y);
        uint8_t *frame = planes.BMPARYWAKU.row(y);
        for (int x = 0; x < w; ++x) {
            const double dx = x - C * 0.5 + 0.5;
            const double r2 = dy * dy / b1sq + dx * dx / a1sq;
            const double r3 = dy * dy / b2sq + dx * dx / a2sq;
            if (r2 > 1.0) {
                face[x] = false;
                frame[x] = false;
            } else {
                face[x] = true;
                frame[x] = r3 > 1.0;
            }
        }
    }
}

void SealCanvas::KAKUWAKU(double SIZE1, double /*SIZE2*/, double /*WAKUATU*/)
{
    const int G = facePixels(SIZE1);
    const int w = std::min(width(), kPlaneSide), h = std::min(height(), kPlaneSide);
    // The face loop below writes only G x G cells, so the margin must be cleared here or it would
    // keep the previous shape.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            planes.BMPARYINZAI.at(x, y) = false;
            planes.BMPARYWAKU.at(x, y) = false;
        }
    }
    for (int y = 0; y < G; ++y) {
        for (int x = 0; x < G; ++x) {
            bool face = true;
            bool frame = x < 10 || x > G - 10 || y < 10 || y > G - 10;
            double r2 = 0, r3 = 0;
            double u = 0, v = 0;
            bool corner = false;
            if (x < 15 && y < 15) {
                u = x - 15 + 0.5, v = y - 15 + 0.5, corner = true;
            }
            if (x > G - 15 && y > G - 15) {
                u = x - G + 15 + 0.5, v = y - G + 15 + 0.5, corner = true;
            }
            if (x < 15 && y > G - 15) {
                u = x - 15 + 0.5, v = y - G + 15 + 0.5, corner = true;
            }
            if (x > G - 15 && y < 15) {
                u = x - G + 15 + 0.5, v = y - 15 + 0.5, corner = true;
            }
            // Corners are arcs around a point 15 cells in from both edges, radius 15 for the face
            // and 5 for the inside of the frame. Cell (0, 0) gives r2 = 420.5 / 225 and is cut
            // off; cell (10, 10) gives r3 = 40.5 / 25 and becomes frame although the straight band
            // misses it. Away from the corners both stay 0 and the band decides.
            if (corner) {
                r2 = (v * v + u * u) / 225.0;
                r3 = (v * v + u * u) / 25.0;
            }
            if (r2 > 1.0) {
                face = false;
                frame = false;
            } else if (r3 > 1.0) {
                face = true;
                frame = true;
            }
            const int cx = x + YOHAKU, cy = y + YOHAKU;
            if (cx < kPlaneSide && cy < kPlaneSide) {
                planes.BMPARYINZAI.at(cx, cy) = face;
                planes.BMPARYWAKU.at(cx, cy) = frame;
            }
        }
    }
}

// True means square: cell (35, 35) lies inside a square face even after its frame is removed, but
// outside the circle of every listed round size.
bool SealCanvas::KAKUMARU_HANBETSU() const { return planes.BMPARYINZAI[35][35]; }

// Row 25 of the middle column is 5 cells below the top of the face, inside the 10-cell frame band
// of both shapes.
bool SealCanvas::WAKU_HANBETSU() const { return planes.BMPARYWAKU[static_cast<int>(roundHalfEven(width() * 0.5))][25]; }

} // namespace koruvan
