/*
 * Drives a Machine through a list of lines in a loop: fill its receive window, collect the
 * answers, then jump the clock to the machine's next event. Each answer releases the oldest line's
 * bytes, so the next pass can send more. The run ends finished once everything is answered and the
 * machine is idle, or unfinished when a pass sends nothing and no event is pending.
 */
#include "machine-sim/src/offline.hpp"

#include <algorithm>
#include <deque>

namespace machinesim {

OfflineRun streamOffline(const std::vector<std::string> &lines, const MachineOptions &options,
                         const std::string &realtimeFirst)
{
    OfflineRun run;
    Machine machine(options, 0.0);
    for (const char byte : realtimeFirst) // one read each, as a paced sender writes them
        machine.receive(std::string_view(&byte, 1), 0.0);
    // Output from before the first line is dropped, so it cannot be taken for an answer to that
    // line.
    machine.takeOutput();
    std::deque<std::size_t> inFlight;
    std::size_t inFlightBytes = 0;
    std::size_t next = 0;
    double now = 0.0;
    std::string answers;
    for (;;) {
        const std::size_t sentBefore = next;
        while (next < lines.size()) {
            const std::string line = lines[next] + "\r";
            // An empty window accepts a line of any length, or an oversized one would never go
            // out. With a 128-byte buffer and 120 bytes unanswered, 8 more bytes fit and 9 wait.
            if (!inFlight.empty() && inFlightBytes + line.size() > options.rxBufferSize)
                break;
            machine.receive(line, now);
            inFlight.push_back(line.size());
            inFlightBytes += line.size();
            ++next;
        }
        answers += machine.takeOutput();
        for (std::size_t end; (end = answers.find('\n')) != std::string::npos;) {
            std::string answer = answers.substr(0, end);
            answers.erase(0, end + 1);
            if (!answer.empty() && answer.back() == '\r')
                answer.pop_back();
            const bool error = answer.starts_with("error:");
            if (error || answer.starts_with("ALARM:"))
                run.errors.push_back(answer);
            if ((error || answer == "ok") && !inFlight.empty()) {
                inFlightBytes -= inFlight.front();
                inFlight.pop_front();
            }
        }
        if (next == lines.size() && inFlight.empty() && machine.state() == Machine::State::Idle) {
            run.seconds = now;
            run.finished = true;
            return run;
        }
        const auto event = machine.nextEvent();
        if (!event && next == sentBefore) {
            run.seconds = now; // waiting for something no line brings (a hold, an alarm)
            return run;
        }
        if (event) {
            now = std::max(now, *event);
            machine.advance(now);
        }
    }
}

} // namespace machinesim
