/*
 * Implements binary morphology on lettering masks and, on top of it, the repairs that keep strokes
 * wide and connected in print. Erosion and dilation work on elements stored as one pixel run per
 * row, and opening combines the two. The repairs erode or open the mask to find what is too thin
 * or falls apart, then unite the design with a dilation of just those pixels. Piece labelling
 * supports both the nub removal and the bridging. Masks combined with each other must have the
 * same size, and pixels must be 0 or 1, because they are added and combined bitwise.
 */
#include "lettering/stroke_mask.h"

#include <algorithm>

namespace koruvan::lettering {

namespace {

Element rectangle(int rx, int ry)
{
    Element element;
    for (int dy = -ry; dy <= ry; ++dy)
        element.push_back({dy, -rx, rx});
    return element;
}

// Keeps only the leftmost and rightmost offset of each row, so duplicates collapse but a gap
// inside a row would be filled. Callers must pass shapes whose rows are unbroken.
Element fromOffsets(const std::vector<std::pair<int, int>> &offsets)
{
    Element element;
    int top = 0, bottom = 0;
    for (auto [dx, dy] : offsets) {
        top = std::min(top, dy);
        bottom = std::max(bottom, dy);
    }
    for (int dy = top; dy <= bottom; ++dy) {
        int x0 = 1 << 20, x1 = -(1 << 20);
        for (auto [dx, y] : offsets)
            if (y == dy) {
                x0 = std::min(x0, dx);
                x1 = std::max(x1, dx);
            }
        // A row without offsets still has x0 above x1 and is left out.
        if (x0 <= x1)
            element.push_back({dy, x0, x1});
    }
    return element;
}

long elementArea(const Element &element)
{
    long area = 0;
    for (const ElementRow &row : element)
        area += row.x1 - row.x0 + 1;
    return area;
}

} // namespace

const Element &disc5()
{
    static const Element element = discElement(5);
    return element;
}

Element discElement(int diameter)
{
    // For diameter 5, r is 2 and the limit 6: (2, 1) gives 5 and is in, (2, 2) gives 8 and is out,
    // leaving rows of 3, 5, 5, 5 and 3 pixels, 21 in all. An even diameter would give the same
    // disc as the next odd one.
    const int r = diameter / 2;
    // r^2 + r: for diameter 5 the 5 x 5 square without its corners.
    const int limit = r * r + r;
    std::vector<std::pair<int, int>> offsets;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= limit)
                offsets.emplace_back(dx, dy);
    return fromOffsets(offsets);
}

const Element &printStamp()
{
    static const Element element = {{-1, -1, 2}, {0, -1, 2}, {1, -1, 2}, {2, -1, 1}};
    return element;
}

const Element &printableElement()
{
    // Sums each disc pixel with each stamp cell, which yields the union of the stamps needed to
    // print the whole disc. The result spans columns -3..4 and rows -3..4 with 58 pixels; it is
    // off centre because the stamp is.
    static const Element element = [] {
        std::vector<std::pair<int, int>> offsets;
        for (const ElementRow &row : disc5())
            for (int dx = row.x0; dx <= row.x1; ++dx)
                for (const ElementRow &stamp : printStamp())
                    for (int i = stamp.x0; i <= stamp.x1; ++i)
                        offsets.emplace_back(dx + i, row.dy + stamp.dy);
        return fromOffsets(offsets);
    }();
    return element;
}

StrokeMask thickenThinPrint(const StrokeMask &mask)
{
    StrokeMask result = mask;
    // The second round examines the print of the design as already thickened, since added ink can
    // change what prints nearby. Ink is only ever added, and the loop stops early once no thin
    // print is left.
    for (int round = 0; round < 2; ++round) {
        const StrokeMask print = erode(result, printStamp());
        const StrokeMask near = dilateSquare3(open(print, disc5()));
        StrokeMask thin(mask.width, mask.height);
        bool any = false;
        for (size_t i = 0; i < thin.pixels.size(); ++i) {
            thin.pixels[i] = print.pixels[i] & !near.pixels[i];
            any = any || thin.pixels[i];
        }
        if (!any)
            break;
        // The thin pixels are positions in the print, and placing the printable shape at each one
        // makes a full disc print around that position.
        result = unite(result, dilate(thin, printableElement()));
    }
    return result;
}

StrokeMask erode(const StrokeMask &in, const Element &element)
{
    const int w = in.width, h = in.height;
    // run[x]: how many set pixels end at x in its row.
    std::vector<int> run(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = in.pixels.data() + static_cast<size_t>(y) * w;
        int *r = run.data() + static_cast<size_t>(y) * w;
        int count = 0;
        for (int x = 0; x < w; ++x)
            r[x] = count = src[x] ? count + 1 : 0;
    }
    StrokeMask out(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t *dst = out.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            bool all = true;
            for (const ElementRow &row : element) {
                const int yy = y + row.dy, last = x + row.x1, first = x + row.x0;
                if (yy < 0 || yy >= h || first < 0 || last >= w ||
                    run[static_cast<size_t>(yy) * w + last] < row.x1 - row.x0 + 1) {
                    all = false;
                    break;
                }
            }
            dst[x] = all;
        }
    }
    return out;
}

