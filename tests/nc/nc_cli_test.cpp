/*
 * Runs the built command-line program as a child process and compares its output, files and exit
 * code with what the library gives for the same design. writeCrossDesign saves a design picture
 * and leaves the canvas with the planes read back from that picture; generateNcProgram turns the
 * canvas into the expected lines, and runCli or runCommand gets the actual ones. Later tests cover
 * refused options, output that cannot be written, and the carve command, which takes a program
 * made by nc and prints how much of the face it cuts away.
 */
#include "canvas/design_files.h"
#include "nc/nc_program.h"
#include "canvas/seal_layout.h"
#include "support/temp_home.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>

#include <gtest/gtest.h>

using namespace koruvan;
using koruvan::testing::testHome;

namespace {

struct CliRun
{
    // -1 when the process did not end normally. The tests expect 0 for success, 1 for a refused
    // value or a failed write, and 2 for a design or program file that cannot be used.
    int exitCode;
    QByteArray out, err;
};

// The arguments are passed as a list, without a shell, so a value such as "850 M30" arrives as one
// argument.
CliRun runCommand(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(KORUVAN_CLI), args);
    // While it waits, QProcess collects both channels in memory, so a long program on stdout
    // cannot fill the pipe and stall the child.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A framed 10.5 mm round seal with a cross of strokes, saved as a design file.
QString writeCrossDesign(SealCanvas &canvas)
{
    // Two bars, each 130 pixels long (60 to 189) and 6 wide (120 to 125), cross near the middle of
    // the empty seal.
    composeEmptySeal(canvas, 1);
    for (int i = 60; i < 190; ++i)
        for (int k = 0; k < 6; ++k)
            canvas.planes.BMPARY1[i][120 + k] = canvas.planes.BMPARY1[120 + k][i] = true;
    canvas.ARYTOIMG(canvas.BMP1);
    const QString path = testHome() + "cross.png";
    EXPECT_TRUE(writeImageFile(canvas.BMP1, path, "PNG"));
    SealCanvas reread;
    EXPECT_TRUE(readDesignPicture(reread, canvas.BMP1).accepted);
    // The command knows only the picture, so the expected program has to start from the planes a
    // reader recovers from it, not from the planes as drawn above.
    canvas.planes = reread.planes;
    return path;
}

// Only for nc; carve goes through runCommand with its own name as the first argument.
CliRun runCli(const QStringList &args) { return runCommand(QStringList{QStringLiteral("nc")} + args); }

// The last line ends in a line feed too, and the tests compare the result byte for byte.
QByteArray fileText(const QStringList &lines) { return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

} // namespace

TEST(NcCli, WritesTheProgramOfTheDesignAtItsOwnSize)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    EngravingTexts texts;
    texts.diameter = QStringLiteral("10.5");
    // Only the diameter is set here and the command below gets no option, so equal output means
    // that it found 10.5 mm from the design and uses the same defaults for the rest.
    const NcProgram expected = generateNcProgram(canvas, texts);
    ASSERT_TRUE(expected.ok());
    // Four head lines and three tail lines make 7, the length of a program that cuts nothing. More
    // than 7 means the cross really produced traces.
    ASSERT_GT(expected.lines.size(), 7);

    const CliRun stdoutRun = runCli({design});
    EXPECT_EQ(stdoutRun.exitCode, 0) << stdoutRun.err.constData();
    EXPECT_EQ(stdoutRun.out, fileText(expected.lines));

    const QString output = testHome() + "out.nc";
    const CliRun fileRun = runCli({design, "-o", output, "--summary"});
    EXPECT_EQ(fileRun.exitCode, 0);
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileText(expected.lines));
    // With -o the program goes to the file alone, and the summary is written to stderr.
    EXPECT_TRUE(fileRun.out.isEmpty());
    EXPECT_TRUE(fileRun.err.contains("traces: ")) << fileRun.err.constData();
}

TEST(NcCli, OptionsAreTheTextsOfTheBoxes)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    EngravingTexts texts;
    texts.diameter = QStringLiteral("12");
    texts.mainDepth = QStringLiteral("0.5"); // not an item of the box, taken as typed
    texts.spindle = QStringLiteral("1000");
    texts.angle = QStringLiteral("45");
    texts.backAndForth = texts.flip = true;
    const NcProgram expected = generateNcProgram(canvas, texts);
    const CliRun run = runCli({design, "--diameter", "12", "--main-depth", "0.5", "--spindle", "1000", "--angle", "45",
                               "--back-and-forth", "--flip"});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, fileText(expected.lines));
    // Checked apart from the comparison, so that two equal but empty results could not pass: 0.5
    // is the depth given above, 250 the main feed left at its default.
    EXPECT_TRUE(run.out.contains("G01 Z-0.5 F250\n"));
}

