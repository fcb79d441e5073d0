#include "canvas/canvas_texts.h"
#include "support/recording_platform.h"
#include "canvas/seal_layout.h"
#include "canvas/size_change.h"
#include "canvas/utf8.h"

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::recorder;

namespace {

// A framed seal of a size list item with its canvas bitmap rendered.
std::unique_ptr<SealCanvas> seal(int sizeIndex)
{
    auto canvas = std::make_unique<SealCanvas>();
    composeEmptySeal(*canvas, sizeIndex);
    return canvas;
}

// Fills columns left to left + width - 1 and rows top to top + height - 1, column index first. No
// bounds are checked, so the rectangle must lie on the canvas. Setting the plane does not change
// the picture; ARYTOIMG then renders BMP1 from it.
void addStroke(SealCanvas &canvas, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            canvas.planes.BMPARY1[x][y] = true;
    canvas.ARYTOIMG(canvas.BMP1);
}

// Strokes are not compared, so a drawn-on seal can match an empty one. Unequal widths return false
// before the loops, which index both seals with a's coordinates.
bool sameFaceAndFrame(const SealCanvas &a, const SealCanvas &b)
{
    if (a.width() != b.width())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.planes.BMPARYWAKU[x][y] != b.planes.BMPARYWAKU[x][y] ||
                a.planes.BMPARYINZAI[x][y] != b.planes.BMPARYINZAI[x][y])
                return false;
    return true;
}

} // namespace

