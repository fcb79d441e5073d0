#include "cli/cli_commands.h"
#include "cli/cli_design.h"

#include "canvas/design_files.h"
#include "shop/lettering_request.h"
#include "shop/name_composer.h"
#include "platform/platform.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_host.h"

#include <cstdio>

namespace koruvan::cli {

namespace {

constexpr char kUsage[] = "usage: koruvan-cli compose --surname TEXT [--given TEXT] [--typeface T] [--direction D]\n"
                          "                           [--size S] [--shop HOST] [--url] -o OUT.png\n"
                          "Composes a name seal as the editor's name entry does: the lettering from the shop,\n"
                          "or the built-in lettering (with a note) when the shop cannot be reached.\n"
                          "  T: 篆書 t, 印相 i, 古印 ko, 隷書 r, 楷書 ka, 行書 g (default 篆書)\n"
                          "  D: 縦 / 上から下 / tate, 右から左 / migi, 左から右 / hidari (default tate)\n"
                          "  S: 10 10.5 12 13.5 15 16.5 18 角9 角10.5 角12 角13.5 角15 角18 角21 角24 (default 10)\n"
                          "  --url  print the address of the shop's lettering picture and fetch nothing\n";

int sizeIndexOf(const QString &text)
{
    for (int i = 0; i < kSizeCount; ++i) {
        if (sizeLabel(i) == text)
            return i;
    }
    return -1;
}

int usageError(const QString &reason)
{
    if (!reason.isEmpty())
        complain(reason);
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int runCompose(const QStringList &arguments)
{
    useConsolePlatform();
    QStringList args = arguments;
    QString error;
    if (!takeShopHostOption(args, &error))
        return usageError(error);

    NameSealInputs inputs;
    QString out;
    bool surnameGiven = false, urlOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--url")) {
            urlOnly = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("%1 needs a value").arg(option));
        const QString value = args.at(++i);
        if (option == QLatin1String("--surname")) {
            inputs.surname = value;
            surnameGiven = true;
        } else if (option == QLatin1String("--given")) {
            inputs.givenName = value;
        } else if (option == QLatin1String("--typeface")) {
            if ((inputs.typeface = typefaceIndexOf(value)) < 0)
                return usageError(QStringLiteral("unknown typeface: %1").arg(value));
        } else if (option == QLatin1String("--direction")) {
            if ((inputs.direction = directionIndexOf(value)) < 0)
                return usageError(QStringLiteral("unknown direction: %1").arg(value));
        } else if (option == QLatin1String("--size")) {
            if ((inputs.sizeIndex = sizeIndexOf(value)) < 0)
                return usageError(QStringLiteral("unknown seal size: %1").arg(value));
        } else if (option == QLatin1String("-o")) {
            out = value;
        } else {
            return usageError(QStringLiteral("unknown option: %1").arg(option));
        }
    }
    if (!surnameGiven)
        return usageError(QStringLiteral("--surname is required"));

    if (urlOnly) {
        return writeStandardOutput(letteringUrl(inputs).toUtf8() + '\n') ? 0 : 1;
    }
    if (out.isEmpty())
        return usageError(QStringLiteral("-o OUT.png is required"));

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
    if (!outcome.notice().isEmpty())
        complain(outcome.notice() + QLatin1String(" (") + outcome.problem + QLatin1Char(')'));
    if (const FileOutcome written = writeImageFile(canvas.BMP1, out, "PNG"); !written) {
        complain(written.message);
        return 1;
    }
    return 0;
}

} // namespace koruvan::cli
