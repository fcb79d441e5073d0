// Fill and corner shaping on the largest canvas. The fill runs on pictures that are hard for
// the row-rewriting labelling, next to that labelling itself for comparison: a fine comb (259
// merges, all in the last row), a spiral, and a staircase comb of diagonal teeth (a merge per
// tooth on every row: about 33,600 merges over 519 rows, its worst case of the three). The
// corner tools run on a 200 x 200 box.
#include "editing/corner_shaping.h"
#include "editing/literal_region_labelling.h"
#include "editing/region_fill.h"
#include "editing/test_pictures.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace koruvan;

namespace {

constexpr int kSide = 520;

std::unique_ptr<SealCanvas> pictureCanvas(pictures::Kind kind)
{
    auto canvas = std::make_unique<SealCanvas>();
    canvas->resizeCanvas(kSide);
    pictures::draw(canvas->planes.BMPARY1, kSide, kind, 1);
    return canvas;
}

// The pictures by benchmark argument, each with an empty pixel of its one big empty region: the
// comb's gaps meet in the last row, the spiral's corridor starts at (1, 1), the staircase's gaps
// meet in the left column and the last row.
struct Picture
{
    pictures::Kind kind;
    int startX, startY;
};
const Picture kPictures[] = {
    {pictures::Kind::Comb, 0, kSide - 1},
    {pictures::Kind::Spiral, 1, 1},
    {pictures::Kind::StaircaseComb, 0, kSide - 1},
};

pictures::Kind kindOf(const benchmark::State &state) { return kPictures[state.range(0)].kind; }
int startX(const benchmark::State &state) { return kPictures[state.range(0)].startX; }
int startY(const benchmark::State &state) { return kPictures[state.range(0)].startY; }

// The fill tool on the empty region; the picture is put back before each run.
void BM_MYFLOODFILL(benchmark::State &state)
{
    auto canvas = pictureCanvas(kindOf(state));
    const SealPlane original = canvas->planes.BMPARY1;
    for (auto _ : state) {
        state.PauseTiming();
        canvas->planes.BMPARY1 = original;
        state.ResumeTiming();
        MYFLOODFILL(*canvas, startX(state), startY(state), false, {});
        benchmark::DoNotOptimize(canvas->BMP1.constBits());
    }
    state.SetLabel(pictures::kindName(kindOf(state)));
}
BENCHMARK(BM_MYFLOODFILL)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same fill on the selection mask (MYFLOODFILL2): the fill without the re-render.
void BM_MYFLOODFILL2(benchmark::State &state)
{
    auto canvas = pictureCanvas(kindOf(state));
    const SealPlane original = canvas->planes.BMPARY1;
    for (auto _ : state) {
        state.PauseTiming();
        canvas->planes.BMPARY3 = original;
        state.ResumeTiming();
        MYFLOODFILL2(*canvas, startX(state), startY(state), false);
        benchmark::ClobberMemory();
    }
    state.SetLabel(pictures::kindName(kindOf(state)));
}
BENCHMARK(BM_MYFLOODFILL2)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same fill done on the row-rewriting labelling, re-render included.
void BM_LiteralFill(benchmark::State &state)
{
    auto canvas = pictureCanvas(kindOf(state));
    const SealPlane original = canvas->planes.BMPARY1;
    for (auto _ : state) {
        state.PauseTiming();
        canvas->planes.BMPARY1 = original;
        state.ResumeTiming();
        reference::literalFlood(canvas->planes.BMPARY1, canvas->planes.DATAARY, kSide, kSide, startX(state),
                                startY(state), false);
        canvas->ARYTOIMG(canvas->BMP1);
        benchmark::DoNotOptimize(canvas->BMP1.constBits());
    }
    state.SetLabel(pictures::kindName(kindOf(state)));
}
BENCHMARK(BM_LiteralFill)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The labelling alone, both ways, from the same barrier grid: the picture's strokes.
LabelGrid barrierGrid(pictures::Kind kind)
{
    const auto canvas = pictureCanvas(kind);
    LabelGrid barriers;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            barriers[x][y] = canvas->planes.BMPARY1[x][y] ? kBarrierLabel : 0;
    return barriers;
}

void BM_RegionLabellingAt(benchmark::State &state)
{
    const LabelGrid barriers = barrierGrid(kindOf(state));
    LabelGrid labels;
    for (auto _ : state) {
        state.PauseTiming();
        labels = barriers;
        state.ResumeTiming();
        benchmark::DoNotOptimize(labelRegionAt(labels, kSide, kSide, startX(state), startY(state)));
    }
    state.SetLabel(pictures::kindName(kindOf(state)));
}
BENCHMARK(BM_RegionLabellingAt)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_LiteralRegionLabelling(benchmark::State &state)
{
    const LabelGrid barriers = barrierGrid(kindOf(state));
    LabelGrid labels;
    for (auto _ : state) {
        state.PauseTiming();
        labels = barriers;
        state.ResumeTiming();
        reference::literalRegionLabelling(labels, kSide, kSide);
        benchmark::ClobberMemory();
    }
    state.SetLabel(pictures::kindName(kindOf(state)));
}
BENCHMARK(BM_LiteralRegionLabelling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A stroke of width 40 turning the corner of a 200 x 200 box (the ring of the rounded corner,
// two crossed edges for the right angle), and a stroke end found by the box scan.
std::unique_ptr<SealCanvas> cornerCanvas()
{
    auto canvas = std::make_unique<SealCanvas>();
    canvas->resizeCanvas(kSide);
    SealPlane &strokes = canvas->planes.BMPARY1;
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 240; ++x)
            strokes[x][y] = 1; // comes from the top
    for (int y = 260; y < 300; ++y)
        for (int x = 0; x < 240; ++x)
            strokes[x][y] = 1; // leaves to the left
    return canvas;
}

void BM_TYOKKAKU(benchmark::State &state)
{
    auto canvas = cornerCanvas();
    for (auto _ : state) {
        TYOKKAKU(*canvas, 100, 120, 299, 319);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TYOKKAKU)->Unit(benchmark::kMicrosecond);

// Only the top edge crossed: the box is scanned for the last stroke row.
void BM_TYOKKAKU_StrokeEnd(benchmark::State &state)
{
    auto canvas = std::make_unique<SealCanvas>();
    canvas->resizeCanvas(kSide);
    for (int y = 0; y < 250; ++y)
        for (int x = 200; x < 240; ++x)
            canvas->planes.BMPARY1[x][y] = 1;
    for (auto _ : state) {
        TYOKKAKU(*canvas, 100, 100, 299, 299);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TYOKKAKU_StrokeEnd)->Unit(benchmark::kMicrosecond);

void BM_KADOMARU(benchmark::State &state)
{
    auto canvas = cornerCanvas();
    for (auto _ : state) {
        benchmark::DoNotOptimize(KADOMARU(*canvas, 100, 120, 299, 319));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KADOMARU)->Unit(benchmark::kMicrosecond);

} // namespace
