#pragma once

#include "machine-sim/src/gcode.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace machinesim {

struct MachineOptions
{
    std::size_t rxBufferSize = 128;
    std::size_t plannerBlocks = 15; // GRBL's 16-slot ring holds 15 blocks
    double speed = 1.0;             // simulated seconds per real second
    double rapidRate = 0.0;         // mm/min cap on G0 moves; 0 = the axes' maximum rates only
    std::uint64_t errorOnLine = 0;  // 1-based; 0 = never
    bool homing = false;            // $22=1 at power-up, which starts locked in alarm
    double homingSeconds = 2.0;     // simulated
    std::string pins;               // input pins held active, reported as "|Pn:" (letters of PXYZDRHS)
    std::map<int, double> settings; // "$N=value" overrides of the firmware defaults
    // Machine Z of a touch plate's top under the whole table; the probe touches at or below it.
    std::optional<double> plateZ;
};

// A GRBL 1.1 controller without the serial port: bytes go in with a time
// stamp, answers come out. Time is in seconds on any monotonic clock and must
// not go backwards. Everything is single threaded.
class Machine
{
public:
    enum class State { Idle, Run, Jog, Hold, Home, Alarm, Check };

    Machine(const MachineOptions &options, double now);

    // Feeds bytes received from the serial line at time now. Real-time bytes
    // act at once; the rest goes into the receive buffer or, when it is full,
    // is dropped and counted.
    void receive(std::string_view bytes, double now);

    // Lets simulated time run up to now.
    void advance(double now);

    // The earliest time at which advance() will change something, or nothing
    // while the machine only waits for input.
    std::optional<double> nextEvent() const;

    // Answers produced so far, removed from the machine.
    std::string takeOutput();

    // Called with each log record: an accepted line exactly as received, or
    // an annotation starting with "# ".
    void setLogSink(std::function<void(const std::string &)> sink) { log_ = std::move(sink); }

    std::uint64_t droppedBytes() const { return dropped_; }
    std::uint64_t linesReceived() const { return lines_; }
    State state() const;
    Vec3 machinePosition() const;
    std::size_t plannerFree() const { return options_.plannerBlocks - planner_.size(); }
    std::size_t rxFree() const;
    std::string statusReport() const;

private:
    // A planned move. Speeds are in mm per simulated second.
    struct Block
    {
        Vec3 from;
        Vec3 to;
        double length = 0.0;
        double nominal = 0.0;
        double acceleration = 0.0;
        double maxEntrySquared = 0.0;
        bool jog = false;
        // Before the overrides: the programmed speed, the rate limit along the move and the
        // junction limit with the block before (mm/s, (mm/s)²).
        bool rapid = false;
        double programmed = 0.0;
        double limit = 0.0;
        double junctionSquared = 0.0;
    };

    // The speed profile of the rest of the head block: from `entry` up to at most
    // `nominal`, down to `exit`, over `length` mm starting `startDistance` mm into the block.
    struct Profile
    {
        double startDistance = 0.0;
        double length = 0.0;
        double entry = 0.0;
        double peak = 0.0;
        double exit = 0.0;
        double acceleration = 0.0;
        double accelerateSeconds = 0.0; // simulated
        double cruiseSeconds = 0.0;
        double brakeSeconds = 0.0;
        double seconds() const { return accelerateSeconds + cruiseSeconds + brakeSeconds; }
        double distanceAt(double t) const;
        double speedAt(double t) const;
    };

    struct Pending
    {
        enum class Stage { SyncBefore, Busy, Moves, SyncAfter, Paused };
        LineProgram program;
        std::string raw;
        std::size_t heldBytes = 0;
        Stage stage = Stage::SyncBefore;
        std::size_t nextMove = 0;
        bool jog = false;
        bool homing = false;
        bool probeStarted = false;
        bool probeTouches = false;    // the probing move ends at the plate
        bool probeFailedInit = false; // touching before it started (ALARM:4)
    };

    struct LineAssembly
    {
        std::string raw;
        std::string clean;
        bool inParenComment = false;
        bool inSemicolonComment = false;
        bool overflow = false;
    };

    void handleRealtime(unsigned char c);
    void softReset();
    void feedHold();
    void cycleStart();
    void jogCancel();
    void runProtocol();
    void consume(char c);
    void finishLine();
    void executeSystemCommand(const std::string &raw, std::string_view cmd);
    void executeGcode(const std::string &raw, const std::string &clean);
    bool progress(Pending &p);
    void completeHeadBlock();
    void pushBlock(const Move &move, bool jog);
    // The block's speed at the overrides in force.
    double overriddenNominal(const Block &b) const;
    // An override changed: every planned block takes its new speed, the head from where it is.
    void applyOverrides();
    void overrideRealtime(unsigned char c);
    void applyOverrideFlags();
    // Plans the head block's exit speed over the blocks behind it, from where it is now.
    void planHead(bool fresh);
    double headDuration() const; // real seconds of the head's current profile
    double headSpeed() const;    // mm/min
    void finishBusy();
    // Starts a probing line once the planner is empty: ALARM:4 when already touching,
    // otherwise its move is cut short where it meets the plate.
    void startProbe(Pending &p);
    void finishProbe(const Pending &p);
    bool probeTouching(const Vec3 &position) const;
    void reply(int code, const std::string &raw);
    void acceptLine(const std::string &raw);
    void send(std::string_view text);
    void writeLog(const std::string &record);
    void syncParserPosition();
    bool motionActive() const { return !planner_.empty() && !hold_; }
    bool isIdleForSystemCommand() const;
    std::string settingsReport() const;
    std::string parserStateReport() const;
    std::string parametersReport() const;

    MachineOptions options_;
    std::map<int, double> settings_;
    std::map<int, std::string> startupLines_;
    ParserState parser_;
    Offsets offsets_;

    double now_ = 0.0;
    std::deque<Block> planner_;
    Profile head_;
    double headElapsed_ = 0.0; // real seconds into head_
    double exitSpeed_ = 0.0;   // of the last finished block, mm/s
    Vec3 previousUnit_;
    double previousNominal_ = 0.0;
    int feedOverride_ = 100;    // percent, 10-200
    int rapidOverride_ = 100;   // 25, 50 or 100
    int spindleOverride_ = 100; // percent, 10-200
    mutable bool overridesReportDue_ = false;
    unsigned overrideFlags_ = 0; // override commands read, not yet applied (bit c - 0x90)
    Vec3 position_;              // at the start of the head block, or where the machine rests
    double busyRemaining_ = 0.0;
    Vec3 homingFrom_;
    bool hold_ = false;
    bool alarm_ = false;
    bool checkMode_ = false;
    bool spindleOn_ = false;
    double spindleRpm_ = 0.0;
    Vec3 probePosition_;
    bool probeSucceeded_ = false;
    mutable Vec3 lastReportedWco_;

    std::deque<char> rx_;
    LineAssembly line_;
    bool lastWasCr_ = false;
    std::optional<Pending> pending_;
    std::uint64_t lines_ = 0;
    std::uint64_t dropped_ = 0;

    std::string output_;
    std::function<void(const std::string &)> log_;
};

const char *stateName(Machine::State state);

} // namespace machinesim
