/*
 * Carries a picture file to two-colour strokes on the seal image. Loading yields an opaque
 * picture; a fit gives its first rectangle in view pixels, which the zoom steps then change around
 * its centre. Placement converts that rectangle to seal pixels, draws the picture there on white,
 * and the threshold turns the result into stroke and paper colours. The guide circle is a separate
 * mask that affects the darkening of the view but not the threshold. importPictureAtStart runs
 * fit, placement and threshold in that order for an already loaded picture.
 */
#include "shop/picture_import.h"

#include "canvas/file_safety.h"
#include "canvas/numbers.h"
#include "shop/svg_rendering.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace koruvan {

namespace {

int roundInt(double value) { return static_cast<int>(roundHalfEven(value)); }

// Keeps the divisions in the fit and zoom away from zero. Each side is replaced on its own, so 0 x
// 300 becomes 500 x 300.
QSize usableSize(QSize picture)
{
    return QSize(picture.width() == 0 ? 500 : picture.width(), picture.height() == 0 ? 500 : picture.height());
}

// The longest side of the reduced copy a large picture is drawn from while it is shown
// smaller than that.
constexpr int kReducedSide = 2048;

} // namespace

CircleMask::CircleMask(int width, int height) : size_(width, height)
{
    // For a 400 x 300 view the centre is (200, 150) and the radius 150. Pixel (50, 150) has 150 *
    // 150 <= 22500 and is inside; (49, 150) gives 22801 and is outside.
    const int x0 = roundInt(width * 0.5);
    const int y0 = roundInt(height * 0.5);
    const long long r0 = std::min(x0, y0);
    // The loops stop at the plane's grid so that a larger view does not write past cells_.
    const int w = std::min(width, kPlaneSide);
    const int h = std::min(height, kPlaneSide);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const long long dx = x - x0, dy = y - y0;
            cells_.at(x, y) = dx * dx + dy * dy <= r0 * r0;
        }
}

bool CircleMask::inside(int x, int y) const
{
    // A default-constructed mask has the invalid size -1 x -1, so this test puts every pixel
    // outside.
    if (x < 0 || y < 0 || x >= std::min(size_.width(), kPlaneSide) || y >= std::min(size_.height(), kPlaneSide))
        return false;
    return cells_.at(x, y) != 0;
}

QSize fitPicture(QSize picture, QSize view)
{
    const QSize p = usableSize(picture);
    const double pictureRatio = double(p.height()) / p.width();
    const double viewRatio = double(view.height()) / view.width();
    // The side that would fall short decides the scale. An 800 x 600 picture in a 400 x 400 view
    // has ratio 0.75 against 1, so the height becomes 400 and the width 533, reaching past the
    // right edge.
    if (pictureRatio > viewRatio)
        return QSize(view.width(), roundInt(double(view.width()) * p.height() / p.width()));
    return QSize(roundInt(double(view.height()) * p.width() / p.height()), view.height());
}

// The height grows by 20 and the width by 20 times the aspect ratio, while the origin moves back
// by half of each. The ratio comes from the picture, not from the drawn sides, so their rounding
// does not feed into later steps. For 800 x 600, a size of 533 x 400 at (0, 0) becomes 560 x 420
// at (-13, -10).
void zoomIn(PictureView &view, QSize picture)
{
    const QSize p = usableSize(picture);
    const double a = double(p.width()) / p.height();
    view.POSX = roundInt(view.POSX - 10 * a);
    view.POSY -= 10;
    view.SIZEX = roundInt(view.SIZEX + 20 * a);
    view.SIZEY += 20;
}

bool zoomOut(PictureView &view, QSize picture)
{
    const QSize p = usableSize(picture);
    const double a = double(p.width()) / p.height();
    // Both new sides are worked out before the view is touched, so a refused step leaves it
    // unchanged. A height of 40 may shrink to 20, but 39 would give 19 and is refused.
    const int sizeX = roundInt(view.SIZEX - 20 * a);
    const int sizeY = view.SIZEY - 20;
    if (sizeX < kSmallestDrawnSide || sizeY < kSmallestDrawnSide)
        return false;
    view.POSX = roundInt(view.POSX + 10 * a);
    view.POSY += 10;
    view.SIZEX = sizeX;
    view.SIZEY = sizeY;
    return true;
}

