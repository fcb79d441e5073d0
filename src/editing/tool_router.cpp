/*
 * Decides, without keeping any state, what a pointer event means: a press or release gives one
 * PointerMode, a move gives a MoveRoute whose flags may combine. In moveRoute the buttons set the
 * flags first, then the keys and the checked tool override them, so the order of its blocks is
 * part of the result.
 */
#include "editing/tool_router.h"

#include <cstdlib>

namespace koruvan {

namespace {

PointerMode dragOrPen(Tool tool, const PointerEvent &event)
{
    PointerMode mode = PointerMode::None;
    if (tool == Tool::Scroll)
        mode = (event.shift() || event.ctrl()) ? PointerMode::Pen : PointerMode::Drag;
    if (tool == Tool::Pen)
        mode = event.middle() ? PointerMode::Drag : PointerMode::Pen;
    return mode;
}

} // namespace

PointerMode pressMode(Tool tool, const PointerEvent &event) { return dragOrPen(tool, event); }

PointerMode releaseMode(Tool tool, const PointerEvent &event)
{
    if (tool == Tool::Fill || event.alt())
        return PointerMode::Fill;
    return dragOrPen(tool, event);
}

MoveRoute moveRoute(Tool tool, const PointerEvent &event, bool ctrlBox)
{
    MoveRoute r;
    if (event.left()) {
        r.draw = true;
        if (event.ctrl() || ctrlBox) {
            r.erase = true;
            r.draw = false;
        }
        if (tool == Tool::Scroll) {
            r.scroll = true;
            r.draw = false;
        }
    }
    if (event.right())
        r.erase = true;
    if (event.middle()) {
        r.scroll = true;
        r.draw = r.erase = false;
    }
    if (r.scroll) {
        if (event.shift()) {
            r.pen = true;
            r.scroll = false;
            r.draw = true;
        }
        if (event.ctrl()) {
            r.pen = true;
            r.scroll = false;
            r.erase = true;
        }
    }
    // This comes last because it may reverse the block above: the pen tool with the middle button
    // and Shift first becomes a drawing pen, then draw and Shift turn it back into a scroll.
    if (tool == Tool::Pen) {
        r.pen = true;
        if (r.draw && event.shift()) {
            r.pen = false;
            r.scroll = true;
            r.draw = false;
        }
    }
    return r;
}

bool alternateAction(const PointerEvent &event, bool ctrlBox, QPoint firstVertex)
{
    // With the vertex at (20, 30), a release at (29, 21) counts as near, being 9 pixels off both
    // ways, but (30, 30) does not.
    const bool nearFirstVertex = firstVertex.x() > 0 && std::abs(firstVertex.x() - event.pixel.x()) < 10 &&
                                 std::abs(firstVertex.y() - event.pixel.y()) < 10;
    return event.ctrl() || ctrlBox || event.right() || nearFirstVertex;
}

} // namespace koruvan
