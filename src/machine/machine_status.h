#pragma once
// A GRBL 1.1 status report as a value:
// "<Hold:0|MPos:1.000,2.000,0.000|Bf:15,128|Ln:12|FS:400,850|WCO:0.000,0.000,1.000|Ov:100,100,100|Pn:XZ|A:S>".
// The firmware sends either the machine position (MPos) or the work position (WPos), as its
// setting $10 asks, and the work offset (WCO) only every few reports; the other position is
// computed from the one that came and the offset last seen, which the caller keeps.

#include <QByteArray>
#include <QString>

#include <optional>

namespace koruvan {

struct AxisValues
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const AxisValues &) const = default;
};
inline AxisValues operator+(const AxisValues &a, const AxisValues &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline AxisValues operator-(const AxisValues &a, const AxisValues &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

enum class MachineStateKind { Unknown, Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep };

// Feed, rapid and spindle override in percent ("Ov:").
struct OverrideValues
{
    int feed = 100;
    int rapid = 100;
    int spindle = 100;
    bool operator==(const OverrideValues &) const = default;
};

struct MachineStatus
{
    // The state as reported, with its substate ("Hold:0", "Door:1").
    QString state;
    MachineStateKind kind = MachineStateKind::Unknown;
    int substate = -1; // -1 when none came
    // The position as reported and which one it is ("MPos" or "WPos"; empty when none came).
    QString positionKind;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Both frames; present when the report had a position (the work position then needs a
    // work offset: from this report or the one last seen, otherwise zero).
    std::optional<AxisValues> machinePosition;
    std::optional<AxisValues> workPosition;
    // The work offset in force: the report's own ("WCO:") or the one passed in.
    std::optional<AxisValues> workOffset;
    bool workOffsetReported = false;
    std::optional<OverrideValues> overrides;
    std::optional<double> feedRate;     // "F:" or the first value of "FS:"
    std::optional<double> spindleSpeed; // the second value of "FS:"
    std::optional<int> plannerBlocksFree;
    std::optional<int> receiveBytesFree;
    std::optional<long> lineNumber;
    QString pins;        // letters of "Pn:", empty when none is active
    QString accessories; // letters of "A:" (S, C spindle; F, M coolant)

    bool isIdle() const { return kind == MachineStateKind::Idle; }
};

// nullopt when `line` is no status report. `lastWorkOffset` is the offset last reported.
std::optional<MachineStatus> parseStatusReport(const QByteArray &line,
                                               const std::optional<AxisValues> &lastWorkOffset = std::nullopt);

// A line of the machine's coordinate parameters ("$#" and after a probe):
// "[G54:1.000,2.000,3.000]", "[G92:...]", "[PRB:1.000,2.000,-3.250:1]" (machine position of
// the last probe and whether it touched).
struct ParameterReport
{
    QString name; // "G54" … "G59", "G28", "G30", "G92", "PRB"
    AxisValues values;
    std::optional<bool> succeeded; // the probe's flag
};
std::optional<ParameterReport> parseParameterLine(const QByteArray &line);

// The state in Japanese, with its substate where it says something ("一時停止 (完了)").
QString machineStateText(const MachineStatus &status);

} // namespace koruvan
