/*
 * Sends presses, moves and releases in canvas pixels to the pointer tools on an empty 240 x 240
 * seal and checks the planes, the returned feedback, the active tool and the undo history. Settled
 * strokes are read from BMPARY1, a selection that is lifted floats in BMPARY4, and BMPARY3 holds
 * the selection mask. Tools that need two clicks keep the first one in the shared pointer state,
 * where PREX is -1 while nothing is pending. The strokes() helper sets pixels and renders them but
 * records no undo step, so history checks compare steps() before and after an action. A click here
 * is a press and a release at one point with no move between.
 */
#include "editing/tools/tool_test_support.h"

#include <functional>

using namespace koruvan;
using koruvan::testing::ToolFixture;

namespace {
constexpr auto L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
}

// Empty on purpose: it only names the suite. GoogleTest builds a new fixture for each test, so
// document, tool and history never carry over from one test to the next.
class PointerTools_ : public ToolFixture
{};

// A drag is shown as feedback segments first, and the strokes reach BMPARY1 and the history
// together on release. The hover move before the press matches what a real pointer sends.
TEST_F(PointerTools_, PenStrokeCommitsOnRelease)
{
    doc.setTool(Tool::Pen);
    doc.penWidth = 1;
    // A deep copy, so later drawing into BMP1 cannot alter the picture that undo is compared with.
    const QImage before = doc.canvas().BMP1.copy();
    const int stepsBefore = steps();
    move({50, 60});
    press({50, 60});
    const ToolResult segment = move({80, 60}, L);
    ASSERT_EQ(segment.feedback.size(), 1u);
    EXPECT_EQ(segment.feedback[0], (Feedback{Feedback::Shape::PenSegment, {50, 60}, {80, 60}, 1, kDrawColour}));
    EXPECT_FALSE(stroke(65, 60)); // the planes wait for the release
    const ToolResult done = release({80, 60});
    EXPECT_TRUE(done.repaint);
    // Both ends are included: 50 to 80 is 31 pixels. With a pen width of 1 the row below has to
    // stay clear.
    for (int x = 50; x <= 80; ++x)
        EXPECT_TRUE(stroke(x, 60)) << x;
    EXPECT_FALSE(stroke(65, 61));
    EXPECT_EQ(v().PREX, -1);
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_TRUE(recordedAsShown());
    EXPECT_EQ(doc.undoStep(), QString::fromUtf8("ペン"));
    EXPECT_TRUE(doc.undo()); // back to the design before the stroke
    EXPECT_EQ(doc.canvas().BMP1, before);
}

// Right button, Ctrl key and ticked box are three separate routes to erasing, one for each pass.
// The line is redrawn at the start of a pass and the box unticked at its end, so no pass can
// succeed through the one before it.
TEST_F(PointerTools_, PenErasesWithRightButtonCtrlOrTheBox)
{
    for (int way = 0; way < 3; ++way) {
        strokes(40, 40, 120, 40);
        doc.setTool(Tool::Pen);
        doc.setCtrlBox(way == 2);
        const Qt::MouseButtons button = way == 0 ? R : L;
        const Qt::KeyboardModifiers keys = way == 1 ? Qt::ControlModifier : Qt::NoModifier;
        move({60, 40});
        press({60, 40}, button, keys);
        move({100, 40}, button, keys);
        release({100, 40}, button, keys);
        // The drag covers columns 60 to 100, so 80 is erased while 40, outside the drag, has to
        // survive.
        EXPECT_FALSE(stroke(80, 40)) << way;
        EXPECT_TRUE(stroke(40, 40)) << way;
        doc.setCtrlBox(false);
    }
}

