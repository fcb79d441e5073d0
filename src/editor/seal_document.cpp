/*
 * Carries out the editing commands on one canvas: filling, lifting strokes into a floating
 * selection, putting it down, undo and corner shaping. Lifted strokes leave BMPARY1 and stay in
 * BMPARY3 and BMPARY4 until they are stamped back, and lifted_ tells whether a stamp is due. Plane
 * edits are followed by a redraw of BMP1. Commands that change the tool go through setTool, which
 * also drops the pending point.
 */
#include "seal_document.h"

#include "canvas_texts.h"
#include "corner_shaping.h"
#include "region_fill.h"

namespace koruvan {

SealDocument::SealDocument()
{
    ViewState &v = state();
    v.PREVIEWMODE = false;
    v.BAI = 1;
    v.PREX = v.PREY = -1;
    whiteRedCaption = QString::fromUtf8(texts::kWhiteText);
}

void SealDocument::setTool(Tool tool)
{
    // Choosing the current tool again changes nothing, so a pending point survives it.
    if (tool == tool_)
        return;
    const Tool previous = tool_;
    tool_ = tool;
    dropPendingPoint();
    // Entering and leaving Select both reset BMP3, X00 and Y00; a change between two other tools
    // keeps them.
    if (previous == Tool::Select || tool == Tool::Select) {
        canvas_.BMP3CLEAR();
        state().X00 = state().Y00 = -2;
    }
}

void SealDocument::render() { canvas_.ARYTOIMG(canvas_.BMP1, display()); }

void SealDocument::commitDrawing()
{
    canvas_.rereadRenderSnapshot(SealCanvas::ReadBack::Strokes, display(), SealCanvas::Snapshots::AfterEdit);
}

void SealDocument::establishDesign(SealCanvas::ReadBack readBack)
{
    canvas_.rereadRenderSnapshot(readBack, display(), SealCanvas::Snapshots::NewDesign);
}

void SealDocument::showNewDesign()
{
    // Cleared without a stamp, so a selection still floating is not merged into the new design.
    lifted_ = false;
    setTool(Tool::Scroll);
}

bool SealDocument::fill(int x, int y)
{
    if (!contains(x, y))
        return false;
    // Copied before the fill, and BMP1PREBAK after it, so the two hold the image on either side of
    // the edit.
    canvas_.BMP1BAK = canvas_.BMP1.copy();
    MYFLOODFILL(canvas_, x, y, false, display());
    canvas_.BMP1PREBAK = canvas_.BMP1.copy();
    setTool(Tool::Scroll);
    ViewState &v = state();
    // Has to follow setTool, which writes -2 to X00 and Y00 when it leaves Select.
    v.PREX = v.PREY = v.X00 = v.Y00 = -1;
    return true;
}

void SealDocument::liftOutlinedStrokes()
{
    // Flooding from an empty corner with NEW set leaves 1 outside the outline and 0 on and inside
    // it, which is the form BUNKAI reads.
    MYFLOODFILL2(canvas_, 0, 0, true);
    BUNKAI(canvas_);
    enterTransformMode();
    render();
}

bool SealDocument::selectStroke(int x, int y)
{
    if (!contains(x, y))
        return false;
    MYFLOODSENTAKU(canvas_, x, y, false);
    enterTransformMode();
    render();
    return true;
}

// Touches no plane, so callers may fill the selection planes before or after this call.
void SealDocument::enterTransformMode()
{
    ViewState &v = state();
    v.OFFX = v.OFFY = v.WANX = v.WANY = v.FUTOX = v.FUTOY = 0;
    lifted_ = true;
    v.PREX = v.PREY = v.X00 = v.Y00 = -1;
    ctrlBox = false;
}

void SealDocument::stampFloatingSelection()
{
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y) {
        uint8_t *stroke = p.BMPARY1.row(y);
        uint8_t *mask = p.BMPARY3.row(y);
        const uint8_t *floating = p.BMPARY4.row(y);
        for (int x = 0; x < width(); ++x) {
            // Floating strokes are added to those already there. BMPARY4 is not cleared, because
            // reselect uses it as the footprint of the last selection.
            if (floating[x])
                stroke[x] = true;
            mask[x] = false;
        }
    }
    lifted_ = false;
    render();
    canvas_.BMP1PREBAK = canvas_.BMP1.copy();
}

