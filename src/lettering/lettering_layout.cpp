#include "lettering/lettering_layout.h"

#include <algorithm>
#include <cmath>

namespace koruvan::lettering {

std::vector<std::u32string> letteringLines(const QString &surname, const QString &givenName)
{
    std::vector<std::u32string> lines;
    for (const QString &text : {surname, givenName}) {
        std::u32string line;
        // Going through UCS-4 keeps a character outside the BMP as one element, so it takes one
        // cell instead of two surrogate halves.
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
    // Rounds up: 9 characters give (9 + 3) / 4 = 3 groups, while 8 give 2.
    const int groups = (count + kMaxCharactersPerLine - 1) / kMaxCharactersPerLine;
    std::vector<int> sizes(groups, count / groups);
    // The remainder is smaller than the number of groups, so no group grows by more than one: 10
    // characters start as 3, 3, 3 and become 4, 3, 3.
    for (int i = 0; i < count % groups; ++i)
        ++sizes[i];
    return sizes;
}

namespace {

struct Group
{
    int line;
    int first; // position of its first character in the line
    int size;
};

std::vector<Group> groupsOf(const std::vector<std::u32string> &lines)
{
    std::vector<Group> groups;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        int first = 0;
        const int count = static_cast<int>(lines[line].size());
        // Four characters alone on the face go two by two, as seal makers set them: one
        // column (row) of four would letter each a quarter of the face high and leave most
        // of it empty.
        const std::vector<int> sizes = lines.size() == 1 && count == 4 ? std::vector<int>{2, 2} : wrapGroups(count);
        for (int size : sizes) {
            groups.push_back({line, first, size});
            first += size;
        }
    }
    return groups;
}

// Where the groups go across (columns left to right, rows top to bottom) and along.
struct Span
{
    double start, end;
};

// Cells of the groups: group g gets across[slot] (slot counted from the left for columns,
// from the top for rows) and shares along[slot] evenly, gap between neighbours.
std::vector<LetteringCell> placeGroups(const std::vector<std::u32string> &lines, const std::vector<Group> &groups,
                                       Direction direction, const std::vector<Span> &across,
                                       const std::vector<Span> &along, double gap)
{
    std::vector<LetteringCell> cells;
    const int count = static_cast<int>(groups.size());
    for (int g = 0; g < count; ++g) {
        const Group &group = groups[g];
        // Tate reads from the right, so with three groups the first takes slot 2 and the last slot
        // 0.
        const int slot = direction == Direction::Tate ? count - 1 - g : g;
        const Span a = across[slot], l = along[slot];
        // Only the gaps inside the group are taken off: three characters in a span of 1.0 with gap
        // 0.05 get (1.0 - 0.1) / 3 = 0.3 each.
        const double length = (l.end - l.start - gap * (group.size - 1)) / group.size;
        for (int i = 0; i < group.size; ++i) {
            // Along the group: top to bottom, right to left or left to right.
            const int place = direction == Direction::Migi ? group.size - 1 - i : i;
            const double alongStart = l.start + place * (length + gap);
            // The position stays the reading position even for Migi, where only the place along
            // the row is mirrored.
            LetteringCell cell{lines[group.line][group.first + i], group.line, group.first + i, 0, 0, 0, 0};
            if (direction == Direction::Tate) {
                cell.left = a.start;
                cell.right = a.end;
                cell.top = alongStart;
                cell.bottom = alongStart + length;
            } else {
                cell.left = alongStart;
                cell.right = alongStart + length;
                cell.top = a.start;
                cell.bottom = a.end;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

// Across spans of total width `total` centred on 0.5, the outer slots of weight 1 and the
// inner ones of weight `inner`, gap between neighbours.
std::vector<Span> acrossSpans(int count, double total, double inner, double gap)
{
    // With one or two slots all are outer ones, so the inner weight has no effect.
    double weights = 0;
    for (int s = 0; s < count; ++s)
        weights += (s == 0 || s == count - 1) ? 1 : inner;
    const double usable = total - gap * (count - 1);
    std::vector<Span> spans;
    double x = 0.5 - total / 2;
    for (int s = 0; s < count; ++s) {
        // For three slots, total 1.0, inner 1.5 and gap 0.05, the weights add up to 3.5 and 0.9 is
        // usable: about 0.257 for each outer slot and 0.386 for the inner one.
        const double width = usable * ((s == 0 || s == count - 1) ? 1 : inner) / weights;
        spans.push_back({x, x + width});
        x += width + gap;
    }
    return spans;
}

} // namespace

std::vector<LetteringCell> layOutCells(const std::vector<std::u32string> &lines, Direction direction, double gap)
{
    const std::vector<Group> groups = groupsOf(lines);
    const int count = static_cast<int>(groups.size());
    if (count == 0)
        return {};
    return placeGroups(lines, groups, direction, acrossSpans(count, 1.0, 1.0, gap),
                       std::vector<Span>(count, Span{0.0, 1.0}), gap);
}

QRectF characterBox(const QRectF &cell, const CharacterShape &shape)
{
    // At most one side shrinks, so the box never leaves the cell. With limits 0.7 and 1.4, a 2 x 1
    // cell gives 1.4 x 1, and a 0.5 x 1 cell gives 0.5 x 0.714.
    double w = cell.width(), h = cell.height();
    if (w <= 0 || h <= 0)
        return {cell.center(), QSizeF(0, 0)};
    if (w > h * shape.widest)
        w = h * shape.widest;
    else if (w < h * shape.narrowest)
        h = w / shape.narrowest;
    return QRectF(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
}

std::vector<LetteringCell> layOutCellsInDisc(const std::vector<std::u32string> &lines, Direction direction, double gap,
                                             const CharacterShape &shape)
{
    const std::vector<Group> groups = groupsOf(lines);
    const int count = static_cast<int>(groups.size());
    if (count == 0)
        return {};
    // Characters per slot (slots across, as in placeGroups).
    std::vector<int> sizes(count);
    // Must use the same slot order as placeGroups, or the score would pair a column's length with
    // another column's character count.
    for (int g = 0; g < count; ++g)
        sizes[direction == Direction::Tate ? count - 1 - g : g] = groups[g].size;

    auto alongSpans = [&](const std::vector<Span> &across) {
        std::vector<Span> along;
        for (const Span &a : across) {
            // The edge farther from the centre has the shorter chord, so fitting that one keeps
            // all four corners within the circle. An edge 0.3 from the centre gives a half chord
            // of 0.4, a span of 0.1 to 0.9; at 0.5 or beyond the span has no length.
            const double edge = std::max(std::abs(a.start - 0.5), std::abs(a.end - 0.5));
            const double half = edge < 0.5 ? std::sqrt(0.25 - edge * edge) : 0.0;
            along.push_back({0.5 - half, 0.5 + half});
        }
        return along;
    };
    // The smallest character box (its area), with a little of the mean to break ties.
    auto score = [&](const std::vector<Span> &across) {
        const std::vector<Span> along = alongSpans(across);
        double smallest = 1e9, sum = 0;
        int characters = 0;
        for (int s = 0; s < count; ++s) {
            const double width = across[s].end - across[s].start;
            const double length = (along[s].end - along[s].start - gap * (sizes[s] - 1)) / sizes[s];
            if (width <= 0 || length <= 0)
                return -1.0;
            // Across is the width for columns but the height for rows; the shape limits are width
            // over height, so the cell has to be turned accordingly.
            const QRectF cell =
                direction == Direction::Tate ? QRectF(0, 0, width, length) : QRectF(0, 0, length, width);
            const QRectF box = characterBox(cell, shape);
            const double area = box.width() * box.height();
            smallest = std::min(smallest, area);
            sum += area * sizes[s];
            characters += sizes[s];
        }
        return smallest + 0.05 * sum / characters;
    };

    std::vector<Span> best;
    // Lies below the -1 of a rejected candidate, so the first one is always taken and best holds a
    // span for every slot, even if no candidate leaves room for the characters.
    double bestScore = -2;
    for (int w = 20; w <= 100; ++w) {
        // Inner weights run from 1.0 to 1.6 in steps of 0.05, and are varied only when an inner
        // slot exists.
        for (int m = 0; m <= (count >= 3 ? 12 : 0); ++m) {
            const std::vector<Span> across = acrossSpans(count, w / 100.0, 1.0 + m * 0.05, gap);
            const double value = score(across);
            // Being strict, this keeps the earlier candidate on a tie, meaning the smaller total
            // width, then the smaller inner weight.
            if (value > bestScore) {
                bestScore = value;
                best = across;
            }
        }
    }
    return placeGroups(lines, groups, direction, best, alongSpans(best), gap);
}

} // namespace koruvan::lettering
