/*
 * Checks the document's own operations: selecting all, confirming, reselecting, inverting,
 * deleting, putting down, transforming, undoing and previewing. Lifting moves strokes out of
 * BMPARY1 and marks them in both BMPARY3 and BMPARY4; transforms then change BMPARY4, while
 * BMPARY3 keeps the selection as it was lifted. What an operation leaves in these two planes
 * decides what a later reselect or invert can work from. Many tests use an 11 x 11 block, which is
 * where the count of 121 comes from.
 */
#include "editing/tools/tool_test_support.h"

#include "canvas/preview.h"

using namespace koruvan;
using koruvan::testing::ToolFixture;

// Adds nothing to the shared fixture but a suite name; every test starts with a new document.
class Document : public ToolFixture
{};

TEST_F(Document, SelectionStateDecidesHowTheSelectionIsPictured)
{
    EXPECT_EQ(doc.display(), SelectionDisplay::Outlining);
    strokes(40, 40, 50, 50);
    doc.selectAll();
    EXPECT_EQ(doc.display(), SelectionDisplay::Lifted);
    EXPECT_EQ(qGreen(doc.canvas().BMP1.pixel(45, 45)), 128); // floating: dark green
}

// Offsets left over from an earlier transform are zeroed, or the new selection would start out
// displaced. ZMX is kept.
TEST_F(Document, SelectAllLiftsEveryStrokeAndEntersTransformMode)
{
    strokes(40, 40, 50, 50);
    doc.transform().OFFX = doc.transform().WANX = doc.transform().FUTOY = 3;
    doc.transform().ZMX = 4;
    doc.setCtrlBox(true);
    doc.selectAll();
    EXPECT_EQ(count(planes().BMPARY1), 0);
    EXPECT_EQ(count(planes().BMPARY3), 121);
    EXPECT_EQ(count(planes().BMPARY4), 121);
    EXPECT_EQ(doc.transform().OFFX, 0);
    EXPECT_EQ(doc.transform().WANX, 0);
    EXPECT_EQ(doc.transform().FUTOY, 0);
    EXPECT_EQ(doc.transform().ZMX, 4); // carries over
    EXPECT_FALSE(doc.ctrlBox());

    doc.deleteSelection();
    doc.selectAll(); // an empty design still enters transform mode
    EXPECT_TRUE(doc.selectionLifted());
}

// Confirming settles the strokes but leaves BMPARY4 filled as a footprint, and reselecting lifts
// whatever strokes now lie under it.
TEST_F(Document, ReselectAfterConfirmTakesTheStrokesUnderTheFootprint)
{
    strokes(40, 40, 50, 50);
    strokes(100, 100, 110, 110);
    doc.setTool(Tool::Select);
    click({30, 30});
    click({60, 30});
    click({60, 60});
    click({30, 60}, Qt::RightButton);
    doc.confirmSelection();
    EXPECT_FALSE(doc.selectionLifted());
    EXPECT_EQ(doc.tool(), Tool::Scroll);
    EXPECT_EQ(count(planes().BMPARY4), 121); // the footprint stays
    // Rows 45 to 50 of this line fall on the block already there, so the count stays 121. Rows 51
    // to 70 lie outside the footprint and remain strokes.
    strokes(45, 45, 45, 70);                 // drawn afterwards, partly under the footprint
    doc.reselect();
    EXPECT_TRUE(doc.selectionLifted());
    EXPECT_EQ(count(planes().BMPARY4), 121);
    EXPECT_TRUE(stroke(45, 60));
    EXPECT_TRUE(stroke(105, 105));
}

// The strokes that were lifted go back to BMPARY1 and the others are lifted in their place.
TEST_F(Document, InvertSwapsTheLiftedSelectionAndTheRest)
{
    strokes(40, 40, 50, 50);
    strokes(100, 100, 110, 110);
    outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    // A hole made in the floating plane must not show up in the returned strokes: (45, 45) comes
    // back and the count is the full 121.
    planes().BMPARY4.at(45, 45) = false; // a transformed floating selection is not what returns
    doc.invertSelection();
    EXPECT_TRUE(doc.selectionLifted());
    EXPECT_EQ(count(planes().BMPARY1), 121);
    EXPECT_TRUE(stroke(45, 45));
    EXPECT_TRUE(planes().BMPARY4.at(105, 105));
    EXPECT_FALSE(planes().BMPARY4.at(45, 45));
}

// Deleting ends transform mode completely. ZMX is reset here, whereas selecting all keeps it, and
// both selection planes are emptied, so no footprint remains.
TEST_F(Document, DeleteDropsTheSelectionAndLeavesThePenTool)
{
    strokes(40, 40, 50, 50);
    strokes(100, 100, 110, 110);
    outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    doc.transform().ZMX = 2;
    doc.setCtrlBox(true);
    doc.deleteSelection();
    EXPECT_FALSE(doc.selectionLifted());
    EXPECT_EQ(doc.display(), SelectionDisplay::Outlining);
    EXPECT_EQ(doc.tool(), Tool::Pen);
    EXPECT_EQ(count(planes().BMPARY1), 121);
    EXPECT_EQ(count(planes().BMPARY3) + count(planes().BMPARY4), 0);
    EXPECT_EQ(doc.transform().ZMX, 0);
    EXPECT_FALSE(doc.ctrlBox());
}

