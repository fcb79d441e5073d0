#pragma once
// Duplicate and mirror of a lifted selection (FUKUSEI): the selection as it was lifted stays in
// the design as stroke, and a copy of it, shifted ten pixels to the right or flipped left to
// right within its bounding box, becomes the selection to go on transforming.

#include "canvas/seal_planes.h"

namespace koruvan {

// HANTEN false duplicates, true mirrors. Reads only the selection mask BMPARY3, so a move or
// reshape made since lifting is not copied. The duplicate moves 10 pixels right, or as far as
// the right edge of the canvas allows (possibly 0). Transform mode and its parameters are left
// alone; the caller re-renders. An empty selection changes nothing.
void FUKUSEI(SealCanvas &canvas, bool HANTEN);

} // namespace koruvan
