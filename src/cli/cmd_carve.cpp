#include "cli/cli_commands.h"
#include "cli/cli_design.h"

#include "nc/carve_preview.h"
#include "canvas/design_files.h"
#include "nc/machine_transform.h"
#include "canvas/numbers.h"
#include "canvas/seal_sizes.h"

#include <QFile>

#include <cstdio>

namespace koruvan::cli {

namespace {

void usage()
{
    std::fputs("usage: koruvan-cli carve DESIGN --program P.nc --bit flat:D | v:ANGLE:TIP [options] [-o OUT.png]\n"
               "Simulates what the program cuts with the bit, against the design it was made from, and\n"
               "prints the share of the raised face the bit takes, the share of the area to carve left\n"
               "standing and the machine time. -o writes the picture: raised face white, carved grey,\n"
               "face taken red, area left blue.\n"
               "The program's mapping, as given to nc:\n"
               "  --diameter TEXT  seal diameter in mm (default: the design's own size)\n"
               "  --angle TEXT     engraving angle in degrees (0)\n"
               "  --flip           left-right flip\n",
               stderr);
}

} // namespace

int runCarve(const QStringList &args)
{
    QString design, programPath, output, bitText;
    QString diameterText, angleText = QStringLiteral("0");
    bool flip = false, bitGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--program") || arg == QLatin1String("--bit") || arg == QLatin1String("-o") ||
            arg == QLatin1String("--diameter") || arg == QLatin1String("--angle")) {
            if (i + 1 >= args.size()) {
                complain(QStringLiteral("carve: %1 needs a value").arg(arg));
                return 2;
            }
            const QString value = args[++i];
            if (arg == QLatin1String("--program"))
                programPath = value;
            else if (arg == QLatin1String("--bit"))
                bitText = value, bitGiven = true;
            else if (arg == QLatin1String("-o"))
                output = value;
            else if (arg == QLatin1String("--diameter"))
                diameterText = value;
            else
                angleText = value;
        } else if (arg == QLatin1String("--flip")) {
            flip = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage();
            return 0;
        } else if (arg.startsWith(QLatin1Char('-')) || !design.isEmpty()) {
            usage();
            return 2;
        } else {
            design = arg;
        }
    }
    if (design.isEmpty() || programPath.isEmpty() || !bitGiven) {
        usage();
        return 2;
    }
    const BitReading reading = readCarvingBit(bitText);
    if (!reading.bit || !reading.bit->known()) {
        complain(QStringLiteral("carve: --bit: %1")
                     .arg(reading.bit ? QStringLiteral("the bit is empty (flat:D or v:ANGLE:TIP)") : reading.failure));
        return 1;
    }
    const auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    std::optional<double> diameter =
        diameterText.isEmpty() ? std::optional<double>(mmForCanvasSide(canvas->width())) : parseReal(diameterText);
    if (!diameter || !(*diameter > 0 && *diameter <= 30)) {
        complain(
            QStringLiteral("carve: --diameter: \"%1\" is not a diameter above 0 and at most 30 mm").arg(diameterText));
        return 1;
    }
    const std::optional<double> angle = parseReal(angleText);
    if (!angle || !(*angle >= -360 && *angle <= 360)) {
        complain(QStringLiteral("carve: --angle: \"%1\" is not an angle from -360 to 360 degrees").arg(angleText));
        return 1;
    }
    // The program of an unframed design is made at its effective diameter.
    if (!canvas->WAKU_HANBETSU())
        *diameter = formatReal(unframedDiameter(*diameter, canvas->height())).toDouble();

    QFile file(programPath);
    if (!file.open(QIODevice::ReadOnly)) {
        complain(QStringLiteral("carve: cannot read %1: %2").arg(programPath, file.errorString()));
        return 2;
    }
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    const MachineTransform transform(canvas->width(), canvas->height(), *diameter, *angle, flip);
    const CarveSimulation carved = simulateCarve(lines, *reading.bit, *canvas, transform);

    if (!output.isEmpty()) {
        if (const FileOutcome written = writeImageFile(carved.picture, output, "PNG"); !written) {
            complain(written.message);
            return 1;
        }
    }
    std::printf(
        "face lost: %s %%\nleft: %s %%\ntime: %s s\n", qPrintable(QString::number(carved.lostPercent(), 'f', 1)),
        qPrintable(QString::number(carved.leftPercent(), 'f', 1)), qPrintable(QString::number(carved.seconds, 'f', 1)));
    return 0;
}

} // namespace koruvan::cli
