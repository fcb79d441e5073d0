// NC program generation: the densest design (a 24 mm square seal whose whole face is cut)
// and a typical 15 mm round name seal.
#include "nc/carve_preview.h"
#include "shop/name_composer.h"
#include "nc/nc_program.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_sizes.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace koruvan;

namespace {

int sizeIndexFor(bool square, double mm)
{
    for (int i = 0; i < kSizeCount; ++i)
        if (sealSize(i).square == square && sealSize(i).mm == mm)
            return i;
    return kDefaultSizeIndex;
}

void generate(benchmark::State &state, SealCanvas &canvas, const EngravingTexts &texts)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        const NcProgram program = generateNcProgram(canvas, texts);
        lines = program.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// 520 x 520 without a frame and with strokes over the whole face: every face pixel is cut.
void BM_DensestSquare24(benchmark::State &state)
{
    SealCanvas canvas;
    layOutSeal(canvas, sizeIndexFor(true, 24));
    const int side = canvas.width();
    canvas.planes.BMPARYWAKU.fill(0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            canvas.planes.BMPARY1[x][y] = 1;
    EngravingTexts texts;
    texts.diameter = QStringLiteral("24");
    generate(state, canvas, texts);
}
BENCHMARK(BM_DensestSquare24)->Unit(benchmark::kMillisecond);

// A framed 15 mm round seal with three lettering-like blocks of strokes: horizontal and
// vertical bars and curved sweeps, about a quarter of the face standing.
void BM_NameSeal15(benchmark::State &state)
{
    SealCanvas canvas;
    layOutSeal(canvas, sizeIndexFor(false, 15));
    const int side = canvas.width();
    SealPlane &strokes = canvas.planes.BMPARY1;
    for (int block = 0; block < 3; ++block) {
        const int top = 60 + block * 90;
        for (int bar = 0; bar < 4; ++bar)
            for (int y = top + bar * 20; y < top + bar * 20 + 9; ++y)
                for (int x = 100; x < side - 100; ++x)
                    strokes[x][y] = 1;
        for (int x = side / 2 - 5; x < side / 2 + 5; ++x)
            for (int y = top; y < top + 80; ++y)
                strokes[x][y] = 1;
        for (int t = 0; t < 200; ++t) {
            const double a = t * 0.0157;
            const int cx = static_cast<int>(side / 2 + 70 * std::cos(a)),
                      cy = static_cast<int>(top + 40 + 35 * std::sin(a));
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy)
                    strokes[cx + dx][cy + dy] = 1;
        }
    }
    EngravingTexts texts;
    texts.diameter = QStringLiteral("15");
    generate(state, canvas, texts);
}
BENCHMARK(BM_NameSeal15)->Unit(benchmark::kMillisecond);

} // namespace

// The bit's passes and the carve preview on 24 mm designs: the densest one (the whole face
// cut) and a two-line name seal with its many edges.
namespace {

const char *const kBits[] = {"flat:0.1", "flat:0.2", "v:30:0.1", "v:60:0.2"};

SealCanvas densest24()
{
    SealCanvas canvas;
    layOutSeal(canvas, sizeIndexFor(true, 24));
    canvas.planes.BMPARYWAKU.fill(0);
    for (int y = 0; y < canvas.width(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            canvas.planes.BMPARY1[x][y] = 1;
    return canvas;
}

SealCanvas nameSeal24()
{
    SealCanvas canvas;
    NameSealInputs inputs;
    inputs.surname = QString::fromUtf8("佐々木");
    inputs.givenName = QString::fromUtf8("美奈子");
    inputs.sizeIndex = sizeIndexFor(true, 24);
    composeBuiltInNameSeal(canvas, inputs);
    return canvas;
}

EngravingTexts texts24(const char *bit)
{
    EngravingTexts texts;
    texts.diameter = QStringLiteral("24");
    texts.bit = QString::fromLatin1(bit);
    return texts;
}

void BM_BitDensestSquare24(benchmark::State &state)
{
    SealCanvas canvas = densest24();
    generate(state, canvas, texts24(kBits[state.range(0)]));
    state.SetLabel(kBits[state.range(0)]);
}
BENCHMARK(BM_BitDensestSquare24)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_BitNameSeal24(benchmark::State &state)
{
    SealCanvas canvas = nameSeal24();
    generate(state, canvas, texts24(kBits[state.range(0)]));
    state.SetLabel(kBits[state.range(0)]);
}
BENCHMARK(BM_BitNameSeal24)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The preview of a program: range 0 the classic program of the densest design (its longest),
// 1 the classic program of the name seal, 2 the name seal's program for a 0.2 mm flat bit.
void BM_CarvePreview24(benchmark::State &state)
{
    SealCanvas canvas = state.range(0) == 0 ? densest24() : nameSeal24();
    SealCanvas work = canvas;
    const NcProgram program = generateNcProgram(work, texts24(state.range(0) == 2 ? "flat:0.2" : ""));
    const BitReading bit = readCarvingBit(QStringLiteral("flat:0.2"));
    for (auto _ : state) {
        const CarveSimulation carved = simulateCarve(program.lines, *bit.bit, canvas, *program.transform);
        benchmark::DoNotOptimize(carved.lostPixels);
    }
    state.counters["lines"] = static_cast<double>(program.lines.size());
}
BENCHMARK(BM_CarvePreview24)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
