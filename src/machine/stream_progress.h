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
    void lineDone() { ++m_done; }
    // The machine runs its feed moves at `percent` of the program's feeds: the time left
    // stretches or shrinks with it.
    void setFeedOverride(int percent);

    int done() const { return m_done; }
    int total() const { return static_cast<int>(m_lines.size()); }
    bool sending() const { return m_sending; }
    double elapsedSeconds() const;
    // Negative when unknown; 0 once every line is done.
    double remainingSeconds();
    // The progress line: "12 / 2000 行  経過 0:05  残り 3:20", or that nothing is sent.
    QString text();

private:
    QStringList m_lines;
    StreamMode m_mode = StreamMode::FixedWait;
    int m_lineWaitMs = 0;
    bool m_sending = false;
    int m_done = 0;
    int m_feedOverride = 100;
    QElapsedTimer m_clock;
    ToolpathSummary m_summary;
    MotionSettings m_settings;
};

} // namespace koruvan
