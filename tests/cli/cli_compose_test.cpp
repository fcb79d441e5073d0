#include "canvas/design_files.h"
#include "cli/cli_environment.h"
#include "support/shop_server_process.h"
#include "shop/shop_texts.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::cliEnvironment;
using koruvan::testing::testHome;

namespace {

struct ComposeRun
{
    int status;
    QString out, err;
};

ComposeRun compose(const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KORUVAN_CLI), QStringList{QStringLiteral("compose")} + args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString u8(const char *text) { return QString::fromUtf8(text); }

} // namespace

TEST(CliCompose, PrintsTheAddressTheComposerWouldFetch)
{
    const ComposeRun run =
        compose({u8("--surname"), u8("山田"), u8("--typeface"), u8("古印"), u8("--direction"), u8("右から左"),
                 u8("--size"), u8("15"), u8("--shop"), u8("shop.example:8080"), u8("--url")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u8("http://shop.example:8080/syotaiimage2.php?sei=%E5%B1%B1%E7%94%B0&mei=&muki=migi"
                          "&syotai=ko&size=300\n"));
    // Codes work as the items do; a square size takes the square address.
    EXPECT_EQ(compose({u8("--surname"), u8("A B"), u8("--typeface"), u8("g"), u8("--direction"), u8("hidari"),
                       u8("--size"), u8("角21"), u8("--url")})
                  .out,
              u8("http://127.0.0.1:8640/syotaiimagekaku2.php?sei=A+B&mei=&muki=hidari&syotai=g&size=420\n")
                  .replace(u8("127.0.0.1:8640"), qEnvironmentVariable("KORUVAN_SHOP_HOST")));
}

TEST(CliCompose, BadValuesAreRefusedWithExitStatus2)
{
    const struct
    {
        QStringList args;
        const char *option; // named in the refusal
    } cases[] = {
        {{u8("-o"), u8("x.png")}, "--surname"},
        {{u8("--surname"), u8("A"), u8("--typeface"), u8("明朝"), u8("--url")}, "--typeface"},
        {{u8("--surname"), u8("A"), u8("--direction"), u8("up"), u8("--url")}, "--direction"},
        {{u8("--surname"), u8("A"), u8("--size"), u8("11"), u8("--url")}, "--size"},
        {{u8("--surname"), u8("A"), u8("--size"), u8("9"), u8("--url")}, "--size"}, // 9 mm is square only
        {{u8("--surname"), u8("A"), u8("--shop"), u8("evil.example/x?"), u8("--url")}, "--shop"},
        {{u8("--surname"), u8("A")}, "-o"}, // no output file
        {{u8("--surname"), u8("A"), u8("--colour"), u8("red"), u8("-o"), u8("x.png")}, "--colour"},
    };
    for (const auto &c : cases) {
        const ComposeRun run = compose(c.args);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(u8("koruvan-cli compose: "))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(u8("\n")), 1) << run.err.toStdString();
        EXPECT_TRUE(
            run.err.contains(QRegularExpression(u8(" ") + QRegularExpression::escape(u8(c.option)) + u8("[: \n]"))))
            << run.err.toStdString();
    }
}

TEST(CliCompose, WritesTheDesignThroughTheShopOrWithBuiltInLettering)
{
    koruvan::testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString out = testHome() + u8("seal.png");
    const QStringList name{u8("--surname"), u8("山田"),   u8("--given"), u8("花子"), u8("--size"),
                           u8("15"),        u8("--shop"), server.host(), u8("-o"),   out};
    const ComposeRun fromShop = compose(name);
    EXPECT_EQ(fromShop.status, 0);
    EXPECT_FALSE(fromShop.err.contains(u8("koruvan-cli:"))) << fromShop.err.toStdString();
    EXPECT_EQ(server.output().filter(u8("/syotaiimage2.php?")).size(), 1);
    const QImage design = QImageReader(out).read();
    ASSERT_EQ(design.size(), QSize(340, 340));
    SealCanvas canvas;
    EXPECT_TRUE(readDesignPicture(canvas, design).accepted);

    ASSERT_TRUE(server.stop());
    QFile::remove(out);
    const ComposeRun builtIn = compose(name);
    EXPECT_EQ(builtIn.status, 0);
    EXPECT_TRUE(builtIn.err.contains(u8(shop_texts::kUnreachableBuiltIn))) << builtIn.err.toStdString();
    EXPECT_EQ(QImageReader(out).read().size(), QSize(340, 340));
}

TEST(CliCompose, NamesThatCannotBeLetteredAreRefusedAndNothingIsWritten)
{
    const QString out = testHome() + u8("seal.png");
    const struct
    {
        const char *surname, *given, *reason;
    } cases[] = {
        {"   ", "", "入力されていません"},
        {"\u3000", " ", "入力されていません"},
        {"😀", "", "描けるフォントがありません"},
        {"שלום", "مرحبا", "描けるフォントがありません"},
        {"山田山田山田山田", "花子花子花", "長すぎます"},
    };
    for (const auto &c : cases) {
        const ComposeRun run = compose({u8("--surname"), u8(c.surname), u8("--given"), u8(c.given), u8("--shop"),
                                        u8("127.0.0.1:1"), u8("-o"), out});
        EXPECT_EQ(run.status, 2) << c.surname;
        EXPECT_TRUE(run.err.contains(u8(c.reason))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.surname;
    }
    // The refusal names what it cannot draw; twelve characters are still a name.
    EXPECT_TRUE(compose({u8("--surname"), u8("😀"), u8("-o"), out}).err.contains(u8("😀")));
    EXPECT_EQ(compose({u8("--surname"), u8("山田山田山田"), u8("--given"), u8("花子花子花子"), u8("--shop"),
                       u8("127.0.0.1:1"), u8("-o"), out})
                  .status,
              0);
}
