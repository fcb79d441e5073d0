#pragma once
// The machine window's rules on text and numbers, without widgets: how the calibrated wait
// count is formed, how a streamed line moves the position
// readouts, the set-up sequence, the track preview's mapping and colours, and GRBL's
// error and alarm texts.

#include "machine/machine_status.h"

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

namespace koruvan {

// Wait count = turns × percent / 100, the product in whole numbers, rounded halves to even.
long waitCountFor(long long turns, long percent);

// Position and feed before or after a streamed line.
struct MachinePosition
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double feed = 0.0;
    bool operator==(const MachinePosition &) const = default;
};

// A value of a line that is not a number: the text that failed to convert.
struct LineValueError
{
    QString text;
};

// The position after a line: the values after the first upper-case X, Y, Z and F, each
// ending at the next letter the line's order implies (X before Y or F, Y before Z or F,
// Z before F, F before Z). A letter that does not occur keeps the value from before.
struct ParsedLine
{
    MachinePosition after;
    std::optional<LineValueError> error;
};
ParsedLine parseMachineLine(const QString &line, const MachinePosition &before);

// The four lines of the set-up sequence for a mounted seal blank.
// The lines of an NC program text, as a list box holds them: CR LF or LF line ends, no empty
// line after a final line end.
QStringList programLines(const QString &text);

QStringList setupSequence(const QString &xOffset, const QString &yOffset, const QString &z);

// Pen colour chosen by a comment line, or nullopt when the line leaves it unchanged.
std::optional<QColor> trackColourFor(const QString &line);
// The red of the point where each cutting segment starts.
QColor trackStartColour();

// The pixel of machine point (p, q) on a square track preview of side `side` pixels that
// shows `sealMm` millimetres, turned by `angleDegrees`; X and Y are negated, which undoes
// the mirroring of the NC program.
QPoint trackPixel(double p, double q, int side, double sealMm, double angleDegrees);

// "/dev/ttyS" + (n − 1) for "COMn"; any other name as the path it is.
QString serialDevicePath(const QString &name);

// The fixed device choices followed by the found devices that are not among them.
QStringList portChoices(const QStringList &foundDevices);
// The serial adapters the system reports: /dev/ttyUSB* and /dev/ttyACM* in `devDir`.
QStringList systemSerialDevices(const QString &devDir = QStringLiteral("/dev"));

// GRBL 1.1's meaning of "error:N" and "ALARM:N"; a plain fallback for unknown codes.
QString grblErrorText(int code);
QString grblAlarmText(int code);
// The same meanings in Japanese, for the window's messages.
QString grblErrorTextJa(int code);
QString grblAlarmTextJa(int code);
// The texts a conversation with the machine gives as the reason of an error or an alarm.
struct GrblReasons
{
    QString (*error)(int) = grblErrorText;
    QString (*alarm)(int) = grblAlarmText;
};
inline GrblReasons japaneseGrblReasons() { return {grblErrorTextJa, grblAlarmTextJa}; }

// The window's status line for a report.
QString statusLineText(const MachineStatus &status);

// "m:ss" (or "h:mm:ss") for a duration in seconds; "-" when it is unknown (negative).
QString formatDuration(double seconds);

} // namespace koruvan
