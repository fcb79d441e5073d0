/*
 * Simulates a GRBL controller on a clock supplied by the caller: bytes enter through receive(),
 * replies leave through takeOutput(), and advance() moves time forward. Realtime bytes act at
 * once, while the rest wait in rx_ until runProtocol() assembles them into lines and executes them
 * one at a time. A line that needs time becomes pending_, which progress() drives through its
 * stages as its moves enter planner_ and planHead() keeps a speed profile for the front block. No
 * more of rx_ is read until pending_ is done, so replies keep line order. parser_ runs ahead of
 * position_ and must be resynchronised when motion ends elsewhere than planned.
 */
#include "machine-sim/src/machine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace machinesim {

namespace {

constexpr std::string_view kBanner = "\r\nGrbl 1.1h ['$' for help]\r\n";
constexpr std::string_view kUnlockHint = "[MSG:'$H'|'$X' to unlock]\r\n";
constexpr std::size_t kLineBufferSize = 80; // GRBL's LINE_BUFFER_SIZE, terminator included
constexpr std::size_t kRawLineLimit = 4096; // only bounds what the log keeps of a runaway line

constexpr unsigned char kSoftReset = 0x18;
constexpr unsigned char kJogCancel = 0x85;

// The keys double as the list of known "$" ids: the constructor and "$x=val" accept only ids
// present here. limitAlong() relies on three consecutive ids per group, such as 110 to 112 for X,
// Y and Z.
const std::map<int, double> &defaultSettings()
{
    static const std::map<int, double> defaults = {
        {0, 10},     {1, 25},      {2, 0},       {3, 0},       {4, 0},       {5, 0},       {6, 0},
        {10, 1},     {11, 0.010},  {12, 0.002},  {13, 0},      {20, 0},      {21, 0},      {22, 0},
        {23, 0},     {24, 25.0},   {25, 500.0},  {26, 250},    {27, 1.0},    {30, 1000},   {31, 0},
        {32, 0},     {100, 250.0}, {101, 250.0}, {102, 250.0}, {110, 500.0}, {111, 500.0}, {112, 500.0},
        {120, 10.0}, {121, 10.0},  {122, 10.0},  {130, 200.0}, {131, 200.0}, {132, 200.0},
    };
    return defaults;
}

// Used both when a value is stored, where it truncates, and when it is printed, where it drops the
// decimals, so the two stay consistent.
bool isIntegerSetting(int id)
{
    static const std::set<int> ids = {0, 1, 2, 3, 4, 5, 6, 10, 13, 20, 21, 22, 23, 26, 30, 31, 32};
    return ids.contains(id);
}

// With 3 decimals the threshold is 0.0005, so -0.0004 becomes "0.000" while -0.0006 still prints
// as "-0.001".
std::string fixed(double value, int decimals)
{
    // Keep "-0.000" out of reports.
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string triple(const Vec3 &v) { return fixed(v[0], 3) + "," + fixed(v[1], 3) + "," + fixed(v[2], 3); }

// Besides setting the slowest speed, this keeps a block's nominal speed above zero, which
// planHead() divides by to get the cruise time.
constexpr double kMinimumFeed = 1.0; // mm/min, GRBL's slowest planned speed

// The largest value along `unit` that keeps every axis within its own limit.
double limitAlong(const std::map<int, double> &settings, int first, const Vec3 &unit)
{
    // For unit (0.6, 0.8, 0) and 500 on each axis, X allows 500 / 0.6 = 833 and Y allows 500 / 0.8
    // = 625, so the result is 625. Z does not move and sets no bound; a zero vector would leave
    // the limit infinite.
    double limit = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 3; ++i) {
        if (unit[i] != 0.0)
            limit = std::min(limit, std::fabs(settings.at(first + static_cast<int>(i)) / unit[i]));
    }
    return limit;
}

// These bytes never reach the line buffer, so a '?' or '!' acts even in the middle of a line or
// inside a comment. Bytes from 0x80 up that have no meaning are swallowed here as well.
bool isRealtime(unsigned char c) { return c == kSoftReset || c == '?' || c == '!' || c == '~' || c >= 0x80; }

} // namespace

const char *stateName(Machine::State state)
{
    switch (state) {
    case Machine::State::Idle:
        return "Idle";
    case Machine::State::Run:
        return "Run";
    case Machine::State::Jog:
        return "Jog";
    case Machine::State::Hold:
        return "Hold:0";
    case Machine::State::Home:
        return "Home";
    case Machine::State::Alarm:
        return "Alarm";
    case Machine::State::Check:
        return "Check";
    }
    return "Idle";
}

Machine::Machine(const MachineOptions &options, double now) : options_(options), settings_(defaultSettings()), now_(now)
{
    // With no receive space each ordinary byte would be dropped, and with no planner block
    // progress() could never queue a move, so both sizes are at least 1.
    options_.rxBufferSize = std::max<std::size_t>(options_.rxBufferSize, 1);
    options_.plannerBlocks = std::max<std::size_t>(options_.plannerBlocks, 1);
    // Written as a negation so that NaN also falls back to 1; the speed is used as a divisor
    // throughout.
    if (!(options_.speed > 0.0))
        options_.speed = 1.0;
    for (const auto &[id, value] : options_.settings) {
        if (settings_.contains(id))
            settings_[id] = value;
    }
    // Applied after the caller's settings, so the homing option wins over an explicit $22 value of
    // 0.
    if (options_.homing)
        settings_[22] = 1;
    send(kBanner);
    // With homing enabled the firmware powers up locked until it is homed or unlocked.
    if (settings_[22] != 0.0) {
        alarm_ = true;
        send(kUnlockHint);
    }
}