Edges placementEdges(const PictureView &view, QSize viewSize, int canvasSide)
{
    const int bmpSize = canvasSide - 2 * kPlacementMargin;
    const int larger = std::max(viewSize.width(), viewSize.height());
    const int smaller = std::min(viewSize.width(), viewSize.height());
    // Half the difference of the sides is the strip before the circle's square, on the longer
    // axis. In a 500 x 400 view the square starts at x = 50, so dx is 50 and dy is 0.
    const double d = (larger - smaller) * 0.5;
    const double scale = double(bmpSize) / smaller;
    const bool wide = viewSize.width() > viewSize.height();
    const double dx = wide ? d : 0.0;
    const double dy = wide ? 0.0 : d;
    Edges r1;
    r1.left = roundInt((view.POSX - dx) * scale + kPlacementMargin);
    r1.top = roundInt((view.POSY - dy) * scale + kPlacementMargin);
    // The far edges are converted and rounded as positions, not as a rounded width added to the
    // left edge, so each edge is rounded once.
    r1.right = roundInt((view.POSX + view.SIZEX - dx) * scale + kPlacementMargin);
    r1.bottom = roundInt((view.POSY + view.SIZEY - dy) * scale + kPlacementMargin);
    return r1;
}

QImage placePicture(const QImage &work, const Edges &r1, int canvasSide)
{
    QImage placed(canvasSide, canvasSide, QImage::Format_RGB32);
    // Whatever the picture does not cover stays white, which the start threshold turns into paper
    // rather than stroke.
    placed.fill(Qt::white);
    QPainter painter(&placed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(r1.rect(), work);
    return placed;
}

// A 500 x 400 view gives a 400 x 400 picture at (50, 0), the same square that placementEdges maps
// from.
PictureView placedView(QSize viewSize)
{
    const int larger = std::max(viewSize.width(), viewSize.height());
    const int smaller = std::min(viewSize.width(), viewSize.height());
    const int d = roundInt((larger - smaller) * 0.5);
    PictureView view;
    if (viewSize.width() > viewSize.height())
        view.POSX = d;
    else
        view.POSY = d;
    view.SIZEX = view.SIZEY = smaller;
    return view;
}

QImage TWOIMG(const QImage &placed, int SIKIITI)
{
    // The conversion guarantees 32-bit pixels for the QRgb access below. If it shares data with
    // placed, the non-const scanLine detaches it, so the argument stays unchanged.
    QImage result = placed.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb c = line[x];
            // Multiplying by 257 takes 0..255 to 0..65535, the scale of the threshold. At 33000,
            // grey 128 gives 32896 and becomes stroke, while grey 129 gives 33153 and becomes
            // paper.
            const double mean = (qRed(c) * 257.0 + qGreen(c) * 257.0 + qBlue(c) * 257.0) / 3.0;
            line[x] = mean < SIKIITI ? kImportStroke : kImportPaper;
        }
    }
    return result;
}

void MSKIMG(QImage &view, const CircleMask &mask)
{
    // A sixteenth of each 16-bit component, rounded, taken back to eight bits.
    int darkened[256];
    // For 255 the sixteenth is 4095.94, rounded to 4096, and 4096 / 257 rounds to 16.
    for (int v = 0; v < 256; ++v)
        darkened[v] = roundInt(roundInt(v * 257 * 0.0625) / 257.0);
    // ARGB32 is kept as it is so that the alpha written back below survives; other formats are
    // converted for the QRgb access.
    if (view.format() != QImage::Format_RGB32 && view.format() != QImage::Format_ARGB32)
        view = view.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(view.scanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            if (mask.inside(x, y))
                continue;
            const QRgb c = line[x];
            line[x] = qRgba(darkened[qRed(c)], darkened[qGreen(c)], darkened[qBlue(c)], qAlpha(c));
        }
    }
}

// Painting over white blends by alpha, so a fully transparent pixel counts as white in the
// threshold whatever colour it stores.
QImage flattenOnWhite(const QImage &picture)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

QString importPictureFilter()
{
    // Every format the installed image readers take, named by its endings in both cases.
    QStringList names{QStringLiteral("PortableNetworkGraphic"), QStringLiteral("Bitmap")};
    QStringList patterns{QStringLiteral("*.png *.PNG *.bmp *.BMP")};
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString ending = QString::fromLatin1(format).toLower();
        // These two already head the list and would otherwise appear twice.
        if (ending == QLatin1String("png") || ending == QLatin1String("bmp"))
            continue;
        patterns << QStringLiteral("*.%1 *.%2").arg(ending, ending.toUpper());
        names << ending.toUpper();
    }
    return names.join(QLatin1String(", ")) + QLatin1Char('|') + patterns.join(QLatin1Char(' '));
}

