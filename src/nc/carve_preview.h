#pragma once
// What a program will carve with a bit: every move below the surface swept with the bit's
// width at the surface at that depth (a flat end mill its diameter, a V bit its tip plus twice
// depth x tan(half angle)), compared with the design the program was made from. The picture
// shows the raised face, the carved area, the face the bit takes (red) and the area left
// standing (blue); the figures say how much of each and how long the machine takes.

#include "nc/carving_bit.h"
#include "nc/machine_transform.h"
#include "nc/motion_model.h"
#include "canvas/seal_planes.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace koruvan {

struct CarveSimulation
{
    QImage picture;       // canvas-sized, one pixel per design pixel
    int raisedPixels = 0; // face that should stand (strokes, frame, uncut face)
    int lostPixels = 0;   // of it, pixels the bit cuts
    int carvePixels = 0;  // area to carve
    int leftPixels = 0;   // of it, pixels no move reaches
    double seconds = 0;   // the machine's motion time
    double lostPercent() const;
    double leftPercent() const;
    // "線の欠け 0.0 %・残り 0.3 %・時間 8:12"
    QString figures() const;
};

namespace carve_colours {
inline constexpr QRgb kOffFace = 0xffc8c8c8;
inline constexpr QRgb kRaised = 0xffffffff;
inline constexpr QRgb kCarved = 0xff505050;
inline constexpr QRgb kFaceLost = 0xffff0000;
inline constexpr QRgb kLeft = 0xff0000ff;
} // namespace carve_colours

// The carving plane of the design decides what should be cut (the design is not changed);
// `transform` is how the program maps pixels to the machine. Without a bit, moves cut a
// single pixel's width.
CarveSimulation simulateCarve(const QStringList &program, const CarvingBit &bit, const SealCanvas &design,
                              const MachineTransform &transform, const MotionSettings &motion = {});

// Machine time as the preview shows it: minutes and seconds ("8:12", "68:05").
QString minutesAndSeconds(double seconds);

} // namespace koruvan
