/*
 * Reports what a design file holds as plain "key: value" lines. The design is loaded into a
 * canvas, whose size and flags are read directly, while the strokes, the frame and the face are
 * measured by counting the set cells of one plane each. Nothing is written back to the design.
 */
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

namespace koruvan::cli {

namespace {
// Counts the cells that are not 0; each adds 1 whatever its value, because the comparison yields 0
// or 1. The plane must cover width by height cells from (0, 0).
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
    CommandLine commandLine({"info", "DESIGN",
                             "Prints the size, the size-list index, the shape, the frame and the counts of\n"
                             "the strokes, the frame and the face of a design.\n"},
                            {});
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto designs = commandLine.positionals(1, 1, "DESIGN");
    if (!designs)
        return 2;
    const auto canvas = loadDesign(designs->first());
    if (!canvas)
        return 2;
    const int w = canvas->width(), h = canvas->height();
    const QString report = QStringLiteral("width: %1\nheight: %2\nsize-index: %3\nshape: %4\nframed: %5\n"
                                          "strokes: %6\nframe: %7\nface: %8\n")
                               .arg(w)
                               .arg(h)
                               .arg(canvas->sizeIndex)
                               .arg(QLatin1String(canvas->KAKUMARU_HANBETSU() ? "square" : "round"),
                                    QLatin1String(canvas->WAKU_HANBETSU() ? "yes" : "no"))
                               .arg(countCells(canvas->planes.BMPARY1, w, h))
                               .arg(countCells(canvas->planes.BMPARYWAKU, w, h))
                               .arg(countCells(canvas->planes.BMPARYINZAI, w, h));
    return writeStandardOutput(report.toUtf8()) ? 0 : 1;
}

} // namespace koruvan::cli
