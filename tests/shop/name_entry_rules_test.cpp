/*
 * Checks the labels of the name entry, and whether it has a second line, for each size index
 * against a table in index order.
 */
#include "shop/name_entry_rules.h"

#include "canvas/seal_sizes.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

TEST(NameEntryLines, LabelsForEverySize)
{
    const struct
    {
        const char *first;
        const char *second; // nullptr: one line
    } expected[kSizeCount] = {
        {"姓または名", nullptr},
        {"姓または名", nullptr},
        {"姓または名", nullptr}, // round 10-12
        {"姓", "名"},
        {"姓", "名"},
        {"姓", "名"},
        {"姓", "名"}, // round 13.5-18
        {"姓", nullptr},
        {"姓", nullptr},
        {"姓", nullptr}, // square 9-12
        {"姓", "名"},
        {"姓", "名"},
        {"姓", "名"}, // square 13.5-18
        {"会社名", nullptr},
        {"会社名", nullptr}, // square 21, 24
    };
    for (int i = 0; i < kSizeCount; ++i) {
        const NameEntryLines lines = nameEntryLines(i);
        EXPECT_EQ(lines.firstLabel, QString::fromUtf8(expected[i].first)) << i;
        // The table's nullptr stands for a single line, so this comparison needs no column of its
        // own.
        EXPECT_EQ(lines.secondLine, expected[i].second != nullptr) << i;
        // The second label stays 名 even at sizes that have no second line, so secondLine decides
        // whether it applies.
        EXPECT_EQ(lines.secondLabel, QStringLiteral("名")) << i;
    }
}

} // namespace
} // namespace koruvan
