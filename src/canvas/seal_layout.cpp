#include "seal_layout.h"

#include "seal_sizes.h"

namespace koruvan {

void layOutSeal(SealCanvas &canvas, int sizeIndex)
{
    const SealSize &size = sealSize(sizeIndex);
    canvas.sizeIndex = sizeIndex;
    canvas.resizeCanvas(canvasSideForMm(size.mm));
    if (size.square)
        canvas.KAKUWAKU(size.mm, size.mm, kFrameMm);
    else
        canvas.MARUWAKU(size.mm, size.mm, kFrameMm);
}

void composeEmptySeal(SealCanvas &canvas, int sizeIndex, SelectionDisplay display)
{
    layOutSeal(canvas, sizeIndex);
    canvas.BMP1CLEAR();
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    canvas.rereadRenderSnapshot(SealCanvas::ReadBack::Strokes, display, SealCanvas::Snapshots::NewDesign);
    canvas.view.PREX = canvas.view.PREY = -1;
}

} // namespace koruvan