LoadedPicture loadImportPicture(const QString &path)
{
    const QString cannotRead = QStringLiteral("画像を読み込めませんでした: %1").arg(path);
    if (const QString reason = unreadableReason(path); !reason.isEmpty())
        return {QImage(), cannotRead + QLatin1Char('\n') + reason};
    // The content decides the format, whatever the ending says; a photo is turned upright as
    // its camera recorded.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is asked for before decoding. A format that cannot tell it gives an invalid size,
    // which passes the pixel check below.
    const QSize size = reader.size();
    // The product is taken in 64 bits so that huge sides cannot overflow. 8000 x 8000 is exactly
    // the limit and still accepted.
    if (size.isValid() && qint64(size.width()) * size.height() > kLargestImportPixels)
        return {QImage(),
                QStringLiteral("画像が大きすぎます (%1 x %2): %3").arg(size.width()).arg(size.height()).arg(path)};
    if (looksLikeSvg(reader.format())) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QImage(), cannotRead + QLatin1Char('\n') + file.errorString()};
        const SvgRendering drawn = renderSvgWithin(file.readAll(), kSvgDrawingBudgetMs, kLargestImportPixels);
        if (drawn.overBudget)
            return {QImage(), QStringLiteral("画像の描画に時間がかかりすぎます (%1 秒を超えました): %2")
                                  .arg(kSvgDrawingBudgetMs / 1000)
                                  .arg(path)};
        if (drawn.picture.isNull())
            return {QImage(), cannotRead + QLatin1Char('\n') + drawn.error};
        return {flattenOnWhite(drawn.picture), QString()};
    }
    // The readers' allocation limit (128 MB by default) would stop at about 32 MP; while this
    // picture is read it is raised to what the largest import takes in 32-bit pixels.
    const int previousLimit = QImageReader::allocationLimit();
    // 64,000,000 pixels of 4 bytes are 244 whole megabytes, plus 16 of headroom: 260. A higher
    // limit already in force is kept.
    QImageReader::setAllocationLimit(std::max<int>(previousLimit, kLargestImportPixels * 4 / (1024 * 1024) + 16));
    QImage picture = reader.read();
    // The limit is shared by all image readers of the process, so it is put back before the result
    // is examined and any return is taken.
    QImageReader::setAllocationLimit(previousLimit);
    if (picture.isNull())
        return {QImage(), cannotRead};
    // An opaque picture needs no second full-size copy.
    if (!picture.hasAlphaChannel())
        return {picture.convertToFormat(QImage::Format_RGB32), QString()};
    return {flattenOnWhite(picture), QString()};
}

void PictureViewDrawer::draw(QPainter &painter, const QImage &work, const PictureView &view)
{
    const QRect target(view.POSX, view.POSY, view.SIZEX, view.SIZEY);
    if (target.width() <= 0 || target.height() <= 0 || work.isNull())
        return;
    // A large picture is first reduced once; while it is shown no larger than that copy, the
    // repaint scales only the copy.
    if (std::max(work.width(), work.height()) <= kReducedSide) {
        painter.drawImage(target, work);
        return;
    }
    // The cache key changes when the image is replaced or modified, which makes the copy stale; a
    // copy dropped by forget() is null and is rebuilt too.
    if (sourceKey_ != work.cacheKey() || copy_.isNull()) {
        copy_ = work.scaled(kReducedSide, kReducedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        sourceKey_ = work.cacheKey();
    }
    // A 4096 x 3072 picture has a 2048 x 1536 copy. Drawn at 1600 x 1200 it comes from the copy;
    // at 2400 x 1800 the full picture is used, since enlarging the copy would lose detail.
    if (target.width() <= copy_.width() && target.height() <= copy_.height())
        painter.drawImage(target, copy_);
    else
        painter.drawImage(target, work);
}

QImage importPictureAtStart(const QImage &picture, QSize viewSize, int canvasSide, int threshold)
{
    PictureView view;
    const QSize fitted = fitPicture(picture.size(), viewSize);
    view.SIZEX = fitted.width();
    view.SIZEY = fitted.height();
    // The origin is still (0, 0) here. An 800 x 600 picture, a 400 x 400 view and a 360-pixel
    // canvas give edges 30, 30, 430, 330; the painter clips what lies beyond 360.
    const QImage placed = placePicture(picture, placementEdges(view, viewSize, canvasSide), canvasSide);
    return TWOIMG(placed, threshold);
}

} // namespace koruvan
