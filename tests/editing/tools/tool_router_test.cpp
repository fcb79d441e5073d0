/*
 * Tables of inputs and expected answers pin down how the tool, the mouse buttons and the modifier
 * keys together decide what a pointer event does. A press and a release get one mode apiece, a
 * move gets four separate flags, and a release also gets a yes or no for its alternate action. The
 * functions under test receive the Ctrl box and the first vertex as arguments, so the rows need no
 * document or widget.
 */
#include "editing/tool_router.h"

#include <gtest/gtest.h>

using namespace koruvan;

namespace {

constexpr auto L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
constexpr auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;

// Press and release are separate columns because they can differ: Fill with the left button
// expects None on the press and Fill on the release.
struct ModeCase
{
    Tool tool;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers keys;
    PointerMode press, release;
};

} // namespace

TEST(ToolRouter, PressAndReleaseModes)
{
    using P = PointerMode;
    const ModeCase cases[] = {
        {Tool::Scroll, L, none, P::Drag, P::Drag}, {Tool::Scroll, R, none, P::Drag, P::Drag},
        {Tool::Scroll, L, shift, P::Pen, P::Pen},  {Tool::Scroll, L, ctrl, P::Pen, P::Pen},
        {Tool::Pen, L, none, P::Pen, P::Pen},      {Tool::Pen, M, none, P::Drag, P::Drag},
        {Tool::Pen, M, shift, P::Drag, P::Drag},   {Tool::Fill, L, none, P::None, P::Fill},
        {Tool::Line, L, alt, P::None, P::Fill}, // Alt fills with any tool
        {Tool::Scroll, L, alt, P::Drag, P::Fill},  {Tool::Select, L, alt, P::None, P::Fill},
        {Tool::None, L, alt, P::None, P::Fill},    {Tool::Line, L, none, P::None, P::None},
        {Tool::Select, L, ctrl, P::None, P::None}, {Tool::RoundCorner, L, none, P::None, P::None},
    };
    for (const ModeCase &c : cases) {
        const PointerEvent event{QPoint(5, 5), c.buttons, c.keys};
        // The rows have no names, so a failure prints tool, buttons and keys as numbers to
        // identify its row.
        EXPECT_EQ(pressMode(c.tool, event), c.press) << int(c.tool) << " " << int(c.buttons) << " " << int(c.keys);
        EXPECT_EQ(releaseMode(c.tool, event), c.release) << int(c.tool) << " " << int(c.buttons) << " " << int(c.keys);
    }
}

TEST(ToolRouter, MoveRoutes)
{
    struct Case
    {
        Tool tool;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers keys;
        // The box is not the same as holding Ctrl: for the scroll tool with the left button the
        // key gives pen and erase, the box erase and scroll.
        bool ctrlBox;
        MoveRoute route; // pen, draw, erase, scroll
    };
    // The four flags are independent and several may be set at once. The right button with the
    // scroll tool expects erase alone, and Line with the left button expects draw without pen.
    const Case cases[] = {
        // scroll tool: any button scrolls, Shift draws, the Ctrl key erases, the box alone scrolls
        {Tool::Scroll, L, none, false, {false, false, false, true}},
        {Tool::Scroll, R, none, false, {false, false, true, false}},
        {Tool::Scroll, L, shift, false, {true, true, false, false}},
        {Tool::Scroll, L, ctrl, false, {true, false, true, false}},
        {Tool::Scroll, L, none, true, {false, false, true, true}},
        {Tool::Scroll, Qt::NoButton, none, false, {false, false, false, false}},
        // pen tool: left draws, right or Ctrl or the box erases, Shift-left and middle do not draw
        {Tool::Pen, L, none, false, {true, true, false, false}},
        {Tool::Pen, R, none, false, {true, false, true, false}},
        {Tool::Pen, L, ctrl, false, {true, false, true, false}},
        {Tool::Pen, L, none, true, {true, false, true, false}},
        {Tool::Pen, L, shift, false, {false, false, false, true}},
        {Tool::Pen, M, none, false, {true, false, false, true}},
        {Tool::Pen, Qt::NoButton, none, false, {true, false, false, false}},
        // other tools never draw while moving
        {Tool::Line, L, none, false, {false, true, false, false}},
        {Tool::Fill, M, shift, false, {true, true, false, false}},
    };
    for (const Case &c : cases) {
        const MoveRoute r = moveRoute(c.tool, PointerEvent{QPoint(5, 5), c.buttons, c.keys}, c.ctrlBox);
        EXPECT_EQ(r, c.route) << int(c.tool) << " buttons " << int(c.buttons) << " keys " << int(c.keys) << " box "
                              << c.ctrlBox << " got " << r.pen << r.draw << r.erase << r.scroll;
    }
}

// A release is alternate through the right button, Ctrl, the box, or nearness to the first vertex.
// Nearness is measured per axis: (109, 91) is 9 away from (100, 100) in x and in y and counts,
// although the straight distance is above 12.
TEST(ToolRouter, AlternateActionOfARelease)
{
    struct Case
    {
        QPoint at;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers keys;
        bool ctrlBox;
        // Rows about buttons and keys use (-1, -1), so that nearness cannot decide them.
        QPoint firstVertex;
        bool alternate;
    };
    const Case cases[] = {
        {{100, 100}, L, none, false, {-1, -1}, false},
        {{100, 100}, R, none, false, {-1, -1}, true},
        {{100, 100}, L, ctrl, false, {-1, -1}, true},
        {{100, 100}, L, none, true, {-1, -1}, true},
        {{109, 91}, L, none, false, {100, 100}, true},   // 9 pixels away in both directions
        {{110, 100}, L, none, false, {100, 100}, false}, // 10 pixels: a new vertex
        {{100, 90}, L, none, false, {100, 100}, false},
        {{5, 5}, L, none, false, {0, 0}, false}, // a first vertex in column 0 does not count
    };
    for (const Case &c : cases)
        EXPECT_EQ(alternateAction(PointerEvent{c.at, c.buttons, c.keys}, c.ctrlBox, c.firstVertex), c.alternate)
            << c.at.x() << "," << c.at.y();
}
