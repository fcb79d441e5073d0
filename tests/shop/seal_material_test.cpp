#include "shop/seal_material.h"

#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"

#include <gtest/gtest.h>

using namespace koruvan;

namespace {
// Looks up the first entry with the label, so that the tests need not know its place in the
// built-in list; -1 means no such entry.
int indexOfLabel(const std::vector<MaterialEntry> &entries, const char *label)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].label == QString::fromUtf8(label))
            return static_cast<int>(i);
    return -1;
}
} // namespace

TEST(SealMaterial, SizeCodesFollowTheCanvasWidth)
{
    // Here 370 gives (370 - 40) / 20 = 16.5, but 220 and 240, which would come to 9 and 10 that
    // way, both yield 10.5. The prefix argument marks square seals and is left out for round ones.
    const struct
    {
        int width;
        bool square;
        const char *material, *order;
    } cases[] = {
        {370, false, "16.5", "16.5"},    {400, true, "角18", "ka18"},     {240, false, "10.5", "10.5"},
        {220, true, "角10.5", "ka10.5"}, {250, true, "角10.5", "ka10.5"}, {280, false, "12", "12"},
        {460, true, "角21", "ka21"},     {520, true, "角24", "ka24"},     {400, false, "18", "18"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sealSizeCode(c.width, c.square, QString::fromUtf8(kSquareSizePrefix)), QString::fromUtf8(c.material))
            << c.width;
        EXPECT_EQ(sealSizeCode(c.width, c.square, QString::fromUtf8(kSquareOrderPrefix)), QString::fromUtf8(c.order))
            << c.width;
    }
}

TEST(SealMaterial, ActivationMovesTheSelectionToTheDesignSize)
{
    const auto entries = builtInMaterials();
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(activationIndex(entries, -1, "12"), indexOfLabel(entries, "12mm"));
    EXPECT_EQ(activationIndex(entries, 0, "12"), indexOfLabel(entries, "12mm"));
    EXPECT_EQ(activationIndex(entries, 0, "角12"), indexOfLabel(entries, "角12mm"));
    // No built-in entry is 10.5 mm square: the selection stays.
    EXPECT_EQ(activationIndex(entries, 7, "角10.5"), 7);
}

TEST(SealMaterial, ActivationKeepsTheChosenMaterial)
{
    std::vector<MaterialEntry> entries = builtInMaterials();
    entries.push_back({"黒水牛 12mm", "kuro", "12"});
    entries.push_back({"黒水牛 15mm", "kuro", "15"});
    // The ten built-in entries put the two added ones at 10 and 11. The move stays within kuro,
    // from its 12 mm entry to its 15 mm one.
    EXPECT_EQ(activationIndex(entries, 10, "15"), 11);
    EXPECT_EQ(activationIndex(entries, 11, "15"), 11);
    EXPECT_EQ(activationIndex(entries, 10, "18"), 10); // not sold in kuro at 18: stays
}

TEST(SealMaterial, PriceListRecords)
{
    const struct
    {
        const char *text;
        std::vector<MaterialEntry> expected;
    } cases[] = {
        // Only the first record is ended by a comma.
        {"黒水牛 15mm 4800円:kuro:15,薩摩本柘 12mm:tsuge:12", {{"黒水牛 15mm 4800円", "kuro", "15"}}},
        // A one-byte label adds nothing; a one-kanji label (three bytes) is added.
        {"a:x:12,印:y:15,", {{"印", "y", "15"}}},
        // A leading comma first yields an empty record.
        {",彩樺:saika:角15,", {{"彩樺", "saika", "角15"}}},
        // A line break between records stays part of the next label; a missing colon.
        {"ab:c:12,\ncd:e:15,xyz,", {{"ab", "c", "12"}, {"\ncd", "e", "15"}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        const auto parsed = parsePriceList(QString::fromUtf8(c.text));
        // Stops before the loop below could index past the shorter list.
        ASSERT_EQ(parsed.size(), c.expected.size()) << c.text;
        for (size_t i = 0; i < parsed.size(); ++i)
            EXPECT_EQ(parsed[i], c.expected[i]) << c.text;
    }
}

TEST(SealMaterial, ClosingTableNamesSizeListItems)
{
    EXPECT_EQ(sizeIndexForCode("角24"), 14);
    EXPECT_EQ(sizeIndexForCode("10.5"), 1);
    EXPECT_EQ(sizeIndexForCode("18"), 6);
    EXPECT_EQ(sizeIndexForCode("角9"), 7);
    EXPECT_EQ(sizeIndexForCode("角10.5"), 8);
    // Only exact codes match: 10.5 is item 1 but a bare 10 has none, and the ka prefix used for
    // orders is not accepted.
    EXPECT_EQ(sizeIndexForCode("10"), std::nullopt);
    EXPECT_EQ(sizeIndexForCode("ka12"), std::nullopt);
    EXPECT_EQ(sizeIndexForCode(""), std::nullopt);
}

// The blank offered for a size no entry sells: the nearest of the same shape, the larger of
// two equally near, another shape only when the shape has none.
TEST(SealMaterial, NearestSoldBlank)
{
    const QStringList builtIn = soldSizeCodes(builtInMaterials());
    ASSERT_EQ(builtIn.join(' '), QString::fromUtf8("10.5 12 13.5 15 16.5 18 角12 角15 角18 角21"));
    const struct
    {
        int sizeIndex;
        QStringList sold;
        std::optional<int> nearest;
    } cases[] = {
        {0, builtIn, 1},                         // 丸10 -> 丸10.5
        {7, builtIn, 9},                         // 角9 -> 角12
        {8, builtIn, 9},                         // 角10.5 -> 角12
        {10, builtIn, 11},                       // 角13.5: 角12 and 角15 equally near
        {14, builtIn, 13},                       // 角24 -> 角21
        {14, builtIn + QStringList{"角24"}, 14}, // sold: itself
        {0, {QString::fromUtf8("角12")}, 9},     // no round blank at all
        {7, {"12", "bogus", QString::fromUtf8("角18")}, 12},
        {0, {}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(nearestSoldSize(c.sizeIndex, c.sold), c.nearest)
            << c.sizeIndex << " " << c.sold.join(' ').toStdString();
}

// A design's own size comes from its side and the shape of its face.
TEST(SealMaterial, DesignSizeIsReadFromSideAndShape)
{
    for (const int index : {0, 1, 2, 6, 7, 8, 9, 10, 13, 14}) {
        SealCanvas canvas;
        composeEmptySeal(canvas, index);
        canvas.sizeIndex = 0; // as a design file of another shape would leave it
        EXPECT_EQ(designSizeIndex(canvas), index);
    }
    EXPECT_EQ(sizeName(8), QString::fromUtf8("角10.5mm"));
    EXPECT_EQ(sizeName(0), QString::fromUtf8("丸10mm"));
}
