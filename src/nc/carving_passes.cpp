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
        : t_(settings.transform), settings_(settings), pass_(pass), out_(nccode), width_(t_.width()),
          height_(t_.height())
    {
        buildPassPlane(carving);
    }

    void run()
    {
        if (width_ < 3 || height_ < 3)
            return;
        const double rowStep = height_ / 5.0, columnStep = width_ / 5.0;
        for (const auto &tile : kTileOrder) {
            const int p = tile[0], q = tile[1];
            const int row0 = static_cast<int>(roundHalfEven(rowStep * q)) + 1;
            const int row1 = std::min(static_cast<int>(roundHalfEven(rowStep * (q + 1))), height_ - 2);
            const int col0 = static_cast<int>(roundHalfEven(columnStep * p)) + 1;
            const int col1 = std::min(static_cast<int>(roundHalfEven(columnStep * (p + 1))), width_ - 2);
            for (int row = row0; row <= row1; ++row)
                for (int col = col0; col <= col1; ++col)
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

    // RGBC2 and RGBC3, addressed (row, column); everything outside rows 1 .. H-2 and
    // columns 1 .. W-2 stays false, which bounds every search.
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
        I1_ = move;
        I3_ = isColumnMove(move) ? t_.columnMm(newColumn) : t_.rowMm(newRow);
        return true;
    }

    // The pending run ends; its end becomes the next vertex of the cut.
    void writeVertex()
    {
        if (isColumnMove(TXT2_))
            TX4_ = TXT3_;
        else if (TXT2_ != Move::None)
            TY4_ = TXT3_;
        const CoordinateTexts next = coordinateTexts(t_.rotate(TX4_, TY4_));
        out_ << cutLine(next.x, next.y);
        vertices_ << cutLine(TX4D_, TY4D_);
        TX4D_ = next.x;
        TY4D_ = next.y;
    }

    static QString cutLine(const QString &x, const QString &y)
    {
        return QLatin1String(nc_texts::kCutX) + x + QLatin1String(nc_texts::kY) + y;
    }

    // One trace from a start pixel; false when the pass cannot go on.
    bool trace(int row, int col)
    {
        TX4_ = t_.columnMm(col);
        TY4_ = t_.rowMm(row);
        const CoordinateTexts start = coordinateTexts(t_.rotate(TX4_, TY4_));
        TX4D_ = start.x;
        TY4D_ = start.y;
        out_ << QString::fromLatin1(pass_.marker);
        out_ << QLatin1String(nc_texts::kRapidX) + TX4D_ + QLatin1String(nc_texts::kY) + TY4D_;
        vertices_.clear();
        // A pass without a feed cannot build its plunge line: it ends here, keeping what it wrote.
        if (!pass_.feed)
            return false;
        out_ << QLatin1String(nc_texts::kPlungeZ) + pass_.depth + QLatin1String(nc_texts::kSpaceFeed) + *pass_.feed;
        TXT2_ = Move::None;

        int r = row, c = col;
        while (search(r, c)) {
            remaining_[index(r, c)] = 0;
            moved_ = true;
            if (I1_ == TXT2_) {
                TXT3_ = I3_;
            } else {
                writeVertex();
                TXT3_ = I3_;
                TXT2_ = I1_;
            }
        }

        if (moved_) {
            TXT3_ = I3_;
            writeVertex();
            TXT2_ = Move::None;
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

    const MachineTransform &t_;
    const CarvingSettings &settings_;
    const PassData &pass_;
    QStringList &out_;
    const int width_;
    const int height_;
    std::vector<uint8_t> target_;    // RGBC3
    std::vector<uint8_t> remaining_; // RGBC2

    bool moved_ = false; // of the whole pass, never reset
    Move I1_ = Move::None;
    double I3_ = 0.0;
    Move TXT2_ = Move::None;
    double TXT3_ = 0.0;
    double TX4_ = 0.0, TY4_ = 0.0;
    QString TX4D_, TY4D_;
    QStringList vertices_; // nccode3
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
