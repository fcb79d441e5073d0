#pragma once
// Tests and benchmarks build designs by hand: strokes set straight into the planes, a seal
// laid out without the history. The document lets this one helper reach its canvas.

#include "editing/seal_document.h"

namespace koruvan {

struct DocumentFixture
{
    static SealCanvas &canvas(SealDocument &document) { return document.canvas_; }
};

} // namespace koruvan
