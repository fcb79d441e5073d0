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
    const char *item; // the size in millimetres as the shop writes it ("10.5"); shown by sizeListItem
    bool square;
    double mm;
};

const SealSize &sealSize(int index);
inline bool isSquareIndex(int index) { return index >= kFirstSquareIndex; }

// G = Round(S * 20), canvas = G + 40, S = (canvas - 40) * 0.05.
int facePixels(double mm);
int canvasSideForMm(double mm);
double mmForCanvasSide(int side);

// "角12" for a square size, "12" for a round one: the size's code for the shop and the CLI.
QString sizeLabel(int index);

// The text a size list shows: "丸 10.5mm", "角 24mm". Only shown, never sent or parsed.
QString sizeListItem(int index);

// Size list index chosen when a design file of this side is opened; nullopt = foreign.
std::optional<int> sizeIndexForDesignSide(int side);

} // namespace koruvan
