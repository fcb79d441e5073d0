/*
 * Turns SIGINT, SIGTERM and SIGHUP into one callback run from the event loop, through a pipe the
 * whole process shares, so only one guard may live at a time.
 */
#include "cli/reset_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

namespace koruvan::cli {

namespace {

int interruptPipe[2] = {-1, -1};

void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(interruptPipe[1], &byte, 1);
}

} // namespace

ResetOnSignals::ResetOnSignals(std::function<void()> onSignal)
{
    ok_ = ::pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) == 0;
    if (!ok_)
        return;
    notifier_.emplace(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(&*notifier_, &QSocketNotifier::activated, [this, onSignal] {
        char byte;
        // O_NONBLOCK ends this loop once the pipe is empty; draining it merges repeated signals
        // and keeps the notifier from firing again.
        while (::read(interruptPipe[0], &byte, 1) > 0) {}
        if (!interrupted_) {
            interrupted_ = true;
            onSignal();
        }
    });
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &previous_[i]);
}

ResetOnSignals::~ResetOnSignals()
{
    if (!ok_)
        return;
    // The old handlers return before the pipe closes, so onInterrupt never writes to a closed
    // descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &previous_[i], nullptr);
    notifier_.reset();
    ::close(interruptPipe[0]);
    ::close(interruptPipe[1]);
}

} // namespace koruvan::cli
