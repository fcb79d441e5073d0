#include "lettering_layout.h"

namespace koruvan::lettering {

std::vector<std::u32string> letteringLines(const QString &surname, const QString &givenName)
{
    std::vector<std::u32string> lines;
    for (const QString &text : {surname, givenName}) {
        std::u32string line;
        for (char32_t c : text.toUcs4())
            if (!QChar::isSpace(c) && QChar::isPrint(c))
                line.push_back(c);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::vector<int> wrapGroups(int count)
{
    if (count <= 0)
        return {};
    const int groups = (count + kMaxCharactersPerLine - 1) / kMaxCharactersPerLine;
    std::vector<int> sizes(groups, count / groups);
    for (int i = 0; i < count % groups; ++i)
        ++sizes[i];
    return sizes;
}

std::vector<LetteringCell> layOutCells(const std::vector<std::u32string> &lines, Direction direction)
{
    struct Group
    {
        int line;
        int first; // position of its first character in the line
        int size;
    };
    std::vector<Group> groups;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        int first = 0;
        for (int size : wrapGroups(static_cast<int>(lines[line].size()))) {
            groups.push_back({line, first, size});
            first += size;
        }
    }

    std::vector<LetteringCell> cells;
    const int count = static_cast<int>(groups.size());
    for (int g = 0; g < count; ++g) {
        const Group &group = groups[g];
        // Across the groups: the g-th column from the right, or the g-th row from the top.
        const double acrossStart = direction == Direction::Tate ? double(count - 1 - g) / count
                                                                : double(g) / count;
        const double acrossEnd = acrossStart + 1.0 / count;
        for (int i = 0; i < group.size; ++i) {
            // Along the group: top to bottom, right to left or left to right.
            const int slot = direction == Direction::Migi ? group.size - 1 - i : i;
            const double alongStart = double(slot) / group.size;
            const double alongEnd = double(slot + 1) / group.size;
            LetteringCell cell{lines[group.line][group.first + i], group.line, group.first + i,
                               0, 0, 0, 0};
            if (direction == Direction::Tate) {
                cell.left = acrossStart;
                cell.right = acrossEnd;
                cell.top = alongStart;
                cell.bottom = alongEnd;
            } else {
                cell.left = alongStart;
                cell.right = alongEnd;
                cell.top = acrossStart;
                cell.bottom = acrossEnd;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

} // namespace koruvan::lettering
