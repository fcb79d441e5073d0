#pragma once
// Corner shaping: the strokes inside a box are rebuilt from where strokes cross the box's four
// edges, as a sharp right angle (TYOKKAKU) or an elliptic round (KADOMARU). Pure operations on
// the stroke plane: the caller re-renders, records the step and repaints after.
//
// (X1, Y1) and (X2, Y2) are two opposite corners in any order. The box is cut to the canvas
// (0 … width − 1, 0 … height − 1) first, so nothing outside the canvas is read or written; the
// stroke plane outside the box is never touched. Inside the box it is overwritten with the
// reconstruction (a box whose edges no stroke crosses comes out empty).

#include "canvas/seal_planes.h"

#include <QStringList>

namespace koruvan {

// Right angle: every stroke crossing an edge continues straight into the box with its own width
// until it meets the stroke it joins, with a square outer corner at the joint.
void TYOKKAKU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2);

// Rounded corner: a stroke end becomes half an ellipse, an inner corner a hollow quarter
// ellipse, an outer corner a filled quarter ellipse, a turning stroke a quarter ring.
// Returns the messages to show, in order (empty but for the inner-corner case, which gives
// "ra2:" and "rb2:" followed by the inner semi-axes); they are shown before the box is redrawn.
QStringList KADOMARU(SealCanvas &canvas, int X1, int Y1, int X2, int Y2);

} // namespace koruvan
