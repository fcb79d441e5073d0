/*
 * Checks how the seal's cell planes turn into a picture and back. ARYTOIMG paints strokes into
 * green, the frame into red and the area off the face into blue, and adds the selection planes
 * according to the display mode; IMGTOARY reads strokes back, while IMGTOARY3 reads strokes, face
 * and frame. Tests fill planes or a plain picture, convert, and compare cells or pixels. The round
 * trip loses a frame that lies off the face and a stroke under the grey mask, and both losses are
 * expected here.
 */
#include "canvas/seal_planes.h"

#include <gtest/gtest.h>

using namespace koruvan;

namespace {

QImage picture(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(SealPlanes, StrokeThresholdIsStrictlyAbove32768)
{
    SealCanvas canvas;
    QImage image = picture(4, qRgb(0, 0, 0));
    // Widened to sixteen bits as 257 times the byte, green 128 gives 32896 and 127 gives 32639, so
    // these two pixels sit on either side of the threshold.
    image.setPixel(0, 0, qRgb(0, 128, 0));
    image.setPixel(1, 0, qRgb(0, 127, 0));
    image.setPixel(2, 0, qRgb(0, 255, 0));
    canvas.IMGTOARY(image);
    EXPECT_TRUE(canvas.planes.BMPARY1[0][0]);
    EXPECT_FALSE(canvas.planes.BMPARY1[1][0]);
    EXPECT_TRUE(canvas.planes.BMPARY1[2][0]);
    EXPECT_FALSE(canvas.planes.BMPARY1[3][0]);
}

TEST(SealPlanes, DesignPictureDecodesBlueBeforeRed)
{
    struct Case
    {
        QRgb colour;
        bool stroke, face, frame;
    };
    // Green decides the stroke alone, but red counts as frame only where blue is low. Grey 119 is
    // under the cut in all three channels, so it reads as bare face.
    const Case cases[] = {
        {qRgb(3, 7, 7), false, true, false},       // face
        {qRgb(240, 7, 7), false, true, true},      // frame
        {qRgb(240, 240, 7), true, true, true},     // stroke on the frame
        {qRgb(240, 7, 240), false, false, false},  // blue overrides red: off the face
        {qRgb(3, 240, 240), true, false, false},   // stroke off the face
        {qRgb(119, 119, 119), false, true, false}, // grey selection mask
        {qRgb(3, 128, 7), true, true, false},      // floating selection green
    };
    for (const Case &c : cases) {
        SealCanvas canvas;
        canvas.IMGTOARY3(picture(2, c.colour));
        EXPECT_EQ(bool(canvas.planes.BMPARY1[1][1]), c.stroke) << std::hex << c.colour;
        EXPECT_EQ(bool(canvas.planes.BMPARYINZAI[1][1]), c.face) << std::hex << c.colour;
        EXPECT_EQ(bool(canvas.planes.BMPARYWAKU[1][1]), c.frame) << std::hex << c.colour;
    }
}

TEST(SealPlanes, RenderAndDecodeRoundTripsEveryCombination)
{
    SealCanvas canvas; // 250 x 250
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
            // The low three bits of n choose stroke, face and frame, so eight neighbouring columns
            // run through all combinations. With n = 7 all three are set; with n = 5 the frame bit
            // is dropped because the face bit is clear, as a frame off the face would not survive
            // the round trip.
            const int n = x + 7 * y;
            canvas.planes.BMPARY1[x][y] = n % 2;
            canvas.planes.BMPARYINZAI[x][y] = (n / 2) % 2;
            canvas.planes.BMPARYWAKU[x][y] = canvas.planes.BMPARYINZAI[x][y] && (n / 4) % 2;
        }
    const SealPlanes before = canvas.planes;
    canvas.ARYTOIMG(canvas.BMP1);
    EXPECT_EQ(canvas.BMP1.pixel(0, 0), qRgb(3, 7, 240));
    // Emptied so that whatever matches afterwards must have come from the picture.
    canvas.planes = SealPlanes{};
    canvas.IMGTOARY3(canvas.BMP1);
    EXPECT_TRUE(canvas.planes.BMPARY1 == before.BMPARY1);
    EXPECT_TRUE(canvas.planes.BMPARYINZAI == before.BMPARYINZAI);
    EXPECT_TRUE(canvas.planes.BMPARYWAKU == before.BMPARYWAKU);
}

TEST(SealPlanes, FrameOffTheFaceReadsBackAsOffFace)
{
    SealCanvas canvas;
    canvas.planes.BMPARYWAKU[5][6] = true; // face plane false there
    canvas.ARYTOIMG(canvas.BMP1);
    EXPECT_EQ(canvas.BMP1.pixel(5, 6), qRgb(240, 7, 240));
    canvas.IMGTOARY3(canvas.BMP1);
    EXPECT_FALSE(canvas.planes.BMPARYWAKU[5][6]);
    EXPECT_FALSE(canvas.planes.BMPARYINZAI[5][6]);
}

TEST(SealPlanes, SelectionIsDrawnOnlyWhileItsPanelShows)
{
    SealCanvas canvas;
    canvas.planes.BMPARYINZAI[1][1] = true;
    canvas.planes.BMPARY4[1][1] = true;
    canvas.planes.BMPARY3[2][2] = true;
    canvas.planes.BMPARY1[2][2] = true;

    canvas.ARYTOIMG(canvas.BMP1, SelectionDisplay::Lifted);
    EXPECT_EQ(canvas.BMP1.pixel(1, 1), qRgb(3, 128, 7));
    EXPECT_EQ(canvas.BMP1.pixel(2, 2), qRgb(3, 240, 240));
    canvas.IMGTOARY(canvas.BMP1);
    EXPECT_TRUE(canvas.planes.BMPARY1[1][1]) << "a floating selection reads back as strokes";

    // The read above turned the floating cell into a stroke. Left set, it would paint green 240
    // here instead of the bare face colour expected below.
    canvas.planes.BMPARY1[1][1] = false;
    canvas.ARYTOIMG(canvas.BMP1, SelectionDisplay::Outlining);
    EXPECT_EQ(canvas.BMP1.pixel(2, 2), qRgb(119, 119, 119));
    EXPECT_EQ(canvas.BMP1.pixel(1, 1), qRgb(3, 7, 7));
    canvas.IMGTOARY(canvas.BMP1);
    EXPECT_FALSE(canvas.planes.BMPARY1[2][2]) << "grey mask pixels hold no stroke";
}

TEST(SealPlanes, PicturesLargerThanThePlanesAreClipped)
{
    SealCanvas canvas;
    canvas.IMGTOARY3(picture(700, qRgb(240, 240, 7)));
    // Column and row 600 lie outside the default 250-pixel canvas, so the read is not limited to
    // the canvas side, only by the planes.
    EXPECT_TRUE(canvas.planes.BMPARY1[600][600]);
    EXPECT_TRUE(canvas.planes.BMPARYWAKU[600][0]);
}

TEST(SealPlanes, ClearsFillBlackOverTheCanvasSize)
{
    SealCanvas canvas;
    // Larger than the 250-pixel canvas, so pixel 249 is the last one cleared on the diagonal and
    // 250 must keep its white.
    canvas.BMP3 = makeCanvasImage(300, 300);
    canvas.BMP3.fill(Qt::white);
    canvas.BMP3CLEAR();
    EXPECT_EQ(canvas.BMP3.pixel(249, 249), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.BMP3.pixel(250, 250), qRgb(255, 255, 255)) << "the scratch bitmap's own extra area stays";
}

// Every combination of the five planes (a set cell holding 1 or another non-zero value) on its own
// row, inside the rows' eight-pixel groups and in their tail (250 = 31 * 8 + 2), under
// each way of picturing the selection.
TEST(SealPlanes, EveryCombinationOfPlanesRendersItsColour)
{
    for (const SelectionDisplay display :
         {SelectionDisplay::None, SelectionDisplay::Lifted, SelectionDisplay::Outlining}) {
        SealCanvas canvas;
        // The order here gives each plane its bit in the combination number, and the flags decoded
        // further down must follow it. The value 200 has its lowest bit clear, so a renderer that
        // tested only that bit would miss those cells.
        SealPlane *planes[] = {&canvas.planes.BMPARY1, &canvas.planes.BMPARY4, &canvas.planes.BMPARY3,
                               &canvas.planes.BMPARYWAKU, &canvas.planes.BMPARYINZAI};
        for (int combination = 0; combination < 32; ++combination)
            for (int plane = 0; plane < 5; ++plane)
                if (combination >> plane & 1) {
                    (*planes[plane])[3][combination] = 1;
                    (*planes[plane])[12][combination] = 200;
                    (*planes[plane])[249][combination] = 200;
                }
        canvas.ARYTOIMG(canvas.BMP1, display);
        for (int combination = 0; combination < 32; ++combination) {
            const bool stroke = combination & 1, floating = combination & 2, mask = combination & 4,
                       frame = combination & 8, face = combination & 16;
            // A lifted selection wins over a stroke in green, and an outlining mask replaces the
            // whole colour. Combination 27 (stroke, floating, frame, face) is (240, 128, 7) when
            // lifted and (240, 240, 7) otherwise.
            const int green = display == SelectionDisplay::Lifted && floating ? 128 : stroke ? 240 : 7;
            const QRgb expected = display == SelectionDisplay::Outlining && mask
                                      ? qRgb(119, 119, 119)
                                      : qRgb(frame ? 240 : 3, green, face ? 7 : 240);
            for (const int x : {3, 12, 249})
                EXPECT_EQ(canvas.BMP1.pixel(x, combination), expected)
                    << combination << " at " << x << " shown as " << static_cast<int>(display);
        }
    }
}
