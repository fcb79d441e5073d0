// Rendering a laid-out name: glyph outlines fitted to their cells (bent onto the disc for round
// seals), rasterised without antialiasing, widened where thinner than the cutter can keep, and
// kept clear of the frame.
#include "lettering/glyph_outlines.h"
#include "lettering/lettering_layout.h"
#include "lettering/seal_lettering.h"
#include "canvas/seal_sizes.h"
#include "lettering/stroke_mask.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace koruvan::lettering {

namespace {

// The fonts a character missing from the typeface's font is drawn from, in this order.
const char *const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/ipamj/ipamjm.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
};

struct TypefaceStyle
{
    const char *fontFile;
    CharacterShape shape; // width / height limits of a character against the font's own
    double weight;        // pixels added around every stroke on a 15 mm face (scaled to the face)
    bool reachesFrame;    // 印相: the lettering fills the face up to the frame and touches it
    bool evenStrokes;     // 篆書: drawn along the outline's centre lines with one round pen
};

const TypefaceStyle kStyles[kTypefaceCount] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc", {0.6, 0.88}, 0, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc", {0.6, 1.6}, 0, true, false},
    {"/usr/share/fonts/truetype/oradano-mincho/OradanoGSRR.ttf", {0.7, 1.45}, 1, false, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Black.ttc", {1.2, 1.8}, 0, false, false},
    {"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", {0.7, 1.45}, 1, false, false},
    {"/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu-gyosho.ttf", {0.7, 1.45}, 1, false, false},
};

constexpr int kFrameGap = 7;  // centre distance from the nearest frame pixel: a 6-pixel gap
constexpr int kInsoReach = 3; // 印相 lettering runs this far into the frame ring
constexpr int kInsoGap = 4;   // 印相 character bodies keep this clear of the frame; their ends bridge it
// The part of the em a glyph's box is never smaller than: flat, narrow or small glyphs
// (一, 三, 丨, 々) keep strokes of the typeface's weight instead of being blown up.
constexpr double kSmallestBox = 0.85;

// The region the lettering is laid out in and the pixels it may finally cover.
struct FaceGeometry
{
    int canvas = 0;
    int face = 0;
    bool square = false;
    bool reachesFrame = false;
    int weight = 0;
    double gap = 0; // pixels between neighbouring cells
    // Layout: a square of side layoutSide at layoutLeft/layoutTop (continuous canvas
    // coordinates); for round faces its inscribed disc, centre (centre, centre).
    double layoutLeft = 0, layoutTop = 0, layoutSide = 0;
    double centre = 0;
    int innerRadius = 0; // round: last face (non-frame) distance

    FaceGeometry(const LetteringRequest &request, const TypefaceStyle &style)
        : canvas(request.facePixels + 2 * YOHAKU), face(request.facePixels), square(request.square),
          reachesFrame(style.reachesFrame), weight(static_cast<int>(std::lrint(style.weight * face / 300.0)))
    {
        // Growth of the rasterised outline by the weight and the widening of thin parts (up to
        // 4 pixels where a thin end grows to the printable shape).
        const double growth = 4.5 + 1.5 * weight;
        gap = 2 * growth + std::max(6.0, face * 0.025);
        if (square) {
            // Face pixels run from 10 to face - 10 inside the frame (KAKUWAKU).
            const double clear = (reachesFrame ? kInsoGap : kFrameGap) + growth;
            const double first = 10 + clear - 1;
            const double last = face - 10 - clear + 2;
            layoutLeft = layoutTop = YOHAKU + first;
            layoutSide = last - first;
        } else {
            innerRadius = face / 2 - 10;
            centre = canvas * 0.5;
            const double radius = innerRadius - (reachesFrame ? kInsoGap : kFrameGap) - growth;
            layoutLeft = layoutTop = centre - radius;
            layoutSide = 2 * radius;
        }
    }

    // Pixels the lettering may cover: clear of the frame, or (印相) up to a little into it.
    bool allowed(int x, int y) const
    {
        if (square) {
            const int fx = x - YOHAKU, fy = y - YOHAKU;
            const int first = reachesFrame ? 10 - kInsoReach : 10 + kFrameGap - 1;
            const int last = reachesFrame ? face - 10 + kInsoReach : face - 10 - kFrameGap + 1;
            return fx >= first && fx <= last && fy >= first && fy <= last;
        }
        const double dx = x - canvas * 0.5 + 0.5, dy = y - canvas * 0.5 + 0.5;
        const double limit = reachesFrame ? innerRadius + kInsoReach : innerRadius - kFrameGap;
        return dx * dx + dy * dy <= limit * limit;
    }

