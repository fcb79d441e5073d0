/*
 * Turns a count of finished lines into elapsed time, time left and a line of text. start() resets
 * the count and the clock but keeps the feed override, and in acknowledged mode it builds the
 * toolpath summary that remainingSeconds() later reads by that count.
 */
#include "machine/stream_progress.h"

#include "machine/machine_lines.h"
#include "machine/machine_texts.h"
#include "nc/toolpath_summary.h"

#include <algorithm>

namespace koruvan {

void StreamProgress::start(const QStringList &lines, StreamMode mode, int lineWaitMs, bool sending,
                           const MotionSettings &settings)
{
    lines_ = lines;
    mode_ = mode;
    lineWaitMs_ = lineWaitMs;
    sending_ = sending;
    done_ = 0;
    clock_.start();
    settings_ = settings;
    summary_ = mode == StreamMode::Acknowledged ? summarizeToolpath(lines, settings, feedOverride_) : ToolpathSummary{};
}

void StreamProgress::setFeedOverride(int percent)
{
    if (percent == feedOverride_)
        return;
    feedOverride_ = percent;
    // With no lines yet, storing the percentage is enough: start() uses it.
    if (mode_ == StreamMode::Acknowledged && !lines_.isEmpty())
        summary_ = summarizeToolpath(lines_, settings_, percent);
}

double StreamProgress::elapsedSeconds() const { return clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0; }

double StreamProgress::remainingSeconds()
{
    const int left = std::max(0, total() - done_);
    if (left == 0)
        return 0; // every line is done: the job is over, whatever the machine still finishes
    // 100 lines left at 50 ms each give 5 seconds.
    if (mode_ == StreamMode::FixedWait)
        return left * (lineWaitMs_ / 1000.0);
    // After 3 lines the time run is answeredAt[2]; before the first it is 0. The cap keeps the
    // index inside the list.
    const int answered = std::min(done_, static_cast<int>(summary_.answeredAt.size()));
    const double run = answered > 0 ? summary_.answeredAt[static_cast<std::size_t>(answered - 1)] : 0.0;
    return std::max(0.0, summary_.seconds - run);
}

QString StreamProgress::text()
{
    if (!sending_)
        return QString::fromUtf8(machine_texts::kNothingSentProgress);
    return QString::fromUtf8(machine_texts::kProgress)
        .arg(done_)
        .arg(total())
        .arg(formatDuration(elapsedSeconds()), formatDuration(remainingSeconds()));
}

} // namespace koruvan
