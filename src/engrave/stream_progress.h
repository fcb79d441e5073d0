#pragma once
// Progress of a streaming job for the window's progress line and the command line: lines
// done of the total, elapsed time, and the time left. In fixed-wait mode the time left is
// the lines left times the wait; in acknowledged mode it is the machine's time for the moves
// not yet answered, at their programmed feeds.

#include "nc_streamer.h"

#include <QElapsedTimer>
#include <QStringList>

namespace koruvan {

class StreamProgress
{
public:
    void start(const QStringList &lines, NcStreamer::Mode mode, int lineWaitMs, bool sending);
    void lineDone() { ++m_done; }

    int done() const { return m_done; }
    int total() const { return static_cast<int>(m_lines.size()); }
    bool sending() const { return m_sending; }
    double elapsedSeconds() const;
    // Negative when unknown.
    double remainingSeconds();
    // The progress line: "12 / 2000 行  経過 0:05  残り 3:20", or that nothing is sent.
    QString text();

private:
    QStringList m_lines;
    NcStreamer::Mode m_mode = NcStreamer::Mode::FixedWait;
    int m_lineWaitMs = 0;
    bool m_sending = false;
    int m_done = 0;
    QElapsedTimer m_clock;
    double m_totalSeconds = 0.0;
    int m_estimatedAt = -1;
    double m_estimate = -1.0;
};

} // namespace koruvan
