/*
 * Turns pointer events in canvas pixels into changes of the design and a ToolResult that tells the
 * view what to draw, scroll or repaint. PointerTools lets a running selection drag go first and
 * otherwise picks the tool from the document's tool, the buttons and the keys. The tools share one
 * PointerState: PREX, PREY is the pending point they measure or draw from, X00, Y00 the first
 * vertex of an outline, and -1 means none. Strokes and lines go into BMP1 and are committed on
 * release; selections are outlined on the scratch bitmap BMP3 before the strokes are lifted.
 */
#include "editing/pointer_tools.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace koruvan {

void ToolResult::merge(ToolResult &&other)
{
    for (Feedback &f : other.feedback)
        feedback.push_back(f);
    repaint = repaint || other.repaint;
    // Each scroll distance is measured from the start of the drag, so the later one replaces the
    // earlier instead of adding to it.
    if (other.scrollBy)
        scrollBy = other.scrollBy;
    dragging = dragging || other.dragging;
    messages += other.messages;
}

namespace {

QPoint pending(const PointerState &v) { return QPoint(v.PREX, v.PREY); }
bool hasPending(const PointerState &v) { return v.PREX > 0; } // column 0 is not recognised

// A line on a bitmap in copy mode, without smoothing, so every pixel is exactly the colour.
void drawLine(QImage &bitmap, QPoint from, QPoint to, const QColor &colour, int width)
{
    QPainter painter(&bitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(from, to);
}

// Gives the scratch bitmap the canvas size, black.
void clearScratch(SealCanvas &canvas)
{
    if (canvas.BMP3.size() != canvas.BMP1.size())
        canvas.BMP3 = makeCanvasImage(canvas.width(), canvas.height());
    canvas.BMP3CLEAR();
}

// Keeps a line on an axis: the longer distance wins, a tie gives a vertical line.
QPoint constrainToAxis(QPoint from, QPoint to)
{
    // From (10, 10), a pointer at (30, 15) gives (30, 10), and one at (20, 20) gives (10, 20).
    if (std::abs(to.x() - from.x()) > std::abs(to.y() - from.y()))
        return QPoint(to.x(), from.y());
    return QPoint(from.x(), to.y());
}

void setPointer(PointerState &v, QPoint p)
{
    v.X1 = p.x();
    v.Y1 = p.y();
}

// The tools that act between two clicks (line, rectangle selection, corners): without a pending
// point the click becomes it, marked by `marker`, and true is returned; the caller then waits
// for the second click.
bool keepFirstClick(PointerState &v, QPoint at, Feedback::Shape marker, ToolResult &result)
{
    if (hasPending(v))
        return false;
    // The point is stored even in column 0, but there hasPending stays false and the next click is
    // taken as a first click again.
    v.PREX = at.x();
    v.PREY = at.y();
    result.add({marker, at, at});
    return true;
}

} // namespace

// --- scroll --------------------------------------------------------------------------------

void ScrollTool::press(ToolEnvironment &env, const PointerEvent &event, ToolResult &)
{
    env.state().PREX = event.pixel.x();
    env.state().PREY = event.pixel.y();
    dragging_ = true;
}

void ScrollTool::move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    PointerState &v = env.state();
    // A point may be pending from another tool, so dragging_ must confirm that a scroll press set
    // it.
    if (!dragging_ || !hasPending(v) || event.buttons == Qt::NoButton)
        return;
    result.dragging = true;
    // The distance is in canvas pixels and zoom scales it for the view: at zoom 2, going from (50,
    // 50) to (60, 45) gives (20, -10).
    result.scrollBy = (event.pixel - pending(v)) * env.zoom;
}

void ScrollTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    PointerState &v = env.state();
    dragging_ = false;
    if (!hasPending(v))
        return;
    result.scrollBy = (event.pixel - pending(v)) * env.zoom;
    // Without this the start of the drag would pass for the first click of a line or box.
    v.PREX = v.PREY = -1;
}

// --- pen -----------------------------------------------------------------------------------

void PenTool::move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    moveWith(env, event, moveRoute(env.document.tool(), event, env.ctrlBox()), result);
}

