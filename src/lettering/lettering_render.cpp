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
    double insetAcross; // part of the cell width left free on each side: a tall style
    double insetAlong;  // part of the cell height left free above and below: a wide style
    double weight;      // pixels added around every stroke on a 15 mm face (scaled to the face)
    bool reachesFrame;  // 印相: the lettering fills the face up to the frame and touches it
};

const TypefaceStyle kStyles[kTypefaceCount] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0.08, 0.0, 0, false},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 0.0, 0.0, 0, true},
    {"/usr/share/fonts/truetype/oradano-mincho/OradanoGSRR.ttf", 0.0, 0.0, 1, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", 0.0, 0.09, 0, false},
    {"/usr/share/fonts/truetype/klee/KleeOne-SemiBold.ttf", 0.0, 0.0, 1, false},
    {"/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu-gyosho.ttf", 0.0, 0.0, 1, false},
};

constexpr int kFrameGap = 7;      // centre distance from the nearest frame pixel: a 6-pixel gap
constexpr int kInsoReach = 3;     // 印相 lettering runs this far into the frame ring
constexpr double kMaxStretch = 3; // a glyph is never stretched more than this against its shape

// The region the lettering is laid out in and the pixels it may finally cover.
struct FaceGeometry
{
    int canvas = 0;
    int face = 0;
    bool square = false;
    bool reachesFrame = false;
    int weight = 0;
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
};

// The square [-1, 1]^2 onto the unit disc, edges onto the circle: the way round seal
// lettering bends its outer strokes along the frame.
QPointF squareToDisc(QPointF s)
{
    const double x = std::clamp(s.x(), -1.0, 1.0), y = std::clamp(s.y(), -1.0, 1.0);
    return {x * std::sqrt(1 - y * y / 2), y * std::sqrt(1 - x * x / 2)};
}

QPainterPath bendOntoDisc(const QPainterPath &path, const FaceGeometry &geometry)
{
    const double radius = geometry.layoutSide / 2;
    const QPointF centre(geometry.centre, geometry.centre);
    auto bend = [&](QPointF p) { return centre + radius * squareToDisc((p - centre) / radius); };
    QPainterPath bent;
    bent.setFillRule(Qt::WindingFill);
    for (const QPolygonF &polygon : path.toSubpathPolygons()) {
        if (polygon.size() < 3)
            continue;
        QPolygonF out;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const int steps = std::max(1, static_cast<int>(QLineF(a, b).length() / 1.5));
            for (int k = 0; k < steps; ++k)
                out << bend(a + (b - a) * (double(k) / steps));
        }
        bent.addPolygon(out);
        bent.closeSubpath();
    }
    return bent;
}

// The box a glyph is fitted by: its ink, but at least three quarters of the em each way, so
// flat, narrow or small glyphs (一, ー, 丨, 々) keep strokes of a normal weight instead of
// being stretched into blocks.
QRectF fittingBox(const QRectF &ink)
{
    const double w = std::max(ink.width(), 0.75);
    const double h = std::max(ink.height(), 0.75);
    return QRectF(ink.center().x() - w / 2, ink.center().y() - h / 2, w, h);
}

// The cell in layout pixels, with half the gap between neighbouring cells taken off its inner
// sides and the typeface's insets applied.
QRectF cellTarget(const LetteringCell &cell, const FaceGeometry &geometry, const TypefaceStyle &style)
{
    const double side = geometry.layoutSide;
    const double halfGap = (4 + std::max(6.0, geometry.face * 0.025)) / 2 / side;
    auto inner = [](double v) { return v > 1e-9 && v < 1 - 1e-9; };
    double left = cell.left + (inner(cell.left) ? halfGap : 0);
    double right = cell.right - (inner(cell.right) ? halfGap : 0);
    double top = cell.top + (inner(cell.top) ? halfGap : 0);
    double bottom = cell.bottom - (inner(cell.bottom) ? halfGap : 0);
    const double across = (right - left) * style.insetAcross;
    const double along = (bottom - top) * style.insetAlong;
    left += across;
    right -= across;
    top += along;
    bottom -= along;
    return QRectF(geometry.layoutLeft + left * side, geometry.layoutTop + top * side,
                  (right - left) * side, (bottom - top) * side);
}

QTransform fitGlyph(const QRectF &box, QRectF target)
{
    double sx = target.width() / box.width();
    double sy = target.height() / box.height();
    if (sx > sy * kMaxStretch) {
        sx = sy * kMaxStretch;
        const double w = box.width() * sx;
        target = QRectF(target.center().x() - w / 2, target.top(), w, target.height());
    } else if (sy > sx * kMaxStretch) {
        sy = sx * kMaxStretch;
        const double h = box.height() * sy;
        target = QRectF(target.left(), target.center().y() - h / 2, target.width(), h);
    }
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(sx, sy);
    t.translate(-box.left(), -box.top());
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
        for (const LetteringCell &cell : layOutCells(lines, request.direction)) {
            QPainterPath outline = glyphOutline(fontFile, cell.character);
            if (outline.isEmpty())
                outline = glyphOutline(kNotoSansBold, cell.character);
            const QRectF ink = outline.boundingRect();
            if (outline.isEmpty() || ink.isEmpty())
                continue;
            const QTransform fit = fitGlyph(fittingBox(ink), cellTarget(cell, geometry, style));
            QPainterPath placed = fit.map(outline);
            if (!geometry.square)
                placed = bendOntoDisc(placed, geometry);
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
