#pragma once
// What setting up on the blank remembers between runs, in the program's settings file: the
// touch plate, the probe's travel and feed, the safe height, the jog and trace feeds.

namespace koruvan {

struct SetupPreferences
{
    double plateMm = 0.0;
    double probeDistanceMm = 10.0;
    double probeFeed = 50.0;   // mm/min
    double safeHeightMm = 2.0; // above the work zero
    double jogFeed = 500.0;    // mm/min
    double traceFeed = 600.0;  // mm/min
};

// A stored value that is no number, or out of its range, reads as the default.
SetupPreferences loadSetupPreferences();
void saveSetupPreferences(const SetupPreferences &preferences);

} // namespace koruvan
