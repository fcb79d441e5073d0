#pragma once
// What the commands that talk to the machine share: the port option, opening the port, the
// exit status of a machine failure, and what is said when a signal or its guard ends them.

#include "cli/command_line.h"

#include <QString>

namespace koruvan {
class SerialLink;
}

namespace koruvan::cli {

// A machine error or alarm, a silent machine or a device failure.
inline constexpr int kExitMachineFailure = 3;
// How long the last bytes (the reset above all) may take to go out before the command ends.
inline constexpr int kWriteTimeoutMs = 2000;

inline constexpr CommandOption kPortOption{"--port", "DEVICE",
                                           "serial device (a path, or COM1 ... for /dev/ttyS0 ...)"};

// Opens the port and sets it up for the machine; false after the message.
bool openMachinePort(SerialLink &link, const QString &port);

// The interrupt guard could not be set up: the message, and exit status 2.
int refuseWithoutSignalGuard();
// A signal ended the command after the machine was reset: the message, and exit status 130.
int reportInterrupted();

} // namespace koruvan::cli
