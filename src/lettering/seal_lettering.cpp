/*
 * Converts typefaces and directions to their texts and back through two tables indexed by enum
 * value, and sets the face of a lettering request from the seal size list. A font override passes
 * through the typeface parser and the font file check before it is stored in its typeface's slot.
 * No lettering is drawn here.
 */
#include "lettering/seal_lettering.h"

#include "canvas/seal_sizes.h"

#include <QFileInfo>

namespace koruvan::lettering {

namespace {

struct TypefaceName
{
    const char *code;
    const char *item;
};
// Rows must follow the order of the enumerators: lookups index by enum value and parseTypeface
// casts the row number back, so "ko", found at row 2, becomes Koin.
constexpr TypefaceName kTypefaceNames[kTypefaceCount] = {
    {"t", "篆書"}, {"i", "印相"}, {"ko", "古印"}, {"r", "隷書"}, {"ka", "楷書"}, {"g", "行書"},
};

struct DirectionName
{
    const char *code;
    const char *items[2];
};
constexpr DirectionName kDirectionNames[kDirectionCount] = {
    {"tate", {"縦", "上から下"}},
    {"migi", {"右から左", nullptr}},
    {"hidari", {"左から右", nullptr}},
};

} // namespace

QString typefaceCode(Typeface typeface) { return QString::fromLatin1(kTypefaceNames[static_cast<int>(typeface)].code); }

QString typefaceItem(Typeface typeface) { return QString::fromUtf8(kTypefaceNames[static_cast<int>(typeface)].item); }

QString directionCode(Direction direction)
{
    return QString::fromLatin1(kDirectionNames[static_cast<int>(direction)].code);
}

std::optional<Typeface> parseTypeface(QStringView text)
{
    for (int i = 0; i < kTypefaceCount; ++i)
        if (text == QLatin1String(kTypefaceNames[i].code) || text == QString::fromUtf8(kTypefaceNames[i].item))
            return static_cast<Typeface>(i);
    return std::nullopt;
}

std::optional<Direction> parseDirection(QStringView text)
{
    for (int i = 0; i < kDirectionCount; ++i) {
        if (text == QLatin1String(kDirectionNames[i].code))
            return static_cast<Direction>(i);
        // Directions with a single list text hold a null second item, which must be skipped before
        // the comparison.
        for (const char *item : kDirectionNames[i].items)
            if (item && text == QString::fromUtf8(item))
                return static_cast<Direction>(i);
    }
    return std::nullopt;
}

void LetteringRequest::setSizeIndex(int sizeIndex)
{
    const SealSize &size = sealSize(sizeIndex);
    // The qualifier is needed because the member of the same name hides the free function here.
    facePixels = koruvan::facePixels(size.mm);
    square = size.square;
}

bool isListedFace(int face, bool square)
{
    for (int i = 0; i < kSizeCount; ++i)
        if (sealSize(i).square == square && koruvan::facePixels(sealSize(i).mm) == face)
            return true;
    return false;
}

bool parseFontOverride(QStringView text, FontFiles &files, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Only the first '=' splits the text, so "ko=/a=b.ttf" gives the code "ko" and the file
    // "/a=b.ttf".
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return fail(QStringLiteral("font override must be CODE=FILE: %1").arg(text));
    const auto typeface = parseTypeface(text.left(eq));
    if (!typeface)
        return fail(QStringLiteral("unknown typeface code: %1").arg(text.left(eq)));
    const QString path = text.mid(eq + 1).toString();
    if (path.isEmpty())
        return fail(QStringLiteral("font override without a file: %1").arg(text));
    const QString why = checkFontFile(path);
    if (!why.isEmpty())
        return fail(why);
    // Written only after every check has passed, so a failed call leaves files unchanged; a later
    // override for the same typeface replaces the earlier one.
    files[static_cast<int>(*typeface)] = QFileInfo(path).absoluteFilePath();
    return true;
}

} // namespace koruvan::lettering
