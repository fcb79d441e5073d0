#pragma once
// Where each character of a name goes: cells in the unit square (x to the right, y down),
// one line or two, columns or rows per writing direction, long lines wrapped.

#include "seal_lettering.h"

#include <string>
#include <vector>

namespace koruvan::lettering {

inline constexpr int kMaxCharactersPerLine = 4;

struct LetteringCell
{
    char32_t character;
    int line;     // 0 for the first line (surname), 1 for the second (given name)
    int position; // reading position within the line
    double left, top, right, bottom; // in 0..1
};

// The characters of surname and given name as they are lettered: blanks dropped; a given
// name alone becomes the only line.
std::vector<std::u32string> letteringLines(const QString &surname, const QString &givenName);

// Sizes of the groups a line of count characters wraps into: as few groups of at most four
// as possible, the earlier groups one longer when they cannot be even ("5" -> 3, 2).
std::vector<int> wrapGroups(int count);

// Cells in reading order. Tate: columns from the right, each read top to bottom, the first
// line's columns before the second's. Migi / hidari: rows from the top, each read right to
// left / left to right. All columns (rows) are equally wide (high); the characters of one
// column (row) share its length evenly.
std::vector<LetteringCell> layOutCells(const std::vector<std::u32string> &lines, Direction direction);

} // namespace koruvan::lettering
