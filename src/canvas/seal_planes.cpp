#include "canvas/seal_planes.h"

#include <QPainter>

#include <bit>
#include <cstring>

#include <algorithm>

namespace koruvan {

QImage makeCanvasImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

SealCanvas::SealCanvas()
{
    BMP1 = makeCanvasImage(250, 250);
    BMP3 = makeCanvasImage(250, 250);
    BMP5 = makeCanvasImage(250, 250);
}

namespace {

// Eight cells of a plane, from `cells` on, as eight bytes holding 1 where the cell is set and 0
// where it is not.
uint64_t eightCellsSet(const uint8_t *cells)
{
    static_assert(std::endian::native == std::endian::little, "cell x + i is byte i of the word");
    uint64_t bytes;
    std::memcpy(&bytes, cells, sizeof bytes);
    constexpr uint64_t kLowSeven = 0x7f7f7f7f7f7f7f7f;
    // A byte's top bit ends up set exactly when the byte is not 0; it is then moved to the bottom.
    const uint64_t topBits = ((bytes & kLowSeven) + kLowSeven) | bytes;
    return (topBits >> 7) & 0x0101010101010101;
}

} // namespace

void SealCanvas::ARYTOIMG(QImage &target, SelectionDisplay display) const
{
    const int w = width();
    const int h = height();
    // The colour of each combination of the five planes at a pixel, indexed by stroke | floating
    // << 1 | mask << 2 | frame << 3 | face << 4: the pass below is then one look-up per pixel.
    QRgb colours[32];
    for (int i = 0; i < 32; ++i) {
        const bool stroke = i & 1, floating = i & 2, mask = i & 4, frame = i & 8, face = i & 16;
        int green = stroke ? 240 : 7;
        if (display == SelectionDisplay::Lifted && floating)
            green = 128;
        const int blue = face ? 7 : 240;
        const int red = frame ? 240 : 3;
        colours[i] = (display == SelectionDisplay::Outlining && mask) ? qRgb(119, 119, 119) : qRgb(red, green, blue);
    }
    // Paint over the target's own pixels unless another image shares them (a copy taken from
    // it) or they do not fit.
    if (target.size() != QSize(w, h) || target.format() != QImage::Format_RGB32 || !target.isDetached())
        target = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(y));
        const uint8_t *stroke = planes.BMPARY1.row(y);
        const uint8_t *mask = planes.BMPARY3.row(y);
        const uint8_t *floating = planes.BMPARY4.row(y);
        const uint8_t *frame = planes.BMPARYWAKU.row(y);
        const uint8_t *face = planes.BMPARYINZAI.row(y);
        int x = 0;
        for (; x + 8 <= w; x += 8) { // eight pixels' combinations at once, one per byte
            const uint64_t combinations = eightCellsSet(stroke + x) | eightCellsSet(floating + x) << 1 |
                                          eightCellsSet(mask + x) << 2 | eightCellsSet(frame + x) << 3 |
                                          eightCellsSet(face + x) << 4;
            for (int i = 0; i < 8; ++i)
                line[x + i] = colours[(combinations >> (8 * i)) & 31];
        }
        for (; x < w; ++x) {
            const int combination = (stroke[x] != 0) | (floating[x] != 0) << 1 | (mask[x] != 0) << 2 |
                                    (frame[x] != 0) << 3 | (face[x] != 0) << 4;
            line[x] = colours[combination];
        }
    }
}

namespace {

// Runs fn(x, y, r, g, b) over every pixel of the picture, clipped to the planes.
template <typename Fn>
void forEachPixel(const QImage &picture, Fn fn)
{
    const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(rgb.width(), kPlaneSide);
    const int h = std::min(rgb.height(), kPlaneSide);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            fn(x, y, qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
}

} // namespace

void SealCanvas::IMGTOARY(const QImage &picture, int SIKIITI)
{
    forEachPixel(picture, [&](int x, int y, int, int g, int) { planes.BMPARY1.at(x, y) = channelSet(g, SIKIITI); });
}

void SealCanvas::IMGTOARY2(const QImage &picture, int SIKIITI)
{
    forEachPixel(picture, [&](int x, int y, int, int g, int) {
        const bool v = channelSet(g, SIKIITI);
        planes.BMPARY3.at(x, y) = v;
        planes.BMPARY4.at(x, y) = v;
    });
}

void SealCanvas::IMGTOARY3(const QImage &picture, int SIKIITI)
{
    forEachPixel(picture, [&](int x, int y, int r, int g, int b) {
        planes.BMPARY1.at(x, y) = channelSet(g, SIKIITI);
        if (channelSet(b, SIKIITI)) {
            planes.BMPARYINZAI.at(x, y) = false;
            planes.BMPARYWAKU.at(x, y) = false;
        } else {
            planes.BMPARYINZAI.at(x, y) = true;
            planes.BMPARYWAKU.at(x, y) = channelSet(r, SIKIITI);
        }
    });
}

void SealCanvas::BMP1CLEAR()
{
    QPainter painter(&BMP1);
    painter.fillRect(QRect(0, 0, width(), height()), Qt::black);
}

void SealCanvas::BMP3CLEAR()
{
    if (BMP3.isNull())
        return;
    QPainter painter(&BMP3);
    painter.fillRect(QRect(0, 0, width(), height()), Qt::black);
}

void SealCanvas::resizeCanvas(int side)
{
    if (BMP1.width() != side || BMP1.height() != side)
        BMP1 = makeCanvasImage(side, side);
}

void SealCanvas::rereadAndRender(ReadBack readBack, SelectionDisplay display)
{
    if (readBack == ReadBack::Strokes)
        IMGTOARY(BMP1);
    else if (readBack == ReadBack::WholeDesign)
        IMGTOARY3(BMP1);
    ARYTOIMG(BMP1, display);
}

bool SealCanvas::hasStrokes() const
{
    for (int y = 0; y < std::min(height(), kPlaneSide); ++y)
        for (int x = 0; x < std::min(width(), kPlaneSide); ++x)
            if (planes.BMPARY1.at(x, y))
                return true;
    return false;
}

} // namespace koruvan
