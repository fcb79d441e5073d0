/*
 * Compares generated engraving programs, mostly line for line, with the G-code expected for small
 * designs given as pixel rectangles. generate builds the canvas and runs generateNcProgram; body,
 * mainPass and outlinePass then pick out parts of the result, in which the main pass comes before
 * the outline pass. On the framed 250-pixel designs with texts105 a pixel is 0.05 mm, so at angle
 * 0 without a flip column c gives X = (124.5 - c) × 0.05 and row r gives Y = (124.5 - r) × 0.05.
 * Further tests cover the coordinate mapping, the refusal of bad texts and the saving of the
 * files.
 */
#include "nc/carving_passes.h"
#include "nc/machine_transform.h"
#include "nc/nc_program.h"
#include "nc/nc_test_support.h"
#include "canvas/numbers.h"
#include "support/temp_home.h"
#include "support/test_files.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace koruvan;
using namespace koruvan::nctest;
using koruvan::testing::readAll;
using koruvan::testing::testHome;
using koruvan::testing::writeFile;

namespace {

// Lines of the main pass: the body up to the first outline trace.
QStringList mainPass(const QStringList &body)
{
    // Without an outline trace the whole body counts as main pass.
    const qsizetype outline = body.indexOf(QStringLiteral("(3rinkaku-1)"));
    return outline < 0 ? body : body.mid(0, outline);
}

// The rest of what mainPass returns: from the first outline marker to the end, or nothing if there
// is no marker. Together the two give the body exactly once.
QStringList outlinePass(const QStringList &body)
{
    const qsizetype outline = body.indexOf(QStringLiteral("(3rinkaku-1)"));
    return outline < 0 ? QStringList() : body.mid(outline);
}

// A rectangle is first column, last column, first row, last row, with both ends included: {60, 63,
// 100, 102} is 4 by 3 pixels. side is both the width and the height of the canvas.
NcProgram generate(std::initializer_list<Pixels> pixels, const EngravingTexts &texts = texts105(), bool framed = true,
                   int side = 250)
{
    auto canvas = designCutting(pixels, framed, side);
    return generateNcProgram(*canvas, texts);
}

} // namespace

TEST(MachineTransform, PixelToMachineCoordinates)
{
    struct Case
    {
        double angle;
        bool flip;
        const char *x, *y;
    };
    // Unturned, pixel (60, 40) is (124.5 - 60) × 0.05 = 3.225 and (124.5 - 40) × 0.05 = 4.225;
    // growing columns and rows run towards negative X and Y. The flip negates X. A turn by 90
    // gives (-y, x), and one by -45 gives (3.225 + 4.225) × 0.7071 = 5.268 and (4.225 - 3.225) ×
    // 0.7071 = 0.707.
    const Case cases[] = {
        {0, false, "3.225", "4.225"},
        {0, true, "-3.225", "4.225"},
        {90, false, "-4.225", "3.225"},
        {-45, false, "5.268", "0.707"},
    };
    for (const Case &c : cases) {
        const MachineTransform t(250, 250, 10.5, c.angle, c.flip);
        const CoordinateTexts texts = coordinateTexts(t.pixel(60, 40));
        EXPECT_EQ(texts.x, QString::fromLatin1(c.x)) << c.angle << " flip " << c.flip;
        EXPECT_EQ(texts.y, QString::fromLatin1(c.y)) << c.angle << " flip " << c.flip;
    }
}

TEST(MachineTransform, CoordinateTexts)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // Three decimals at most and one at least, with ties going to the even digit: 0.0005 becomes
    // 0.0 but 0.0015 becomes 0.002. A value that rounds to zero loses its minus sign, as -0.0004
    // does.
    const Case cases[] = {{2, "2.0"},       {-1.5, "-1.5"}, {0, "0.0"},      {-0.0004, "0.0"}, {3.225, "3.225"},
                          {-0.05, "-0.05"}, {12, "12.0"},   {0.0005, "0.0"}, {0.0015, "0.002"}};
    for (const Case &c : cases)
        EXPECT_EQ(coordinateTexts({c.value, c.value}).x, QString::fromLatin1(c.text)) << c.value;
}

TEST(MachineTransform, UnframedDesignIsScaledToTheAreaInsideAFrame)
{
    // 10.5 × 210 / 190 = 11.605. Spread over the 210 pixels that measure 10.5 mm in a framed
    // design, this gives the 0.05526 mm per pixel used below.
    EXPECT_EQ(formatReal(unframedDiameter(10.5, 250)), QStringLiteral("11.6052631578947"));

    // An isolated pixel at column 60, row 40 of an unframed 250 design: 0.0552631578947 mm
    // per pixel, so (-64.5, -84.5) pixels from the centre become X3.564 Y4.67.
    const QStringList outline = outlinePass(body(generate({{60, 60, 40, 40}}, texts105(), false)));
    // The marker is entry 0, the rapid to the pixel entry 1.
    ASSERT_GE(outline.size(), 2);
    EXPECT_EQ(outline[1], QStringLiteral("G00 X3.564 Y4.67"));
}

