#pragma once
// Laying out a whole seal: canvas size, face and frame for a size list item, and a picture
// (composed lettering, an imported drawing) placed on it as the strokes.

#include "canvas/seal_planes.h"

#include <QImage>

namespace koruvan {

// Gives the canvas the side of the size list item and lays out its face and frame
// (MARUWAKU for round items, KAKUWAKU for square ones). Strokes are untouched.
void layOutSeal(SealCanvas &canvas, int sizeIndex);

// The design the program starts with when there is no saved one and no lettering:
// the default 10 mm round seal, face and frame laid out, no strokes.
void composeEmptySeal(SealCanvas &canvas, int sizeIndex, SelectionDisplay display = SelectionDisplay::None);

// Draws a lettering picture (already checked) as the new design of the size: canvas cleared to
// black, picture one to one, frame, planes.
void placeLettering(SealCanvas &canvas, const QImage &picture, int sizeIndex,
                    SelectionDisplay display = SelectionDisplay::None);

// The confirmation ("OK"): the thresholded picture becomes the canvas bitmap, its green
// pixels the strokes; frame and face stay. A picture of another side than the canvas is
// laid into it from the top-left.
void takeImportedStrokes(SealCanvas &canvas, const QImage &thresholded,
                         SelectionDisplay display = SelectionDisplay::None);

} // namespace koruvan
