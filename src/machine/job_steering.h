#pragma once
// Steering a job on the machine: the real-time bytes of GRBL's overrides, and a program
// resumed from one of its lines with what the lines before had set up.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace koruvan {

inline constexpr int kFeedOverrideMin = 10;
inline constexpr int kFeedOverrideMax = 200;

// The bytes that take the feed (0x90-0x94) or spindle (0x99-0x9D) override from wherever it
// is to `percent` (clamped to 10-200): back to 100 %, then steps of 10 and 1.
QByteArray feedOverrideBytes(int percent);
QByteArray spindleOverrideBytes(int percent);
// 0x95 for 100 %, 0x96 for 50 %, 0x97 for 25 %; nullopt for any other value.
std::optional<char> rapidOverrideByte(int percent);
// `percent` as the machine will hold it (10-200).
int clampOverride(int percent);

struct ResumedProgram
{
    QStringList lines;  // the set-up lines, then the program from the chosen line on
    int setupLines = 0; // how many set-up lines come first
    int firstLine = 1;  // the chosen line, counted from 1 in the program
    QString failure;    // why the program cannot be resumed there (then lines is empty)
    bool ok() const { return failure.isEmpty(); }
};

// The program from line `firstLine` (counted from 1) on, after what it needs from the lines
// before: the spindle speed, and M3 or M4 (the way it turned) when the spindle was on, a
// lift to the program's safe height (its highest Z, at least 1 mm), a rapid move to where
// that line starts, and a plunge to the depth there at the feed in force (or a rapid move
// when that is above the work).
ResumedProgram resumeProgram(const QStringList &program, int firstLine);

} // namespace koruvan
