#include "machine/stream_progress.h"

#include "machine/machine_lines.h"
#include "machine/machine_texts.h"
#include "nc/toolpath_summary.h"

#include <algorithm>

namespace koruvan {

void StreamProgress::start(const QStringList &lines, StreamMode mode, int lineWaitMs, bool sending,
                           const MotionSettings &settings)
{
    m_lines = lines;
    m_mode = mode;
    m_lineWaitMs = lineWaitMs;
    m_sending = sending;
    m_done = 0;
    m_clock.start();
    m_settings = settings;
    m_summary =
        mode == StreamMode::Acknowledged ? summarizeToolpath(lines, settings, m_feedOverride) : ToolpathSummary{};
}

void StreamProgress::setFeedOverride(int percent)
{
    if (percent == m_feedOverride)
        return;
    m_feedOverride = percent;
    if (m_mode == StreamMode::Acknowledged && !m_lines.isEmpty())
        m_summary = summarizeToolpath(m_lines, m_settings, percent);
}

double StreamProgress::elapsedSeconds() const { return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0.0; }

double StreamProgress::remainingSeconds()
{
    const int left = std::max(0, total() - m_done);
    if (left == 0)
        return 0; // every line is done: the job is over, whatever the machine still finishes
    if (m_mode == StreamMode::FixedWait)
        return left * (m_lineWaitMs / 1000.0);
    const int answered = std::min(m_done, static_cast<int>(m_summary.answeredAt.size()));
    const double run = answered > 0 ? m_summary.answeredAt[static_cast<std::size_t>(answered - 1)] : 0.0;
    return std::max(0.0, m_summary.seconds - run);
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
