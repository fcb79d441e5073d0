// koruvan-cli order, materials and import: the order page, the material list and the
// picture import as the windows make them.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "canvas/file_safety.h"

#include "shop/order_page.h"
#include "shop/picture_import.h"
#include "canvas/seal_layout.h"
#include "shop/seal_material.h"
#include "canvas/seal_sizes.h"
#include "shop/shop_host.h"
#include "shop/shop_order.h"
#include "canvas/size_change.h"

#include <QBuffer>

#include <cstdio>

namespace koruvan::cli {

namespace {

// The picture area of the import window as it opens.
constexpr QSize kImportView(574, 381);

int usage(const char *text, const QString &reason = QString())
{
    if (!reason.isEmpty())
        complain(reason);
    std::fputs(text, stderr);
    return 2;
}

bool writeOutput(const QString &path, const QByteArray &bytes)
{
    const QString failure = replaceFileContents(path, bytes);
    if (failure.isEmpty())
        return true;
    complain(QStringLiteral("cannot write %1: %2").arg(path, failure));
    return false;
}

int sizeIndexOf(const QString &text)
{
    for (int i = 0; i < kSizeCount; ++i)
        if (sizeLabel(i) == text)
            return i;
    return -1;
}

} // namespace

int runOrder(const QStringList &arguments)
{
    constexpr char kUsage[] = "usage: koruvan-cli order DESIGN [--shop HOST] [--size S] -o PAGE.html\n"
                              "Writes the order page of a design as the order button does, with the\n"
                              "material choice fetched from the shop for the design's size. A design of\n"
                              "a size the shop sells no blank of is refused unless --size names the\n"
                              "blank (10.5 12 ... 角12 ...); the design is then laid out at that size.\n";
    useConsolePlatform();
    QStringList args = arguments;
    QString error;
    if (!takeShopHostOption(args, &error))
        return usage(kUsage, error);
    QString design, out, blank;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-o") && i + 1 < args.size() && out.isEmpty())
            out = args[++i];
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size() && blank.isEmpty())
            blank = args[++i];
        else if (!args[i].startsWith(QLatin1Char('-')) && design.isEmpty())
            design = args[i];
        else
            return usage(kUsage, QStringLiteral("unexpected argument %1").arg(args[i]));
    }
    if (design.isEmpty() || out.isEmpty())
        return usage(kUsage);
    auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    const OrderSize size = checkOrderSize(*canvas);
    const QString sold = size.sold.join(QLatin1Char(' '));
    if (!blank.isEmpty()) {
        const int index = sizeIndexOf(blank);
        if (index < 0 || !size.sold.contains(sizeLabel(index)))
            return usage(kUsage, QStringLiteral("no blank of size \"%1\" is sold; the shop sells %2").arg(blank, sold));
        if (index != size.design)
            changeSealSize(*canvas, index);
    } else if (!size.isSold()) {
        complain(size.notSoldText() + QStringLiteral(" The shop sells %1; name the blank with --size.").arg(sold));
        return 2;
    }
    // A page without the shop's material choice cannot order: the shop refuses its post.
    const OrderPageBuild build = buildOrderPage(*canvas);
    if (!build.refusal.isEmpty()) {
        complain(
            QStringLiteral("the shop's material choice holds %1; the order page was not written").arg(build.refusal));
        return 1;
    }
    if (!build.fetchError.isEmpty()) {
        complain(QStringLiteral("the shop's material choice could not be fetched (%1); the order page was not written")
                     .arg(build.fetchError));
        return 1;
    }
    return writeOutput(out, build.page) ? 0 : 1;
}

int runMaterials(const QStringList &arguments)
{
    constexpr char kUsage[] = "usage: koruvan-cli materials [--shop HOST] [--fetch | --offline]\n"
                              "Lists the seal material entries (label, TAB, material code, TAB, size\n"
                              "code): the built-in ones, and with --fetch those of the shop's price list\n"
                              "(exit 1 when it cannot be fetched); --offline: the built-in ones only.\n";
    useConsolePlatform();
    QStringList args = arguments;
    QString error;
    if (!takeShopHostOption(args, &error))
        return usage(kUsage, error);
    bool fetch = false, offline = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--fetch") && !offline)
            fetch = true;
        else if (arg == QLatin1String("--offline") && !fetch)
            offline = true;
        else
            return usage(kUsage, QStringLiteral("unexpected argument %1").arg(arg));
    }
    std::vector<MaterialEntry> entries = builtInMaterials();
    if (fetch) {
        PriceListFetch fetched = fetchShopPriceList();
        if (!fetched.error.isEmpty()) {
            complain(QStringLiteral("the shop's price list could not be fetched: %1").arg(fetched.error));
            return 1;
        }
        for (MaterialEntry &entry : fetched.entries)
            entries.push_back(std::move(entry));
    }
    // A field of the shop's text may hold a TAB or a line break, which would split the row.
    const auto field = [](const QString &value) {
        QString clean;
        clean.reserve(value.size());
        for (const QChar ch : value)
            if (ch.category() != QChar::Other_Control)
                clean += ch;
        return clean.toUtf8();
    };
    QByteArray text;
    for (const MaterialEntry &entry : entries)
        text += field(entry.label) + '\t' + field(entry.material) + '\t' + field(entry.size) + '\n';
    return writeStandardOutput(text) ? 0 : 1;
}

int runImport(const QStringList &args)
{
    useConsolePlatform();
    constexpr char kUsage[] =
        "usage: koruvan-cli import PICTURE --size S [--threshold N] -o OUT.png\n"
        "Imports a picture (PNG, BMP, JPEG, GIF, ...) as the import window does with its first view\n"
        "(fit, \"範囲確定\", threshold N from 0 to 65535, default 33000) into a seal\n"
        "design of size S with its face and frame.\n"
        "  S: 10 10.5 12 13.5 15 16.5 18 角9 角10.5 角12 角13.5 角15 角18 角21 角24\n";
    QString picturePath, out, size;
    int threshold = kStartThreshold;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("-o") && hasValue && out.isEmpty()) {
            out = args[++i];
        } else if (arg == QLatin1String("--size") && hasValue && size.isEmpty()) {
            size = args[++i];
        } else if (arg == QLatin1String("--threshold") && hasValue) {
            bool number = false;
            threshold = args[++i].toInt(&number);
            if (!number || threshold < 0 || threshold > 65535)
                return usage(kUsage, QStringLiteral("threshold \"%1\" is not a number from 0 to 65535").arg(args[i]));
        } else if (!arg.startsWith(QLatin1Char('-')) && picturePath.isEmpty()) {
            picturePath = arg;
        } else {
            return usage(kUsage, QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (picturePath.isEmpty() || out.isEmpty() || size.isEmpty())
        return usage(kUsage);
    const int sizeIndex = sizeIndexOf(size);
    if (sizeIndex < 0)
        return usage(kUsage, QStringLiteral("\"%1\" is not a seal size").arg(size));
    const LoadedPicture loaded = loadImportPicture(picturePath);
    if (!loaded.error.isEmpty()) {
        complain(loaded.error);
        return 2;
    }
    SealCanvas canvas;
    composeEmptySeal(canvas, sizeIndex);
    takeImportedStrokes(canvas, importPictureAtStart(loaded.picture, kImportView, canvas.width(), threshold));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        canvas.BMP1.save(&buffer, "PNG");
    }
    return writeOutput(out, png) ? 0 : 1;
}

} // namespace koruvan::cli
