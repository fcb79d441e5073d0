/*
 * Turns the machine's text lines into values and its state into Japanese. parseStatusReport()
 * splits a "<...>" report into fields and derives both the machine and the work position from the
 * one that was sent; parseParameterLine() reads the bracketed lines with offsets and the probe
 * result. Both return nullopt for a line of another form, so a caller can try them on whatever
 * arrives. They share the number helpers, which accept a list as a whole or not at all.
 */
#include "machine/machine_status.h"

#include "machine/machine_setup_texts.h"

#include <QList>
#include <QStringList>

namespace koruvan {

namespace {

// One part that is no number, or a wrong count, rejects the whole list, so a damaged field never
// gives half a result. Empty text splits into one empty part and fails as well.
std::optional<QList<double>> numbers(const QByteArray &text, int count)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != count)
        return std::nullopt;
    QList<double> values;
    for (const QByteArray &part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        values << value;
    }
    return values;
}

std::optional<AxisValues> axes(const QByteArray &text)
{
    // GRBL built with more axes sends more values; the first three are X, Y, Z.
    const qsizetype commas = text.count(',');
    // Two commas mean three values. "1,2,3,4" has three commas, so four numbers are asked for and
    // the fourth is dropped; it still has to be a number.
    if (commas < 2)
        return std::nullopt;
    const auto values = numbers(text, static_cast<int>(commas + 1));
    if (!values)
        return std::nullopt;
    return AxisValues{(*values)[0], (*values)[1], (*values)[2]};
}

// The match is exact, including case. A name not listed becomes Unknown, and the report is still
// used.
MachineStateKind kindOf(const QByteArray &name)
{
    static const std::pair<const char *, MachineStateKind> kinds[] = {
        {"Idle", MachineStateKind::Idle},   {"Run", MachineStateKind::Run},     {"Hold", MachineStateKind::Hold},
        {"Jog", MachineStateKind::Jog},     {"Alarm", MachineStateKind::Alarm}, {"Door", MachineStateKind::Door},
        {"Check", MachineStateKind::Check}, {"Home", MachineStateKind::Home},   {"Sleep", MachineStateKind::Sleep},
    };
    for (const auto &[text, kind] : kinds) {
        if (name == text)
            return kind;
    }
    return MachineStateKind::Unknown;
}

} // namespace

// GRBL sends the work offset only in some reports, so the caller hands in the last one known.
// "<Idle|MPos:10,5,-2|WCO:4,5,0>" gives the work position 6,0,-2; the next report without WCO gets
// the same offset through `lastWorkOffset`.
std::optional<MachineStatus> parseStatusReport(const QByteArray &line, const std::optional<AxisValues> &lastWorkOffset)
{
    const QByteArray report = line.trimmed();
    // Three characters are the least that leave something between the brackets.
    if (report.size() < 3 || !report.startsWith('<') || !report.endsWith('>'))
        return std::nullopt;
    const QList<QByteArray> fields = report.mid(1, report.size() - 2).split('|');
    MachineStatus status;
    const QByteArray state = fields.first();
    if (state.isEmpty())
        return std::nullopt;
    // The whole text is kept, substate included, because machineStateText() shows it when the kind
    // is Unknown.
    status.state = QString::fromLatin1(state);
    const qsizetype colon = state.indexOf(':');
    // "Hold:1" gives the kind Hold and substate 1. If no number follows the colon, the substate
    // keeps its default.
    status.kind = kindOf(colon < 0 ? state : state.left(colon));
    if (colon >= 0) {
        bool ok = false;
        const int sub = state.mid(colon + 1).toInt(&ok);
        if (ok)
            status.substate = sub;
    }
    // Set before the fields are read, so that a WCO in this report replaces it. workOffsetReported
    // tells the two cases apart.
    status.workOffset = lastWorkOffset;
    std::optional<AxisValues> reported;
    // The first field was the state. Fields without a colon or with an unlisted name are passed
    // over, so reports with additional fields still parse.
    for (const QByteArray &field : fields.mid(1)) {
        const qsizetype sep = field.indexOf(':');
        if (sep < 0)
            continue;
        const QByteArray name = field.left(sep);
        const QByteArray value = field.mid(sep + 1);
        if (name == "MPos" || name == "WPos") {
            if (const auto position = axes(value)) {
                reported = position;
                status.positionKind = QString::fromLatin1(name);
                status.x = position->x;
                status.y = position->y;
                status.z = position->z;
            }
        } else if (name == "WCO") {
            if (const auto offset = axes(value)) {
                status.workOffset = offset;
                status.workOffsetReported = true;
            }
        } else if (name == "Ov") {
            if (const auto values = numbers(value, 3))
                status.overrides = OverrideValues{int((*values)[0]), int((*values)[1]), int((*values)[2])};
        } else if (name == "FS") {
            if (const auto values = numbers(value, 2)) {
                status.feedRate = (*values)[0];
                status.spindleSpeed = (*values)[1];
            }
        } else if (name == "F") {
            if (const auto values = numbers(value, 1))
                status.feedRate = (*values)[0];
        } else if (name == "Bf") {
            if (const auto values = numbers(value, 2)) {
                status.plannerBlocksFree = int((*values)[0]);
                status.receiveBytesFree = int((*values)[1]);
            }
        } else if (name == "Ln") {
            bool ok = false;
            const long number = value.toLong(&ok);
            if (ok)
                status.lineNumber = number;
        } else if (name == "Pn") {
            status.pins = QString::fromLatin1(value);
        } else if (name == "A") {
            status.accessories = QString::fromLatin1(value);
        }
    }
    // Done after the loop because WCO may follow the position in the line. The rule is machine =
    // work + offset: WPos 6,0,-2 with the offset 4,5,0 gives the machine position 10,5,-2.
    if (reported) {
        // With no offset known, zero is used and both positions come out equal. status.workOffset
        // then stays empty, which shows that the second one is not exact.
        const AxisValues offset = status.workOffset.value_or(AxisValues{});
        if (status.positionKind == QLatin1String("MPos")) {
            status.machinePosition = reported;
            status.workPosition = *reported - offset;
        } else {
            status.workPosition = reported;
            status.machinePosition = *reported + offset;
        }
    }
    return status;
}

