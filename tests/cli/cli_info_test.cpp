/*
 * Runs the command-line program as a child process and checks its exit status and what it prints
 * on each stream. The designs it is to accept are built here with the canvas library: the planes
 * are laid out, strokes are set, and the image in BMP1 is saved as a PNG under testHome() for the
 * child to read. Other inputs are made to be refused, such as a foreign picture, a folder, a FIFO
 * and a name that is not UTF-8.
 */
#include "canvas/design_files.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_sizes.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace koruvan;
using koruvan::testing::testHome;

namespace {

struct CliRun
{
    int status;
    QString out, err;
};

// The two streams stay apart, so a test can ask for an empty standard output next to a message on
// standard error.
CliRun cli(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KORUVAN_CLI), args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

TEST(CliInfo, DescribesEverySize)
{
    for (int index = 0; index < kSizeCount; ++index) {
        SealCanvas canvas;
        layOutSeal(canvas, index);
        canvas.BMP1CLEAR();
        // Sets x 50 to 79 on row 60, the 30 pixels of the expected "strokes" line.
        for (int i = 0; i < 30; ++i)
            canvas.planes.BMPARY1[50 + i][60] = true;
        // The file is saved from BMP1, so strokes set in the plane have to be drawn into it first.
        canvas.ARYTOIMG(canvas.BMP1);
        const QString path = testHome() + QStringLiteral("d%1.png").arg(index);
        ASSERT_TRUE(writeImageFile(canvas.BMP1, path, "PNG"));

        // Counted from the planes in memory, so the expected numbers follow each size's own
        // layout.
        long frame = 0, face = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                frame += canvas.planes.BMPARYWAKU[x][y];
                face += canvas.planes.BMPARYINZAI[x][y];
            }
        const int side = canvas.width();
        // Round and square designs of one side share a file size: the index is the round one.
        const std::map<int, int> sharedSides = {{8, 1}, {9, 2}, {10, 3}, {11, 4}, {12, 6}};
        // For index 9 the program has to answer 2, while the shape expected below still comes from
        // index 9 itself.
        const int expectedIndex = sharedSides.count(index) ? sharedSides.at(index) : index;
        const CliRun run = cli({"info", path});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        // QString::arg fills every occurrence of the lowest marker left, so side goes into both
        // width and height, and the other values must follow in marker order.
        EXPECT_EQ(run.out, QStringLiteral("width: %1\nheight: %1\nsize-index: %2\nshape: %3\nframed: yes\n"
                                          "strokes: 30\nframe: %4\nface: %5\n")
                               .arg(side)
                               .arg(expectedIndex)
                               .arg(isSquareIndex(index) ? "square" : "round")
                               .arg(frame)
                               .arg(face))
            << index;
    }
}

TEST(CliInfo, ForeignPictureExitsWithStatusTwo)
{
    QImage picture(300, 250, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(testHome() + "photo.png"));
    const CliRun foreign = cli({"info", testHome() + "photo.png"});
    EXPECT_EQ(foreign.status, 2);
    EXPECT_TRUE(foreign.out.isEmpty());
    EXPECT_TRUE(foreign.err.contains(QString::fromUtf8("当アプリのファイルではありません")));

    EXPECT_EQ(cli({"info", testHome() + "nothing.png"}).status, 2);
    EXPECT_EQ(cli({"info"}).status, 2);
}

TEST(CliPreview, WritesTheImpressionOfADesign)
{
    SealCanvas canvas;
    layOutSeal(canvas, 1); // framed 10.5 mm round
    for (int y = 60; y < 190; ++y)
        for (int x = 100; x < 106; ++x)
            canvas.planes.BMPARY1[x][y] = true; // a 6-pixel stroke prints 3 pixels wide
    canvas.ARYTOIMG(canvas.BMP1);
    ASSERT_TRUE(writeImageFile(canvas.BMP1, testHome() + "seal.png", "PNG"));

    const CliRun run = cli({"preview", testHome() + "seal.png", "-o", testHome() + "out.png"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage impression(testHome() + "out.png");
    ASSERT_EQ(impression.size(), QSize(250, 250));
    const auto red = [&](int x, int y) { return impression.pixel(x, y) == qRgb(240, 0, 0); };
    // The stamp takes two pixels from the left of a stroke and one from its right.
    EXPECT_FALSE(red(100, 120));
    // Row 120 lies well inside the bar of rows 60 to 189, so the bar's ends play no part in the
    // width measured here.
    EXPECT_TRUE(red(101, 120) && red(102, 120) && red(103, 120));
    EXPECT_FALSE(red(104, 120));
    EXPECT_FALSE(red(2, 2)) << "off the face is paper";

    EXPECT_EQ(cli({"preview", testHome() + "seal.png"}).status, 2);
    EXPECT_EQ(cli({"preview", testHome() + "none.png", "-o", testHome() + "x.png"}).status, 2);
}

TEST(CliInfo, OddInputsSayWhatTheyAreAndAFullOutputFails)
{
    const QString home = testHome();
    ASSERT_TRUE(QDir(home).mkdir("folder.png"));
    // Opening a FIFO for reading blocks until a writer comes, so a program that opened it would
    // hang until the wait in cli() runs out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home + "pipe.png").constData(), 0600), 0);
    const CliRun folder = cli({"info", home + "folder.png"});
    EXPECT_EQ(folder.status, 2);
    EXPECT_TRUE(folder.err.contains(QString::fromUtf8("フォルダです"))) << folder.err.toStdString();
    const CliRun fifo = cli({"info", home + "pipe.png"}); // returns at once: nothing opens the FIFO
    EXPECT_EQ(fifo.status, 2);
    EXPECT_TRUE(fifo.err.contains(QString::fromUtf8("通常のファイルではありません"))) << fifo.err.toStdString();

    // A name given in bytes that are not UTF-8.
    QProcess raw;
    // QProcess takes its arguments as QString, so the shell makes the name: printf turns the octal
    // escape into the byte 0xFF, which UTF-8 never contains. $0 is the program, and exec puts it
    // in the shell's place, so the exit code read is its own.
    raw.start(QStringLiteral("/bin/sh"), {"-c", "exec \"$0\" info \"$(printf 'bad\\377.png')\"", KORUVAN_CLI});
    ASSERT_TRUE(raw.waitForFinished(30000));
    EXPECT_EQ(raw.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(raw.readAllStandardError()).contains(QString::fromUtf8("UTF-8 ではありません")));

    SealCanvas canvas;
    layOutSeal(canvas, 1);
    ASSERT_TRUE(writeImageFile(canvas.BMP1, home + "seal.png", "PNG"));
    QProcess full;
    // Writes to /dev/full fail as on a full disk. The design itself is a valid one, so the run
    // gets as far as its output.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(KORUVAN_CLI), {"info", home + "seal.png"});
    ASSERT_TRUE(full.waitForFinished(30000));
    EXPECT_NE(full.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(full.readAllStandardError()).contains(QString::fromUtf8("ディスクの空きが足りません")));
}
