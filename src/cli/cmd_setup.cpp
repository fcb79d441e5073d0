// koruvan-cli status, jog, zero, probe, trace and settings: setting the machine up on the
// blank through the machine session; each prints what the machine says afterwards.
#include "cli/cli_commands.h"
#include "cli/cli_design.h"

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
#include <map>
#include <optional>

namespace koruvan::cli {

namespace {

constexpr int kExitMachineFailure = 3;
constexpr int kWriteTimeoutMs = 2000;

// Options with a number ("--x 1.5"), flags ("--xy") and plain arguments.
struct Arguments
{
    QString port;
    std::map<QString, double> numbers;
    QStringList flags;
    QStringList plain;
};

std::optional<Arguments> parseArguments(const QStringList &args, const QStringList &numberOptions,
                                        const QStringList &flagOptions)
{
    Arguments parsed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--port") && i + 1 < args.size()) {
            parsed.port = args.at(++i);
        } else if (numberOptions.contains(arg) && i + 1 < args.size()) {
            const auto value = parseReal(args.at(++i));
            if (!value)
                return std::nullopt;
            parsed.numbers[arg] = *value;
        } else if (flagOptions.contains(arg)) {
            parsed.flags << arg;
        } else if (!arg.startsWith(QLatin1String("--"))) {
            parsed.plain << arg;
        } else {
            return std::nullopt;
        }
    }
    if (parsed.port.isEmpty())
        return std::nullopt;
    return parsed;
}

int usage(const char *text)
{
    std::fputs(text, stderr);
    std::fputs("Exit status: 0 done, 2 bad argument or a port that cannot be opened, 3 a machine\n"
               "error or alarm (named).\n",
               stderr);
    return 2;
}

QString axes(const AxisValues &v)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(v.x, 'f', 3), QString::number(v.y, 'f', 3), QString::number(v.z, 'f', 3));
}

// The port, the session over it and the set-up operations, for one command.
class Machine
{
public:
    bool open(const QString &port)
    {
        if (!link_.open(port)) {
            complain(link_.lastError());
            return false;
        }
        link_.configure();
        return true;
    }
    MachineSetup &setup() { return setup_; }

    // Runs what `start` begins to its end; the exit status, after the message.
    int run(const std::function<QString()> &start)
    {
        bool ok = false;
        QString message;
        QEventLoop loop;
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
        if (!guard.ok()) {
            complain(QStringLiteral("cannot set up the interrupt handler"));
            return 2;
        }
        if (const QString refused = start(); !refused.isEmpty()) {
            complain(refused);
            return kExitMachineFailure;
        }
        if (setup_.isBusy())
            loop.exec();
        if (guard.interrupted()) {
            link_.finishWriting(kWriteTimeoutMs); // the reset, above all
            complain(QStringLiteral("interrupted: the machine was reset (0x18)"));
            return ResetOnSignals::kExitInterrupted;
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
        if (const int status = run([this] { return setup_.queryStatus(); }))
            return status;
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
    SerialLink link_;
    MachineSession session_{link_};
    MachineSetup setup_{session_};
};

} // namespace

int runStatus(const QStringList &args)
{
    const auto parsed = parseArguments(args, {}, {});
    if (!parsed || !parsed->plain.isEmpty())
        return usage("usage: koruvan-cli status --port DEVICE\n"
                     "  prints the machine's state and its work and machine position (mm)\n");
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    return machine.printStatus(true);
}

int runJog(const QStringList &args)
{
    const auto parsed = parseArguments(args, {"--x", "--y", "--z", "--feed"}, {});
    const auto value = [&](const char *name) {
        return parsed->numbers.contains(name) ? parsed->numbers.at(name) : 0.0;
    };
    if (!parsed || !parsed->plain.isEmpty() || (parsed->numbers.contains("--feed") && !(value("--feed") > 0)))
        return usage("usage: koruvan-cli jog --port DEVICE [--x MM] [--y MM] [--z MM] [--feed F]\n"
                     "  moves the bit by the given millimetres, waits until the machine is idle again\n"
                     "  and prints the work position\n");
    const AxisValues delta{value("--x"), value("--y"), value("--z")};
    const double feed = parsed->numbers.contains("--feed") ? value("--feed") : loadSetupPreferences().jogFeed;
    if (jogCommand(delta, feed).isEmpty())
        return usage("koruvan-cli jog: nothing to move\n");
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().jog(delta, feed); }))
        return status;
    return machine.printStatus(false);
}

int runZero(const QStringList &args)
{
    const auto parsed = parseArguments(args, {}, {"--xy", "--z"});
    if (!parsed || !parsed->plain.isEmpty())
        return usage("usage: koruvan-cli zero --port DEVICE [--xy] [--z]\n"
                     "  makes where the bit is the work zero (both without an option); a G92 offset\n"
                     "  is cleared first\n");
    const bool xy = parsed->flags.contains("--xy") || parsed->flags.isEmpty();
    const bool z = parsed->flags.contains("--z") || parsed->flags.isEmpty();
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().zero(xy, z); }))
        return status;
    return machine.printStatus(false);
}

