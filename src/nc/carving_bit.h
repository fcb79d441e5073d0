#pragma once
// The bit in the engraver's spindle: unknown (the classic program), a flat end mill of a
// diameter, or a V bit of an included angle and a tip width; and optionally the depth it may
// take in one pass. Its written form is the one the command line takes: "flat:0.2",
// "v:30:0.1".

#include <QString>
#include <optional>

namespace koruvan {

struct CarvingBit
{
    enum class Kind { None, Flat, V };
    Kind kind = Kind::None;
    double diameterMm = 0;   // flat end mill
    double angleDegrees = 0; // V bit, included angle
    double tipMm = 0;        // V bit, width of its flat tip
    std::optional<double> passDepthMm;

    bool known() const { return kind != Kind::None; }
    // Half the width the bit cuts at the surface when its tip is `depthMm` deep: a flat end
    // mill its radius, a V bit half its tip plus depth x tan(half angle).
    double surfaceRadius(double depthMm) const;
    // tan(half angle) of a V bit; 0 for a flat end mill.
    double flankSlope() const;

    // "flat:0.2", "v:30:0.1"; empty for no bit. Numbers in the program's shortest form.
    QString text() const;
    // The panel's and the window's words for it: "平刃 0.2 mm", "V刃 30° 0.1 mm".
    QString caption() const;

    bool operator==(const CarvingBit &other) const = default;
};

// What a bit text means, or why it cannot be one (then bit is unset and failure is the
// message, naming the "刃物" box).
struct BitReading
{
    std::optional<CarvingBit> bit;
    QString failure;
};

// Reads "flat:D" or "v:ANGLE:TIP" (case-insensitive kind). The diameter lies above 0 and at
// most 3 mm, the angle above 0 and below 180 degrees, the tip from 0 to 3 mm. An empty text
// is no bit.
BitReading readCarvingBit(const QString &text);

} // namespace koruvan
