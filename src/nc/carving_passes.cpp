#include "nc/carving_passes.h"

#include "nc/nc_texts.h"
#include "canvas/numbers.h"

#include <algorithm>
#include <span>
#include <vector>

namespace koruvan {

namespace {

enum class Rule {
    ShorterSideFirst,
    StepRight,
    StepDown,
    StepLeft,
    StepUp,
    JumpRight,
    JumpLeft,
    ReachDownRight,
    ReachDownLeft,
};

enum class Move { None, XF, XR, YF, YR };

bool isColumnMove(Move move) { return move == Move::XF || move == Move::XR; }

constexpr Rule kOutlineRules[] = {Rule::StepRight, Rule::StepDown, Rule::StepLeft,       Rule::StepUp,
                                  Rule::JumpRight, Rule::JumpLeft, Rule::ReachDownRight, Rule::ReachDownLeft};

// The main pass prefers horizontal moves and jumps to stepping down and steps up last, so
// it sweeps row by row in alternating directions.
constexpr Rule kMainRules[] = {Rule::ShorterSideFirst, Rule::StepRight,     Rule::StepLeft,
                               Rule::JumpRight,        Rule::JumpLeft,      Rule::StepDown,
                               Rule::ReachDownRight,   Rule::ReachDownLeft, Rule::StepUp};

enum class EdgeRule { KeepOnlyEdges, DropEdges, KeepAll };

struct PassData
{
    const char *marker;
    const char *returnMarker;
    std::span<const Rule> rules;
    EdgeRule edges;
    QString depth;
    std::optional<QString> feed;
};

// The tile order: (tile column, tile row), serpentine from the top-left.
constexpr int kTiles = 5;
constexpr int kTileOrder[kTiles * kTiles][2] = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2},
    {3, 2}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4},
};

class CarvingPass
{
public:
    CarvingPass(const SealPlane &carving, const CarvingSettings &settings, const PassData &pass, QStringList &nccode)
        : transform_(settings.transform), settings_(settings), pass_(pass), out_(nccode), width_(transform_.width()),
          height_(transform_.height())
    {
        buildPassPlane(carving);
    }

    void run()
    {
        if (width_ < 3 || height_ < 3)
            return;
        const double rowStep = height_ / 5.0, columnStep = width_ / 5.0;
        for (const auto &tile : kTileOrder) {
            const int tileColumn = tile[0], tileRow = tile[1];
            const int firstRow = static_cast<int>(roundHalfEven(rowStep * tileRow)) + 1;
            const int lastRow = std::min(static_cast<int>(roundHalfEven(rowStep * (tileRow + 1))), height_ - 2);
            const int firstColumn = static_cast<int>(roundHalfEven(columnStep * tileColumn)) + 1;
            const int lastColumn = std::min(static_cast<int>(roundHalfEven(columnStep * (tileColumn + 1))), width_ - 2);
            for (int row = firstRow; row <= lastRow; ++row)
                for (int col = firstColumn; col <= lastColumn; ++col)
                    if (remaining_[index(row, col)] && !trace(row, col))
                        return;
        }
    }

private:
    int index(int r, int c) const { return r * width_ + c; }
    bool uncut(int r, int c) const { return remaining_[index(r, c)]; }
    bool cut(int r, int c) const
    {
        const int i = index(r, c);
        return target_[i] && !remaining_[i];
    }

