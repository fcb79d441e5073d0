#include "nc/carve_check.h"
#include "nc/carve_preview.h"
#include "nc/nc_program.h"
#include "nc/nc_test_support.h"
#include "shop/name_composer.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_sizes.h"
#include "nc/toolpath_summary.h"

#include <gtest/gtest.h>

#include <random>

using namespace koruvan;
using namespace koruvan::nctest;
namespace cc = koruvan::carvecheck;

namespace {

int sizeIndexOf(const char *label)
{
    for (int i = 0; i < kSizeCount; ++i)
        if (sizeLabel(i) == QString::fromUtf8(label))
            return i;
    return -1;
}

SealCanvas nameSeal(const char *surname, const char *given, int typeface, const char *size, bool framed = true)
{
    SealCanvas canvas;
    NameSealInputs inputs;
    inputs.surname = QString::fromUtf8(surname);
    inputs.givenName = QString::fromUtf8(given);
    inputs.typeface = typeface;
    inputs.sizeIndex = sizeIndexOf(size);
    composeBuiltInNameSeal(canvas, inputs);
    if (!framed)
        canvas.planes.BMPARYWAKU.fill(0);
    return canvas;
}

// Bars, rings and dots of every width from one pixel up, at random places on the face.
SealCanvas scatteredShapes(const char *size, bool framed, unsigned variant)
{
    SealCanvas canvas;
    layOutSeal(canvas, sizeIndexOf(size));
    if (!framed)
        canvas.planes.BMPARYWAKU.fill(0);
    std::mt19937 random(variant);
    const int side = canvas.width();
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int shape = 0; shape < 40; ++shape) {
        const int cx = uniform(40, side - 40), cy = uniform(40, side - 40), size = uniform(1, 30),
                  thick = uniform(1, 9);
        for (int y = std::max(0, cy - size); y <= std::min(side - 1, cy + size); ++y)
            for (int x = std::max(0, cx - size); x <= std::min(side - 1, cx + size); ++x) {
                const double d = std::hypot(x - cx, y - cy);
                const bool on = shape % 3 == 0   ? std::abs(y - cy) < thick
                                : shape % 3 == 1 ? std::abs(d - size) < thick * 0.5
                                                 : d < thick;
                if (on && canvas.planes.BMPARYINZAI[x][y])
                    canvas.planes.BMPARY1[x][y] = 1;
            }
    }
    return canvas;
}

struct BitCase
{
    const char *text;
    cc::Bit bit;
};

const BitCase kBits[] = {
    {"flat:0.1", {false, 0.1, 0, 0}},   {"flat:0.2", {false, 0.2, 0, 0}}, {"flat:0.3", {false, 0.3, 0, 0}},
    {"v:20:0.05", {true, 0, 20, 0.05}}, {"v:30:0.1", {true, 0, 30, 0.1}}, {"v:60:0.2", {true, 0, 60, 0.2}},
};

struct DesignCase
{
    const char *name;
    SealCanvas (*make)();
};

// Every size of the list once: name seals in the six typefaces, round and square, framed and
// unframed, and random shapes.
const DesignCase kDesigns[] = {
    {"tensho round 15", [] { return nameSeal("山田", "花子", 0, "15"); }},
    {"insou square 24", [] { return nameSeal("佐々木", "美奈子", 1, "角24"); }},
    {"koin round 12", [] { return nameSeal("髙橋", "", 2, "12"); }},
    {"reisho square 9", [] { return nameSeal("林", "", 3, "角9"); }},
    {"kaisho round 10 unframed", [] { return nameSeal("田中", "", 4, "10", false); }},
    {"gyosho square 15", [] { return nameSeal("鈴木", "一郎", 5, "角15"); }},
    {"tensho square 12 unframed", [] { return nameSeal("伊藤", "", 0, "角12", false); }},
    {"insou round 10.5", [] { return nameSeal("小林", "", 1, "10.5"); }},
    {"koin round 16.5 unframed", [] { return nameSeal("渡辺", "健", 2, "16.5", false); }},
    {"reisho round 18", [] { return nameSeal("中村", "由美子", 3, "18"); }},
    {"kaisho square 10.5", [] { return nameSeal("森", "", 4, "角10.5"); }},
    {"gyosho square 13.5 unframed", [] { return nameSeal("加藤", "", 5, "角13.5", false); }},
    {"random round 13.5", [] { return scatteredShapes("13.5", true, 7); }},
    {"random square 18", [] { return scatteredShapes("角18", true, 5); }},
    {"random square 21 unframed", [] { return scatteredShapes("角21", false, 11); }},
};