// A release without any move draws nothing, yet it still reads the canvas back and records what
// changed since the last step.
TEST_F(PointerTools_, PenClickWithoutMovementStillCommits)
{
    doc.setTool(Tool::Pen);
    const QImage lastEdit = doc.canvas().BMP1.copy();
    const int stepsBefore = steps();
    strokes(10, 10, 12, 12); // a change the click's read-back makes an edit of
    press({100, 100});
    release({100, 100});
    // The 3 x 3 block from strokes() gives 9, so the click itself added no pixel at (100, 100).
    EXPECT_EQ(count(planes().BMPARY1), 9);
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_TRUE(recordedAsShown());
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.canvas().BMP1, lastEdit);
}

// With the scroll tool active, Shift turns a drag into freehand drawing. A scroll drag made just
// before must not leave a point behind that the new stroke would start from.
TEST_F(PointerTools_, ShiftDragAfterAScrollStartsAtItsOwnFirstMove)
{
    press({100, 100});
    const ToolResult drag = move({110, 105}, L);
    EXPECT_TRUE(drag.dragging);
    EXPECT_EQ(drag.scrollBy, QPoint(10, 5));
    const ToolResult done = release({120, 110});
    // The offset is measured from the press, not from the last move: 120 - 100 and 110 - 100 give
    // (20, 10).
    EXPECT_EQ(done.scrollBy, QPoint(20, 10));
    EXPECT_EQ(v().PREX, -1);

    doc.penWidth = 1;
    press({150, 150}, L, Qt::ShiftModifier);
    move({150, 150}, L, Qt::ShiftModifier); // first move: only the pending point
    move({170, 150}, L, Qt::ShiftModifier);
    release({170, 150}, L, Qt::ShiftModifier);
    EXPECT_TRUE(stroke(160, 150));
    EXPECT_FALSE(stroke(110, 105));
    // A line from the old move at (110, 105) to the new press at (150, 150) would pass about here:
    // 20 of its 40 columns along, it is 22.5 rows down.
    EXPECT_FALSE(stroke(130, 128)); // nothing from the old drag's start
    // Columns 150 to 170 inclusive are 21 pixels, which also rules out a stray pixel elsewhere.
    EXPECT_EQ(count(planes().BMPARY1), 21);
}

// Scroll distances are canvas pixels times the zoom: (30 - 40) x 3 = -30 and (45 - 40) x 3 = 15.
// The release alone is enough to report them; no move is needed.
TEST_F(PointerTools_, ScrollDragScalesByZoomAndIgnoresColumnZero)
{
    tools.setZoom(3);
    press({40, 40});
    EXPECT_EQ(release({30, 45}).scrollBy, QPoint(-30, 15));
    press({0, 40});
    EXPECT_FALSE(release({30, 45}).scrollBy); // a drag from column 0 does not scroll
}

// The middle button scrolls even while the pen is active. The release reports the distance from
// the press, (70 - 40, 55 - 40), however many moves came between, and no stroke is drawn.
TEST_F(PointerTools_, MiddleDragWithThePenScrollsByTheWholeDrag)
{
    doc.setTool(Tool::Pen);
    move({30, 30});
    press({40, 40}, M);
    move({50, 45}, M);
    move({60, 50}, M);
    EXPECT_EQ(release({70, 55}, M).scrollBy, QPoint(30, 15));
    EXPECT_EQ(count(planes().BMPARY1), 0);
}

