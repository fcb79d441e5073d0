/*
 * Draws an SVG document into an image while limiting both its size and its drawing time.
 * renderSvgWithin() parses the document, checks its size, and lets the renderer paint on a
 * BudgetedDevice, whose engine repeats each state change and drawing call on a second painter
 * opened on the image. Once the deadline has passed the engine drops drawing calls, so the
 * renderer finishes quickly with nothing left to paint. The engine remembers that it did so, and
 * the incomplete image is then discarded.
 */
#include "shop/svg_rendering.h"

#include <QDeadlineTimer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace koruvan {

namespace {

// Forwards what the renderer's painter does to a painter on the image, while time is left.
class BudgetedEngine : public QPaintEngine
{
public:
    // The deadline runs from construction, so parsing the document is not counted. AllFeatures
    // keeps QPainter from emulating features itself, leaving transformations, clips and opacity to
    // arrive through updateState().
    BudgetedEngine(QImage *target, int budgetMs) : QPaintEngine(AllFeatures), target_(target), deadline_(budgetMs) {}

    bool overBudget() const { return spent_; }

    // The device passed in is ignored, since the pixels belong to target_. A false result from the
    // inner painter makes the outer painter's begin() fail as well.
    bool begin(QPaintDevice *) override { return inner_.begin(target_); }
    bool end() override { return inner_.end(); }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the parts marked dirty are valid to copy. State is forwarded even after the budget
        // is spent; just the drawing calls are checked against the time. The transformation has to
        // be set before the clip below.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            inner_.setTransform(state.transform());
        if (dirty & DirtyPen)
            inner_.setPen(state.pen());
        if (dirty & DirtyBrush)
            inner_.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            inner_.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground)
            inner_.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            inner_.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            inner_.setFont(state.font());
        if (dirty & DirtyHints)
            inner_.setRenderHints(state.renderHints());
        if (dirty & DirtyCompositionMode)
            inner_.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            inner_.setOpacity(state.opacity());
        // A clip is given in the coordinates of the painter's transformation of the moment.
        if (dirty & (DirtyClipPath | DirtyClipRegion)) {
            if (state.clipOperation() == Qt::NoClip)
                inner_.setClipping(false);
            else if (dirty & DirtyClipPath)
                inner_.setClipPath(state.clipPath(), state.clipOperation());
            else
                inner_.setClipRegion(state.clipRegion(), state.clipOperation());
        }
        // Setting a clip path or region switches clipping on in the inner painter, so the enabled
        // flag is applied last to have the final word.
        if (dirty & DirtyClipEnabled)
            inner_.setClipping(state.isClipEnabled());
    }

    void drawPath(const QPainterPath &path) override
    {
        if (timeLeft())
            inner_.drawPath(path);
    }
    // Lines, points and rectangles have no override here; the base class reduces them to polygons
    // or paths, so they meet the same time check.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (!timeLeft())
            return;
        switch (mode) {
        case OddEvenMode:
            inner_.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case WindingMode:
            inner_.drawPolygon(points, count, Qt::WindingFill);
            break;
        case ConvexMode:
            inner_.drawConvexPolygon(points, count);
            break;
        case PolylineMode:
            inner_.drawPolyline(points, count);
            break;
        }
    }
    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &source) override
    {
        if (timeLeft())
            inner_.drawPixmap(r, pixmap, source);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &source, Qt::ImageConversionFlags flags) override
    {
        if (timeLeft())
            inner_.drawImage(r, image, source, flags);
    }

private:
    bool timeLeft()
    {
        // Expiry is noticed only when a drawing call arrives, so spent_ means that at least one
        // call was dropped. It never goes back to false, which keeps later calls from being drawn
        // over a gap.
        if (!spent_ && deadline_.hasExpired())
            spent_ = true;
        return !spent_;
    }

    QImage *target_;
    QPainter inner_;
    QDeadlineTimer deadline_;
    bool spent_ = false;
};

class BudgetedDevice : public QPaintDevice
{
public:
    BudgetedDevice(QImage *target, int budgetMs) : target_(target), engine_(target, budgetMs) {}
    // QPainter asks for the engine through this const method but needs to change it, hence the
    // mutable member.
    QPaintEngine *paintEngine() const override { return &engine_; }
    bool overBudget() const { return engine_.overBudget(); }

protected:
    // The renderer scales the drawing to the device's width and height, so these must be the
    // image's own. The pixel ratio is fixed at 1, making one unit one pixel.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return target_->width();
        case PdmHeight:
            return target_->height();
        case PdmWidthMM:
            return target_->widthMM();
        case PdmHeightMM:
            return target_->heightMM();
        case PdmNumColors:
            return target_->colorCount();
        case PdmDepth:
            return target_->depth();
        case PdmDpiX:
            return target_->logicalDpiX();
        case PdmDpiY:
            return target_->logicalDpiY();
        case PdmPhysicalDpiX:
            return target_->physicalDpiX();
        case PdmPhysicalDpiY:
            return target_->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage *target_;
    mutable BudgetedEngine engine_;
};

} // namespace

bool looksLikeSvg(const QByteArray &format) { return format == "svg" || format == "svgz"; }

SvgRendering renderSvgWithin(const QByteArray &document, int budgetMs, qint64 maxPixels)
{
    SvgRendering result;
    QSvgRenderer renderer(document);
    if (!renderer.isValid()) {
        result.error = QStringLiteral("not a readable SVG picture");
        return result;
    }
    const QSize size = renderer.defaultSize();
    // Multiplied in 64 bits: 65536 x 65536 is 4294967296, which does not fit a 32-bit int. This
    // check precedes the allocation, and a picture of exactly maxPixels is accepted.
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxPixels) {
        result.error = QStringLiteral("an SVG picture of %1 x %2").arg(size.width()).arg(size.height());
        return result;
    }
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        result.error = QStringLiteral("no memory for %1 x %2 pixels").arg(size.width()).arg(size.height());
        return result;
    }
    // A new QImage holds uninitialised memory; without this, places the SVG leaves unpainted would
    // show arbitrary pixels.
    picture.fill(Qt::transparent);
    BudgetedDevice device(&picture, budgetMs);
    {
        // The inner scope ends the painter, and with it the one on the image, before the result is
        // read and before the device goes away.
        QPainter painter(&device);
        renderer.render(&painter);
    }
    if (device.overBudget()) {
        result.overBudget = true;
        result.error = QStringLiteral("drawing the SVG picture takes longer than %1 s").arg(budgetMs / 1000.0);
        return result;
    }
    result.picture = picture;
    return result;
}

} // namespace koruvan
