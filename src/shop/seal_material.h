#pragma once
// Seal materials: the entries of the material window (label, material code, size code), the
// shop's price list text they are read from, and the size codes that name a seal blank.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace koruvan {

class SealCanvas;

struct MaterialEntry
{
    QString label;    // shown in the list, e.g. "黒水牛 15mm 4800円"
    QString material; // material code, e.g. "aka"
    QString size;     // size code, e.g. "15" or "角15"
    bool operator==(const MaterialEntry &) const = default;
};

// The entries every material list starts with.
std::vector<MaterialEntry> builtInMaterials();

// Size code of a seal blank from the canvas width (INSIZE1): "10.5" ... "18", and for a
// square seal up to "24" with squarePrefix ("角" in the material window, "ka" for the order).
QString sealSizeCode(int canvasWidth, bool square, const QString &squarePrefix);
inline constexpr char kSquareSizePrefix[] = "角";
inline constexpr char kSquareOrderPrefix[] = "ka";

// The records of a price list text: label ":" material ":" size, each ended by ",". Text
// after the last comma is ignored, records whose label has fewer than two bytes (UTF-8) are
// skipped; a line break between records stays part of the next label.
std::vector<MaterialEntry> parsePriceList(const QString &text);

// The index activation selects: the design's size in the chosen material, or, with nothing
// chosen (selected < 0), the first entry of the design's size; otherwise what was chosen.
int activationIndex(const std::vector<MaterialEntry> &entries, int selected, const QString &designSize);

// Size list index for a size code ("角24" -> 14); nullopt for codes the list does not have.
std::optional<int> sizeIndexForCode(const QString &sizeCode);

// The design's own size list item, read from its canvas side and the shape of its face (a
// 250-pixel square design is 角10.5, not round 10.5 mm).
int designSizeIndex(const SealCanvas &canvas);
// The size as a person reads it: "丸10mm", "角9mm".
QString sizeName(int sizeIndex);

// The size codes of a material list, each once, in list order.
QStringList soldSizeCodes(const std::vector<MaterialEntry> &entries);
// The sold blank nearest to a size list item: the same shape where the list has one, the
// larger of two equally near; nullopt when nothing is sold.
std::optional<int> nearestSoldSize(int sizeIndex, const QStringList &soldCodes);

} // namespace koruvan
