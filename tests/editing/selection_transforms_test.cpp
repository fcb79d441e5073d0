#include "editing/duplicate.h"
#include "editing/selection_transforms.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace koruvan;

namespace {

using Pixels = std::set<std::pair<int, int>>; // (X, Y)

struct Run // cells X = from ... to of row Y
{
    int from, to, y;
};

Pixels runs(std::initializer_list<Run> list)
{
    Pixels result;
    for (const Run &run : list)
        for (int x = run.from; x <= run.to; ++x)
            result.insert({x, run.y});
    return result;
}

Pixels cellsOf(const SealPlane &plane, int side = kPlaneSide)
{
    Pixels result;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (plane[x][y])
                result.insert({x, y});
    return result;
}

// A canvas of the given side whose selection was lifted from the given strokes: they are in
// the selection mask and the floating selection, not in the stroke plane.
std::unique_ptr<SealCanvas> lifted(const Pixels &selection, int side = 250)
{
    auto canvas = std::make_unique<SealCanvas>();
    canvas->resizeCanvas(side);
    for (const auto &[x, y] : selection) {
        canvas->planes.BMPARY3[x][y] = 1;
        canvas->planes.BMPARY4[x][y] = 1;
    }
    return canvas;
}

// One press as the transform panel makes it: the tool's button checked, the step box set, the
// arrow pressed, the floating selection rebuilt.
void press(SealCanvas &canvas, SelectionTransform &transform, TransformTool tool, Arrow arrow, int step = 1)
{
    // pressArrow works on the checked tool and the step, so both must be set before it. It adds to
    // what earlier presses left in the transform, and the rebuild comes last so that the floating
    // plane shows the new sum.
    chooseTransformTool(transform, tool);
    transform.step = step;
    pressArrow(transform, arrow);
    rebuildFloatingSelection(canvas, transform);
}

Pixels shifted(const Pixels &pixels, int dx, int dy)
{
    Pixels result;
    for (const auto &[x, y] : pixels)
        result.insert({x + dx, y + dy});
    return result;
}

} // namespace

TEST(SelectionTransforms, ArrowsChangeTheParameterOfTheCheckedButton)
{
    struct Case
    {
        TransformTool tool;
        Arrow arrow;
        SelectionTransform expected; // the fields after one press with step 3
    };
    auto with = [](auto set) {
        SelectionTransform t;
        set(t);
        return t;
    };
    using T = TransformTool;
    // Rows grow downwards, so Up is negative for moves and bends, but positive for enlarging and
    // thickening, where it means growth.
    const Case cases[] = {
        {T::Move, Arrow::Up, with([](auto &t) { t.OFFY = -3; })},
        {T::Move, Arrow::Right, with([](auto &t) { t.OFFX = 3; })},
        {T::Enlarge, Arrow::Up, with([](auto &t) { t.ZMY = 3; })},
        {T::Enlarge, Arrow::Down, with([](auto &t) { t.ZMY = -3; })},
        {T::Enlarge, Arrow::Left, with([](auto &t) { t.ZMX = -3; })},
        {T::Enlarge, Arrow::Right, with([](auto &t) { t.ZMX = 3; })},
        {T::BendCenter, Arrow::Up, with([](auto &t) { t.WANY = -3; })},
        {T::BendCenter, Arrow::Left, with([](auto &t) { t.WANX = -3; })},
        {T::BendLeft, Arrow::Down, with([](auto &t) { t.WANY = 3; })},
        {T::BendRight, Arrow::Right, with([](auto &) {})}, // no effect: left/right bend sideways
        {T::BendLeft, Arrow::Left, with([](auto &) {})},
        {T::BendTop, Arrow::Up, with([](auto &) {})}, // no effect: top/bottom bend up or down
        {T::BendBottom, Arrow::Right, with([](auto &t) { t.WANX = 3; })},
        {T::Thicken, Arrow::Up, with([](auto &t) { t.FUTOY = 1; })}, // always one step
        {T::Thicken, Arrow::Down, with([](auto &t) { t.FUTOY = -1; })},
        {T::Thicken, Arrow::Left, with([](auto &t) { t.FUTOX = -1; })},
    };
    for (const Case &c : cases) {
        SelectionTransform t;
        chooseTransformTool(t, c.tool);
        t.step = 3;
        pressArrow(t, c.arrow);
        SelectionTransform expected = c.expected;
        // The copied fields belong to the button and the step box, not to the arrow. The others
        // must match the case, so a press that also touches a second parameter fails.
        expected.tool = t.tool;
        expected.step = 3;
        expected.WANPOS = t.WANPOS;
        EXPECT_EQ(t, expected) << "tool " << int(c.tool) << " arrow " << int(c.arrow);
    }
}

