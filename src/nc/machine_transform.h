#pragma once
// From canvas pixels to machine millimetres: the pixel centre relative to the canvas centre,
// scaled by the seal diameter, optionally flipped left-right, and turned by the engraving
// angle plus 180 degrees.

#include <QString>

namespace koruvan {

struct MachinePoint
{
    double x = 0;
    double y = 0;
};

class MachineTransform
{
public:
    // diameterMm spans the face (height - 2 * YOHAKU pixels); angleDegrees is the chosen
    // engraving angle; flip removes the mirroring of the default 180-degree turn.
    MachineTransform(int width, int height, double diameterMm, double angleDegrees, bool flip);

    int width() const { return width_; }
    int height() const { return height_; }
    double STPX() const { return stpx_; }
    double STPY() const { return stpy_; }
    double SC() const { return sc_; }
    double CC() const { return cc_; }

    // Single-axis millimetres before rotation, at the centre of a column or a row (whole
    // numbers are pixel centres; the bit's passes also place the bit between them).
    double columnMm(double column) const { return (column - width_ * 0.5 + 0.5) * stpx_; }
    double rowMm(double row) const { return (row - height_ * 0.5 + 0.5) * stpy_; }

    MachinePoint rotate(double x, double y) const { return {x * cc_ - y * sc_, x * sc_ + y * cc_}; }
    MachinePoint pixel(double column, double row) const { return rotate(columnMm(column), rowMm(row)); }
    // The other way: the fractional column and row a machine point lies on.
    MachinePoint canvasPoint(MachinePoint point) const
    {
        const double x = point.x * cc_ + point.y * sc_, y = -point.x * sc_ + point.y * cc_;
        return {x / stpx_ + width_ * 0.5 - 0.5, y / stpy_ + height_ * 0.5 - 0.5};
    }

private:
    int width_;
    int height_;
    double stpx_;
    double stpy_;
    double sc_;
    double cc_;
};

// Coordinate texts of a rotated point, as they follow "X" and " Y" in the program.
struct CoordinateTexts
{
    QString x;
    QString y;
};
CoordinateTexts coordinateTexts(MachinePoint point);

// The diameter an unframed design is scaled to: the area a frame would enclose (the face
// less two 10-pixel frame bands) spans the typed diameter.
double unframedDiameter(double typedMm, int height);

} // namespace koruvan
