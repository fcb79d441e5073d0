// koruvan-cli status, jog, zero, probe, trace and settings: setting the machine up on the
// blank through the machine session; each prints what the machine says afterwards.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"
#include "cli/command_line.h"
#include "cli/machine_port.h"

#include "machine/machine_lines.h"
#include "machine/machine_session.h"
#include "machine/machine_setup.h"
#include "machine/machine_setup_lines.h"
#include "machine/machine_setup_settings.h"
#include "canvas/numbers.h"
#include "cli/reset_on_signals.h"
#include "canvas/seal_sizes.h"
#include "machine/serial_link.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace koruvan::cli {

namespace {

constexpr char kExitStatus[] = "Exit status: 0 done, 2 bad argument or a port that cannot be opened, 3 a machine\n"
                               "error or alarm (named).\n";

// The port, the numbers given ("--x 1.5") and the plain arguments of a set-up command.
struct Arguments
{
    QString port;
    // Holds just the options that were given, under their names without dashes ("x", "feed"), so
    // an absent one can fall back to a default.
    std::map<QString, double> numbers;
    QStringList plain;

    // Returns the given value, or the fallback if the option was absent. An explicit 0 counts as
    // given: "--height 0" yields 0, not the fallback.
    double number(const char *name, double fallback) const
    {
        const auto given = numbers.find(QLatin1String(name));
        return given == numbers.end() ? fallback : given->second;
    }
};

// Reads the arguments; nothing when the command ends here with commandLine.exitStatus().
std::optional<Arguments> parseArguments(CommandLine &commandLine, const QStringList &args,
                                        std::initializer_list<const char *> numberOptions, qsizetype leastPlain = 0,
                                        qsizetype mostPlain = 0, const char *plainName = "")
{
    if (!commandLine.parse(args))
        return std::nullopt;
    Arguments parsed;
    const auto plain = commandLine.positionals(leastPlain, mostPlain, plainName);
    const auto port = plain ? commandLine.required("port") : std::nullopt;
    if (!port)
        return std::nullopt;
    parsed.port = *port;
    parsed.plain = *plain;
    // Only the options named by the caller are read as numbers. The first text that does not parse
    // refuses the whole command, so no operation starts with part of its numbers.
    for (const char *name : numberOptions) {
        const auto text = commandLine.optionalValue(name);
        if (!text)
            continue;
        const auto value = parseReal(*text);
        if (!value) {
            commandLine.refuse(QStringLiteral("--%1: \"%2\" is not a number").arg(QLatin1String(name), *text));
            return std::nullopt;
        }
        parsed.numbers[QLatin1String(name)] = *value;
    }
    return parsed;
}

QString axes(const AxisValues &v)
{
    // Three decimals, in the order X Y Z: 1.5, 0 and -2.25 become "1.500 0.000 -2.250".
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(v.x, 'f', 3), QString::number(v.y, 'f', 3), QString::number(v.z, 'f', 3));
}

// The port, the session over it and the set-up operations, for one command.
class Machine
{
public:
    bool open(const QString &port) { return openMachinePort(link_, port); }
    MachineSetup &setup() { return setup_; }

