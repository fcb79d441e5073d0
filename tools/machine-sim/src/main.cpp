// machine-sim: a GRBL 1.1 engraver on a pseudo-terminal. See README.md.

#include "machine-sim/src/machine.hpp"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <algorithm>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Set by the signal handler and polled by the main loop. A volatile sig_atomic_t is a type the
// language lets a handler write, so the handler sets it and leaves all cleanup to the end of main.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

const char *const kUsage = "usage: machine-sim [options]\n"
                           "Plays a GRBL 1.1 engraver on a pseudo-terminal. The first line on stdout is\n"
                           "the device path; runs until SIGTERM or SIGINT.\n"
                           "\n"
                           "  --rx N             receive buffer size in bytes (default 128)\n"
                           "  --planner N        planner size in blocks (default 15)\n"
                           "  --speed F          run simulated time F times faster than real time (default 1)\n"
                           "  --rapid F          cap G0 moves at F mm/min (default: only the axes' $110-$112)\n"
                           "  --log FILE         write accepted lines and annotations to FILE\n"
                           "  --link PATH        make PATH a symlink to the device while running\n"
                           "  --error-on-line K  answer error:20 to the K-th received line instead of running it\n"
                           "  --homing           enable homing ($22=1); the machine then starts locked in alarm\n"
                           "  --alarms           the same as --homing\n"
                           "  --pins LETTERS     input pins held active, reported as |Pn: (from PXYZDRHS)\n"
                           "  --plate Z          a touch plate whose top is at machine Z (for G38.2/G38.3)\n"
                           "  --boot-ms N        start as a board that restarts when its port is opened: for\n"
                           "                     N ms every byte received is lost, then the banner comes\n"
                           "  --help             show this text\n";

struct Config
{
    machinesim::MachineOptions machine;
    std::string logPath;
    std::string linkPath;
    // Kept outside the machine options because main plays the boot phase itself, by withholding
    // the banner and discarding input.
    double bootSeconds = 0.0;
};

// The machine needs time stamps that do not go backwards, and this clock is unaffected by changes
// to the wall clock.
double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Exits with status 2. Being noreturn, it lets the parsers below use a value after their check
// without a fallback path.
[[noreturn]] void usageError(const std::string &message)
{
    std::fprintf(stderr, "machine-sim: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts the text only if strtod consumes all of it. "12x" stops at the x and is refused, as are
// an empty string, "inf", "nan", a value out of double's range and anything below min.
double parseNumber(const std::string &option, const std::string &text, double min)
{
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || v < min)
        usageError("bad value for " + option + ": '" + text + "'");
    return v;
}

// Counts go through the floating-point parser, so "1e3" is accepted as 1000, while 2.5 differs
// from its floor and is refused. The minimum of 1 keeps out zero sizes and a line number of 0,
// which would mean "never".
std::size_t parseCount(const std::string &option, const std::string &text)
{
    const double v = parseNumber(option, text, 1.0);
    if (v != std::floor(v))
        usageError("bad value for " + option + ": '" + text + "'");
    return static_cast<std::size_t>(v);
}

Config parseArgs(int argc, char **argv)
{
    Config cfg;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Splits "--rx=256" into the option "--rx" and the value "256". The cut is at the first
        // '=', so a value may itself contain one: "--log=a=b" gives the path "a=b".
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        // Gives the value after '=' or else takes the following argument and moves i past it, so
        // call it once, and only for options that take a value. The separate hasValue flag lets
        // "--log=" mean an empty value instead of swallowing the next argument.
        auto next = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--rx") {
            cfg.machine.rxBufferSize = parseCount(arg, next());
        } else if (arg == "--planner") {
            cfg.machine.plannerBlocks = parseCount(arg, next());
        } else if (arg == "--speed") {
            // The tiny positive minimum excludes zero and negative speeds.
            cfg.machine.speed = parseNumber(arg, next(), 1e-9);
        } else if (arg == "--rapid") {
            cfg.machine.rapidRate = parseNumber(arg, next(), 1e-9);
        } else if (arg == "--log") {
            cfg.logPath = next();
        } else if (arg == "--link") {
            cfg.linkPath = next();
        } else if (arg == "--error-on-line") {
            cfg.machine.errorOnLine = parseCount(arg, next());
        } else if (arg == "--alarms" || arg == "--homing") {
            cfg.machine.homing = true;
        } else if (arg == "--plate") {
            // Parsed here and not with parseNumber because that needs a lower bound, and a machine
            // Z may be negative.
            const std::string text = next();
            char *end = nullptr;
            const double z = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(z))
                usageError("bad value for --plate: '" + text + "'");
            cfg.machine.plateZ = z;
        } else if (arg == "--boot-ms") {
            // Milliseconds on the command line, seconds inside: 1500 becomes 1.5.
            cfg.bootSeconds = parseNumber(arg, next(), 0.0) / 1000.0;
        } else if (arg == "--pins") {
            cfg.machine.pins = next();
            if (cfg.machine.pins.find_first_not_of("PXYZDRHS") != std::string::npos)
                usageError("bad value for --pins: '" + cfg.machine.pins + "'");
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    return cfg;
}

