/*
 * Changes a finished design as a whole, either to another size or between framed and unframed.
 * Both operations first read the current style from the planes, then lay out or remove the frame,
 * and finally render BMP1. A size change also rescales the bitmap and reads the strokes back from
 * it, while the white/red switch leaves the stroke plane alone.
 */
#include "canvas/size_change.h"

#include "canvas/canvas_texts.h"
#include "canvas/preview_texts.h"
#include "canvas/seal_sizes.h"

#include <QPainter>

namespace koruvan {

namespace {

void layOutFrame(SealCanvas &canvas, bool square, double mm)
{
    if (square)
        canvas.KAKUWAKU(mm, mm, kFrameMm);
    else
        canvas.MARUWAKU(mm, mm, kFrameMm);
}

// The face of an unframed seal is the area inside its former frame.
void removeFrame(SealCanvas &canvas)
{
    // Clearing the face along with the frame shrinks the face by the frame's width. On a seal
    // without frame cells this changes nothing.
    const int w = std::min(canvas.width(), kPlaneSide);
    const int h = std::min(canvas.height(), kPlaneSide);
    SealPlanes &p = canvas.planes;
    for (int y = 0; y < h; ++y) {
        uint8_t *frame = p.BMPARYWAKU.row(y);
        uint8_t *face = p.BMPARYINZAI.row(y);
        for (int x = 0; x < w; ++x) {
            if (frame[x]) {
                frame[x] = false;
                face[x] = false;
            }
        }
    }
}

} // namespace

QString changeSealSize(SealCanvas &canvas, int sizeIndex, SelectionDisplay display)
{
    QString report;
    // Must be read before the canvas is resized and the new frame laid out, because the test looks
    // at the planes at a position that depends on the canvas width.
    const bool unframed = faceStyleOf(canvas) == FaceStyle::Unframed;
    const SealSize &size = sealSize(sizeIndex);
    const int side = canvasSideForMm(size.mm);
    canvas.BMP3 = makeCanvasImage(side, side);

    if (canvas.width() != side) {
        // Covers the 20-pixel margin and the 10-pixel frame. From 250 to 280, the temporary
        // picture is 190 wide and is stretched to 219 at offset 30. Strokes in the cropped border
        // are lost.
        constexpr int border = 30;
        const int oldWidth = canvas.width();
        QImage temporary = makeCanvasImage(canvas.width() - 2 * border, canvas.height() - 2 * border);
        {
            // The old canvas lands one pixel smaller than itself, its border cropped.
            QPainter painter(&temporary);
            painter.drawImage(
                QRect(-border, -border, temporary.width() + 2 * border - 1, temporary.height() + 2 * border - 1),
                canvas.BMP1);
        }
        {
            QPainter painter(&canvas.BMP3);
            painter.drawImage(QRect(border, border, side - 2 * border - 1, side - 2 * border - 1), temporary);
        }
        report = QString::fromUtf8(canvas_texts::kSizeChangedBefore) + QString::number(oldWidth) +
                 QString::fromUtf8(canvas_texts::kSizeChangedFrom) + QString::number(side) +
                 QString::fromUtf8(canvas_texts::kSizeChangedAfter);
        // Gives width() the new side, which layOutFrame below clips to.
        canvas.BMP1 = canvas.BMP3.copy();
    }

    canvas.sizeIndex = sizeIndex;
    layOutFrame(canvas, size.square, size.mm);
    if (unframed)
        removeFrame(canvas);
    canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    // The stroke plane still holds the old scale, so it is re-read from the rescaled bitmap.
    // Reading the whole design instead would replace the new face and frame with the old picture's
    // colours.
    canvas.rereadAndRender(SealCanvas::ReadBack::Strokes, display);
    return report;
}

QString faceStyleCaption(FaceStyle style)
{
    return QString::fromUtf8(style == FaceStyle::Framed ? canvas_texts::kWhiteText : canvas_texts::kRedText);
}

FaceStyle faceStyleOf(const SealCanvas &canvas)
{
    return canvas.WAKU_HANBETSU() ? FaceStyle::Framed : FaceStyle::Unframed;
}

FaceStyle switchWhiteRed(SealCanvas &canvas, SelectionDisplay display)
{
    const FaceStyle current = faceStyleOf(canvas);
    removeFrame(canvas);
    const FaceStyle next = current == FaceStyle::Framed ? FaceStyle::Unframed : FaceStyle::Framed;
    // Shape and size come from the planes and the canvas width, not from sizeIndex. The shape test
    // still works here because its cell lies inside the frame band.
    if (next == FaceStyle::Framed)
        layOutFrame(canvas, canvas.KAKUMARU_HANBETSU(), mmForCanvasSide(canvas.width()));
    canvas.ARYTOIMG(canvas.BMP1, display);
    return next;
}

} // namespace koruvan
