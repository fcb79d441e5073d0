/*
 * Turns mouse events on the surface into canvas positions for the pointer tools and shows what the
 * tools answer. Press, move and release each go through pointerEvent, then tools_, then apply,
 * which scrolls, shows messages, and either repaints everything or adds feedback for paintEvent to
 * draw over the picture. Zoom and reduction together give scale(), which every conversion between
 * canvas and surface uses. setZoom and setReduction only store values, so repaintSurface must
 * follow to give the widget its new size.
 */
#include "windows/editor/canvas_view.h"

#include "canvas/numbers.h"
#include "platform/platform.h"
#include "canvas/preview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace koruvan {

namespace {
// Both colours have the same values as the pair in editor_window.cpp that fills Panel2 around the
// surface; change them together or the surface's edge will show.
const QColor kWorkArea(0, 0, 255);
const QColor kPreviewBackground(255, 255, 255);
constexpr int kMarkerArm = 5;
} // namespace

QString pointerReadout(QPoint pixel) { return QStringLiteral("x:%1 y:%2").arg(pixel.x()).arg(pixel.y()); }

// Rounded to a whole percentage: a reduction of 3 gives 33.33 and reads "33%".
QString zoomReadout(double scale) { return QString::number(std::lrint(scale * 100.0)) + QLatin1Char('%'); }

CanvasView::CanvasView(SealDocument &document, QWidget *parent) : QWidget(parent), document_(document), tools_(document)
{
    setObjectName(QStringLiteral("PaintBox1"));
    // Qt no longer erases the background for this widget, so paintEvent must fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves then arrive with no button held too, which the read-out and the cursor over a lifted
    // selection rely on.
    setMouseTracking(true);
    resize(document_.width(), document_.height());
}

void CanvasView::repaintSurface()
{
    // A reduction goes only with zoom 1, so at least one of the two factors is 1 from here on.
    if (view_.BAI != 1)
        reduction_ = 1;
    const int bai = view_.BAI;
    // Divides rounding up, so that a partial last pixel keeps its place: 1001 canvas pixels at
    // reduction 2 give 1002 / 2 = 501.
    resize((document_.width() * bai + reduction_ - 1) / reduction_,
           (document_.height() * bai + reduction_ - 1) / reduction_);
    feedback_.clear();
    update();
}

void CanvasView::setZoom(int bai)
{
    // The tools get the clamped value, so they and the surface work at the same zoom.
    view_.BAI = std::clamp(bai, 1, kMaxZoom);
    tools_.setZoom(view_.BAI);
}

void CanvasView::setReduction(int reduction) { reduction_ = std::max(1, reduction); }

double CanvasView::scale() const { return static_cast<double>(view_.BAI) / reduction_; }

void CanvasView::place(QPoint topLeft)
{
    const QWidget *area = parentWidget();
    if (!area) {
        move(topLeft);
        return;
    }
    constexpr int kStrip = 40;
    // A surface 300 wide in an area 500 wide may stand at x from 40 - 300 = -260 to 500 - 40 =
    // 460. A surface smaller than the strip is kept whole. The inner std::max stops the upper
    // bound from falling below the lower one in a tiny area, which std::clamp does not allow.
    const int keepX = std::min(kStrip, width()), keepY = std::min(kStrip, height());
    move(std::clamp(topLeft.x(), keepX - width(), std::max(keepX - width(), area->width() - keepX)),
         std::clamp(topLeft.y(), keepY - height(), std::max(keepY - height(), area->height() - keepY)));
}

QPoint CanvasView::canvasPixel(QPointF position) const
{
    // At zoom 2, surface column 3.7 is floored to 3, and 1.5 rounds to 2; column 5 gives 2.5 and
    // also rounds to 2.
    const double s = scale();
    return QPoint(static_cast<int>(roundHalfEven(std::floor(position.x()) / s)),
                  static_cast<int>(roundHalfEven(std::floor(position.y()) / s)));
}

PointerEvent CanvasView::pointerEvent(QMouseEvent *event, bool countOwnButton) const
{
    // While a scroll drag moves the surface, positions count from where it stood at the press.
    QPointF at = event->position();
    // If the surface stood at x = 100 at the press and is now at 130, a pointer at local 50 counts
    // as 80. Without this the surface's own movement would be taken off the drag.
    if (scrollPreview_)
        at += QPointF(pos() - dragOrigin_);
    // On a release Qt has already dropped the button from buttons(), so it is added back for the
    // tools to know which one ended.
    Qt::MouseButtons held = event->buttons();
    if (countOwnButton)
        held |= event->button();
    return PointerEvent{canvasPixel(at), held, event->modifiers()};
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a scroll drag must not move the origin the drag is measured
    // from.
    if (!scrollPreview_)
        dragOrigin_ = pos();
    apply(tools_.press(pointerEvent(event, true)), true);
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    const PointerEvent pointer = pointerEvent(event, false);
    emit pointerMoved(pointer.pixel);
    // Over a lifted selection the pointer shows that a drag moves it.
    if (document_.floatsAt(pointer.pixel))
        setCursor(Qt::SizeAllCursor);
    else if (event->buttons() == Qt::NoButton)
        unsetCursor();
    apply(tools_.move(pointer), false);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken before the surface is put back and scrollPreview_ is cleared, since pointerEvent needs
    // both to correct the position.
    const PointerEvent pointer = pointerEvent(event, true);
    ToolResult result = tools_.release(pointer);
    // A drag that did not end as a scroll puts the surface back.
    if (scrollPreview_ && !result.scrollBy)
        move(dragOrigin_);
    scrollPreview_ = false;
    apply(std::move(result), true);
}