    // Runs what `start` begins to its end; the exit status, after the message.
    int run(const std::function<QString()> &start)
    {
        // Stays false until the finished signal reports success, so an operation that ends without
        // that signal counts as failed.
        bool ok = false;
        QString message;
        QEventLoop loop;
        // Connected before start() is called, so that an operation finishing within that call is
        // noticed too. The loop is the context object, so the connection goes away with it on
        // return; otherwise a second run() on the same setup_ would also call the old handler,
        // which refers to local variables that no longer exist.
        QObject::connect(&setup_, &MachineSetup::finished, &loop, [&](SetupOperation, bool done, const QString &why) {
            ok = done;
            message = why;
            loop.quit();
        });
        // A signal mid-operation stops the machine as "stream" does: a jog, a probe or a trace
        // must not go on moving after the command has ended.
        ResetOnSignals guard([&] {
            session_.stop();
            loop.quit();
        });
        // Without the signal handling in place nothing is started, so the machine is not set
        // moving with no way to stop it by a signal.
        if (!guard.ok())
            return refuseWithoutSignalGuard();
        // start() answers with the reason it could not begin, or with an empty text if nothing
        // stood in the way.
        if (const QString refused = start(); !refused.isEmpty()) {
            complain(refused);
            return kExitMachineFailure;
        }
        // If the operation already finished inside start(), quit() was called before the loop ran
        // and would have no effect on a later exec(), which would then keep waiting.
        if (setup_.isBusy())
            loop.exec();
        // Looked at before ok, since an interruption can leave ok false and would otherwise be
        // reported as a machine failure with an empty message.
        if (guard.interrupted()) {
            link_.finishWriting(kWriteTimeoutMs); // the reset, above all
            return reportInterrupted();
        }
        if (!ok) {
            complain(message);
            return kExitMachineFailure;
        }
        return 0;
    }
    // The state and both positions, as asked for afresh.
    int printStatus(bool withState)
    {
        // The positions are queried again, since the operation before may have moved the bit or
        // shifted the zero. For a nonzero status run() has already told the reason.
        if (const int status = run([this] { return setup_.queryStatus(); }))
            return status;
        // Relies on the successful query above, as the status is dereferenced without a test; the
        // order of the two must stay.
        const MachineStatus &status = *setup_.lastStatus();
        QString text;
        if (withState)
            text += QStringLiteral("state: %1\n").arg(status.state);
        text += QStringLiteral("work: %1\n").arg(axes(setup_.workPosition().value_or(AxisValues{})));
        if (withState)
            text += QStringLiteral("machine: %1\n").arg(axes(setup_.machinePosition().value_or(AxisValues{})));
        return writeStandardOutput(text.toUtf8()) ? 0 : kExitMachineFailure;
    }

private:
    // The order matters: members are built from top to bottom, and session_ needs link_ while
    // setup_ needs session_. They are destroyed in reverse, so the link goes last.
    SerialLink link_;
    MachineSession session_{link_};
    MachineSetup setup_{session_};
};

} // namespace

int runStatus(const QStringList &args)
{
    CommandLine commandLine({"status", "--port DEVICE",
                             "Prints the machine's state and its work and machine position (mm).\n", kExitStatus},
                            {kPortOption});
    const auto parsed = parseArguments(commandLine, args, {});
    if (!parsed)
        return commandLine.exitStatus();
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    return machine.printStatus(true);
}

int runJog(const QStringList &args)
{
    CommandLine commandLine({"jog", "--port DEVICE [--x MM] [--y MM] [--z MM] [--feed F]",
                             "Moves the bit by the given millimetres, waits until the machine is idle again\n"
                             "and prints the work position.\n",
                             kExitStatus},
                            {
                                kPortOption,
                                {"--x", "MM", "move along X by MM (negative: towards -X)"},
                                {"--y", "MM", "move along Y by MM"},
                                {"--z", "MM", "move along Z by MM"},
                                {"--feed", "F", "the feed in mm/min, above 0 (default: the machine window's)"},
                            });
    const auto parsed = parseArguments(commandLine, args, {"x", "y", "z", "feed"});
    if (!parsed)
        return commandLine.exitStatus();
    // Only a feed typed by the user is checked here. Written as !(x > 0) rather than x <= 0, the
    // test also refuses a NaN, for which both comparisons are false.
    if (parsed->numbers.contains(QStringLiteral("feed")) && !(parsed->number("feed", 0) > 0))
        return commandLine.refuse(QStringLiteral("--feed: \"%1\" is not above 0").arg(commandLine.value("feed")));
    // An axis that was not named gets 0: "--x 1.5" alone gives 1.5, 0, 0.
    const AxisValues delta{parsed->number("x", 0), parsed->number("y", 0), parsed->number("z", 0)};
    const double feed = parsed->number("feed", loadSetupPreferences().jogFeed);
    // The command text is built here just to learn whether there is a move at all; an empty one
    // ends the run before the port is opened.
    if (jogCommand(delta, feed).isEmpty())
        return commandLine.refuse(QStringLiteral("nothing to move"));
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().jog(delta, feed); }))
        return status;
    return machine.printStatus(false);
}