void PenTool::moveWith(ToolEnvironment &env, const PointerEvent &event, const MoveRoute &route, ToolResult &result)
{
    PointerState &v = env.state();
    const int width = env.penWidth();
    // Each piece goes into the bitmap and, with the same width and colour, into the feedback, so
    // the view can show it without a full repaint.
    auto segment = [&](const QColor &colour) {
        drawLine(env.canvas().BMP1, pending(v), event.pixel, colour, width);
        result.add({Feedback::Shape::PenSegment, pending(v), event.pixel, width, colour});
    };
    if (route.draw && hasPending(v)) {
        segment(kDrawColour);
        drew_ = true;
    }
    // Erasing runs after drawing, so with both routes on the segment ends up erased. With no
    // pending point nothing is drawn and the position is only stored.
    if (route.erase && hasPending(v)) {
        segment(kEraseColour);
        erased_ = true;
    }
    // A middle-button drag with the pen tool scrolls by its whole length: its start stays.
    if (!route.scroll) {
        v.PREX = event.pixel.x();
        v.PREY = event.pixel.y();
    }
}

void PenTool::release(ToolEnvironment &env, const PointerEvent &, ToolResult &result)
{
    // The flags are read before they are reset. A stroke that both drew and erased, or did
    // neither, is named as pen; only pure erasing gets the eraser's name.
    env.document.commitDrawing(erased_ && !drew_ ? editing_texts::kStepErase : editing_texts::kStepPen);
    drew_ = erased_ = false;
    PointerState &v = env.state();
    v.PREX = v.PREY = v.X00 = v.Y00 = -1;
    result.repaint = true;
}

// --- fill ----------------------------------------------------------------------------------

void FillTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    // Outside the canvas (the pointer is captured while a button is held) nothing happens.
    if (env.document.fill(event.pixel.x(), event.pixel.y()))
        result.repaint = true;
}

// --- straight line -------------------------------------------------------------------------

namespace {

// Where a line from the pending point to the pointer ends: Shift keeps it on an axis, and
// within 9 pixels of the start's row or column it snaps to it.
QPoint lineEnd(const PointerState &v, const PointerEvent &event)
{
    // The axis comes first, then the snap on each coordinate by itself. From (100, 100), a pointer
    // at (107, 180) becomes (100, 180), and one at (105, 104) falls back on the start itself.
    QPoint end = event.shift() ? constrainToAxis(pending(v), event.pixel) : event.pixel;
    if (std::abs(end.x() - v.PREX) < 10)
        end.setX(v.PREX);
    if (std::abs(end.y() - v.PREY) < 10)
        end.setY(v.PREY);
    return end;
}

} // namespace

void LineTool::move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    const PointerState &v = env.state();
    // The preview uses lineEnd as the release does, so the line lands where the rubber band showed
    // it.
    if (hasPending(v))
        result.add({Feedback::Shape::Rubber, pending(v), lineEnd(v, event)});
}

void LineTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    PointerState &v = env.state();
    if (keepFirstClick(v, event.pixel, Feedback::Shape::CrossHair, result))
        return;
    const bool erase = alternateAction(event, env.ctrlBox(), QPoint(v.X00, v.Y00));
    const QPoint end = lineEnd(v, event);
    setPointer(v, end);
    drawLine(env.canvas().BMP1, pending(v), end, erase ? kEraseColour : kDrawColour, env.penWidth());
    env.document.commitDrawing(erase ? editing_texts::kStepErase : editing_texts::kStepLine);
    v.PREX = v.PREY = -1;
    result.repaint = true;
}

// --- outline selection ---------------------------------------------------------------------

void OutlineSelectTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    // X00, Y00 holds the first vertex and PREX, PREY the latest. For clicks A, B and a closing C,
    // A is only stored, B clears the scratch bitmap and draws A to B, and C draws B to C, then C
    // to A, and lifts the outlined strokes.
    SealDocument &doc = env.document;
    SealCanvas &canvas = env.canvas();
    PointerState &v = env.state();
    // Decided before this release's vertex is stored.
    const bool close = alternateAction(event, env.ctrlBox(), QPoint(v.X00, v.Y00));
    QPoint at = event.pixel;
    if (hasPending(v)) {
        // This click writes into the selection mask: a lifted selection is put down first.
        doc.putDownSelection();
        // The latest vertex still being the first one marks the second click, the moment an older
        // outline has to leave the scratch bitmap.
        if (v.X00 == v.PREX && v.Y00 == v.PREY)
            clearScratch(canvas);
        if (event.shift())
            at = constrainToAxis(pending(v), at);
        setPointer(v, at);
        drawLine(canvas.BMP3, pending(v), at, kShapeColour, 1);
        result.add({Feedback::Shape::Edge, pending(v), at});
        canvas.IMGTOARY2(canvas.BMP3);
    }
    v.PREX = at.x();
    v.PREY = at.y();
    if (v.X00 < 0) {
        v.X00 = v.PREX;
        v.Y00 = v.PREY;
        result.add({Feedback::Shape::Marker, at, at});
    }
    if (close) {
        doc.putDownSelection();
        drawLine(canvas.BMP3, pending(v), QPoint(v.X00, v.Y00), kShapeColour, 1);
        canvas.IMGTOARY2(canvas.BMP3);
        doc.liftOutlinedStrokes();
        result.repaint = true;
    }
}

// --- click selection -----------------------------------------------------------------------

bool ClickSelectTool::pick(ToolEnvironment &env, const PointerEvent &event)
{
    SealDocument &doc = env.document;
    const int x = event.pixel.x(), y = event.pixel.y();
    if (!doc.contains(x, y))
        return false;
    const SealPlanes &p = doc.canvas().planes;
    // Putting a lifted selection down first: a click on a floating pixel selects the stroke it
    // now belongs to.
    if (doc.selectionLifted() && (p.BMPARY1.at(x, y) || p.BMPARY4.at(x, y)))
        doc.putDownSelection();
    // `p` refers to the live planes, so this sees strokes that putDownSelection has just written
    // back.
    if (!p.BMPARY1.at(x, y))
        return false;
    // The tool is let go once a stroke is hit; a miss returns earlier and keeps it chosen, so the
    // user can click again.
    doc.setTool(Tool::None);
    return true;
}

void ClickSelectTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    if (env.document.selectStroke(event.pixel.x(), event.pixel.y()))
        result.repaint = true;
}

// --- rectangle selection -------------------------------------------------------------------

void followWithBox(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    const PointerState &v = env.state();
    if (hasPending(v))
        result.add({Feedback::Shape::RubberBox, pending(v), event.pixel});
}

void RectSelectTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    SealDocument &doc = env.document;
    SealCanvas &canvas = env.canvas();
    PointerState &v = env.state();
    if (keepFirstClick(v, event.pixel, Feedback::Shape::Marker, result))
        return;
    // A rectangle reaching past the canvas is cut to it.
    auto inside = [&](QPoint p) {
        // The limits are inclusive: with a width of 520, x = -5 becomes 0 and x = 600 becomes 519.
        return QPoint(std::clamp(p.x(), 0, doc.width() - 1), std::clamp(p.y(), 0, doc.height() - 1));
    };
    const QPoint a = inside(pending(v)), b = inside(event.pixel);
    doc.putDownSelection();
    clearScratch(canvas);
    {
        // The painter's own scope ends the painting before IMGTOARY2 reads the bitmap.
        QPainter painter(&canvas.BMP3);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setPen(QPen(kShapeColour, 1));
        const QPoint path[] = {a, QPoint(a.x(), b.y()), b, QPoint(b.x(), a.y()), a};
        painter.drawPolyline(path, 5);
    }
    canvas.IMGTOARY2(canvas.BMP3);
    doc.liftOutlinedStrokes();
    doc.setTool(Tool::None);
    result.repaint = true;
}

// --- corners -------------------------------------------------------------------------------

void CornerTool::release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result)
{
    PointerState &v = env.state();
    if (keepFirstClick(v, event.pixel, Feedback::Shape::Marker, result))
        return;
    result.messages = env.document.shapeCorner(kind_, v.PREX, v.PREY, event.pixel.x(), event.pixel.y());
    v.PREX = v.PREY = -1;
    result.repaint = true;
}