void CanvasView::wheelEvent(QWheelEvent *event)
{
    if (!parentWidget())
        return;
    // The copy carries the position in the parent's coordinates, so a zoom anchored at the pointer
    // finds the right spot. The original is accepted afterwards, or Qt would pass the same turn on
    // to the parent again.
    QWheelEvent inParent(mapToParent(event->position()), event->globalPosition(), event->pixelDelta(),
                         event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                         event->source());
    QCoreApplication::sendEvent(parentWidget(), &inParent);
    event->accept();
}

void CanvasView::apply(ToolResult &&result, bool notify)
{
    if (result.scrollBy) {
        // Counted from the origin of the press, not the present place, so successive moves do not
        // add up. The tools know the zoom but not the reduction, which is divided out here: 60 at
        // reduction 2 moves 30.
        place(dragOrigin_ + *result.scrollBy / reduction_);
        scrollPreview_ = result.dragging;
    }
    for (const QString &message : result.messages)
        platform().showMessage(message);
    // A full repaint empties the feedback list, so feedback that comes with such a result is not
    // shown.
    if (result.repaint) {
        repaintSurface();
    } else {
        for (const Feedback &f : result.feedback) {
            // A piece that gives way to the next first removes its predecessors and marks their
            // areas for redrawing, or their lines would stay on screen. Other pieces pile up until
            // repaintSurface.
            if (f.replacedByNext())
                std::erase_if(feedback_, [this](const Feedback &old) {
                    if (!old.replacedByNext())
                        return false;
                    update(screenRect(old));
                    return true;
                });
            feedback_.push_back(f);
            update(screenRect(f));
        }
    }
    if (notify)
        emit documentChanged();
}

// The area to redraw for one piece of feedback. It must cover whatever drawFeedback paints for
// that shape, or traces are left behind.
QRect CanvasView::screenRect(const Feedback &f) const
{
    const double s = scale();
    switch (f.shape) {
    case Feedback::Shape::CrossHair:
        return rect();
    case Feedback::Shape::Marker:
        return QRect(f.from * s - QPoint(kMarkerArm, kMarkerArm), QSize(2 * kMarkerArm + 1, 2 * kMarkerArm + 1));
    case Feedback::Shape::Edge:
    case Feedback::Shape::Rubber:
    case Feedback::Shape::RubberBox:
    case Feedback::Shape::PenSegment:
        break;
    }
    // A width of 3 at zoom 2 gives a margin of 6 + 2 = 8. The extra 1 at the right and bottom
    // covers the pen segment, which is drawn one pixel down and right.
    const int margin = static_cast<int>(std::ceil(f.width * s)) + 2;
    return QRect(f.from * s, f.to * s).normalized().adjusted(-margin, -margin, margin + 1, margin + 1);
}

void CanvasView::drawFeedback(QPainter &painter, const Feedback &f) const
{
    const double s = scale();
    const QPoint a = f.from * s, b = f.to * s;
    painter.setPen(QPen(kGuideColour, 1));
    switch (f.shape) {
    case Feedback::Shape::CrossHair:
        painter.drawLine(QPoint(a.x(), 0), QPoint(a.x(), height()));
        painter.drawLine(QPoint(0, a.y()), QPoint(width(), a.y()));
        break;
    case Feedback::Shape::Marker:
        painter.drawLine(a - QPoint(0, kMarkerArm), a + QPoint(0, kMarkerArm));
        painter.drawLine(a - QPoint(kMarkerArm, 0), a + QPoint(kMarkerArm, 0));
        break;
    case Feedback::Shape::Edge:
    case Feedback::Shape::Rubber:
        painter.drawLine(a, b);
        break;
    case Feedback::Shape::RubberBox: {
        // The first corner is repeated to close the outline; a polyline leaves the inside
        // unfilled.
        const QPoint corners[] = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a};
        painter.drawPolyline(corners, 5);
    } break;
    case Feedback::Shape::PenSegment:
        painter.setPen(QPen(f.colour, std::max(1.0, f.width * s), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(a + QPoint(1, 1), b + QPoint(1, 1));
        break;
    }
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    const int bai = view_.BAI;
    const bool preview = view_.PREVIEWMODE;
    // Painting never writes the design: the preview is a picture rendered from it.
    const QImage picture = preview ? renderPreview(document_.canvas(), document_.display()) : document_.canvas().BMP1;

    QPainter painter(this);
    painter.fillRect(event->rect(), preview ? kPreviewBackground : kWorkArea);
    // Only the exposed part is drawn, each canvas pixel a zoom x zoom block, so a large zoom
    // costs no more than the visible area.
    const QRect exposed =
        event->rect() & (reduction_ > 1 ? rect() : QRect(0, 0, picture.width() * bai, picture.height() * bai));
    if (!exposed.isEmpty()) {
        if (reduction_ > 1) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, 0, picture.width() / double(reduction_), picture.height() / double(reduction_)),
                              picture);
        } else if (bai == 1) {
            painter.drawImage(exposed.topLeft(), picture, exposed);
        } else {
            // At zoom 10, exposed columns 25 to 47 need canvas columns 2 to 4. These are scaled to
            // 30 pixels and drawn from 20, so blocks cut by the exposed edge keep their place.
            const QRect source(QPoint(exposed.left() / bai, exposed.top() / bai),
                               QPoint(exposed.right() / bai, exposed.bottom() / bai));
            const QImage blocks = picture.copy(source).scaled(source.width() * bai, source.height() * bai,
                                                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawImage(source.topLeft() * bai, blocks);
        }
    }
    for (const Feedback &f : feedback_)
        drawFeedback(painter, f);
}

} // namespace koruvan
