/*
 * Checks where the shop's host name comes from and which values are accepted for it. Sources are
 * tried from the strongest to the weakest, and an unusable setting or environment value is passed
 * over, while an unusable command line option is an error.
 */
#include "shop/shop_host.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

namespace koruvan {
namespace {

// The environment and the command line override belong to the whole process, so they are cleared
// around each test; otherwise a value would leak into the next one.
class ShopHost : public ::testing::Test
{
protected:
    void SetUp() override { qunsetenv(kShopHostVariable); }
    void TearDown() override
    {
        qunsetenv(kShopHostVariable);
        setShopHostOverride(QString());
    }
};

TEST_F(ShopHost, CommandLineBeforeEnvironmentBeforeSettingBeforeTheLocalServer)
{
    EXPECT_EQ(shopHost(), QStringLiteral("127.0.0.1:8640"));
    // Sources are added from weakest to strongest and the earlier ones stay set, so each check
    // shows one source winning over those below it.
    programSettings()->setValue(QLatin1String(kShopHostKey), QStringLiteral("shop.example:80"));
    EXPECT_EQ(shopHost(), QStringLiteral("shop.example:80"));
    qputenv(kShopHostVariable, "127.0.0.1:9000");
    EXPECT_EQ(shopHost(), QStringLiteral("127.0.0.1:9000"));
    QStringList args{QStringLiteral("compose"), QStringLiteral("--shop"), QStringLiteral("localhost:7000"),
                     QStringLiteral("-o"), QStringLiteral("x.png")};
    QString error;
    // Both the option and its value leave the list, so the command sees only its own arguments.
    ASSERT_TRUE(takeShopHostOption(args, &error));
    EXPECT_EQ(args, (QStringList{QStringLiteral("compose"), QStringLiteral("-o"), QStringLiteral("x.png")}));
    EXPECT_EQ(shopHost(), QStringLiteral("localhost:7000"));
    EXPECT_EQ(shopUrl("https", QStringLiteral("/acart/setcook.cgi")),
              QStringLiteral("https://localhost:7000/acart/setcook.cgi"));
}

TEST_F(ShopHost, AValueThatWouldChangeTheAddressIsPassedOver)
{
    const struct
    {
        const char *host;
        bool valid;
    } cases[] = {
        {"127.0.0.1:8640", true},
        {"shop.example.co.jp", true},
        {"[::1]:8640", true},
        {"localhost", true},
        {"", false},
        {"evil.example/x?y=", false},
        {"a b", false},
        {"user@host", false},
        {"host:0", false},
        {"host:70000", false},
        {"host:", false},
        {"http://host", false},
        {"host#frag", false},
        {"-host", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidShopHost(QString::fromUtf8(c.host)), c.valid) << c.host;

    // With both sources bad the lookup falls through to the local server.
    programSettings()->setValue(QLatin1String(kShopHostKey), QStringLiteral("evil.example/x?y="));
    EXPECT_EQ(shopHost(), QStringLiteral("127.0.0.1:8640"));
    qputenv(kShopHostVariable, "also bad");
    EXPECT_EQ(shopHost(), QStringLiteral("127.0.0.1:8640"));

    QStringList args{QStringLiteral("--shop=bad/host")};
    QString error;
    EXPECT_FALSE(takeShopHostOption(args, &error));
    EXPECT_FALSE(error.isEmpty());
    // The option without a value is refused as well.
    QStringList missing{QStringLiteral("--shop")};
    EXPECT_FALSE(takeShopHostOption(missing, &error));
}

} // namespace
} // namespace koruvan
