// The local shop taking a 520 x 520 order: form parsed, design text decoded and checked, the
// design and its impression stored. Goal: under 50 ms.
#include "shop-server/src/order_book.h"

#include "shop/order_page.h"
#include "canvas/seal_layout.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace koruvan;

static void StoreOrder520(benchmark::State &state)
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 14);
    for (int i = 40; i < 480; ++i)
        for (int w = 0; w < 30; ++w)
            canvas.planes.BMPARY1[i][(i + w) % 520] = true;
    QByteArray text = BMPTOSTR(canvas.planes, 520, 520);
    text.replace("\n", "%0D%0A");
    const QByteArray body = "sozai=kuro&machine=android&width=520&height=520&txt=" + text;
    QTemporaryDir data;
    shop_server::OrderBook book(data.path());
    for (auto _ : state) {
        const shop_server::PlaceResult result = book.place(body, shop_server::Catalogue::builtIn());
        if (!result.stored())
            state.SkipWithError(result.error.toUtf8().constData());
    }
}
BENCHMARK(StoreOrder520)->Unit(benchmark::kMillisecond);
