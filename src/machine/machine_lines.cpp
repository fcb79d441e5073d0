/*
 * Holds the conversions between the machine window's data and text: program lines into positions
 * and colours, port names into device paths, codes and reports into messages, seconds into a clock
 * reading. The functions keep no state; whoever follows a program passes the position from one
 * parseMachineLine call into the next. Unknown codes, unmatched port names and unreadable values
 * each have a defined result instead of an exception.
 */
#include "machine/machine_lines.h"

#include "machine/machine_texts.h"
#include "canvas/numbers.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

namespace koruvan {

// Multiplies before dividing, so no fraction is lost on the way: 5 turns at 50 percent make 250,
// then 2.5, which becomes 2, while 7 turns make 3.5 and become 4.
long waitCountFor(long long turns, long percent)
{
    const long long product = turns * percent;
    // The quotient can end in .5, which goes to the even neighbour.
    return roundHalfEven(static_cast<double>(product) / 100.0);
}

namespace {

// The value after the letter at `from`, up to `to` (exclusive).
std::optional<double> valueBetween(const QString &line, qsizetype from, qsizetype to, QString *text)
{
    *text = line.mid(from + 1, to - from - 1);
    // The text is handed out even when the conversion fails, because the caller puts it into the
    // error. In "X12.5Y3" with `from` 0 and `to` 5 it is the four characters "12.5".
    return parseReal(*text);
}

// End of a value: the first of `ends` that lies after `start`, else the line end.
qsizetype valueEnd(const QString &line, qsizetype start, std::initializer_list<QChar> ends)
{
    // The order of `ends` decides, not the order in the line: the first listed letter found after
    // `start` wins, even if another listed one stands nearer. Only the first occurrence of each
    // letter is looked at, so one that lies before `start` does not end the value.
    for (QChar letter : ends) {
        const qsizetype at = line.indexOf(letter);
        if (at > start)
            return at;
    }
    return line.size();
}

} // namespace

// Starts from a copy of `before` and overwrites the values whose letters occur. "X1Y2F300" sets x
// to 1, y to 2 and feed to 300 and leaves z alone. The search is case-sensitive and does not skip
// comments.
ParsedLine parseMachineLine(const QString &line, const MachinePosition &before)
{
    ParsedLine result{before, std::nullopt};
    struct Axis
    {
        QChar letter;
        std::initializer_list<QChar> ends;
        double *value;
    };
    // Each entry points into `result`, so the loop below writes straight into the position that is
    // returned.
    const Axis axes[] = {
        {QLatin1Char('X'), {QLatin1Char('Y'), QLatin1Char('F')}, &result.after.x},
        {QLatin1Char('Y'), {QLatin1Char('Z'), QLatin1Char('F')}, &result.after.y},
        {QLatin1Char('Z'), {QLatin1Char('F')}, &result.after.z},
        {QLatin1Char('F'), {QLatin1Char('Z')}, &result.after.feed},
    };
    for (const Axis &axis : axes) {
        const qsizetype at = line.indexOf(axis.letter);
        if (at < 0)
            continue;
        QString text;
        const auto value = valueBetween(line, at, valueEnd(line, at, axis.ends), &text);
        if (!value) {
            // Parsing stops at the first bad value, and axes handled earlier in the table keep
            // their new values in `after`. Callers check `error` before they take the position
            // over.
            result.error = LineValueError{text};
            return result;
        }
        *axis.value = *value;
    }
    return result;
}

// The offsets are pasted in as text behind a minus sign, so they are expected without a sign of
// their own: "30", "40" and "5" give "G92 X-30 Y-40Z5". G92 gives the present position these
// coordinates, so X0 Y0 then lies 30 and 40 further in the positive direction. X and Y move before
// Z, which puts the descent over the new origin.
QStringList setupSequence(const QString &xOffset, const QString &yOffset, const QString &z)
{
    return {QString::fromLatin1(machine_texts::kHomingCommand),
            QStringLiteral("G92 X-") + xOffset + QStringLiteral(" Y-") + yOffset + QStringLiteral("Z") + z,
            QStringLiteral("G0 X0 Y0"), QStringLiteral("G0 Z0")};
}

std::optional<QColor> trackColourFor(const QString &line)
{
    // The length check comes first because the switch reads the second character. The digit must
    // follow the parenthesis directly, with no space between.
    if (line.size() < 2 || line[0] != QLatin1Char('('))
        return std::nullopt;
    switch (line[1].unicode()) {
    case '1':
        return QColor(0, 255, 0);
    case '2':
        return QColor(255, 255, 0);
    case '3':
        return QColor(0, 0, 255);
    case '4':
        return QColor(0, 255, 255);
    case '5':
        return QColor(255, 0, 255);
    case '6':
        return QColor(0, 0, 255);
    default:
        return std::nullopt;
    }
}

QColor trackStartColour() { return QColor(255, 0, 0); }

// Turns the point about the origin, scales it by side / sealMm and moves the origin to the middle
// of the picture. With side 200, sealMm 10 and no turn, (0, 0) lands on pixel (100, 100) and (5,
// 5) on (0, 0). Points outside the seal give pixels outside the picture, as nothing is clamped
// here; sealMm must not be zero.
QPoint trackPixel(double p, double q, int side, double sealMm, double angleDegrees)
{
    const double angle = -angleDegrees * 3.1415928 / 180.0;
    const double s = std::sin(angle);
    const double k = std::cos(angle);
    const double h = side;
    const long column = roundHalfEven(-(p * k - q * s) * h / sealMm + h * 0.5);
    const long row = roundHalfEven(-(p * s + q * k) * h / sealMm + h * 0.5);
    return QPoint(static_cast<int>(column), static_cast<int>(row));
}

QString serialDevicePath(const QString &name)
{
    // Anchored at both ends and without a leading zero, so "COM3" becomes "/dev/ttyS2", while
    // "COM0", "COM03" and "com3" are passed on as they are.
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]*)$"));
    const QRegularExpressionMatch match = com.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS") + QString::number(match.captured(1).toLongLong() - 1);
    return name;
}