// Without Shift, an offset of up to 9 pixels on an axis is snapped to 0, for each axis separately.
// With Shift the line follows the axis with the larger offset.
TEST_F(PointerTools_, LineSnapAndShiftRules)
{
    struct Case
    {
        QPoint first, second;
        Qt::KeyboardModifiers keys;
        QPoint end; // where the line ends after the rules
    };
    const Case cases[] = {
        {{100, 100}, {109, 140}, Qt::NoModifier, {100, 140}},    // 9 right, 40 down: vertical
        {{100, 100}, {109, 91}, Qt::NoModifier, {100, 100}},     // within 9 both ways: a point
        {{100, 100}, {110, 140}, Qt::NoModifier, {110, 140}},    // 10 away: free
        {{100, 100}, {130, 130}, Qt::ShiftModifier, {100, 130}}, // a tie is vertical
        {{100, 100}, {140, 125}, Qt::ShiftModifier, {140, 100}},
    };
    for (const Case &c : cases) {
        // Wipes the whole canvas, since the pixel count below must see this case's line alone.
        strokes(0, 0, doc.width() - 1, doc.height() - 1, false);
        doc.setTool(Tool::Line);
        doc.penWidth = 1;
        const ToolResult first = click(c.first);
        ASSERT_EQ(first.feedback.size(), 1u);
        EXPECT_EQ(first.feedback[0].shape, Feedback::Shape::CrossHair);
        click(c.second, L, c.keys);
        EXPECT_TRUE(stroke(c.end.x(), c.end.y())) << c.second.x() << "," << c.second.y();
        EXPECT_TRUE(stroke(c.first.x(), c.first.y()));
        // A line of width 1 has one pixel for each step along its longer axis, plus the starting
        // one. From (100, 100) to (110, 140) that is max(10, 40) + 1 = 41, and the line snapped to
        // a point gives 1.
        const int length = std::max(std::abs(c.end.x() - c.first.x()), std::abs(c.end.y() - c.first.y())) + 1;
        EXPECT_EQ(count(planes().BMPARY1), length) << c.second.x() << "," << c.second.y();
        EXPECT_EQ(v().PREX, -1);
    }
}

