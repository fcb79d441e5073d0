/*
 * Replays a list of editing operations on a design without a window. The design is loaded into a
 * SealDocument, EditOperations applies the operations to it in the order given, and the resulting
 * canvas is saved. The file is written only after the last operation succeeded, so a bad one
 * leaves no partly edited output.
 */
#include "cli/cli_commands.h"
#include "platform/platform.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

#include "canvas/canvas_texts.h"
#include "canvas/design_files.h"
#include "editing/edit_operations.h"

#include <limits>

namespace koruvan::cli {

int runEdit(const QStringList &args)
{
    // Kept in a named variable because the help is given a bare pointer into it, so the bytes must
    // outlive commandLine.
    const QByteArray operationList = QByteArray("OPs:\n") + EditOperations::summary();
    CommandLine commandLine({"edit", "DESIGN -o OUT.png [OP]...",
                             "Applies each OP (one argument, numbers in canvas pixels) as the editor does\n"
                             "for that user action, then writes the canvas as PNG.\n",
                             operationList.constData()},
                            {{"-o", "OUT.png", "the design file to write"}});
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto positionals = commandLine.positionals(1, std::numeric_limits<qsizetype>::max(), "DESIGN");
    // Missing positionals also leave out empty, so the one test below covers both.
    const auto out = positionals ? commandLine.required("o") : std::nullopt;
    if (!out)
        return 2;
    const QString design = positionals->first();
    const QStringList operations = positionals->mid(1);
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
        // Messages are shown before the result is looked at, so those of a failing operation are
        // not lost.
        for (const QString &message : edit.takeMessages())
            platform().showMessage(message);
        if (!bad.isEmpty()) {
            complain(QStringLiteral("bad operation \"%1\": %2").arg(operation, bad));
            return 2;
        }
    }
    if (const FileOutcome written = writeImageFile(document.canvas().BMP1, *out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
