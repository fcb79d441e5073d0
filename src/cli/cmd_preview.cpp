#include "cli/cli_commands.h"
#include "cli/cli_design.h"

#include "canvas/design_files.h"
#include "canvas/preview.h"

#include <cstdio>

namespace koruvan::cli {

int runPreview(const QStringList &args)
{
    QString design, out;
    bool usageError = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("-o") && i + 1 < args.size() && out.isEmpty())
            out = args.at(++i);
        else if (!arg.startsWith(QLatin1Char('-')) && design.isEmpty())
            design = arg;
        else
            usageError = true;
    }
    if (usageError || design.isEmpty() || out.isEmpty()) {
        std::fputs("usage: koruvan-cli preview DESIGN -o OUT.png\n"
                   "Renders the impression of a design file (no selection shown) as PNG.\n",
                   stderr);
        return 2;
    }
    const auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    PREVIEW(*canvas, canvas->BMP5);
    if (const FileOutcome written = writeImageFile(canvas->BMP5, out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