int runZero(const QStringList &args)
{
    CommandLine commandLine({"zero", "--port DEVICE [--xy] [--z]",
                             "Makes where the bit is the work zero (both without an option); a G92 offset\n"
                             "is cleared first.\n",
                             kExitStatus},
                            {
                                kPortOption,
                                {"--xy", nullptr, "zero X and Y"},
                                {"--z", nullptr, "zero Z"},
                            });
    const auto parsed = parseArguments(commandLine, args, {});
    if (!parsed)
        return commandLine.exitStatus();
    // No option means both: then xy and z are true. With --z alone xy is false and z true, so a
    // zero of Z alone is asked for.
    const bool neither = !commandLine.isSet("xy") && !commandLine.isSet("z");
    const bool xy = commandLine.isSet("xy") || neither;
    const bool z = commandLine.isSet("z") || neither;
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().zero(xy, z); }))
        return status;
    return machine.printStatus(false);
}

int runProbe(const QStringList &args)
{
    CommandLine commandLine({"probe", "--port DEVICE [--plate MM] [--distance MM] [--feed F] [--height MM]",
                             "Probes down onto a touch plate (G38.2), sets Z zero at the plate's thickness\n"
                             "and lifts the bit to the safe height above the plate; the defaults are the\n"
                             "machine window's.\n",
                             kExitStatus},
                            {
                                kPortOption,
                                {"--plate", "MM", "the plate's thickness, 0 or more"},
                                {"--distance", "MM", "how far down to probe at most, above 0"},
                                {"--feed", "F", "the probing feed in mm/min, above 0"},
                                {"--height", "MM", "the safe height above the plate, 0 or more"},
                            });
    const auto parsed = parseArguments(commandLine, args, {"plate", "distance", "feed", "height"});
    if (!parsed)
        return commandLine.exitStatus();
    const SetupPreferences preferences = loadSetupPreferences();
    // The stored preferences stand in for the numbers that were not given. The merged values are
    // then checked together, so a stored value out of range is refused just like a typed one.
    const ProbeSettings probe{
        parsed->number("plate", preferences.plateMm), parsed->number("distance", preferences.probeDistanceMm),
        parsed->number("feed", preferences.probeFeed), parsed->number("height", preferences.safeHeightMm)};
    if (probe.plateMm < 0 || !(probe.distanceMm > 0) || !(probe.feed > 0) || probe.safeHeightMm < 0)
        return commandLine.refuse(QStringLiteral("the plate and the height must be 0 or more, the distance and the "
                                                 "feed above 0"));
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().probe(probe); }))
        return status;
    // Printed only after run() succeeded, since the result is dereferenced without a test, and
    // before printStatus() starts another operation.
    std::printf("probe: %s\n", qPrintable(axes(machine.setup().lastProbe()->values)));
    return machine.printStatus(false);
}

