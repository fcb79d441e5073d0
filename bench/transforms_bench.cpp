// One arrow press on the largest design (520 x 520) whose whole face is selected, with a bend
// and a thickening active: the parameter change, the whole pipeline and the re-render.
#include "support/document_fixture.h"
#include "editing/seal_document.h"
#include "canvas/seal_layout.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

// The strokes lifted with "全てを選択", as the user does it.
std::unique_ptr<SealDocument> wholeFaceSelected()
{
    auto document = std::make_unique<SealDocument>();
    SealCanvas &canvas = DocumentFixture::canvas(*document);
    layOutSeal(canvas, 14); // 520 x 520
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 520; ++x)
            canvas.planes.BMPARY1[x][y] = canvas.planes.BMPARYINZAI[x][y] && (x / 7 + y / 5) % 3 == 0;
    document->selectAll();
    return document;
}

void BM_ArrowPressWithBendAndThickening(benchmark::State &state)
{
    auto document = wholeFaceSelected();
    SealDocument &doc = *document;
    doc.chooseTransformTool(TransformTool::BendCenter);
    doc.setTransformStep(10);
    doc.pressArrow(Arrow::Up);
    doc.pressArrow(Arrow::Right);
    doc.chooseTransformTool(TransformTool::Thicken);
    doc.pressArrow(Arrow::Right);
    doc.pressArrow(Arrow::Up);
    doc.chooseTransformTool(TransformTool::Move);
    doc.setTransformStep(1);
    int direction = 0;
    for (auto _ : state) {
        doc.pressArrow(direction++ % 2 ? Arrow::Left : Arrow::Right);
        benchmark::DoNotOptimize(doc.canvas().BMP1.constBits());
    }
}
BENCHMARK(BM_ArrowPressWithBendAndThickening)->Unit(benchmark::kMillisecond);

} // namespace

// One pointer move of a drag of the same selection: the move offset, the pipeline, the render.
void BM_DragStep(benchmark::State &state)
{
    auto document = wholeFaceSelected();
    SealDocument &doc = *document;
    doc.beginSelectionDrag();
    int step = 0;
    for (auto _ : state) {
        doc.dragSelectionBy(QPoint(step % 40, step % 30));
        ++step;
        benchmark::DoNotOptimize(doc.canvas().BMP1.constBits());
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

// "回転" of the whole face: a quarter turn (exact) and a free angle (sampled), with the render.
void BM_Turn(benchmark::State &state)
{
    auto document = wholeFaceSelected();
    SealDocument &doc = *document;
    const double degrees = static_cast<double>(state.range(0));
    for (auto _ : state) {
        doc.rotateSelection(degrees);
        benchmark::DoNotOptimize(doc.canvas().BMP1.constBits());
    }
}
BENCHMARK(BM_Turn)->Arg(90)->Arg(15)->Unit(benchmark::kMillisecond);
