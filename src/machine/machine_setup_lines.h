#pragma once
// What setting the machine up on the blank sends, without a machine: the jog line, the
// outline and bounding-box traces, the program's extent, and GRBL 1.1's settings with their
// Japanese names and units.

#include "machine/machine_status.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace koruvan {

// "$J=G91 G21 X1.5 Y-2.0 F500": a relative jog in millimetres; axes that do not move are left
// out. Empty when nothing moves or the feed is not above 0.
QString jogCommand(const AxisValues &delta, double feed);

// The seal face the program cuts: a circle of `sizeMm` diameter or a square of that side,
// centred on the work zero, turned as the program turns its design (the angle plus 180
// degrees, mirrored with `flip`).
struct OutlineShape
{
    bool square = false;
    double sizeMm = 10.0;
    double angleDegrees = 0.0;
    bool flip = false;
};

// The program's extent in X and Y over the moves that cut (Z below 0), in work millimetres.
struct ProgramBounds
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
std::optional<ProgramBounds> programBounds(const QStringList &lines);

// A trace with the spindle off: up to `safeZ`, around the path at `feed`, back over `start`
// and down to its Z. The circle goes through its four quarter points as arcs.
QStringList outlineTraceLines(const OutlineShape &shape, double safeZ, double feed, const AxisValues &start);
QStringList boundsTraceLines(const ProgramBounds &bounds, double safeZ, double feed, const AxisValues &start);

// GRBL 1.1's settings "$N": the Japanese name and unit; nullptr for a number it does not have.
struct GrblSettingInfo
{
    int id;
    const char *name;
    const char *unit;
};
const GrblSettingInfo *grblSettingInfo(int id);
int grblSettingCount();

} // namespace koruvan
