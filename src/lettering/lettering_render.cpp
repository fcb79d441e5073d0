// Rendering a laid-out name: glyph outlines fitted to their cells (bent onto the disc for round
// seals), rasterised without antialiasing, widened where thinner than the cutter can keep, and
// kept clear of the frame.
#include "glyph_outlines.h"
#include "lettering_layout.h"
#include "seal_lettering.h"
#include "seal_sizes.h"
#include "stroke_mask.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace koruvan::lettering {

namespace {

const QString kNotoSansBold = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");

struct TypefaceStyle
{
    const char *fontFile;
    CharacterShape shape; // width / height limits of a character against the font's own
    double weight;        // pixels added around every stroke on a 15 mm face (scaled to the face)
    bool reachesFrame;    // 印相: the lettering fills the face up to the frame and touches it
};

const TypefaceStyle kStyles[kTypefaceCount] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", {0.6, 0.92}, 0, false},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", {0.6, 1.6}, 0, true},
    {"/usr/share/fonts/truetype/oradano-mincho/OradanoGSRR.ttf", {0.7, 1.45}, 1, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", {1.1, 1.7}, 0, false},
    {"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", {0.7, 1.45}, 1, false},
    {"/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu-gyosho.ttf", {0.7, 1.45}, 1, false},
};

constexpr int kFrameGap = 7;  // centre distance from the nearest frame pixel: a 6-pixel gap
constexpr int kInsoReach = 3; // 印相 lettering runs this far into the frame ring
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
        // Growth of the rasterised outline by the weight and the widening of thin parts.
        const double growth = 2.3 + 1.5 * weight;
        gap = 2 * growth + std::max(6.0, face * 0.025);
        if (square) {
            // Face pixels run from 10 to face - 10 inside the frame (KAKUWAKU).
            const double first = reachesFrame ? 10 - kInsoReach : 10 + kFrameGap - 1 + growth;
            const double last = reachesFrame ? face - 10 + kInsoReach + 1 : face - 10 - kFrameGap + 2 - growth;
            layoutLeft = layoutTop = YOHAKU + first;
            layoutSide = last - first;
        } else {
            innerRadius = face / 2 - 10;
            centre = canvas * 0.5;
            const double radius = reachesFrame ? innerRadius + kInsoReach - 1 : innerRadius - kFrameGap - growth;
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

QString fontFileFor(const LetteringRequest &request)
{
    const QString &chosen = request.fontFiles[static_cast<int>(request.typeface)];
    return chosen.isEmpty() ? defaultFontFile(request.typeface) : chosen;
}

} // namespace

QString defaultFontFile(Typeface typeface)
{
    return QString::fromLatin1(kStyles[static_cast<int>(typeface)].fontFile);
}

QString checkFontFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no such font file: %1").arg(path);
    return openFontFile(QFileInfo(path).absoluteFilePath());
}

LetteringResult renderSealLettering(const LetteringRequest &request)
{
    if (request.facePixels < kMinFacePixels || request.facePixels > kMaxFacePixels)
        return {{}, QStringLiteral("seal face of %1 pixels is out of range").arg(request.facePixels)};
    const TypefaceStyle &style = kStyles[static_cast<int>(request.typeface)];
    const QString fontFile = fontFileFor(request);
    if (const QString why = openFontFile(fontFile); !why.isEmpty())
        return {{}, why};

    const FaceGeometry geometry(request, style);
    QImage raster(geometry.canvas, geometry.canvas, QImage::Format_RGB32);
    raster.fill(Qt::black);
    const auto lines = letteringLines(request.surname, request.givenName);
    if (lines.empty())
        return {raster, {}};

    {
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 255, 0));
        const double gap = geometry.gap / geometry.layoutSide;
        const auto cells = geometry.square ? layOutCells(lines, request.direction, gap)
                                           : layOutCellsInDisc(lines, request.direction, gap, style.shape);
        for (const LetteringCell &cell : cells) {
            QPainterPath outline = glyphOutline(fontFile, cell.character);
            if (outline.isEmpty())
                outline = glyphOutline(kNotoSansBold, cell.character);
            const QRectF ink = outline.boundingRect();
            if (outline.isEmpty() || ink.isEmpty())
                continue;
            const QRectF target = geometry.pixels(cell);
            if (target.width() < 1 || target.height() < 1)
                continue; // a name far too long for the face: no room left for this character
            const QPainterPath placed = fitGlyph(ink, target, style.shape).map(outline);
            painter.drawPath(placed);
        }
    }

    StrokeMask mask = StrokeMask::fromImage(raster);
    for (int i = 0; i < geometry.weight; ++i)
        mask = dilateSquare3(mask);
    mask = widenThinParts(mask);

    QImage image(geometry.canvas, geometry.canvas, QImage::Format_RGB32);
    for (int y = 0; y < geometry.canvas; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < geometry.canvas; ++x)
            line[x] = (mask.at(x, y) && geometry.allowed(x, y)) ? qRgb(0, 255, 0) : qRgb(0, 0, 0);
    }
    return {image, {}};
}

} // namespace koruvan::lettering
