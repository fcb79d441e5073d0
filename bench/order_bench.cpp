// The order page of the largest design (24 mm square, 520 x 520): design text and page.
// Goal: under 20 ms.
#include "order_page.h"
#include "seal_layout.h"

#include <benchmark/benchmark.h>

using namespace koruvan;

static void OrderPage520(benchmark::State &state)
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 14);
    for (int i = 40; i < 480; ++i)
        for (int w = 0; w < 30; ++w)
            canvas.planes.BMPARY1[i][(i + w) % 520] = true;
    const QByteArray fragment("<p><select name=\"sozai\"><option value=\"kuro\">kuro</option></select></p>");
    for (auto _ : state) {
        const QByteArray text = BMPTOSTR(canvas.planes, canvas.width(), canvas.height());
        const QByteArray page = orderPage("https://127.0.0.1:8640/upload/strtoimg2.php", fragment, 520, 520, text);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(OrderPage520)->Unit(benchmark::kMillisecond);
