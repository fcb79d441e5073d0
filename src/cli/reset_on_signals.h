#pragma once
// Ctrl-C, SIGTERM and SIGHUP while a command talks to the machine: the handler only writes a
// byte into a pipe; the event loop reads it and runs `onSignal` (once), which resets the
// machine. The previous handlers come back when the guard ends.

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <optional>

namespace koruvan::cli {

class ResetOnSignals
{
public:
    explicit ResetOnSignals(std::function<void()> onSignal);
    ~ResetOnSignals();
    ResetOnSignals(const ResetOnSignals &) = delete;
    ResetOnSignals &operator=(const ResetOnSignals &) = delete;

    bool ok() const { return ok_; }
    bool interrupted() const { return interrupted_; }

    // The exit status of a command ended by one of these signals.
    static constexpr int kExitInterrupted = 130;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    bool ok_ = false;
    bool interrupted_ = false;
    std::optional<QSocketNotifier> notifier_;
    struct sigaction previous_[3] = {};
};

} // namespace koruvan::cli
