/*
 * Stores designs as compact snapshots and steps back and forth through them. DesignState::of packs
 * three planes to one bit a cell and compresses them; applyTo reverses this into a canvas.
 * DesignHistory keeps two stacks: the back of behind_ is the state recorded last, the back of
 * ahead_ the next one to redo. Undo and redo move states between them and return a copy for the
 * caller to apply, while record empties ahead_ because a new change starts another branch.
 */
#include "editing/design_history.h"

#include "canvas/seal_sizes.h"
#include "editing/editing_texts.h"
#include "canvas/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace koruvan {

namespace {

// The planes a state keeps, in the order they are stored.
SealPlane SealPlanes::*const kKeptPlanes[] = {&SealPlanes::BMPARY1, &SealPlanes::BMPARYWAKU, &SealPlanes::BMPARYINZAI};

// The first `side` cells of a plane's row as bits: cell x is bit x % 8 of out[x / 8]. Eight
// cells at a time: each byte made 0 or 1, then the eight gathered into the top byte by one
// multiplication (byte i lands on bit 56 + i, and no two partial products meet).
void packRow(const uint8_t *row, int side, uchar *out)
{
    static_assert(std::endian::native == std::endian::little, "cell x + i is byte i of the word");
    int x = 0;
    for (; x + 8 <= side; x += 8) {
        uint64_t bytes;
        std::memcpy(&bytes, row + x, sizeof bytes);
        constexpr uint64_t kLowSeven = 0x7f7f7f7f7f7f7f7f;
        // Adding 0x7f to a byte's low seven bits sets bit 7 when any of them is set, and the OR
        // brings in bit 7 itself; the largest sum is 0xfe, so nothing carries into the next cell.
        // Cells 1, 0, 0, 2, 0, 0, 0, 0 give ones in bytes 0 and 3, packed as 0x09.
        const uint64_t ones = ((((bytes & kLowSeven) + kLowSeven) | bytes) >> 7) & 0x0101010101010101;
        out[x >> 3] = uchar((ones * 0x0102040810204080) >> 56);
    }
    // The last side % 8 cells are ORed in one by one, so `out` must be zeroed beforehand.
    for (; x < side; ++x)
        if (row[x])
            out[x >> 3] |= uchar(1u << (x & 7));
}

} // namespace

// Equality compares the compressed bytes, so every state must be packed in the same order and at
// the same level.
DesignState DesignState::of(const SealCanvas &canvas)
{
    DesignState state;
    state.side = std::min(canvas.width(), kPlaneSide);
    state.sizeIndex = canvas.sizeIndex;
    const int side = state.side;
    // Rows start on a whole byte: side 520 takes 65 bytes a row, 101400 for the three planes.
    const qsizetype rowBytes = (side + 7) / 8;
    QByteArray bits(rowBytes * side * qsizetype(std::size(kKeptPlanes)), '\0');
    auto *out = reinterpret_cast<uchar *>(bits.data());
    for (SealPlane SealPlanes::*plane : kKeptPlanes) {
        const SealPlane &cells = canvas.planes.*plane;
        for (int y = 0; y < side; ++y, out += rowBytes)
            packRow(cells.row(y), side, out);
    }
    // Designs are mostly empty rows and long runs: zlib's fastest level shrinks them well.
    state.planes = qCompress(bits, 1);
    return state;
}

void DesignState::applyTo(SealCanvas &canvas) const
{
    if (canvas.width() != side) {
        canvas.resizeCanvas(side);
        canvas.BMP3 = makeCanvasImage(side, side);
    }
    canvas.sizeIndex = sizeIndex;
    const QByteArray bits = qUncompress(planes);
    const qsizetype rowBytes = (side + 7) / 8;
    const auto *in = reinterpret_cast<const uchar *>(bits.constData());
    // Data that does not unpack to the exact size clears the planes instead of being read past its
    // end.
    const bool whole = bits.size() == rowBytes * side * qsizetype(std::size(kKeptPlanes));
    for (SealPlane SealPlanes::*plane : kKeptPlanes) {
        SealPlane &cells = canvas.planes.*plane;
        for (int y = 0; y < side; ++y, in += rowBytes) {
            uint8_t *row = cells.row(y);
            if (!whole) {
                std::fill_n(row, side, uint8_t(0));
                continue;
            }
            for (int x = 0; x < side; ++x)
                row[x] = (in[x >> 3] >> (x & 7)) & 1;
        }
    }
    // The selection planes hold no design of their own once nothing is lifted.
    for (int y = 0; y < side; ++y) {
        std::fill_n(canvas.planes.BMPARY3.row(y), side, uint8_t(0));
        std::fill_n(canvas.planes.BMPARY4.row(y), side, uint8_t(0));
    }
}

void DesignHistory::nameLast(const QString &file)
{
    if (!behind_.empty())
        behind_.back().file = file;
}

void DesignHistory::renameFile(const QString &from, const QString &to)
{
    auto rename = [&](DesignState &s) {
        if (s.file == from)
            s.file = to;
    };
    std::for_each(behind_.begin(), behind_.end(), rename);
    std::for_each(ahead_.begin(), ahead_.end(), rename);
}

bool DesignHistory::record(DesignState state)
{
    // An equal state leaves ahead_ alone, so redo survives an operation that changed nothing.
    if (!behind_.empty() && behind_.back() == state)
        return false;
    behind_.push_back(std::move(state));
    ahead_.clear();
    while (behind_.size() > static_cast<size_t>(kMostSteps))
        behind_.pop_front();
    return true;
}

std::optional<DesignState> DesignHistory::undo(const DesignState &current)
{
    if (behind_.empty())
        return std::nullopt;
    // The current design differs from the last recorded one, so it goes to ahead_, and behind_
    // keeps its back, which is the state to return to.
    if (!(behind_.back() == current)) {
        ahead_.push_back(current);
        if (ahead_.back().step.isEmpty())
            ahead_.back().step = utf8(editing_texts::kStepOther);
        return behind_.back();
    }
    if (behind_.size() < 2)
        return std::nullopt;
    // With A and B recorded and B current, B moves to ahead_ and A is returned.
    ahead_.push_back(std::move(behind_.back()));
    behind_.pop_back();
    return behind_.back();
}

std::optional<DesignState> DesignHistory::redo()
{
    if (ahead_.empty())
        return std::nullopt;
    behind_.push_back(std::move(ahead_.back()));
    ahead_.pop_back();
    // Redoing a change that was never recorded adds a state behind_ did not hold before, so the
    // limit is applied here too.
    while (behind_.size() > static_cast<size_t>(kMostSteps))
        behind_.pop_front();
    return behind_.back();
}

QString DesignHistory::undoStep() const { return behind_.size() < 2 ? QString() : behind_.back().step; }

QString DesignHistory::redoStep() const { return ahead_.empty() ? QString() : ahead_.back().step; }

const DesignState *DesignHistory::last() const { return behind_.empty() ? nullptr : &behind_.back(); }

qsizetype DesignHistory::bytes() const
{
    qsizetype total = 0;
    for (const DesignState &s : behind_)
        total += s.bytes();
    for (const DesignState &s : ahead_)
        total += s.bytes();
    return total;
}

void DesignHistory::clear()
{
    behind_.clear();
    ahead_.clear();
}

} // namespace koruvan
