/*
 * Runs the region labelling, the flood fills and the click and outline selections on drawn, random
 * and hand-placed pictures. One half compares them with slow literal versions, cell for cell, so a
 * mismatch names the picture and often the cell; the other half states the outcome of small cases
 * worked out by hand. Planes are indexed [x][y]. The operations change the planes of a SealCanvas
 * in place, so a test that runs several of them on one canvas either puts the planes back first or
 * counts on what the previous call left.
 */
#include "editing/literal_region_labelling.h"
#include "editing/region_fill.h"
#include "editing/test_pictures.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace koruvan;

namespace {

// Signed, because the tests for start cells outside the canvas pass -1.
struct Pixel
{
    int x, y;
};

SealCanvas canvasOfSide(int side)
{
    SealCanvas canvas;
    canvas.resizeCanvas(side);
    return canvas;
}

// Only sets cells and clears none, so successive calls on one plane add up. The coordinates are
// used as indices unchecked and must lie inside the plane.
void setPixels(SealPlane &plane, const std::vector<Pixel> &pixels)
{
    for (const Pixel &p : pixels)
        plane[p.x][p.y] = 1;
}

// Adds up the cell values, which is a count only as long as a set cell holds exactly 1. Cells
// beyond the given side are left out, even if set.
int countSet(const SealPlane &plane, int side)
{
    int n = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            n += plane[x][y];
    return n;
}

// Labels every region of `barrier` both ways and expects the same partition: barrier cells
// labelled 1 by both, and a one-to-one map between the literal labels and the span-fill labels.
// Cells beyond the canvas start open and must stay untouched.
void expectSameRegions(const SealPlane &barrier, int side, const std::string &what)
{
    LabelGrid literal;
    LabelGrid fast;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            literal[x][y] = fast[x][y] = barrier[x][y] ? kBarrierLabel : 0;
    // One call labels the whole literal grid, whereas the fast grid is labelled below one region
    // per call.
    reference::literalRegionLabelling(literal, side, side);

    // 0 marks an open cell and 1 the barrier, so 2 is the first label free for a region.
    int32_t next = 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Starting on a barrier cell has to hand back the barrier label and use up no new one,
            // so next is passed without being advanced.
            if (barrier[x][y])
                ASSERT_EQ(labelRegionAt(fast, side, side, x, y, next), kBarrierLabel) << what;
            else if (fast[x][y] == 0) {
                // The first cell of a region met in row order gives it a fresh label. Its other
                // cells are then no longer 0 and are skipped, so a cell the fill misses starts a
                // second label and shows up below as a split region.
                const int32_t label = next++;
                ASSERT_EQ(labelRegionAt(fast, side, side, x, y, label), label) << what;
            }
        }

    // Both directions are needed: the first map finds a region split in two, the second finds two
    // regions joined. The label numbers themselves may differ.
    std::map<int32_t, int32_t> literalToFast, fastToLiteral;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int32_t l = literal[x][y];
            const int32_t f = fast[x][y];
            ASSERT_EQ(l == kBarrierLabel, f == kBarrierLabel) << what << " at " << x << "," << y;
            ASSERT_GE(f, 1) << what << " unlabelled at " << x << "," << y;
            // emplace keeps an existing entry, so the first cell of a region fixes the pair and
            // later cells must agree. If literal 2 was paired with fast 2 and a later cell has
            // literal 2 but fast 3, a->second is still 2 and the check fails.
            const auto [a, newA] = literalToFast.emplace(l, f);
            const auto [b, newB] = fastToLiteral.emplace(f, l);
            ASSERT_EQ(a->second, f) << what << ": one literal region split at " << x << "," << y;
            ASSERT_EQ(b->second, l) << what << ": two literal regions joined at " << x << "," << y;
        }
    // Gathered into one flag so that a stray write gives one failure instead of one for each cell.
    bool outsideUntouched = true;
    for (int y = 0; y < kPlaneSide; ++y)
        for (int x = 0; x < kPlaneSide; ++x)
            if (x >= side || y >= side)
                outsideUntouched = outsideUntouched && fast[x][y] == 0;
    EXPECT_TRUE(outsideUntouched) << what << ": wrote outside the canvas";
}

// Used by both the many-pictures test and the random start cell test, so a kind added here runs in
// both.
const pictures::Kind kAllKinds[] = {pictures::Kind::SparseNoise,  pictures::Kind::DenseNoise, pictures::Kind::Comb,
                                    pictures::Kind::Spiral,       pictures::Kind::Diagonals,  pictures::Kind::EdgeRings,
                                    pictures::Kind::StaircaseComb};

} // namespace

