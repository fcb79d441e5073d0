/*
 * Checks how query values are coded for a web address: a small safe set of bytes is kept, a space
 * becomes "+", and any other byte becomes "%" with two upper-case hex digits. Kanji are coded byte
 * by byte from UTF-8, so 印 gives three groups.
 */
#include "shop/url_coding.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

TEST(EncodeUrl, CodesEachByteOfAQueryValue)
{
    const struct
    {
        const char *text;
        const char *encoded;
    } cases[] = {
        {"印 A-b_c.d", "%E5%8D%B0+A-b_c.d"},
        {"a+b~c%", "a%2Bb%7Ec%25"},
        {"篆書", "%E7%AF%86%E6%9B%B8"},
        {"", ""},
        {"AZaz09*-.@_", "AZaz09*-.@_"},
        {"/:?&=#\n", "%2F%3A%3F%26%3D%23%0A"},
        {"山田 太郎", "%E5%B1%B1%E7%94%B0+%E5%A4%AA%E9%83%8E"},
    };
    for (const auto &c : cases) {
        // The byte and the text forms must agree on the same UTF-8 input.
        EXPECT_EQ(ENCODEURL(QByteArray(c.text)), QByteArray(c.encoded)) << c.text;
        EXPECT_EQ(ENCODEURL(QString::fromUtf8(c.text)), QString::fromLatin1(c.encoded)) << c.text;
    }
}

TEST(EncodeUrl, EveryByteOutsideTheSafeSetIsAGroupOfTwoUpperCaseDigits)
{
    QByteArray all;
    // The counter is an int because a one-byte counter could never reach 256.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QByteArray encoded = ENCODEURL(all);
    // 26 + 26 + 10 + 5 kept, the space as "+", the other 188 bytes as groups of three.
    EXPECT_EQ(encoded.size(), 67 + 1 + 188 * 3);
    EXPECT_TRUE(encoded.contains("%FF"));
    EXPECT_FALSE(encoded.contains("%ff"));
    EXPECT_FALSE(encoded.contains("~"));
}

} // namespace
} // namespace koruvan