    // The target and remaining planes, addressed (row, column); everything outside rows
    // 1 .. H-2 and columns 1 .. W-2 stays false, which bounds every search.
    void buildPassPlane(const SealPlane &carving)
    {
        const size_t cells = static_cast<size_t>(std::max(width_, 0)) * std::max(height_, 0);
        target_.assign(cells, 0);
        for (int r = 1; r <= height_ - 2; ++r) {
            const uint8_t *above = carving.row(r - 1), *here = carving.row(r), *below = carving.row(r + 1);
            for (int c = 1; c <= width_ - 2; ++c) {
                if (!here[c])
                    continue;
                const bool edge = !(above[c - 1] && above[c] && above[c + 1] && here[c - 1] && here[c + 1] &&
                                    below[c - 1] && below[c] && below[c + 1]);
                bool keep = true;
                if (pass_.edges == EdgeRule::KeepOnlyEdges)
                    keep = edge;
                else if (pass_.edges == EdgeRule::DropEdges)
                    keep = !edge;
                target_[index(r, c)] = keep;
            }
        }
        remaining_ = target_;
    }

    // One search step from (r, c): the first rule that holds sets the move and the new pixel.
    bool search(int &r, int &c)
    {
        for (const Rule rule : pass_.rules) {
            switch (rule) {
            case Rule::ShorterSideFirst:
                if (uncut(r, c - 1)) {
                    // Compare the uncut stretches left and right; step left only when the
                    // left one is strictly shorter.
                    for (int k = 1;; ++k) {
                        const bool left = uncut(r, c - k), right = uncut(r, c + k);
                        if (!left) {
                            if (right)
                                return land(r, c - 1, Move::XR, r, c);
                            break;
                        }
                        if (!right)
                            break;
                    }
                }
                break;
            case Rule::StepRight:
                if (uncut(r, c + 1))
                    return land(r, c + 1, Move::XF, r, c);
                break;
            case Rule::StepDown:
                if (uncut(r + 1, c))
                    return land(r + 1, c, Move::YF, r, c);
                break;
            case Rule::StepLeft:
                if (uncut(r, c - 1))
                    return land(r, c - 1, Move::XR, r, c);
                break;
            case Rule::StepUp:
                if (uncut(r - 1, c))
                    return land(r - 1, c, Move::YR, r, c);
                break;
            case Rule::JumpRight: {
                int k = 1;
                while (cut(r, c + k))
                    ++k;
                if (k > 1 && uncut(r, c + k))
                    return land(r, c + k, Move::XF, r, c);
                break;
            }
            case Rule::JumpLeft: {
                int k = 1;
                while (cut(r, c - k))
                    ++k;
                if (k > 1 && uncut(r, c - k))
                    return land(r, c - k, Move::XR, r, c);
                break;
            }
            case Rule::ReachDownRight:
                for (int k = 1; cut(r, c + k); ++k)
                    if (uncut(r + 1, c + k))
                        return land(r, c + k, Move::XF, r, c);
                break;
            case Rule::ReachDownLeft:
                for (int k = 1; cut(r, c - k); ++k)
                    if (uncut(r + 1, c - k))
                        return land(r, c - k, Move::XR, r, c);
                break;
            }
        }
        return false;
    }

    bool land(int newRow, int newColumn, Move move, int &r, int &c)
    {
        r = newRow;
        c = newColumn;
        lastMove_ = move;
        lastMoveMm_ = isColumnMove(move) ? transform_.columnMm(newColumn) : transform_.rowMm(newRow);
        return true;
    }

    // The pending run ends; its end becomes the next vertex of the cut.
    void writeVertex()
    {
        if (isColumnMove(runMove_))
            vertexXMm_ = runEndMm_;
        else if (runMove_ != Move::None)
            vertexYMm_ = runEndMm_;
        const CoordinateTexts next = coordinateTexts(transform_.rotate(vertexXMm_, vertexYMm_));
        out_ << cutLine(next.x, next.y);
        vertices_ << cutLine(vertexXText_, vertexYText_);
        vertexXText_ = next.x;
        vertexYText_ = next.y;
    }

    static QString cutLine(const QString &x, const QString &y)
    {
        return QLatin1String(nc_texts::kCutX) + x + QLatin1String(nc_texts::kY) + y;
    }