std::optional<ParameterReport> parseParameterLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith('[') || !text.endsWith(']'))
        return std::nullopt;
    const QByteArray body = text.mid(1, text.size() - 2);
    const qsizetype colon = body.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    ParameterReport report;
    report.name = QString::fromLatin1(body.left(colon));
    static const QStringList names = {"G54", "G55", "G56", "G57", "G58", "G59", "G28", "G30", "G92", "PRB"};
    // Other bracketed lines, such as "[MSG:...]", have the same form; the list of names keeps them
    // out.
    if (!names.contains(report.name))
        return std::nullopt;
    QByteArray values = body.mid(colon + 1);
    if (report.name == QLatin1String("PRB")) {
        // The probe line has a success flag behind a second colon: "[PRB:0.000,0.000,-12.345:1]".
        // It has to be cut off before axes(), or the third value would not read as a number. A
        // line without a plain 0 or 1 there is refused.
        const qsizetype flag = values.lastIndexOf(':');
        if (flag < 0 || (values.mid(flag + 1) != "0" && values.mid(flag + 1) != "1"))
            return std::nullopt;
        report.succeeded = values.mid(flag + 1) == "1";
        values = values.left(flag);
    }
    const auto position = axes(values);
    if (!position)
        return std::nullopt;
    report.values = *position;
    return report;
}

QString machineStateText(const MachineStatus &status)
{
    using namespace machine_texts;
    const char *name = nullptr;
    // Each case must set `name` or return, as it is used without a check below. An unknown state
    // is shown just as the machine sent it.
    switch (status.kind) {
    case MachineStateKind::Idle:
        name = kStateIdle;
        break;
    case MachineStateKind::Run:
        name = kStateRun;
        break;
    case MachineStateKind::Hold:
        name = kStateHold;
        break;
    case MachineStateKind::Jog:
        name = kStateJog;
        break;
    case MachineStateKind::Alarm:
        name = kStateAlarm;
        break;
    case MachineStateKind::Door:
        name = kStateDoor;
        break;
    case MachineStateKind::Check:
        name = kStateCheck;
        break;
    case MachineStateKind::Home:
        name = kStateHome;
        break;
    case MachineStateKind::Sleep:
        name = kStateSleep;
        break;
    case MachineStateKind::Unknown:
        return status.state;
    }
    QString text = QString::fromUtf8(name);
    const char *sub = nullptr;
    if (status.kind == MachineStateKind::Hold && status.substate >= 0)
        sub = status.substate == 0 ? kHoldComplete : kHoldStopping;
    // The upper limit keeps the index inside the four door texts. "Door:2" reads ドア (退避中), while
    // "Door:4" shows the state's name alone.
    if (status.kind == MachineStateKind::Door && status.substate >= 0 && status.substate <= 3) {
        static const char *const doors[] = {kDoorClosed, kDoorOpen, kDoorRetracting, kDoorRestoring};
        sub = doors[status.substate];
    }
    if (sub)
        text += QStringLiteral(" (") + QString::fromUtf8(sub) + QLatin1Char(')');
    return text;
}

} // namespace koruvan
