#pragma once
// A summary of an NC program: how many traces and plunges it has, how far the tool travels
// cutting and in rapid moves, and how long the machine takes, accelerating and braking as
// its planner does.

#include "nc/motion_model.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace koruvan {

struct ToolpathSummary
{
    int traces = 0;       // trace markers "(1honbori-1)" and "(3rinkaku-1)"
    int plunges = 0;      // feed moves (G1) that lower the tool
    double cuttingMm = 0; // path length of all feed moves (G1), plunges included
    double rapidMm = 0;   // path length of all rapid moves (G0), lifts included
    double seconds = 0;   // the machine's motion time (see motion_model.h)
    // Per line: the machine's time (s) from the start when the line is answered in
    // acknowledged streaming; a move is answered when it enters the planner, so the machine
    // is then working on a move up to a planner's length behind it.
    std::vector<double> answeredAt;
};

// The words of one NC line that move the machine or make it wait; text in parentheses is a
// comment, ";" ends the line, unknown words are left out.
struct NcWords
{
    std::optional<double> g, x, y, z, f, s, p;
    bool g92 = false;
    bool dwell = false;         // G4
    bool offsetChange = false;  // G10
    bool spindleChange = false; // M3, M4, M5
    bool spindleOn = false;     // M3, M4
    bool programStop = false;   // M0, M1, M2, M30
};

NcWords readNcWords(const QString &line);

// Reads the lines as the machine would: absolute millimetres from X0 Y0 Z0, modal G0/G1
// and F, comments in parentheses, "G92" re-declares the position without moving, "$" lines
// are machine commands. Unknown words are ignored. Spindle changes (M3, M4, M5 and S while the
// spindle runs), dwells (G4), offsets (G92, G10), program stops and "$" commands make the
// machine wait for its moves to finish, as GRBL does.
// `feedOverridePercent` scales the feed moves as the machine's feed override does.
ToolpathSummary summarizeToolpath(const QStringList &lines, const MotionSettings &settings = {},
                                  int feedOverridePercent = 100);

} // namespace koruvan