    // One trace from a start pixel; false when the pass cannot go on.
    bool trace(int row, int col)
    {
        vertexXMm_ = transform_.columnMm(col);
        vertexYMm_ = transform_.rowMm(row);
        const CoordinateTexts start = coordinateTexts(transform_.rotate(vertexXMm_, vertexYMm_));
        vertexXText_ = start.x;
        vertexYText_ = start.y;
        out_ << QString::fromLatin1(pass_.marker);
        out_ << QLatin1String(nc_texts::kRapidX) + vertexXText_ + QLatin1String(nc_texts::kY) + vertexYText_;
        vertices_.clear();
        // A pass without a feed cannot build its plunge line: it ends here, keeping what it wrote.
        if (!pass_.feed)
            return false;
        out_ << QLatin1String(nc_texts::kPlungeZ) + pass_.depth + QLatin1String(nc_texts::kSpaceFeed) + *pass_.feed;
        runMove_ = Move::None;

        int r = row, c = col;
        while (search(r, c)) {
            remaining_[index(r, c)] = 0;
            moved_ = true;
            if (lastMove_ == runMove_) {
                runEndMm_ = lastMoveMm_;
            } else {
                writeVertex();
                runEndMm_ = lastMoveMm_;
                runMove_ = lastMove_;
            }
        }

        // The pending run ends the trace; once the pass has moved at all, a trace that made no
        // move still writes its start point as a vertex.
        if (moved_) {
            runEndMm_ = lastMoveMm_;
            writeVertex();
            runMove_ = Move::None;
        }
        if (settings_.backAndForth && !vertices_.isEmpty()) {
            out_ << QString::fromLatin1(pass_.returnMarker);
            out_ << vertices_.last() + QLatin1String(nc_texts::kSpaceFeed) + settings_.returnFeed;
            for (qsizetype i = vertices_.size() - 2; i >= 0; --i)
                out_ << vertices_[i];
        }
        out_ << QLatin1String(nc_texts::kTraceLift);
        return true;
    }

    const MachineTransform &transform_;
    const CarvingSettings &settings_;
    const PassData &pass_;
    QStringList &out_;
    const int width_;
    const int height_;
    std::vector<uint8_t> target_;    // the pass plane as built
    std::vector<uint8_t> remaining_; // the pass plane less every pixel a move has landed on

    bool moved_ = false; // of the whole pass, never reset
    // The last move: its direction and the position, along that move's axis, of the pixel it
    // landed on (millimetres before rotation).
    Move lastMove_ = Move::None;
    double lastMoveMm_ = 0.0;
    // The run of equal moves not yet written out (None: no run) and the position it has reached.
    Move runMove_ = Move::None;
    double runEndMm_ = 0.0;
    // The last vertex written: its position before rotation and its coordinate texts after.
    double vertexXMm_ = 0.0, vertexYMm_ = 0.0;
    QString vertexXText_, vertexYText_;
    QStringList vertices_; // the current trace's cut lines, each one vertex behind, for the way back
};

} // namespace

void HONBORI2(const SealPlane &carving, const CarvingSettings &settings, QStringList &nccode)
{
    // Equal depth texts let the main pass cut the edge ring too; the outline pass cuts it again.
    const PassData pass{nc_texts::kMainMarker,
                        nc_texts::kMainReturnMarker,
                        kMainRules,
                        settings.outlineDepth == settings.mainDepth ? EdgeRule::KeepAll : EdgeRule::DropEdges,
                        settings.mainDepth,
                        settings.mainFeed};
    CarvingPass(carving, settings, pass, nccode).run();
}

void RINKAKUHORI(const SealPlane &carving, const CarvingSettings &settings, QStringList &nccode)
{
    const PassData pass{nc_texts::kOutlineMarker, nc_texts::kOutlineReturnMarker, kOutlineRules,
                        EdgeRule::KeepOnlyEdges,  settings.outlineDepth,          settings.outlineFeed};
    CarvingPass(carving, settings, pass, nccode).run();
}

} // namespace koruvan
