/*
 * Simulates an NC program with a chosen bit and compares the result with the design. The arguments
 * are checked first, then the design is loaded, because its width supplies the default diameter.
 * The program's lines, the bit, the canvas and the machine mapping then go into one simulation,
 * which yields both the optional picture and the printed figures.
 */
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

#include "nc/carve_preview.h"
#include "nc/nc_program.h"
#include "canvas/design_files.h"
#include "nc/machine_transform.h"
#include "canvas/numbers.h"
#include "canvas/seal_sizes.h"

#include <QFile>

#include <cstdio>
#include <optional>

namespace koruvan::cli {

namespace {

const CommandHelp kHelp{"carve", "DESIGN --program P.nc --bit flat:D|v:ANGLE:TIP [options] [-o OUT.png]",
                        "Simulates what the program cuts with the bit, against the design it was made from, and\n"
                        "prints the share of the raised face the bit takes, the share of the area to carve left\n"
                        "standing and the machine time.\n",
                        "The program's mapping (--diameter, --angle, --flip) is given as it was to nc.\n"};

} // namespace

// Returns 2 for a missing argument or an unreadable input file, 1 for a value that is refused or a
// picture that cannot be written, and 0 once the figures are printed. Each failure ends the
// command at once, so no figures follow an error.
int runCarve(const QStringList &args)
{
    CommandLine commandLine(kHelp, {
                                       {"--program", "P.nc", "the NC program to simulate"},
                                       {"--bit", "flat:D|v:ANGLE:TIP",
                                        "the bit: a flat end mill of diameter D mm, or a V bit of\n"
                                        "an included angle and a tip width (mm)"},
                                       {"-o", "OUT.png",
                                        "write the picture: raised face white, carved grey, face\n"
                                        "taken red, area left blue"},
                                       {"--diameter", "TEXT", "seal diameter in mm (default: the design's own size)"},
                                       {"--angle", "TEXT", "engraving angle in degrees (0)"},
                                       {"--flip", nullptr, "left-right flip"},
                                   });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto designs = commandLine.positionals(1, 1, "DESIGN");
    // The program path is asked for only when the design argument was accepted, so the single test
    // below covers both.
    const auto programPath = designs ? commandLine.required("program") : std::nullopt;
    if (!programPath)
        return 2;
    if (!commandLine.isSet("bit"))
        return commandLine.refuse(QStringLiteral("missing --bit flat:D|v:ANGLE:TIP"));
    const QString design = designs->first(), output = commandLine.value("o"), bitText = commandLine.value("bit");
    const QString diameterText = commandLine.value("diameter");
    const QString angleText = commandLine.optionalValue("angle").value_or(QStringLiteral("0"));
    const bool flip = commandLine.isSet("flip");
    const BitReading reading = readCarvingBit(bitText);
    // Two cases are refused: text that gives no bit, which carries its own failure message, and a
    // bit that was read but is not known, which is reported as empty.
    if (!reading.bit || !reading.bit->known()) {
        commandLine.say(
            QStringLiteral("--bit: %1")
                .arg(reading.bit ? QStringLiteral("the bit is empty (flat:D or v:ANGLE:TIP)") : reading.failure));
        return 1;
    }
    // loadDesign has already printed the reason when it returns null.
    const auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    // An empty text selects the design's own size: a canvas 250 pixels wide gives (250 - 40) *
    // 0.05 = 10.5 mm.
    const std::optional<double> diameter =
        diameterText.isEmpty() ? std::optional<double>(mmForCanvasSide(canvas->width())) : parseReal(diameterText);
    // Written as a negated range so that NaN is refused too, since every comparison with it is
    // false. The angle test below has the same form.
    if (!diameter || !(*diameter > 0 && *diameter <= 30)) {
        commandLine.say(
            QStringLiteral("--diameter: \"%1\" is not a diameter above 0 and at most 30 mm").arg(diameterText));
        return 1;
    }
    const std::optional<double> angle = parseReal(angleText);
    if (!angle || !(*angle >= -360 && *angle <= 360)) {
        commandLine.say(QStringLiteral("--angle: \"%1\" is not an angle from -360 to 360 degrees").arg(angleText));
        return 1;
    }

    QFile file(*programPath);
    if (!file.open(QIODevice::ReadOnly)) {
        commandLine.say(QStringLiteral("cannot read %1: %2").arg(*programPath, file.errorString()));
        return 2;
    }
    // Latin-1 maps every byte to one character, so no byte in the program can make decoding fail.
    // A final newline leaves an empty last line.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // The mapping must match the one the program was generated with; otherwise the cuts are
    // compared with the wrong places on the design.
    const MachineTransform transform(canvas->width(), canvas->height(), carvedDiameter(*canvas, *diameter), *angle,
                                     flip);
    const CarveSimulation carved = simulateCarve(lines, *reading.bit, *canvas, transform);

    // The picture is written before anything is printed, so a failed write leaves stdout empty.
    if (!output.isEmpty()) {
        if (const FileOutcome written = writeImageFile(carved.picture, output, "PNG"); !written) {
            complain(written.message);
            return 1;
        }
    }
    // QString::number ignores the locale, so the decimals always use a point and scripts can read
    // them.
    std::printf(
        "face lost: %s %%\nleft: %s %%\ntime: %s s\n", qPrintable(QString::number(carved.lostPercent(), 'f', 1)),
        qPrintable(QString::number(carved.leftPercent(), 'f', 1)), qPrintable(QString::number(carved.seconds, 'f', 1)));
    return 0;
}

} // namespace koruvan::cli