// The second click decides between drawing and erasing: the first is a plain left click in all
// three passes. Columns 60 to 180 are cleared, so 120 goes and 40 stays.
TEST_F(PointerTools_, LineErasesWithRightButtonCtrlOrTheBox)
{
    for (int way = 0; way < 3; ++way) {
        strokes(40, 100, 200, 100);
        doc.setTool(Tool::Line);
        doc.setCtrlBox(way == 2);
        click({60, 100});
        click({180, 100}, way == 0 ? R : L, way == 1 ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_FALSE(stroke(120, 100)) << way;
        EXPECT_TRUE(stroke(40, 100)) << way;
        doc.setCtrlBox(false);
    }
}

// A first click belongs to the tool it was made with. Switching away and back has to forget it, or
// the next click would complete a shape from a point the user has given up.
TEST_F(PointerTools_, ToolChangeCancelsAPendingPoint)
{
    doc.penWidth = 1;
    doc.setTool(Tool::Line);
    click({50, 50});
    doc.setTool(Tool::Pen);
    doc.setTool(Tool::Line);
    click({150, 50}); // a first click again
    // Had (50, 50) survived the tool changes, this second click would have drawn a line of 101
    // pixels.
    EXPECT_EQ(count(planes().BMPARY1), 0);
    EXPECT_EQ(v().PREX, 150);

    doc.setTool(Tool::RightAngle);
    // A band from top to bottom, so that a box from (90, 60) to (120, 80) would have something to
    // shape if the first corner were still pending.
    strokes(100, 0, 109, doc.height() - 1);
    click({90, 60});
    doc.setTool(Tool::Scroll);
    doc.setTool(Tool::RightAngle);
    click({120, 80});
    EXPECT_EQ(v().PREX, 120); // pending again, nothing shaped
}

// Alt with a left click fills whichever of these tools is active, and afterwards the scroll tool
// is selected. That includes the tools that would otherwise take the click as their first point.
TEST_F(PointerTools_, AltFillWorksWithEveryToolAndLeavesTheScrollTool)
{
    for (Tool tool : {Tool::Scroll, Tool::Pen, Tool::Line, Tool::Select, Tool::RectSelect, Tool::RoundCorner}) {
        strokes(0, 0, doc.width() - 1, doc.height() - 1, false);
        // A wall over the full height at column 50 splits the canvas. Filling from (10, 10) must
        // reach the bottom left corner but not column 51.
        strokes(50, 0, 50, doc.height() - 1);
        doc.setTool(tool);
        const ToolResult r = click({10, 10}, L, Qt::AltModifier);
        EXPECT_TRUE(r.repaint);
        EXPECT_TRUE(stroke(0, doc.height() - 1)) << int(tool);
        EXPECT_FALSE(stroke(51, 0)) << int(tool);
        EXPECT_EQ(doc.tool(), Tool::Scroll) << int(tool);
        EXPECT_EQ(v().PREX, -1);
    }
}

// Clicks off the canvas must be ignored before a plane is read. Row doc.height() is the first one
// past the end, as the last valid row is one less. The tool stays active, so the user can simply
// click again.
TEST_F(PointerTools_, FillAndClickSelectionOutsideTheCanvasDoNothing)
{
    doc.setTool(Tool::Fill);
    const int stepsBefore = steps();
    EXPECT_FALSE(click({-3, 40}).repaint);
    EXPECT_FALSE(click({40, doc.height()}).repaint);
    EXPECT_EQ(count(planes().BMPARY1), 0);
    EXPECT_EQ(doc.tool(), Tool::Fill);
    EXPECT_EQ(steps(), stepsBefore);
    // Empty because the history still holds nothing but the design it started with.
    EXPECT_TRUE(doc.undoStep().isEmpty());

    doc.setTool(Tool::Select);
    click({300, 40}, L, Qt::ControlModifier);
    EXPECT_EQ(doc.tool(), Tool::Select);
    EXPECT_FALSE(doc.selectionLifted());
}

// The outline closes when a click lands at most 9 pixels from the first vertex on both axes;
// missing on one axis is enough to make it another vertex.
TEST_F(PointerTools_, OutlineClosesWithinNinePixelsOfItsFirstVertex)
{
    strokes(100, 100, 120, 120);
    doc.setTool(Tool::Select);
    const ToolResult first = click({80, 80});
    EXPECT_EQ(first.feedback[0].shape, Feedback::Shape::Marker);
    const ToolResult edge = click({150, 80});
    EXPECT_EQ(edge.feedback[0], (Feedback{Feedback::Shape::Edge, {80, 80}, {150, 80}}));
    EXPECT_TRUE(planes().BMPARY3.at(100, 80)); // each edge goes into the mask
    click({150, 150});
    click({90, 150}); // 10 pixels left of the first vertex's column: a vertex
    EXPECT_FALSE(doc.selectionLifted());
    const ToolResult closed = click({89, 89}); // 9 away both ways: closes
    EXPECT_TRUE(closed.repaint);
    EXPECT_TRUE(doc.selectionLifted());
    // The block spans 100 to 120 both ways, 21 x 21 = 441 pixels, and all of them move from
    // BMPARY1 to BMPARY4.
    EXPECT_EQ(count(planes().BMPARY4), 21 * 21);
    EXPECT_EQ(count(planes().BMPARY1), 0);
    EXPECT_EQ(doc.tool(), Tool::Select); // further clicks start a new outline
    EXPECT_EQ(v().X00, -1);
}

// The outline's own pixels count as inside. Of the stroke at column 60, rows 60 to 70 are lifted
// and rows 50 to 59 stay.
TEST_F(PointerTools_, StrokesOnTheOutlineAreSelectedAndOutlineThroughTheCornerTakesAll)
{
    strokes(60, 50, 60, 70); // crosses the outline's left edge
    strokes(200, 200, 210, 210);
    outline({{60, 60}, {100, 60}, {100, 100}, {60, 100}});
    EXPECT_TRUE(planes().BMPARY4.at(60, 60));
    EXPECT_TRUE(planes().BMPARY4.at(60, 70));
    EXPECT_FALSE(planes().BMPARY4.at(60, 50));
    EXPECT_TRUE(stroke(60, 50));
    EXPECT_TRUE(stroke(205, 205));

    doc.deleteSelection();
    // This outline passes through the corner (0, 0), and then even the block at 200 to 210, well
    // outside the drawn square, is selected.
    outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_EQ(count(planes().BMPARY1), 0); // no outside region is left
    // 10 pixels are left of the cut stroke, since deleting the selection removed the other 11,
    // plus the untouched 11 x 11 block.
    EXPECT_EQ(count(planes().BMPARY4), 10 + 11 * 11);
}

// Ctrl and a click select the connected stroke under the pointer. On an empty pixel nothing is
// lifted and the tool stays as it was.
TEST_F(PointerTools_, CtrlClickOnANonStrokeDoesNothing)
{
    doc.setTool(Tool::Select);
    click({100, 100}, L, Qt::ControlModifier);
    EXPECT_EQ(doc.tool(), Tool::Select);
    EXPECT_FALSE(doc.selectionLifted());

    strokes(100, 100, 110, 100);
    // Column 111 is left empty between the two strokes, so the selection must stop after the 11
    // pixels from 100 to 110.
    strokes(112, 100, 120, 100);
    doc.setCtrlBox(true); // the ticked box acts as the key
    const ToolResult r = click({100, 100});
    EXPECT_TRUE(r.repaint);
    EXPECT_TRUE(doc.selectionLifted());
    EXPECT_EQ(doc.tool(), Tool::None);
    EXPECT_EQ(count(planes().BMPARY4), 11);
    EXPECT_TRUE(stroke(115, 100));
    EXPECT_FALSE(doc.ctrlBox()); // transform mode unticks it
}

// A corner beyond the canvas is cut back to its edge, here column and row 239, so the 10 x 10
// block in the corner is taken whole and nothing outside the planes is touched.
TEST_F(PointerTools_, RectangleSelectionUnchecksItsToolAndIsCutToTheCanvas)
{
    const int last = doc.width() - 1;
    strokes(last - 9, last - 9, last, last);
    strokes(10, 10, 20, 20);
    doc.setTool(Tool::RectSelect);
    EXPECT_EQ(click({200, 200}).feedback[0].shape, Feedback::Shape::Marker);
    click({400, 300}); // past the canvas while the pointer is captured
    EXPECT_TRUE(doc.selectionLifted());
    EXPECT_EQ(doc.tool(), Tool::None);
    EXPECT_EQ(count(planes().BMPARY4), 100);
    EXPECT_TRUE(stroke(15, 15));
}

// Two clicks give opposite corners of a box. A stroke that crosses the box is kept and shaped, one
// lying wholly inside is removed, and the whole change is a single undo step.
TEST_F(PointerTools_, CornerToolShapesTheBoxAndStaysActive)
{
    strokes(100, 0, 109, doc.height() - 1);
    strokes(150, 120, 160, 125); // touches no edge of the box: cleared
    doc.commitDrawing();         // the strokes as a step of their own
    const int stepsBefore = steps();
    doc.setTool(Tool::Scroll);
    doc.setTool(Tool::RightAngle);
    const QImage before = doc.canvas().BMP1.copy();
    click({90, 100});
    const ToolResult r = click({170, 140});
    EXPECT_TRUE(r.repaint);
    EXPECT_FALSE(stroke(155, 122));
    EXPECT_TRUE(stroke(100, 120));
    EXPECT_TRUE(stroke(109, 120));
    EXPECT_FALSE(stroke(110, 120));
    EXPECT_EQ(doc.tool(), Tool::RightAngle);
    EXPECT_EQ(v().PREX, -1);
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_TRUE(recordedAsShown());
    EXPECT_EQ(doc.undoStep(), QString::fromUtf8("直角"));
    EXPECT_TRUE(doc.undo()); // one step back: the canvas before
    EXPECT_EQ(doc.canvas().BMP1, before);
}

// A new selection while another is lifted puts the lifted one down first, where it floats.
TEST_F(PointerTools_, ANewSelectionPutsTheLiftedOneDownFirst)
{
    struct Moment
    {
        const char *name;
        std::function<void(koruvan::testing::ToolDesk &)> select;
    };
    const Moment moments[] = {
        {"outline vertex",
         [](koruvan::testing::ToolDesk &f) {
             f.doc.setTool(Tool::Select);
             f.click({150, 150});
             f.click({200, 150});
         }},
        {"rectangle",
         [](koruvan::testing::ToolDesk &f) {
             f.doc.setTool(Tool::Scroll);
             f.doc.setTool(Tool::RectSelect);
             f.click({150, 150});
             f.click({200, 200});
         }},
        {"click on a stroke",
         [](koruvan::testing::ToolDesk &f) {
             f.doc.setTool(Tool::Select);
             f.click({180, 180}, Qt::LeftButton, Qt::ControlModifier);
         }},
        {"click on the floating selection",
         [](koruvan::testing::ToolDesk &f) {
             f.doc.setTool(Tool::Select);
             f.click({55, 52}, Qt::LeftButton, Qt::ControlModifier);
         }},
        {"select all", [](koruvan::testing::ToolDesk &f) { f.doc.selectAll(); }},
        {"reselect", [](koruvan::testing::ToolDesk &f) { f.doc.reselect(); }},
    };
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.name);
        // A new desk for each way, because every one of them changes the planes, the tool and the
        // history.
        koruvan::testing::ToolDesk f;
        f.strokes(40, 40, 50, 50);
        f.strokes(180, 180, 185, 185);
        f.outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
        ASSERT_TRUE(f.doc.selectionLifted());
        // The floating selection moved 5 to the right, as a transform would leave it.
        for (int y = 40; y <= 50; ++y)
            for (int x = 50; x >= 40; --x) {
                f.planes().BMPARY4.at(x + 5, y) = true;
                f.planes().BMPARY4.at(x, y) = x >= 45;
            }
        m.select(f);
        // The block was lifted from columns 40 to 50 and now floats at 45 to 55. Column 42 belongs
        // to the old place alone, so it must be empty in both planes.
        for (int x = 45; x <= 55; ++x)
            EXPECT_TRUE(f.stroke(x, 45) || f.planes().BMPARY4.at(x, 45)) << x; // not lost
        EXPECT_FALSE(f.stroke(42, 45) || f.planes().BMPARY4.at(42, 45));
    }
}

