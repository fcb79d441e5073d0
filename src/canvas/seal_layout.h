#pragma once
// Laying out a whole seal: canvas size, face and frame for a size list item.

#include "seal_planes.h"

namespace koruvan {

// Gives the canvas the side of the size list item and lays out its face and frame
// (MARUWAKU for round items, KAKUWAKU for square ones). Strokes are untouched.
void layOutSeal(SealCanvas &canvas, int sizeIndex);

// The design the program starts with when there is no saved one and no lettering:
// the default 10 mm round seal, face and frame laid out, no strokes.
void composeEmptySeal(SealCanvas &canvas, int sizeIndex, SelectionDisplay display = {});

} // namespace koruvan