// Distance covered t seconds into the profile, measured from startDistance and not from the start
// of the block. The three branches are the speed-up, cruise and braking phases, each adding the
// full distance of the phases before it. The final clamp keeps rounding from carrying the position
// past the end of the block.
double Machine::Profile::distanceAt(double t) const
{
    t = std::clamp(t, 0.0, seconds());
    double d;
    if (t <= accelerateSeconds) {
        d = entry * t + 0.5 * acceleration * t * t;
    } else if (t <= accelerateSeconds + cruiseSeconds) {
        d = entry * accelerateSeconds + 0.5 * acceleration * accelerateSeconds * accelerateSeconds +
            peak * (t - accelerateSeconds);
    } else {
        const double u = t - accelerateSeconds - cruiseSeconds;
        d = entry * accelerateSeconds + 0.5 * acceleration * accelerateSeconds * accelerateSeconds +
            peak * cruiseSeconds + peak * u - 0.5 * acceleration * u * u;
    }
    return std::clamp(d, 0.0, length);
}

double Machine::Profile::speedAt(double t) const
{
    t = std::clamp(t, 0.0, seconds());
    if (t <= accelerateSeconds)
        return entry + acceleration * t;
    if (t <= accelerateSeconds + cruiseSeconds)
        return peak;
    return std::max(0.0, peak - acceleration * (t - accelerateSeconds - cruiseSeconds));
}

// Profiles are planned in machine seconds, while headElapsed_ counts seconds of the caller's
// clock. At speed 5 a 10 second profile lasts 2 seconds here, and elapsed time is multiplied by 5
// again before a profile is queried.
double Machine::headDuration() const { return head_.seconds() / options_.speed; }

double Machine::headSpeed() const
{
    if (planner_.empty())
        return 0.0;
    // Blocks are planned in mm/s; reports want mm/min.
    return head_.speedAt(headElapsed_ * options_.speed) * 60.0;
}

// Turns one move into a planned block at the back of the queue, then replans the head. The caller
// must have checked that there is room. The entry speed limit is computed here against the
// previous block, whose direction and speed are kept in previousUnit_ and previousNominal_.
void Machine::pushBlock(const Move &move, bool jog)
{
    Block b;
    // The move starts where the last queued one ends, not where the machine is now.
    b.from = planner_.empty() ? position_ : planner_.back().to;
    b.to = move.target;
    b.length = distance(b.from, b.to);
    // GRBL drops a move that does not step; a number too large to move to stays where it is.
    if (!(b.length > 1e-9) || !std::isfinite(b.length))
        return;
    Vec3 unit;
    for (std::size_t i = 0; i < 3; ++i)
        unit[i] = (b.to[i] - b.from[i]) / b.length;
    const double rapidRate = limitAlong(settings_, 110, unit);
    double nominal = move.rapid ? rapidRate : std::min(move.feed, rapidRate);
    if (move.rapid && options_.rapidRate > 0.0)
        nominal = std::min(nominal, options_.rapidRate);
    b.rapid = move.rapid;
    // The speed before overrides is kept apart from the axis limit, so a later override change
    // starts from the programmed value and does not pile up on an earlier one.
    b.programmed = std::max(nominal, kMinimumFeed) / 60.0;
    b.limit = rapidRate / 60.0;
    b.nominal = overriddenNominal(b);
    b.acceleration = limitAlong(settings_, 120, unit);
    b.jog = jog;
    if (!planner_.empty()) {
        // The junction speed from the junction deviation ($11), as GRBL's planner has it.
        double cosTheta = 0.0;
        Vec3 junction;
        for (std::size_t i = 0; i < 3; ++i) {
            // The sign is flipped, so going straight on gives -1 and a full reversal gives +1. The
            // first needs no slowing and gets an infinite limit; the second has to stop. Both are
            // handled apart because the general formula would divide by zero, at the norm or at 1
            // - sinHalf.
            cosTheta -= previousUnit_[i] * unit[i];
            junction[i] = unit[i] - previousUnit_[i];
        }
        double junctionSquared;
        if (cosTheta > 0.999999) {
            junctionSquared = 0.0;
        } else if (cosTheta < -0.999999) {
            junctionSquared = std::numeric_limits<double>::infinity();
        } else {
            const double norm =
                std::sqrt(junction[0] * junction[0] + junction[1] * junction[1] + junction[2] * junction[2]);
            for (std::size_t i = 0; i < 3; ++i)
                junction[i] /= norm;
            // With the default settings a right-angle turn from X to Y gives cosTheta 0 and
            // sinHalf 0.707. The acceleration along the diagonal is 10 / 0.707 = 14.14, so the
            // square is 14.14 * 0.010 * 0.707 / 0.293 = 0.34 and the corner is taken at about 0.58
            // mm/s.
            const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
            junctionSquared = limitAlong(settings_, 120, junction) * settings_[11] * sinHalf / (1.0 - sinHalf);
        }
        const double slower = std::min(b.nominal, previousNominal_);
        // Kept without the nominal speeds, so applyOverrides() can rebuild maxEntrySquared when
        // those change.
        b.junctionSquared = junctionSquared;
        b.maxEntrySquared = std::min(junctionSquared, slower * slower);
    }
    previousUnit_ = unit;
    previousNominal_ = b.nominal;
    planner_.push_back(b);
    const bool fresh = planner_.size() == 1;
    if (fresh)
        exitSpeed_ = 0.0; // from rest
    // Also needed when the head is already moving: a block behind it may let it leave faster than
    // the stop it was planned for.
    planHead(fresh);
}

