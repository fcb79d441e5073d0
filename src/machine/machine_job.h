#pragma once
// A job as the NC panel hands it to the machine window: the program's lines, the seal size it
// was made for and the bit it was made with. The saved "tyokokudata.nc" is only its copy on
// disk.

#include "nc/carving_bit.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace koruvan {

struct MachineJob
{
    QStringList lines;
    double sealSizeMm = 10.0;
    // The bit the toolpath was made for; none for the program made without a bit choice.
    std::optional<CarvingBit> bit;
    // The seal face the program cuts, for tracing its outline before cutting: its shape and
    // the program's turn and mirror.
    bool square = false;
    double angleDegrees = 0.0;
    bool flip = false;
};

} // namespace koruvan

Q_DECLARE_METATYPE(koruvan::MachineJob)
