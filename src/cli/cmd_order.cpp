// koruvan-cli order, materials and import: the order page, the material list and the
// picture import as the windows make them.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"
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

// --shop HOST, for the commands that reach the shop; false after the refusal.
bool useShopOption(const CommandLine &commandLine)
{
    // Without the option the host is left as it is and the command goes on. The refusal is made
    // here; the callers return 2 themselves.
    const auto host = commandLine.optionalValue("shop");
    if (!host || setShopHostOverride(*host))
        return true;
    commandLine.refuse(QStringLiteral("--shop: not a host name with an optional port: %1").arg(*host));
    return false;
}

constexpr CommandOption kShopOption{"--shop", "HOST", "the shop's host, e.g. 127.0.0.1:8640"};

// Writes the bytes through replaceFileContents(), which answers with an empty text on success. A
// failure is told here, so callers only choose the exit status.
bool writeOutput(const QString &path, const QByteArray &bytes)
{
    const QString failure = replaceFileContents(path, bytes);
    if (failure.isEmpty())
        return true;
    complain(QStringLiteral("cannot write %1: %2").arg(path, failure));
    return false;
}

// Wants an exact match with a label; the index is the position in the size list, or -1 when no
// label fits. Callers must test for -1 before using it.
int sizeIndexOf(const QString &text)
{
    for (int i = 0; i < kSizeCount; ++i)
        if (sizeLabel(i) == text)
            return i;
    return -1;
}

} // namespace

int runOrder(const QStringList &args)
{
    useConsolePlatform();
    CommandLine commandLine({"order", "DESIGN [--shop HOST] [--size S] -o PAGE.html",
                             "Writes the order page of a design as the order button does, with the\n"
                             "material choice fetched from the shop for the design's size. A design of\n"
                             "a size the shop sells no blank of is refused unless --size names the\n"
                             "blank; the design is then laid out at that size.\n"},
                            {
                                kShopOption,
                                {"--size", "S", "the blank to order (10.5 12 ... 角12 ...), one the shop sells"},
                                {"-o", "PAGE.html", "the order page to write"},
                            });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto designs = commandLine.positionals(1, 1, "DESIGN");
    // Without a design -o is not asked for and out stays empty, so one test ends the command for
    // either fault.
    const auto out = designs ? commandLine.required("o") : std::nullopt;
    if (!out || !useShopOption(commandLine))
        return 2;
    const QString design = designs->first(), blank = commandLine.value("size");
    auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    // The size is settled before buildOrderPage() runs, because the material choice is fetched for
    // the size the canvas has then.
    const OrderSize size = checkOrderSize(*canvas);
    const QString sold = size.sold.join(QLatin1Char(' '));
    // An empty --size is treated like none at all, and the design's own size then has to be a sold
    // one.
    if (!blank.isEmpty()) {
        const int index = sizeIndexOf(blank);
        // Two cases share the refusal: text that is no size label, and a real size that is missing
        // from the sold list. The index test comes first so that sizeLabel() is not called with
        // -1.
        if (index < 0 || !size.sold.contains(sizeLabel(index)))
            return commandLine.refuse(
                QStringLiteral("--size: no blank of size \"%1\" is sold; the shop sells %2").arg(blank, sold));
        // A design that already has the ordered size is not laid out again, so it stays as loaded.
        if (index != size.design)
            changeSealSize(*canvas, index);
    } else if (!size.isSold()) {
        complain(size.notSoldText() + QStringLiteral(" The shop sells %1; name the blank with --size.").arg(sold));
        return 2;
    }
    // A page without the shop's material choice cannot order: the shop refuses its post.
    const OrderPageBuild build = buildOrderPage(*canvas);
    // A refused choice and a failed fetch both return before writeOutput(), so an existing page at
    // that path is not replaced.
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
    return writeOutput(*out, build.page) ? 0 : 1;
}

