/*
 * Gives the test mains their common setup and the gtest run. A listener puts a new temporary home,
 * the environment variables that point into it and a recording platform in place before each test,
 * and takes the home and the recorder down afterwards. recorder() dereferences that shared state,
 * so it may be called only while a test runs.
 */
#include "support/test_run.h"

#include "support/recording_platform.h"
#include "support/temp_home.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace koruvan::testing {

namespace {
std::unique_ptr<QTemporaryDir> home;
std::unique_ptr<RecordingPlatform> recording;

QString closedShopHost()
{
    // Port 0 lets the system pick a free port. The probe closes it on return, and the static keeps
    // one address for the whole run.
    static const QString host = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }();
    return host;
}

class FreshHome : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/.config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home->path() + "/.local/share").toLocal8Bit());
        // The shop: nobody listens here unless a test starts a server and points at it, so no
        // test depends on a shop server that happens to run on this machine.
        qputenv("KORUVAN_SHOP_HOST", closedShopHost().toLatin1());
        recording = std::make_unique<RecordingPlatform>();
        setPlatform(recording.get());
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        // Detached first, so the installed pointer does not outlive the recorder.
        setPlatform(nullptr);
        recording.reset();
        home.reset();
    }
};
} // namespace

QString testHome() { return QDir::homePath() + QLatin1Char('/'); }
RecordingPlatform &recorder() { return *recording; }

void chooseOffscreenPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runTests(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}

} // namespace koruvan::testing
