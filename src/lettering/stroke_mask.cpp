#include "stroke_mask.h"

#include <algorithm>

namespace koruvan::lettering {

namespace {

// Minimum (erode) or maximum (dilate) over a (2rx+1) x (2ry+1) rectangle; outside the mask
// counts as background.
StrokeMask rectangleFilter(const StrokeMask &in, int rx, int ry, bool erode)
{
    const int w = in.width, h = in.height;
    StrokeMask across(w, h), out(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t *src = in.pixels.data() + static_cast<size_t>(y) * w;
        uint8_t *dst = across.pixels.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            uint8_t v = erode ? 1 : 0;
            for (int dx = -rx; dx <= rx; ++dx) {
                const int xx = x + dx;
                const uint8_t s = (xx >= 0 && xx < w) ? src[xx] : 0;
                v = erode ? (v & s) : (v | s);
            }
            dst[x] = v;
        }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *dst = out.pixels.data() + static_cast<size_t>(y) * w;
        std::fill(dst, dst + w, erode ? 1 : 0);
        for (int dy = -ry; dy <= ry; ++dy) {
            const int yy = y + dy;
            if (yy < 0 || yy >= h) {
                if (erode)
                    std::fill(dst, dst + w, 0);
                continue;
            }
            const uint8_t *src = across.pixels.data() + static_cast<size_t>(yy) * w;
            for (int x = 0; x < w; ++x)
                dst[x] = erode ? (dst[x] & src[x]) : (dst[x] | src[x]);
        }
    }
    return out;
}

StrokeMask combine(const StrokeMask &a, const StrokeMask &b, bool both)
{
    StrokeMask out(a.width, a.height);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = both ? (a.pixels[i] & b.pixels[i]) : (a.pixels[i] | b.pixels[i]);
    return out;
}

} // namespace

bool StrokeMask::empty() const
{
    return std::none_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; });
}

long StrokeMask::count() const { return std::count(pixels.begin(), pixels.end(), 1); }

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

// The disc is the union of a 5 x 3 and a 3 x 5 rectangle.
StrokeMask erodeDisc5(const StrokeMask &mask)
{
    return combine(rectangleFilter(mask, 2, 1, true), rectangleFilter(mask, 1, 2, true), true);
}

StrokeMask dilateDisc5(const StrokeMask &mask)
{
    return combine(rectangleFilter(mask, 2, 1, false), rectangleFilter(mask, 1, 2, false), false);
}

StrokeMask dilateSquare3(const StrokeMask &mask) { return rectangleFilter(mask, 1, 1, false); }

StrokeMask openDisc5(const StrokeMask &mask) { return dilateDisc5(erodeDisc5(mask)); }

StrokeMask widenThinParts(const StrokeMask &mask)
{
    const StrokeMask near = dilateSquare3(openDisc5(mask));
    StrokeMask thin(mask.width, mask.height);
    bool any = false;
    for (size_t i = 0; i < thin.pixels.size(); ++i) {
        thin.pixels[i] = mask.pixels[i] & !near.pixels[i];
        any = any || thin.pixels[i];
    }
    if (!any)
        return mask;
    return combine(mask, dilateDisc5(thin), false);
}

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