TEST(RegionLabelling, SpanFillGivesTheLiteralRegionsOnManyPictures)
{
    // Side 1 is the single-cell canvas. Seven kinds, eight sides and three variants make 168
    // pictures, each compared as drawn and inverted.
    const int sides[] = {1, 2, 3, 8, 17, 40, 64, 97};
    for (const pictures::Kind kind : kAllKinds)
        for (const int side : sides)
            for (unsigned variant = 1; variant <= 3; ++variant) {
                SealPlane picture;
                // The last argument differs for each pair of side and variant, as the sides are
                // far below 7919: side 8 gives 7927 for variant 1 and 15846 for variant 2.
                pictures::draw(picture, side, kind, variant * 7919 + side);
                const std::string what =
                    pictures::kindName(kind) + " side " + std::to_string(side) + " variant " + std::to_string(variant);
                expectSameRegions(picture, side, what);
                // The same picture inverted: the set pixels become the regions.
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        picture[x][y] = !picture[x][y];
                expectSameRegions(picture, side, what + " inverted");
            }
}

TEST(RegionLabelling, SpanFillGivesTheLiteralRegionsAtFullCanvasSize)
{
    for (const pictures::Kind kind :
         {pictures::Kind::Comb, pictures::Kind::Spiral, pictures::Kind::DenseNoise, pictures::Kind::StaircaseComb}) {
        SealPlane picture;
        pictures::draw(picture, 250, kind, 11);
        expectSameRegions(picture, 250, pictures::kindName(kind) + " 250");
    }
}

// The returned label is already carried by both barrier cells, though (7, 1) does not touch (3,
// 3). Code that picks cells by this label therefore gets them all, which the click on a masked
// stroke further down shows.
TEST(RegionLabelling, BarrierStartCellMatchesEveryBarrierCell)
{
    LabelGrid labels;
    labels[3][3] = kBarrierLabel;
    labels[7][1] = kBarrierLabel;
    EXPECT_EQ(labelRegionAt(labels, 10, 10, 3, 3), kBarrierLabel);
    EXPECT_EQ(labels[0][0], 0); // nothing labelled
}

TEST(RegionLabelling, StartCellOutsideTheCanvasMatchesNothing)
{
    LabelGrid labels;
    // On a canvas of side 10 the last valid index is 9, so 10 is the first one outside. (600, 600)
    // is a cell of the planes, as the last call of this test shows, but not of this canvas.
    for (const Pixel start : {Pixel{-1, 0}, Pixel{0, -1}, Pixel{10, 0}, Pixel{0, 10}, Pixel{600, 600}, Pixel{601, 0}})
        EXPECT_EQ(labelRegionAt(labels, 10, 10, start.x, start.y), -1) << start.x << "," << start.y;
    EXPECT_EQ(labels, LabelGrid());
    // A canvas wider than the planes is cut to them.
    EXPECT_EQ(labelRegionAt(labels, 700, 700, 600, 600), 2);
    EXPECT_EQ(labels[0][0], 2);
}

