#pragma once
// A binary pixel mask and the few morphological operations that keep lettering cuttable.
// The structuring element is the disc of diameter 5 (a 5 x 5 square without its corners):
// a mask is "at least 5 pixels wide" when every pixel lies in, or touches, such a disc inside
// the mask.

#include <QImage>

#include <cstdint>
#include <vector>

namespace koruvan::lettering {

struct StrokeMask
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // 0 or 1, row by row

    StrokeMask() = default;
    StrokeMask(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint8_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const;
    long count() const;

    // Pixels whose given channel is 128 or more.
    static StrokeMask fromImage(const QImage &image, int channelShift = 8);
};

// A structuring element as rows of pixel runs: offset dy, columns x0..x1 (relative to the
// pixel it is anchored at).
struct ElementRow
{
    int dy, x0, x1;
};
using Element = std::vector<ElementRow>;

// The disc of diameter 5 (a 5 x 5 square without its corners).
const Element &disc5();
// The disc of the given odd diameter.
Element discElement(int diameter);
// The smallest shape that prints as a disc of diameter 5 in the impression preview: the
// preview keeps a pixel when its 15-cell stamp (columns -1..2, rows -1..2 without (2, 2)) is
// ink, so a design stroke keeps 5 pixels in print where this shape fits inside it.
const Element &printableElement();

// The preview's stamp: a pixel prints when columns -1..2 and rows -1..2 around it, without
// (2, 2), are all ink.
const Element &printStamp();

// mask eroded / dilated by any element.
StrokeMask erode(const StrokeMask &mask, const Element &element);
StrokeMask dilate(const StrokeMask &mask, const Element &element);
StrokeMask open(const StrokeMask &mask, const Element &element);

StrokeMask erodeDisc5(const StrokeMask &mask);
StrokeMask dilateDisc5(const StrokeMask &mask);
StrokeMask dilateSquare3(const StrokeMask &mask);
StrokeMask openDisc5(const StrokeMask &mask);

// The mask with every part narrower than the disc grown to it: afterwards every pixel lies
// in, or next to, a disc inside the mask (the one pixel of slack keeps square stroke corners
// and brush tips as they are). Wide parts are not touched; a tiny thin nub on a wide part
// is taken off instead of grown.
StrokeMask widenThinParts(const StrokeMask &mask);
// The same with any element: every pixel afterwards lies in, or next to, a copy of element
// inside the mask.
StrokeMask widenThinParts(const StrokeMask &mask, const Element &element);

// Grows the design wherever its impression (the mask eroded by the print stamp) would hold a
// part narrower than the disc of diameter 5: such a part is given the printable shape in the
// design, so it prints whole. Tiny holes in dense lettering are what usually leave these.
StrokeMask thickenThinPrint(const StrokeMask &mask);

// Where one connected piece of the design would print as several (two strokes that meet at a
// corner or by a sliver), the shortest way through the design between the printed parts is
// given the printable shape, so the piece prints as one.
StrokeMask joinBrokenPrint(const StrokeMask &mask);

// The centre lines of the mask, one pixel wide (thinning that keeps every piece connected).
StrokeMask centreLines(const StrokeMask &mask);

// Pixels of a in which b is set too, and the union.
StrokeMask intersection(const StrokeMask &a, const StrokeMask &b);
StrokeMask unite(const StrokeMask &a, const StrokeMask &b);

// Connected pieces (8-neighbourhood): a label per pixel (0 = background), and the count.
int labelPieces(const StrokeMask &mask, std::vector<int> &labels);

} // namespace koruvan::lettering
