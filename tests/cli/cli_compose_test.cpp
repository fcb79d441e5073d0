/*
 * Runs "koruvan-cli compose" as a child process and checks what it prints, which status it returns
 * and which file it writes. The tests cover the shop address built from the options, the refusal
 * of bad option values, lettering from a shop server or from the built-in fonts, and names that
 * cannot be lettered. Each run is a process of its own, so runs share only the environment and the
 * files under testHome(). That is why tests remove or check the output file between runs.
 */
#include "canvas/design_files.h"
#include "cli/cli_environment.h"
#include "support/shop_server_process.h"
#include "shop/shop_texts.h"
#include "support/temp_home.h"
#include "canvas/utf8.h"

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

// Puts the command's name before the arguments and waits up to 60 seconds, long enough for a run
// that asks the shop.
ComposeRun compose(const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(KORUVAN_CLI), QStringList{QStringLiteral("compose")} + args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// Checks the address byte by byte. The surname is percent-encoded as UTF-8, three bytes to a
// character, and a missing given name still leaves an empty "mei=". Both sizes come to 20 per
// millimetre: 15 gives 300 and 21 gives 420. The second run has no --shop, so its expected host is
// taken from KORUVAN_SHOP_HOST, which the child process inherits.
TEST(CliCompose, PrintsTheAddressTheComposerWouldFetch)
{
    const ComposeRun run = compose({utf8("--surname"), utf8("山田"), utf8("--typeface"), utf8("古印"),
                                    utf8("--direction"), utf8("右から左"), utf8("--size"), utf8("15"), utf8("--shop"),
                                    utf8("shop.example:8080"), utf8("--url")});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, utf8("http://shop.example:8080/syotaiimage2.php?sei=%E5%B1%B1%E7%94%B0&mei=&muki=migi"
                            "&syotai=ko&size=300\n"));
    // Codes work as the items do; a square size takes the square address.
    EXPECT_EQ(compose({utf8("--surname"), utf8("A B"), utf8("--typeface"), utf8("g"), utf8("--direction"),
                       utf8("hidari"), utf8("--size"), utf8("角21"), utf8("--url")})
                  .out,
              utf8("http://127.0.0.1:8640/syotaiimagekaku2.php?sei=A+B&mei=&muki=hidari&syotai=g&size=420\n")
                  .replace(utf8("127.0.0.1:8640"), qEnvironmentVariable("KORUVAN_SHOP_HOST")));
}

// Each case has one mistake only. Most carry --url, because without it a missing -o would be a
// second reason to refuse.
TEST(CliCompose, BadValuesAreRefusedWithExitStatus2)
{
    const struct
    {
        QStringList args;
        const char *option; // named in the refusal
    } cases[] = {
        {{utf8("-o"), utf8("x.png")}, "--surname"},
        {{utf8("--surname"), utf8("A"), utf8("--typeface"), utf8("明朝"), utf8("--url")}, "--typeface"},
        {{utf8("--surname"), utf8("A"), utf8("--direction"), utf8("up"), utf8("--url")}, "--direction"},
        {{utf8("--surname"), utf8("A"), utf8("--size"), utf8("11"), utf8("--url")}, "--size"},
        {{utf8("--surname"), utf8("A"), utf8("--size"), utf8("9"), utf8("--url")}, "--size"}, // 9 mm is square only
        {{utf8("--surname"), utf8("A"), utf8("--shop"), utf8("evil.example/x?"), utf8("--url")}, "--shop"},
        {{utf8("--surname"), utf8("A")}, "-o"}, // no output file
        {{utf8("--surname"), utf8("A"), utf8("--colour"), utf8("red"), utf8("-o"), utf8("x.png")}, "--colour"},
    };
    for (const auto &c : cases) {
        const ComposeRun run = compose(c.args);
        EXPECT_EQ(run.status, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(utf8("koruvan-cli compose: "))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(utf8("\n")), 1) << run.err.toStdString();
        // The space before and the colon, space or line break after make the option match as a
        // whole word, so "-o" is not found inside a longer option.
        EXPECT_TRUE(run.err.contains(
            QRegularExpression(utf8(" ") + QRegularExpression::escape(utf8(c.option)) + utf8("[: \n]"))))
            << run.err.toStdString();
    }
}