// The fill and the click selection against their literal versions, from random start cells, on
// pictures with a random earlier mask; includes start cells on strokes lying under the mask.
TEST(RegionFill, OperationsMatchTheLiteralOnesFromRandomStartCells)
{
    // The fixed seed repeats the same masks and start cells on each run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 random(2024);
    // Scratch grid handed to every literal call and not cleared in between, so those functions
    // must not rely on finding it empty.
    LabelGrid labels;
    for (const pictures::Kind kind : kAllKinds)
        for (const int side : {5, 31, 60}) {
            SealPlane picture;
            pictures::draw(picture, side, kind, side);
            std::uniform_int_distribution<int> coordinate(0, side - 1);
            // One canvas serves all twelve trials. Planes not reassigned before a call still hold
            // the previous trial's result, so the fill runs with an old mask present, and its
            // expected result takes no account of one.
            SealCanvas canvas = canvasOfSide(side);
            for (int trial = 0; trial < 12; ++trial) {
                SealPlane mask;
                std::bernoulli_distribution masked(0.1);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        mask[x][y] = masked(random);
                int x0 = coordinate(random), y0 = coordinate(random);
                // The loops do not stop at the first match, so the last masked stroke in row order
                // is used. Without a match the random cell stays.
                if (trial == 0) { // a stroke under the mask, if there is one
                    for (int y = 0; y < side; ++y)
                        for (int x = 0; x < side; ++x)
                            if (picture[x][y] && mask[x][y])
                                x0 = x, y0 = y;
                }
                const std::string what = pictures::kindName(kind) + " side " + std::to_string(side) + " start " +
                                         std::to_string(x0) + "," + std::to_string(y0);
                // True for trials 1, 4, 7 and 10, so both settings run on every picture.
                const bool clear = trial % 3 == 1;
                SealPlanes &p = canvas.planes;

                SealPlane expected = picture;
                reference::literalFlood(expected, labels, side, side, x0, y0, clear);
                p.BMPARY1 = picture;
                ASSERT_TRUE(MYFLOODFILL(canvas, x0, y0, clear, {}));
                EXPECT_TRUE(p.BMPARY1 == expected) << "fill " << what;

                // Here the mask itself is the picture being flooded. The strokes must neither
                // steer the result nor change, hence the second check on BMPARY1.
                expected = mask;
                reference::literalFlood(expected, labels, side, side, x0, y0, clear);
                p.BMPARY1 = picture;
                p.BMPARY3 = mask;
                ASSERT_TRUE(MYFLOODFILL2(canvas, x0, y0, clear));
                EXPECT_TRUE(p.BMPARY3 == expected) << "mask " << what;
                EXPECT_TRUE(p.BMPARY1 == picture) << "mask " << what;

                // A click changes three planes at once. floating starts empty while BMPARY4 may
                // hold an earlier trial's selection, so equality also shows that the old one is
                // replaced.
                SealPlane strokes = picture, selection = mask, floating;
                reference::literalClickSelection(strokes, selection, floating, labels, side, side, x0, y0);
                p.BMPARY1 = picture;
                p.BMPARY3 = mask;
                ASSERT_TRUE(MYFLOODSENTAKU(canvas, x0, y0, false));
                EXPECT_TRUE(p.BMPARY1 == strokes) << "click " << what;
                EXPECT_TRUE(p.BMPARY3 == selection) << "click " << what;
                EXPECT_TRUE(p.BMPARY4 == floating) << "click " << what;
            }
        }
}

TEST(RegionFill, DiagonalLineClosesARegion)
{
    SealCanvas canvas = canvasOfSide(20);
    // Regions connect through cell sides, not corners. A step from (4, 4) to (5, 5) has to pass
    // (5, 4) or (4, 5), both on the line, so the 45 cells above it fill and with the 10 line cells
    // give x + y <= 9.
    for (int x = 0; x <= 9; ++x)
        canvas.planes.BMPARY1[x][9 - x] = 1; // x + y = 9
    ASSERT_TRUE(MYFLOODFILL(canvas, 0, 0, false, {}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(canvas.planes.BMPARY1[x][y] != 0, x + y <= 9) << x << "," << y;
}

TEST(RegionFill, StrokesTouchingAtACornerAreSeparate)
{
    SealCanvas canvas = canvasOfSide(12);
    // (6, 6) and (6, 7) share a side and form one stroke; (5, 5) meets (6, 6) only at a corner.
    setPixels(canvas.planes.BMPARY1, {{5, 5}, {6, 6}, {6, 7}});
    // The fill works on a copy so that the click below still finds all three pixels.
    SealCanvas erased = canvas;
    ASSERT_TRUE(MYFLOODFILL(erased, 5, 5, false, {}));
    // A fill started on a set cell clears its region: only (5, 5) goes and two pixels remain.
    EXPECT_EQ(countSet(erased.planes.BMPARY1, 12), 2);
    EXPECT_FALSE(erased.planes.BMPARY1[5][5]);

    ASSERT_TRUE(MYFLOODSENTAKU(canvas, 6, 7, false));
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 12), 1);
    EXPECT_TRUE(canvas.planes.BMPARY1[5][5]);
    EXPECT_TRUE(canvas.planes.BMPARY3[6][6] && canvas.planes.BMPARY3[6][7]);
    EXPECT_TRUE(canvas.planes.BMPARY4[6][6] && canvas.planes.BMPARY4[6][7]);
    EXPECT_EQ(countSet(canvas.planes.BMPARY3, 12), 2);
}