TEST(SelectionTransforms, BendButtonsSetTheAnchorAndModeChangesResetTheirFields)
{
    SelectionTransform t;
    chooseTransformTool(t, TransformTool::BendBottom);
    EXPECT_EQ(t.WANPOS, BendAnchor::Bottom);
    chooseTransformTool(t, TransformTool::Move); // the anchor stays
    EXPECT_EQ(t.WANPOS, BendAnchor::Bottom);

    // The numbers differ, so a reset of the wrong field shows. Entering clears the first two and
    // the last four of the eight and returns to Move; leaving clears the first four and keeps the
    // tool. Both turn the flag off and keep the anchor and the step of 4.
    t = SelectionTransform{1, 2, 3, 4, 5, 6, 7, 8, BendAnchor::Left, true, TransformTool::Thicken, 4};
    enterTransformMode(t);
    EXPECT_EQ(t, (SelectionTransform{0, 0, 3, 4, 0, 0, 0, 0, BendAnchor::Left, false, TransformTool::Move, 4}));

    t = SelectionTransform{1, 2, 3, 4, 5, 6, 7, 8, BendAnchor::Left, true, TransformTool::Thicken, 4};
    leaveTransformMode(t);
    EXPECT_EQ(t, (SelectionTransform{0, 0, 0, 0, 5, 6, 7, 8, BendAnchor::Left, false, TransformTool::Thicken, 4}));
}

TEST(SelectionTransforms, MoveByFiveAndBackRestoresTheSelection)
{
    const Pixels selection = runs({{1, 245, 1}, {40, 60, 100}, {100, 100, 248}});
    auto canvas = lifted(selection);
    SelectionTransform t;
    press(*canvas, t, TransformTool::Move, Arrow::Right, 5);
    // Every pixel lands 5 to the right; those pushed past column 248 are dropped.
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), shifted(runs({{1, 243, 1}, {40, 60, 100}, {100, 100, 248}}), 5, 0));
    // The pixels of columns 244 and 245 were dropped by the first press, yet they are expected
    // back: the rebuild starts from the mask with the summed offset 5 - 5 = 0, not from the
    // previous floating plane.
    for (int i = 0; i < 5; ++i)
        press(*canvas, t, TransformTool::Move, Arrow::Left, 1);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), selection);
}

TEST(SelectionTransforms, EnlargementScalesAboutTheCanvasCentre)
{
    struct Case
    {
        int source, destination;
    };
    // ZMX = 5 on a 250 canvas: scale 261 / 250 = 1.044.
    for (const Case c : {Case{6, 1}, Case{125, 125}, Case{243, 248}}) {
        // Distances from column 125 are scaled: 125 - 119 * 1.044 = 0.76 lands on 1, and 125 + 118
        // * 1.044 = 248.19 lands on 248.
        auto canvas = lifted(runs({{c.source, c.source, 100}}));
        SelectionTransform t;
        press(*canvas, t, TransformTool::Enlarge, Arrow::Right, 5);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), runs({{c.destination, c.destination, 100}}))
            << "source " << c.source;
    }
}

