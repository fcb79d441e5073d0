#pragma once
// The undo history of a design: up to kMostSteps states of the design, each stored compactly
// (the stroke, frame and face planes over the canvas, one bit a pixel, compressed; a step of a
// 520 x 520 design costs a few kilobytes), and the states ahead of the current one for redo.
//
// The document records one state at the end of each operation, named for the operation; an
// operation that left the design as it was records nothing (the state equals the last one).
// Undo goes back one step; a change that no operation recorded (a design built by hand) is
// undone first, as a step of its own.

#include "canvas/seal_planes.h"
#include "canvas/size_change.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace koruvan {

struct DesignState
{
    int side = 0;
    int sizeIndex = 0;
    QByteArray planes; // compressed bits of BMPARY1, BMPARYWAKU, BMPARYINZAI, row by row
    QString file;      // the design's file at this step; no part of the design itself
    QString step;      // the operation that led to this state ("塗り"); empty for the first

    // The same design, whatever file it was in.
    bool operator==(const DesignState &other) const
    {
        return side == other.side && sizeIndex == other.sizeIndex && planes == other.planes;
    }

    static DesignState of(const SealCanvas &canvas);
    // Puts the state into the canvas: size, planes (the selection planes cleared), sizeIndex.
    // The caller re-renders.
    void applyTo(SealCanvas &canvas) const;
    qsizetype bytes() const { return planes.size() + qsizetype(sizeof(*this)); }
};

class DesignHistory
{
public:
    static constexpr int kMostSteps = 100;

    // Records the current state; false when it equals the last one (nothing recorded).
    bool record(DesignState state);
    // The state to go back to, given the current one; nullopt when there is none.
    std::optional<DesignState> undo(const DesignState &current);
    // The state to go forward to; nullopt when there is none.
    std::optional<DesignState> redo();

    // The design recorded last is now in `file` (opened, saved, or in none).
    void nameLast(const QString &file);
    // Every state in `from` is in `to` now (the design was saved under another name).
    void renameFile(const QString &from, const QString &to);
    // The state recorded last (what an unrecorded change goes back to); null when none.
    const DesignState *last() const;
    bool canRedo() const { return !ahead_.empty(); }
    // What undo and redo would take back or do again; empty when there is nothing.
    QString undoStep() const;
    QString redoStep() const;
    int steps() const { return static_cast<int>(behind_.size()); }
    qsizetype bytes() const;
    void clear();

private:
    std::deque<DesignState> behind_; // the last one is the state recorded last
    std::vector<DesignState> ahead_; // redo, the next one last
};

} // namespace koruvan
