#pragma once
// Regions of the stroke plane and the selection mask: the fill tool, the outline-to-mask step of
// the outline and rectangle selections, the lifting of the strokes inside a mask, and the click
// selection of one connected stroke. Pure operations on a SealCanvas: no widgets, no repaint.
//
// Regions are 4-connected (left, right, above, below; a diagonal contact does not connect) and
// bounded by the canvas edge. Every function here reads and writes only cells inside the canvas
// (0 <= X < width, 0 <= Y < height, never beyond the 601 x 601 planes) and refuses a start cell
// outside it: it then changes nothing and returns false.

#include "canvas/seal_planes.h"

namespace koruvan {

// Label of a barrier cell in the region label grid.
inline constexpr int32_t kBarrierLabel = 1;

// The region labelling behind every operation here. `labels` holds kBarrierLabel for barrier
// cells and 0 for open cells over the width x height canvas (cells labelled >= 2 by earlier calls
// are left alone). Gives `label` (>= 2) to every open cell 4-connected to the start cell through open
// cells, and returns the start cell's label afterwards, so that `labels[X][Y] == result` picks exactly
// the cells that a full labelling of the grid would give the start cell's label: its open region, or
// every barrier cell when the start cell is itself a barrier. Returns -1 (matching no cell) for a
// start cell outside the canvas.
int labelRegionAt(LabelGrid &labels, int width, int height, int startX, int startY, int32_t label = 2);

// Fill tool: flips the colour of the stroke-plane region holding (X0, Y0) (an empty area becomes
// stroke, a stroke is erased); with NEW the rest of the stroke plane is cleared. Then re-renders
// the canvas bitmap with `display`. The fills and the click selection work on the planes
// themselves and leave the label grid DATAARY alone.
bool MYFLOODFILL(SealCanvas &canvas, int X0, int Y0, bool NEW, SelectionDisplay display);

// The same on the selection mask BMPARY3, without re-rendering. Called as (0, 0, true) on an
// outline drawn into the mask, it leaves the mask true exactly on the outside of the outline.
bool MYFLOODFILL2(SealCanvas &canvas, int X0, int Y0, bool NEW);

// Lifts the strokes inside the mask left by MYFLOODFILL2 (mask false = inside or on the outline)
// into BMPARY3 and BMPARY4 and out of BMPARY1; clears both selection planes outside. Gives the
// scratch bitmap the canvas size.
void BUNKAI(SealCanvas &canvas);

// Click selection: lifts the stroke 4-connected to (X0, Y0), not crossing an earlier mask in
// BMPARY3, into BMPARY3 and BMPARY4 (both cleared elsewhere) and out of BMPARY1. NEW has no
// effect. Gives the scratch bitmap the canvas size. The caller then enters transform mode
// (HENKEI_SYOKIKA), re-renders and repaints.
bool MYFLOODSENTAKU(SealCanvas &canvas, int X0, int Y0, bool NEW);

} // namespace koruvan
