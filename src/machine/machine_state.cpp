/*
 * Updates the fields that show a job's progress, and keeps each typed text beside the number read
 * from it.
 */
#include "machine/machine_state.h"

#include "canvas/numbers.h"

namespace koruvan {

void MachineState::startJob()
{
    position = MachinePosition{0.0, 0.0, 0.0, 200.0};
    feedSum = 0.0;
    linesDone = 0;
}

void MachineState::setSealSize(const QString &text)
{
    sealSizeText = text;
    sealSizeMm = parseReal(text);
}

void MachineState::setAngle(const QString &text)
{
    angleText = text.isEmpty() ? QStringLiteral("0") : text;
    angleDegrees = parseReal(angleText);
}

void MachineState::moveTo(const MachinePosition &after)
{
    // Must come before the position is replaced: after startJob() the first move adds 200, not its
    // own feed.
    feedSum += position.feed;
    position = after;
}

} // namespace koruvan
