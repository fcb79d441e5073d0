/*
 * Connects seal sizes with the materials on sale. Entries come from a built-in list or from price
 * list text, and a size code ties them to a design whose size is read from its canvas. One path
 * picks the entry to select for a design; another gathers the codes on sale and finds the nearest
 * through their size list indices. The functions keep no state between calls.
 */
#include "shop/seal_material.h"

#include "canvas/numbers.h"
#include "canvas/seal_planes.h"
#include "canvas/seal_sizes.h"

#include <cmath>

namespace koruvan {

namespace {

// Splits at the first occurrence of the separator: the text before it (empty when there is
// none) and the text after it (all of the text when there is none).
std::pair<QStringView, QStringView> splitAtFirst(QStringView text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return {QStringView(), text};
    return {text.left(at), text.mid(at + 1)};
}

// More than one byte in UTF-8.
bool longerThanOneByte(QStringView label)
{
    // A single character above 0x7f takes at least two bytes in UTF-8, so one kanji is a
    // sufficient label while one ASCII letter is not.
    return label.size() > 1 || (label.size() == 1 && label[0].unicode() > 0x7f);
}

} // namespace

std::vector<MaterialEntry> builtInMaterials()
{
    std::vector<MaterialEntry> entries;
    for (const char *size : {"10.5", "12", "13.5", "15", "16.5", "18", "角12", "角15", "角18", "角21"}) {
        const QString code = QString::fromUtf8(size);
        // "15" becomes the label "15mm" with size code "15"; the code has to stay without "mm" to
        // compare equal to a design's size code.
        entries.push_back({code + QStringLiteral("mm"), QStringLiteral("aka"), code});
    }
    return entries;
}

// The tests run upwards and each one that holds overwrites the code, so their order matters. The
// bounds are exclusive: width 310 gives "13.5", 311 gives "15".
QString sealSizeCode(int canvasWidth, bool square, const QString &squarePrefix)
{
    QString code = QStringLiteral("10.5");
    if (canvasWidth > 250)
        code = QStringLiteral("12");
    if (canvasWidth > 280)
        code = QStringLiteral("13.5");
    if (canvasWidth > 310)
        code = QStringLiteral("15");
    if (canvasWidth > 340)
        code = QStringLiteral("16.5");
    if (canvasWidth > 370)
        code = QStringLiteral("18");
    // Round seals stop at "18" however wide the canvas is. At width 441 a round seal gives "18"
    // and a square one with prefix "ka" gives "ka21".
    if (!square)
        return code;
    if (canvasWidth > 430)
        code = QStringLiteral("21");
    if (canvasWidth > 490)
        code = QStringLiteral("24");
    return squarePrefix + code;
}

std::vector<MaterialEntry> parsePriceList(const QString &text)
{
    // One pass over the text: each record is read where it stands, never copied out of a
    // shrinking remainder.
    std::vector<MaterialEntry> entries;
    const QStringView all(text);
    for (qsizetype start = 0;;) {
        const qsizetype comma = all.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        const QStringView record = all.mid(start, comma - start);
        // Moving on before the label is tested lets a skipped record still advance the scan.
        start = comma + 1;
        const auto [label, afterLabel] = splitAtFirst(record, QLatin1Char(':'));
        // A record without a colon has an empty label after the split, so it is dropped here as
        // well.
        if (!longerThanOneByte(label))
            continue;
        // With just one colon in the record the material is empty and the rest is the size; colons
        // after the second stay in the size.
        const auto [material, size] = splitAtFirst(afterLabel, QLatin1Char(':'));
        entries.push_back({label.toString(), material.toString(), size.toString()});
    }
    return entries;
}

// With a valid selection the loop runs to the end, so the last entry of the same material and size
// wins; otherwise it runs backwards, so the first entry of the size wins. Without a match the
// result is the selection or 0, and an empty list also gives 0.
int activationIndex(const std::vector<MaterialEntry> &entries, int selected, const QString &designSize)
{
    const int count = static_cast<int>(entries.size());
    int item = 0;
    if (selected >= 0 && selected < count) {
        item = selected;
        const QString &material = entries[selected].material;
        if (entries[selected].size != designSize)
            for (int i = 0; i < count; ++i)
                if (entries[i].material == material && entries[i].size == designSize)
                    item = i;
    } else {
        for (int i = count - 1; i >= 0; --i)
            if (entries[i].size == designSize)
                item = i;
    }
    return item;
}

std::optional<int> sizeIndexForCode(const QString &sizeCode)
{
    // Every item of the size list but the first ("10", a size no blank is sold in).
    for (int index = 1; index < kSizeCount; ++index)
        if (sizeLabel(index) == sizeCode)
            return index;
    return std::nullopt;
}

int designSizeIndex(const SealCanvas &canvas)
{
    const int side = canvas.width();
    const bool square = canvas.KAKUMARU_HANBETSU();
    // Shape and side must both agree, and the first such item wins. A canvas that matches none
    // falls back to its stored index.
    for (int index = 0; index < kSizeCount; ++index)
        if (sealSize(index).square == square && canvasSideForMm(sealSize(index).mm) == side)
            return index;
    return canvas.sizeIndex;
}

QString sizeName(int sizeIndex)
{
    const SealSize &size = sealSize(sizeIndex);
    return QString::fromUtf8(size.square ? "角" : "丸") + formatReal(size.mm) + QStringLiteral("mm");
}

QStringList soldSizeCodes(const std::vector<MaterialEntry> &entries)
{
    QStringList codes;
    for (const MaterialEntry &entry : entries)
        if (!codes.contains(entry.size))
            codes << entry.size;
    return codes;
}

std::optional<int> nearestSoldSize(int sizeIndex, const QStringList &soldCodes)
{
    const SealSize &wanted = sealSize(sizeIndex);
    std::optional<int> best;
    // Ranks by shape, then distance, then larger size. For a wanted 13.5 mm, 12 and 15 of the same
    // shape are both 1.5 away, so 15 wins.
    const auto better = [&](int candidate) {
        if (!best)
            return true;
        const SealSize &a = sealSize(candidate), &b = sealSize(*best);
        const bool aSameShape = a.square == wanted.square, bSameShape = b.square == wanted.square;
        if (aSameShape != bSameShape)
            return aSameShape;
        const double da = std::abs(a.mm - wanted.mm), db = std::abs(b.mm - wanted.mm);
        return da < db || (da == db && a.mm > b.mm);
    };
    // Codes that the size list does not have are passed over, so the result is empty when none is
    // known.
    for (const QString &code : soldCodes)
        if (const std::optional<int> index = sizeIndexForCode(code); index && better(*index))
            best = index;
    return best;
}

} // namespace koruvan
