// Legible lettering: counters measured on the impression, and four characters set two by two.
#include "lettering/lettering_layout.h"
#include "lettering/seal_lettering.h"

#include <gtest/gtest.h>

using namespace koruvan::lettering;

namespace {

LetteringRequest request(const char *name, Typeface typeface, int sizeIndex, Direction direction = Direction::Tate)
{
    LetteringRequest r;
    r.surname = QString::fromUtf8(name);
    r.typeface = typeface;
    r.direction = direction;
    r.setSizeIndex(sizeIndex);
    return r;
}

} // namespace

// The counters of plain characters stay open at every size; those of a dense one close up on
// a small seal and open again on a large one.
TEST(LetteringLegibility, CountersAreCountedInTheFontAndInTheImpression)
{
    const struct
    {
        const char *name;
        Typeface typeface;
        int sizeIndex;
        int character;  // in the name
        int inFont;     // its counters as the font draws them
        bool staysOpen; // at least half of them print open
    } cases[] = {
        {"田中", Typeface::Tensho, 0, 0, 4, true},                                              // 田 on 丸10mm
        {"田中", Typeface::Tensho, 0, 1, 2, true},                                              // 中
        {"田中", Typeface::Kaisho, 14, 0, 4, true},                                             // on 角24mm
        {"渡邊", Typeface::Kaisho, 0, 1, 4, false},                                             // 邊 on 丸10mm
        {"渡邊", Typeface::Reisho, 0, 1, 9, false}, {"渡邊", Typeface::Reisho, 14, 1, 9, true}, // 邊 on 角24mm
    };
    for (const auto &c : cases) {
        const auto counts = letteringCounters(request(c.name, c.typeface, c.sizeIndex));
        ASSERT_EQ(counts.size(), 2u) << c.name;
        const CharacterCounters &character = counts[c.character];
        const std::string name = std::string(c.name) + " " + typefaceCode(c.typeface).toStdString() + " " +
                                 std::to_string(c.sizeIndex) + " #" + std::to_string(c.character);
        EXPECT_EQ(character.character, QString::fromUtf8(c.name).toUcs4()[c.character]) << name;
        EXPECT_EQ(character.inFont, c.inFont) << name;
        EXPECT_EQ(character.printed * 2 >= character.inFont, c.staysOpen) << name << ": " << character.printed;
        EXPECT_LE(character.printed, character.inFont) << name;
    }
    EXPECT_FALSE(closedUpCharacter(request("田中", Typeface::Tensho, 0)));
    EXPECT_EQ(closedUpCharacter(request("渡邊", Typeface::Reisho, 0)), U'邊');
    EXPECT_FALSE(closedUpCharacter(request("渡邊", Typeface::Reisho, 14)));
}

// Four characters alone go two by two, right column (top row) first; with a given name the
// surname keeps its own column.
TEST(LetteringLegibility, FourCharactersOnOneLineAreSetTwoByTwo)
{
    const std::vector<std::u32string> alone = letteringLines(QStringLiteral("勅使河原"), QString());
    const struct
    {
        Direction direction;
        QPointF centres[4]; // of 勅, 使, 河, 原 in the unit square
    } cases[] = {
        {Direction::Tate, {{0.75, 0.25}, {0.75, 0.75}, {0.25, 0.25}, {0.25, 0.75}}},
        {Direction::Migi, {{0.75, 0.25}, {0.25, 0.25}, {0.75, 0.75}, {0.25, 0.75}}},
        {Direction::Hidari, {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}},
    };
    for (const auto &c : cases) {
        const auto cells = layOutCells(alone, c.direction);
        ASSERT_EQ(cells.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const QRectF cell(QPointF(cells[i].left, cells[i].top), QPointF(cells[i].right, cells[i].bottom));
            EXPECT_TRUE(cell.contains(c.centres[i])) << directionCode(c.direction).toStdString() << " " << i;
        }
    }
    const auto twoLines =
        layOutCells(letteringLines(QStringLiteral("勅使河原"), QStringLiteral("一郎")), Direction::Tate);
    ASSERT_EQ(twoLines.size(), 6u);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(twoLines[i].left, twoLines[0].left) << i;
}

// 勅使河原 on 丸12mm fills the face in every typeface: ink in each quarter, spread over more
// than half the face each way (a column of four left most of it empty).
TEST(LetteringLegibility, AFourCharacterNameFillsTheFace)
{
    constexpr int kFace = 240, kCanvas = 280;
    for (int t = 0; t < kTypefaceCount; ++t) {
        const LetteringResult result = renderSealLettering(request("勅使河原", Typeface(t), 2));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        int left = kCanvas, right = -1, top = kCanvas, bottom = -1;
        int quarters[2][2] = {};
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x)
                if (result.image.pixel(x, y) == qRgb(0, 255, 0)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    ++quarters[x >= kCanvas / 2][y >= kCanvas / 2];
                }
        const std::string name = typefaceCode(Typeface(t)).toStdString();
        EXPECT_GT(right - left, kFace / 2) << name;
        EXPECT_GT(bottom - top, kFace / 2) << name;
        for (const auto &column : quarters)
            for (const int ink : column)
                EXPECT_GT(ink, 300) << name;
    }
}