// Each finished line is one step. Undoing also switches to the scroll tool, which is why the line
// tool is chosen again before the next line.
TEST_F(Document, UndoStepsBackOneActionAtATimeAndRedoForward)
{
    const QImage empty = doc.canvas().BMP1.copy();
    doc.setTool(Tool::Line);
    click({50, 50});
    click({150, 50});
    const QImage oneLine = doc.canvas().BMP1.copy();
    doc.setTool(Tool::Line);
    click({50, 100});
    click({150, 100});
    const QImage twoLines = doc.canvas().BMP1.copy();
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.tool(), Tool::Scroll);
    EXPECT_EQ(doc.canvas().BMP1, oneLine);
    EXPECT_TRUE(stroke(100, 50));
    EXPECT_FALSE(stroke(100, 100));
    EXPECT_TRUE(doc.undo());
    EXPECT_EQ(doc.canvas().BMP1, empty);
    EXPECT_FALSE(doc.undo()); // nothing further back
    EXPECT_TRUE(doc.redo());
    EXPECT_TRUE(doc.redo());
    EXPECT_EQ(doc.canvas().BMP1, twoLines);
    EXPECT_FALSE(doc.redo());

    // A new action drops the steps ahead.
    doc.undo();
    doc.setTool(Tool::Line);
    click({50, 150});
    click({150, 150});
    EXPECT_FALSE(doc.redo());
    EXPECT_FALSE(stroke(100, 100));
}

// Putting down settles the selection without ending what the user is doing. Confirming, by
// contrast, switches to the scroll tool and unticks the box.
TEST_F(Document, PutDownKeepsToolPendingPointBoxAndFields)
{
    strokes(40, 40, 50, 50);
    outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    // Any value other than -1 would do; it shows that a pending point survives.
    v().PREX = 77;
    doc.transform().WANY = 5;
    doc.setCtrlBox(true);
    doc.putDownSelection();
    EXPECT_FALSE(doc.selectionLifted());
    EXPECT_EQ(count(planes().BMPARY3), 0);
    EXPECT_EQ(count(planes().BMPARY4), 121); // the footprint for reselect
    EXPECT_EQ(count(planes().BMPARY1), 121);
    EXPECT_TRUE(recordedAsShown());
    EXPECT_EQ(doc.tool(), Tool::Select);
    EXPECT_EQ(v().PREX, 77);
    EXPECT_EQ(doc.transform().WANY, 5);
    EXPECT_TRUE(doc.ctrlBox());
}

// The preview may read the planes but not write to them. Filling BMPARYHORI with ones beforehand
// makes any cleared cell within the canvas show up in the count. Both ways of rendering must also
// give the same picture.
TEST_F(Document, PreviewPaintingLeavesThePlanesAlone)
{
    strokes(40, 40, 80, 80);
    planes().BMPARYHORI.fill(1);
    const QImage picture = renderPreview(doc.canvas(), doc.display());
    EXPECT_EQ(count(planes().BMPARYHORI), doc.width() * doc.height());
    QImage bitmap;
    PREVIEW(DocumentFixture::canvas(doc), bitmap, doc.display());
    EXPECT_EQ(picture, bitmap);
}

// Each press adds to the offsets and rebuilds the floating plane from the selection as lifted, so
// presses do not build up errors and opposite ones cancel out.
TEST_F(Document, ArrowPressesRebuildFromTheSelectionAsLifted)
{
    strokes(40, 40, 50, 50);
    doc.pressArrow(Arrow::Right); // nothing is lifted: nothing happens
    EXPECT_EQ(doc.transform().OFFX, 0);

    doc.selectAll();
    doc.setTransformStep(12); // the step box has 1 ... 10
    EXPECT_EQ(doc.transform().step, 10);
    doc.setTransformStep(5);
    doc.pressArrow(Arrow::Right);
    // Five to the right moves columns 40 to 50 to 45 to 55, so 55 is filled and 44 is empty.
    EXPECT_TRUE(planes().BMPARY4.at(55, 45));
    EXPECT_FALSE(planes().BMPARY4.at(44, 45));
    EXPECT_EQ(qGreen(doc.canvas().BMP1.pixel(55, 45)), 128); // re-rendered
    doc.pressArrow(Arrow::Left);
    EXPECT_TRUE(planes().BMPARY4.at(40, 45));

    doc.setCtrlBox(true); // the "Ctrl" box is connect mode
    EXPECT_TRUE(doc.transform().connect);
    // The original settles at columns 40 to 50 and the copy floats at 50 to 60, sharing column 50
    // with it.
    doc.duplicateSelection(false);
    EXPECT_TRUE(stroke(40, 45));
    EXPECT_TRUE(planes().BMPARY4.at(60, 45));
    doc.confirmSelection();
    EXPECT_FALSE(doc.ctrlBox());
    // The shared column is counted once: 121 pixels of the original plus 10 new columns of 11 make
    // 231.
    EXPECT_EQ(count(planes().BMPARY1), 121 + 10 * 11);
}

// Committing the block first gives undo a design to return to. The move carries it from columns 40
// to 50 over to 50 to 60, so 55 and 40 tell the two designs apart.
TEST_F(Document, UndoAfterConfirmReturnsToTheDesignBeforeTheSelection)
{
    strokes(40, 40, 50, 50);
    doc.commitDrawing();
    outline({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    doc.setTransformStep(10);
    doc.pressArrow(Arrow::Right);
    doc.confirmSelection();
    EXPECT_TRUE(stroke(55, 45));
    EXPECT_FALSE(stroke(40, 45));
    doc.undo(); // lifting to confirm is one step
    EXPECT_TRUE(stroke(40, 45));
    EXPECT_FALSE(stroke(55, 45));
}
