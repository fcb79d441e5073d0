/*
 * Interprets one line of G-code at a time for the simulated machine, turning it into a list of
 * straight moves plus flags for spindle, dwell, probe and program flow. A line is first parsed
 * into a Block, which only records what was written; interpretLine then applies the block to
 * copies of the parser state and the offsets and commits them at the very end. Jog lines take a
 * shorter path, interpretJog, through the same word parser and target calculation. Positions and
 * offsets are kept in millimetres and machine coordinates, and failures come back as a status
 * code.
 */
#include "machine-sim/src/gcode.hpp"

#include <cmath>
#include <numbers>

namespace machinesim {

double distance(const Vec3 &a, const Vec3 &b)
{
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The shift from work to machine coordinates, the coordinate system plus the G92 shift. With 10
// and 2 on X, work X5 is machine X17. The index runs from 0 for G54 to 5 for G59 and is not
// checked here.
Vec3 Offsets::workOffset(int coordSystem) const
{
    Vec3 out;
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = coordSystems[static_cast<std::size_t>(coordSystem)][i] + g92[i];
    return out;
}

// Reads an optional sign, digits and at most one point. On success pos is left on the first
// character not used; on failure neither pos nor value changes. "-.5" and "5." are numbers, "-"
// and "." are not, and there is no exponent form.
bool readNumber(std::string_view text, std::size_t &pos, double &value)
{
    std::size_t i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    double result = 0.0;
    double scale = 1.0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (seenPoint) {
                // The weight shrinks by ten per digit: ".25" adds 2 * 0.1 and then 5 * 0.01.
                scale /= 10.0;
                result += (c - '0') * scale;
            } else {
                result = result * 10.0 + (c - '0');
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return false;
    value = negative ? -result : result;
    pos = i;
    return true;
}

namespace {

constexpr double kMmPerInch = 25.4;

// Modal groups, numbered the way a block's command bitmask uses them.
enum Group : unsigned {
    GroupNonModal,
    GroupMotion,
    GroupPlane,
    GroupDistance,
    GroupArcDistance,
    GroupFeedMode,
    GroupUnits,
    GroupCutterComp,
    GroupToolLength,
    GroupCoordSystem,
    GroupPathControl,
    GroupStop,
    GroupSpindle,
    GroupCoolant,
};

enum class NonModal {
    None,
    Dwell,
    SetCoordData,
    GoHome28,
    SetHome28,
    GoHome30,
    SetHome30,
    AbsoluteOverride,
    SetOffset92,
    ResetOffset92
};
// Records which command has claimed the line's X, Y and Z words. They can serve only one, so a
// second claim is refused with AxisCommandConflict.
enum class AxisCommand { None, NonModal, Motion };
// OptionalStop is accepted and occupies the stop group, but interpretLine does nothing further
// with it.
enum class Stop { None, Pause, OptionalStop, End };
enum class Coolant { Unchanged, Mist, Flood, Off };

// Valid for 'A' to 'Z' only, giving bits 0 to 25. parseWords checks the letter's range before it
// gets this far.
constexpr unsigned letterBit(char c) { return 1u << static_cast<unsigned>(c - 'A'); }
constexpr unsigned kAxisLetters = letterBit('X') | letterBit('Y') | letterBit('Z');

// What one line says, before any of it takes effect. A field set by a modal command means
// something only when has() reports its group; otherwise it holds a default and the machine's
// current mode applies.
struct Block
{
    unsigned commands = 0;
    unsigned words = 0;
    // Indexed by letter. Words not given read as 0, which arcMoves relies on when only one of the
    // two centre offsets is written.
    std::array<double, 26> value{};
    NonModal nonModal = NonModal::None;
    AxisCommand axisCommand = AxisCommand::None;
    MotionMode motion = MotionMode::Seek;
    int plane = 0;
    bool incremental = false;
    bool inverseTime = false;
    bool inches = false;
    int coordSystem = 0;
    Stop stop = Stop::None;
    SpindleMode spindle = SpindleMode::Off;
    Coolant coolant = Coolant::Unchanged;

    bool has(Group g) const { return (commands & (1u << g)) != 0; }
    bool hasWord(char c) const { return (words & letterBit(c)) != 0; }
    double word(char c) const { return value[static_cast<std::size_t>(c - 'A')]; }
};

// Records one G command. The mantissa is the decimal part in hundredths, 20 for G38.2 and 10 for
// G92.1. A branch that understands a decimal resets it to 0, so whatever is left at the end is an
// error.
int parseGWord(int intValue, int mantissa, Block &b)
{
    Group group;
    switch (intValue) {
    case 10:
    case 28:
    case 30:
    case 92:
        // Only the whole-number forms use the axis words. G28.1, G30.1 and G92.1 leave them free,
        // so "G92.1 G1 X5" is a legal line.
        if (mantissa == 0) {
            if (b.axisCommand != AxisCommand::None)
                return status::AxisCommandConflict;
            b.axisCommand = AxisCommand::NonModal;
        }
        [[fallthrough]];
    case 4:
    case 53:
        group = GroupNonModal;
        if (intValue == 28 || intValue == 30 || intValue == 92) {
            if (mantissa != 0 && mantissa != 10)
                return status::UnsupportedCommand;
            const bool dotOne = mantissa == 10;
            mantissa = 0;
            if (intValue == 28)
                b.nonModal = dotOne ? NonModal::SetHome28 : NonModal::GoHome28;
            else if (intValue == 30)
                b.nonModal = dotOne ? NonModal::SetHome30 : NonModal::GoHome30;
            else
                b.nonModal = dotOne ? NonModal::ResetOffset92 : NonModal::SetOffset92;
        } else {
            b.nonModal = intValue == 4    ? NonModal::Dwell
                         : intValue == 10 ? NonModal::SetCoordData
                                          : NonModal::AbsoluteOverride;
        }
        break;
    case 38:
        // G38.2 and G38.3 probe toward the workpiece; moving away (G38.4/5) is not modelled.
        if (mantissa != 20 && mantissa != 30)
            return status::UnsupportedCommand;
        if (b.axisCommand != AxisCommand::None)
            return status::AxisCommandConflict;
        b.axisCommand = AxisCommand::Motion;
        // The two forms differ only in the mode, which interpretLine passes on as probeNoError.
        b.motion = mantissa == 20 ? MotionMode::ProbeToward : MotionMode::ProbeTowardNoError;
        mantissa = 0;
        group = GroupMotion;
        break;
    case 0:
    case 1:
    case 2:
    case 3:
        if (b.axisCommand != AxisCommand::None)
            return status::AxisCommandConflict;
        b.axisCommand = AxisCommand::Motion;
        // G80 shares the motion group but enters below the claim, as it takes no axis words
        // itself.
        [[fallthrough]];
    case 80:
        group = GroupMotion;
        b.motion = intValue == 0   ? MotionMode::Seek
                   : intValue == 1 ? MotionMode::Linear
                   : intValue == 2 ? MotionMode::CwArc
                   : intValue == 3 ? MotionMode::CcwArc
                                   : MotionMode::None;
        break;
    case 17:
    case 18:
    case 19:
        group = GroupPlane;
        // 0 for G17, 1 for G18, 2 for G19: the row used in kPlaneAxes.
        b.plane = intValue - 17;
        break;
    case 90:
    case 91:
        if (mantissa == 0) {
            group = GroupDistance;
            b.incremental = intValue == 91;
        } else {
            // Only G91.1 exists, and incremental IJK is what we do anyway.
            if (mantissa != 10 || intValue == 90)
                return status::UnsupportedCommand;
            group = GroupArcDistance;
            mantissa = 0;
        }
        break;
    case 93:
    case 94:
        group = GroupFeedMode;
        b.inverseTime = intValue == 93;
        break;
    case 20:
    case 21:
        group = GroupUnits;
        b.inches = intValue == 20;
        break;
    case 40:
        // As with G49 and G61, only the group is marked. The command is accepted and changes no
        // state.
        group = GroupCutterComp;
        break;
    case 49:
        group = GroupToolLength;
        break;
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
        group = GroupCoordSystem;
        b.coordSystem = intValue - 54;
        break;
    case 61:
        if (mantissa != 0)
            return status::UnsupportedCommand;
        group = GroupPathControl;
        break;
    default:
        return status::UnsupportedCommand;
    }
    // A decimal no branch has consumed, such as the 50 left over from G1.5.
    if (mantissa > 0)
        return status::CommandValueNotInteger;
    // Two commands of one group contradict each other: "G17 G18" is refused, while "G17 G21" is
    // fine.
    if (b.has(group))
        return status::ModalGroupViolation;
    b.commands |= 1u << group;
    return status::Ok;
}

// The counterpart for M commands, none of which has a decimal form. "M3 M8" may share a line
// because their groups differ; "M3 M5" may not.
int parseMWord(int intValue, int mantissa, Block &b)
{
    if (mantissa > 0)
        return status::CommandValueNotInteger;
    Group group;
    switch (intValue) {
    case 0:
    case 1:
    case 2:
    case 30:
        group = GroupStop;
        b.stop = intValue == 0 ? Stop::Pause : intValue == 1 ? Stop::OptionalStop : Stop::End;
        break;
    case 3:
    case 4:
    case 5:
        group = GroupSpindle;
        b.spindle = intValue == 3 ? SpindleMode::Cw : intValue == 4 ? SpindleMode::Ccw : SpindleMode::Off;
        break;
    // M7 (mist) is left out of the firmware's default build.
    case 8:
    case 9:
        group = GroupCoolant;
        b.coolant = intValue == 8 ? Coolant::Flood : Coolant::Off;
        break;
    default:
        return status::UnsupportedCommand;
    }
    if (b.has(group))
        return status::ModalGroupViolation;
    b.commands |= 1u << group;
    return status::Ok;
}

// Walks the line from left to right and stops at the first error, leaving the block partly filled,
// so callers drop it on failure. The line must already be upper case and free of spaces, since a
// word has to start with 'A' to 'Z'.
int parseWords(std::string_view line, Block &b)
{
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char letter = line[pos];
        if (letter < 'A' || letter > 'Z')
            return status::ExpectedCommandLetter;
        ++pos;
        double value = 0.0;
        if (!readNumber(line, pos, value))
            return status::BadNumberFormat;

        if (letter == 'G' || letter == 'M') {
            const double whole = std::trunc(value);
            const int intValue = static_cast<int>(whole);
            // Rounded and not truncated, because 92.1 - 92 comes out just below 0.1 in binary:
            // truncation would give 9, lround gives the 10 that parseGWord looks for.
            const int mantissa = static_cast<int>(std::lround(100.0 * (value - whole)));
            const int rc = letter == 'G' ? parseGWord(intValue, mantissa, b) : parseMWord(intValue, mantissa, b);
            if (rc != status::Ok)
                return rc;
            // G and M are not entered in the word mask, so a line may carry several of them. Their
            // repetition is judged by group instead.
            continue;
        }
        switch (letter) {
        case 'F':
        case 'I':
        case 'J':
        case 'K':
        case 'L':
        case 'N':
        case 'P':
        case 'R':
        case 'S':
        case 'T':
        case 'X':
        case 'Y':
        case 'Z':
            break;
        default:
            return status::UnsupportedCommand;
        }
        if (b.hasWord(letter))
            return status::WordRepeated;
        // Coordinates, arc offsets and R may be negative; for an arc, a negative R even has a
        // meaning of its own.
        if (value < 0.0 && (letter == 'F' || letter == 'N' || letter == 'P' || letter == 'T' || letter == 'S'))
            return status::NegativeValue;
        b.words |= letterBit(letter);
        b.value[static_cast<std::size_t>(letter - 'A')] = value;
    }
    return status::Ok;
}

// Axis words of the block as a target in machine coordinates; axes without a
// word keep the current position.
Vec3 blockTarget(const Block &b, const ParserState &state, bool inches, bool incremental, const Vec3 &workOffset)
{
    Vec3 target = state.position;
    for (std::size_t i = 0; i < 3; ++i) {
        const char letter = static_cast<char>('X' + i);
        if (!b.hasWord(letter))
            continue;
        // Converted to millimetres first, because the position and the offsets added below are
        // already in them.
        double v = b.word(letter) * (inches ? kMmPerInch : 1.0);
        // Three readings of X5 with the machine at X10 and a work offset of 3: incremental gives
        // 15, absolute gives 8, and with G53 it is 5 as written.
        if (b.nonModal != NonModal::AbsoluteOverride)
            v += incremental ? state.position[i] : workOffset[i];
        target[i] = v;
    }
    return target;
}

// Breaks an arc into straight chords and appends their end points, the last being the exact
// target. The centre is found from R or from I, J and K, always relative to the start. Errors are
// returned before the first point is added.
int arcMoves(const Block &b, MotionMode motion, int plane, bool inches, const Vec3 &start, const Vec3 &end,
             double arcTolerance, std::vector<Vec3> &points)
{
    // For each plane its two axes and the one at right angles to it. The cyclic order XY, ZX, YZ
    // keeps the sense of clockwise the same, so one formula serves all three.
    static constexpr std::size_t kPlaneAxes[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    const std::size_t a0 = kPlaneAxes[plane][0];
    const std::size_t a1 = kPlaneAxes[plane][1];
    const std::size_t linear = kPlaneAxes[plane][2];
    const double unit = inches ? kMmPerInch : 1.0;
    const bool clockwise = motion == MotionMode::CwArc;

    const char planeLetters[3] = {'X', 'Y', 'Z'};
    if (!b.hasWord(planeLetters[a0]) && !b.hasWord(planeLetters[a1]))
        return status::NoAxisWords;

    double off0 = 0.0;
    double off1 = 0.0;
    double radius = 0.0;
    if (b.hasWord('R')) {
        const double x = end[a0] - start[a0];
        const double y = end[a1] - start[a1];
        double r = b.word('R') * unit;
        // With start and end equal, R fits infinitely many circles, and the chord length divided
        // by below would be 0.
        if (x == 0.0 && y == 0.0)
            return status::InvalidTarget;
        double h = 4.0 * r * r - x * x - y * y;
        // The radius is shorter than half the chord. From X0 to X10 with R4 this is 64 - 100, and
        // no circle passes through both points.
        if (h < 0.0)
            return status::InvalidTarget;
        // Places the centre beside the middle of the chord. From (0, 0) to (10, 0) with r² = 50, h
        // is -1 for clockwise and the centre (5, -5); counterclockwise flips the sign and gives
        // (5, 5).
        h = -std::sqrt(h) / std::hypot(x, y);
        if (!clockwise)
            h = -h;
        // A negative R asks for the longer of the two possible arcs, whose centre lies on the
        // other side of the chord.
        if (r < 0.0) {
            h = -h;
            r = -r;
        }
        off0 = 0.5 * (x - y * h);
        off1 = 0.5 * (y + x * h);
        radius = r;
    } else {
        const char offsetLetters[3] = {'I', 'J', 'K'};
        if (!b.hasWord(offsetLetters[a0]) && !b.hasWord(offsetLetters[a1]))
            return status::ValueWordMissing;
        off0 = b.word(offsetLetters[a0]) * unit;
        off1 = b.word(offsetLetters[a1]) * unit;
        radius = std::hypot(off0, off1);
        const double endRadius = std::hypot(end[a0] - start[a0] - off0, end[a1] - start[a1] - off1);
        const double delta = std::fabs(endRadius - radius);
        // The end may miss the circle a little, as written coordinates are rounded. Up to 0.005 mm
        // passes; beyond that the limit is 0.1 % of the radius and at most 0.5 mm. At radius 20 a
        // miss of 0.01 passes and 0.03 does not.
        if (delta > 0.005 && (delta > 0.5 || delta > 0.001 * radius))
            return status::InvalidTarget;
    }

    const double c0 = start[a0] + off0;
    const double c1 = start[a1] + off1;
    const double r0 = -off0;
    const double r1 = -off1;
    const double t0 = end[a0] - c0;
    const double t1 = end[a1] - c1;
    constexpr double kEpsilon = 5e-7;
    // The signed angle from the start to the end as seen from the centre, between -π and π. It
    // knows nothing yet of the direction asked for.
    double travel = std::atan2(r0 * t1 - r1 * t0, r0 * t0 + r1 * t1);
    // Forces the sign to match the direction: a clockwise arc measured as +π/2 becomes -3π/2. An
    // angle of about 0 means the end is the start and becomes a full circle; the epsilon keeps
    // rounding from turning that into no motion.
    if (clockwise) {
        if (travel >= -kEpsilon)
            travel -= 2.0 * std::numbers::pi;
    } else if (travel <= kEpsilon) {
        travel += 2.0 * std::numbers::pi;
    }

    // Same segment count as GRBL's mc_arc, so an arc fills the planner the way it does there.
    const double chordLimit = std::sqrt(arcTolerance * (2.0 * radius - arcTolerance));
    // Half a turn at radius 5 with tolerance 0.01 is 7.854 / 0.316 = 24.8, so 24 segments. If the
    // tolerance is 0 or more than twice the radius, the comparison fails, even for the NaN of a
    // negative root, and the arc becomes one move to the end.
    const auto segments =
        static_cast<std::size_t>(chordLimit > 0.0 ? std::floor(std::fabs(0.5 * travel * radius) / chordLimit) : 0.0);
    const double startAngle = std::atan2(r1, r0);
    // Covers the inner points only. With 0 or 1 segments it does not run at all.
    for (std::size_t k = 1; k < segments; ++k) {
        const double f = static_cast<double>(k) / static_cast<double>(segments);
        const double angle = startAngle + travel * f;
        Vec3 p;
        p[a0] = c0 + radius * std::cos(angle);
        p[a1] = c1 + radius * std::sin(angle);
        // The third axis advances evenly with the angle, which makes a helix when the target
        // differs there.
        p[linear] = start[linear] + (end[linear] - start[linear]) * f;
        points.push_back(p);
    }
    // Pushed as given and not computed from the angle, so no rounding error carries over into the
    // next line.
    points.push_back(end);
    return status::Ok;
}

// Turns points into moves that share one rate. Points that repeat the previous one are dropped,
// and a path of no length adds nothing, so no zero-length move enters the program.
void appendMoves(const Vec3 &from, const std::vector<Vec3> &points, double feed, bool inverseTime, bool rapid,
                 LineProgram &program)
{
    double total = 0.0;
    Vec3 prev = from;
    for (const Vec3 &p : points) {
        total += distance(prev, p);
        prev = p;
    }
    if (total <= 0.0)
        return;
    // In inverse time mode F is "whole line per minute", spread over its segments.
    const double rate = inverseTime ? total * feed : feed;
    prev = from;
    for (const Vec3 &p : points) {
        if (distance(prev, p) > 0.0)
            program.moves.push_back(Move{p, rate, rapid});
        prev = p;
    }
}

} // namespace

// Applies one line completely or not at all. Modal settings come first, then the non-modal
// command, the motion and the program end, all on copies; an error return leaves the caller's
// state, offsets and program as they were.
int interpretLine(std::string_view line, const MachineLimits &limits, ParserState &state, Offsets &offsets,
                  LineProgram &program)
{
    Block b;
    if (const int rc = parseWords(line, b); rc != status::Ok)
        return rc;

    ParserState next = state;
    Offsets nextOffsets = offsets;
    LineProgram out;

    // The modes are settled before any coordinate is read, so they hold for their own line: "G20
    // G0 X1" goes to 25.4 mm and "G55 G0 X0" to the origin of G55.
    if (b.has(GroupFeedMode))
        next.inverseTime = b.inverseTime;
    if (b.has(GroupUnits))
        next.inches = b.inches;
    if (b.has(GroupPlane))
        next.plane = b.plane;
    if (b.has(GroupDistance))
        next.incremental = b.incremental;
    if (b.has(GroupCoordSystem))
        next.coordSystem = b.coordSystem;
    if (b.has(GroupMotion))
        next.motion = b.motion;

    const bool axisWords = (b.words & kAxisLetters) != 0;
    // Axis words nobody claimed belong to the motion mode in force, so a bare "X5" after a G1 line
    // is another straight cut.
    if (axisWords && b.axisCommand == AxisCommand::None)
        b.axisCommand = AxisCommand::Motion;

    // Feed: in inverse time mode F belongs to the block, otherwise it is modal.
    double feed = 0.0;
    // Here F is not remembered. A cutting line without one gets 0 and is refused below, and no
    // inch factor applies because F counts lines per minute, not a length.
    if (next.inverseTime) {
        feed = b.hasWord('F') ? b.word('F') : 0.0;
    } else {
        if (b.hasWord('F'))
            next.feed = b.word('F') * (next.inches ? kMmPerInch : 1.0);
        feed = next.feed;
    }

    if (b.hasWord('S'))
        next.rpm = b.word('S');
    if (b.hasWord('T'))
        next.tool = static_cast<int>(b.word('T'));

    if (b.has(GroupSpindle))
        next.spindle = b.spindle;
    // Repeating M3 with the same speed flags nothing, and neither does a new S while the spindle
    // is off. The speed is still stored for the next start.
    if (next.spindle != state.spindle || (next.spindle != SpindleMode::Off && next.rpm != state.rpm)) {
        out.syncBefore = true;
        out.spindleChange = true;
    }
    if (b.coolant != Coolant::Unchanged) {
        // Switching one coolant on keeps the other as it was, while Off clears both.
        const bool mist = b.coolant == Coolant::Mist || (b.coolant == Coolant::Flood && state.mist);
        const bool flood = b.coolant == Coolant::Flood || (b.coolant == Coolant::Mist && state.flood);
        if (mist != state.mist || flood != state.flood)
            out.syncBefore = true;
        next.mist = mist;
        next.flood = flood;
    }

    // Taken before the switch below changes any offset. In a line with both G92.1 and a move, that
    // move still uses the old G92 shift.
    const Vec3 workOffset = nextOffsets.workOffset(next.coordSystem);

    switch (b.nonModal) {
    case NonModal::Dwell:
        if (!b.hasWord('P'))
            return status::ValueWordMissing;
        out.syncBefore = true;
        out.dwellSeconds = b.word('P');
        break;
    case NonModal::SetCoordData: {
        if (!axisWords)
            return status::NoAxisWords;
        if (!b.hasWord('P') || !b.hasWord('L'))
            return status::ValueWordMissing;
        const int l = static_cast<int>(std::trunc(b.word('L')));
        const int p = static_cast<int>(std::trunc(b.word('P')));
        // L2 stores the given values as the origin; L20 chooses the origin so that the current
        // position reads as the given values.
        if (l != 2 && l != 20)
            return status::UnsupportedCommand;
        if (p < 0 || p > 6)
            return status::UnsupportedCoordSys;
        // P1 to P6 select G54 to G59 at index 0 to 5. P0 means the active system, including one
        // chosen in this same line.
        Vec3 &data = nextOffsets.coordSystems[static_cast<std::size_t>(p == 0 ? next.coordSystem : p - 1)];
        for (std::size_t i = 0; i < 3; ++i) {
            const char letter = static_cast<char>('X' + i);
            if (!b.hasWord(letter))
                continue;
            const double v = b.word(letter) * (next.inches ? kMmPerInch : 1.0);
            // With the machine at X30 and no G92 shift, "G10 L20 P1 X0" stores 30 and the position
            // reads 0; X5 would store 25. Axes without a word keep their origin.
            data[i] = l == 2 ? v : state.position[i] - nextOffsets.g92[i] - v;
        }
        out.syncBefore = true;
        break;
    }
    case NonModal::SetOffset92: {
        if (!axisWords)
            return status::NoAxisWords;
        for (std::size_t i = 0; i < 3; ++i) {
            const char letter = static_cast<char>('X' + i);
            if (b.hasWord(letter)) {
                const double v = b.word(letter) * (next.inches ? kMmPerInch : 1.0);
                // Solves position = system + g92 + v for the shift. At machine X30 with a system
                // origin of 10, "G92 X5" stores 15, and 30 - 10 - 15 reads 5.
                nextOffsets.g92[i] =
                    state.position[i] - nextOffsets.coordSystems[static_cast<std::size_t>(next.coordSystem)][i] - v;
            }
        }
        break;
    }
    case NonModal::ResetOffset92:
        nextOffsets.g92 = Vec3{};
        break;
    case NonModal::SetHome28:
    case NonModal::SetHome30:
        (b.nonModal == NonModal::SetHome28 ? nextOffsets.g28 : nextOffsets.g30) = state.position;
        out.syncBefore = true;
        break;
    case NonModal::GoHome28:
    case NonModal::GoHome30: {
        Vec3 from = state.position;
        // Axis words name a point to pass through on the way. Without them the machine goes
        // straight to the stored position, and in both cases all three axes end there.
        if (axisWords) {
            const Vec3 via = blockTarget(b, state, next.inches, next.incremental, workOffset);
            appendMoves(from, {via}, limits.rapidRate, false, true, out);
            from = via;
        }
        const Vec3 home = b.nonModal == NonModal::GoHome28 ? nextOffsets.g28 : nextOffsets.g30;
        appendMoves(from, {home}, limits.rapidRate, false, true, out);
        next.position = home;
        break;
    }
    case NonModal::AbsoluteOverride:
        // Machine coordinates are allowed only for straight moves. The check uses the motion mode
        // in force, so G53 while an arc mode is active is refused too.
        if (next.motion != MotionMode::Seek && next.motion != MotionMode::Linear)
            return status::UnsupportedCommand;
        break;
    case NonModal::None:
        break;
    }

    // Skipped when a non-modal command owns the axis words, so "G92 X0" does not also move to X0.
    if (b.axisCommand == AxisCommand::Motion) {
        if (next.motion == MotionMode::None) {
            if (axisWords)
                return status::AxisWordsExist;
        } else if (next.motion == MotionMode::Seek) {
            // G0 without coordinates only switches the mode.
            if (axisWords) {
                const Vec3 target = blockTarget(b, state, next.inches, next.incremental, workOffset);
                appendMoves(state.position, {target}, limits.rapidRate, false, true, out);
                next.position = target;
            }
        } else if (next.motion == MotionMode::ProbeToward || next.motion == MotionMode::ProbeTowardNoError) {
            if (!axisWords)
                return status::NoAxisWords;
            if (feed <= 0.0 || next.inverseTime)
                return status::UndefinedFeedRate;
            const Vec3 target = blockTarget(b, state, next.inches, next.incremental, workOffset);
            // A probe needs a direction to travel in, and a target equal to the position gives
            // none.
            if (target == state.position)
                return status::InvalidTarget;
            out.probe = true;
            out.probeNoError = next.motion == MotionMode::ProbeTowardNoError;
            out.syncBefore = true;
            out.moves.push_back(Move{target, feed, false});
            next.position = target; // the machine puts it where the probe stopped
        } else {
            // Checked even without axis words: a lone G1 is refused while no feed has been set.
            if (feed <= 0.0)
                return status::UndefinedFeedRate;
            const Vec3 target = blockTarget(b, state, next.inches, next.incremental, workOffset);
            std::vector<Vec3> points;
            if (next.motion == MotionMode::Linear) {
                if (axisWords)
                    points.push_back(target);
            } else {
                if (!axisWords)
                    return status::NoAxisWords;
                if (const int rc = arcMoves(b, next.motion, next.plane, next.inches, state.position, target,
                                            limits.arcTolerance, points);
                    rc != status::Ok)
                    return rc;
            }
            // With no points, as for a G1 that only sets the mode, this adds nothing and the
            // position stays.
            appendMoves(state.position, points, feed, next.inverseTime, false, out);
            if (!points.empty())
                next.position = target;
        }
    }

    if (b.stop == Stop::Pause) {
        out.flow = LineProgram::Flow::Pause;
    } else if (b.stop == Stop::End) {
        out.flow = LineProgram::Flow::End;
        // The program end restores G1, G17, G90, G94 and G54 and turns the spindle and coolant
        // off. Units, feed, speed, tool, position and the G92 shift carry over.
        next.motion = MotionMode::Linear;
        next.plane = 0;
        next.incremental = false;
        next.inverseTime = false;
        next.coordSystem = 0;
        next.spindle = SpindleMode::Off;
        next.mist = false;
        next.flood = false;
    }

    out.spindle = next.spindle;
    out.rpm = next.rpm;
    // The only place where results reach the caller. A new check that can fail has to come before
    // this point.
    state = next;
    offsets = nextOffsets;
    program = std::move(out);
    return status::Ok;
}

// Handles the text of a jog without its "$J=" prefix, as parseWords accepts no '$'. Of the parser
// state it changes only the position, so a jog in G91 or inches leaves the modes of the next
// ordinary line alone.
int interpretJog(std::string_view line, ParserState &state, const Offsets &offsets, LineProgram &program)
{
    Block b;
    if (const int rc = parseWords(line, b); rc != status::Ok)
        return rc;
    // Leaves room for G53, G90 or G91, and G20 or G21. Motion commands are refused, G1 included,
    // since a jog is always a straight move.
    constexpr unsigned allowedGroups = (1u << GroupNonModal) | (1u << GroupDistance) | (1u << GroupUnits);
    if ((b.commands & ~allowedGroups) != 0)
        return status::InvalidJogCommand;
    if (b.nonModal != NonModal::None && b.nonModal != NonModal::AbsoluteOverride)
        return status::InvalidJogCommand;
    if ((b.words & ~(kAxisLetters | letterBit('F') | letterBit('N'))) != 0)
        return status::InvalidJogCommand;
    // The remembered feed is not used: each jog must bring its own F, and the state's feed stays
    // untouched.
    if (!b.hasWord('F'))
        return status::UndefinedFeedRate;
    if ((b.words & kAxisLetters) == 0)
        return status::NoAxisWords;

    // The line's own units and distance mode win; otherwise the current ones apply. From X0.1 in
    // millimetres, "G91 X0.1 F600" goes to 0.2.
    const bool inches = b.has(GroupUnits) ? b.inches : state.inches;
    const bool incremental = b.has(GroupDistance) ? b.incremental : state.incremental;
    const double feed = b.word('F') * (inches ? kMmPerInch : 1.0);
    if (feed <= 0.0)
        return status::UndefinedFeedRate;
    const Vec3 target = blockTarget(b, state, inches, incremental, offsets.workOffset(state.coordSystem));

    LineProgram out;
    // The current spindle state is passed along unchanged, so a jog neither starts nor stops it.
    out.spindle = state.spindle;
    out.rpm = state.rpm;
    appendMoves(state.position, {target}, feed, false, false, out);
    state.position = target;
    program = std::move(out);
    return status::Ok;
}

} // namespace machinesim
