#include "lettering/stroke_mask.h"

#include <gtest/gtest.h>

using namespace koruvan::lettering;

namespace {

StrokeMask bar(int thickness, bool vertical)
{
    StrokeMask mask(40, 40);
    for (int a = 5; a < 35; ++a)
        for (int b = 10; b < 10 + thickness; ++b)
            (vertical ? mask.at(b, a) : mask.at(a, b)) = 1;
    return mask;
}

bool contains(const StrokeMask &outer, const StrokeMask &inner)
{
    for (size_t i = 0; i < inner.pixels.size(); ++i)
        if (inner.pixels[i] && !outer.pixels[i])
            return false;
    return true;
}

} // namespace

TEST(StrokeMask, OpeningKeepsFivePixelStrokesAndDropsThinnerOnes)
{
    for (bool vertical : {false, true}) {
        EXPECT_TRUE(openDisc5(bar(4, vertical)).empty()) << vertical;
        const StrokeMask five = bar(5, vertical);
        const StrokeMask opened = openDisc5(five);
        EXPECT_EQ(five.count() - opened.count(), 4) << vertical; // only the four corner pixels
        EXPECT_TRUE(contains(dilateSquare3(opened), five));
    }
}

TEST(StrokeMask, ThinPartsGrowToTheDiscAndWidePartsStay)
{
    // A wide block with a one-pixel diagonal hair, and apart a two-pixel spur.
    StrokeMask mask(60, 60);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            mask.at(x, y) = 1;
    for (int i = 0; i < 15; ++i)
        mask.at(30 + i, 30 + i) = 1;
    for (int y = 40; y < 55; ++y)
        mask.at(12, y) = mask.at(13, y) = 1;

    const StrokeMask widened = widenThinParts(mask);
    EXPECT_TRUE(contains(widened, mask));
    EXPECT_TRUE(contains(dilateSquare3(openDisc5(widened)), widened));
    // The block is not fattened, its square corners stay square.
    EXPECT_FALSE(widened.at(9, 20));
    EXPECT_FALSE(widened.at(20, 31));
    EXPECT_FALSE(widened.at(9, 9));
    EXPECT_TRUE(widened.at(10, 10));
    // The hair and the spur are 5 pixels across now.
    for (int dx = -2; dx <= 2; ++dx) {
        EXPECT_TRUE(widened.at(37 + dx, 37)) << dx;
        EXPECT_TRUE(widened.at(12 + dx + (dx > 0), 47)) << dx;
    }

    std::vector<int> labels;
    EXPECT_EQ(labelPieces(widened, labels), 2); // the block with its hair, and the spur
}

TEST(StrokeMask, TinyNubsOnWideStrokesGoAndTinyDotsStay)
{
    StrokeMask mask(60, 60);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            mask.at(x, y) = 1;
    for (int y = 30; y < 34; ++y) // a 2 x 4 foot under the block
        mask.at(12, y) = mask.at(13, y) = 1;
    mask.at(45, 45) = mask.at(46, 45) = 1; // a dot on its own

    const StrokeMask widened = widenThinParts(mask);
    EXPECT_FALSE(widened.at(12, 33));
    EXPECT_FALSE(widened.at(12, 34));
    EXPECT_TRUE(widened.at(45, 47)); // grown to the disc
    EXPECT_TRUE(widened.at(48, 45));
    EXPECT_TRUE(contains(dilateSquare3(openDisc5(widened)), widened));
}

TEST(StrokeMask, WideMaskIsUnchanged)
{
    const StrokeMask wide = bar(7, true);
    EXPECT_EQ(widenThinParts(wide).pixels, wide.pixels);
    const StrokeMask five = bar(5, false);
    EXPECT_EQ(widenThinParts(five).pixels, five.pixels);
}