// A feed of 400 mm/min at 150 % would be 600, but an axis limit of 500 holds it to 500. Rapids
// need no such cap because their override never exceeds 100 %.
double Machine::overriddenNominal(const Block &b) const
{
    if (b.jog)
        return b.programmed; // jogging is not overridden
    if (b.rapid)
        return std::max(b.programmed * rapidOverride_ / 100.0, kMinimumFeed / 60.0);
    return std::max(std::min(b.programmed * feedOverride_ / 100.0, b.limit), kMinimumFeed / 60.0);
}

// Replans the whole queue for the current percentages. Each entry limit depends on the nominal
// speed of the block before it, so walking front to back finds that one already updated.
void Machine::applyOverrides()
{
    overridesReportDue_ = true;
    for (std::size_t k = 0; k < planner_.size(); ++k) {
        Block &b = planner_[k];
        b.nominal = overriddenNominal(b);
        if (k > 0) {
            const double slower = std::min(b.nominal, planner_[k - 1].nominal);
            b.maxEntrySquared = std::min(b.junctionSquared, slower * slower);
        }
    }
    if (!planner_.empty()) {
        // The next pushBlock() compares against this, so it has to follow the override too.
        previousNominal_ = planner_.back().nominal;
        planHead(false);
    }
}

void Machine::overrideRealtime(unsigned char c)
{
    // The firmware only sets a flag per command; its main loop applies them. Repeats of one
    // command before the loop comes round count once.
    if (c >= 0x90 && c <= 0x9D && c != 0x98)
        overrideFlags_ |= 1u << (c - 0x90);
}

void Machine::applyOverrideFlags()
{
    if (overrideFlags_ == 0)
        return;
    const auto has = [this](unsigned c) { return (overrideFlags_ & (1u << (c - 0x90))) != 0; };
    // Stepping stops at the bounds: 195 plus 10 gives 200, not 205.
    const auto bounded = [](int value) { return std::clamp(value, 10, 200); };
    // In the firmware's order: reset, coarse up and down, fine up and down.
    if (has(0x90))
        feedOverride_ = 100;
    if (has(0x91))
        feedOverride_ = bounded(feedOverride_ + 10);
    if (has(0x92))
        feedOverride_ = bounded(feedOverride_ - 10);
    if (has(0x93))
        feedOverride_ = bounded(feedOverride_ + 1);
    if (has(0x94))
        feedOverride_ = bounded(feedOverride_ - 1);
    if (has(0x95))
        rapidOverride_ = 100;
    if (has(0x96))
        rapidOverride_ = 50;
    if (has(0x97))
        rapidOverride_ = 25;
    if (has(0x99))
        spindleOverride_ = 100;
    if (has(0x9A))
        spindleOverride_ = bounded(spindleOverride_ + 10);
    if (has(0x9B))
        spindleOverride_ = bounded(spindleOverride_ - 10);
    if (has(0x9C))
        spindleOverride_ = bounded(spindleOverride_ + 1);
    if (has(0x9D))
        spindleOverride_ = bounded(spindleOverride_ - 1);
    overrideFlags_ = 0;
    applyOverrides();
}

// Builds the trapezoidal speed profile of the front block from its present position and speed.
// Called with fresh set when a block becomes the head, and without it to replan one that is under
// way. It restarts headElapsed_ at zero, so startDistance has to carry what was already travelled.
void Machine::planHead(bool fresh)
{
    if (planner_.empty())
        return;
    const Block &b = planner_.front();
    // Where the head is now: a fresh block starts at the speed the last one ended with.
    double entry;
    double start;
    if (fresh) {
        entry = std::min(exitSpeed_, std::sqrt(b.maxEntrySquared));
        start = 0.0;
    } else {
        const double t = headElapsed_ * options_.speed;
        // Both values must be read from the old profile before it is replaced below.
        entry = head_.speedAt(t);
        start = head_.startDistance + head_.distanceAt(t);
    }
    // Every block behind it must be able to stop by the end of the last one.
    double exitSquared = 0.0;
    // Works backwards from a standstill at the end of the queue, using v² = u² + 2as. What remains
    // after block 1 is the highest squared speed at which the head may leave. With a single block
    // the loop does not run and the exit is zero. The empty check above also protects size() - 1
    // from wrapping.
    for (std::size_t k = planner_.size() - 1; k >= 1; --k) {
        const Block &later = planner_[k];
        exitSquared = std::min(later.maxEntrySquared, exitSquared + 2.0 * later.acceleration * later.length);
    }
    const double length = std::max(0.0, b.length - start);
    const double a = b.acceleration;
    const double nominal = b.nominal;
    // When an override drops the nominal speed below the current one, the new speed applies at
    // once, without a braking ramp.
    entry = std::min(entry, nominal);
    double exit = std::min({std::sqrt(exitSquared), nominal, std::sqrt(entry * entry + 2.0 * a * length)});
    // A block entered too fast to reach that exit speed brakes all the way.
    if (entry * entry - 2.0 * a * length > exit * exit)
        exit = std::sqrt(entry * entry - 2.0 * a * length);

    Profile p;
    p.startDistance = start;
    p.length = length;
    p.entry = entry;
    p.exit = exit;
    p.acceleration = a;
    // Starting and ending at rest with acceleration 10 and nominal 8.33 mm/s, each ramp takes 3.47
    // mm. A 10 mm block therefore cruises for 3.06 mm, while a 5 mm block has no room for both
    // ramps and peaks at sqrt(2 * 10 * 5 / 2) = 7.07 mm/s.
    const double accelerating = (nominal * nominal - entry * entry) / (2.0 * a);
    const double braking = (nominal * nominal - exit * exit) / (2.0 * a);
    if (accelerating + braking <= length) {
        p.peak = nominal;
        p.cruiseSeconds = (length - accelerating - braking) / nominal;
    } else {
        // The peak must not fall below entry or exit, or a ramp time would come out negative.
        p.peak =
            std::sqrt(std::max({(2.0 * a * length + entry * entry + exit * exit) / 2.0, entry * entry, exit * exit}));
    }
    p.accelerateSeconds = (p.peak - entry) / a;
    p.brakeSeconds = (p.peak - exit) / a;
    head_ = p;
    headElapsed_ = 0.0;
}