int runProbe(const QStringList &args)
{
    const auto parsed = parseArguments(args, {"--plate", "--distance", "--feed", "--height"}, {});
    SetupPreferences preferences = loadSetupPreferences();
    ProbeSettings probe{preferences.plateMm, preferences.probeDistanceMm, preferences.probeFeed,
                        preferences.safeHeightMm};
    if (parsed) {
        const std::map<QString, double *> fields = {{"--plate", &probe.plateMm},
                                                    {"--distance", &probe.distanceMm},
                                                    {"--feed", &probe.feed},
                                                    {"--height", &probe.safeHeightMm}};
        for (const auto &[name, value] : parsed->numbers)
            *fields.at(name) = value;
    }
    if (!parsed || !parsed->plain.isEmpty() || probe.plateMm < 0 || !(probe.distanceMm > 0) || !(probe.feed > 0) ||
        probe.safeHeightMm < 0)
        return usage("usage: koruvan-cli probe --port DEVICE [--plate MM] [--distance MM] [--feed F] [--height MM]\n"
                     "  probes down onto a touch plate (G38.2), sets Z zero at the plate's thickness\n"
                     "  and lifts the bit to the safe height above the plate\n");
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    if (const int status = machine.run([&] { return machine.setup().probe(probe); }))
        return status;
    std::printf("probe: %s\n", qPrintable(axes(machine.setup().lastProbe()->values)));
    return machine.printStatus(false);
}

int runTrace(const QStringList &args)
{
    const auto parsed = parseArguments(args, {"--height", "--feed", "--angle", "--size"}, {"--flip"});
    if (!parsed || parsed->plain.size() != 1)
        return usage("usage: koruvan-cli trace DESIGN_OR_PROGRAM --port DEVICE [--height MM] [--feed F]\n"
                     "                         [--size MM] [--angle DEG] [--flip]\n"
                     "  with the spindle off, at the safe height, traces the seal's outline (a design:\n"
                     "  its circle or square, of its size or --size, turned as the program turns it)\n"
                     "  or the bounding box of a program's cuts (an NC program), then returns\n");
    const SetupPreferences preferences = loadSetupPreferences();
    const auto number = [&](const char *name, double fallback) {
        return parsed->numbers.contains(name) ? parsed->numbers.at(name) : fallback;
    };
    const double height = number("--height", preferences.safeHeightMm);
    const double feed = number("--feed", preferences.traceFeed);
    if (height < 0 || !(feed > 0))
        return usage("koruvan-cli trace: the height must be 0 or more and the feed above 0\n");
    const QString path = parsed->plain.first();
    std::function<QStringList(const AxisValues &)> traceFrom;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp")) {
        const auto design = loadDesign(path);
        if (!design)
            return 2;
        const OutlineShape shape{design->KAKUMARU_HANBETSU(), number("--size", mmForCanvasSide(design->width())),
                                 number("--angle", 0.0), parsed->flags.contains("--flip")};
        if (!(shape.sizeMm > 0))
            return usage("koruvan-cli trace: the size must be above 0\n");
        traceFrom = [shape, height, feed](const AxisValues &start) {
            return outlineTraceLines(shape, height, feed, start);
        };
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            complain(QStringLiteral("cannot read %1").arg(path));
            return 2;
        }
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
    const auto parsed = parseArguments(args, {}, {});
    // The value as MachineSetup::writeSetting takes it: nothing that could start another command.
    static const QRegularExpression assignment(QStringLiteral("^\\$?([0-9]+)=([0-9A-Za-z.+-]{1,20})$"));
    QList<std::pair<int, QString>> changes;
    if (parsed) {
        for (const QString &arg : parsed->plain) {
            const auto match = assignment.match(arg);
            // Every setting of the firmware is a number: anything else is a bad argument here,
            // not a question for the machine.
            if (!match.hasMatch() || !parseReal(match.captured(2))) {
                changes.clear();
                break;
            }
            changes.push_back({match.captured(1).toInt(), match.captured(2)});
        }
    }
    if (!parsed || changes.size() != parsed->plain.size())
        return usage("usage: koruvan-cli settings --port DEVICE [N=V ...]\n"
                     "  writes each setting $N=V and reads it back, then lists the machine's settings:\n"
                     "  number, name, value, unit\n");
    Machine machine;
    if (!machine.open(parsed->port))
        return 2;
    for (const auto &[id, value] : changes) {
        if (const int status =
                machine.run([&, id = id, value = value] { return machine.setup().writeSetting(id, value); }))
            return status;
    }
    if (changes.isEmpty()) {
        if (const int status = machine.run([&] { return machine.setup().readSettings(); }))
            return status;
    }
    QString table;
    for (const SettingRow &row : machine.setup().settingsTable())
        table += QStringLiteral("$%1\t%2\t%3\t%4\n").arg(row.id).arg(row.name, row.value, row.unit);
    return writeStandardOutput(table.toUtf8()) ? 0 : kExitMachineFailure;
}

} // namespace koruvan::cli
