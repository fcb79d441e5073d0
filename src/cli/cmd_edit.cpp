#include "cli/cli_commands.h"
#include "platform/platform.h"
#include "cli/cli_design.h"

#include "canvas/canvas_texts.h"
#include "canvas/design_files.h"
#include "editing/edit_operations.h"

#include <cstdio>

namespace koruvan::cli {

int runEdit(const QStringList &args)
{
    QString design, out;
    QStringList operations;
    bool usageError = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("-o") && i + 1 < args.size() && out.isEmpty())
            out = args.at(++i);
        else if (design.isEmpty() && !arg.startsWith(QLatin1Char('-')))
            design = arg;
        else if (!design.isEmpty())
            operations << arg;
        else
            usageError = true;
    }
    if (usageError || design.isEmpty() || out.isEmpty()) {
        std::fputs("usage: koruvan-cli edit DESIGN -o OUT.png [OP]...\n"
                   "Applies each OP (one argument, numbers in canvas pixels) as the editor does\n"
                   "for that user action, then writes the canvas as PNG. OPs:\n",
                   stderr);
        std::fputs(EditOperations::summary(), stderr);
        return 2;
    }
    auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    // Opened as "ファイルを開く" does: the history starts with it, scroll tool, no selection.
    SealDocument document;
    document.replaceDesign(std::move(*canvas));
    document.setTool(Tool::Scroll);
    EditOperations edit(document);
    for (const QString &operation : operations) {
        const QString bad = edit.run(operation);
        for (const QString &message : edit.takeMessages())
            platform().showMessage(message);
        if (!bad.isEmpty()) {
            complain(QStringLiteral("bad operation \"%1\": %2").arg(operation, bad));
            return 2;
        }
    }
    if (const FileOutcome written = writeImageFile(document.canvas().BMP1, out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