TEST(CarvingPlane, FramedKeepsStrokesAndFrameUnframedCutsStrokes)
{
    // Pixels at columns 50..53 of row 30: face only, face + stroke, face + frame, nothing.
    for (const bool framed : {true, false}) {
        SealCanvas canvas;
        SealPlanes &p = canvas.planes;
        // This pixel is all that differs between the two rounds. Column 52 below has a frame mark
        // in both, so a single frame pixel elsewhere does not make the design a framed one.
        p.BMPARYWAKU[125][25] = framed;
        p.BMPARYINZAI[50][30] = p.BMPARYINZAI[51][30] = p.BMPARYINZAI[52][30] = true;
        // Column 52 gets the stroke mark as well as face and frame. It stays uncut in both rounds,
        // so a frame pixel is kept even where an unframed design would cut the stroke.
        p.BMPARY1[51][30] = p.BMPARY1[52][30] = p.BMPARY1[53][30] = true;
        p.BMPARYWAKU[52][30] = true;
        // Starting from a plane full of cut marks shows that TYOKOKUDATA clears the pixels it does
        // not want cut, and does not merely set the others.
        p.BMPARYHORI.fill(1);
        TYOKOKUDATA(canvas);
        EXPECT_EQ(p.BMPARYHORI[50][30], framed);
        EXPECT_EQ(p.BMPARYHORI[51][30], !framed);
        EXPECT_FALSE(p.BMPARYHORI[52][30]);
        EXPECT_FALSE(p.BMPARYHORI[53][30]);
        EXPECT_FALSE(p.BMPARYHORI[125][25]);
    }
}

TEST(NcProgram, NothingToCutGivesHeadAndTail)
{
    for (const bool framed : {true, false}) {
        const NcProgram program = generate({}, texts105(), framed);
        ASSERT_TRUE(program.ok());
        // An empty design is a success, and a pass without pixels leaves no marker, plunge or lift
        // behind.
        EXPECT_EQ(program.lines, kHead + kTail);
    }
}

TEST(NcProgram, WholeFileForAFourByThreeBlock)
{
    // The depths differ, so the main pass takes only the inner pixels, columns 61 and 62 of row
    // 101: X3.175 and X3.125 at Y1.175. The outline pass then goes round the corners, columns 60
    // and 63 (X3.225, X3.075) and rows 100 and 102 (Y1.225, Y1.125), and closes at its start.
    const NcProgram program = generate({{60, 63, 100, 102}});
    ASSERT_TRUE(program.ok()) << program.failure.toStdString();
    EXPECT_EQ(program.lines, lines("S850\nF400\nG0 Z1\nM3\n"
                                   "(1honbori-1)\nG00 X3.175 Y1.175\nG01 Z-0.65 F250\n"
                                   "G01 X3.175 Y1.175\nG01 X3.125 Y1.175\nG01 X3.175 Y1.175\nG00 Z1.0 F1000\n"
                                   "(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                                   "G01 X3.225 Y1.225\nG01 X3.075 Y1.225\nG01 X3.075 Y1.125\nG01 X3.225 Y1.125\n"
                                   "G01 X3.225 Y1.225\nG00 Z1.0 F1000\n"
                                   "G0 Z1\nG0 X0Y0\nM5"));
}

TEST(NcProgram, HeadCarriesTheChosenSpindleAndFeed)
{
    EngravingTexts texts = texts105();
    texts.spindle = QStringLiteral("1000");
    texts.returnFeed = QStringLiteral("50");
    const NcProgram program = generate({}, texts);
    // The F word of the head comes from returnFeed; the feeds of the two passes appear only in
    // their plunge lines.
    EXPECT_EQ(program.lines.mid(0, 2), QStringList({"S1000", "F50"}));
}

TEST(NcProgram, MainTraceStartsWithMarkerRapidAndPlunge)
{
    EngravingTexts texts = texts105();
    // The same text as the main depth lets the main pass take the edge pixels as well, so its
    // trace starts at the corner (60, 40). With different depths it would start one pixel further
    // in.
    texts.outlineDepth = QStringLiteral("0.65");
    const QStringList main = mainPass(body(generate({{60, 64, 40, 44}}, texts)));
    EXPECT_EQ(main.mid(0, 3), lines("(1honbori-1)\nG00 X3.225 Y4.225\nG01 Z-0.65 F250"));
}

