#pragma once
// Transforms of a lifted selection: move, enlarge or shrink, bend and thicken or thin, one
// arrow press at a time. The transform is parametric: a press changes one parameter and the
// floating selection BMPARY4 is rebuilt from the selection mask BMPARY3 (the selection as it
// was lifted) through the whole pipeline KAKUTYO2 -> WANKYOKUT -> WANKYOKUY -> SENFUTOY, so the
// order of presses does not matter and opposite presses cancel.
//
// Pure operations on a SealCanvas: no widgets and no repaint; the caller re-renders the canvas
// bitmap after a rebuild or a confirm. Every pass reads and writes only cells of the canvas
// (0 <= X < width, 0 <= Y < height); a cell outside the canvas counts as not set.

#include "canvas/seal_planes.h"

namespace koruvan {

// Anchor of a bend (WANPOS); None until a bend button is chosen.
enum class BendAnchor { None, Top, Bottom, Center, Left, Right };

// The radio group of the transform panel: which parameter the arrows change.
enum class TransformTool {
    Move,       // RadioButton5 "移動"
    Enlarge,    // RadioButton6 "拡大"
    Thicken,    // RadioButton12 "線太"
    BendTop,    // RadioButton17 "湾曲" (upper arm of the cross)
    BendLeft,   // RadioButton15
    BendCenter, // RadioButton11
    BendRight,  // RadioButton16
    BendBottom, // RadioButton18
};

// The four arrow buttons Button3 "↑", Button4 "↓", Button5 "←", Button6 "→".
enum class Arrow { Up, Down, Left, Right };

constexpr int kMinTransformStep = 1; // items "1" ... "10" of the step box ComboBox5
constexpr int kMaxTransformStep = 10;

// Transform state of the selection being edited.
struct SelectionTransform
{
    int OFFX = 0, OFFY = 0;   // move offset in canvas pixels, right and down positive
    int ZMX = 0, ZMY = 0;     // enlargement: scale (side + 2 * ZM + 1) / side about the canvas centre
    int WANX = 0;             // bend: horizontal displacement of rows (anchors top, bottom, centre)
    int WANY = 0;             // bend: vertical displacement of columns (anchors left, right, centre)
    int FUTOX = 0, FUTOY = 0; // thickening in pixels, negative thins
    BendAnchor WANPOS = BendAnchor::None;
    bool connect = false; // the "Ctrl" box CheckBox1: moved parts stay joined to their strokes

    TransformTool tool = TransformTool::Move; // the checked button of the panel
    int step = 1;                             // the step box: item index + 1

    bool operator==(const SelectionTransform &) const = default;
};

// Bounding box of the set cells of a plane over the canvas. An empty plane gives an empty box
// (xMax < xMin): the start values xMin = width - 1, yMin = height - 1, xMax = yMax = 0 stay.
struct PlaneBox
{
    int xMin = 0, yMin = 0, xMax = -1, yMax = -1;
    bool empty() const { return xMax < xMin || yMax < yMin; }
};
PlaneBox boundingBox(const SealPlane &plane, int width, int height);

// Entering transform mode (the parameter part of HENKEI_SYOKIKA): OFFX, OFFY, WANX, WANY, FUTOX
// and FUTOY to 0, the move button checked, connect mode off; ZMX, ZMY and WANPOS are kept.
void enterTransformMode(SelectionTransform &transform);

// Leaving it by confirm or delete: ZMX, ZMY, OFFX, OFFY to 0 and connect mode off; the bend and
// thickening fields keep their values until the next selection is made.
void leaveTransformMode(SelectionTransform &transform);

// Checks a button of the panel's radio group; a bend button also sets WANPOS to its anchor.
void chooseTransformTool(SelectionTransform &transform, TransformTool tool);

// Applies one arrow press to the parameters (thickening always steps by 1, the others by the
// step). Some tool and arrow pairs change nothing (a left or right bend with "←" or "→"); the
// caller rebuilds the floating selection all the same.
void pressArrow(SelectionTransform &transform, Arrow arrow);

// The pipeline run after every press: KAKUTYO2 with the target box of the whole canvas, then
// both bends and the thickening.
void rebuildFloatingSelection(SealCanvas &canvas, const SelectionTransform &transform);

// Move and scale BMPARY3 into BMPARY4 onto the target box (X1, Y1) - (X2, Y2): nearest-neighbour
// resampling about the canvas centre followed by the shift; with connect mode a pixel that was
// attached to a stroke is stretched back to it. With no move and no enlargement BMPARY4 is a
// copy of BMPARY3. The outermost rows and columns of the canvas neither give nor receive pixels
// when anything moves.
void KAKUTYO2(SealCanvas &canvas, const SelectionTransform &transform, int X1, int Y1, int X2, int Y2);

// Vertical bend of BMPARY4 (columns move up or down by WANY at most, anchors left, right, centre).
void WANKYOKUT(SealCanvas &canvas, const SelectionTransform &transform);

// Horizontal bend of BMPARY4 (rows move left or right by WANX at most, anchors top, bottom,
// centre).
void WANKYOKUY(SealCanvas &canvas, const SelectionTransform &transform);

// Thickening or thinning of BMPARY4 by FUTOX horizontally and FUTOY vertically.
void SENFUTOY(SealCanvas &canvas, const SelectionTransform &transform);

// Turns the floating selection about the middle of its bounding box (the middle rounded down to
// a whole pixel, so quarter turns move pixels exactly) by `degrees`, clockwise as the canvas is
// shown. The result becomes the selection as lifted: BMPARY3 and BMPARY4 both hold it and the
// move, enlargement, bend and thickening fields are 0, so later presses start from it. Pixels
// turned past the canvas are dropped, as the outermost rows and columns are.
void rotateFloatingSelection(SealCanvas &canvas, SelectionTransform &transform, double degrees);

// Puts the floating selection down: BMPARY4 is stamped into the stroke plane and the selection
// mask is cleared; BMPARY4 keeps its content as the footprint for reselect.
void stampFloatingSelection(SealCanvas &canvas);

// Confirm (the plane part of Button7Click): BMPARY4 is stamped into the stroke plane and the
// selection mask is cleared; BMPARY4 keeps its content as the footprint for reselect. Then the
// parameters leave transform mode. The scratch bitmap is cleared to the canvas size.
void confirmSelection(SealCanvas &canvas, SelectionTransform &transform);

} // namespace koruvan