// Places the element at every set pixel. Each output pixel therefore looks backwards, at row y -
// dy and columns x - x1 to x - x0; the mirrored signs matter for lopsided elements such as the
// print stamp, and they are what keeps an opening inside its mask.
StrokeMask dilate(const StrokeMask &in, const Element &element)
{
    const int w = in.width, h = in.height;
    // prefix[x]: set pixels before x in its row.
    std::vector<int> prefix(static_cast<size_t>(w + 1) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = in.pixels.data() + static_cast<size_t>(y) * w;
        int *p = prefix.data() + static_cast<size_t>(y) * (w + 1);
        p[0] = 0;
        for (int x = 0; x < w; ++x)
            p[x + 1] = p[x] + src[x];
    }
    StrokeMask out(w, h);
    for (int y = 0; y < h; ++y) {
        uint8_t *dst = out.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            bool any = false;
            for (const ElementRow &row : element) {
                const int yy = y - row.dy;
                if (yy < 0 || yy >= h)
                    continue;
                // Clipping to the row keeps the prefix lookups in range; a run that lies wholly
                // outside leaves first above last and is skipped.
                const int first = std::max(0, x - row.x1), last = std::min(w - 1, x - row.x0);
                if (first > last)
                    continue;
                const int *p = prefix.data() + static_cast<size_t>(yy) * (w + 1);
                if (p[last + 1] - p[first] > 0) {
                    any = true;
                    break;
                }
            }
            dst[x] = any;
        }
    }
    return out;
}

StrokeMask open(const StrokeMask &mask, const Element &element) { return dilate(erode(mask, element), element); }

StrokeMask intersection(const StrokeMask &a, const StrokeMask &b)
{
    StrokeMask out(a.width, a.height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = a.pixels[i] & b.pixels[i];
    return out;
}

StrokeMask unite(const StrokeMask &a, const StrokeMask &b)
{
    StrokeMask out(a.width, a.height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = a.pixels[i] | b.pixels[i];
    return out;
}

bool StrokeMask::empty() const
{
    return std::none_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; });
}

long StrokeMask::count() const { return std::count(pixels.begin(), pixels.end(), 1); }

// The conversion guarantees 32-bit pixels, which the cast of the scan line relies on. Shift 8
// selects green, 16 red and 0 blue.
StrokeMask StrokeMask::fromImage(const QImage &image, int channelShift)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    StrokeMask mask(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            mask.at(x, y) = ((line[x] >> channelShift) & 0xff) >= 128;
    }
    return mask;
}

StrokeMask erodeDisc5(const StrokeMask &mask) { return erode(mask, disc5()); }
StrokeMask dilateDisc5(const StrokeMask &mask) { return dilate(mask, disc5()); }
StrokeMask dilateSquare3(const StrokeMask &mask)
{
    static const Element square = rectangle(1, 1);
    return dilate(mask, square);
}
StrokeMask openDisc5(const StrokeMask &mask) { return open(mask, disc5()); }

StrokeMask widenThinParts(const StrokeMask &mask) { return widenThinParts(mask, disc5()); }

StrokeMask widenThinParts(const StrokeMask &mask, const Element &element)
{
    // The opening keeps what the element fits into, and the extra pixel around it stops square
    // corners and brush tips from counting as thin.
    const StrokeMask near = dilateSquare3(open(mask, element));
    StrokeMask thin(mask.width, mask.height);
    bool any = false;
    for (size_t i = 0; i < thin.pixels.size(); ++i) {
        thin.pixels[i] = mask.pixels[i] & !near.pixels[i];
        any = any || thin.pixels[i];
    }
    if (!any)
        return mask;

    // A small thin piece that hangs on a wide stroke is a nub of the outline (the foot of a
    // Gothic 口): it is dropped, not blown up into a knob. Every other thin piece is widened.
    std::vector<int> labels;
    const int pieces = labelPieces(thin, labels);
    std::vector<int> area(pieces + 1, 0);
    std::vector<uint8_t> attached(pieces + 1, 0);
    const int w = mask.width, h = mask.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int piece = labels[static_cast<size_t>(y) * w + x];
            if (!piece)
                continue;
            ++area[piece];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    // A neighbour that is in the mask and near belongs to a wide part, so the
                    // piece hangs on a stroke. A detached piece never gets this mark and is
                    // widened however small it is.
                    if (xx >= 0 && yy >= 0 && xx < w && yy < h && mask.at(xx, yy) && near.at(xx, yy))
                        attached[piece] = 1;
                }
        }
    // A nub is small against the element: 12 pixels for the 5-pixel disc.
    const long nubArea = elementArea(element) * 12 / 21;
    StrokeMask kept = mask;
    for (size_t i = 0; i < thin.pixels.size(); ++i) {
        const int piece = labels[i];
        if (piece && attached[piece] && area[piece] <= nubArea) {
            thin.pixels[i] = 0;
            // The nub must leave both masks: cleared only in thin, it would stay in the design,
            // and cleared only in kept, it would be grown back.
            kept.pixels[i] = 0;
        }
    }
    return unite(kept, dilate(thin, element));
}

