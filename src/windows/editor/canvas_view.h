#pragma once
// The drawing surface of the editor (PaintBox1): shows the canvas bitmap, or the preview,
// each canvas pixel as a zoom x zoom block; maps the pointer to canvas pixels and hands press,
// move and release to the pointer tools; draws the feedback the tools return. It lies at a free
// position inside the work area: scrolling moves it.

#include "editing/pointer_tools.h"

#include <QWidget>

namespace koruvan {

constexpr int kMaxZoom = 10;

// What the surface shows and how: the view's own state, never the design's.
struct SurfaceView
{
    int BAI = 1;                // zoom: screen pixels per canvas pixel
    int PREX2 = -1, PREY2 = -1; // start of a scroll drag on the work-area background
    bool PREVIEWMODE = false;   // the impression instead of the canvas
};

class CanvasView : public QWidget
{
    Q_OBJECT
public:
    CanvasView(SealDocument &document, QWidget *parent);

    // Sizes the surface to the canvas times the zoom, drops the feedback and repaints.
    void repaintSurface();
    // Canvas pixel of a surface position: each coordinate divided by the zoom, halves to even.
    QPoint canvasPixel(QPointF position) const;

    // A design larger than the work area is shown reduced (1/2, 1/3, ...) at zoom 1 until the
    // zoom changes; 1 shows it at its size.
    void setReduction(int reduction);
    int reduction() const { return reduction_; }
    // Surface pixels per canvas pixel: the zoom, or 1/reduction.
    double scale() const;
    // Moves the surface, keeping at least a strip of it inside the work area, so the design
    // can never be scrolled or zoomed out of sight.
    void place(QPoint topLeft);
    PointerTools &tools() { return tools_; }
    const SurfaceView &view() const { return view_; }
    // Zoom 1 ... kMaxZoom; the pointer tools work at it.
    void setZoom(int bai);
    void setPreviewMode(bool preview) { view_.PREVIEWMODE = preview; }
    void setBackgroundDragStart(QPoint canvasPixel) { view_.PREX2 = canvasPixel.x(), view_.PREY2 = canvasPixel.y(); }

signals:
    void pointerMoved(QPoint pixel); // for the read-out
    void documentChanged();          // a release or press changed the tool or the selection

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override; // handed to the work area

private:
    PointerEvent pointerEvent(QMouseEvent *event, bool countOwnButton) const;
    void apply(ToolResult &&result, bool notify);
    void drawFeedback(QPainter &painter, const Feedback &f) const;
    QRect screenRect(const Feedback &f) const;

    SealDocument &document_;
    PointerTools tools_;
    SurfaceView view_;
    std::vector<Feedback> feedback_;
    QPoint dragOrigin_; // where the surface stood when the current press began
    bool scrollPreview_ = false;
    int reduction_ = 1;
};

// The pointer read-out of Label11: "x:" pixel column " y:" pixel row.
QString pointerReadout(QPoint pixel);
// The zoom read-out beside the zoom buttons: screen pixels per canvas pixel as a percentage
// ("200%", "50%").
QString zoomReadout(double scale);

} // namespace koruvan
