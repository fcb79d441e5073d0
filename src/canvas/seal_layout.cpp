/*
 * Builds a complete seal on a canvas by giving the bitmap its side, laying out face and frame in
 * the planes, and taking strokes from the green channel of BMP1. The bitmap is resized first
 * because the frame layout clips to its size. Strokes are read back before the bitmap is rendered
 * again, since rendering overwrites the picture they come from.
 */
#include "canvas/seal_layout.h"

#include "canvas/seal_sizes.h"

#include <QPainter>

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
    // resizeCanvas keeps the old bitmap when the side is unchanged, so without this clearing the
    // old strokes would be read back.
    canvas.BMP1CLEAR();
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    canvas.rereadAndRender(SealCanvas::ReadBack::Strokes, display);
}

void placeLettering(SealCanvas &canvas, const QImage &picture, int sizeIndex, SelectionDisplay display)
{
    const SealSize &size = sealSize(sizeIndex);
    canvas.sizeIndex = sizeIndex;
    canvas.resizeCanvas(canvasSideForMm(size.mm));
    canvas.BMP1CLEAR();
    if (!picture.isNull()) {
        QPainter painter(&canvas.BMP1);
        painter.drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
    }
    if (size.square)
        canvas.KAKUWAKU(size.mm, size.mm, kFrameMm);
    else
        canvas.MARUWAKU(size.mm, size.mm, kFrameMm);
    // Reads green only, so the frame just laid out survives. A value of 128 counts as stroke (128
    // * 257 = 32896), 127 does not.
    canvas.IMGTOARY(canvas.BMP1, kThreshold);
    canvas.ARYTOIMG(canvas.BMP1, display);
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    canvas.BMP3CLEAR();
}

void takeImportedStrokes(SealCanvas &canvas, const QImage &thresholded, SelectionDisplay display)
{
    // Starts black, so canvas cells the imported picture does not cover end up without strokes.
    QImage picture = makeCanvasImage(canvas.width(), canvas.height());
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, thresholded);
    }
    canvas.BMP1 = picture;
    canvas.BMP3CLEAR();
    canvas.IMGTOARY(canvas.BMP1, kThreshold);
    canvas.ARYTOIMG(canvas.BMP1, display);
}

} // namespace koruvan