TEST(OutlinePass, BarAndBlock)
{
    // The bar runs to column 64 and jumps back over its cut pixels to the start pixel,
    // which the trace left uncut; the block's centre pixel is not an edge pixel.
    EXPECT_EQ(body(generate({{60, 64, 100, 100}})),
              lines("(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                    "G01 X3.225 Y1.225\nG01 X3.025 Y1.225\nG01 X3.225 Y1.225\nG00 Z1.0 F1000"));
    // The centre pixel of the 3 by 3 block goes to the main pass, so only the outline part is
    // compared. Straight stretches give one line at their end: column 62 is X3.125, row 102 is
    // Y1.125.
    EXPECT_EQ(outlinePass(body(generate({{60, 62, 100, 102}}))),
              lines("(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                    "G01 X3.225 Y1.225\nG01 X3.125 Y1.225\nG01 X3.125 Y1.125\nG01 X3.225 Y1.125\n"
                    "G01 X3.225 Y1.225\nG00 Z1.0 F1000"));
}

TEST(OutlinePass, BackAndForthReturnsThroughTheVerticesBackwards)
{
    EngravingTexts texts = texts105();
    texts.backAndForth = true;
    // The way back follows the first trace without a lift. It starts at the last corner before the
    // closing point and runs through the recorded points in reverse, so the start is written
    // twice. Only its first line names the return feed of 400, since an F word stays in force
    // until the next one.
    EXPECT_EQ(outlinePass(body(generate({{60, 62, 100, 102}}, texts))),
              lines("(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                    "G01 X3.225 Y1.225\nG01 X3.125 Y1.225\nG01 X3.125 Y1.125\nG01 X3.225 Y1.125\n"
                    "G01 X3.225 Y1.225\n"
                    "(4rinkaku-2)\nG01 X3.225 Y1.125 F400\nG01 X3.125 Y1.125\nG01 X3.125 Y1.225\n"
                    "G01 X3.225 Y1.225\nG01 X3.225 Y1.225\nG00 Z1.0 F1000"));
}

TEST(OutlinePass, IsolatedPixelsFirstAndLaterInThePass)
{
    // The first trace of a pass has made no move and writes no cut line.
    EXPECT_EQ(body(generate({{60, 60, 100, 100}})),
              lines("(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\nG00 Z1.0 F1000"));

    // After a trace that moved, an isolated pixel writes its start point, and repeats it
    // on the way back.
    const char *bar = "(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                      "G01 X3.225 Y1.225\nG01 X3.025 Y1.225\nG01 X3.225 Y1.225\n";
    // The bar's recorded points are columns 60, 64 and 60 again; backwards from the one before the
    // last this gives X3.025 and then X3.225 twice.
    const char *barBack = "(4rinkaku-2)\nG01 X3.025 Y1.225 F400\nG01 X3.225 Y1.225\nG01 X3.225 Y1.225\n";
    // Begins with the lift that ends the bar's trace, so that the bar's way back can be put in
    // before it. Column 70 is (124.5 - 70) × 0.05 = 2.725.
    const char *isolated = "G00 Z1.0 F1000\n(3rinkaku-1)\nG00 X2.725 Y1.225\nG01 Z-0.25 F150\nG01 X2.725 Y1.225\n";
    const char *isolatedBack = "(4rinkaku-2)\nG01 X2.725 Y1.225 F400\n";
    for (const bool backAndForth : {false, true}) {
        EngravingTexts texts = texts105();
        texts.backAndForth = backAndForth;
        // Each way back belongs directly behind its own trace, before the lift; the closing lift
        // is the isolated pixel's.
        const QString expected = QString::fromLatin1(bar) + (backAndForth ? barBack : "") + isolated +
                                 (backAndForth ? isolatedBack : "") + "G00 Z1.0 F1000";
        EXPECT_EQ(body(generate({{60, 64, 100, 100}, {70, 70, 100, 100}}, texts)), expected.split(QLatin1Char('\n')))
            << backAndForth;
    }
}

// The isolated pixel (30, 20) lies at X4.725 Y5.225. If the record of moves survived from the main
// pass, its plunge would be followed by G01 X4.725 Y5.225, as happens for an isolated pixel later
// in a pass.
TEST(OutlinePass, MovesOfTheMainPassDoNotCountForTheOutlinePass)
{
    // The main pass moves inside the block; the outline pass then starts with the isolated
    // pixel in the first tile, which is still its own first trace and writes no cut line.
    EXPECT_EQ(body(generate({{30, 30, 20, 20}, {60, 63, 100, 102}})),
              lines("(1honbori-1)\nG00 X3.175 Y1.175\nG01 Z-0.65 F250\n"
                    "G01 X3.175 Y1.175\nG01 X3.125 Y1.175\nG01 X3.175 Y1.175\nG00 Z1.0 F1000\n"
                    "(3rinkaku-1)\nG00 X4.725 Y5.225\nG01 Z-0.25 F150\nG00 Z1.0 F1000\n"
                    "(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                    "G01 X3.225 Y1.225\nG01 X3.075 Y1.225\nG01 X3.075 Y1.125\nG01 X3.225 Y1.125\n"
                    "G01 X3.225 Y1.225\nG00 Z1.0 F1000"));
}

TEST(CarvingPasses, TilesAreVisitedInSerpentineOrder)
{
    // Tile row 1 is scanned right to left: the pixel in tile (4,1) starts the first trace
    // although the one in tile (0,1) lies higher.
    const QStringList outline = outlinePass(body(generate({{40, 40, 60, 60}, {210, 210, 90, 90}})));
    // "G00 X" picks the rapid to each trace and leaves out the lifts, which begin with "G00 Z".
    // Pixel (210, 90) is X-4.275 Y1.725 and (40, 60) is X4.225 Y3.225.
    const QStringList rapids = outline.filter(QStringLiteral("G00 X"));
    EXPECT_EQ(rapids, QStringList({"G00 X-4.275 Y1.725", "G00 X4.225 Y3.225"}));
    // The second trace starts after the first has lifted.
    EXPECT_EQ(outline.indexOf(QStringLiteral("G00 X4.225 Y3.225")) - 1,
              outline.indexOf(QStringLiteral("(3rinkaku-1)"), 1));
    // The line before the second marker is the lift, so the rapid to the next trace does not drag
    // the bit through the material.
    EXPECT_EQ(outline[outline.indexOf(QStringLiteral("(3rinkaku-1)"), 1) - 1], QStringLiteral("G00 Z1.0 F1000"));
}

TEST(CarvingPasses, TileBoundsOnA250Canvas)
{
    // Tiles span rows and columns Round(50 q) + 1 .. Round(50 (q + 1)): row 50 closes tile
    // row 0 and row 51 opens tile row 1; column 50 closes tile column 0, so (51, 60) lies in
    // tile (1,1) and is reached before (50, 55) in tile (0,1).
    const QStringList outline =
        outlinePass(body(generate({{40, 40, 50, 50}, {210, 210, 51, 51}, {51, 51, 60, 60}, {50, 50, 55, 55}})));
    // In order: (40, 50) in tile row 0, then tile row 1 from right to left with (210, 51), (51,
    // 60) and (50, 55). If column 50 opened tile column 1 instead of closing column 0, the last
    // two would share a tile and the higher one, at Y3.475, would come first.
    EXPECT_EQ(outline.filter(QStringLiteral("G00 X")),
              QStringList({"G00 X4.225 Y3.725", "G00 X-4.275 Y3.675", "G00 X3.675 Y3.225", "G00 X3.725 Y3.475"}));
}

// On this canvas a pixel is 10.5 / 211 = 0.04976 mm, so 5 pixels from the centre give 0.249 and 25
// give 1.244. A coordinate of zero is a real position and must not be taken for "no point yet".
// The horizontal run returns to its start, while the vertical one ends where it stops.
TEST(CarvingPasses, RunEndingOnTheCentreOfAnOddCanvasIsWritten)
{
    // 251 x 251: column 125 and row 125 lie at 0.0 mm before rotation.
    EXPECT_EQ(body(generate({{120, 125, 100, 100}}, texts105(), true, 251)),
              lines("(3rinkaku-1)\nG00 X0.249 Y1.244\nG01 Z-0.25 F150\n"
                    "G01 X0.249 Y1.244\nG01 X0.0 Y1.244\nG01 X0.249 Y1.244\nG00 Z1.0 F1000"));
    EXPECT_EQ(body(generate({{100, 100, 120, 125}}, texts105(), true, 251)),
              lines("(3rinkaku-1)\nG00 X1.244 Y0.249\nG01 Z-0.25 F150\n"
                    "G01 X1.244 Y0.249\nG01 X1.244 Y0.0\nG00 Z1.0 F1000"));
}

TEST(MainPass, BlockWithEqualAndWithDifferentDepths)
{
    EngravingTexts equal = texts105();
    equal.outlineDepth = QStringLiteral("0.65");
    // Row 100 begins with a step to column 61 and back, then runs to column 63. The sweep goes
    // down one row and back to column 60, then down again and out to column 63, all in one plunge.
    EXPECT_EQ(mainPass(body(generate({{60, 63, 100, 102}}, equal))),
              lines("(1honbori-1)\nG00 X3.225 Y1.225\nG01 Z-0.65 F250\n"
                    "G01 X3.225 Y1.225\nG01 X3.175 Y1.225\nG01 X3.225 Y1.225\nG01 X3.075 Y1.225\n"
                    "G01 X3.075 Y1.175\nG01 X3.225 Y1.175\nG01 X3.225 Y1.125\nG01 X3.075 Y1.125\n"
                    "G00 Z1.0 F1000"));
    // With equal depths the outline pass still cuts the edge ring afterwards.
    EXPECT_EQ(outlinePass(body(generate({{60, 63, 100, 102}}, equal))).size(), 9);

    // With the outline depth of texts105 the edge pixels are left to the outline pass, and only
    // columns 61 and 62 of row 101 remain.
    EXPECT_EQ(mainPass(body(generate({{60, 63, 100, 102}}))),
              lines("(1honbori-1)\nG00 X3.175 Y1.175\nG01 Z-0.65 F250\n"
                    "G01 X3.175 Y1.175\nG01 X3.125 Y1.175\nG01 X3.175 Y1.175\nG00 Z1.0 F1000"));
}

TEST(MainPass, DepthsAreComparedAsTexts)
{
    // "0.650" is the same depth as "0.65" but another text: the main pass leaves the edges.
    EngravingTexts texts = texts105();
    texts.outlineDepth = QStringLiteral("0.650");
    // Marker, rapid, plunge, three cut lines and a lift make 7, the short trace over the two inner
    // pixels. If the depths were compared as numbers, the trace over the whole block would come
    // out with 12 lines.
    EXPECT_EQ(mainPass(body(generate({{60, 63, 100, 102}}, texts))).size(), 7);
}

TEST(MainPass, OnlyEdgePixelsGiveAnEmptyMainPass)
{
    // One rectangle is two rows high and the other one column wide, so each of their pixels
    // borders on one that is not cut and belongs to the outline.
    const QStringList all = body(generate({{60, 90, 100, 101}, {40, 40, 40, 80}}));
    EXPECT_FALSE(all.contains(QStringLiteral("(1honbori-1)")));
    EXPECT_EQ(all.first(), QStringLiteral("(3rinkaku-1)"));
}

TEST(MainPass, BackAndForthBar)
{
    EngravingTexts texts = texts105();
    texts.outlineDepth = QStringLiteral("0.65");
    texts.backAndForth = true;
    // The outward trace visits columns 60, 61, 60 and 64. The way back takes the same points from
    // the one before the last, 60, 61, 60, and ends with the start point once more.
    EXPECT_EQ(mainPass(body(generate({{60, 64, 100, 100}}, texts))),
              lines("(1honbori-1)\nG00 X3.225 Y1.225\nG01 Z-0.65 F250\n"
                    "G01 X3.225 Y1.225\nG01 X3.175 Y1.225\nG01 X3.225 Y1.225\nG01 X3.025 Y1.225\n"
                    "(2honbori-2)\nG01 X3.225 Y1.225 F400\nG01 X3.175 Y1.225\nG01 X3.225 Y1.225\n"
                    "G01 X3.225 Y1.225\nG00 Z1.0 F1000"));
}

TEST(MainPass, TwoRowSweep)
{
    EngravingTexts texts = texts105();
    texts.outlineDepth = QStringLiteral("0.65");
    const QStringList main = mainPass(body(generate({{60, 63, 100, 100}, {60, 66, 101, 101}}, texts)));
    // Row 100 ends at column 63 (X3.075). The sweep steps down there, first runs on to column 66
    // (X2.925), where the lower row is wider, and then back to column 60.
    EXPECT_EQ(main.filter(QStringLiteral("G01 X")),
              QStringList({"G01 X3.225 Y1.225", "G01 X3.175 Y1.225", "G01 X3.225 Y1.225", "G01 X3.075 Y1.225",
                           "G01 X3.075 Y1.175", "G01 X2.925 Y1.175", "G01 X3.225 Y1.175"}));
    // The wider row is reached without a lift, so there is just one trace marker.
    EXPECT_EQ(main.count(QStringLiteral("(1honbori-1)")), 1);
}

TEST(NcProgram, FailuresStopTheRun)
{
    struct Case
    {
        const char *name;
        std::function<void(EngravingTexts &)> change;
        bool framed;
        const char *box;
    };
    // reset() stands for a box without a text, the other changes for a text that cannot be used.
    // The diameter is tried with both kinds of design, since an unframed one is scaled from it
    // first. The message must name the box; for the line break the test looks for the typed value
    // instead.
    const Case cases[] = {
        {"diameter, framed", [](EngravingTexts &t) { t.diameter = "abc"; }, true, "直径"},
        {"diameter, unframed", [](EngravingTexts &t) { t.diameter = ""; }, false, "直径"},
        {"spindle", [](EngravingTexts &t) { t.spindle.reset(); }, true, "スピンドル"},
        {"head feed", [](EngravingTexts &t) { t.returnFeed.reset(); }, true, "彫刻速度（戻り）"},
        {"main depth", [](EngravingTexts &t) { t.mainDepth.reset(); }, true, "彫り深さ（本彫り）"},
        {"main depth text", [](EngravingTexts &t) { t.mainDepth = "deep"; }, true, "彫り深さ（本彫り）"},
        {"outline depth", [](EngravingTexts &t) { t.outlineDepth.reset(); }, true, "彫り深さ（輪郭）"},
        {"outline depth text", [](EngravingTexts &t) { t.outlineDepth = "x"; }, true, "彫り深さ（輪郭）"},
        {"angle", [](EngravingTexts &t) { t.angle.reset(); }, true, "彫刻角度"},
        {"angle text", [](EngravingTexts &t) { t.angle = "right"; }, true, "彫刻角度"},
        {"line break", [](EngravingTexts &t) { t.spindle = "850\nG0 Z-5"; }, true, "850"},
    };
    for (const Case &c : cases) {
        EngravingTexts texts = texts105();
        c.change(texts);
        const NcProgram program = generate({{60, 63, 100, 102}}, texts, c.framed);
        EXPECT_FALSE(program.ok()) << c.name;
        // A failure leaves no lines at all, so a caller cannot pick up a program that breaks off
        // halfway.
        EXPECT_TRUE(program.lines.isEmpty()) << c.name;
        EXPECT_TRUE(program.failure.contains(QString::fromUtf8(c.box)))
            << c.name << ": " << program.failure.toStdString();
    }
}

TEST(NcProgram, NumbersReadFromTextsMayCarryBlanks)
{
    // The diameter and the angle are only read as numbers: a pasted tab or line feed around
    // them is a blank, not a line break in the program.
    const NcProgram reference = generate({{60, 63, 100, 102}});
    ASSERT_TRUE(reference.ok());
    for (const bool framed : {true, false}) {
        EngravingTexts texts = texts105();
        texts.diameter = QStringLiteral("\t10.5\n");
        texts.angle = QStringLiteral("0\t");
        const NcProgram program = generate({{60, 63, 100, 102}}, texts, framed);
        ASSERT_TRUE(program.ok()) << framed << ": " << program.failure.toStdString();
        // An unframed design is cut on a larger scale, so its lines cannot match the framed
        // reference; there only success is checked.
        if (framed) {
            EXPECT_EQ(program.lines, reference.lines);
        }
    }
}

TEST(NcProgram, MissingPassFeedEndsOnlyThatPass)
{
    EngravingTexts noOutlineFeed = texts105();
    noOutlineFeed.outlineFeed.reset();
    // The outline pass stops where its plunge line would need the feed, after the marker and the
    // rapid. The bit is still lifted then, so no cut or closing lift follows.
    EXPECT_EQ(body(generate({{60, 63, 100, 102}}, noOutlineFeed)),
              lines("(1honbori-1)\nG00 X3.175 Y1.175\nG01 Z-0.65 F250\n"
                    "G01 X3.175 Y1.175\nG01 X3.125 Y1.175\nG01 X3.175 Y1.175\nG00 Z1.0 F1000\n"
                    "(3rinkaku-1)\nG00 X3.225 Y1.225"));

    EngravingTexts noMainFeed = texts105();
    noMainFeed.mainFeed.reset();
    // Here the main pass stops at the same place, and the outline pass still runs complete after
    // it.
    EXPECT_EQ(body(generate({{60, 63, 100, 102}}, noMainFeed)),
              lines("(1honbori-1)\nG00 X3.175 Y1.175\n"
                    "(3rinkaku-1)\nG00 X3.225 Y1.225\nG01 Z-0.25 F150\n"
                    "G01 X3.225 Y1.225\nG01 X3.075 Y1.225\nG01 X3.075 Y1.125\nG01 X3.225 Y1.125\n"
                    "G01 X3.225 Y1.225\nG00 Z1.0 F1000"));
}

TEST(NcProgram, ItemsAreCopiedVerbatim)
{
    EngravingTexts texts = texts105();
    texts.mainDepth = QStringLiteral("0");
    texts.mainFeed = QStringLiteral("100");
    const QStringList main = mainPass(body(generate({{60, 63, 100, 102}}, texts)));
    ASSERT_GE(main.size(), 3);
    // The depth is the typed text behind "Z-", not a formatted number, which is why zero reads
    // Z-0.
    EXPECT_EQ(main[2], QStringLiteral("G01 Z-0 F100"));
}

TEST(NcProgram, CutLinesLieOnPixelsToCut)
{
    // A ring-shaped design with a hole and a diagonal: every cut line lies on a pixel centre
    // of the carving plane, and each pass lifts as often as it plunges.
    auto canvas = designCutting({{40, 200, 40, 60}, {40, 60, 40, 200}, {180, 200, 40, 200}, {40, 200, 180, 200}});
    for (int i = 70; i < 170; ++i)
        canvas->planes.BMPARYINZAI[i][i] = canvas->planes.BMPARYINZAI[i + 1][i] = true;
    EngravingTexts texts = texts105();
    const NcProgram program = generateNcProgram(*canvas, texts);
    ASSERT_TRUE(program.ok());
    // Plunges are the lines with "G01 Z-". The closing "G0 Z1" of the tail is spelled differently,
    // so it does not upset the count.
    EXPECT_EQ(program.lines.count(QStringLiteral("G00 Z1.0 F1000")),
              program.lines.filter(QStringLiteral("G01 Z-")).size());
    const MachineTransform t(250, 250, 10.5, 0, false);
    for (const QString &line : program.lines.filter(QStringLiteral("G01 X"))) {
        const QStringList words = line.split(QLatin1Char(' '));
        const double x = words[1].mid(1).toDouble(), y = words[2].mid(1).toDouble();
        // Undoes the mapping from pixel to machine: X3.225 gives 124.5 - 64.5 = column 60. The
        // rounding takes away the floating-point remainder, which a plain cast could turn into the
        // column before.
        const int column = static_cast<int>(roundHalfEven(124.5 - x / 0.05));
        const int row = static_cast<int>(roundHalfEven(124.5 - y / 0.05));
        EXPECT_TRUE(canvas->planes.BMPARYHORI[column][row]) << line.toStdString();
    }
}

TEST(NcProgram, OnlyPlainNumbersAnEngraverCanUseReachTheProgram)
{
    using Set = std::function<void(EngravingTexts &, const QString &)>;
    // Each function puts a text into one field, so that a table row can name the field it tests.
    const Set spindle = [](EngravingTexts &t, const QString &v) { t.spindle = v; };
    const Set mainDepth = [](EngravingTexts &t, const QString &v) { t.mainDepth = v; };
    const Set outlineDepth = [](EngravingTexts &t, const QString &v) { t.outlineDepth = v; };
    const Set mainFeed = [](EngravingTexts &t, const QString &v) { t.mainFeed = v; };
    const Set headFeed = [](EngravingTexts &t, const QString &v) { t.returnFeed = v; };
    const Set diameter = [](EngravingTexts &t, const QString &v) { t.diameter = v; };
    const Set angle = [](EngravingTexts &t, const QString &v) { t.angle = v; };
    struct Case
    {
        Set set;
        const char *value;
        EngravingValue field;
        const char *box;
    };
    // Each value is tried with all other texts valid, and field names the value that must be
    // reported. Limits are probed just outside the range, such as 30001 for the spindle, 5.01 for
    // a depth and 361 for the angle.
    const Case refused[] = {
        {spindle, "850 M30", EngravingValue::Spindle, "スピンドル"}, // a program end mid-job
        {spindle, "850!", EngravingValue::Spindle, "スピンドル"},    // a feed hold
        {spindle, "30001", EngravingValue::Spindle, "スピンドル"},
        {mainDepth, "-1", EngravingValue::MainDepth, "彫り深さ（本彫り）"}, // "Z--1"
        {mainDepth, "1e2", EngravingValue::MainDepth, "彫り深さ（本彫り）"},
        {mainDepth, "100000", EngravingValue::MainDepth, "彫り深さ（本彫り）"},
        {outlineDepth, "5.01", EngravingValue::OutlineDepth, "彫り深さ（輪郭）"},
        {outlineDepth, "0.2.5", EngravingValue::OutlineDepth, "彫り深さ（輪郭）"},
        {outlineDepth, " 0.25", EngravingValue::OutlineDepth, "彫り深さ（輪郭）"}, // copied as typed
        {mainFeed, "0", EngravingValue::MainFeed, "彫刻速度（本彫り）"},
        {headFeed, "10001", EngravingValue::ReturnFeed, "彫刻速度（戻り）"},
        {headFeed, "+400", EngravingValue::ReturnFeed, "彫刻速度（戻り）"},
        {diameter, "1e308", EngravingValue::Diameter, "直径"}, // "Xinf.0"
        {diameter, "0", EngravingValue::Diameter, "直径"},
        {diameter, "-10.5", EngravingValue::Diameter, "直径"},
        {diameter, "30.5", EngravingValue::Diameter, "直径"},
        {angle, "1e308", EngravingValue::Angle, "彫刻角度"}, // "X-nan.0"
        {angle, "361", EngravingValue::Angle, "彫刻角度"},
        {angle, "--45", EngravingValue::Angle, "彫刻角度"},
    };
    for (const Case &c : refused) {
        // The unframed design enlarges the diameter before use, and the message must still show
        // the text as typed, 30.5 for instance and not the scaled figure.
        for (const bool framed : {true, false}) {
            EngravingTexts texts = texts105();
            c.set(texts, QString::fromUtf8(c.value));
            const NcProgram program = generate({{60, 63, 100, 102}}, texts, framed);
            EXPECT_FALSE(program.ok()) << c.value;
            EXPECT_TRUE(program.lines.isEmpty()) << c.value;
            EXPECT_EQ(program.failedValue, c.field) << c.value;
            EXPECT_TRUE(program.failure.contains(QString::fromUtf8(c.box))) << program.failure.toStdString();
            EXPECT_TRUE(program.failure.contains(QString::fromUtf8(c.value))) << program.failure.toStdString();
        }
    }

    // The ends of every range pass, and are written as typed.
    struct Accepted
    {
        Set set;
        const char *value;
        const char *line;
    };
    // line is what must appear in the program: the range ends 0 and 30000 for the spindle and 1
    // and 10000 for feeds, the depth 5, and the short forms ".5" and "10000.", which are not
    // completed to "0.5" or "10000".
    const Accepted accepted[] = {
        {spindle, "0", "S0"},
        {spindle, "30000", "S30000"},
        {headFeed, "1", "F1"},
        {headFeed, "10000", "F10000"},
        {mainDepth, "5", "G01 Z-5 F250"},
        {mainDepth, ".5", "G01 Z-.5 F250"},
        {mainFeed, "10000.", "G01 Z-0.65 F10000."},
    };
    for (const Accepted &c : accepted) {
        EngravingTexts texts = texts105();
        c.set(texts, QString::fromUtf8(c.value));
        const NcProgram program = generate({{60, 63, 100, 102}}, texts);
        ASSERT_TRUE(program.ok()) << c.value << ": " << program.failure.toStdString();
        EXPECT_TRUE(program.lines.contains(QString::fromUtf8(c.line))) << c.value;
    }
    // Both ends of the diameter's range. No line can be looked up for them, since the diameter
    // enters the program only through the coordinates.
    for (const char *value : {"30", "0.001"}) {
        EngravingTexts texts = texts105();
        texts.diameter = QString::fromUtf8(value);
        EXPECT_TRUE(generate({{60, 63, 100, 102}}, texts).ok()) << value;
    }
    // Blanks around the angle are accepted, unlike the blank before a depth above, because the
    // angle is read as a number and not copied into a line.
    for (const char *value : {"-360", "360", " -90 "}) {
        EngravingTexts texts = texts105();
        texts.angle = QString::fromUtf8(value);
        EXPECT_TRUE(generate({{60, 63, 100, 102}}, texts).ok()) << value;
    }
}

// Both programs go into the home folder the caller gives, not the process's HOME; a set-up
// program already there is the user's and stays as it is.
TEST(NcProgramFiles, AreWrittenIntoTheGivenHomeFolder)
{
    // Removed with its contents when the test ends. The path gets a trailing slash because file
    // names are simply appended to it.
    QTemporaryDir elsewhere;
    const QString home = elsewhere.path() + QLatin1Char('/');
    QStringList messages;
    ASSERT_TRUE(saveNcProgramFiles({QStringLiteral("G0 X0"), QStringLiteral("M30")}, home, messages));
    // One message for each file written, the carving program first.
    EXPECT_EQ(messages, QStringList({QStringLiteral("NCCode:") + home + "tyokokudata.nc",
                                     QStringLiteral("inzaiset:") + home + "inzaiset.nc"}));
    EXPECT_EQ(readAll(home + "tyokokudata.nc"), "G0 X0\nM30\n");
    EXPECT_EQ(readAll(home + "inzaiset.nc"), (setupProgramLines().join('\n') + '\n').toUtf8());
    // Meaningful only if nothing has put these files into the test's own home before.
    EXPECT_FALSE(QFileInfo::exists(testHome() + "tyokokudata.nc"));
    EXPECT_FALSE(QFileInfo::exists(testHome() + "inzaiset.nc"));

    // Stands for a set-up program the user has changed. The second save must leave its bytes alone
    // and report only the carving program, which it writes again.
    writeFile(home + "inzaiset.nc", "G21 (mine)\n");
    messages.clear();
    ASSERT_TRUE(saveNcProgramFiles({QStringLiteral("M30")}, home, messages));
    EXPECT_EQ(messages, QStringList(QStringLiteral("NCCode:") + home + "tyokokudata.nc"));
    EXPECT_EQ(readAll(home + "inzaiset.nc"), "G21 (mine)\n");
}
