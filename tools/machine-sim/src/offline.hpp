#pragma once

#include "machine-sim/src/machine.hpp"

#include <string>
#include <vector>

namespace machinesim {

struct OfflineRun
{
    double seconds = 0.0;            // simulated, until the controller is idle with every line answered
    std::vector<std::string> errors; // "error:N" and "ALARM:N" answers
    bool finished = false;
};

// Streams the lines (without line ends) to a controller on a virtual clock the way a
// character-counting sender does: at most the receive buffer's size unanswered. Gives the
// controller's own time for them, independent of how busy the computer is. `realtimeFirst`
// (override bytes, say) reaches the controller before the first line.
OfflineRun streamOffline(const std::vector<std::string> &lines, const MachineOptions &options = {},
                         const std::string &realtimeFirst = {});

} // namespace machinesim