TEST(SelectionTransforms, PixelOnTheOuterEdgeVanishesWhileMovedAndReturns)
{
    // The second pixel sits on row 0 and is moved sideways, so it would not leave the canvas;
    // lying on the edge is enough for it to be dropped. With the offset back at 0 it reappears
    // from the mask.
    for (const Pixels &selection : {runs({{0, 0, 50}}), runs({{50, 50, 0}})}) {
        auto canvas = lifted(selection);
        SelectionTransform t;
        press(*canvas, t, TransformTool::Move, Arrow::Right);
        EXPECT_TRUE(cellsOf(canvas->planes.BMPARY4).empty());
        press(*canvas, t, TransformTool::Move, Arrow::Left);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), selection);
    }
}

TEST(SelectionTransforms, VerticalBendsArchTheColumns)
{
    struct Case
    {
        TransformTool tool;
        Arrow arrow;
        int column100, column150, column200; // rows these columns of a line at row 120 move to
    };
    // The bend follows an ellipse. With 10 at one end and 0 at the other, the middle moves 10 * (1
    // - sqrt(1 - 0.5 * 0.5)) = 1.34, hence row 121. The centre bend gives the middle the full
    // amount and the ends nothing.
    const Case cases[] = {
        {TransformTool::BendCenter, Arrow::Up, 120, 110, 120}, // WANY = -10: the middle goes up 10
        {TransformTool::BendLeft, Arrow::Down, 130, 121, 120}, // WANY = 10: the left end goes down
        {TransformTool::BendRight, Arrow::Down, 120, 121, 130},
    };
    for (const Case &c : cases) {
        auto canvas = lifted(runs({{100, 200, 120}}));
        SelectionTransform t;
        press(*canvas, t, c.tool, c.arrow, 10);
        const SealPlane &floating = canvas->planes.BMPARY4;
        EXPECT_TRUE(floating[100][c.column100]) << int(c.tool);
        EXPECT_TRUE(floating[150][c.column150]) << int(c.tool);
        EXPECT_TRUE(floating[200][c.column200]) << int(c.tool);
        EXPECT_EQ(cellsOf(floating).size(), 101u); // one pixel per column
    }
}

TEST(SelectionTransforms, HorizontalBendComputesTheEllipseInSinglePrecision)
{
    // Rows 10 ... 507 of column 300 bent by 26 from the bottom: the bottom row moves 26 to the
    // right, the top row stays, and row 107 stays too (double precision would move it by one).
    Pixels column;
    // Row 107 lies 97 of 497 rows below the fixed top. Its shift, 26 * (1 - sqrt(1 - (97 /
    // 497)^2)), is about 0.5000002, so close to the rounding limit that the precision of the
    // arithmetic decides whether it moves.
    for (int y = 10; y <= 507; ++y)
        column.insert({300, y});
    auto canvas = lifted(column, 520);
    SelectionTransform t;
    chooseTransformTool(t, TransformTool::BendBottom);
    for (int i = 0; i < 3; ++i)
        press(*canvas, t, TransformTool::BendBottom, Arrow::Right, i < 2 ? 10 : 6);
    ASSERT_EQ(t.WANX, 26);
    const SealPlane &floating = canvas->planes.BMPARY4;
    EXPECT_TRUE(floating[300][10]);
    EXPECT_TRUE(floating[300][107]);
    EXPECT_FALSE(floating[301][107]);
    EXPECT_TRUE(floating[326][507]);
}

TEST(SelectionTransforms, BoxOfZeroExtentIsNotBent)
{
    struct Case
    {
        Pixels selection;
        TransformTool tool;
        Arrow arrow;
    };
    // A bend depends on how far along the selection's box a pixel lies. For a single column the
    // width is 0, and for a single row the height is, so there is no such fraction to compute and
    // the pixels are expected to stay put.
    const Case cases[] = {
        {runs({{100, 100, 50}, {100, 100, 60}}), TransformTool::BendLeft, Arrow::Down}, // one column
        {runs({{100, 100, 50}, {100, 100, 60}}), TransformTool::BendCenter, Arrow::Up},
        {runs({{100, 110, 50}}), TransformTool::BendBottom, Arrow::Right}, // one row
        {runs({{100, 110, 50}}), TransformTool::BendCenter, Arrow::Left},
    };
    for (const Case &c : cases) {
        auto canvas = lifted(c.selection);
        SelectionTransform t;
        press(*canvas, t, c.tool, c.arrow, 5);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), c.selection) << int(c.tool);
    }
}