// Owns the log's file handle. With an empty path the handle stays null and every write does
// nothing, so callers need not ask whether logging is on.
class LogFile
{
public:
    explicit LogFile(const std::string &path)
    {
        if (path.empty())
            return;
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            std::fprintf(stderr, "machine-sim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            std::exit(1);
        }
    }
    ~LogFile()
    {
        if (file_)
            std::fclose(file_);
    }
    // A copy would hold the same handle and close it a second time.
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Flushed per record so a test can read the file while the simulator runs.
    void write(const std::string &record)
    {
        if (!file_)
            return;
        std::fwrite(record.data(), 1, record.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }

    // The count is the running total since the start, not the number lost since the previous
    // record.
    void droppedBytes(std::uint64_t count) { write("# dropped-bytes: " + std::to_string(count)); }

private:
    std::FILE *file_ = nullptr;
};

void makeLink(const std::string &linkPath, const std::string &target)
{
    struct stat st = {};
    // lstat looks at the link itself, so a link left over from an earlier run is found even when
    // its device is gone. It must be removed first, since symlink fails on an existing path;
    // anything that is not a symlink is left alone and ends the program.
    if (lstat(linkPath.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "machine-sim: %s exists and is not a symlink\n", linkPath.c_str());
            std::exit(1);
        }
        unlink(linkPath.c_str());
    }
    if (symlink(target.c_str(), linkPath.c_str()) != 0) {
        std::fprintf(stderr, "machine-sim: cannot create %s: %s\n", linkPath.c_str(), std::strerror(errno));
        std::exit(1);
    }
}

// Removes the link only while it still points to our device, so that a second simulator which has
// taken over the same path keeps its link. readlink adds no terminating zero, hence the string is
// built from the returned length.
void removeLink(const std::string &linkPath, const std::string &target)
{
    char buf[4096];
    const ssize_t n = readlink(linkPath.c_str(), buf, sizeof buf - 1);
    if (n >= 0 && std::string(buf, static_cast<std::size_t>(n)) == target)
        unlink(linkPath.c_str());
}

