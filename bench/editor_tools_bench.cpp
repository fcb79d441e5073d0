// The pen commit (read-back of the canvas bitmap and re-render of 520 x 520) runs at every
// release of a pen stroke or line; goal: under 2 ms.
#include "pointer_tools.h"
#include "seal_layout.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

namespace {

void BM_PenCommit(benchmark::State &state)
{
    SealDocument doc;
    composeEmptySeal(doc.canvas(), 14); // 24 mm square, 520 x 520
    for (int y = 40; y < 480; ++y)
        for (int x = 40; x < 480; ++x)
            doc.canvas().planes.BMPARY1[x][y] = (x % 37) < 4 || (y % 29) < 5;
    doc.establishDesign(SealCanvas::ReadBack::Nothing);
    doc.setTool(Tool::Pen);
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

} // namespace
