#pragma once
// Which tool acts for a pointer event on the drawing surface: the checked tool button, the
// Shift, Ctrl and Alt keys, the three mouse buttons and the "Ctrl" box decide it per event.

#include "editing/seal_document.h"

#include <QPoint>
#include <Qt>

namespace koruvan {

// One pointer event in canvas pixels. `buttons` are the buttons held; a press or a release
// counts its own button as held.
struct PointerEvent
{
    QPoint pixel;
    Qt::MouseButtons buttons = Qt::NoButton;
    Qt::KeyboardModifiers keys = Qt::NoModifier;

    bool shift() const { return keys & Qt::ShiftModifier; }
    bool ctrl() const { return keys & Qt::ControlModifier; }
    bool alt() const { return keys & Qt::AltModifier; }
    bool left() const { return buttons & Qt::LeftButton; }
    bool right() const { return buttons & Qt::RightButton; }
    bool middle() const { return buttons & Qt::MiddleButton; }
};

// The effective mode of a press or release (MODE).
enum class PointerMode { None, Drag, Pen, Fill };

PointerMode pressMode(Tool tool, const PointerEvent &event);
PointerMode releaseMode(Tool tool, const PointerEvent &event); // Alt fills with any tool

// What a move does (MODE and the MOUSELEFT / MOUSERIGHT / MOUSEMIDDLE flags).
struct MoveRoute
{
    bool pen = false;    // the pen acts (draws, erases, or only follows the pointer)
    bool draw = false;   // draw colour
    bool erase = false;  // erase colour
    bool scroll = false; // the middle-button or scroll-tool drag

    bool operator==(const MoveRoute &) const = default;
};
MoveRoute moveRoute(Tool tool, const PointerEvent &event, bool ctrlBox);

// RIGHTBUTTON of a release: the alternate action (erase with the line, close the outline).
// True with the Ctrl key, the ticked box, the right button, or a release within 9 pixels of the
// outline's first vertex in both directions (only while that vertex lies above column 0).
bool alternateAction(const PointerEvent &event, bool ctrlBox, QPoint firstVertex);

} // namespace koruvan
