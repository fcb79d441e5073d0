/*
 * Runs the simulator as a child process and talks to it over its pseudo-terminal. The child prints
 * its device path as its first stdout line; SimProcess waits for that, and a test then opens the
 * path, or a link to it, with SerialPort. Received bytes collect in a buffer from which whole
 * lines are taken, with poll limiting each wait. Stopping the child stores its wait status, so
 * later calls neither signal nor reap it again. The log helpers read the file afresh on each call,
 * so they can be used while the simulator runs.
 */
#include "tools/sim_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace simtest {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// Clamped at 0 because poll takes a negative timeout as "wait forever".
int remainingMs(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

SimProcess::SimProcess(const std::vector<std::string> &args)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe");
    // Owns the strings that argv points into, so it must not change once the pointers are taken.
    std::vector<std::string> argvStore{MACHINE_SIM_PATH};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The child needs just the duplicate on stdout, so both original pipe ends are closed there.
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or a child that exits early would not cause end of file
    // and the read loop would wait out its five seconds.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        // posix_spawn returns its error code, while fail reads errno.
        errno = rc;
        fail("spawn " + argvStore[0]);
    }

    // The first stdout line names the device.
    const auto end = Clock::now() + std::chrono::seconds(5);
    std::string line;
    char c = 0;
    // Reading single bytes makes it simple to stop right at the newline. The five seconds cover
    // the whole line, not each byte.
    while (line.empty() || line.back() != '\n') {
        pollfd pfd{out[0], POLLIN, 0};
        if (poll(&pfd, 1, remainingMs(end)) <= 0 || ::read(out[0], &c, 1) != 1)
            break;
        line += c;
    }
    close(out[0]);
    if (line.empty() || line.back() != '\n') {
        // No destructor runs when a constructor throws, so the child must be killed and reaped
        // here.
        stop(SIGKILL);
        throw std::runtime_error("machine-sim did not announce its device");
    }
    line.pop_back();
    device_ = line;
}

SimProcess::~SimProcess()
{
    if (!status_ && pid_ > 0)
        stop(SIGTERM);
}

bool SimProcess::running() const
{
    if (status_)
        return false;
    int st = 0;
    // With WNOHANG, waitpid returns 0 at once while the child is still alive.
    return waitpid(pid_, &st, WNOHANG) == 0;
}

// A child that ignores the signal for five seconds is killed, and the status then shows SIGKILL
// instead of an exit code. Repeated calls return the first status.
int SimProcess::stop(int signal)
{
    if (status_)
        return *status_;
    kill(pid_, signal);
    int st = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, &st, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    status_ = st;
    return st;
}

SerialPort::SerialPort(const std::string &path)
{
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0)
        fail("open " + path);
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode turns off echo, line editing and CR/LF translation, so "\r" and control bytes such
    // as 0x18 pass unchanged.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tio.c_cflag |= CLOCAL | CREAD;
    // With both values 0, read returns at once even without data; the waiting is left to poll in
    // readLine.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &tio);
    // Whatever the simulator said while nobody listened is stale.
    tcflush(fd_, TCIOFLUSH);
}

SerialPort::~SerialPort()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// One write may take just part of the data, so the loop continues from the first unsent byte and
// retries after an interrupting signal.
void SerialPort::write(const std::string &data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("write");
        }
        done += static_cast<std::size_t>(n);
    }
}

// The deadline covers the whole call, however many reads it takes. Further lines that arrive in
// the same read stay in buffer_ for the next call, as does an unfinished line after a timeout.
std::optional<std::string> SerialPort::readLine(std::chrono::milliseconds deadline)
{
    const auto end = Clock::now() + deadline;
    for (;;) {
        std::size_t nl;
        // For "\r\nok\r\n" the first pass yields an empty line and is skipped; the second returns
        // "ok".
        while ((nl = buffer_.find('\n')) != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                return line;
        }
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, remainingMs(end)) <= 0)
            return std::nullopt;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            buffer_.append(buf, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return std::nullopt;
    }
}

std::vector<std::string> SerialPort::readUntil(const std::string &last)
{
    std::vector<std::string> lines;
    // Each line gets its own default deadline. A timeout ends the loop too, so callers must check
    // that the last line is the one they wanted.
    while (auto line = readLine()) {
        lines.push_back(*line);
        if (*line == last)
            break;
    }
    return lines;
}

// A file that cannot be opened gives an empty list, not an error.
std::vector<std::string> readLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> acceptedLines(const std::string &logPath)
{
    std::vector<std::string> out;
    for (auto &line : readLines(logPath))
        if (!line.starts_with("# "))
            out.push_back(line);
    return out;
}

std::optional<unsigned long long> droppedBytes(const std::string &logPath)
{
    static const std::string prefix = "# dropped-bytes: ";
    std::optional<unsigned long long> count;
    for (auto &line : readLines(logPath))
        if (line.starts_with(prefix))
            count = std::stoull(line.substr(prefix.size()));
    return count;
}

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place and therefore needs a writable array.
    char tmpl[] = "/tmp/machine-sim-test-XXXXXX";
    if (!mkdtemp(tmpl))
        fail("mkdtemp");
    dir_ = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports failures without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir_, ec);
}

} // namespace simtest
