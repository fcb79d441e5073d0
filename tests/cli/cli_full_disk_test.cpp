// The command line's writers on a disk that takes no more: each run is a child process whose
// files may not grow past a few hundred bytes (RLIMIT_FSIZE). The program must say so, exit
// with a failure, and leave every old file as it was.
#include "canvas/seal_layout.h"
#include "canvas/design_files.h"
#include "canvas/file_safety.h"
#include "support/shop_server_process.h"
#include "support/temp_home.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace koruvan;
using koruvan::testing::readAll;
using koruvan::testing::testHome;
using koruvan::testing::writeFile;

namespace {

// Going past RLIMIT_FSIZE raises SIGXFSZ, which kills a process by default. A process ended that
// way has no meaningful exit status, so crashed is kept apart from status.
struct LimitedRun
{
    bool crashed;
    int status;
    QString err;
};

LimitedRun runLimited(const QStringList &args, rlim_t limit, const QString &shopHost = QStringLiteral("127.0.0.1:1"))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORUVAN_SHOP_HOST", shopHost);
    process.setProcessEnvironment(env);
    // The modifier runs in the child between fork and exec, so the limit binds the program and not
    // the test process. Soft and hard limit are equal, so an unprivileged child cannot raise it
    // again.
    process.setChildProcessModifier([limit] {
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &bound);
    });
    process.start(QStringLiteral(KORUVAN_CLI), args);
    process.waitForFinished(60000);
    return {process.exitStatus() != QProcess::NormalExit, process.exitCode(),
            QString::fromUtf8(process.readAllStandardError())};
}

// Written by the test process, outside the limit, so the input is complete before the limited run
// starts.
QString designFile()
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 4);
    const QString path = testHome() + "design.png";
    EXPECT_TRUE(writeImageFile(canvas.BMP1, path, "PNG"));
    return path;
}

QString pictureFile()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary QPainter is destroyed at the end of this statement, so painting has ended
    // before the image is saved.
    QPainter(&image).fillRect(100, 100, 200, 60, Qt::black);
    const QString path = testHome() + "mark.png";
    EXPECT_TRUE(image.save(path));
    return path;
}

// Unfinished output is recognised by this name pattern; a failed run may leave none behind.
QStringList temporaries() { return QDir(testHome()).entryList({QStringLiteral("*.koruvan-tmp-*")}, QDir::Files); }

} // namespace

TEST(CliFullDisk, ImportAndOrderPagesKeepTheOldFileAndFail)
{
    const QString out = testHome() + "out.file";
    // The order page is written only with the shop's material choice in it.
    koruvan::testing::ShopServerProcess shop;
    ASSERT_TRUE(shop.running());
    const QStringList runs[] = {
        {"import", pictureFile(), "--size", "15", "-o", out},
        {"order", designFile(), "-o", out},
    };
    for (const QStringList &args : runs) {
        writeFile(out, "the old file");
        const LimitedRun run = runLimited(args, 200, shop.host());
        EXPECT_FALSE(run.crashed) << args.first().toStdString();
        EXPECT_EQ(run.status, 1) << args.first().toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(systemReason(EFBIG))) << run.err.toStdString();
        EXPECT_EQ(readAll(out), QByteArray("the old file")) << args.first().toStdString();
        EXPECT_EQ(temporaries(), QStringList());
    }
}

TEST(CliFullDisk, TheLetteringPictureIsNeverKeptEmpty)
{
    // With a shop that answers, the run gets as far as storing the lettering picture it fetched.
    koruvan::testing::ShopServerProcess shop;
    ASSERT_TRUE(shop.running());
    const QString out = testHome() + "seal.png";
    writeFile(out, "the old seal");
    const QStringList args{"compose", "--surname", QString::fromUtf8("山田"), "--size", "15", "--shop", shop.host(),
                           "-o",      out};
    const LimitedRun run = runLimited(args, 200, shop.host());
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(systemReason(EFBIG))) << run.err.toStdString();
    // The picture could not be kept: it is not there at all, rather than there and empty.
    EXPECT_FALSE(QFile::exists(testHome() + "koruvan.gif"));
    EXPECT_EQ(readAll(out), QByteArray("the old seal"));
    EXPECT_EQ(temporaries(), QStringList());
}
