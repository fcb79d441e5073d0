#pragma once
// machine-sim as a child process for the serial tests: its device, its log, and a way to
// make sure it has read everything sent.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace koruvan {
class SerialLink;
}

namespace koruvan::testing {

bool simAvailable();

class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the stand-in with a log and the given options; false if it did not come up.
    bool start(const QStringList &options = {});
    QString device() const { return device_; }
    // Lines the stand-in executed, in order (the log without its "# " records).
    QStringList acceptedLines() const;
    // Every record of the log.
    QStringList records() const;
    long droppedBytes() const;
    // Ends it at once, as an unplugged machine.
    void kill();

private:
    QProcess process_;
    QTemporaryDir dir_;
    QString device_;
};

// A bare pseudo-terminal in raw mode: the test plays the machine on its master side and
// the program opens `device`. Both sides are closed at the end of the test.
struct BarePty
{
    BarePty();
    ~BarePty();
    BarePty(const BarePty &) = delete;
    BarePty &operator=(const BarePty &) = delete;
    bool ok() const { return master >= 0; }
    // Hangs up, as an unplugged machine.
    void closeMaster();

    int master = -1;
    int slave = -1;
    QString device;
};

// Sends "?" and waits for the status report: the stand-in then has read (and logged)
// everything sent before it.
bool syncWith(SerialLink &link, int timeoutMs = 5000);

} // namespace koruvan::testing

#define SKIP_WITHOUT_SIM()                                                                                             \
    if (!::koruvan::testing::simAvailable())                                                                           \
    GTEST_SKIP() << "machine-sim is not built"