TEST(RegionFill, EmptyCanvasFillsEverywhereWhateverTheFace)
{
    SealCanvas canvas = canvasOfSide(30);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x)
            canvas.planes.BMPARYINZAI[x][y] = 1;
    canvas.planes.BMPARY1[40][40] = 1; // beyond the canvas: neither read nor written
    ASSERT_TRUE(MYFLOODFILL(canvas, 10, 10, false, {}));
    // All 30 * 30 cells are filled, although the start cell lies in the 20 by 20 square set in
    // BMPARYINZAI: that plane does not bound the fill.
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 30), 900);
    EXPECT_TRUE(canvas.planes.BMPARY1[40][40]);
    EXPECT_EQ(canvas.BMP1.pixel(0, 0), qRgb(3, 240, 240)); // re-rendered: stroke off the face
    // (10, 10) is on the face, so the same stroke is drawn in another colour than at (0, 0).
    EXPECT_EQ(canvas.BMP1.pixel(10, 10), qRgb(3, 240, 7));
}

TEST(RegionFill, FilledHoleJoinsTheRingAndASecondFillErasesBoth)
{
    SealCanvas canvas = canvasOfSide(20);
    for (int i = 4; i <= 12; ++i) {
        canvas.planes.BMPARY1[i][4] = canvas.planes.BMPARY1[i][12] = 1;
        canvas.planes.BMPARY1[4][i] = canvas.planes.BMPARY1[12][i] = 1;
    }
    ASSERT_TRUE(MYFLOODFILL(canvas, 8, 8, false, {}));
    // The ring is 9 cells wide: 32 cells of outline plus a hole of 7 * 7 = 49 make 81. The start
    // cell is now set and connected to the ring, so the second fill clears all 81.
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 20), 81);
    ASSERT_TRUE(MYFLOODFILL(canvas, 8, 8, false, {}));
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 20), 0);
}

TEST(RegionFill, StartCellOutsideTheCanvasChangesNothing)
{
    SealCanvas canvas = canvasOfSide(20);
    canvas.planes.BMPARY1[3][3] = 1;
    canvas.planes.BMPARY3[3][3] = 1;
    const SealPlanes before = canvas.planes;
    // QImage shares its data until one copy is written to, so this one keeps the pixels as they
    // were before the calls.
    const QImage bitmap = canvas.BMP1;
    for (const Pixel start : {Pixel{-1, 5}, Pixel{5, -1}, Pixel{20, 5}, Pixel{5, 20}, Pixel{601, 601}}) {
        EXPECT_FALSE(MYFLOODFILL(canvas, start.x, start.y, true, {}));
        EXPECT_FALSE(MYFLOODFILL2(canvas, start.x, start.y, true));
        EXPECT_FALSE(MYFLOODSENTAKU(canvas, start.x, start.y, false));
    }
    EXPECT_TRUE(canvas.planes.BMPARY1 == before.BMPARY1 && canvas.planes.BMPARY3 == before.BMPARY3 &&
                canvas.planes.BMPARY4 == before.BMPARY4);
    EXPECT_EQ(canvas.BMP1, bitmap);
}

