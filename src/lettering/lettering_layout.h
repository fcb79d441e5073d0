#pragma once
// Where each character of a name goes: cells in the unit square (x to the right, y down),
// one line or two, columns or rows per writing direction, long lines wrapped.

#include "lettering/seal_lettering.h"

#include <QRectF>

#include <string>
#include <vector>

namespace koruvan::lettering {

inline constexpr int kMaxCharactersPerLine = 4;

struct LetteringCell
{
    char32_t character;
    int line;                        // 0 for the first line (surname), 1 for the second (given name)
    int position;                    // reading position within the line
    double left, top, right, bottom; // in 0..1
};

// The characters of surname and given name as they are lettered: blanks dropped; a given
// name alone becomes the only line.
std::vector<std::u32string> letteringLines(const QString &surname, const QString &givenName);

// Sizes of the groups a line of count characters wraps into: as few groups of at most four
// as possible, the earlier groups one longer when they cannot be even ("5" -> 3, 2).
std::vector<int> wrapGroups(int count);

// Cells in reading order; a name of four characters on one line is set two by two. Tate:
// columns from the right, each read top to bottom, the first
// line's columns before the second's. Migi / hidari: rows from the top, each read right to
// left / left to right. All columns (rows) are equally wide (high); the characters of one
// column (row) share its length evenly. gap: free space between neighbouring cells.
std::vector<LetteringCell> layOutCells(const std::vector<std::u32string> &lines, Direction direction, double gap = 0);

// The shape a character of a typeface may take in its cell: width / height between
// narrowest and widest (1 is the font's own proportion).
struct CharacterShape
{
    double narrowest = 0.7;
    double widest = 1.4;
};

// The box a character of that shape takes in a cell: as large as it can be, its proportion
// within the shape's limits, centred.
QRectF characterBox(const QRectF &cell, const CharacterShape &shape);

// The same columns (rows) inside the disc inscribed in the unit square (centre 0.5, 0.5,
// radius 0.5), every cell wholly inside the circle: a column gets the length of the chord at
// its outer edge, so outer columns are shorter and their characters smaller. Column widths
// are chosen so that the smallest character box is as large as it can be, inner columns
// at least as wide as the outer ones.
std::vector<LetteringCell> layOutCellsInDisc(const std::vector<std::u32string> &lines, Direction direction, double gap,
                                             const CharacterShape &shape);

} // namespace koruvan::lettering