// The state is derived on each call, never stored, and the order of the tests is the priority: an
// alarm hides everything else, and a hold hides queued moves.
Machine::State Machine::state() const
{
    if (alarm_)
        return State::Alarm;
    if (pending_ && pending_->homing && pending_->stage == Pending::Stage::Busy)
        return State::Home;
    if (checkMode_)
        return State::Check;
    if (hold_)
        return State::Hold;
    if (!planner_.empty())
        return planner_.front().jog ? State::Jog : State::Run;
    return State::Idle;
}

Vec3 Machine::machinePosition() const
{
    // While homing the position runs in a straight line from homingFrom_ to zero, in proportion to
    // the time used; halfway through, each axis has half its starting value left.
    if (state() == State::Home) {
        const double total = options_.homingSeconds / options_.speed;
        const double f = total > 0.0 ? std::clamp(1.0 - busyRemaining_ / total, 0.0, 1.0) : 1.0;
        Vec3 p;
        for (std::size_t i = 0; i < 3; ++i)
            p[i] = homingFrom_[i] * (1.0 - f);
        return p;
    }
    if (planner_.empty())
        return position_;
    const Block &b = planner_.front();
    // Progress along the whole block, including what earlier profiles of the same block covered
    // before a replan.
    const double travelled = head_.startDistance + head_.distanceAt(headElapsed_ * options_.speed);
    const double f = b.length > 0.0 ? std::clamp(travelled / b.length, 0.0, 1.0) : 1.0;
    Vec3 p;
    for (std::size_t i = 0; i < 3; ++i)
        p[i] = b.from[i] + (b.to[i] - b.from[i]) * f;
    return p;
}

// The bytes of the line in progress still count as occupied until it is answered. With a buffer of
// 128, 30 bytes waiting and 20 held, 78 are free. A sender that counts unanswered characters sees
// the same figure.
std::size_t Machine::rxFree() const
{
    const std::size_t used = rx_.size() + (pending_ ? pending_->heldBytes : 0);
    return used >= options_.rxBufferSize ? 0 : options_.rxBufferSize - used;
}

std::string Machine::takeOutput()
{
    std::string out;
    out.swap(output_);
    return out;
}

void Machine::send(std::string_view text) { output_.append(text); }

void Machine::writeLog(const std::string &record)
{
    if (log_)
        log_(record);
}

void Machine::receive(std::string_view bytes, double now)
{
    // Time is brought up to date first, so the bytes meet the machine as it is at their arrival.
    advance(now);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isRealtime(c)) {
            handleRealtime(c);
            runProtocol();
            continue;
        }
        // Only ordinary bytes can be lost here; realtime bytes are taken even when the buffer is
        // full.
        if (rxFree() == 0) {
            ++dropped_;
            continue;
        }
        rx_.push_back(ch);
        // Run after each byte rather than once per read, so that consumed bytes free their space
        // before the next one is tested.
        runProtocol();
    }
    applyOverrideFlags(); // the main loop comes round once per read
}

// Steps from event to event instead of jumping straight to now. Whenever a block or a wait ends,
// the loop runs the protocol again at that very moment, so the following line starts then and not
// at the end of the interval.
void Machine::advance(double now)
{
    constexpr double kNever = std::numeric_limits<double>::infinity();
    // A clock that goes backwards is treated as standing still.
    now = std::max(now, now_);
    for (;;) {
        runProtocol();
        const bool moving = motionActive();
        const bool busy = busyRemaining_ > 0.0;
        const double toMotion = moving ? std::max(0.0, headDuration() - headElapsed_) : kNever;
        const double toBusy = busy ? busyRemaining_ : kNever;
        const double step = std::min({now - now_, toMotion, toBusy});
        now_ += step;
        if (moving)
            headElapsed_ += step;
        if (busy)
            busyRemaining_ -= step;
        // What is left may be too small to move the clock: then it is over.
        const auto over = [this, step](double remaining) {
            return step >= remaining || now_ + (remaining - step) <= now_;
        };
        bool changed = false;
        if (moving && over(toMotion)) {
            completeHeadBlock();
            changed = true;
        }
        if (busy && over(toBusy)) {
            finishBusy();
            changed = true;
        }
        if (!changed)
            return;
    }
}

// Gives the absolute time of the next block end or wait end on the clock of advance(), or nothing
// when neither is running. A caller can wait until then without missing a reply that depends on
// it.
std::optional<double> Machine::nextEvent() const
{
    std::optional<double> next;
    if (motionActive())
        next = now_ + std::max(0.0, headDuration() - headElapsed_);
    if (busyRemaining_ > 0.0)
        next = std::min(next.value_or(now_ + busyRemaining_), now_ + busyRemaining_);
    return next;
}

