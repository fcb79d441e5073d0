#pragma once
// Seal sizes: 20 pixels per millimetre, a 20-pixel margin (YOHAKU) around the face, and the
// 15-entry size list whose index also tells the shape (0-6 round, 7-14 square).

#include <QString>
#include <optional>

namespace koruvan {

constexpr int kPixelsPerMm = 20;
constexpr int YOHAKU = 20;
constexpr double kFrameMm = 0.5; // WAKUATU passed by every caller
constexpr int kSizeCount = 15;
constexpr int kFirstSquareIndex = 7;
constexpr int kDefaultSizeIndex = 0;

struct SealSize
{
    const char *item; // text of the size list item
    bool square;
    double mm;
};

const SealSize &sealSize(int index);
inline bool isSquareIndex(int index) { return index >= kFirstSquareIndex; }

// G = Round(S * 20), canvas = G + 40, S = (canvas - 40) * 0.05.
int facePixels(double mm);
int canvasSideForMm(double mm);
double mmForCanvasSide(int side);

// "角12" for a square size, "12" for a round one.
QString sizeLabel(int index);

// Size list index chosen when a design file of this side is opened; nullopt = foreign.
std::optional<int> sizeIndexForDesignSide(int side);

} // namespace koruvan