    QRectF pixels(const LetteringCell &cell) const
    {
        return QRectF(layoutLeft + cell.left * layoutSide, layoutTop + cell.top * layoutSide,
                      (cell.right - cell.left) * layoutSide, (cell.bottom - cell.top) * layoutSide);
    }
};

// Scales and moves the glyph (never bends it) into its cell: as large as the character's
// shape limits allow, centred. The box is the glyph's ink, but at least kSmallestBox of the
// em each way.
QTransform fitGlyph(const QRectF &ink, const QRectF &cell, const CharacterShape &shape)
{
    const double w = std::max(ink.width(), kSmallestBox), h = std::max(ink.height(), kSmallestBox);
    const QRectF box(ink.center().x() - w / 2, ink.center().y() - h / 2, w, h);
    double sx = cell.width() / box.width();
    double sy = cell.height() / box.height();
    if (sx > sy * shape.widest)
        sx = sy * shape.widest;
    else if (sx < sy * shape.narrowest)
        sy = sx / shape.narrowest;
    QTransform t;
    t.translate(cell.center().x(), cell.center().y());
    t.scale(sx, sy);
    t.translate(-box.center().x(), -box.center().y());
    return t;
}

// 印相: stroke ends that point outward are drawn on straight to the frame. Seen from one side
// of the face, the first lettering pixel of every line across it forms a profile; an end is
// a short stretch of that profile (no wider than a stroke end) with the profile falling away
// steeply on both sides. Each end is extended along its lines up to the frame, when the frame
// is near enough. A side without such an end gets its nearest point extended instead, so
// every seal touches its frame on all four sides.
int extendEndsToFrame(StrokeMask &mask, const FaceGeometry &geometry)
{
    const int n = mask.width;
    const int widestEnd = std::max(12, static_cast<int>(geometry.face * 0.09));
    const int farthest = static_cast<int>(geometry.face * 0.3);
    constexpr int kSteep = 6; // the profile falls at least this much beside an end
    constexpr int kFlat = 3;  // and changes at most this much from line to line along it
    int contacts = 0;
    StrokeMask added(mask.width, mask.height); // every side reads the lettering as laid out
    for (int side = 0; side < 4; ++side) {
        // side 0: from the top, 1: from the bottom, 2: from the left, 3: from the right;
        // u runs along the side, v inward from it.
        auto pixel = [&](int u, int v) -> QPoint {
            switch (side) {
            case 0:
                return {u, v};
            case 1:
                return {u, n - 1 - v};
            case 2:
                return {v, u};
            default:
                return {n - 1 - v, u};
            }
        };
        std::vector<int> profile(n, -1), frame(n, -1);
        for (int u = 0; u < n; ++u) {
            for (int v = 0; v < n; ++v) {
                const QPoint p = pixel(u, v);
                if (mask.at(p.x(), p.y())) {
                    profile[u] = v;
                    break;
                }
            }
            if (profile[u] < 0)
                continue;
            int v = profile[u];
            while (v > 0 && geometry.allowed(pixel(u, v - 1).x(), pixel(u, v - 1).y()))
                --v;
            frame[u] = v; // the last pixel the lettering may cover on the way out
        }
        // Extends the lines from..to, widened about their middle to a printable stroke.
        auto extend = [&](int from, int to) {
            const int narrowest = 9;
            if (to - from + 1 < narrowest) {
                const int middle = (from + to) / 2;
                from = middle - narrowest / 2;
                to = from + narrowest - 1;
            }
            for (int u = std::max(0, from); u <= std::min(n - 1, to); ++u)
                if (profile[u] >= 0)
                    for (int v = std::max(0, frame[u]); v < profile[u]; ++v) {
                        const QPoint p = pixel(u, v);
                        added.at(p.x(), p.y()) = 1;
                    }
        };
        auto reachable = [&](int from, int to) {
            for (int u = from; u <= to; ++u)
                if (profile[u] < 0 || profile[u] - frame[u] > farthest)
                    return false;
            return true;
        };
        int found = 0;
        int nearest = -1, nearestFrom = 0, nearestTo = 0;
        for (int u = 0; u < n;) {
            if (profile[u] < 0) {
                ++u;
                continue;
            }
            int end = u;
            while (end + 1 < n && profile[end + 1] >= 0 && std::abs(profile[end + 1] - profile[end]) <= kFlat)
                ++end;
            for (int k = u; k <= end; ++k)
                if (nearest < 0 || profile[k] - frame[k] < profile[nearest] - frame[nearest]) {
                    nearest = k;
                    nearestFrom = u;
                    nearestTo = end;
                }
            const bool steepBefore = u == 0 || profile[u - 1] < 0 || profile[u - 1] - profile[u] >= kSteep;
            const bool steepAfter = end + 1 >= n || profile[end + 1] < 0 || profile[end + 1] - profile[end] >= kSteep;
            const int width = end - u + 1;
            if (steepBefore && steepAfter && width <= widestEnd && width >= 3 && reachable(u, end)) {
                extend(u, end);
                ++found;
            }
            u = end + 1;
        }
        if (found == 0 && nearest >= 0) {
            // A stripe of a stroke's width inside the stretch of profile the nearest point is on.
            const int width = std::max(9, static_cast<int>(geometry.face * 0.04));
            int from = std::max(nearestFrom, nearest - width / 2);
            const int to = std::min(nearestTo, from + width - 1);
            from = std::max(nearestFrom, to - width + 1);
            extend(from, to);
            found = 1;
        }
        contacts += found;
    }
    mask = unite(mask, added);
    return contacts;
}

