/*
 * Opens and configures the serial link, and turns a missing signal guard or an interruption into a
 * message and an exit status.
 */
#include "cli/machine_port.h"

#include "cli/cli_design.h"
#include "cli/reset_on_signals.h"
#include "machine/serial_link.h"

namespace koruvan::cli {

bool openMachinePort(SerialLink &link, const QString &port)
{
    if (!link.open(port)) {
        complain(link.lastError());
        return false;
    }
    link.configure();
    return true;
}

int refuseWithoutSignalGuard()
{
    complain(QStringLiteral("cannot set up the interrupt handler"));
    return 2;
}

int reportInterrupted()
{
    complain(QStringLiteral("interrupted: the machine was reset (0x18)"));
    // 130 is 128 plus SIGINT's number 2, returned after SIGTERM and SIGHUP too.
    return ResetOnSignals::kExitInterrupted;
}

} // namespace koruvan::cli
