// PREVIEW runs at every repaint in preview mode; goal: under 5 ms on the largest canvas.
#include "canvas/preview.h"
#include "canvas/seal_layout.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

// 24 mm square seal (520 x 520) with a grid of strokes of several widths.
SealCanvas &largeDesign(bool framed)
{
    static SealCanvas canvas;
    composeEmptySeal(canvas, 14);
    for (int y = 40; y < 480; ++y)
        for (int x = 40; x < 480; ++x)
            canvas.planes.BMPARY1[x][y] = (x % 37) < (x / 60 + 2) || (y % 29) < 5;
    if (!framed)
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.planes.BMPARYWAKU[x][y])
                    canvas.planes.BMPARYWAKU[x][y] = canvas.planes.BMPARYINZAI[x][y] = false;
    return canvas;
}

void BM_Preview(benchmark::State &state)
{
    SealCanvas &canvas = largeDesign(state.range(0) != 0);
    for (auto _ : state) {
        PREVIEW(canvas, canvas.BMP5);
        benchmark::DoNotOptimize(canvas.BMP5.constBits());
    }
}
BENCHMARK(BM_Preview)->Arg(1)->Arg(0)->ArgName("framed")->Unit(benchmark::kMillisecond);

} // namespace