// Outline and rectangle selections: the outline is drawn into the mask, MYFLOODFILL2(0, 0, true)
// leaves the outside, BUNKAI lifts what is inside or on the outline.
TEST(RegionSelection, OutlineLiftsStrokesInsideAndOnIt)
{
    struct Case
    {
        const char *name;
        int left, top, right, bottom; // the outline rectangle
        // No pixel may be listed twice in lifted, because its size is compared with the number of
        // mask cells at the end.
        std::vector<Pixel> lifted, kept;
    };
    // In the first case (4, 10) lies one column left of the outline and stays. In the second, the
    // fill's start cell (0, 0) is itself on the outline, so the rectangle no longer limits the
    // selection and even (18, 18) is lifted.
    const Case cases[] = {
        {"inside and on the outline", 5, 5, 15, 15, {{5, 10}, {10, 10}, {15, 15}}, {{18, 18}, {4, 10}, {0, 0}}},
        {"outline through (0, 0) takes the whole canvas", 0, 0, 6, 6, {{3, 3}, {0, 0}, {18, 18}, {19, 0}}, {}},
    };
    for (const Case &c : cases) {
        SealCanvas canvas = canvasOfSide(20);
        setPixels(canvas.planes.BMPARY1, c.lifted);
        setPixels(canvas.planes.BMPARY1, c.kept);
        for (int x = c.left; x <= c.right; ++x)
            canvas.planes.BMPARY3[x][c.top] = canvas.planes.BMPARY3[x][c.bottom] = 1;
        for (int y = c.top; y <= c.bottom; ++y)
            canvas.planes.BMPARY3[c.left][y] = canvas.planes.BMPARY3[c.right][y] = 1;
        // Has to come before BUNKAI: until then the mask holds only the outline, and a stroke such
        // as (10, 10) is not under it.
        ASSERT_TRUE(MYFLOODFILL2(canvas, 0, 0, true));
        BUNKAI(canvas);
        EXPECT_EQ(canvas.BMP3.size(), QSize(20, 20)) << c.name;
        for (const Pixel &p : c.lifted) {
            EXPECT_FALSE(canvas.planes.BMPARY1[p.x][p.y]) << c.name << " " << p.x << "," << p.y;
            EXPECT_TRUE(canvas.planes.BMPARY3[p.x][p.y] && canvas.planes.BMPARY4[p.x][p.y]) << c.name;
        }
        for (const Pixel &p : c.kept)
            EXPECT_TRUE(canvas.planes.BMPARY1[p.x][p.y]) << c.name << " " << p.x << "," << p.y;
        // The mask ends up as the lifted strokes alone, 3 cells in the first case, not the 11 by
        // 11 area of the rectangle.
        EXPECT_EQ(countSet(canvas.planes.BMPARY3, 20), static_cast<int>(c.lifted.size())) << c.name;
        EXPECT_EQ(canvas.planes.BMPARY3, canvas.planes.BMPARY4) << c.name;
    }
}

TEST(RegionSelection, ClickSelectionStopsAtAnEarlierMask)
{
    SealCanvas canvas = canvasOfSide(20);
    for (int x = 2; x <= 17; ++x)
        canvas.planes.BMPARY1[x][10] = 1;
    // The masked cell cuts the stroke in two. The click at column 4 takes columns 2 to 8, while
    // column 9 itself and those to its right stay in the stroke plane.
    canvas.planes.BMPARY3[9][10] = 1; // an outline edge across the stroke
    canvas.planes.BMPARY3[9][3] = 1;
    ASSERT_TRUE(MYFLOODSENTAKU(canvas, 4, 10, false));
    for (int x = 2; x <= 17; ++x) {
        EXPECT_EQ(canvas.planes.BMPARY3[x][10] != 0, x < 9) << x;
        EXPECT_EQ(canvas.planes.BMPARY1[x][10] != 0, x >= 9) << x;
    }
    EXPECT_FALSE(canvas.planes.BMPARY3[9][3]); // the old mask is replaced
}

// A click on a stroke held under the mask: the start cell is a barrier cell, and every stroke under
// the mask is taken, connected to it or not.
TEST(RegionSelection, ClickOnAStrokeUnderTheMaskTakesEveryMaskedStroke)
{
    SealCanvas canvas = canvasOfSide(20);
    setPixels(canvas.planes.BMPARY1, {{3, 3}, {3, 4}, {15, 15}, {8, 8}});
    // (1, 1) is masked but has no stroke, so it drops out of the result. (3, 4) touches the
    // clicked pixel but is not masked, so it is not taken.
    setPixels(canvas.planes.BMPARY3, {{3, 3}, {15, 15}, {1, 1}});
    ASSERT_TRUE(MYFLOODSENTAKU(canvas, 3, 3, false));
    SealPlane expected;
    setPixels(expected, {{3, 3}, {15, 15}});
    EXPECT_EQ(canvas.planes.BMPARY3, expected);
    EXPECT_EQ(canvas.planes.BMPARY4, expected);
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 20), 2); // (3, 4) and (8, 8) stay
}

TEST(RegionSelection, ClickOnEmptyFaceSelectsNothing)
{
    SealCanvas canvas = canvasOfSide(20);
    setPixels(canvas.planes.BMPARY1, {{3, 3}, {10, 10}});
    // A leftover floating pixel, which the click has to clear without stamping it onto the
    // strokes.
    setPixels(canvas.planes.BMPARY4, {{1, 1}});
    // Returns true although nothing gets selected: false is what a start cell outside the canvas
    // gives.
    ASSERT_TRUE(MYFLOODSENTAKU(canvas, 5, 5, false));
    EXPECT_EQ(countSet(canvas.planes.BMPARY1, 20), 2);
    EXPECT_EQ(countSet(canvas.planes.BMPARY3, 20) + countSet(canvas.planes.BMPARY4, 20), 0);
}
