/*
 * Turns a name given on the command line into a seal picture. The options fill one NameSealInputs,
 * which then passes through two lettering checks and into composeNameSeal(); the canvas that comes
 * back is saved as PNG. Bad options end the run before any lettering is composed, and --url ends
 * it with an address instead of a picture. A notice about the lettering is told to the user but
 * does not count as a failure.
 */
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

#include "canvas/design_files.h"
#include "shop/lettering_request.h"
#include "shop/name_composer.h"
#include "platform/platform.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_host.h"

#include <cstdio>

namespace koruvan::cli {

namespace {

const CommandHelp kHelp{"compose", "--surname TEXT [options] -o OUT.png",
                        "Composes a name seal as the editor's name entry does: the lettering from the shop,\n"
                        "or the built-in lettering (with a note) when the shop cannot be reached.\n"};

// Finds the seal size whose label equals the text exactly, so "12" and "角12" are different sizes.
// Text that matches no label gives -1, which the caller turns into a refusal.
int sizeIndexOf(const QString &text)
{
    for (int i = 0; i < kSizeCount; ++i) {
        if (sizeLabel(i) == text)
            return i;
    }
    return -1;
}

} // namespace

int runCompose(const QStringList &args)
{
    // Set first because platform() is asked for the home directory further down.
    useConsolePlatform();
    CommandLine commandLine(
        kHelp, {
                   {"--surname", "TEXT", "the surname (required)"},
                   {"--given", "TEXT", "the given name"},
                   {"--typeface", "T", "篆書 t, 印相 i, 古印 ko, 隷書 r, 楷書 ka, 行書 g (default 篆書)"},
                   {"--direction", "D",
                    "縦 / 上から下 / tate, 右から左 / migi, 左から右 / hidari\n"
                    "(default tate)"},
                   {"--size", "S",
                    "10 10.5 12 13.5 15 16.5 18 角9 角10.5 角12 角13.5 角15\n"
                    "角18 角21 角24 (default 10)"},
                   {"--shop", "HOST", "the shop's host, e.g. 127.0.0.1:8640"},
                   {"--url", nullptr, "print the address of the shop's lettering picture and fetch nothing"},
                   {"-o", "OUT.png", "the design file to write"},
               });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    if (!commandLine.positionals(0, 0, ""))
        return 2;
    // The host is set before the address is built or the lettering composed, so that --shop is in
    // force for both.
    if (const auto host = commandLine.optionalValue("shop"); host && !setShopHostOverride(*host))
        return commandLine.refuse(QStringLiteral("--shop: not a host name with an optional port: %1").arg(*host));

    NameSealInputs inputs;
    if (!commandLine.isSet("surname"))
        return commandLine.refuse(QStringLiteral("missing --surname TEXT"));
    inputs.surname = commandLine.value("surname");
    inputs.givenName = commandLine.value("given");
    // The index is stored and tested in one condition: without the option the default in inputs
    // stays, and a negative index is refused before it can be used.
    if (const auto typeface = commandLine.optionalValue("typeface");
        typeface && (inputs.typeface = typefaceIndexOf(*typeface)) < 0)
        return commandLine.refuse(QStringLiteral("--typeface: unknown typeface: %1").arg(*typeface));
    if (const auto direction = commandLine.optionalValue("direction");
        direction && (inputs.direction = directionIndexOf(*direction)) < 0)
        return commandLine.refuse(QStringLiteral("--direction: unknown direction: %1").arg(*direction));
    if (const auto size = commandLine.optionalValue("size"); size && (inputs.sizeIndex = sizeIndexOf(*size)) < 0)
        return commandLine.refuse(QStringLiteral("--size: unknown seal size: %1").arg(*size));

    // Placed before the check for -o, since printing the address needs no output file.
    if (commandLine.isSet("url"))
        return writeStandardOutput(letteringUrl(inputs).toUtf8() + '\n') ? 0 : 1;
    const auto out = commandLine.required("o");
    if (!out)
        return 2;

    // A name that cannot be lettered stops here, before composeNameSeal() runs and before a file
    // is written.
    if (const QString refused = nameCannotBeLettered(inputs); !refused.isEmpty()) {
        complain(refused);
        return 2;
    }
    // Lettering that prints as blobs is said, and made all the same: the command does what it
    // was told.
    if (const QString blobs = nameClosesUp(inputs); !blobs.isEmpty())
        complain(blobs);
    SealCanvas canvas;
    const CompositionOutcome outcome = composeNameSeal(canvas, inputs, platform().homeDirectory());
    // The notice goes out with the underlying problem in brackets, and the run still goes on to
    // write the picture.
    if (!outcome.notice().isEmpty())
        complain(outcome.notice() + QLatin1String(" (") + outcome.problem + QLatin1Char(')'));
    if (const FileOutcome written = writeImageFile(canvas.BMP1, *out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
