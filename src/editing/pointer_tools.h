#pragma once
// The pointer tools of the editor, one small class each, acting on the document through
// press / move / release. A tool changes the planes and the canvas bitmap only; what it wants
// drawn on the drawing surface (cross-hair, plus marker, outline edge, pen segment) it returns
// as feedback for the view to draw. No widget is involved: the command line drives the same
// classes with the same events.

#include "editing/seal_document.h"
#include "editing/tool_router.h"

#include <QColor>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace koruvan {

inline const QColor kGuideColour(136, 136, 136);
inline const QColor kDrawColour(0, 255, 0);
inline const QColor kEraseColour(0, 0, 0);
inline const QColor kShapeColour(255, 255, 255); // selection shapes on the scratch bitmap

// A drawing on the surface, in canvas pixels; the view scales it by the zoom. It vanishes at
// the surface's next repaint.
struct Feedback
{
    enum class Shape {
        CrossHair,  // grey lines through `from` across the whole surface
        Marker,     // grey plus sign of 5 screen pixels each way at `from`
        Edge,       // grey line of width 1 from `from` to `to`
        PenSegment, // line of pen width x zoom from `from` to `to`, shifted by one screen pixel
        Rubber,     // grey line of width 1 from `from` to `to` that the next one replaces
        RubberBox,  // grey rectangle with corners `from` and `to` that the next one replaces
    };
    bool replacedByNext() const { return shape == Shape::Rubber || shape == Shape::RubberBox; }
    Shape shape;
    QPoint from, to;
    int width = 1; // canvas pixels (pen segments)
    QColor colour = kGuideColour;

    bool operator==(const Feedback &) const = default;
};

struct ToolResult
{
    std::vector<Feedback> feedback;
    bool repaint = false;           // the canvas bitmap changed: repaint, dropping old feedback
    std::optional<QPoint> scrollBy; // move the surface by so many screen pixels from where it
                                    // stood when the drag began (release: for good)
    bool dragging = false;          // a scroll drag is under way (scrollBy previews it)
    QStringList messages;           // to show in order before the repaint

    void add(const Feedback &f) { feedback.push_back(f); }
    void merge(ToolResult &&other);
};

// What a tool may reach: the document (planes, bitmaps, pending points, the "Ctrl" box, the
// pen width) and the zoom of the surface it acts on.
struct ToolEnvironment
{
    SealDocument &document;
    int zoom = 1; // screen pixels per canvas pixel
    SealCanvas &canvas() { return document.canvas_; }
    PointerState &state() { return document.pointer(); }
    bool ctrlBox() const { return document.ctrlBox(); }
    int penWidth() const { return document.penWidth; }
};

class PointerTool
{
public:
    virtual ~PointerTool() = default;
    virtual void press(ToolEnvironment &, const PointerEvent &, ToolResult &) {}
    virtual void move(ToolEnvironment &, const PointerEvent &, ToolResult &) {}
    virtual void release(ToolEnvironment &, const PointerEvent &, ToolResult &) {}
};

// Scroll by dragging: the press keeps the start, the release moves the surface by the drag.
class ScrollTool : public PointerTool
{
public:
    void press(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void endDrag() { dragging_ = false; }

private:
    bool dragging_ = false; // pressed in drag mode: moves preview the scroll
};

// Pen: segments on the canvas bitmap while moving; the release reads the strokes back as one
// step, named for erasing when the stroke only erased.
class PenTool : public PointerTool
{
public:
    void move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void moveWith(ToolEnvironment &env, const PointerEvent &event, const MoveRoute &route, ToolResult &result);

private:
    bool drew_ = false, erased_ = false; // by the stroke since the last release
};

class FillTool : public PointerTool
{
public:
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
};

// Straight line in two clicks; Shift keeps it on an axis, 9 pixels or less snap to it.
class LineTool : public PointerTool
{
public:
    // After the first click a thin line follows the pointer to where the line would end.
    void move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
};

// Selection outline, one vertex per click, closed by the alternate action.
class OutlineSelectTool : public PointerTool
{
public:
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
};

// Click selection of one connected stroke (select tool with Ctrl or the ticked box).
class ClickSelectTool : public PointerTool
{
public:
    // The check of the select tool's release: a stroke under the pointer selects it and
    // unchecks the select tool; returns whether it did (MODE "sentaku3").
    bool pick(ToolEnvironment &env, const PointerEvent &event);
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
};

// After the first click of a rectangle or a corner, a box follows the pointer from it.
void followWithBox(ToolEnvironment &env, const PointerEvent &event, ToolResult &result);

class RectSelectTool : public PointerTool
{
public:
    void move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override
    {
        followWithBox(env, event, result);
    }
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;
};

// Rounded corner or right angle on the box between two clicks.
class CornerTool : public PointerTool
{
public:
    explicit CornerTool(Tool kind) : kind_(kind) {}
    void move(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override
    {
        followWithBox(env, event, result);
    }
    void release(ToolEnvironment &env, const PointerEvent &event, ToolResult &result) override;

private:
    Tool kind_;
};

// The three pointer handlers of the drawing surface: the router picks the tools that act.
class PointerTools
{
public:
    explicit PointerTools(SealDocument &document);

    ToolResult press(const PointerEvent &event);
    ToolResult move(const PointerEvent &event);
    ToolResult release(const PointerEvent &event);

    SealDocument &document() { return env_.document; }
    // The zoom of the surface the events come from (screen pixels per canvas pixel).
    void setZoom(int zoom) { env_.zoom = zoom; }

private:
    // A press on the floating selection drags it, whatever tool is checked.
    bool startsSelectionDrag(const PointerEvent &event);

    ToolEnvironment env_;
    std::optional<QPoint> selectionDragFrom_; // canvas pixel where a drag of the selection began
    ScrollTool scroll_;
    PenTool pen_;
    FillTool fill_;
    LineTool line_;
    OutlineSelectTool outline_;
    ClickSelectTool click_;
    RectSelectTool rect_;
    CornerTool round_{Tool::RoundCorner};
    CornerTool rightAngle_{Tool::RightAngle};
};

} // namespace koruvan
