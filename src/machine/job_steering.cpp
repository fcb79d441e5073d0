/*
 * Works out what is sent to steer a job: byte strings that bring an override to a percentage, and
 * a program that starts at a chosen line. Feed and spindle share one helper that goes back to 100
 * % and steps from there. Resuming replays the earlier lines through parseMachineLine, gathers
 * position, feed and spindle state, and writes them as set-up lines ahead of the rest.
 */
#include "machine/job_steering.h"

#include "machine/machine_lines.h"
#include "canvas/numbers.h"

#include <QRegularExpression>

#include <algorithm>

namespace koruvan {

namespace {

QByteArray overrideBytes(int percent, char reset, char up10, char down10, char up1, char down1)
{
    // The sign of delta selects the loops, so steps of one direction follow the reset: 87 gives
    // -13, which is one down10 and three down1, and 100 gives the reset alone.
    int delta = clampOverride(percent) - 100;
    QByteArray bytes(1, reset);
    for (; delta >= 10; delta -= 10)
        bytes += up10;
    for (; delta <= -10; delta += 10)
        bytes += down10;
    for (; delta > 0; --delta)
        bytes += up1;
    for (; delta < 0; ++delta)
        bytes += down1;
    return bytes;
}

// The code part of a line, comments in parentheses left out, in upper case.
QString codeOf(const QString &line)
{
    // The closing parenthesis is optional, so an unclosed comment is dropped up to the line end.
    static const QRegularExpression comment(QStringLiteral("\\([^)]*\\)?"));
    return QString(line).remove(comment).toUpper();
}

} // namespace

int clampOverride(int percent) { return std::clamp(percent, kFeedOverrideMin, kFeedOverrideMax); }

QByteArray feedOverrideBytes(int percent)
{
    return overrideBytes(percent, char(0x90), char(0x91), char(0x92), char(0x93), char(0x94));
}

QByteArray spindleOverrideBytes(int percent)
{
    return overrideBytes(percent, char(0x99), char(0x9A), char(0x9B), char(0x9C), char(0x9D));
}

std::optional<char> rapidOverrideByte(int percent)
{
    switch (percent) {
    case 100:
        return char(0x95);
    case 50:
        return char(0x96);
    case 25:
        return char(0x97);
    default:
        return std::nullopt;
    }
}

ResumedProgram resumeProgram(const QStringList &program, int firstLine)
{
    ResumedProgram resumed;
    resumed.firstLine = firstLine;
    if (firstLine < 1 || firstLine > program.size()) {
        resumed.failure = QStringLiteral("%1").arg(firstLine);
        return resumed;
    }
    static const QRegularExpression spindleWord(QStringLiteral("S\\s*([0-9.]+)"));
    static const QRegularExpression mWord(QStringLiteral("M\\s*0*([0-9]+)"));
    MachinePosition at;
    at.feed = 200; // a job's readouts start at feed 200
    std::optional<QString> spindleSpeed;
    int spindleStart = 0; // the M word that started the spindle (3 or 4), 0 while it stands
    double safeHeight = 1.0;
    for (int index = 0; index < program.size(); ++index) {
        const QString &line = program.at(index);
        const ParsedLine parsed = parseMachineLine(line, at);
        if (parsed.error) {
            resumed.failure = QStringLiteral("%1: %2").arg(index + 1).arg(line);
            return resumed;
        }
        // From the chosen line on, lines are parsed against the frozen `at`; one without a Z gives
        // back at.z, which the maximum already covers.
        safeHeight = std::max(safeHeight, parsed.after.z);
        if (index >= firstLine - 1)
            continue; // only the highest Z is wanted from here on
        at = parsed.after;
        const QString code = codeOf(line);
        if (const auto match = spindleWord.match(code); match.hasMatch())
            spindleSpeed = match.captured(1);
        for (auto it = mWord.globalMatch(code); it.hasNext();) {
            const int m = it.next().captured(1).toInt();
            if (m == 3 || m == 4)
                spindleStart = m;
            else if (m == 5 || m == 2 || m == 30)
                spindleStart = 0;
        }
    }
    QStringList &lines = resumed.lines;
    if (spindleSpeed)
        lines << QStringLiteral("S") + *spindleSpeed;
    if (spindleStart != 0)
        lines << QStringLiteral("M%1").arg(spindleStart);
    // The lift comes before the sideways move, so that the bit does not cross the work at depth.
    lines << QStringLiteral("G0 Z") + formatCoordinate(safeHeight);
    lines << QStringLiteral("G0 X%1 Y%2").arg(formatCoordinate(at.x), formatCoordinate(at.y));
    // A rapid move carries no F, so above the work the feed goes on a line of its own for the cuts
    // that follow.
    if (at.z < 0)
        lines << QStringLiteral("G01 Z%1 F%2").arg(formatCoordinate(at.z), formatReal(at.feed));
    else
        lines << QStringLiteral("G0 Z%1").arg(formatCoordinate(at.z)) << QStringLiteral("F") + formatReal(at.feed);
    // Counted before the program's own lines are appended.
    resumed.setupLines = static_cast<int>(lines.size());
    lines += program.mid(firstLine - 1);
    return resumed;
}

} // namespace koruvan
