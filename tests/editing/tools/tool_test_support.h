#pragma once
// A document with the empty seal of size list item 0 (240 x 240) and pointer events in canvas pixels.

#include "support/document_fixture.h"
#include "editing/pointer_tools.h"
#include "canvas/seal_layout.h"

#include <gtest/gtest.h>

namespace koruvan::testing {

struct ToolDesk
{
    ToolDesk() : tools(doc)
    {
        composeEmptySeal(DocumentFixture::canvas(doc), 0);
        doc.establishDesign(SealCanvas::ReadBack::Strokes);
        doc.setTool(Tool::Scroll);
    }

    SealPlanes &planes() { return DocumentFixture::canvas(doc).planes; }
    bool stroke(int x, int y) { return planes().BMPARY1.at(x, y); }
    PointerState &v() { return doc.pointer(); }

    // Sets strokes over a rectangle (inclusive) and renders them as the editor shows them.
    void strokes(int x0, int y0, int x1, int y1, bool on = true)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                planes().BMPARY1.at(x, y) = on;
        doc.render();
    }
    int steps() const { return doc.history().steps(); }
    // Whether the history's last step is the design as it now stands (what undo goes back to
    // from the next action).
    bool recordedAsShown()
    {
        const DesignState *last = doc.history().last();
        return last && *last == DesignState::of(doc.canvas());
    }
    int count(const SealPlane &plane)
    {
        int n = 0;
        for (int y = 0; y < doc.height(); ++y)
            for (int x = 0; x < doc.width(); ++x)
                n += plane.at(x, y);
        return n;
    }

    ToolResult press(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        return tools.press({p, b, k});
    }
    ToolResult move(QPoint p, Qt::MouseButtons b = Qt::NoButton, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        return tools.move({p, b, k});
    }
    ToolResult release(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        return tools.release({p, b, k});
    }
    ToolResult click(QPoint p, Qt::MouseButtons b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        press(p, b, k);
        return release(p, b, k);
    }
    // An outline closed by a right-button click at its last vertex.
    void outline(std::initializer_list<QPoint> vertices)
    {
        doc.setTool(Tool::Select);
        const QPoint *last = vertices.end() - 1;
        for (const QPoint *p = vertices.begin(); p != last; ++p)
            click(*p);
        click(*last, Qt::RightButton);
    }

    SealDocument doc;
    PointerTools tools;
};

class ToolFixture : public ::testing::Test, public ToolDesk
{};

} // namespace koruvan::testing
