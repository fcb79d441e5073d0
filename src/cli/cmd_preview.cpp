/*
 * Renders the impression of one design and saves it as PNG. The design is loaded into a canvas,
 * PREVIEW() draws the impression into that canvas's BMP5, and that picture is written out.
 */
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

#include "canvas/design_files.h"
#include "canvas/preview.h"

namespace koruvan::cli {

int runPreview(const QStringList &args)
{
    CommandLine commandLine(
        {"preview", "DESIGN -o OUT.png", "Renders the impression of a design file (no selection shown) as PNG.\n"},
        {{"-o", "OUT.png", "the picture to write"}});
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto designs = commandLine.positionals(1, 1, "DESIGN");
    // Stays empty as well when the design is missing, so one test covers both.
    const auto out = designs ? commandLine.required("o") : std::nullopt;
    if (!out)
        return 2;
    const QString design = designs->first();
    const auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    PREVIEW(*canvas, canvas->BMP5);
    if (const FileOutcome written = writeImageFile(canvas->BMP5, *out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