// --- the handlers --------------------------------------------------------------------------

PointerTools::PointerTools(SealDocument &document) : env_{document} {}

bool PointerTools::startsSelectionDrag(const PointerEvent &event)
{
    // A plain left press on a floating pixel, and nothing else: a second button, a modifier key or
    // the "Ctrl" box leaves the event to the chosen tool.
    return event.buttons == Qt::LeftButton && event.keys == Qt::NoModifier && !env_.ctrlBox() &&
           env_.document.floatsAt(event.pixel);
}

ToolResult PointerTools::press(const PointerEvent &event)
{
    ToolResult result;
    setPointer(env_.state(), event.pixel);
    if (startsSelectionDrag(event)) {
        selectionDragFrom_ = event.pixel;
        env_.document.beginSelectionDrag();
        return result;
    }
    // Scrolling is the one tool action that needs the press; the other tools wait for moves or the
    // release.
    if (pressMode(env_.document.tool(), event) == PointerMode::Drag)
        scroll_.press(env_, event, result);
    return result;
}

ToolResult PointerTools::move(const PointerEvent &event)
{
    ToolResult result;
    setPointer(env_.state(), event.pixel);
    if (selectionDragFrom_) {
        // The offset is the whole way from the press, not from the last move: after a press at
        // (50, 50), moves to (55, 50) and (60, 50) pass (5, 0) and (10, 0).
        env_.document.dragSelectionBy(event.pixel - *selectionDragFrom_);
        result.repaint = true;
        return result;
    }
    // Pen and scroll can both be on for one move. The pen part then keeps PREX, PREY as it was,
    // and the scroll part measures from it.
    const MoveRoute route = moveRoute(env_.document.tool(), event, env_.ctrlBox());
    if (route.pen)
        pen_.moveWith(env_, event, route, result);
    if (route.scroll)
        scroll_.move(env_, event, result);
    if (!route.pen && !route.scroll) {
        switch (env_.document.tool()) {
        case Tool::Line:
            line_.move(env_, event, result);
            break;
        case Tool::RectSelect:
            rect_.move(env_, event, result);
            break;
        case Tool::RoundCorner:
            round_.move(env_, event, result);
            break;
        case Tool::RightAngle:
            rightAngle_.move(env_, event, result);
            break;
        default:
            break;
        }
    }
    return result;
}

ToolResult PointerTools::release(const PointerEvent &event)
{
    ToolResult result;
    SealDocument &doc = env_.document;
    setPointer(env_.state(), event.pixel);
    // Ended ahead of the branches below, so no way out of this function leaves a scroll running.
    scroll_.endDrag();
    if (selectionDragFrom_) {
        // The release point counts even if no move was sent there, so the last offset is applied
        // before the drag ends.
        doc.dragSelectionBy(event.pixel - *selectionDragFrom_);
        doc.endSelectionDrag();
        selectionDragFrom_.reset();
        result.repaint = true;
        return result;
    }
    // The steps run in order, each on its own condition; the tool checked at each step counts
    // (a fill checks the scroll tool, so nothing else acts after it).
    switch (releaseMode(doc.tool(), event)) {
    case PointerMode::Drag:
        scroll_.release(env_, event, result);
        break;
    case PointerMode::Pen:
        pen_.release(env_, event, result);
        break;
    case PointerMode::Fill:
        fill_.release(env_, event, result);
        break;
    case PointerMode::None:
        break;
    }
    switch (doc.tool()) {
    case Tool::Line:
        line_.release(env_, event, result);
        break;
    case Tool::Select:
        // pick() goes first because it puts down a floating selection and tells whether there is a
        // stroke to select.
        if (event.ctrl() || env_.ctrlBox()) {
            if (click_.pick(env_, event))
                click_.release(env_, event, result);
        } else {
            outline_.release(env_, event, result);
        }
        break;
    case Tool::RectSelect:
        rect_.release(env_, event, result);
        break;
    case Tool::RoundCorner:
        round_.release(env_, event, result);
        break;
    case Tool::RightAngle:
        rightAngle_.release(env_, event, result);
        break;
    default:
        break;
    }
    return result;
}

} // namespace koruvan
