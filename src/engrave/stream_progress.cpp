/*
 * Tracks one streaming job: start() resets the count, the clock and the estimate, finished lines
 * raise the count, and text() formats the result.
 */
#include "stream_progress.h"

#include "machine_lines.h"
#include "machine_texts.h"
#include "toolpath_summary.h"

#include <algorithm>

namespace koruvan {

void StreamProgress::start(const QStringList &lines, NcStreamer::Mode mode, int lineWaitMs, bool sending)
{
    m_lines = lines;
    m_mode = mode;
    m_lineWaitMs = lineWaitMs;
    m_sending = sending;
    m_done = 0;
    m_clock.start();
    m_totalSeconds = mode == NcStreamer::Mode::Acknowledged ? summarizeToolpath(lines).seconds : 0.0;
    m_estimatedAt = -1;
    m_estimate = -1.0;
}

double StreamProgress::elapsedSeconds() const { return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0; }

double StreamProgress::remainingSeconds()
{
    const int left = std::max(0, total() - m_done);
    // With 2000 lines, 12 done and a wait of 100 ms this gives 1988 * 0.1 = 198.8 seconds.
    if (m_mode == NcStreamer::Mode::FixedWait)
        return left * (m_lineWaitMs / 1000.0);
    // Each estimate reads all finished lines again, so it is kept until the count changes. The -1
    // set by start() matches no count, which forces the first calculation.
    if (m_estimatedAt != m_done) {
        // The finished part is summarised from the start, so modal feeds and positions hold.
        const double doneSeconds = summarizeToolpath(m_lines.mid(0, m_done)).seconds;
        m_estimate = std::max(0.0, m_totalSeconds - doneSeconds);
        m_estimatedAt = m_done;
    }
    return m_estimate;
}

QString StreamProgress::text()
{
    if (!m_sending)
        return QString::fromUtf8(texts::kNothingSentProgress);
    return QString::fromUtf8(texts::kProgress)
        .arg(m_done)
        .arg(total())
        .arg(formatDuration(elapsedSeconds()), formatDuration(remainingSeconds()));
}

} // namespace koruvan