void SealDocument::putDownSelection()
{
    // BMPARY4 keeps its cells after a stamp, so stamping again without this test would bring back
    // strokes erased since.
    if (lifted_)
        stampFloatingSelection();
}

void SealDocument::confirmSelection()
{
    canvas_.BMP3 = makeCanvasImage(width(), height());
    stampFloatingSelection();
    setTool(Tool::Scroll);
    ViewState &v = state();
    v.ZMX = v.ZMY = v.OFFX = v.OFFY = 0;
    ctrlBox = false;
}

namespace {

// Lifts the strokes where `take` holds into both selection planes; clears them elsewhere.
template <typename Take>
void liftWhere(SealCanvas &canvas, Take take)
{
    SealPlanes &p = canvas.planes;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // `take` is asked twice per cell and must give the same answer both times. The stroke
            // is read here before it is cleared below.
            const bool selected = take(x, y) && p.BMPARY1.at(x, y);
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = selected;
            if (take(x, y))
                p.BMPARY1.at(x, y) = false;
        }
}

} // namespace

void SealDocument::selectAll()
{
    // Merges a floating selection into BMPARY1 first; liftWhere overwrites BMPARY4 and would lose
    // those strokes.
    putDownSelection();
    enterTransformMode();
    liftWhere(canvas_, [](int, int) { return true; });
    render();
}

void SealDocument::reselect()
{
    putDownSelection();
    enterTransformMode();
    const SealPlane &footprint = canvas_.planes.BMPARY4;
    // The footprint is read before the pass overwrites it, cell by cell in the same order.
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            // Lifts what BMPARY1 holds now under the footprint: a stroke erased since gives 0, a
            // newly drawn one is taken along.
            if (footprint.at(x, y)) {
                p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = p.BMPARY1.at(x, y);
                p.BMPARY1.at(x, y) = false;
            } else {
                p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = false;
            }
        }
    render();
}

void SealDocument::invertSelection()
{
    canvas_.BMP3 = makeCanvasImage(width(), height());
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            // Swaps BMPARY1 and BMPARY3: a lifted 1 over an empty cell becomes a stroke again and
            // leaves the selection.
            const uint8_t lifted = p.BMPARY3.at(x, y);
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = p.BMPARY1.at(x, y);
            p.BMPARY1.at(x, y) = lifted;
        }
    render();
}

void SealDocument::deleteSelection()
{
    // No stamp here, so the lifted strokes vanish. Emptying BMPARY4 below also leaves reselect
    // without a footprint.
    lifted_ = false;
    canvas_.BMP3 = makeCanvasImage(width(), height());
    canvas_.BMP3CLEAR();
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = false;
    setTool(Tool::Pen);
    render();
    ViewState &v = state();
    v.ZMX = v.ZMY = v.OFFX = v.OFFY = 0;
    ctrlBox = false;
}

void SealDocument::undo()
{
    canvas_.undo(display());
    setTool(Tool::Scroll);
}

QStringList SealDocument::shapeCorner(Tool cornerTool, int x1, int y1, int x2, int y2)
{
    canvas_.BMP3 = makeCanvasImage(width(), height());
    canvas_.BMP3CLEAR();
    // Called ahead of the shaping, while the strokes are still unchanged.
    canvas_.snapshotNewDesign();
    QStringList messages;
    // Any tool other than RoundCorner takes the second branch, which returns an empty list.
    if (cornerTool == Tool::RoundCorner)
        messages = KADOMARU(canvas_, x1, y1, x2, y2);
    else
        TYOKKAKU(canvas_, x1, y1, x2, y2);
    render();
    return messages;
}

} // namespace koruvan
