/*
 * Checks the two corner-shaping operations, TYOKKAKU for square corners and KADOMARU for
 * elliptical ones, on strokes built from plain rectangles. Each test copies the stroke plane,
 * calls the operation with two clicked corners and hands both planes to expectShaped(). Inside the
 * box the result has to match a shape worked out independently, and outside it the copy, so a
 * pixel changed beyond the box fails as well.
 */
#include "editing/corner_shaping.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace koruvan;

namespace {

struct Rect
{
    int left, top, right, bottom; // inclusive
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// Writes straight into the plane, so a rectangle may lie beyond the canvas side, up to coordinate
// 600. Tests use this to put strokes past the edge and see that they are left alone.
SealCanvas canvasWith(const std::vector<Rect> &strokes, int side = 250)
{
    SealCanvas canvas;
    canvas.resizeCanvas(side);
    for (const Rect &r : strokes)
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                canvas.planes.BMPARY1[x][y] = 1;
    return canvas;
}

// Expects the stroke plane to be `before` outside `box` and `inside(x, y)` within it, over the
// whole 601 x 601 plane.
void expectShaped(const SealPlane &after, const SealPlane &before, const Rect &box,
                  const std::function<bool(int, int)> &inside, const char *name)
{
    int wrong = 0;
    for (int y = 0; y < kPlaneSide; ++y)
        for (int x = 0; x < kPlaneSide; ++x) {
            const bool expected = box.contains(x, y) ? inside(x, y) : before[x][y] != 0;
            // The count goes up at each mismatch, but just the first five are reported one by one,
            // so a badly wrong shape does not flood the log.
            if ((after[x][y] != 0) != expected && ++wrong <= 5)
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << int(after[x][y]);
        }
    EXPECT_EQ(wrong, 0) << name;
}

// The list is captured by value, so the predicate outlives the call. An empty list accepts no
// pixel, which means the box is expected to be cleared.
auto anyOf(std::vector<Rect> rects)
{
    return [rects](int x, int y) {
        for (const Rect &r : rects)
            if (r.contains(x, y))
                return true;
        return false;
    };
}

} // namespace

TEST(RightAngle, RebuildsTheStrokesCrossingTheBoxEdges)
{
    struct Case
    {
        const char *name;
        std::vector<Rect> strokes;
        int x1, y1, x2, y2;          // the clicks
        Rect box;                    // the box they give, cut to the canvas
        std::vector<Rect> result;    // inside the box
        std::vector<Rect> gaps = {}; // cleared from the strokes before shaping
    };
    // In the L-joint case the upright crosses the top edge at columns 100 to 109 and the bar
    // crosses the left edge at rows 200 to 209. Both run on until they meet, so the outer corner
    // ends at (109, 209) and the 3 x 3 notch cut there is filled again.
    const Case cases[] = {
        {"straight through, stray blob erased",
         {{100, 0, 109, 199}, {120, 120, 122, 122}},
         90,
         90,
         130,
         130,
         {90, 90, 130, 130},
         {{100, 90, 109, 130}}},
        {"clicks in the other order",
         {{100, 0, 109, 199}},
         130,
         130,
         90,
         90,
         {90, 90, 130, 130},
         {{100, 90, 109, 130}}},
        {"L-joint",
         {{100, 150, 109, 209}, {50, 200, 109, 209}},
         80,
         180,
         140,
         240,
         {80, 180, 140, 240},
         {{100, 180, 109, 199}, {80, 200, 109, 209}},
         {{107, 207, 109, 209}}}, // notched joint comes out sharp
        {"stroke ending in the box",
         {{100, 0, 109, 119}, {103, 120, 106, 120}},
         90,
         90,
         130,
         130,
         {90, 90, 130, 130},
         {{100, 90, 109, 120}}},
        {"strokes touching no edge", {{100, 100, 110, 110}}, 90, 90, 130, 130, {90, 90, 130, 130}, {}},
        {"run from column 1", {{1, 0, 5, 60}}, 1, 10, 21, 30, {1, 10, 21, 30}, {{1, 10, 5, 30}}},
        // A run starting at canvas column 0 gets no end: the edges read as solid from the corner.
        {"run from column 0", {{0, 0, 4, 60}}, 0, 10, 20, 30, {0, 10, 20, 30}, {{0, 10, 20, 30}}},
        {"box past the canvas is cut",
         {{100, 200, 109, 249}, {100, 300, 109, 300}},
         90,
         220,
         130,
         400,
         {90, 220, 130, 249},
         {{100, 220, 109, 249}}},
        {"box left of the canvas is cut", {{0, 100, 30, 109}}, -50, 90, 20, 130, {0, 90, 20, 130}, {{0, 100, 20, 109}}},
        {"T-joint, a nick in the stroke filled",
         {{100, 0, 109, 249}, {0, 200, 109, 209}},
         80,
         180,
         140,
         240,
         {80, 180, 140, 240},
         {{100, 180, 109, 240}, {80, 200, 109, 209}},
         {{103, 220, 106, 230}}},
        {"corner of the bottom and the right comes out sharp",
         {{80, 90, 89, 249}, {80, 90, 249, 99}},
         60,
         60,
         120,
         120,
         {60, 60, 120, 120},
         {{80, 90, 120, 99}, {80, 100, 89, 120}},
         {{80, 90, 82, 92}}},
        // The one stroke crossing an edge runs in as far as the first stroke column met row by row.
        {"a stroke from the right alone runs to the strokes",
         {{115, 100, 249, 109}, {90, 95, 95, 115}},
         80,
         80,
         140,
         140,
         {80, 80, 140, 140},
         {{90, 100, 140, 109}}},
        {"solid area along the bottom stays, a stray blob goes",
         {{0, 120, 249, 249}, {100, 90, 105, 95}},
         80,
         80,
         140,
         140,
         {80, 80, 140, 140},
         {{80, 120, 140, 140}}},
    };
    for (const Case &c : cases) {
        SealCanvas canvas = canvasWith(c.strokes);
        for (const Rect &g : c.gaps)
            for (int y = g.top; y <= g.bottom; ++y)
                for (int x = g.left; x <= g.right; ++x)
                    canvas.planes.BMPARY1[x][y] = 0;
        // Copied after the gaps are cut, so it holds exactly what the operation is given.
        const SealPlane before = canvas.planes.BMPARY1;
        TYOKKAKU(canvas, c.x1, c.y1, c.x2, c.y2);
        expectShaped(canvas.planes.BMPARY1, before, c.box, anyOf(c.result), c.name);
    }
}

TEST(RoundedCorner, ShapesEndsAndCornersAsEllipses)
{
    // An ellipse with centre (cx, cy) and half axes a and b, tested at pixel centres, hence the
    // 0.5. With disc(130, 130, 30, 30), on row 129, column 100 is 29.5 from the centre and inside,
    // and column 99 is 30.5 away and outside.
    auto disc = [](double cx, double cy, double a, double b) {
        return [=](int x, int y) {
            const double dx = (x + 0.5 - cx) / a, dy = (y + 0.5 - cy) / b;
            return dx * dx + dy * dy <= 1.0;
        };
    };
    struct Case
    {
        const char *name;
        std::vector<Rect> strokes;
        Rect box; // clicked as (left, top), (right, bottom)
        std::function<bool(int, int)> result;
    };
    const Case cases[] = {
        // The area meets the bottom edge at column 100 and the right edge at row 100.
        {"convex quarter disc", {{100, 100, 249, 249}}, {90, 90, 130, 130}, disc(130, 130, 30, 30)},
        {"stroke end", {{100, 0, 109, 120}}, {90, 90, 130, 130}, disc(105, 90, 5, 40)},
        {"one-pixel stroke end clears the box", {{10, 0, 10, 30}}, {5, 20, 15, 40}, [](int, int) { return false; }},
        {"strokes touching no edge", {{100, 100, 110, 110}}, {90, 90, 130, 130}, [](int, int) { return false; }},
        {"stroke turning the corner",
         {{100, 0, 109, 109}, {0, 100, 109, 109}},
         {80, 80, 130, 130},
         [outer = disc(80, 80, 30, 30), inner = disc(80, 80, 20, 20)](int x, int y) {
             // The stroke crosses the top edge at columns 100 to 109, which are 20 to 30 away from
             // the box's left side at 80. These distances are the two radii, so the ring keeps the
             // stroke's width of 10.
             return outer(x, y) && !inner(x, y);
         }},
        {"stroke turning the bottom-right corner",
         {{140, 140, 149, 249}, {140, 140, 249, 149}},
         {120, 120, 170, 170},
         [outer = disc(170, 170, 30, 30), inner = disc(170, 170, 20, 20)](int x, int y) {
             // The same ring seen from the opposite corner: 170 - 140 gives 30 and 170 - 150 gives
             // 20.
             return outer(x, y) && !inner(x, y);
         }},
        // The area meets the top edge at column 100 and the left edge at row 100.
        {"convex corner at the top left", {{0, 0, 99, 99}}, {90, 90, 130, 130}, disc(90, 90, 10, 10)},
        {"stroke end from the left", {{0, 100, 120, 109}}, {90, 90, 130, 130}, disc(90, 105, 40, 5)},
    };
    for (const Case &c : cases) {
        SealCanvas canvas = canvasWith(c.strokes);
        const SealPlane before = canvas.planes.BMPARY1;
        const QStringList messages = KADOMARU(canvas, c.box.left, c.box.top, c.box.right, c.box.bottom);
        EXPECT_TRUE(messages.isEmpty()) << c.name;
        expectShaped(canvas.planes.BMPARY1, before, c.box, c.result, c.name);
    }
}

// The box in the inner corner of a solid area whose far edges are all stroke.
TEST(RoundedCorner, InnerCornerIsHollowedAndReportsItsAxes)
{
    // Within the box, columns 50 to 59 and rows 50 to 69 are left empty, 10 wide and 20 high.
    // These are the half axes of the hollow, and the messages report them. The clicks come bottom
    // right first, and the box is the same.
    SealCanvas canvas = canvasWith({{60, 0, 249, 249}, {0, 70, 249, 249}});
    const SealPlane before = canvas.planes.BMPARY1;
    const QStringList messages = KADOMARU(canvas, 80, 80, 50, 50);
    EXPECT_EQ(messages, QStringList({"ra2:10", "rb2:20"}));
    expectShaped(
        canvas.planes.BMPARY1, before, {50, 50, 80, 80},
        [](int x, int y) {
            // A centre of 49.5 on whole coordinates is the same as 50 on pixel centres: column 59
            // is 9.5 away and hollow, column 60 is 10.5 away and stroke.
            const double dx = (x - 49.5) / 10, dy = (y - 49.5) / 20;
            return dx * dx + dy * dy > 1.0;
        },
        "inner corner");
}

TEST(RoundedCorner, BoxPastTheCanvasIsCut)
{
    // The second rectangle lies past the 250-pixel canvas but inside the clicked box, so it has to
    // survive untouched.
    SealCanvas canvas = canvasWith({{100, 100, 249, 249}, {300, 300, 310, 310}});
    const SealPlane before = canvas.planes.BMPARY1;
    KADOMARU(canvas, 90, 90, 400, 400); // cut to (90, 90) - (249, 249): the convex case again
    expectShaped(
        canvas.planes.BMPARY1, before, {90, 90, 249, 249},
        [](int x, int y) {
            // The area starts at column 100 and row 100 and the cut box ends at 249, which gives
            // half axes of 149. With the uncut corner at 400 they would be 300.
            const double dx = (x - 248.5) / 149, dy = (y - 248.5) / 149;
            return dx * dx + dy * dy <= 1.0;
        },
        "cut box");
}