TEST(SelectionTransforms, ThickeningAndThinning)
{
    // A three-pixel dash and a lone pixel.
    const Pixels selection = runs({{100, 102, 50}, {120, 120, 50}});
    struct Case
    {
        const char *name;
        std::vector<std::pair<Arrow, int>> presses; // thicken presses (arrow, how often)
        Pixels expected;
    };
    // The first step to the right adds a pixel on the right, the second one on the left. One
    // thinning step keeps only pixels with a set right neighbour, so column 102 goes and the lone
    // pixel vanishes. With an upward step also in force, the thinning has no effect.
    const Case cases[] = {
        {"right 1", {{Arrow::Right, 1}}, runs({{100, 103, 50}, {120, 121, 50}})},
        {"right 2", {{Arrow::Right, 2}}, runs({{99, 103, 50}, {119, 121, 50}})},
        {"thin 1", {{Arrow::Left, 1}}, runs({{100, 101, 50}})},
        {"up 1", {{Arrow::Up, 1}}, runs({{100, 102, 49}, {100, 102, 50}, {120, 120, 49}, {120, 120, 50}})},
        {"thin 1 while up 1",
         {{Arrow::Left, 1}, {Arrow::Up, 1}},
         runs({{100, 102, 49}, {100, 102, 50}, {120, 120, 49}, {120, 120, 50}})},
        {"up 1 and back", {{Arrow::Up, 1}, {Arrow::Down, 1}}, selection},
    };
    for (const Case &c : cases) {
        auto canvas = lifted(selection);
        SelectionTransform t;
        for (const auto &[arrow, count] : c.presses)
            for (int i = 0; i < count; ++i)
                press(*canvas, t, TransformTool::Thicken, arrow, 7); // the step box does not count
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), c.expected) << c.name;
    }
}

TEST(SelectionTransforms, FloatingPixelsOnAStrokeAreDroppedByEveryPass)
{
    auto canvas = lifted(runs({{100, 100, 50}, {110, 110, 50}}));
    canvas->planes.BMPARY1[110][50] = 1;
    SelectionTransform t;
    press(*canvas, t, TransformTool::Thicken, Arrow::Right);
    // The stroke at column 110 removes the floating pixel there, and no widened pixel is left
    // behind at 111 either.
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), runs({{100, 101, 50}}));
}

TEST(SelectionTransforms, CellsPastTheCanvasEdgeCountAsNotSet)
{
    // Plane cells past the 250 canvas hold leftovers of a larger design; they are never read
    // as floating or stroke, and nothing is written there.
    auto canvas = lifted(runs({{248, 249, 100}, {100, 100, 249}}));
    // If column 250 counted, the pixel at 249 would have a set right neighbour and survive the
    // thinning; only 248 does. The lone pixel on row 249 goes because column 101 is empty.
    for (int i = 0; i < 10; ++i) {
        canvas->planes.BMPARY4[250 + i][100] = 1;
        canvas->planes.BMPARY1[250][100 + i] = 1;
    }
    SelectionTransform t;
    press(*canvas, t, TransformTool::Thicken, Arrow::Left); // thin: the window reaches column 250
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4, 250), runs({{248, 248, 100}}));

    auto thick = lifted(runs({{249, 249, 100}, {100, 100, 0}}));
    SelectionTransform t2;
    press(*thick, t2, TransformTool::Thicken, Arrow::Right);
    press(*thick, t2, TransformTool::Thicken, Arrow::Up);
    // This reads the whole plane, so a pixel written to column 250 would show. The pixel on row 0
    // has no row above to grow into but still widens to column 101.
    EXPECT_EQ(cellsOf(thick->planes.BMPARY4), runs({{249, 249, 100}, {249, 249, 99}, {100, 101, 0}}));
}

