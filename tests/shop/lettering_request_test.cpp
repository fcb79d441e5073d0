/*
 * Pins down the web address built for a lettering request and the tables that turn typeface and
 * direction items or codes into indices. The first test passes names and indices through a small
 * helper and compares whole addresses or their endings. The second checks the index, item and code
 * mappings against each other, so an index chosen from a list and a code sent to the shop mean the
 * same thing.
 */
#include "shop/lettering_request.h"

#include "shop/shop_host.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

QString url(const char *surname, const char *given, int typeface, int direction, int sizeIndex)
{
    return letteringUrl({QString::fromUtf8(surname), QString::fromUtf8(given), typeface, direction, sizeIndex});
}

TEST(LetteringAddress, AddressesOfTheWorkedExamples)
{
    qunsetenv(kShopHostVariable);
    // Round 15 mm, surname only, 古印, 右から左.
    EXPECT_EQ(url("山田", "", 2, 1, 4),
              QStringLiteral("http://127.0.0.1:8640/syotaiimage2.php?sei=%E5%B1%B1%E7%94%B0&mei=&muki=migi"
                             "&syotai=ko&size=300"));
    // Square 21 mm.
    EXPECT_EQ(url("KORUVAN", "", 0, 0, 13),
              QStringLiteral("http://127.0.0.1:8640/syotaiimagekaku2.php?sei=KORUVAN&mei=&muki=tate&syotai=t"
                             "&size=420"));
    // A space and Japanese characters; 13.5 mm gives 270, 10.5 mm square 210.
    EXPECT_EQ(url("a b+c", "花子", 5, 2, 3),
              QStringLiteral("http://127.0.0.1:8640/syotaiimage2.php?sei=a+b%2Bc&mei=%E8%8A%B1%E5%AD%90"
                             "&muki=hidari&syotai=g&size=270"));
    EXPECT_TRUE(url("x", "", 4, 0, 8).endsWith(QStringLiteral("&syotai=ka&size=210")));
    // No selection sends empty codes.
    EXPECT_TRUE(url("x", "", -1, -1, 0).endsWith(QStringLiteral("&muki=&syotai=&size=200")));
}

TEST(LetteringAddress, TypefacesAndDirectionsByItemOrCode)
{
    const char *typefaces[][2] = {{"篆書", "t"}, {"印相", "i"},  {"古印", "ko"},
                                  {"隷書", "r"}, {"楷書", "ka"}, {"行書", "g"}};
    for (int i = 0; i < kTypefaceCount; ++i) {
        EXPECT_EQ(typefaceItems().at(i), QString::fromUtf8(typefaces[i][0]));
        EXPECT_EQ(typefaceCode(i), QString::fromUtf8(typefaces[i][1]));
        EXPECT_EQ(typefaceIndexOf(QString::fromUtf8(typefaces[i][0])), i);
        // The lookup takes the Japanese item or the short code and must give the same index for
        // both.
        EXPECT_EQ(typefaceIndexOf(QString::fromUtf8(typefaces[i][1])), i);
    }
    // Unknown text gives -1, the index that the address test above sends as an empty code.
    EXPECT_EQ(typefaceIndexOf(QStringLiteral("x")), -1);
    EXPECT_EQ(directionItems(),
              (QStringList{QStringLiteral("縦"), QStringLiteral("右から左"), QStringLiteral("左から右")}));
    EXPECT_EQ(nameEntryDirectionItems().at(0), QStringLiteral("上から下"));
    for (const char *d : {"縦", "上から下", "tate"})
        EXPECT_EQ(directionIndexOf(QString::fromUtf8(d)), 0) << d;
    EXPECT_EQ(directionIndexOf(QStringLiteral("migi")), 1);
    EXPECT_EQ(directionIndexOf(QStringLiteral("左から右")), 2);
    EXPECT_EQ(directionIndexOf(QStringLiteral("up")), -1);
}

} // namespace
} // namespace koruvan
