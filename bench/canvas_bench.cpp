// Conversions between the planes and the canvas bitmap on the largest canvas (24 mm square).
#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

std::unique_ptr<SealCanvas> largestDesign()
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, 14); // 520 x 520
    // Cells of 7 x 5 pixels, every third one set: (7, 10) gives 1 + 2 = 3 and is set, (0, 5) gives
    // 1 and stays clear.
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 520; ++x)
            canvas->planes.BMPARY1[x][y] = (x / 7 + y / 5) % 3 == 0;
    canvas->ARYTOIMG(canvas->BMP1);
    return canvas;
}

void BM_ARYTOIMG(benchmark::State &state)
{
    auto canvas = largestDesign();
    for (auto _ : state) {
        canvas->ARYTOIMG(canvas->BMP1);
        // constBits() does not detach the image, so no deep copy of the pixels is timed.
        benchmark::DoNotOptimize(canvas->BMP1.constBits());
    }
}
BENCHMARK(BM_ARYTOIMG)->Unit(benchmark::kMillisecond);

void BM_IMGTOARY3(benchmark::State &state)
{
    auto canvas = largestDesign();
    // A QImage copy keeps its pixels even if BMP1 is written later, so each run reads the same
    // picture.
    const QImage picture = canvas->BMP1;
    for (auto _ : state) {
        canvas->IMGTOARY3(picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IMGTOARY3)->Unit(benchmark::kMillisecond);

} // namespace