QString fontFileFor(const LetteringRequest &request)
{
    const QString &chosen = request.fontFiles[static_cast<int>(request.typeface)];
    return chosen.isEmpty() ? defaultFontFile(request.typeface) : chosen;
}

} // namespace

namespace {

// Variant forms used in names and their everyday forms. Some fonts list both in their
// character map but draw them alike (Oradano draws 沢 as 澤), or draw nothing: such a font
// has neither of the pair.
const std::pair<char32_t, char32_t> kNameVariants[] = {
    {U'\U00009AD9', U'高'},
    {U'\U0000FA11', U'崎'},
    {U'\U00020BB7', U'吉'},
    {U'邊', U'辺'},
    {U'邉', U'辺'},
    {U'邊', U'邉'},
    {U'齋', U'斎'},
    {U'齊', U'斉'},
    {U'齋', U'齊'},
    {U'德', U'徳'},
    {U'濵', U'浜'},
    {U'濵', U'濱'},
    {U'\U0000F9DC', U'\U00009686'},
    {U'嶋', U'島'},
    {U'嶌', U'島'},
    {U'澤', U'沢'},
    {U'櫻', U'桜'},
    {U'冨', U'富'},
    {U'廣', U'広'},
    {U'國', U'国'},
    {U'惠', U'恵'},
    {U'曻', U'昇'},
    {U'\U0000FA10', U'\U0000585A'},
    {U'槇', U'槙'},
    {U'\U0000FA4F', U'\U00007950'},
    {U'禮', U'礼'},
    {U'邨', U'村'},
    {U'舘', U'館'},
    {U'檜', U'桧'},
    {U'彌', U'弥'},
    {U'榮', U'栄'},
    {U'眞', U'真'},
    {U'藏', U'蔵'},
    {U'\U0000FA12', U'晴'},
    {U'\U0000FA19', U'神'},
    {U'\U0000FA1B', U'福'},
    {U'龍', U'竜'},
    {U'靜', U'静'},
    {U'黑', U'黒'},
};

// The glyph on a 64 x 64 grid, for telling two drawings apart.
QImage glyphSample(const QString &file, char32_t character)
{
    QImage sample(64, 64, QImage::Format_Grayscale8);
    sample.fill(0);
    QPainter painter(&sample);
    QTransform t;
    t.translate(0, 56);
    t.scale(64, 64);
    painter.fillPath(t.map(glyphOutline(file, character)), Qt::white);
    return sample;
}

bool sameDrawing(const QString &file, char32_t a, char32_t b)
{
    if (glyphIndex(file, a) == glyphIndex(file, b))
        return true;
    const QImage first = glyphSample(file, a), second = glyphSample(file, b);
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differ += (first.constScanLine(y)[x] > 127) != (second.constScanLine(y)[x] > 127);
    return differ < 64 * 64 / 100;
}

// Characters a font draws as another one with a glyph of its own, too alike for the check
// above to tell (the difference is as small as a genuine variant's dot).
const std::pair<const char *, char32_t> kMisdrawn[] = {
    {"OradanoGSRR.ttf", U'沢'}, // drawn as 澤
};

bool fontDrawsCharacter(const QString &file, char32_t character)
{
    for (const auto &[name, misdrawn] : kMisdrawn)
        if (misdrawn == character && file.endsWith(QLatin1Char('/') + QLatin1String(name)))
            return false;
    if (!fontHasGlyph(file, character) || glyphOutline(file, character).isEmpty())
        return false;
    for (const auto &[variant, everyday] : kNameVariants)
        if ((variant == character || everyday == character) && sameDrawing(file, variant, everyday))
            return false;
    return true;
}

} // namespace