TEST(SelectionTransforms, ConnectModeKeepsAMovedEndJoinedToItsStroke)
{
    // A vertical stroke whose lower part (rows 100 ... 120) is lifted and moved down by 10.
    struct Case
    {
        bool connect;
        int firstFloatingRow;
    };
    // The stroke ends at row 99, directly above the lifted part. The move puts that part on rows
    // 110 to 130, and with connect on, the vacated rows 100 to 109 are filled as well.
    for (const Case c : {Case{true, 100}, Case{false, 110}}) {
        Pixels lower;
        for (int y = 100; y <= 120; ++y)
            lower.insert({100, y});
        auto canvas = lifted(lower);
        for (int y = 50; y <= 99; ++y)
            canvas->planes.BMPARY1[100][y] = 1;
        SelectionTransform t;
        t.connect = c.connect;
        press(*canvas, t, TransformTool::Move, Arrow::Down, 10);
        Pixels expected;
        for (int y = c.firstFloatingRow; y <= 130; ++y)
            expected.insert({100, y});
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), expected) << "connect " << c.connect;
    }
}

TEST(SelectionTransforms, ConnectModeBendFillsBackToTheStroke)
{
    // Line at row 120, columns 100 ... 200, hanging from a stroke above its middle column.
    auto canvas = lifted(runs({{100, 200, 120}}));
    canvas->planes.BMPARY1[150][119] = 1;
    SelectionTransform t;
    t.connect = true;
    press(*canvas, t, TransformTool::BendCenter, Arrow::Down, 10); // the middle goes down 10
    for (int y = 120; y <= 130; ++y)
        EXPECT_TRUE(canvas->planes.BMPARY4[150][y]) << y;
    // Column 151 goes down too, but no stroke sits above it, so the cells it passed stay empty.
    EXPECT_FALSE(canvas->planes.BMPARY4[151][121]);
}

TEST(SelectionTransforms, ConfirmStampsTheFloatingSelectionAndKeepsItsFootprint)
{
    auto canvas = lifted(runs({{40, 60, 100}}));
    SelectionTransform t;
    press(*canvas, t, TransformTool::Move, Arrow::Down, 3);
    press(*canvas, t, TransformTool::Thicken, Arrow::Right);
    // The footprint is columns 40 to 61 of row 103. Confirming writes it to the stroke plane and
    // empties the mask, while the floating plane stays. The offset returns to 0, but the thickness
    // remains 1.
    const Pixels floating = cellsOf(canvas->planes.BMPARY4);
    confirmSelection(*canvas, t);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY1), floating);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), floating);
    EXPECT_TRUE(cellsOf(canvas->planes.BMPARY3).empty());
    EXPECT_EQ(t.OFFY, 0);
    EXPECT_EQ(t.FUTOX, 1);
}

TEST(Duplicate, CopyShiftsTenPixelsRightOrUpToTheEdge)
{
    struct Case
    {
        int from, to, shift;
    };
    // W = 250: a box ending before column 239 moves 10, otherwise up to the right edge.
    for (const Case c : {Case{50, 80, 10}, Case{200, 238, 10}, Case{200, 239, 10}, Case{200, 240, 9}, Case{200, 245, 4},
                         Case{220, 249, 0}}) {
        // The shift is the smaller of 10 and 249 - to: 239 leaves 10, 240 leaves 9, and 249 leaves
        // 0, where the copy lies on its original. The original returns to the stroke plane, while
        // mask and floating plane both hold the copy.
        const Pixels selection = runs({{c.from, c.to, 30}, {c.from, c.from, 31}});
        auto canvas = lifted(selection);
        FUKUSEI(*canvas, false);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY1), selection) << c.to;
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY3), shifted(selection, c.shift, 0)) << c.to;
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), shifted(selection, c.shift, 0)) << c.to;
    }
}

TEST(Duplicate, MirrorFlipsWithinTheBox)
{
    // The box spans columns 50 to 80, so X goes to 130 - X and 60 becomes 70. Row 11 has a single
    // pixel, which crosses to 50: the box of the whole selection counts, not the extent of one
    // row. The mirrored copy is not shifted.
    const Pixels selection = runs({{50, 50, 10}, {60, 60, 10}, {80, 80, 11}});
    const Pixels mirrored = runs({{80, 80, 10}, {70, 70, 10}, {50, 50, 11}});
    auto canvas = lifted(selection);
    FUKUSEI(*canvas, true);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY1), selection);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY3), mirrored);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), mirrored);
}

