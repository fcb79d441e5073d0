#pragma once
// The two carving passes. Both follow the same machinery: a pass plane taken from the
// carving plane, 25 tiles visited in serpentine order to find start pixels, traces that
// follow uncut pixels by an ordered list of move rules, and runs of equal moves written as
// G-code vertices. They differ only by their pass plane, rule order, markers, depth and feed.

#include "nc/machine_transform.h"
#include "canvas/seal_planes.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace koruvan {

struct CarvingSettings
{
    MachineTransform transform;
    QString outlineDepth;               // item of ComboBox6, known to be a number
    QString mainDepth;                  // item of ComboBox7, known to be a number
    std::optional<QString> outlineFeed; // ComboBox8; no item ends the outline pass early
    std::optional<QString> mainFeed;    // ComboBox9; no item ends the main pass early
    QString returnFeed;                 // ComboBox10
    bool backAndForth = false;          // CheckBox2
};

// Main carving: clears the inside of the area to be cut, sweeping the rows back and forth.
// Appends its traces to nccode.
void HONBORI2(const SealPlane &carving, const CarvingSettings &settings, QStringList &nccode);

// Outline carving: cuts the one-pixel ring of edge pixels of the area to be cut.
void RINKAKUHORI(const SealPlane &carving, const CarvingSettings &settings, QStringList &nccode);

} // namespace koruvan