// Writes as much queued output as the pty takes right now.
void flushOutput(int fd, std::string &out)
{
    // Nobody reading for a long time: keep the newest answers only.
    constexpr std::size_t kMaxQueued = 1 << 20;
    // With 1,048,600 bytes queued, the oldest 24 are discarded and 1,048,576 remain.
    if (out.size() > kMaxQueued)
        out.erase(0, out.size() - kMaxQueued);
    while (!out.empty()) {
        const ssize_t n = ::write(fd, out.data(), out.size());
        if (n > 0) {
            out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Usually the pty is full. The unsent rest stays in out, and the main loop asks poll for
        // writability while it is not empty.
        return;
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Config cfg = parseArgs(argc, argv);

    // A write to a closed pipe, such as stdout after its reader has left, then returns an error
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigset_t waitMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    // The stop signals stay blocked except inside ppoll, which swaps in waitMask. One that arrives
    // between the g_stop test and the wait therefore stays pending and interrupts ppoll at once;
    // unblocked, it could be handled just before an endless wait.
    sigprocmask(SIG_BLOCK, &blocked, &waitMask);
    // The saved mask may have had these signals blocked by the parent process, so they are
    // explicitly opened for the wait.
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGHUP);
    struct sigaction sa
    {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "machine-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char *name = ptsname(master);
    if (!name) {
        std::fprintf(stderr, "machine-sim: ptsname: %s\n", std::strerror(errno));
        return 1;
    }
    // Copied because ptsname returns a pointer to storage that a later call may overwrite.
    const std::string slavePath = name;

    // Holding the slave open ourselves keeps the master from reporting a
    // hang-up whenever the client closes the device between sessions.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::fprintf(stderr, "machine-sim: cannot open %s: %s\n", slavePath.c_str(), std::strerror(errno));
        return 1;
    }
    termios tio{};
    tcgetattr(slave, &tio);
    // Raw mode turns off echo, line editing and newline translation. With echo on, the terminal
    // would send the machine's own answers back to it as input.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(slave, TCSANOW, &tio);
    // The read loop and flushOutput both run until the pty has no more to give or take, which they
    // can only notice if calls return instead of blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!cfg.linkPath.empty())
        makeLink(cfg.linkPath, slavePath);

    LogFile log(cfg.logPath);
    machinesim::Machine machine(cfg.machine, monotonicSeconds());
    // The sink refers to log, which is declared before machine and so is destroyed after it.
    machine.setLogSink([&log](const std::string &record) { log.write(record); });

    // The banner goes into the device before anyone learns its name, so a
    // client that flushes after opening never sees it arrive late.
    std::string out = machine.takeOutput();
    // A board still starting up says nothing and hears nothing; its banner comes at the end.
    std::string bootBanner;
    const double bootEnds = monotonicSeconds() + cfg.bootSeconds;
    // An empty bootBanner also serves as the mark that no boot is in progress. After the swap out
    // is empty, so the flush below sends nothing yet.
    if (cfg.bootSeconds > 0.0)
        bootBanner.swap(out);
    flushOutput(master, out);
    std::printf("%s\n", slavePath.c_str());
    // When stdout is a pipe it is fully buffered, and a program waiting for the path would not get
    // it without the flush.
    std::fflush(stdout);

    std::uint64_t reportedDrops = 0;
    char buf[4096];
    // Each pass brings the machine up to the present, sends its answers, then sleeps until its
    // next event, input, room for queued output or a signal.
    while (!g_stop) {
        const bool booting = !bootBanner.empty() && monotonicSeconds() < bootEnds;
        if (!bootBanner.empty() && !booting) {
            out += bootBanner;
            bootBanner.clear();
        }
        machine.advance(monotonicSeconds());
        out += machine.takeOutput();
        flushOutput(master, out);

        // POLLOUT is requested only with output waiting; a pty with room is always writable, and
        // the wait would otherwise end immediately every time.
        pollfd pfd{master, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
        timespec timeout{};
        timespec *timeoutPtr = nullptr;
        std::optional<double> next = machine.nextEvent();
        // Without this a machine with no event of its own would sleep past the end of the boot,
        // and the banner would wait for the next input.
        if (booting)
            next = next ? std::min(*next, bootEnds) : bootEnds;
        if (next) {
            // A move to a far-away coordinate may end in centuries: wake up hourly instead.
            double wait = std::max(0.0, *next - monotonicSeconds());
            // Written as a negated comparison so that an infinite wait is capped too, before the
            // conversion to an integer.
            if (!(wait < 3600.0))
                wait = 3600.0;
            // Round up so we wake after the event, not just before it.
            const auto micros = static_cast<long long>(std::ceil(wait * 1e6));
            // A wait of 2.5 s is 2,500,000 µs, giving 2 s and 500,000,000 ns.
            timeout.tv_sec = static_cast<time_t>(micros / 1000000);
            timeout.tv_nsec = static_cast<long>(micros % 1000000) * 1000;
            timeoutPtr = &timeout;
        }
        const int rc = ppoll(&pfd, 1, timeoutPtr, &waitMask);
        if (rc < 0) {
            // A stop signal ends up here; going back to the loop condition is what sees g_stop.
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "machine-sim: poll: %s\n", std::strerror(errno));
            break;
        }
        if (pfd.revents & POLLIN) {
            for (;;) {
                const ssize_t n = ::read(master, buf, sizeof buf);
                // Input during boot is read and thrown away rather than left in the pty, where it
                // would reach the machine once the boot is over.
                if (n > 0 && booting)
                    continue;
                if (n > 0) {
                    machine.receive(std::string_view(buf, static_cast<std::size_t>(n)), monotonicSeconds());
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                break;
            }
            // The total only needs a new record when this batch of input raised it.
            if (machine.droppedBytes() != reportedDrops) {
                reportedDrops = machine.droppedBytes();
                log.droppedBytes(reportedDrops);
            }
        } else if (pfd.revents & (POLLHUP | POLLERR)) {
            // Should not happen while we hold the slave; back off instead of spinning.
            const timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

    // Collects the last answers for one final attempt; what the pty does not take now is lost.
    out += machine.takeOutput();
    flushOutput(master, out);
    // Written even when the total is zero, so the log of a normal stop ends with the final count.
    log.droppedBytes(machine.droppedBytes());
    if (!cfg.linkPath.empty())
        removeLink(cfg.linkPath, slavePath);
    std::fprintf(stderr, "machine-sim: %llu lines received, %llu bytes dropped\n",
                 static_cast<unsigned long long>(machine.linesReceived()),
                 static_cast<unsigned long long>(machine.droppedBytes()));
    close(slave);
    close(master);
    return 0;
}