TEST(Duplicate, AfterAMoveTheSelectionAsLiftedIsCopied)
{
    const Pixels selection = runs({{50, 80, 30}});
    auto canvas = lifted(selection);
    SelectionTransform t;
    press(*canvas, t, TransformTool::Move, Arrow::Down, 10);
    FUKUSEI(*canvas, false);
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY1), selection);
    // The floating selection is the copy alone, nothing of the moved line stays behind.
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), shifted(selection, 10, 0));
    // The next press moves the new copy with the parameters in force.
    press(*canvas, t, TransformTool::Move, Arrow::Down, 1);
    // FUKUSEI does not receive the transform, so OFFY was still 10 and the last press made it 11.
    EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), shifted(selection, 10, 11));
}

TEST(Duplicate, EmptySelectionChangesNothing)
{
    // With nothing lifted there is no box to copy. The lone stroke shows that the stroke plane is
    // not cleared by either kind of copy.
    auto canvas = lifted({});
    canvas->planes.BMPARY1[5][5] = 1;
    const SealPlanes before = canvas->planes;
    FUKUSEI(*canvas, false);
    FUKUSEI(*canvas, true);
    EXPECT_EQ(canvas->planes.BMPARY1, before.BMPARY1);
    EXPECT_EQ(canvas->planes.BMPARY3, before.BMPARY3);
    EXPECT_EQ(canvas->planes.BMPARY4, before.BMPARY4);
}

namespace {

struct TurnCase
{
    const char *name;
    Pixels before;
    double degrees;
    Pixels after;
};

// A corner of three pixels, its arms to the right and downwards.
const Pixels kEll = {{100, 100}, {101, 100}, {100, 101}};

} // namespace

TEST(RotateFloatingSelection, TurnsAboutTheMiddleOfItsBoxClockwise)
{
    const TurnCase cases[] = {
        {"quarter turn clockwise: arms left and down", kEll, 90, {{100, 100}, {101, 100}, {101, 101}}},
        {"quarter turn back: arms right and up", kEll, -90, {{100, 100}, {100, 101}, {101, 101}}},
        {"half turn: arms left and up", kEll, 180, {{101, 101}, {100, 101}, {101, 100}}},
        {"full turn", kEll, 360, kEll},
        {"a bar of seven at 45 degrees",
         runs({{97, 103, 100}}),
         45,
         {{98, 98}, {99, 99}, {100, 100}, {101, 101}, {102, 102}}},
        // Turned past the canvas edge: what lands outside rows and columns 1 ... 248 is dropped.
        {"past the edge", runs({{1, 9, 2}}), 90, {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = lifted(c.before);
        SelectionTransform transform;
        transform.OFFX = 3; // the floating selection already stands where it stands
        transform.ZMX = 2;
        rotateFloatingSelection(*canvas, transform, c.degrees);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), c.after);
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY3), c.after); // later presses start from it
        EXPECT_EQ(transform.OFFX, 0);
        EXPECT_EQ(transform.ZMX, 0);
    }
}

TEST(RotateFloatingSelection, FourQuarterTurnsOfAnyBoxGiveItBackExactly)
{
    // Boxes of odd and even sides both ways.
    for (const Pixels &shape : {runs({{60, 65, 70}, {60, 60, 71}, {60, 60, 72}}), runs({{60, 64, 70}, {62, 62, 71}}),
                                runs({{60, 61, 70}, {60, 60, 71}, {61, 61, 72}, {60, 60, 73}})}) {
        auto canvas = lifted(shape);
        SelectionTransform transform;
        Pixels seen = shape;
        for (int turn = 0; turn < 4; ++turn) {
            rotateFloatingSelection(*canvas, transform, 90);
            EXPECT_EQ(cellsOf(canvas->planes.BMPARY4).size(), shape.size()); // no pixel lost or doubled
        }
        EXPECT_EQ(cellsOf(canvas->planes.BMPARY4), seen);
    }
}