TEST(SizeChange, RescalesTheDesignInsideTheBorderAndReports)
{
    auto canvas = seal(1);                             // 10.5 mm round, 250 pixels
    addStroke(*canvas, 30, 120, 190, 10);              // spans the whole area inside the 30-pixel border
    addStroke(*canvas, 5, 5, 20, 20);                  // inside the border: cropped away
    const QString report = changeSealSize(*canvas, 2); // 12 mm round, 280 pixels

    EXPECT_EQ(report, utf8("画像サイズを250から280に変更しました。"));
    ASSERT_EQ(canvas->width(), 280);
    EXPECT_EQ(canvas->BMP3.size(), QSize(280, 280));
    EXPECT_EQ(canvas->sizeIndex, 2);

    // The 190 pixels across become about 219, starting at the border.
    int first = -1, last = -1;
    for (int x = 0; x < 280; ++x)
        if (canvas->planes.BMPARY1[x][139]) {
            if (first < 0)
                first = x;
            last = x;
        }
    EXPECT_EQ(first, 30);
    EXPECT_NEAR(last - first + 1, 219, 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_FALSE(canvas->planes.BMPARY1[x][y]) << x << "," << y;

    // A 12 mm ring.
    EXPECT_TRUE(sameFaceAndFrame(*canvas, *seal(2)));
}

TEST(SizeChange, SameSideLaysOutFaceAndFrameAgainWithoutMessage)
{
    struct Case
    {
        int from, to;
    };
    const Case cases[] = {
        {1, 1}, // same size
        {2, 9}, // 12 mm round to 12 mm square: no rescaling, square face
        {9, 2},
    };
    for (const Case &c : cases) {
        recorder().messages.clear();
        auto canvas = seal(c.from);
        addStroke(*canvas, 60, 70, 40, 7);
        const SealPlane strokes = canvas->planes.BMPARY1;

        EXPECT_TRUE(changeSealSize(*canvas, c.to).isEmpty()) << c.from << "->" << c.to;
        EXPECT_TRUE(sameFaceAndFrame(*canvas, *seal(c.to))) << c.from << "->" << c.to;
        EXPECT_EQ(canvas->KAKUMARU_HANBETSU(), c.to >= 7);
        EXPECT_TRUE(canvas->planes.BMPARY1 == strokes);
    }
}

// An unframed seal ("白文" printed) stays unframed at its new size, changed or not: the face is
// the new one without its frame, exactly what the switch makes of a framed seal of that size.
TEST(SizeChange, UnframedSealStaysUnframed)
{
    struct Case
    {
        int from, to;
    };
    for (const Case &c : {Case{1, 1}, Case{1, 2}, Case{2, 9}, Case{9, 14}, Case{14, 0}}) {
        auto canvas = seal(c.from);
        addStroke(*canvas, 60, 70, 40, 7);
        switchWhiteRed(*canvas);
        ASSERT_FALSE(canvas->WAKU_HANBETSU());

        changeSealSize(*canvas, c.to);
        auto expected = seal(c.to);
        switchWhiteRed(*expected);
        EXPECT_TRUE(sameFaceAndFrame(*canvas, *expected)) << c.from << "->" << c.to;
        EXPECT_EQ(faceStyleOf(*canvas), FaceStyle::Unframed) << c.from << "->" << c.to;
        EXPECT_EQ(canvas->KAKUMARU_HANBETSU(), c.to >= 7);
        EXPECT_TRUE(canvas->hasStrokes()) << c.from << "->" << c.to;
        // Pressing the switch again gives the frame of the new size back.
        EXPECT_EQ(switchWhiteRed(*canvas), FaceStyle::Framed);
        EXPECT_TRUE(sameFaceAndFrame(*canvas, *seal(c.to))) << c.from << "->" << c.to;
    }
}

TEST(WhiteRedSwitch, RemovesTheRingAndPutsItBack)
{
    auto canvas = seal(1);
    addStroke(*canvas, 120, 22, 5, 5); // a stroke on the ring

    EXPECT_EQ(switchWhiteRed(*canvas), FaceStyle::Unframed);
    for (int y = 20; y < 30; ++y) {
        EXPECT_FALSE(canvas->planes.BMPARYWAKU[124][y]) << y;
        EXPECT_FALSE(canvas->planes.BMPARYINZAI[124][y]) << y;
    }
    EXPECT_TRUE(canvas->planes.BMPARYINZAI[124][30]);
    EXPECT_FALSE(canvas->WAKU_HANBETSU());
    EXPECT_FALSE(canvas->KAKUMARU_HANBETSU());
    EXPECT_TRUE(canvas->planes.BMPARY1[122][24]);       // strokes never change
    EXPECT_EQ(qBlue(canvas->BMP1.pixel(124, 25)), 240); // re-rendered: off the face

    EXPECT_EQ(switchWhiteRed(*canvas), FaceStyle::Framed);
    EXPECT_TRUE(sameFaceAndFrame(*canvas, *seal(1)));
    EXPECT_TRUE(canvas->planes.BMPARY1[122][24]);
}

TEST(WhiteRedSwitch, LaysOutTheFrameOfLargeSquareSeals)
{
    struct Case
    {
        int sizeIndex;
        int face;
    };
    for (const Case &c : {Case{13, 420}, Case{14, 480}}) {
        auto canvas = seal(c.sizeIndex);
        switchWhiteRed(*canvas);
        ASSERT_TRUE(canvas->KAKUMARU_HANBETSU());
        switchWhiteRed(*canvas);
        EXPECT_TRUE(sameFaceAndFrame(*canvas, *seal(c.sizeIndex))) << c.face;
        const int middle = 20 + c.face / 2;
        EXPECT_TRUE(canvas->planes.BMPARYWAKU[20 + c.face - 1][middle]);
        EXPECT_FALSE(canvas->planes.BMPARYINZAI[20 + c.face][middle]);
    }
}

// The switch reads the style from the planes: a framed seal, however it was made, loses its
// frame on the first press.
TEST(WhiteRedSwitch, FramedSealLosesItsFrameOnTheFirstPress)
{
    auto canvas = seal(1);
    EXPECT_EQ(switchWhiteRed(*canvas), FaceStyle::Unframed);
    EXPECT_FALSE(canvas->WAKU_HANBETSU());
}