void Machine::completeHeadBlock()
{
    position_ = planner_.front().to;
    planner_.pop_front();
    // Taken before head_ is cleared: the next block enters at this speed, which is what makes
    // joined moves flow without stopping.
    exitSpeed_ = planner_.empty() ? 0.0 : head_.exit;
    head_ = Profile{};
    headElapsed_ = 0.0;
    planHead(true);
}

// Ends a dwell or a homing cycle. Homing leaves the machine at zero, clears the alarm and moves
// the parser there, since its old end point no longer holds; a dwell changes nothing but the
// timer.
void Machine::finishBusy()
{
    busyRemaining_ = 0.0;
    if (pending_ && pending_->homing) {
        position_ = Vec3{};
        alarm_ = false;
        syncParserPosition();
    }
}

void Machine::syncParserPosition() { parser_.position = machinePosition(); }

void Machine::handleRealtime(unsigned char c)
{
    switch (c) {
    case kSoftReset:
        softReset();
        break;
    case '?':
        send(statusReport());
        break;
    case '!':
        feedHold();
        break;
    case '~':
        cycleStart();
        break;
    case kJogCancel:
        jogCancel();
        break;
    default:
        overrideRealtime(c);
        break;
    }
}

// The order matters: the state and the current position have to be read before the queue and
// pending_ are cleared, because both are derived from them. Work offsets, G28 and G30 survive, as
// does an alarm that was already set; only G92 is dropped.
void Machine::softReset()
{
    const State before = state();
    // Stepping stops at once, so the position is lost: motion, homing and a feed hold with
    // moves left all lock the machine.
    const bool moving = before == State::Run || before == State::Jog || before == State::Home ||
                        (before == State::Hold && !planner_.empty());
    position_ = machinePosition();
    planner_.clear();
    head_ = Profile{};
    exitSpeed_ = 0.0;
    headElapsed_ = 0.0;
    busyRemaining_ = 0.0;
    // The line in progress is discarded together with its reply, so no "ok" follows for it or for
    // anything still in rx_.
    pending_.reset();
    rx_.clear();
    line_ = LineAssembly{};
    lastWasCr_ = false;
    hold_ = false;
    checkMode_ = false;
    spindleOn_ = false;
    spindleRpm_ = 0.0;
    parser_ = ParserState{};
    parser_.position = position_;
    offsets_.g92 = Vec3{};
    // A reset brings the overrides back to 100 %, as the firmware's start does.
    if (feedOverride_ != 100 || rapidOverride_ != 100 || spindleOverride_ != 100)
        overridesReportDue_ = true;
    feedOverride_ = rapidOverride_ = spindleOverride_ = 100;
    writeLog("# reset");
    if (moving) {
        alarm_ = true;
        send(before == State::Home ? "ALARM:6\r\n" : "ALARM:3\r\n");
    }
    send(kBanner);
    if (alarm_)
        send(kUnlockHint);
}

// During a jog this cancels instead of holding. In alarm, homing and check mode it has no effect.
void Machine::feedHold()
{
    const State s = state();
    if (s == State::Jog)
        jogCancel();
    else if (s == State::Idle || s == State::Run)
        hold_ = true;
}

void Machine::cycleStart() { hold_ = false; }

// Stops the jog on the spot. The queue holds nothing but jog moves at this point, because G-code
// is refused while jogging, so all of it can be dropped.
void Machine::jogCancel()
{
    if (state() != State::Jog)
        return;
    position_ = machinePosition();
    planner_.clear();
    head_ = Profile{};
    exitSpeed_ = 0.0;
    headElapsed_ = 0.0;
    // Skipping to the end of the moves, rather than resetting pending_, lets progress() finish the
    // line so that it still gets its "ok".
    if (pending_ && pending_->jog)
        pending_->nextMove = pending_->program.moves.size();
    syncParserPosition();
}

void Machine::runProtocol()
{
    for (;;) {
        if (pending_) {
            if (!progress(*pending_))
                return;
            // The text is moved out first because reset() destroys it.
            const std::string raw = std::move(pending_->raw);
            pending_.reset();
            acceptLine(raw);
            continue;
        }
        if (rx_.empty())
            return;
        const char c = rx_.front();
        rx_.pop_front();
        consume(c);
    }
}

