#pragma once
// What the machine window shows of a job, as fields: the position and feed after the last
// line taken, the sum of the feeds, the lines done, the seal size handed over with the
// program and the engraving angle. The job sets them; the window's readouts only show them,
// so nothing typed into a readout can change a running job.

#include "machine/machine_lines.h"

#include <QString>

#include <optional>

namespace koruvan {

struct MachineState
{
    MachinePosition position;
    double feedSum = 0.0;
    int linesDone = 0;
    // In millimetres; nullopt when the text handed over is no number (the first cut then
    // names it). 0 shows a 10 mm seal.
    std::optional<double> sealSizeMm;
    QString sealSizeText = QStringLiteral("inzai_size");
    // In degrees, taken from the angle box when a job starts; nullopt when it is no number.
    std::optional<double> angleDegrees = 0.0;
    QString angleText = QStringLiteral("0");

    // A new job: at the origin with feed 200, nothing summed or done.
    void startJob();
    void setSealSize(const QString &text);
    // An empty angle is 0.
    void setAngle(const QString &text);
    // The line moved the machine to `after`: the feed before it is summed.
    void moveTo(const MachinePosition &after);
};

} // namespace koruvan
