// The pen commit (read-back of the canvas bitmap and re-render of 520 x 520, and the step it
// adds to the undo history) runs at every release of a pen stroke or line; goal: under 2 ms.
// The undo history of 100 pen strokes on 520 x 520: its memory (goal: a step well under 1 MB;
// the counter bytes_per_step) and one undo (goal: under 5 ms).
// A fill with the fill tool as the editor does it, the one step it adds to the history included
// (goal: under 2 ms, as the pen commit); the fill alone is in editor_planes_bench.
#include "support/document_fixture.h"
#include "editing/pointer_tools.h"
#include "canvas/seal_layout.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

// A busy 24 mm square design (520 x 520) with the pen chosen.
void busyDesign(SealDocument &doc)
{
    SealCanvas &canvas = DocumentFixture::canvas(doc);
    composeEmptySeal(canvas, 14);
    for (int y = 40; y < 480; ++y)
        for (int x = 40; x < 480; ++x)
            canvas.planes.BMPARY1[x][y] = (x % 37) < 4 || (y % 29) < 5;
    doc.establishDesign(SealCanvas::ReadBack::Nothing);
    doc.setTool(Tool::Pen);
}

void BM_PenCommit(benchmark::State &state)
{
    SealDocument doc;
    busyDesign(doc);
    PointerTools tools(doc);
    int row = 50;
    for (auto _ : state) {
        tools.move({QPoint(100, row)});
        tools.move({QPoint(300, row), Qt::LeftButton});
        tools.release({QPoint(300, row), Qt::LeftButton});
        row = row < 460 ? row + 7 : 50;
    }
}
BENCHMARK(BM_PenCommit)->Unit(benchmark::kMillisecond);

// Fills one cell of the busy design's grid and empties it again with the next release (a fill
// on a stroke takes the stroke away), so every run fills the same region.
void BM_FillStep(benchmark::State &state)
{
    SealDocument doc;
    busyDesign(doc);
    PointerTools tools(doc);
    for (auto _ : state) {
        doc.setTool(Tool::Fill);
        tools.press({QPoint(200, 200), Qt::LeftButton});
        tools.release({QPoint(200, 200), Qt::LeftButton});
    }
    state.counters["steps"] = doc.history().steps();
}
BENCHMARK(BM_FillStep)->Unit(benchmark::kMillisecond);

// The busy design with 100 pen strokes in its history.
void drawHundredStrokes(SealDocument &doc)
{
    busyDesign(doc);
    PointerTools tools(doc);
    for (int i = 0; i < DesignHistory::kMostSteps; ++i) {
        const int row = 50 + (i * 7) % 420;
        tools.move({QPoint(60 + i, row)});
        tools.move({QPoint(300 + i, row + 20), Qt::LeftButton});
        tools.release({QPoint(300 + i, row + 20), Qt::LeftButton});
    }
}

void BM_UndoOneOfAHundredSteps(benchmark::State &state)
{
    SealDocument doc;
    drawHundredStrokes(doc);
    state.counters["steps"] = doc.history().steps();
    state.counters["bytes_per_step"] = double(doc.history().bytes()) / doc.history().steps();
    for (auto _ : state) {
        doc.undo();
        state.PauseTiming();
        doc.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoOneOfAHundredSteps)->Unit(benchmark::kMillisecond);

} // namespace