StrokeMask joinBrokenPrint(const StrokeMask &mask)
{
    const int w = mask.width, h = mask.height;
    const StrokeMask print = erode(mask, printStamp());
    std::vector<int> parts;
    const int count = labelPieces(print, parts);
    if (count < 2)
        return mask;
    // Grow every printed part through the design at once; where two parts meet, the paths
    // back to each of them are the bridge.
    std::vector<int> owner(parts), parent(static_cast<size_t>(w) * h, -1), queue;
    std::vector<int> joined(count + 1);
    for (int i = 0; i <= count; ++i)
        joined[i] = i;
    // Finds the representative of a group of already joined parts, shortening the chain on the
    // way.
    auto root = [&](int a) {
        while (joined[a] != a)
            a = joined[a] = joined[joined[a]];
        return a;
    };
    for (int i = 0; i < w * h; ++i)
        if (owner[i])
            queue.push_back(i);
    StrokeMask bridge(w, h);
    bool any = false;
    auto trace = [&](int p) {
        for (; p >= 0; p = parent[p])
            bridge.pixels[p] = 1;
    };
    // Breadth-first search keeps all fronts at the same distance from their parts, so they meet
    // along short paths. Growth stays inside the mask, so parts of separate design pieces never
    // meet, and each pixel is queued at most once.
    for (size_t head = 0; head < queue.size(); ++head) {
        const int p = queue[head];
        const int px = p % w, py = p / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = px + dx, y = py + dy;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const int q = y * w + x;
                if (!mask.pixels[q])
                    continue;
                if (!owner[q]) {
                    owner[q] = owner[p];
                    parent[q] = p;
                    queue.push_back(q);
                } else if (root(owner[q]) != root(owner[p])) {
                    // Merging the groups ensures that later contacts between them add no second
                    // bridge; n printed parts get at most n - 1.
                    joined[root(owner[q])] = root(owner[p]);
                    trace(p);
                    trace(q);
                    any = true;
                }
            }
    }
    return any ? unite(mask, dilate(bridge, printableElement())) : mask;
}

StrokeMask centreLines(const StrokeMask &mask)
{
    // Two-pass thinning: each pass peels boundary pixels whose removal keeps the piece
    // connected and its ends in place, first from the south-east, then from the north-west.
    StrokeMask lines = mask;
    const int w = mask.width, h = mask.height;
    std::vector<int> peel;
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            peel.clear();
            // The outermost rows and columns are skipped so that all eight neighbours exist; set
            // pixels there are never peeled.
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x) {
                    if (!lines.at(x, y))
                        continue;
                    // Neighbours clockwise from north.
                    const int n[8] = {lines.at(x, y - 1),     lines.at(x + 1, y - 1), lines.at(x + 1, y),
                                      lines.at(x + 1, y + 1), lines.at(x, y + 1),     lines.at(x - 1, y + 1),
                                      lines.at(x - 1, y),     lines.at(x - 1, y - 1)};
                    int set = 0, rises = 0;
                    for (int i = 0; i < 8; ++i) {
                        set += n[i];
                        rises += !n[i] && n[(i + 1) % 8];
                    }
                    // Fewer than two neighbours means a line end or a lone pixel, more than six
                    // means the inside of a stroke. More than one rise around the ring means the
                    // pixel links separate neighbours: with only east and west set there are two
                    // rises, and it stays.
                    if (set < 2 || set > 6 || rises != 1)
                        continue;
                    // The passes peel opposite sides so that a line two pixels thick does not
                    // vanish at once. On a horizontal one, the first pass removes the lower row,
                    // whose south is clear, and keeps the upper row, whose east, south and west
                    // are set.
                    const bool keep = pass == 0 ? (n[0] && n[2] && n[4]) || (n[2] && n[4] && n[6])
                                                : (n[0] && n[2] && n[6]) || (n[0] && n[4] && n[6]);
                    if (!keep)
                        peel.push_back(y * w + x);
                }
            // Removal waits until the pass has tested every pixel, so that all tests see the same
            // state and the result does not depend on scan order.
            for (int p : peel)
                lines.pixels[p] = 0;
            changed = changed || !peel.empty();
        }
    }
    return lines;
}

// Flood fill from each unlabelled pixel in scan order, giving labels 1 to count. An explicit stack
// avoids deep recursion on large pieces, and labelling a pixel when it is pushed keeps it from
// being pushed twice.
int labelPieces(const StrokeMask &mask, std::vector<int> &labels)
{
    const int w = mask.width, h = mask.height;
    labels.assign(mask.pixels.size(), 0);
    int count = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!mask.pixels[start] || labels[start])
            continue;
        labels[start] = ++count;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % w, py = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = px + dx, y = py + dy;
                    if (x < 0 || y < 0 || x >= w || y >= h)
                        continue;
                    const int q = y * w + x;
                    if (mask.pixels[q] && !labels[q]) {
                        labels[q] = count;
                        stack.push_back(q);
                    }
                }
        }
    }
    return count;
}

} // namespace koruvan::lettering
