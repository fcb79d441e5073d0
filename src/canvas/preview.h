#pragma once
// The impression preview: which face pixels print, thinned the way the engraving thins them.

#include "canvas/seal_planes.h"

namespace koruvan {

// Colours of the preview bitmap.
inline constexpr QRgb kPreviewInk = 0xfff00000;         // red 240
inline constexpr QRgb kPreviewFloatingInk = 0xff800000; // red 128: floating selection in a transform
inline constexpr QRgb kPreviewPaper = 0xffffffff;

// Renders the preview of the planes into target (canvas-sized, RGB32). The ink plane is left
// in BMPARYHORI. A printing pixel survives only if the 15 cells of the erosion stamp around it
// are ink too, so strokes narrower than 4 pixels vanish and wider ones lose 3 pixels.
void PREVIEW(SealCanvas &canvas, QImage &ABITMAP, SelectionDisplay display = SelectionDisplay::None);

// The same picture without touching the design: for painting the surface.
QImage renderPreview(const SealCanvas &canvas, SelectionDisplay display = SelectionDisplay::None);

} // namespace koruvan