int runMaterials(const QStringList &args)
{
    useConsolePlatform();
    CommandLine commandLine({"materials", "[--shop HOST] [--fetch | --offline]",
                             "Lists the seal material entries (label, TAB, material code, TAB, size\n"
                             "code): the built-in ones, and with --fetch those of the shop's price list\n"
                             "(exit 1 when it cannot be fetched).\n"},
                            {
                                kShopOption,
                                {"--fetch", nullptr, "add the entries of the shop's price list"},
                                {"--offline", nullptr, "the built-in entries only (the default)"},
                            });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    if (!commandLine.positionals(0, 0, "") || !useShopOption(commandLine))
        return 2;
    const bool fetch = commandLine.isSet("fetch");
    // --offline alone changes nothing, as the built-in list is the default; it matters only as a
    // contradiction to --fetch.
    if (fetch && commandLine.isSet("offline"))
        return commandLine.refuse(QStringLiteral("--fetch and --offline exclude each other"));
    // The built-in entries come first and the shop's are added behind them. Nothing removes
    // duplicates, so an entry in both lists is printed twice.
    std::vector<MaterialEntry> entries = builtInMaterials();
    if (fetch) {
        // On failure the command ends before printing, so the built-in rows are not mistaken for
        // the full list.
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
        // Drops control characters and keeps the rest: "A", TAB, "B" comes out as "AB", and the
        // row keeps its three columns.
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
    CommandLine commandLine({"import", "PICTURE --size S [--threshold N] -o OUT.png",
                             "Imports a picture (PNG, BMP, JPEG, GIF, ...) as the import window does with its\n"
                             "first view (fit, \"範囲確定\", the threshold) into a seal design of size S with\n"
                             "its face and frame.\n"},
                            {
                                {"--size", "S",
                                 "the seal size: 10 10.5 12 13.5 15 16.5 18 角9 角10.5 角12\n"
                                 "角13.5 角15 角18 角21 角24"},
                                {"--threshold", "N", "the threshold, 0 to 65535 (33000)"},
                                {"-o", "OUT.png", "the design file to write"},
                            });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto pictures = commandLine.positionals(1, 1, "PICTURE");
    // Each argument is asked for only if the one before was there, so the test of out covers all
    // three.
    const auto size = pictures ? commandLine.required("size") : std::nullopt;
    const auto out = size ? commandLine.required("o") : std::nullopt;
    if (!out)
        return 2;
    int threshold = kStartThreshold;
    if (const auto text = commandLine.optionalValue("threshold")) {
        bool number = false;
        // toInt() returns 0 for text that is no number, and 0 is a valid threshold, so the
        // separate flag is needed to tell the two apart. Both ends, 0 and 65535, are accepted.
        threshold = text->toInt(&number);
        if (!number || threshold < 0 || threshold > 65535)
            return commandLine.refuse(QStringLiteral("--threshold: \"%1\" is not a number from 0 to 65535").arg(*text));
    }
    const QString picturePath = pictures->first();
    // Checked before the picture is read, so that a wrong size is reported without loading it.
    const int sizeIndex = sizeIndexOf(*size);
    if (sizeIndex < 0)
        return commandLine.refuse(QStringLiteral("--size: \"%1\" is not a seal size").arg(*size));
    const LoadedPicture loaded = loadImportPicture(picturePath);
    if (!loaded.error.isEmpty()) {
        complain(loaded.error);
        return 2;
    }
    SealCanvas canvas;
    // The empty seal must come first: the import below is given canvas.width(), and the strokes go
    // into the canvas laid out here.
    composeEmptySeal(canvas, sizeIndex);
    takeImportedStrokes(canvas, importPictureAtStart(loaded.picture, kImportView, canvas.width(), threshold));
    // The PNG is made in memory first and then handed to writeOutput() whole. The inner block ends
    // the buffer before the bytes are used.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        canvas.BMP1.save(&buffer, "PNG");
    }
    return writeOutput(*out, png) ? 0 : 1;
}

} // namespace koruvan::cli
