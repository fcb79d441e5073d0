/*
 * Makes the NC program of a design from command-line values. The engraving values stay text all
 * the way into generateNcProgram(), which can name the value it failed on, so that the message
 * points at the matching option. The motion settings are a separate set of numbers that affect
 * only the time summary. The program goes to a file or to stdout, while the reach report and the
 * summary go to stderr, so piped output holds nothing but the program.
 */
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"

#include "nc/nc_program.h"
#include "canvas/numbers.h"
#include "canvas/seal_sizes.h"
#include "nc/toolpath_summary.h"

#include <cstdio>
#include <utility>

namespace koruvan::cli {

namespace {

const CommandHelp kHelp{"nc", "DESIGN [options] [-o FILE]",
                        "Writes the NC program (\"tyokokudata.nc\") of a design, to stdout without -o.\n"
                        "Each value is taken as the text the panel's box would hold.\n",
                        "The summary's time follows the machine's motion settings (GRBL's defaults unless\n"
                        "given; a list X,Y,Z or one value for all axes).\n"};

// The option that sets a value, for messages about it.
QString optionName(EngravingValue value)
{
    switch (value) {
    case EngravingValue::Diameter:
        return QStringLiteral("--diameter");
    case EngravingValue::OutlineDepth:
        return QStringLiteral("--outline-depth");
    case EngravingValue::MainDepth:
        return QStringLiteral("--main-depth");
    case EngravingValue::OutlineFeed:
        return QStringLiteral("--outline-feed");
    case EngravingValue::MainFeed:
        return QStringLiteral("--main-feed");
    case EngravingValue::ReturnFeed:
        return QStringLiteral("--return-feed");
    case EngravingValue::Spindle:
        return QStringLiteral("--spindle");
    case EngravingValue::Angle:
        return QStringLiteral("--angle");
    case EngravingValue::Bit:
        return QStringLiteral("--bit");
    case EngravingValue::PassDepth:
        return QStringLiteral("--pass-depth");
    }
    // Reached only by a value outside the cases above; the message then has an empty option name.
    return {};
}

// "--max-rate 800" or "--max-rate 800,800,300" into $first..$first+2; false when a value
// is not a number the machine would take.
bool applyAxisValues(MotionSettings &settings, int first, const QString &text)
{
    // "800" gives one part and "800,800,300" three; "800,800" gives two and is refused, since one
    // axis would be left without a value.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 1 && parts.size() != 3)
        return false;
    // A single value is used for all three axes. With first 110, "800,800,300" sets 110 and 111 to
    // 800 and 112 to 300. A bad later part returns false with the earlier ones already applied, so
    // the caller must not go on with these settings.
    for (int axis = 0; axis < 3; ++axis) {
        const auto value = parseReal(parts[parts.size() == 1 ? 0 : axis]);
        if (!value || !settings.apply(first + axis, *value))
            return false;
    }
    return true;
}

} // namespace

int runNc(const QStringList &args)
{
    CommandLine commandLine(kHelp, {
                                       {"-o", "FILE", "write the program to FILE (default: stdout)"},
                                       {"--diameter", "TEXT", "seal diameter in mm (default: the design's own size)"},
                                       {"--outline-depth", "TEXT", "outline carving depth (0.25)"},
                                       {"--main-depth", "TEXT", "main carving depth (0.65)"},
                                       {"--outline-feed", "TEXT", "outline carving feed (150)"},
                                       {"--main-feed", "TEXT", "main carving feed (250)"},
                                       {"--return-feed", "TEXT", "head and return feed (400)"},
                                       {"--spindle", "TEXT", "spindle speed (850)"},
                                       {"--angle", "TEXT", "engraving angle in degrees (0)"},
                                       {"--back-and-forth", nullptr, "cut every trace again backwards"},
                                       {"--flip", nullptr, "left-right flip"},
                                       {"--bit", "flat:D|v:ANGLE:TIP",
                                        "the bit: a flat end mill of diameter D mm, or a V bit of an\n"
                                        "included angle and a tip width (mm); the passes then keep the\n"
                                        "bit off the raised face and say on stderr what it cannot reach"},
                                       {"--pass-depth", "TEXT", "deepest cut in one pass, mm (with --bit)"},
                                       {"--summary", nullptr, "print a toolpath summary on stderr"},
                                       {"--junction-deviation", "MM", "$11 for the summary's time (0.010)"},
                                       {"--max-rate", "MM_PER_MIN", "$110-$112 for the summary's time (500)"},
                                       {"--acceleration", "MM_PER_S2", "$120-$122 for the summary's time (10)"},
                                   });
    if (!commandLine.parse(args))
        return commandLine.exitStatus();
    const auto positionals = commandLine.positionals(1, 1, "DESIGN");
    if (!positionals)
        return 2;
    const QString design = positionals->first();
    const QString output = commandLine.value("o");
    const bool summary = commandLine.isSet("summary");

    EngravingTexts texts;
    // Ties the option names to the fields they fill, so one loop handles them all. The pointers
    // refer to texts, which must stay in place while the table is used.
    const std::pair<const char *, std::optional<QString> *> boxes[] = {
        {"outline-depth", &texts.outlineDepth},
        {"main-depth", &texts.mainDepth},
        {"outline-feed", &texts.outlineFeed},
        {"main-feed", &texts.mainFeed},
        {"return-feed", &texts.returnFeed},
        {"spindle", &texts.spindle},
        {"angle", &texts.angle},
    };
    // An option that was not given leaves its field untouched, which keeps "not given" apart from
    // "given as empty text".
    for (const auto &[name, text] : boxes) {
        if (const auto given = commandLine.optionalValue(name))
            *text = given;
    }
    texts.backAndForth = commandLine.isSet("back-and-forth");
    texts.flip = commandLine.isSet("flip");
    // Read now but placed in texts after the design is loaded, because the default diameter comes
    // from the canvas width.
    const std::optional<QString> diameter = commandLine.optionalValue("diameter"),
                                 bit = commandLine.optionalValue("bit"),
                                 passDepth = commandLine.optionalValue("pass-depth");

    MotionSettings motion;
    // The motion options are checked even without --summary, and before the design is loaded, so a
    // bad number ends the command early.
    if (const auto value = commandLine.optionalValue("junction-deviation")) {
        const auto number = parseReal(*value);
        if (!number || !motion.apply(11, *number))
            return commandLine.refuse(QStringLiteral("--junction-deviation: \"%1\" is not a usable value").arg(*value));
    }
    // The number is the setting of the first axis; applyAxisValues() adds 1 and 2 for the others,
    // so "max-rate" covers 110 to 112 and "acceleration" 120 to 122.
    for (const auto &[name, first] : {std::pair{"max-rate", 110}, std::pair{"acceleration", 120}}) {
        if (const auto value = commandLine.optionalValue(name); value && !applyAxisValues(motion, first, *value))
            return commandLine.refuse(
                QStringLiteral("--%1: \"%2\" is not a usable value").arg(QLatin1String(name), *value));
    }

    const auto canvas = loadDesign(design);
    if (!canvas)
        return 2;
    // The design's own size is turned into text as well, so that it goes the same way through
    // generateNcProgram() as a typed diameter.
    texts.diameter = diameter.value_or(formatReal(mmForCanvasSide(canvas->width())));
    // From here an absent --bit and an empty one look the same in texts, so the checks below test
    // the optionals instead. The same holds for --pass-depth.
    texts.bit = bit.value_or(QString());
    texts.passDepth = passDepth.value_or(QString());
    // An option given with an empty value is refused, not taken for "no bit".
    if (bit && bit->isEmpty()) {
        complain(QStringLiteral("nc: --bit: the bit is empty (flat:D or v:ANGLE:TIP)"));
        return 1;
    }
    if (passDepth && passDepth->isEmpty()) {
        complain(QStringLiteral("nc: --pass-depth: the depth is empty"));
        return 1;
    }

    const NcProgram program = generateNcProgram(*canvas, texts);
    if (!program.ok()) {
        // The option first, then the panel's box name and the value.
        complain(program.failedValue
                     ? QStringLiteral("nc: %1: %2").arg(optionName(*program.failedValue), program.failure)
                     : program.failure);
        return 1;
    }
    if (output.isEmpty()) {
        QByteArray bytes;
        for (const QString &line : program.lines)
            bytes += line.toUtf8() + '\n';
        if (!writeStandardOutput(bytes))
            return 1;
    } else if (const FileOutcome written = writeTextLines(program.lines, output); !written) {
        complain(written.message);
        return 1;
    }

    // With 50 of 2000 pixels out of reach this prints 2.5 %; the 100.0 makes the division a
    // floating-point one. It is a report and does not change the exit status.
    if (program.bit.known() && program.unreachablePixels > 0)
        std::fprintf(stderr, "out of the bit's reach: %d of %d pixels to carve (%s %%)\n", program.unreachablePixels,
                     program.carvePixels,
                     qPrintable(QString::number(100.0 * program.unreachablePixels / program.carvePixels, 'f', 1)));
    // Works from the finished program lines, so it measures the same program that was just
    // written.
    if (summary) {
        const ToolpathSummary s = summarizeToolpath(program.lines, motion);
        std::fprintf(stderr, "traces: %d\nplunges: %d\ncutting: %s mm\nrapid: %s mm\ntime: %s s\n", s.traces, s.plunges,
                     qPrintable(QString::number(s.cuttingMm, 'f', 3)), qPrintable(QString::number(s.rapidMm, 'f', 3)),
                     qPrintable(QString::number(s.seconds, 'f', 1)));
    }
    return 0;
}

} // namespace koruvan::cli