cc::Mapping mappingOf(const SealCanvas &canvas, double typedDiameter, double angle = 0, bool flip = false)
{
    const int h = canvas.height();
    const bool framed = canvas.planes.BMPARYWAKU[static_cast<int>(std::nearbyint(canvas.width() * 0.5))][25];
    // The classic rule: an unframed design spans the typed diameter inside where a frame would be.
    const double diameter = framed ? typedDiameter : typedDiameter * (h - 40) / (h - 60);
    return {canvas.width(), h, formatReal(diameter).toDouble(), angle, flip};
}

EngravingTexts textsFor(const SealCanvas &canvas, const char *bit, const char *passDepth)
{
    EngravingTexts texts;
    texts.diameter = formatReal(mmForCanvasSide(canvas.width()));
    texts.bit = QString::fromLatin1(bit);
    texts.passDepth = QString::fromLatin1(passDepth);
    return texts;
}

} // namespace

// Bits on every kind of design, with and without a depth per pass: each design gets every
// other bit (so two designs in a row see all six), and the depth per pass alternates, which
// keeps the table small. The face stays standing and nothing is left that the bit could reach.
TEST(BitCarving, KeepsTheFaceAndLeavesOnlyWhatTheBitCannotReach)
{
    int index = 0;
    for (const DesignCase &design : kDesigns) {
        const SealCanvas original = design.make();
        const int first = index % 2, pairs = index / 2;
        ++index;
        for (int k = first; k < 6; k += 2) {
            const BitCase &bit = kBits[k];
            // Every bit cuts in layers on every other pair of designs.
            const char *passDepth = (pairs + k / 2) % 2 ? "0.2" : "";
            SCOPED_TRACE(std::string(design.name) + " " + bit.text + " pass " + passDepth);
            SealCanvas canvas = original;
            const NcProgram program = generateNcProgram(canvas, textsFor(canvas, bit.text, passDepth));
            ASSERT_TRUE(program.ok()) << program.failure.toStdString();
            ASSERT_EQ(program.lines.mid(0, 4), kHead);
            ASSERT_EQ(program.lines.mid(program.lines.size() - 3), kTail);
            for (const QString &line : program.lines)
                ASSERT_LE(line.size(), 79) << line.toStdString();

            const cc::Mapping map = mappingOf(canvas, mmForCanvasSide(canvas.width()));
            const cc::Cut cut = cc::sweep(program.lines, bit.bit, map, *passDepth ? 0.2 : 0);
            const SealPlane &carve = canvas.planes.BMPARYHORI; // the run's own carving plane
            const std::vector<uint8_t> reach = cc::reachable(carve, bit.bit, 0.25, map);
            int raised = 0, lost = 0, toCarve = 0, left = 0, unreachable = 0;
            for (int y = 0; y < map.height; ++y)
                for (int x = 0; x < map.width; ++x) {
                    const bool swept = cut.swept[size_t(y) * map.width + x];
                    if (carve.at(x, y)) {
                        ++toCarve;
                        left += !swept;
                        unreachable += !reach[size_t(y) * map.width + x];
                    } else if (canvas.planes.BMPARYINZAI.at(x, y) || canvas.planes.BMPARYWAKU.at(x, y)) {
                        ++raised;
                        lost += swept;
                    }
                }
            ASSERT_GT(toCarve, 0);
            EXPECT_LE(lost, raised * 0.005) << lost << " of " << raised;
            EXPECT_LE(left - unreachable, toCarve * 0.005) << left << " left, " << unreachable << " unreachable";
            // Where the bit fits at the main depth, the floor nowhere stands above the outline
            // depth (a V bit's sweeps close enough together).
            const std::vector<uint8_t> room = cc::roomFor(carve, bit.bit, 0.65, map);
            int ridges = 0;
            for (size_t i = 0; i < room.size(); ++i)
                ridges += room[i] && cut.depth[i] < 0.25 - 0.005;
            EXPECT_EQ(ridges, 0);
            // At the main depth where the bit fits there, never below it.
            EXPECT_GE(cut.deepest, 0.25 - 1e-9);
            EXPECT_LE(cut.deepest, 0.65 + 1e-9);
            EXPECT_TRUE(cut.layersWithin);
            EXPECT_EQ(program.carvePixels, toCarve);
        }
    }
}