TEST(NcCli, RefusesForeignDesignsAndBadNumbers)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    const CliRun bad = runCli({design, "--diameter", "ten"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());

    // A readable PNG that is no design. Exit code 2 tells it apart from a bad option value, which
    // gives 1.
    QImage foreign(300, 250, QImage::Format_RGB32);
    foreign.fill(Qt::white);
    const QString path = testHome() + "foreign.png";
    ASSERT_TRUE(foreign.save(path));
    const CliRun run = runCli({path});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(run.err.isEmpty());
}

TEST(NcCli, RefusedValuesNameTheOptionAndWriteNothing)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    const QString output = testHome() + "out.nc";
    // Pairs of option and value, each tried alone. The two overlong numbers have 13 characters,
    // one more than is accepted, although as numbers they are an ordinary 250 and 0.65.
    const char *const cases[][2] = {{"--spindle", "850 M30"},
                                    {"--main-depth", "-1"},
                                    {"--diameter", "1e308"},
                                    {"--angle", "1e308"},
                                    {"--outline-feed", "0"},
                                    // In range, but longer than the machine's lines allow.
                                    {"--main-feed", "0000000000250"},
                                    {"--main-depth", "0.65000000000"},
                                    {"--bit", "flat:0"},
                                    {"--bit", "flat:0.2;M30"},
                                    {"--bit", "v:180:0.1"},
                                    {"--bit", "v:30:-0.1"},
                                    {"--bit", "drill:1"},
                                    {"--bit", "v:30"},
                                    {"--pass-depth", "0.2"}}; // without a bit
    for (const auto &c : cases) {
        const CliRun run = runCli({design, c[0], c[1], "-o", output});
        EXPECT_EQ(run.exitCode, 1) << c[0];
        // The message has to carry the option followed by a colon, and the value as typed.
        EXPECT_TRUE(run.err.contains(QByteArray(c[0]) + ": ")) << run.err.constData();
        EXPECT_TRUE(run.err.contains(c[1])) << run.err.constData();
        // All cases share one path, so the file must be absent before the loop and stays absent
        // only if no refusal creates it.
        EXPECT_FALSE(QFile::exists(output)) << c[0];
    }
    // Twelve characters still go through, and every line fits the machine's line buffer.
    const CliRun longest = runCli({design, "--main-feed", "000000000250", "--spindle", "000000000850", "-o", output});
    ASSERT_EQ(longest.exitCode, 0) << longest.err.constData();
    QFile program(output);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    // Numbers are copied with their leading zeros, so a feed word alone can take 13 characters
    // here, the F and twelve digits.
    for (const QByteArray &line : program.readAll().split('\n'))
        EXPECT_LE(line.size(), 79) << line.constData();
}

TEST(NcCli, AFailedWriteOfTheOutputIsReported)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    // Started by hand because runCommand captures stdout itself. On Linux /dev/full opens normally
    // and fails on writing with "no space left", so the error shows only if the command checks its
    // writes.
    QProcess full;
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(KORUVAN_CLI), {QStringLiteral("nc"), design});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(full.readAllStandardError()).contains(QString::fromUtf8("ディスクの空きが足りません")));

    // The same failure through -o, where the message has to name the path.
    const CliRun device = runCli({design, "-o", "/dev/full"});
    EXPECT_EQ(device.exitCode, 1);
    EXPECT_TRUE(device.err.contains("/dev/full")) << device.err.constData();
}

