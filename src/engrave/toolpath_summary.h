#pragma once
// A summary of an NC program: how many traces and plunges it has, how far the tool travels
// cutting and in rapid moves, and how long the machine takes at the programmed feeds.

#include <QStringList>

namespace koruvan {

struct ToolpathSummary
{
    int traces = 0;         // trace markers "(1honbori-1)" and "(3rinkaku-1)"
    int plunges = 0;        // feed moves (G1) that lower the tool
    double cuttingMm = 0;   // path length of all feed moves (G1), plunges included
    double rapidMm = 0;     // path length of all rapid moves (G0), lifts included
    double seconds = 0;     // feed moves at their modal F, rapids at the head's F (mm/min)
};

// Reads the lines as the machine would: absolute millimetres from X0 Y0 Z0, modal G0/G1
// and F, comments in parentheses, "G92" re-declares the position without moving, "$" lines
// are machine commands. Unknown words are ignored.
ToolpathSummary summarizeToolpath(const QStringList &lines);

} // namespace koruvan
