#pragma once
// Glyph outlines read with FreeType straight from font files (no platform font database, so
// no QGuiApplication and no dependence on the installed fonts). Thread-safe.

#include <QPainterPath>
#include <QString>

namespace koruvan::lettering {

// Empty when path holds a font with a Unicode character map, else a one-line reason.
QString openFontFile(const QString &path);

// Outline of one character in em units (em = 1.0, y downwards, origin on the baseline),
// winding fill. Empty when the font has no glyph for it or cannot be read.
QPainterPath glyphOutline(const QString &fontPath, char32_t character);

// The font's glyph number for the character; 0 when it has none.
unsigned glyphIndex(const QString &fontPath, char32_t character);

// True when the font has a glyph for the character.
bool fontHasGlyph(const QString &fontPath, char32_t character);

} // namespace koruvan::lettering