QStringList portChoices(const QStringList &foundDevices)
{
    QStringList choices;
    for (const char *fixed : machine_texts::kPortChoices)
        choices << QString::fromLatin1(fixed);
    // The check runs against the growing list, so a device found twice is also listed once.
    for (const QString &device : foundDevices) {
        if (!choices.contains(device))
            choices << device;
    }
    return choices;
}

QStringList systemSerialDevices(const QString &devDir)
{
    const QDir dir(devDir);
    QStringList devices;
    // QDir::System is needed because device nodes are not regular files and would be left out
    // otherwise. The names are sorted as text, which puts ttyUSB10 ahead of ttyUSB2.
    const QStringList names = dir.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                            QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        devices << dir.absoluteFilePath(name);
    return devices;
}

// Codes without a case, such as 18 and 19, get the default text. This function and grblAlarmText
// are the defaults of GrblReasons, so their signatures have to stay as its function pointers
// expect.
QString grblErrorText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("G-code words consist of a letter and a value. Letter was not found.");
    case 2:
        return QStringLiteral("Numeric value format is not valid or missing an expected value.");
    case 3:
        return QStringLiteral("Grbl '$' system command was not recognized or supported.");
    case 4:
        return QStringLiteral("Negative value received for an expected positive value.");
    case 5:
        return QStringLiteral("Homing cycle is not enabled via settings.");
    case 6:
        return QStringLiteral("Minimum step pulse time must be greater than 3usec.");
    case 7:
        return QStringLiteral("EEPROM read failed. Reset and restored to default values.");
    case 8:
        return QStringLiteral("Grbl '$' command cannot be used unless Grbl is IDLE.");
    case 9:
        return QStringLiteral("G-code locked out during alarm or jog state.");
    case 10:
        return QStringLiteral("Soft limits cannot be enabled without homing also enabled.");
    case 11:
        return QStringLiteral("Max characters per line exceeded. Line was not processed and executed.");
    case 12:
        return QStringLiteral("Grbl '$' setting value exceeds the maximum step rate supported.");
    case 13:
        return QStringLiteral("Safety door detected as opened and door state initiated.");
    case 14:
        return QStringLiteral("Build info or startup line exceeded EEPROM line length limit.");
    case 15:
        return QStringLiteral("Jog target exceeds machine travel. Command ignored.");
    case 16:
        return QStringLiteral("Jog command with no '=' or contains prohibited g-code.");
    case 17:
        return QStringLiteral("Laser mode requires PWM output.");
    case 20:
        return QStringLiteral("Unsupported or invalid g-code command found in block.");
    case 21:
        return QStringLiteral("More than one g-code command from same modal group found in block.");
    case 22:
        return QStringLiteral("Feed rate has not yet been set or is undefined.");
    case 23:
        return QStringLiteral("G-code command in block requires an integer value.");
    case 24:
        return QStringLiteral(
            "Two G-code commands that both require the use of the XYZ axis words were detected in the block.");
    case 25:
        return QStringLiteral("A G-code word was repeated in the block.");
    case 26:
        return QStringLiteral(
            "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none were detected.");
    case 27:
        return QStringLiteral("N line number value is not within the valid range of 1 - 9,999,999.");
    case 28:
        return QStringLiteral(
            "A G-code command was sent, but is missing some required P or L value words in the line.");
    case 29:
        return QStringLiteral(
            "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not supported.");
    case 30:
        return QStringLiteral("The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active.");
    case 31:
        return QStringLiteral("There are unused axis words in the block and G80 motion mode cancel is active.");
    case 32:
        return QStringLiteral(
            "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to trace the arc.");
    case 33:
        return QStringLiteral("The motion command has an invalid target.");
    case 34:
        return QStringLiteral(
            "A G2 or G3 arc, traced with the radius definition, had a mathematical error when computing the arc geometry.");
    case 35:
        return QStringLiteral(
            "A G2 or G3 arc, traced with the offset definition, is missing the IJK offset word in the selected plane to trace the arc.");
    case 36:
        return QStringLiteral("There are unused, leftover G-code words that aren't used by any command in the block.");
    case 37:
        return QStringLiteral(
            "The G43.1 dynamic tool length offset command cannot apply an offset to an axis other than its configured axis.");
    case 38:
        return QStringLiteral("Tool number greater than max supported value.");
    default:
        return QStringLiteral("Unknown error.");
    }
}