QString fontFileForCharacter(const LetteringRequest &request, char32_t character)
{
    QStringList chain{fontFileFor(request), defaultFontFile(request.typeface)};
    for (const char *file : kFallbackFonts)
        chain << QString::fromLatin1(file);
    for (const QString &file : chain)
        if (fontDrawsCharacter(file, character))
            return file;
    return {};
}

QString defaultFontFile(Typeface typeface) { return QString::fromLatin1(kStyles[static_cast<int>(typeface)].fontFile); }

QString checkFontFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no such font file: %1").arg(path);
    return openFontFile(QFileInfo(path).absoluteFilePath());
}

namespace {

// A character as placed: its outline in canvas pixels and the cell it was fitted into.
struct PlacedCharacter
{
    char32_t character;
    QRectF cell;
    QPainterPath outline;
};

struct Rendered
{
    LetteringResult result;
    std::vector<PlacedCharacter> placed;
    StrokeMask mask; // the final lettering
};

Rendered renderLettering(const LetteringRequest &request);

} // namespace

LetteringResult renderSealLettering(const LetteringRequest &request) { return renderLettering(request).result; }

namespace {

Rendered renderLettering(const LetteringRequest &request)
{
    Rendered rendered;
    LetteringResult &result = rendered.result;
    if (request.facePixels < kMinFacePixels || request.facePixels > kMaxFacePixels) {
        result.error = QStringLiteral("seal face of %1 pixels is out of range").arg(request.facePixels);
        return rendered;
    }
    const TypefaceStyle &style = kStyles[static_cast<int>(request.typeface)];
    const QString fontFile = fontFileFor(request);
    if (const QString why = openFontFile(fontFile); !why.isEmpty()) {
        result.error = why;
        return rendered;
    }

    const auto lines = letteringLines(request.surname, request.givenName);
    for (const std::u32string &line : lines)
        for (char32_t character : line)
            if (fontFileForCharacter(request, character).isEmpty()) {
                result.error = QStringLiteral("no installed font has the character %1 (U+%2)")
                                   .arg(QString::fromUcs4(&character, 1))
                                   .arg(QString::number(static_cast<uint>(character), 16)
                                            .toUpper()
                                            .rightJustified(4, QLatin1Char('0')));
                return rendered;
            }

    const FaceGeometry geometry(request, style);
    QImage raster(geometry.canvas, geometry.canvas, QImage::Format_RGB32);
    raster.fill(Qt::black);
    if (lines.empty()) {
        result.image = raster;
        rendered.mask = StrokeMask(geometry.canvas, geometry.canvas);
        return rendered;
    }

    std::vector<double> cellSides;
    {
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 255, 0));
        const double gap = geometry.gap / geometry.layoutSide;
        const auto cells = geometry.square ? layOutCells(lines, request.direction, gap)
                                           : layOutCellsInDisc(lines, request.direction, gap, style.shape);
        for (const LetteringCell &cell : cells) {
            const QPainterPath outline = glyphOutline(fontFileForCharacter(request, cell.character), cell.character);
            const QRectF ink = outline.boundingRect();
            if (outline.isEmpty() || ink.isEmpty())
                continue;
            const QRectF target = geometry.pixels(cell);
            if (target.width() < 1 || target.height() < 1)
                continue; // a name far too long for the face: no room left for this character
            const QPainterPath placed = fitGlyph(ink, target, style.shape).map(outline);
            cellSides.push_back(std::min(target.width(), target.height()));
            painter.drawPath(placed);
            rendered.placed.push_back({cell.character, target, placed});
        }
    }

    StrokeMask mask = StrokeMask::fromImage(raster);
    if (style.evenStrokes && !cellSides.empty()) {
        // One round pen along the centre lines: about an eighth of the typical character, never
        // thinner than what prints 6 pixels wide.
        std::nth_element(cellSides.begin(), cellSides.begin() + cellSides.size() / 2, cellSides.end());
        const int pen = std::max(9, static_cast<int>(cellSides[cellSides.size() / 2] * 0.12)) | 1;
        mask = dilate(centreLines(mask), discElement(pen));
    }
    for (int i = 0; i < geometry.weight; ++i)
        mask = dilateSquare3(mask);
    if (geometry.reachesFrame)
        extendEndsToFrame(mask, geometry);
    // Thin parts (hairlines, brush tails) are widened until they print 5 pixels wide in the
    // impression, which takes 3 pixels off every stroke.
    mask = joinBrokenPrint(thickenThinPrint(widenThinParts(mask, printableElement())));
    for (int y = 0; y < geometry.canvas; ++y)
        for (int x = 0; x < geometry.canvas; ++x)
            if (!geometry.allowed(x, y))
                mask.at(x, y) = 0;
    // Whatever the frame's margin cut too thin to print is dropped here, never left as a
    // sliver the impression loses.
    mask = intersection(mask, dilateSquare3(open(mask, printableElement())));

    QImage image(geometry.canvas, geometry.canvas, QImage::Format_RGB32);
    for (int y = 0; y < geometry.canvas; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < geometry.canvas; ++x)
            line[x] = mask.at(x, y) ? qRgb(0, 255, 0) : qRgb(0, 0, 0);
    }
    result.image = image;
    rendered.mask = std::move(mask);
    return rendered;
}

} // namespace

