#pragma once
// Carving passes that know the bit. From the carving plane, the distance of every pixel to
// the raised face (everything that is not to be cut) says where the bit's centre may go: only
// where the bit's width at the surface, at the depth it cuts there, stays off the face. The
// passes clear at the main depth wherever the bit fits there and come back shallower (a V bit
// is narrower higher up) where it fits only nearer the surface, never above the outline depth.
// What the bit cannot reach at all is left standing and counted.

#include "nc/carving_bit.h"
#include "nc/machine_transform.h"
#include "canvas/seal_planes.h"

#include <QString>
#include <QStringList>

namespace koruvan {

struct BitPassSettings
{
    MachineTransform transform;
    CarvingBit bit;
    QString outlineDepth; // items as the program prints them, known to be numbers
    QString mainDepth;
    QString outlineFeed;
    QString mainFeed;
    QString returnFeed;
    bool backAndForth = false;
};

struct BitPassReport
{
    int carvePixels = 0;       // pixels of the carving plane
    int unreachablePixels = 0; // of them, pixels the bit cannot reach without cutting the face
};

// Appends the traces (markers, moves, lifts as the classic passes write them) to nccode.
BitPassReport carveWithBit(const SealPlane &carving, const BitPassSettings &settings, QStringList &nccode);

} // namespace koruvan