// The clicked pixel is a stroke only once the floating selection has been put down. Testing it
// earlier would find nothing there and select nothing.
TEST_F(PointerTools_, PutDownComesBeforeTheClickedPixelIsTested)
{
    strokes(40, 40, 50, 50);
    outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    // Columns run from right to left because the shift is done in place. From left to right, each
    // column would be cleared right after it was filled, leaving just column 51.
    for (int y = 40; y <= 50; ++y) // floated one to the right
        for (int x = 50; x >= 40; --x) {
            planes().BMPARY4.at(x + 1, y) = true;
            planes().BMPARY4.at(x, y) = false;
        }
    doc.setTool(Tool::Select);
    click({51, 45}, L, Qt::ControlModifier); // a floating pixel: becomes stroke, then selected
    EXPECT_TRUE(doc.selectionLifted());
    EXPECT_EQ(count(planes().BMPARY4), 121);
    EXPECT_TRUE(planes().BMPARY4.at(51, 45));
    EXPECT_FALSE(planes().BMPARY4.at(40, 45));
    // The put-down was recorded as the design as put down: undo drops the new selection to it.
    EXPECT_EQ(doc.undoStep(), QString::fromUtf8("選択"));
    EXPECT_TRUE(doc.undo());
    EXPECT_FALSE(doc.selectionLifted());
    // 240 is the green of a settled stroke, against 128 while it floats. Column 40, vacated by the
    // shift, must not show a stroke.
    EXPECT_EQ(qGreen(doc.canvas().BMP1.pixel(51, 45)), 240);
    EXPECT_EQ(qGreen(doc.canvas().BMP1.pixel(40, 45)), 7);
}