// The bit's program, and what it carves: the carve command reads the program back and
// sweeps it with the bit.
TEST(NcCli, BitProgramAndItsCarve)
{
    SealCanvas canvas;
    const QString design = writeCrossDesign(canvas);
    EngravingTexts texts;
    texts.diameter = QStringLiteral("10.5");
    texts.bit = QStringLiteral("v:30:0.1");
    texts.passDepth = QStringLiteral("0.3");
    // Generation fills in the carving plane of the canvas it is given, so it works on a copy and
    // canvas stays as read.
    SealCanvas work = canvas;
    const NcProgram expected = generateNcProgram(work, texts);
    ASSERT_TRUE(expected.ok()) << expected.failure.toStdString();
    const QString program = testHome() + "bit.nc", classic = testHome() + "classic.nc";
    const CliRun nc = runCli({design, "--bit", "v:30:0.1", "--pass-depth", "0.3", "-o", program});
    ASSERT_EQ(nc.exitCode, 0) << nc.err.constData();
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileText(expected.lines));
    ASSERT_EQ(runCli({design, "-o", classic}).exitCode, 0);

    // Anchored at both ends: the three figures, each with one decimal, must be all that carve
    // prints on stdout.
    const QRegularExpression figures(
        QStringLiteral("^face lost: (\\d+\\.\\d) %\nleft: (\\d+\\.\\d) %\ntime: (\\d+\\.\\d) s\n$"));
    const QString picture = testHome() + "carve.png";
    const CliRun carved = runCommand({"carve", design, "--program", program, "--bit", "v:30:0.1", "-o", picture});
    ASSERT_EQ(carved.exitCode, 0) << carved.err.constData();
    const QRegularExpressionMatch bitFigures = figures.match(QString::fromUtf8(carved.out));
    ASSERT_TRUE(bitFigures.hasMatch()) << carved.out.constData();
    // Compared as printed, so this means zero to one decimal, not exactly nothing.
    EXPECT_EQ(bitFigures.captured(1), QStringLiteral("0.0"));
    EXPECT_EQ(QImage(picture).size(), QSize(canvas.width(), canvas.height()));

    // The program made without --bit, swept with the same V bit. Without -o carve only prints the
    // figures.
    const CliRun classicCarve = runCommand({"carve", design, "--program", classic, "--bit", "v:30:0.1"});
    const QRegularExpressionMatch classicFigures = figures.match(QString::fromUtf8(classicCarve.out));
    ASSERT_TRUE(classicFigures.hasMatch()) << classicCarve.out.constData();
    EXPECT_GT(classicFigures.captured(1).toDouble(), 10.0); // the 0.45 mm wide cut takes the strokes' edges

    // A depth per pass the machine cannot use is refused like the other values.
    for (const char *depth : {"0", "0.001", "5.5", "0.2 M3", ""}) {
        // An empty text counts as a given value and is refused too; it does not fall back to a
        // default.
        const QString refused = testHome() + "refused.nc";
        const CliRun run = runCli({design, "--bit", "flat:0.2", "--pass-depth", depth, "-o", refused});
        EXPECT_EQ(run.exitCode, 1) << depth;
        EXPECT_TRUE(run.err.contains("--pass-depth: ")) << run.err.constData();
        EXPECT_FALSE(QFile::exists(refused)) << depth;
    }

    // A bad bit or a missing program: a refusal on stderr, no picture.
    QFile::remove(picture);
    const CliRun badBit = runCommand({"carve", design, "--program", program, "--bit", "flat:9", "-o", picture});
    EXPECT_EQ(badBit.exitCode, 1);
    EXPECT_TRUE(badBit.err.contains("--bit")) << badBit.err.constData();
    const CliRun noProgram =
        runCommand({"carve", design, "--program", testHome() + "none.nc", "--bit", "flat:0.2", "-o", picture});
    EXPECT_EQ(noProgram.exitCode, 2);
    EXPECT_FALSE(QFile::exists(picture));
}

// carve maps the program back as nc made it, also for an unframed design (carved at its
// effective diameter), turned and flipped: the bit's program keeps the face. Read back with
// another mapping, the same program cuts into it.
TEST(NcCli, CarveMapsAnUnframedTurnedFlippedProgramAsNcMadeIt)
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 1);
    // Clearing the frame plane makes the design an unframed one; WAKU_HANBETSU confirms below that
    // it is still read that way from the picture.
    canvas.planes.BMPARYWAKU.fill(0);
    // An L of strokes off the centre, so that a flip or a turn moves it.
    for (int i = 70; i < 170; ++i)
        for (int k = 0; k < 8; ++k)
            canvas.planes.BMPARY1[80 + k][i] = canvas.planes.BMPARY1[i][160 + k] = true;
    canvas.ARYTOIMG(canvas.BMP1);
    const QString design = testHome() + "unframed.png";
    ASSERT_TRUE(writeImageFile(canvas.BMP1, design, "PNG"));
    SealCanvas reread;
    ASSERT_TRUE(readDesignPicture(reread, canvas.BMP1).accepted);
    ASSERT_FALSE(reread.WAKU_HANBETSU());

    const QString program = testHome() + "unframed.nc";
    // Given to nc and to carve alike, since carve has to undo exactly the scaling, turn and flip
    // that nc applied.
    const QStringList mapping{"--diameter", "12", "--angle", "30", "--flip"};
    const CliRun nc = runCli(QStringList{design, "--bit", "flat:0.2", "-o", program} + mapping);
    ASSERT_EQ(nc.exitCode, 0) << nc.err.constData();

    const QRegularExpression faceLost(QStringLiteral("^face lost: (\\d+\\.\\d) %\n"));
    // Carves the same program under the given mapping and returns the percentage of face lost.
    // Without a match the text would be empty and convert to 0, the very value wanted below, hence
    // the check before it.
    auto lostWith = [&](const QStringList &given) {
        const CliRun carved =
            runCommand(QStringList{"carve", design, "--program", program, "--bit", "flat:0.2"} + given);
        EXPECT_EQ(carved.exitCode, 0) << carved.err.constData();
        const QRegularExpressionMatch match = faceLost.match(QString::fromUtf8(carved.out));
        EXPECT_TRUE(match.hasMatch()) << carved.out.constData();
        return match.captured(1).toDouble();
    };
    EXPECT_EQ(lostWith(mapping), 0.0);
    EXPECT_GT(lostWith({"--diameter", "12", "--angle", "30"}), 1.0);
    // 13.5 for 12 stretches the design by 1.125, so a cut made 4 mm from the centre belongs to a
    // point now lying at 4.5 mm.
    EXPECT_GT(lostWith({"--diameter", "13.5", "--angle", "30", "--flip"}), 1.0);
}