QString grblAlarmText(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral(
            "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. Re-homing is highly recommended.");
    case 2:
        return QStringLiteral(
            "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked.");
    case 3:
        return QStringLiteral(
            "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing is highly recommended.");
    case 4:
        return QStringLiteral(
            "Probe fail. The probe is not in the expected initial state before starting probe cycle.");
    case 5:
        return QStringLiteral("Probe fail. Probe did not contact the workpiece within the programmed travel.");
    case 6:
        return QStringLiteral("Homing fail. Reset during active homing cycle.");
    case 7:
        return QStringLiteral("Homing fail. Safety door was opened during active homing cycle.");
    case 8:
        return QStringLiteral(
            "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing pull-off setting or check wiring.");
    case 9:
        return QStringLiteral("Homing fail. Could not find limit switch within search distance.");
    default:
        return QStringLiteral("Unknown alarm.");
    }
}

namespace {

// The table size is deduced from the array, so entries can be added without touching this code.
// The first entry with the code wins, and `unknown` is used when there is none. The texts go
// through fromUtf8 because the Japanese ones are not Latin-1.
template <std::size_t N>
QString codedText(const machine_texts::CodedText (&table)[N], int code, const char *unknown)
{
    for (const machine_texts::CodedText &entry : table) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    return QString::fromUtf8(unknown);
}

} // namespace

QString grblErrorTextJa(int code)
{
    return codedText(machine_texts::kGrblErrorsJa, code, machine_texts::kGrblErrorUnknownJa);
}

QString grblAlarmTextJa(int code)
{
    return codedText(machine_texts::kGrblAlarmsJa, code, machine_texts::kGrblAlarmUnknownJa);
}

QString statusLineText(const MachineStatus &status)
{
    const QString state = machineStateText(status);
    // A report without a position kind has no coordinates worth showing, so only the state is
    // given.
    if (status.positionKind.isEmpty())
        return QString::fromUtf8(machine_texts::kStatusStateOnly).arg(state);
    // The five strings go into one arg() call, which replaces all places in a single pass; a
    // percent sign within the state is therefore not taken for a place to fill.
    return QString::fromUtf8(machine_texts::kStatusLine)
        .arg(state, status.positionKind, QString::number(status.x, 'f', 3), QString::number(status.y, 'f', 3),
             QString::number(status.z, 'f', 3));
}

QString formatDuration(double seconds)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives "-".
    if (!(seconds >= 0.0))
        return QStringLiteral("-");
    // Rounded before it is split, so 59.6 becomes 60 and reads "1:00" rather than "0:60". 3725
    // gives 1 hour, 2 minutes and 5 seconds, "1:02:05"; minutes are padded only behind an hour.
    const long total = roundHalfEven(seconds);
    const long h = total / 3600;
    const long m = (total / 60) % 60;
    const long s = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

QStringList programLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only the one empty piece after a final line end goes; blank lines inside the program stay,
    // so that line numbers still agree with the text. "a\r\nb\r\n" gives "a" and "b", and an empty
    // text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace koruvan