int runTrace(const QStringList &args)
{
    CommandLine commandLine(
        {"trace", "DESIGN_OR_PROGRAM --port DEVICE [--height MM] [--feed F] [--size MM] [--angle DEG] [--flip]",
         "With the spindle off, at the safe height, traces the seal's outline (a design:\n"
         "its circle or square, of its size or --size, turned as the program turns it)\n"
         "or the bounding box of a program's cuts (an NC program), then returns.\n",
         kExitStatus},
        {
            kPortOption,
            {"--height", "MM", "the height to trace at, 0 or more (default: the safe height)"},
            {"--feed", "F", "the tracing feed in mm/min, above 0"},
            {"--size", "MM", "a design's size in mm (default: its own)"},
            {"--angle", "DEG", "a design's engraving angle (0)"},
            {"--flip", nullptr, "a design's left-right flip"},
        });
    const auto parsed =
        parseArguments(commandLine, args, {"height", "feed", "angle", "size"}, 1, 1, "DESIGN_OR_PROGRAM");
    if (!parsed)
        return commandLine.exitStatus();
    const SetupPreferences preferences = loadSetupPreferences();
    const double height = parsed->number("height", preferences.safeHeightMm);
    const double feed = parsed->number("feed", preferences.traceFeed);
    if (height < 0 || !(feed > 0))
        return commandLine.refuse(QStringLiteral("the height must be 0 or more and the feed above 0"));
    const QString path = parsed->plain.first();
    // A function and not finished lines, because the trace depends on the start position, which is
    // not known until the machine is connected. Both branches below fill it before the port is
    // opened.
    std::function<QStringList(const AxisValues &)> traceFrom;
    // The suffix alone decides, in any letter case: "seal.PNG" is loaded as a design, while a file
    // without one of the two suffixes is read as the text of an NC program.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp")) {
        const auto design = loadDesign(path);
        if (!design)
            return 2;
        // Size, angle and flip come into play for a design only; the other branch does not look at
        // them. Without --size the size follows from the canvas width.
        const OutlineShape shape{design->KAKUMARU_HANBETSU(), parsed->number("size", mmForCanvasSide(design->width())),
                                 parsed->number("angle", 0.0), commandLine.isSet("flip")};
        if (!(shape.sizeMm > 0))
            return commandLine.refuse(QStringLiteral("the size must be above 0"));
        // Captured by value: shape is gone by the time the function is called, after this block
        // has ended.
        traceFrom = [shape, height, feed](const AxisValues &start) {
            return outlineTraceLines(shape, height, feed, start);
        };
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            complain(QStringLiteral("cannot read %1").arg(path));
            return 2;
        }
        // No bounds means that there are no cuts to go around, so the command ends before the port
        // is opened.
        const auto bounds = programBounds(programLines(QString::fromUtf8(file.readAll())));
        if (!bounds) {
            complain(QStringLiteral("%1: the program cuts nothing").arg(path));
            return 2;
        }
        traceFrom = [bounds, height, feed](const AxisValues &start) {
            return boundsTraceLines(*bounds, height, feed, start);
        };
    }
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().trace(traceFrom); }))
        return status;
    return machine.printStatus(false);
}

int runSettings(const QStringList &args)
{
    CommandLine commandLine({"settings", "--port DEVICE [N=V ...]",
                             "Writes each setting $N=V and reads it back, then lists the machine's settings:\n"
                             "number, name, value, unit.\n",
                             kExitStatus},
                            {kPortOption});
    const auto parsed = parseArguments(commandLine, args, {}, 0, std::numeric_limits<qsizetype>::max());
    if (!parsed)
        return commandLine.exitStatus();
    // The value as MachineSetup::writeSetting takes it: nothing that could start another command.
    static const QRegularExpression assignment(QStringLiteral("^\\$?([0-9]+)=([0-9A-Za-z.+-]{1,20})$"));
    // All arguments are checked before the port is opened, so one bad argument means that none of
    // the settings is written. A list keeps the order given, and a setting named twice is written
    // twice.
    QList<std::pair<int, QString>> changes;
    for (const QString &arg : parsed->plain) {
        // "$110=500" and "110=500" both give 110 and "500"; "110=" and "110=5 0" do not match.
        const auto match = assignment.match(arg);
        // Every setting of the firmware is a number: anything else is a bad argument here,
        // not a question for the machine.
        if (!match.hasMatch() || !parseReal(match.captured(2)))
            return commandLine.refuse(QStringLiteral("\"%1\" is not a setting N=V with a number V").arg(arg));
        changes.push_back({match.captured(1).toInt(), match.captured(2)});
    }
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    // The first failure ends the loop: settings written before it are not put back, those after it
    // are not tried, and no table is printed.
    for (const auto &[id, value] : changes) {
        // The lambda copies id and value under their own names because before C++20 a lambda
        // cannot capture structured bindings directly.
        if (const int status =
                machine.run([&, id = id, value = value] { return machine.setup().writeSetting(id, value); }))
            return status;
    }
    // With nothing to write, the settings have to be read for the table; after a change the table
    // is taken as the writes left it.
    if (changes.isEmpty()) {
        if (const int status = machine.run([&] { return machine.setup().readSettings(); }))
            return status;
    }
    QString table;
    // The three texts go into one arg() call, so a "%3" inside a name would not be mistaken for a
    // placeholder.
    for (const SettingRow &row : machine.setup().settingsTable())
        table += QStringLiteral("$%1\t%2\t%3\t%4\n").arg(row.id).arg(row.name, row.value, row.unit);
    return writeStandardOutput(table.toUtf8()) ? 0 : kExitMachineFailure;
}

} // namespace koruvan::cli
