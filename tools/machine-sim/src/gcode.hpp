#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace machinesim {

struct Vec3
{
    std::array<double, 3> v{0.0, 0.0, 0.0};

    double &operator[](std::size_t i) { return v[i]; }
    double operator[](std::size_t i) const { return v[i]; }
    friend bool operator==(const Vec3 &, const Vec3 &) = default;
};

double distance(const Vec3 &a, const Vec3 &b);

// GRBL status codes the simulator reports as "error:N".
namespace status {
inline constexpr int Ok = 0;
inline constexpr int ExpectedCommandLetter = 1;
inline constexpr int BadNumberFormat = 2;
inline constexpr int InvalidStatement = 3;
inline constexpr int NegativeValue = 4;
inline constexpr int HomingDisabled = 5;
inline constexpr int IdleError = 8;
inline constexpr int SystemGcLock = 9;
inline constexpr int Overflow = 11;
inline constexpr int InvalidJogCommand = 16;
inline constexpr int UnsupportedCommand = 20;
inline constexpr int ModalGroupViolation = 21;
inline constexpr int UndefinedFeedRate = 22;
inline constexpr int CommandValueNotInteger = 23;
inline constexpr int AxisCommandConflict = 24;
inline constexpr int WordRepeated = 25;
inline constexpr int NoAxisWords = 26;
inline constexpr int ValueWordMissing = 28;
inline constexpr int UnsupportedCoordSys = 29;
inline constexpr int AxisWordsExist = 31;
inline constexpr int InvalidTarget = 33;
} // namespace status

// ProbeToward is G38.2 (no contact is an alarm), ProbeTowardNoError G38.3.
enum class MotionMode { Seek, Linear, CwArc, CcwArc, None, ProbeToward, ProbeTowardNoError };
enum class SpindleMode { Off, Cw, Ccw };

// Modal state of the G-code parser. It runs ahead of execution: position is
// the end point of the last move handed to the planner, in machine coordinates.
struct ParserState
{
    MotionMode motion = MotionMode::Seek;
    int plane = 0; // 0 = G17 (XY), 1 = G18 (ZX), 2 = G19 (YZ)
    bool inches = false;
    bool incremental = false;
    bool inverseTime = false;
    int coordSystem = 0; // 0..5 = G54..G59
    double feed = 0.0;   // mm/min, or 1/min in inverse time mode
    double rpm = 0.0;
    SpindleMode spindle = SpindleMode::Off;
    bool mist = false;
    bool flood = false;
    int tool = 0;
    Vec3 position;
};

// Offsets GRBL keeps in EEPROM (work coordinate systems, G28/G30) and the
// volatile G92 offset.
struct Offsets
{
    std::array<Vec3, 6> coordSystems{};
    Vec3 g28;
    Vec3 g30;
    Vec3 g92;

    Vec3 workOffset(int coordSystem) const;
};

struct MachineLimits
{
    double rapidRate = 1000.0;   // mm/min used for G0 and G28/G30 moves
    double arcTolerance = 0.002; // $12, mm
};

struct Move
{
    Vec3 target;
    double feed = 0.0; // mm/min
    bool rapid = false;
};

// What one accepted line asks the machine to do, in execution order.
struct LineProgram
{
    bool syncBefore = false; // wait for the planner to drain first (spindle, coolant, dwell, EEPROM writes)
    bool spindleChange = false;
    SpindleMode spindle = SpindleMode::Off;
    double rpm = 0.0;
    double dwellSeconds = 0.0;
    std::vector<Move> moves;
    // A probing move (G38.2/G38.3): its one move ends where the probe touches.
    bool probe = false;
    bool probeNoError = false;
    enum class Flow { None, Pause, End } flow = Flow::None;
};

// Parses a line already stripped the way GRBL strips it (no whitespace, no
// comments, upper case) and, when it is valid, updates parser state and offsets
// and fills the program. Returns status::Ok or the GRBL error code; on error
// nothing is changed.
int interpretLine(std::string_view line, const MachineLimits &limits, ParserState &state, Offsets &offsets,
                  LineProgram &program);

// Same for the body of a "$J=" jog line. Jog moves are linear at the given F
// and leave the modal state alone apart from the position.
int interpretJog(std::string_view line, ParserState &state, const Offsets &offsets, LineProgram &program);

// GRBL's number reader: optional sign, digits, at most one decimal point, no
// exponent. Advances pos past the number.
bool readNumber(std::string_view text, std::size_t &pos, double &value);

} // namespace machinesim
