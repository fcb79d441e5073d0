/*
 * Converts between list index, millimetres, canvas side and display text, with one table as the
 * source of the sizes and shapes.
 */
#include "canvas/seal_sizes.h"

#include "canvas/numbers.h"

namespace koruvan {

namespace {
// The order is part of the contract: round sizes come before kFirstSquareIndex, and
// sizeIndexForDesignSide returns positions in this table as plain numbers.
constexpr SealSize kSizes[kSizeCount] = {
    {"10", false, 10},     {"10.5", false, 10.5}, {"12", false, 12}, {"13.5", false, 13.5}, {"15", false, 15},
    {"16.5", false, 16.5}, {"18", false, 18},     {"9", true, 9},    {"10.5", true, 10.5},  {"12", true, 12},
    {"13.5", true, 13.5},  {"15", true, 15},      {"18", true, 18},  {"21", true, 21},      {"24", true, 24},
};
} // namespace

// An index outside the list falls back to the default entry, so the reference is valid for any
// input.
const SealSize &sealSize(int index)
{
    if (index < 0 || index >= kSizeCount)
        index = kDefaultSizeIndex;
    return kSizes[index];
}

int facePixels(double mm) { return static_cast<int>(roundHalfEven(mm * 20.0)); }
int canvasSideForMm(double mm) { return facePixels(mm) + 2 * YOHAKU; }
double mmForCanvasSide(int side) { return (side - 40) * 0.05; }

QString sizeLabel(int index)
{
    const SealSize &size = sealSize(index);
    const QString number = QString::fromLatin1(size.item);
    return size.square ? QStringLiteral("角") + number : number;
}

QString sizeListItem(int index)
{
    const SealSize &size = sealSize(index);
    return (size.square ? QStringLiteral("角 ") : QStringLiteral("丸 ")) + QString::fromLatin1(size.item) +
           QStringLiteral("mm");
}

// A side alone does not settle the shape: 250 fits both 10.5 mm entries, and the round one is
// returned. Square indexes come back only for sides no round size has, such as 220 or 460.
std::optional<int> sizeIndexForDesignSide(int side)
{
    switch (side) {
    // The program itself writes 10 mm round (240) and 9 mm square (220) designs, so it
    // reads them back too.
    case 220:
        return 7;
    case 240:
        return 0;
    case 250:
        return 1;
    case 280:
        return 2;
    case 310:
        return 3;
    case 340:
        return 4;
    case 370:
        return 5;
    case 400:
        return 6;
    case 460:
        return 13;
    case 520:
        return 14;
    default:
        return std::nullopt;
    }
}

} // namespace koruvan
