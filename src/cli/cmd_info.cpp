#include "cli_commands.h"
#include "cli_design.h"

#include <cstdio>

namespace koruvan::cli {

namespace {
long countCells(const SealPlane &plane, int width, int height)
{
    long count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            count += plane.at(x, y) != 0;
    return count;
}
} // namespace

int runInfo(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs("usage: koruvan-cli info DESIGN\n", stderr);
        return 2;
    }
    const auto canvas = loadDesign(args.first());
    if (!canvas)
        return 2;
    const int w = canvas->width(), h = canvas->height();
    std::printf("width: %d\nheight: %d\nsize-index: %d\nshape: %s\nframed: %s\n", w, h, canvas->sizeIndex,
                canvas->KAKUMARU_HANBETSU() ? "square" : "round", canvas->WAKU_HANBETSU() ? "yes" : "no");
    std::printf("strokes: %ld\nframe: %ld\nface: %ld\n", countCells(canvas->planes.BMPARY1, w, h),
                countCells(canvas->planes.BMPARYWAKU, w, h), countCells(canvas->planes.BMPARYINZAI, w, h));
    return 0;
}

} // namespace koruvan::cli
