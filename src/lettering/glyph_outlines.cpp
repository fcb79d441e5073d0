/*
 * Looks up characters in font files through FreeType and returns their outlines as Qt paths,
 * measured in ems with y pointing down. The public functions each lock the one cache, fetch the
 * entry for the font's path and work on its face while still holding the lock. A font is opened on
 * first use and stays open until the cache is destroyed, and outlines are kept per character
 * beside it.
 */
#include "lettering/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QFile>
#include <QHash>

#include <map>
#include <memory>
#include <mutex>

namespace koruvan::lettering {

namespace {

// Either face is set and error is empty, or face is null and error says why. An outline is stored
// even when it is empty, so a character without one is not looked up again.
struct LoadedFont
{
    FT_Face face = nullptr;
    QString error;
    QHash<char32_t, QPainterPath> outlines;
};

// One FreeType library and every opened face, guarded by one mutex: FreeType faces are not
// safe to share between threads, and the cache is small.
class FontCache
{
public:
    // Faces go before the library, because FT_Done_FreeType() also frees the faces still open and
    // closing them afterwards would touch freed memory.
    ~FontCache()
    {
        for (auto &entry : fonts)
            if (entry.second.face)
                FT_Done_Face(entry.second.face);
        if (library)
            FT_Done_FreeType(library);
    }

    std::mutex mutex;

    // Call with the mutex held. The reference stays valid while other fonts are added, since
    // std::map does not move its entries. A failed open is remembered as well: a file that appears
    // at that path later is not tried again.
    LoadedFont &font(const QString &path)
    {
        auto found = fonts.find(path);
        if (found != fonts.end())
            return found->second;
        LoadedFont &loaded = fonts[path];
        loaded.error = open(path, loaded.face);
        return loaded;
    }

private:
    FT_Library library = nullptr;
    std::map<QString, LoadedFont> fonts;

    QString open(const QString &path, FT_Face &result)
    {
        // A failed start leaves library null, so the next new path tries again.
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return QStringLiteral("cannot start the font reader");
        }
        if (!QFile::exists(path))
            return QStringLiteral("no such font file: %1").arg(path);
        const QByteArray name = QFile::encodeName(path);
        FT_Face face = nullptr;
        if (FT_New_Face(library, name.constData(), 0, &face) != 0)
            return QStringLiteral("not a font file: %1").arg(path);
        // A collection (.ttc) holds one face per region; names on seals want the Japanese one.
        const FT_Long faceCount = face->num_faces;
        // The face in hand is tested before the next one is opened, so a match at index 0 opens
        // nothing more. If index 2 matches, face 1 is opened and closed, and face 2 then replaces
        // face 0. With no match, face 0 stays.
        for (FT_Long index = 1; index < faceCount; ++index) {
            if (face->family_name && QByteArray(face->family_name).contains(" JP"))
                break;
            FT_Face next = nullptr;
            if (FT_New_Face(library, name.constData(), index, &next) != 0)
                break;
            if (next->family_name && QByteArray(next->family_name).contains(" JP")) {
                FT_Done_Face(face);
                face = next;
                break;
            }
            FT_Done_Face(next);
        }
        // Characters are looked up by Unicode code point and outlines are read unscaled, so both
        // properties are needed. The face is closed here because the caller only receives faces
        // that passed.
        if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return QStringLiteral("font without scalable Unicode glyphs: %1").arg(path);
        }
        result = face;
        return {};
    }
};

FontCache &cache()
{
    static FontCache instance;
    return instance;
}

// Receives the contours from FT_Outline_Decompose(), which passes the builder back as `user`. Each
// callback returns 0 because any other value would stop the decomposition.
struct OutlineBuilder
{
    QPainterPath path;
    double scale;

    // FreeType's y axis points up and Qt's down, hence the minus sign. In a font with 1000 units
    // per em, (500, 700) becomes (0.5, -0.7).
    QPointF point(const FT_Vector *v) const { return {v->x * scale, -v->y * scale}; }

    static int moveTo(const FT_Vector *to, void *user)
    {
        auto *b = static_cast<OutlineBuilder *>(user);
        // FreeType reports no end of a contour, so the start of the next one closes it;
        // readOutline() closes the last.
        b->path.closeSubpath();
        b->path.moveTo(b->point(to));
        return 0;
    }
    static int lineTo(const FT_Vector *to, void *user)
    {
        auto *b = static_cast<OutlineBuilder *>(user);
        b->path.lineTo(b->point(to));
        return 0;
    }
    static int conicTo(const FT_Vector *control, const FT_Vector *to, void *user)
    {
        auto *b = static_cast<OutlineBuilder *>(user);
        b->path.quadTo(b->point(control), b->point(to));
        return 0;
    }
    static int cubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
    {
        auto *b = static_cast<OutlineBuilder *>(user);
        b->path.cubicTo(b->point(c1), b->point(c2), b->point(to));
        return 0;
    }
};

QPainterPath readOutline(FT_Face face, char32_t character)
{
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    // Index 0 is the font's "missing glyph"; an empty path is returned instead of its placeholder
    // shape.
    if (glyph == 0)
        return {};
    // FT_LOAD_NO_SCALE keeps the coordinates in font units, which the builder's scale relies on.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    OutlineBuilder builder{{}, 1.0 / (face->units_per_EM > 0 ? face->units_per_EM : 1000)};
    // With Qt's default odd-even rule, overlapping strokes of a glyph would cut holes in each
    // other.
    builder.path.setFillRule(Qt::WindingFill);
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineBuilder::moveTo;
    funcs.line_to = &OutlineBuilder::lineTo;
    funcs.conic_to = &OutlineBuilder::conicTo;
    funcs.cubic_to = &OutlineBuilder::cubicTo;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &builder) != 0)
        return {};
    builder.path.closeSubpath();
    return builder.path;
}

} // namespace

// Opens the font if this path is new and returns its stored error, which is empty on success.
QString openFontFile(const QString &path)
{
    std::lock_guard lock(cache().mutex);
    return cache().font(path).error;
}

// An empty path can mean an unusable font, a missing character or a glyph without contours, such
// as a space; fontHasGlyph() tells the last case from the others.
QPainterPath glyphOutline(const QString &fontPath, char32_t character)
{
    std::lock_guard lock(cache().mutex);
    LoadedFont &font = cache().font(fontPath);
    if (!font.face)
        return {};
    auto found = font.outlines.constFind(character);
    if (found != font.outlines.constEnd())
        return *found;
    QPainterPath outline = readOutline(font.face, character);
    font.outlines.insert(character, outline);
    return outline;
}

// Returns 0 both for a font that could not be opened and for a character it lacks.
unsigned glyphIndex(const QString &fontPath, char32_t character)
{
    std::lock_guard lock(cache().mutex);
    LoadedFont &font = cache().font(fontPath);
    return font.face ? FT_Get_Char_Index(font.face, character) : 0;
}

bool fontHasGlyph(const QString &fontPath, char32_t character)
{
    std::lock_guard lock(cache().mutex);
    LoadedFont &font = cache().font(fontPath);
    return font.face && FT_Get_Char_Index(font.face, character) != 0;
}

} // namespace koruvan::lettering
