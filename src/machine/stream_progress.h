#pragma once
// Progress of a streaming job for the window's progress line and the command line: lines
// done of the total, elapsed time, and the time left. In fixed-wait mode the time left is
// the lines left times the wait; in acknowledged mode it is the machine's motion time for
// what it has not yet run, by the motion model with the machine's settings.

#include "nc/motion_model.h"
#include "machine/grbl_protocol.h"
#include "nc/toolpath_summary.h"

#include <QElapsedTimer>
#include <QStringList>

namespace koruvan {

class StreamProgress
{
public:
    void start(const QStringList &lines, StreamMode mode, int lineWaitMs, bool sending,
               const MotionSettings &settings = {});
    void lineDone() { ++done_; }
    // The machine runs its feed moves at `percent` of the program's feeds: the time left
    // stretches or shrinks with it.
    void setFeedOverride(int percent);

    int done() const { return done_; }
    int total() const { return static_cast<int>(lines_.size()); }
    bool sending() const { return sending_; }
    double elapsedSeconds() const;
    // Negative when unknown; 0 once every line is done.
    double remainingSeconds();
    // The progress line: "12 / 2000 行  経過 0:05  残り 3:20", or that nothing is sent.
    QString text();

private:
    QStringList lines_;
    StreamMode mode_ = StreamMode::FixedWait;
    int lineWaitMs_ = 0;
    bool sending_ = false;
    int done_ = 0;
    int feedOverride_ = 100;
    QElapsedTimer clock_;
    ToolpathSummary summary_;
    MotionSettings settings_;
};

} // namespace koruvan
