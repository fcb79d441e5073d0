// The order page of the largest design (24 mm square, 520 x 520): design text and page.
// Goal: under 20 ms.
// The seal material list read from a price list of two million entries. Goal: under 2 s.
// A 4000 x 3000 JPEG photo read for the picture import and drawn once in its view. Goal: under 1.5 s.
#include "shop/order_page.h"
#include "shop/picture_import.h"
#include "shop/seal_material.h"
#include "canvas/seal_layout.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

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

static void PriceListOfTwoMillionEntries(benchmark::State &state)
{
    QString text;
    text.reserve(2'000'000 * 20);
    for (int i = 0; i < 2'000'000; ++i)
        text += QStringLiteral("黒水牛 %1円:kuro:15,").arg(i % 10000);
    for (auto _ : state) {
        const auto entries = parsePriceList(text);
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != 2'000'000)
            state.SkipWithError("wrong entry count");
    }
}
BENCHMARK(PriceListOfTwoMillionEntries)->Unit(benchmark::kMillisecond);

static void JpegPhotoToTheImportWindow(benchmark::State &state)
{
    // A photo-like picture: smooth gradients with detail, so the JPEG is of a usual size.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x / 16) & 0xff, (y / 12) & 0xff, ((x ^ y) * 7) & 0xff);
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    photo.save(path, "JPEG", 85);
    QImage window(780, 560, QImage::Format_RGB32);
    for (auto _ : state) {
        const LoadedPicture loaded = loadImportPicture(path);
        PictureView view;
        const QSize fitted = fitPicture(loaded.picture.size(), window.size());
        view.SIZEX = fitted.width();
        view.SIZEY = fitted.height();
        PictureViewDrawer drawer;
        QPainter painter(&window);
        drawer.draw(painter, loaded.picture, view);
        benchmark::DoNotOptimize(window.bits());
    }
}
BENCHMARK(JpegPhotoToTheImportWindow)->Unit(benchmark::kMillisecond);
