/*
 * Checks the size list and the face and frame that a layout draws into the planes. Tests lay out a
 * seal by list index, or call the round drawing directly, then probe single cells or ask the
 * canvas for its shape and frame. No canvas is shared between tests.
 */
#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"
#include "canvas/seal_sizes.h"

#include <gtest/gtest.h>

using namespace koruvan;

namespace {

enum Cell { Off, Frame, Face };

Cell cellAt(const SealCanvas &canvas, int x, int y)
{
    // The face plane is asked first, so a frame cell outside the face counts as Off.
    if (!canvas.planes.BMPARYINZAI[x][y])
        return Off;
    return canvas.planes.BMPARYWAKU[x][y] ? Frame : Face;
}

std::unique_ptr<SealCanvas> laidOut(int sizeIndex)
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, sizeIndex);
    return canvas;
}

} // namespace

TEST(SealSizes, ListAndPixelRule)
{
    struct Case
    {
        int index;
        const char *label;
        const char *item;
        int canvas;
    };
    // Twenty pixels per millimetre plus a 20-pixel margin on either side: 10.5 mm gives 210 + 40 =
    // 250. Squares start at index 7.
    const Case cases[] = {{0, "10", "丸 10mm", 240},   {1, "10.5", "丸 10.5mm", 250},   {6, "18", "丸 18mm", 400},
                          {7, "角9", "角 9mm", 220},   {8, "角10.5", "角 10.5mm", 250}, {13, "角21", "角 21mm", 460},
                          {14, "角24", "角 24mm", 520}};
    for (const Case &c : cases) {
        EXPECT_EQ(sizeLabel(c.index).toStdString(), c.label);
        EXPECT_EQ(sizeListItem(c.index).toStdString(), c.item);
        EXPECT_EQ(canvasSideForMm(sealSize(c.index).mm), c.canvas);
        EXPECT_EQ(isSquareIndex(c.index), c.index >= 7);
    }
    EXPECT_DOUBLE_EQ(mmForCanvasSide(250), 10.5);
}

TEST(SealFrames, Round105RingAlongColumn124)
{
    const auto canvas = laidOut(1);
    ASSERT_EQ(canvas->width(), 250);
    EXPECT_EQ(cellAt(*canvas, 124, 19), Off);
    EXPECT_EQ(cellAt(*canvas, 124, 20), Frame);
    EXPECT_EQ(cellAt(*canvas, 124, 29), Frame);
    EXPECT_EQ(cellAt(*canvas, 124, 30), Face);
    EXPECT_EQ(cellAt(*canvas, 124, 124), Face);
    EXPECT_EQ(cellAt(*canvas, 124, 229), Frame); // symmetric bottom edge
    EXPECT_EQ(cellAt(*canvas, 124, 230), Off);
}

TEST(SealFrames, Square105CornersAndBands)
{
    const auto canvas = laidOut(8);
    // Corners are rounded, so (20, 20) is off the face while (35, 20) is frame. At row 100 the
    // left band is columns 20 to 29 and the right one 221 to 229.
    const std::tuple<int, int, Cell> cases[] = {
        {20, 20, Off},    {21, 20, Off},     {35, 20, Frame},  {35, 35, Face},  {229, 100, Frame},
        {220, 100, Face}, {221, 100, Frame}, {29, 100, Frame}, {30, 100, Face}, {19, 100, Off},
        {230, 100, Off},  {229, 229, Off},   {100, 229, Frame}};
    for (auto [x, y, expected] : cases)
        EXPECT_EQ(cellAt(*canvas, x, y), expected) << x << "," << y;
}

TEST(SealFrames, ShapeAndFrameTestsForEverySize)
{
    for (int index = 0; index < kSizeCount; ++index) {
        const auto canvas = laidOut(index);
        EXPECT_EQ(canvas->KAKUMARU_HANBETSU(), isSquareIndex(index)) << index;
        EXPECT_TRUE(canvas->WAKU_HANBETSU()) << index;
    }
}

TEST(SealFrames, RoundWithoutFrameThicknessHasNoFrame)
{
    SealCanvas canvas;
    canvas.resizeCanvas(250);
    // Zero thickness still fills the face, so row 20 becomes face instead of frame.
    canvas.MARUWAKU(10.5, 10.5, 0);
    EXPECT_EQ(cellAt(canvas, 124, 20), Face);
    EXPECT_FALSE(canvas.WAKU_HANBETSU());
    EXPECT_FALSE(canvas.KAKUMARU_HANBETSU());
}

TEST(SealFrames, LayoutLeavesStrokesAlone)
{
    SealCanvas canvas;
    // Set before the layout, so the test fails if laying out clears this plane.
    canvas.planes.BMPARY1[100][100] = true;
    layOutSeal(canvas, 11);
    EXPECT_TRUE(canvas.planes.BMPARY1[100][100]);
}
