/*
 * Checks fetching over HTTP against the local test servers, both through the calls that return a
 * FetchResult and through SYNAPSEDOWNLOAD, which returns only bytes: the body, or the file name
 * when saving. An empty answer there stands for failure, though an empty success body looks the
 * same. The cases cover status, file handling, time-out, size cap and address form, and a failed
 * fetch must leave an existing file as it was.
 */
#include "shop/web_access.h"

#include "support/recording_platform.h"
#include "platform/settings.h"
#include "support/temp_home.h"
#include "support/test_files.h"
#include "shop/test_http_server.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::readAll;
using testing::recorder;
using testing::testHome;
using testing::writeFile;

// One status with the outcome expected from both ways of fetching.
struct StatusCase
{
    int status;
    bool success;
    QByteArray body;
};

TEST(Fetch, TheStatusAloneDecides)
{
    testing::StatusServer server;
    // The server sends a text with 302, 404 and 500 too; the empty bodies here show that it is
    // dropped on failure.
    const StatusCase cases[] = {
        {200, true, "answer 200"}, {204, true, ""}, {302, false, ""}, {404, false, ""}, {500, false, ""},
    };
    for (const StatusCase &c : cases) {
        const QString url = server.url(QStringLiteral("/status/%1").arg(c.status));
        const FetchResult result = httpGet(url);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.ok(), c.success) << c.status;
        EXPECT_EQ(result.body, c.body) << c.status;
        EXPECT_EQ(result.error.isEmpty(), c.success) << c.status;
        EXPECT_EQ(SYNAPSEDOWNLOAD(url, false, QString()), c.body) << c.status;
    }
    // The 302 was not followed: one request each, plus the repeats through SYNAPSEDOWNLOAD.
    EXPECT_EQ(server.requests, 10);
}

TEST(Fetch, ToAFileReplacesItOnlyOnSuccess)
{
    testing::StatusServer server;
    const QString target = testHome() + QStringLiteral("answer.bin");

    // Old content makes an unwanted write visible, which a missing file would not.
    writeFile(target, "earlier");
    for (int status : {302, 404, 500}) {
        EXPECT_TRUE(SYNAPSEDOWNLOAD(server.url(QStringLiteral("/status/%1").arg(status)), true, target).isEmpty());
        EXPECT_EQ(readAll(target), QByteArray("earlier")) << status;
    }
    EXPECT_EQ(SYNAPSEDOWNLOAD(server.url(QStringLiteral("/status/200")), true, target), target.toUtf8());
    EXPECT_EQ(readAll(target), QByteArray("answer 200"));
    // An empty success body gives an empty file and still names it.
    EXPECT_EQ(SYNAPSEDOWNLOAD(server.url(QStringLiteral("/status/204")), true, target), target.toUtf8());
    EXPECT_EQ(readAll(target), QByteArray());

    // Nothing is created by a failure either.
    const QString fresh = testHome() + QStringLiteral("fresh.bin");
    EXPECT_TRUE(SYNAPSEDOWNLOAD(server.url(QStringLiteral("/status/404")), true, fresh).isEmpty());
    EXPECT_FALSE(QFile::exists(fresh));
}

TEST(Fetch, AFileThatCannotBeWrittenIsAFailureWithItsReason)
{
    testing::StatusServer server;
    // The server answers 200, so the missing folder is the only cause of failure, and the error
    // has to name the path.
    const FetchResult result =
        httpGetToFile(server.url(QStringLiteral("/status/200")), testHome() + QStringLiteral("no/such/folder/x"));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("no/such/folder")));
}

TEST(Fetch, ARefusedConnectionIsAFailure)
{
    const QString target = testHome() + QStringLiteral("refused.bin");
    writeFile(target, "earlier");
    const FetchResult result = httpGet(testing::refusedUrl());
    // Status 0 means that no HTTP answer arrived at all.
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(SYNAPSEDOWNLOAD(testing::refusedUrl(), true, target).isEmpty());
    EXPECT_EQ(readAll(target), QByteArray("earlier"));
}

TEST(Fetch, AServerThatNeverAnswersIsGivenUpAfterTheTimeOutOfTheSetting)
{
    // The setting is in seconds and takes fractions, so 0.3 becomes 300 ms.
    programSettings()->setValue(QLatin1String(kFetchTimeoutKey), 0.3);
    EXPECT_EQ(fetchTimeoutMs(), 300);
    testing::SilentServer server;
    QElapsedTimer clock;
    clock.start();
    const FetchResult result = httpGet(server.url());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.error.contains(QStringLiteral("did not answer"))) << result.error.toStdString();
    // Generous bound for a loaded machine: far below the 15 s default.
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(Fetch, TheTimeOutBoundsTheWholeFetchNotTheGapBetweenBytes)
{
    programSettings()->setValue(QLatin1String(kFetchTimeoutKey), 0.5);
    // The gap of 50 ms is a tenth of the time-out, so a limit that restarted with every byte would
    // never fire.
    testing::TrickleServer server(1, 50); // a byte every 50 ms, for ever
    const QString target = testHome() + QStringLiteral("slow.gif");
    writeFile(target, "earlier");
    QElapsedTimer clock;
    clock.start();
    const FetchResult result = httpGetToFile(server.url(), target);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("did not answer"))) << result.error.toStdString();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(readAll(target), QByteArray("earlier"));
}

TEST(Fetch, AnAnswerLargerThanTheCapIsGivenUpAndNotKept)
{
    testing::StatusServer server;
    // Exactly the cap is still accepted; the case below with one byte more is not.
    const FetchResult whole = httpGet(server.url(QStringLiteral("/bytes/%1").arg(kMaxFetchBytes)));
    EXPECT_TRUE(whole.ok()) << whole.error.toStdString();
    EXPECT_EQ(whole.body.size(), kMaxFetchBytes);

    // Told by its length, or found out on the way when no length is given.
    testing::TrickleServer endless(64 * 1024, 1);
    for (const QString &url : {server.url(QStringLiteral("/bytes/%1").arg(kMaxFetchBytes + 1)), endless.url()}) {
        const FetchResult result = httpGet(url);
        EXPECT_FALSE(result.ok()) << url.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_TRUE(result.error.contains(QStringLiteral("more than"))) << result.error.toStdString();
    }
}

TEST(Fetch, TimeOutSettingFallsBackTo15Seconds)
{
    // Needs a settings store without this key, although tests above write it.
    EXPECT_EQ(fetchTimeoutMs(), 15000);
    // Zero and negative numbers count as unusable, just like text that is not a number.
    for (const char *bad : {"", "abc", "-1", "0"}) {
        programSettings()->setValue(QLatin1String(kFetchTimeoutKey), QString::fromLatin1(bad));
        EXPECT_EQ(fetchTimeoutMs(), 15000) << bad;
    }
}

TEST(Fetch, AnAddressThatIsNotAbsoluteIsRefusedWithoutARequest)
{
    // The first address has no scheme or host, the second a scheme but no host.
    EXPECT_FALSE(httpGet(QStringLiteral("/status/200")).ok());
    EXPECT_FALSE(httpGet(QStringLiteral("http://")).ok());
    // No busy state was recorded, so both were turned down before a fetch began.
    EXPECT_TRUE(recorder().busyChanges.isEmpty());
}

} // namespace
} // namespace koruvan
