#include "canvas/preview.h"
#include "canvas/seal_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace koruvan;

namespace {

// A laid-out seal of a size list item, no strokes.
std::unique_ptr<SealCanvas> seal(int sizeIndex)
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, sizeIndex);
    return canvas;
}

void fillRect(SealPlane &plane, int left, int top, int width, int height, bool value = true)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            plane[x][y] = value;
}

std::vector<int> span(int first, int last)
{
    std::vector<int> values;
    for (int v = first; v <= last; ++v)
        values.push_back(v);
    return values;
}

bool printed(const QImage &preview, int x, int y) { return preview.pixel(x, y) != kPreviewPaper; }

// Columns of one row that print.
std::vector<int> printedColumns(const QImage &preview, int y, int from, int to)
{
    std::vector<int> columns;
    for (int x = from; x <= to; ++x)
        if (printed(preview, x, y))
            columns.push_back(x);
    return columns;
}

} // namespace

TEST(Preview, ThinStrokesVanishAndWiderOnesLoseThreePixels)
{
    // A stroke at (100, 100) on a framed 10.5 mm round seal (red lettering on white). The
    // stamp reaches two pixels left and up and one right and down, so what prints starts one
    // pixel in from the left and top and ends two pixels in from the right and bottom.
    struct Case
    {
        int width, height;
        std::vector<int> columns, rows;
    };
    const Case cases[] = {
        {3, 40, {}, {}},                // vertical, 3 wide: gone
        {4, 40, {101}, span(101, 137)}, // vertical, 4 wide: one column
        {40, 3, {}, {}},                // horizontal, 3 high: gone
        {40, 4, span(101, 137), {101}}, // horizontal, 4 high: one row
        {6, 6, span(101, 103), span(101, 103)},
    };
    for (const Case &c : cases) {
        auto canvas = seal(1);
        fillRect(canvas->planes.BMPARY1, 100, 100, c.width, c.height);
        PREVIEW(*canvas, canvas->BMP5);
        std::set<int> columns, rows;
        for (int y = 90; y < 150; ++y)
            for (int x = 90; x < 150; ++x)
                if (printed(canvas->BMP5, x, y)) {
                    columns.insert(x);
                    rows.insert(y);
                }
        EXPECT_EQ(std::vector<int>(columns.begin(), columns.end()), c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), c.rows) << c.width << "x" << c.height;
        // The ink plane is left in the carving plane.
        EXPECT_EQ(canvas->planes.BMPARYHORI[100][100], 1);
        EXPECT_EQ(canvas->planes.BMPARYHORI[99][100], 0);
    }
}

TEST(Preview, FramedRingPrintsSevenPixelsAndTheFaceStaysWhite)
{
    auto canvas = seal(1);
    PREVIEW(*canvas, canvas->BMP5);
    ASSERT_EQ(canvas->BMP5.size(), QSize(250, 250));
    std::vector<int> rows;
    for (int y = 0; y < 60; ++y)
        if (printed(canvas->BMP5, 124, y))
            rows.push_back(y);
    EXPECT_EQ(rows, (std::vector<int>{21, 22, 23, 24, 25, 26, 27})); // ring rows 20..29
    EXPECT_EQ(canvas->BMP5.pixel(124, 24), kPreviewInk);
    EXPECT_FALSE(printed(canvas->BMP5, 124, 124));
    EXPECT_FALSE(printed(canvas->BMP5, 5, 5));
}

TEST(Preview, UnframedFacePrintsRedWithRimAndWidenedWhiteStrokes)
{
    auto canvas = std::make_unique<SealCanvas>();
    canvas->resizeCanvas(250);
    fillRect(canvas->planes.BMPARYINZAI, 20, 20, 210, 210); // face without frame
    fillRect(canvas->planes.BMPARY1, 100, 60, 2, 130);      // a 2-pixel vertical stroke
    PREVIEW(*canvas, canvas->BMP5);

    // Rim: one column left of the face, two right; the stroke is white three columns wider,
    // two more on the left and one more on the right (the stamp reaches two left, one right).
    std::vector<int> expected;
    for (int x = 21; x <= 227; ++x)
        if (x < 98 || x > 102)
            expected.push_back(x);
    EXPECT_EQ(printedColumns(canvas->BMP5, 124, 0, 249), expected);

    std::vector<int> rows;
    for (int y = 0; y < 250; ++y)
        if (printed(canvas->BMP5, 50, y))
            rows.push_back(y);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 21);
    EXPECT_EQ(rows.back(), 227);
}

TEST(Preview, FloatingSelectionDuringTransform)
{
    struct Case
    {
        bool framed;
        bool lifted;
        QRgb centre;
    };
    const Case cases[] = {
        {true, true, kPreviewFloatingInk}, // dark red
        {true, false, kPreviewPaper},      // not in a transform: the mask is not printed
        {false, true, kPreviewPaper},      // unframed: left white
        {false, false, kPreviewInk},
    };
    for (const Case &c : cases) {
        auto canvas = std::make_unique<SealCanvas>();
        canvas->resizeCanvas(250);
        if (c.framed)
            canvas->MARUWAKU(10.5, 10.5, 0.5);
        else
            fillRect(canvas->planes.BMPARYINZAI, 20, 20, 210, 210);
        fillRect(canvas->planes.BMPARY4, 100, 100, 12, 12);
        PREVIEW(*canvas, canvas->BMP5, c.lifted ? SelectionDisplay::Lifted : SelectionDisplay::Outlining);
        EXPECT_EQ(canvas->BMP5.pixel(105, 105), c.centre) << c.framed << c.lifted;
    }
}

TEST(Preview, ErosionMatchesTheFifteenCellStamp)
{
    // Random planes against the stamp applied literally, non-ink pixel by non-ink pixel.
    std::mt19937 random(7);
    for (int side : {220, 250, 31}) {
        auto canvas = std::make_unique<SealCanvas>();
        canvas->resizeCanvas(side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                canvas->planes.BMPARYINZAI[x][y] = random() % 16 != 0;
                canvas->planes.BMPARY1[x][y] = random() % 9 == 0;
            }
        fillRect(canvas->planes.BMPARYWAKU, side / 2 - 2, 20, 5, 10); // framed by the test pixel
        PREVIEW(*canvas, canvas->BMP5);

        std::vector<uint8_t> eroded(static_cast<size_t>(side) * side, 1);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                if (canvas->planes.BMPARYHORI[x][y])
                    continue;
                for (int j = -2; j <= 1; ++j)
                    for (int i = -2; i <= 1; ++i) {
                        const int qx = x + i, qy = y + j;
                        if ((i == -2 && j == -2) || qx < 0 || qy < 0 || qx >= side || qy >= side)
                            continue;
                        eroded[static_cast<size_t>(qy) * side + qx] = 0;
                    }
            }
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ASSERT_EQ(printed(canvas->BMP5, x, y), eroded[static_cast<size_t>(y) * side + x] != 0)
                    << side << ": " << x << "," << y;
    }
}
