// One arrow press on the largest design (520 x 520) whose whole face is selected, with a bend
// and a thickening active: the parameter change, the whole pipeline and the re-render.
#include "seal_layout.h"
#include "seal_planes.h"
#include "selection_transforms.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

std::unique_ptr<SealCanvas> wholeFaceSelected()
{
    auto canvas = std::make_unique<SealCanvas>();
    layOutSeal(*canvas, 14); // 520 x 520
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 520; ++x) {
            const bool stroke = canvas->planes.BMPARYINZAI[x][y] && (x / 7 + y / 5) % 3 == 0;
            canvas->planes.BMPARY3[x][y] = stroke;
            canvas->planes.BMPARY4[x][y] = stroke;
        }
    return canvas;
}

void BM_ArrowPressWithBendAndThickening(benchmark::State &state)
{
    auto canvas = wholeFaceSelected();
    SelectionTransform transform;
    chooseTransformTool(transform, TransformTool::BendCenter);
    transform.step = 10;
    pressArrow(transform, Arrow::Up);
    pressArrow(transform, Arrow::Right);
    chooseTransformTool(transform, TransformTool::Thicken);
    pressArrow(transform, Arrow::Right);
    pressArrow(transform, Arrow::Up);
    chooseTransformTool(transform, TransformTool::Move);
    transform.step = 1;
    int direction = 0;
    for (auto _ : state) {
        pressArrow(transform, direction++ % 2 ? Arrow::Left : Arrow::Right);
        rebuildFloatingSelection(*canvas, transform);
        canvas->ARYTOIMG(canvas->BMP1, SelectionDisplay{true, false});
        benchmark::DoNotOptimize(canvas->BMP1.constBits());
    }
}
BENCHMARK(BM_ArrowPressWithBendAndThickening)->Unit(benchmark::kMillisecond);

} // namespace