namespace {

// The enclosed spaces of a mask: background regions (4-connected, the lettering being
// 8-connected) that do not reach the mask's edge, each of at least minArea pixels, as lists of
// their pixels (index y * width + x).
std::vector<std::vector<int>> enclosedSpaces(const StrokeMask &mask, int minArea)
{
    const int w = mask.width, h = mask.height;
    std::vector<std::vector<int>> spaces;
    if (w <= 2 || h <= 2)
        return spaces;
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::vector<int> region;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start] || mask.pixels[start])
            continue;
        seen[start] = 1;
        region.assign(1, start);
        bool open = false;
        for (size_t next = 0; next < region.size(); ++next) {
            const int at = region[next];
            const int x = at % w, y = at / w;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                open = true;
            const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto &n : neighbours) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const int i = n[1] * w + n[0];
                if (!seen[i] && !mask.pixels[i]) {
                    seen[i] = 1;
                    region.push_back(i);
                }
            }
        }
        if (!open && static_cast<int>(region.size()) >= minArea)
            spaces.push_back(region);
    }
    return spaces;
}

// A counter counts as open in the impression while at least this part of it prints no ink.
constexpr double kOpenPart = 0.3;

// The counters the font draws in a placed character (its outline drawn four times finer than
// the design, so that only the shape decides) and how many of them stay open in the printed
// lettering.
CharacterCounters countCounters(const PlacedCharacter &placed, const StrokeMask &printed)
{
    constexpr int fine = 4;
    const QRect canvas(0, 0, printed.width, printed.height);
    const QRect box = placed.outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2) & canvas;
    CharacterCounters counts;
    counts.character = placed.character;
    if (box.width() <= 2 || box.height() <= 2)
        return counts;
    QImage picture(box.width() * fine, box.height() * fine, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QTransform t;
        t.scale(fine, fine);
        t.translate(-box.left(), -box.top());
        painter.fillPath(t.map(placed.outline), QColor(0, 255, 0));
    }
    const StrokeMask outline = StrokeMask::fromImage(picture);
    // A space smaller than this part of the character is a seam of the outline, not a counter
    // a reader sees.
    const int smallest = std::max(fine * fine * 4, static_cast<int>(outline.width * outline.height * 0.003));
    for (const std::vector<int> &space : enclosedSpaces(outline, smallest)) {
        ++counts.inFont;
        long open = 0;
        for (const int at : space) {
            const int x = box.left() + (at % outline.width) / fine, y = box.top() + (at / outline.width) / fine;
            open += !printed.at(x, y);
        }
        if (open >= kOpenPart * static_cast<double>(space.size()))
            ++counts.printed;
    }
    return counts;
}

} // namespace

std::vector<CharacterCounters> letteringCounters(const LetteringRequest &request)
{
    const Rendered rendered = renderLettering(request);
    std::vector<CharacterCounters> counts;
    if (!rendered.result.ok())
        return counts;
    // The impression as the preview prints it: a pixel prints where the print stamp is ink.
    const StrokeMask printed = erode(rendered.mask, printStamp());
    for (const PlacedCharacter &placed : rendered.placed)
        counts.push_back(countCounters(placed, printed));
    return counts;
}

std::optional<char32_t> closedUpCharacter(const LetteringRequest &request)
{
    for (const CharacterCounters &c : letteringCounters(request))
        if (c.printed * 2 < c.inFont)
            return c.character;
    return std::nullopt;
}

} // namespace koruvan::lettering