TEST(CliCompose, WritesTheDesignThroughTheShopOrWithBuiltInLettering)
{
    koruvan::testing::ShopServerProcess server;
    ASSERT_TRUE(server.running());
    const QString out = testHome() + utf8("seal.png");
    // The same arguments serve both runs, so only the server's state differs between them.
    const QStringList name{utf8("--surname"), utf8("山田"),   utf8("--given"), utf8("花子"), utf8("--size"),
                           utf8("15"),        utf8("--shop"), server.host(),   utf8("-o"),   out};
    const ComposeRun fromShop = compose(name);
    EXPECT_EQ(fromShop.status, 0);
    EXPECT_FALSE(fromShop.err.contains(utf8("koruvan-cli:"))) << fromShop.err.toStdString();
    // One request, and to the address for sizes that are not square.
    EXPECT_EQ(server.output().filter(utf8("/syotaiimage2.php?")).size(), 1);
    const QImage design = QImageReader(out).read();
    ASSERT_EQ(design.size(), QSize(340, 340));
    // The written picture must also be accepted as a design when it is read back.
    SealCanvas canvas;
    EXPECT_TRUE(readDesignPicture(canvas, design).accepted);

    // From here on nothing answers at that host.
    ASSERT_TRUE(server.stop());
    // Without this, the size check at the end could pass on the picture from the first run.
    QFile::remove(out);
    const ComposeRun builtIn = compose(name);
    // Falling back to the built-in lettering counts as success; only the notice on stderr tells of
    // it.
    EXPECT_EQ(builtIn.status, 0);
    EXPECT_TRUE(builtIn.err.contains(utf8(shop_texts::kUnreachableBuiltIn))) << builtIn.err.toStdString();
    EXPECT_EQ(QImageReader(out).read().size(), QSize(340, 340));
}

TEST(CliCompose, NamesThatCannotBeLetteredAreRefusedAndNothingIsWritten)
{
    const QString out = testHome() + utf8("seal.png");
    const struct
    {
        // The reason is a part of the message: nothing was entered, no font can draw it, or it is
        // too long. An ideographic space counts as blank, and the last name has 8 + 5 = 13
        // characters, one more than is taken.
        const char *surname, *given, *reason;
    } cases[] = {
        {"   ", "", "入力されていません"},
        {"\u3000", " ", "入力されていません"},
        {"😀", "", "描けるフォントがありません"},
        {"שלום", "مرحبا", "描けるフォントがありません"},
        {"山田山田山田山田", "花子花子花", "長すぎます"},
    };
    for (const auto &c : cases) {
        // The host is the local machine's port 1, where normally nothing listens, so no lettering
        // can come from a shop.
        const ComposeRun run = compose({utf8("--surname"), utf8(c.surname), utf8("--given"), utf8(c.given),
                                        utf8("--shop"), utf8("127.0.0.1:1"), utf8("-o"), out});
        EXPECT_EQ(run.status, 2) << c.surname;
        EXPECT_TRUE(run.err.contains(utf8(c.reason))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.surname;
    }
    // The refusal names what it cannot draw; twelve characters are still a name.
    EXPECT_TRUE(compose({utf8("--surname"), utf8("😀"), utf8("-o"), out}).err.contains(utf8("😀")));
    // Six and six characters make the longest name still taken. This run comes last because it
    // does write the file that the loop needs to be absent.
    EXPECT_EQ(compose({utf8("--surname"), utf8("山田山田山田"), utf8("--given"), utf8("花子花子花子"), utf8("--shop"),
                       utf8("127.0.0.1:1"), utf8("-o"), out})
                  .status,
              0);
}
