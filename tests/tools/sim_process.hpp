#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace simtest {

// machine-sim running as a child process.
class SimProcess
{
public:
    explicit SimProcess(const std::vector<std::string> &args);
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    const std::string &device() const { return device_; }
    pid_t pid() const { return pid_; }
    bool running() const;

    // Sends the signal and reaps the child; returns the wait status.
    int stop(int signal);

private:
    pid_t pid_ = -1;
    std::string device_;
    std::optional<int> status_;
};

// The client end of the serial line, configured like a real 115200 8N1 port.
class SerialPort
{
public:
    explicit SerialPort(const std::string &path);
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    void write(const std::string &data);
    // Next non-empty answer line without its line end; nullopt when nothing
    // complete arrives within the deadline.
    std::optional<std::string> readLine(std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Lines up to and including the first one equal to last.
    std::vector<std::string> readUntil(const std::string &last);

private:
    int fd_ = -1;
    std::string buffer_;
};

std::vector<std::string> readLines(const std::string &path);
// Log records that are received lines, without the "# " annotations.
std::vector<std::string> acceptedLines(const std::string &logPath);
// The last "# dropped-bytes: N" record, if any.
std::optional<unsigned long long> droppedBytes(const std::string &logPath);

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

} // namespace simtest
