/*
 * Reads and writes the set-up preferences through one table that ties a settings key to a member
 * and its allowed range. Loading and saving both walk this table, so a new row takes part in both.
 */
#include "machine/machine_setup_settings.h"

#include "platform/settings.h"

namespace koruvan {

namespace {

struct Entry
{
    const char *key;
    // A pointer to member, so that one loop can reach every listed field.
    double SetupPreferences::*field;
    double min;
    double max;
};

constexpr Entry kEntries[] = {
    {"machine/plateMm", &SetupPreferences::plateMm, 0.0, 50.0},
    {"machine/probeDistanceMm", &SetupPreferences::probeDistanceMm, 0.1, 100.0},
    {"machine/probeFeed", &SetupPreferences::probeFeed, 1.0, 1000.0},
    {"machine/safeHeightMm", &SetupPreferences::safeHeightMm, 0.0, 50.0},
    {"machine/jogFeed", &SetupPreferences::jogFeed, 1.0, 10000.0},
    {"machine/traceFeed", &SetupPreferences::traceFeed, 1.0, 10000.0},
};

} // namespace

SetupPreferences loadSetupPreferences()
{
    SetupPreferences preferences;
    const auto settings = programSettings();
    for (const Entry &entry : kEntries) {
        bool ok = false;
        const double value = settings->value(QLatin1String(entry.key)).toDouble(&ok);
        // Both limits are allowed. A missing key fails the conversion and keeps the default, as
        // does a plate of 60 mm, above its limit of 50.
        if (ok && value >= entry.min && value <= entry.max)
            preferences.*entry.field = value;
    }
    return preferences;
}

void saveSetupPreferences(const SetupPreferences &preferences)
{
    const auto settings = programSettings();
    for (const Entry &entry : kEntries)
        settings->setValue(QLatin1String(entry.key), preferences.*entry.field);
}

} // namespace koruvan