// The 15 mm name seal: the bit's program takes at most 0.6 of the classic one's machine time
// at the same feeds, and the classic one loses much of the face to the same bit.
TEST(BitCarving, NameSealTakesAtMostSixTenthsOfTheClassicTime)
{
    SealCanvas canvas = nameSeal("山田", "花子", 0, "15");
    const NcProgram classic = generateNcProgram(canvas, textsFor(canvas, "", ""));
    ASSERT_TRUE(classic.ok());
    const double classicSeconds = summarizeToolpath(classic.lines).seconds;
    for (const char *bit : {"flat:0.2", "v:30:0.1"}) {
        SCOPED_TRACE(bit);
        const NcProgram program = generateNcProgram(canvas, textsFor(canvas, bit, ""));
        ASSERT_TRUE(program.ok());
        EXPECT_LE(summarizeToolpath(program.lines).seconds, 0.6 * classicSeconds);

        const CarveSimulation bitCarve = simulateCarve(program.lines, program.bit, canvas, *program.transform);
        const CarveSimulation classicCarve = simulateCarve(classic.lines, program.bit, canvas, *classic.transform);
        EXPECT_LT(bitCarve.lostPercent(), 0.5);
        EXPECT_GT(classicCarve.lostPercent(), 10.0);
    }
}

// The program keeps the engraving's angle, flip and back-and-forth cutting: read back with
// the same mapping, it carves the same and keeps the face.
TEST(BitCarving, AngleFlipAndBackAndForthKeepTheFace)
{
    const SealCanvas original = scatteredShapes("12", true, 3);
    struct Case
    {
        const char *angle;
        bool flip, backAndForth;
        const char *bit;
    };
    const Case cases[] = {
        {"90", false, false, "v:30:0.1"},
        {"-45", true, false, "flat:0.2"},
        {"0", true, true, "v:60:0.2"},
        {"45", false, true, "flat:0.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.angle) + (c.flip ? " flip" : "") + (c.backAndForth ? " back" : "") + " " + c.bit);
        SealCanvas canvas = original;
        EngravingTexts texts = textsFor(canvas, c.bit, "");
        texts.angle = QString::fromLatin1(c.angle);
        texts.flip = c.flip;
        texts.backAndForth = c.backAndForth;
        const NcProgram program = generateNcProgram(canvas, texts);
        ASSERT_TRUE(program.ok());
        EXPECT_EQ(program.lines.join('\n').contains(QStringLiteral("(2honbori-2)")), c.backAndForth);
        const cc::Bit bit = std::find_if(std::begin(kBits), std::end(kBits), [&](const BitCase &b) {
                                return qstrcmp(b.text, c.bit) == 0;
                            })->bit;
        const cc::Mapping map = mappingOf(canvas, mmForCanvasSide(canvas.width()), QString(c.angle).toDouble(), c.flip);
        const cc::Cut cut = cc::sweep(program.lines, bit, map);
        int lost = 0, left = 0, toCarve = 0;
        for (int y = 0; y < map.height; ++y)
            for (int x = 0; x < map.width; ++x) {
                const bool swept = cut.swept[size_t(y) * map.width + x];
                if (canvas.planes.BMPARYHORI.at(x, y))
                    ++toCarve, left += !swept;
                else if (canvas.planes.BMPARYINZAI.at(x, y))
                    lost += swept;
            }
        EXPECT_EQ(lost, 0);
        // What the generator found out of reach, give or take a pixel of rounding.
        EXPECT_NEAR(left, program.unreachablePixels, 1 + toCarve / 1000);
    }
}

TEST(CarvePreview, FiguresReadAsThePanelShowsThem)
{
    CarveSimulation carved;
    carved.raisedPixels = 2000;
    carved.lostPixels = 2;
    carved.carvePixels = 1000;
    carved.leftPixels = 3;
    carved.seconds = 491.6;
    EXPECT_EQ(carved.figures(), QString::fromUtf8("線の欠け 0.1 %・残り 0.3 %・時間 8:12"));
    const std::pair<double, const char *> times[] = {{0, "0:00"}, {59.5, "1:00"}, {60.4, "1:00"}, {4085, "68:05"}};
    for (const auto &[seconds, text] : times)
        EXPECT_EQ(minutesAndSeconds(seconds), QLatin1String(text)) << seconds;
}