// A "\r\n" pair ends one line, not two, so it is answered once; "\n\n" counts as two lines.
void Machine::consume(char c)
{
    if (c == '\n' && lastWasCr_) {
        lastWasCr_ = false;
        return;
    }
    lastWasCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
        finishLine();
        return;
    }

    // Stripping as GRBL's protocol loop does it: whitespace, control
    // characters, '/' and comments never reach the line buffer.
    LineAssembly &l = line_;
    // The raw text is kept even for characters that are stripped, as the log and the held byte
    // count use what was sent.
    if (l.raw.size() < kRawLineLimit)
        l.raw += c;
    if (l.overflow || l.inParenComment || l.inSemicolonComment) {
        if (c == ')')
            l.inParenComment = false;
        return;
    }
    const auto uc = static_cast<unsigned char>(c);
    if (uc <= ' ' || c == '/')
        return;
    if (c == '(') {
        l.inParenComment = true;
    } else if (c == ';') {
        l.inSemicolonComment = true;
    } else if (l.clean.size() >= kLineBufferSize - 1) {
        // The last place is left for the terminator, so 79 characters fit and the 80th turns the
        // line into error 11. The rest is ignored until the line ends.
        l.overflow = true;
    } else {
        l.clean += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

void Machine::finishLine()
{
    ++lines_;
    // Moved into a local because a command may call softReset(), which clears line_ while its text
    // is still in use.
    LineAssembly l = std::move(line_);
    line_ = LineAssembly{};
    // One more for the line ending.
    const std::size_t held = l.raw.size() + 1;

    // Fails one chosen line on purpose, counting from 1 and including empty lines; 0 turns this
    // off.
    if (options_.errorOnLine != 0 && lines_ == options_.errorOnLine) {
        reply(status::UnsupportedCommand, l.raw);
        return;
    }
    if (l.overflow) {
        reply(status::Overflow, l.raw);
        return;
    }
    if (l.clean.empty()) {
        acceptLine(l.raw);
        return;
    }
    // Checked before the lock below, since "$X" and "$H" have to work in an alarm.
    if (l.clean.front() == '$') {
        executeSystemCommand(l.raw, std::string_view(l.clean).substr(1));
        if (pending_)
            pending_->heldBytes = held;
        return;
    }
    const State s = state();
    if (s == State::Alarm || s == State::Jog) {
        reply(status::SystemGcLock, l.raw);
        return;
    }
    executeGcode(l.raw, l.clean);
    if (pending_)
        pending_->heldBytes = held;
}

void Machine::executeGcode(const std::string &raw, const std::string &clean)
{
    LineProgram program;
    const MachineLimits limits{options_.rapidRate, settings_[12]};
    const int rc = interpretLine(clean, limits, parser_, offsets_, program);
    if (rc != status::Ok) {
        reply(rc, raw);
        return;
    }
    // The line has been parsed and the parser position has moved along, but nothing is executed.
    // Leaving check mode goes through softReset(), which puts that position back to the real one.
    if (checkMode_) {
        acceptLine(raw);
        return;
    }
    Pending p;
    p.program = std::move(program);
    p.raw = raw;
    pending_ = std::move(p);
}

// Advances the line as far as it can go now and returns true once it may be answered. It is called
// again after each event, so whatever is done must be recorded in stage or nextMove to avoid being
// repeated. Stages fall through to the next, which lets a line without waits finish in one call.
bool Machine::progress(Pending &p)
{
    using Stage = Pending::Stage;
    const LineProgram &prog = p.program;
    if (p.stage == Stage::SyncBefore) {
        if ((prog.syncBefore || p.homing) && (!planner_.empty() || busyRemaining_ > 0.0))
            return false;
        if (prog.spindleChange) {
            spindleOn_ = prog.spindle != SpindleMode::Off;
            spindleRpm_ = prog.rpm;
        }
        if (prog.probe)
            startProbe(p);
        if (prog.dwellSeconds > 0.0)
            busyRemaining_ = prog.dwellSeconds / options_.speed;
        if (p.homing) {
            homingFrom_ = position_;
            busyRemaining_ = options_.homingSeconds / options_.speed;
            // advance() only ends waits longer than zero, so homing that takes no time has to be
            // finished here.
            if (busyRemaining_ <= 0.0)
                finishBusy();
        }
        p.stage = Stage::Busy;
    }
    if (p.stage == Stage::Busy) {
        if (busyRemaining_ > 0.0)
            return false;
        p.stage = Stage::Moves;
    }
    if (p.stage == Stage::Moves) {
        while (p.nextMove < prog.moves.size()) {
            // A full planner holds back the "ok" until a block completes, which is how the sender
            // is slowed down.
            if (planner_.size() >= options_.plannerBlocks)
                return false;
            pushBlock(prog.moves[p.nextMove++], p.jog);
        }
        p.stage = Stage::SyncAfter;
    }
    if (prog.probe) {
        if (!planner_.empty())
            return false;
        finishProbe(p);
        return true;
    }
    // An ordinary move is answered once it is queued, not once it has run.
    if (prog.flow == LineProgram::Flow::None)
        return true;
    if (p.stage == Stage::Paused)
        return !hold_; // answered once resumed with "~"
    if (!planner_.empty() || busyRemaining_ > 0.0)
        return false;
    if (prog.flow == LineProgram::Flow::Pause) {
        // M0: a feed hold once the moves before it have run; its "ok" waits for the resume.
        hold_ = true;
        p.stage = Stage::Paused;
        return false;
    } else {
        spindleOn_ = false;
        send("[MSG:Pgm End]\r\n");
    }
    return true;
}

// The plate is a horizontal surface at one machine Z that extends under every X and Y. The small
// tolerance absorbs rounding in the position. Without a plate nothing ever touches.
bool Machine::probeTouching(const Vec3 &position) const
{
    return options_.plateZ && position[2] <= *options_.plateZ + 1e-9;
}

void Machine::startProbe(Pending &p)
{
    p.probeStarted = true;
    if (probeTouching(position_)) {
        // Starting in contact is a failure: the move is dropped and finishProbe() leaves the
        // previous probe result alone.
        p.probeFailedInit = true;
        p.program.moves.clear();
        alarm_ = true;
        send("ALARM:4\r\n");
        return;
    }
    Move &move = p.program.moves.front();
    const double from = position_[2];
    const double to = move.target[2];
    if (options_.plateZ && to <= *options_.plateZ && from > to) {
        // Stops where it touches; a real machine overshoots by its deceleration and
        // reports the point of contact, which is where this one stops.
        const double t = (from - *options_.plateZ) / (from - to);
        for (std::size_t i = 0; i < 3; ++i)
            move.target[i] = position_[i] + (move.target[i] - position_[i]) * t;
        // Set exactly, so rounding cannot leave the end point just above the plate.
        move.target[2] = *options_.plateZ;
        p.probeTouches = true;
    }
}

void Machine::finishProbe(const Pending &p)
{
    // The parser assumed the programmed target, but contact may have ended the move earlier; the
    // next line has to start from the real position.
    syncParserPosition();
    if (p.probeFailedInit)
        return;
    probePosition_ = position_;
    probeSucceeded_ = p.probeTouches;
    // A miss still reports the end of the move with a 0; only G38.2 turns it into an alarm.
    if (!p.probeTouches && !p.program.probeNoError) {
        alarm_ = true;
        send("ALARM:5\r\n");
    }
    send("[PRB:" + triple(probePosition_) + ":" + (probeSucceeded_ ? "1" : "0") + "]\r\n");
}

void Machine::reply(int code, const std::string &raw)
{
    if (code == status::Ok) {
        acceptLine(raw);
        return;
    }
    writeLog("# error:" + std::to_string(code) + " " + raw);
    send("error:" + std::to_string(code) + "\r\n");
}

// The log gets the line as it was sent, while rejected lines go in with an "# error:" prefix from
// reply().
void Machine::acceptLine(const std::string &raw)
{
    writeLog(raw);
    send("ok\r\n");
}

bool Machine::isIdleForSystemCommand() const
{
    const State s = state();
    return s == State::Idle || s == State::Alarm;
}

// Tests run from the least to the most restrictive: jogs have their own rule, the single-letter
// commands mostly work in any state, and everything after the switch needs Idle or Alarm. Each
// path answers once, or leaves a pending line that is answered later.
void Machine::executeSystemCommand(const std::string &raw, std::string_view cmd)
{
    if (cmd.empty()) {
        send("[HLP:$$ $# $G $I $N $x=val $Nx=line $J=line $SLP $C $X $H ~ ! ? ctrl-x]\r\n");
        acceptLine(raw);
        return;
    }
    if (cmd.starts_with("J=")) {
        const State s = state();
        if (s != State::Idle && s != State::Jog) {
            reply(status::IdleError, raw);
            return;
        }
        LineProgram program;
        const int rc = interpretJog(cmd.substr(2), parser_, offsets_, program);
        if (rc != status::Ok) {
            reply(rc, raw);
            return;
        }
        Pending p;
        p.program = std::move(program);
        p.raw = raw;
        p.jog = true;
        pending_ = std::move(p);
        return;
    }
    switch (cmd.front()) {
    case '$':
    case 'G':
    case 'C':
    case 'X':
        if (cmd.size() != 1) {
            reply(status::InvalidStatement, raw);
            return;
        }
        if (cmd == "$") {
            const State s = state();
            if (s == State::Run || s == State::Hold) {
                reply(status::IdleError, raw);
                return;
            }
            send(settingsReport());
        } else if (cmd == "G") {
            send(parserStateReport());
        } else if (cmd == "C") {
            if (checkMode_) {
                send("[MSG:Disabled]\r\n");
                // The reply goes out before the reset so that "ok" comes ahead of the new banner.
                acceptLine(raw);
                softReset();
                return;
            }
            if (state() != State::Idle) {
                reply(status::IdleError, raw);
                return;
            }
            checkMode_ = true;
            send("[MSG:Enabled]\r\n");
        } else if (alarm_) {
            alarm_ = false;
            send("[MSG:Caution: Unlocked]\r\n");
        }
        acceptLine(raw);
        return;
    default:
        break;
    }

    if (!isIdleForSystemCommand()) {
        reply(status::IdleError, raw);
        return;
    }
    if (cmd == "#") {
        send(parametersReport());
    } else if (cmd == "H") {
        if (settings_[22] == 0.0) {
            reply(status::HomingDisabled, raw);
            return;
        }
        Pending p;
        p.raw = raw;
        p.homing = true;
        pending_ = std::move(p);
        return;
    } else if (cmd == "I") {
        send("[VER:1.1h.20190825:]\r\n[OPT:V," + std::to_string(options_.plannerBlocks) + "," +
             std::to_string(options_.rxBufferSize) + "]\r\n");
    } else if (cmd == "N") {
        for (int i = 0; i < 2; ++i)
            send("$N" + std::to_string(i) + "=" + startupLines_[i] + "\r\n");
    } else if (cmd.starts_with("RST=")) {
        const std::string_view what = cmd.substr(4);
        if (what != "$" && what != "#" && what != "*") {
            reply(status::InvalidStatement, raw);
            return;
        }
        // "$" restores settings, "#" clears offsets and "*" does both, hence the inverted tests.
        // Settings return to the built-in defaults, not to the values given in the options.
        if (what != "#")
            settings_ = defaultSettings();
        if (what != "$")
            offsets_ = Offsets{};
        if (what == "*")
            startupLines_.clear();
        send("[MSG:Restoring defaults]\r\n");
        // The firmware resets itself after restoring, and greets again.
        acceptLine(raw);
        softReset();
        return;
    } else if (cmd.size() > 2 && cmd[0] == 'N' && (cmd[1] == '0' || cmd[1] == '1') && cmd[2] == '=') {
        startupLines_[cmd[1] - '0'] = std::string(cmd.substr(3));
    } else {
        // A setting such as "110=600". A bad id or a missing '=' gives error 3; a bad value or
        // trailing text gives error 2.
        std::size_t pos = 0;
        double id = 0.0;
        double value = 0.0;
        if (!readNumber(cmd, pos, id) || pos >= cmd.size() || cmd[pos] != '=') {
            reply(status::InvalidStatement, raw);
            return;
        }
        ++pos;
        if (!readNumber(cmd, pos, value) || pos != cmd.size()) {
            reply(status::BadNumberFormat, raw);
            return;
        }
        const int key = static_cast<int>(id);
        // Rejects fractional ids such as 10.5 as well as unknown ones.
        if (id != key || !settings_.contains(key)) {
            reply(status::InvalidStatement, raw);
            return;
        }
        if (value < 0.0) {
            reply(status::NegativeValue, raw);
            return;
        }
        // "10=2.7" is stored as 2, since statusReport() reads that setting as a bit mask.
        settings_[key] = isIntegerSetting(key) ? std::trunc(value) : value;
    }
    acceptLine(raw);
}

// Asking for a report also changes what the next one contains: it notes the offset it sent and
// clears the pending override notice.
std::string Machine::statusReport() const
{
    const State s = state();
    const int mask = static_cast<int>(settings_.at(10));
    const Vec3 wco = offsets_.workOffset(parser_.coordSystem);
    Vec3 pos = machinePosition();
    std::string out = "<";
    out += stateName(s);
    // Bit 0 of $10 selects machine or work position, and bit 1 adds the free planner blocks and
    // receive bytes. Work position is machine position minus the offset: 10 with an offset of 4
    // reads 6.
    if (mask & 1) {
        out += "|MPos:";
    } else {
        for (std::size_t i = 0; i < 3; ++i)
            pos[i] -= wco[i];
        out += "|WPos:";
    }
    out += triple(pos);
    if (mask & 2)
        out += "|Bf:" + std::to_string(plannerFree()) + "," + std::to_string(rxFree());
    const double feed = (s == State::Run || s == State::Jog) ? headSpeed() : 0.0;
    // A spindle set to 1000 at 110 % reports 1100; the stored speed itself is not changed.
    out += "|FS:" + fixed(feed, 0) + "," + fixed(spindleOn_ ? spindleRpm_ * spindleOverride_ / 100.0 : 0.0, 0);
    // Active input pins in the firmware's order: probe, limits, then the control inputs.
    std::string pins;
    for (const char pin : std::string_view("PXYZDRHS")) {
        if (options_.pins.find(pin) != std::string::npos || (pin == 'P' && probeTouching(machinePosition())))
            pins += pin;
    }
    if (!pins.empty())
        out += "|Pn:" + pins;
    // A zero offset is reported once after it changed, so a client does not keep the old one.
    if (wco != Vec3{} || wco != lastReportedWco_)
        out += "|WCO:" + triple(wco);
    lastReportedWco_ = wco;
    // Overrides away from 100 % in every report, and once more after they came back.
    if (overridesReportDue_ || feedOverride_ != 100 || rapidOverride_ != 100 || spindleOverride_ != 100)
        out += "|Ov:" + std::to_string(feedOverride_) + "," + std::to_string(rapidOverride_) + "," +
               std::to_string(spindleOverride_);
    overridesReportDue_ = false;
    out += ">\r\n";
    return out;
}

std::string Machine::settingsReport() const
{
    std::string out;
    for (const auto &[id, value] : settings_)
        out += "$" + std::to_string(id) + "=" + fixed(value, isIntegerSetting(id) ? 0 : 3) + "\r\n";
    return out;
}

std::string Machine::parserStateReport() const
{
    // Indexed by MotionMode, so the entries must keep the order of that enum.
    static constexpr const char *kMotion[] = {"G0", "G1", "G2", "G3", "G80", "G38.2", "G38.3"};
    const ParserState &p = parser_;
    std::string out = "[GC:";
    out += kMotion[static_cast<int>(p.motion)];
    // The stored indexes count from zero: coordinate system 2 prints as G56 and plane 1 as G18.
    out += " G" + std::to_string(54 + p.coordSystem);
    out += " G" + std::to_string(17 + p.plane);
    out += p.inches ? " G20" : " G21";
    out += p.incremental ? " G91" : " G90";
    out += p.inverseTime ? " G93" : " G94";
    out += p.spindle == SpindleMode::Cw ? " M3" : p.spindle == SpindleMode::Ccw ? " M4" : " M5";
    if (p.mist)
        out += " M7";
    if (p.flood)
        out += " M8";
    if (!p.mist && !p.flood)
        out += " M9";
    out += " T" + std::to_string(p.tool);
    out += " F" + fixed(p.feed, 0) + " S" + fixed(p.rpm, 0) + "]\r\n";
    return out;
}

std::string Machine::parametersReport() const
{
    std::string out;
    for (int i = 0; i < 6; ++i)
        out +=
            "[G" + std::to_string(54 + i) + ":" + triple(offsets_.coordSystems[static_cast<std::size_t>(i)]) + "]\r\n";
    out += "[G28:" + triple(offsets_.g28) + "]\r\n";
    out += "[G30:" + triple(offsets_.g30) + "]\r\n";
    out += "[G92:" + triple(offsets_.g92) + "]\r\n";
    // The probe result is the last one recorded and survives a soft reset.
    out += "[TLO:0.000]\r\n[PRB:" + triple(probePosition_) + ":" + (probeSucceeded_ ? "1" : "0") + "]\r\n";
    return out;
}

} // namespace machinesim
