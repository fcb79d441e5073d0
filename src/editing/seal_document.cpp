/*
 * Holds the state behind the editor: the canvas with its planes, the checked tool, the pending
 * click points, the lifted selection and the undo history. A typical edit changes the planes,
 * renders them into BMP1 and ends in recordStep, which takes the design from the canvas. While
 * lifted_ is set, recordStep only collects step names, and drags and rotations put snapshots on
 * liftedSteps_; the history gets a single step once the selection is put down or deleted. Changes
 * to the whole design run through changeWhole, which puts a lifted selection down first. Undo
 * therefore looks at the snapshots first, then drops the selection, and only without one goes back
 * in the history.
 */
#include "editing/seal_document.h"

#include "canvas/canvas_texts.h"
#include "editing/corner_shaping.h"
#include "editing/duplicate.h"
#include "editing/region_fill.h"
#include "canvas/preview.h"
#include "canvas/seal_layout.h"
#include "canvas/utf8.h"

#include <algorithm>

namespace koruvan {

SealDocument::SealDocument(QObject *parent) : QObject(parent) {}

// Checking the tool that is already checked changes nothing, so a half-finished line or outline
// keeps its pending point. Code that must lose the point in that case too has to call
// dropPendingPoint itself.
void SealDocument::setTool(Tool tool)
{
    if (tool == tool_)
        return;
    const Tool previous = tool_;
    tool_ = tool;
    dropPendingPoint();
    if (previous == Tool::Select || tool == Tool::Select) {
        canvas_.BMP3CLEAR();
        pointer_.X00 = pointer_.Y00 = -2;
    }
}

void SealDocument::render() { canvas_.ARYTOIMG(canvas_.BMP1, display()); }

// For strokes drawn on the bitmap rather than in the planes. They are read back before the step is
// recorded, because the history takes its state from the canvas.
void SealDocument::commitDrawing(const char *step)
{
    canvas_.rereadAndRender(SealCanvas::ReadBack::Strokes, display());
    recordStep(step);
}

void SealDocument::establishDesign(SealCanvas::ReadBack readBack)
{
    canvas_.rereadAndRender(readBack, display());
    recordStep(editing_texts::kStepOpen);
}

// Clears the lifted state without stamping the selection, so it fits only where the selection was
// put down before or the canvas has been replaced. The pending point is dropped explicitly because
// setTool returns early when Scroll is already checked.
void SealDocument::showNewDesign()
{
    lifted_ = false;
    liftedSteps_.clear();
    liftedDone_.clear();
    dropPendingPoint();
    setTool(Tool::Scroll);
}

bool SealDocument::fill(int x, int y)
{
    if (!contains(x, y))
        return false;
    // The false leaves strokes outside the region alone. MYFLOODFILL renders BMP1 itself, so no
    // render() follows.
    MYFLOODFILL(canvas_, x, y, false, display());
    recordStep(editing_texts::kStepFill);
    setTool(Tool::Scroll);
    // Must come after setTool, which leaves X00 and Y00 at -2 when the tool before was Select.
    pointer_.PREX = pointer_.PREY = pointer_.X00 = pointer_.Y00 = -1;
    return true;
}

// Expects the outline already drawn into BMPARY3. The flood from (0, 0) leaves that mask 1 outside
// the outline and 0 inside or on it, and BUNKAI then moves the strokes under the zeros out of
// BMPARY1 into both selection planes.
void SealDocument::liftOutlinedStrokes()
{
    MYFLOODFILL2(canvas_, 0, 0, true);
    BUNKAI(canvas_);
    enterTransformMode();
    render();
}

// The return value tells only whether the point is on the canvas. A click on an empty, unmasked
// cell also returns true and enters transform mode with nothing lifted, so a caller that wants a
// stroke must test the cell first.
bool SealDocument::selectStroke(int x, int y)
{
    if (!contains(x, y))
        return false;
    MYFLOODSENTAKU(canvas_, x, y, false);
    enterTransformMode();
    render();
    return true;
}

// Snapshots of an earlier selection are dropped, since undo would otherwise put its planes into
// the new one. From here on recordStep no longer reaches the history.
void SealDocument::enterTransformMode()
{
    liftedSteps_.clear();
    liftedDone_.clear();
    // The namespace is needed: the bare name would find this member, which takes no argument.
    koruvan::enterTransformMode(transform_);
    lifted_ = true;
    pointer_.PREX = pointer_.PREY = pointer_.X00 = pointer_.Y00 = -1;
}

void SealDocument::setTransformStep(int step)
{
    transform_.step = std::clamp(step, kMinTransformStep, kMaxTransformStep);
}

// Pushes no snapshot, unlike a drag or a rotation. Undo thus takes arrow steps back together with
// the drag or rotation before them, or drops the whole selection if there was none.
void SealDocument::pressArrow(Arrow arrow)
{
    if (!lifted_)
        return;
    koruvan::pressArrow(transform_, arrow);
    rebuildFloatingSelection(canvas_, transform_);
    render();
    switch (transform_.tool) {
    case TransformTool::Move:
        noteLiftedStep(editing_texts::kStepMove);
        break;
    case TransformTool::Enlarge:
        noteLiftedStep(editing_texts::kStepEnlarge);
        break;
    case TransformTool::Thicken:
        noteLiftedStep(editing_texts::kStepThicken);
        break;
    default:
        noteLiftedStep(editing_texts::kStepBend);
        break;
    }
}

void SealDocument::duplicateSelection(bool mirror)
{
    if (!lifted_)
        return;
    FUKUSEI(canvas_, mirror);
    render();
    noteLiftedStep(mirror ? editing_texts::kStepMirror : editing_texts::kStepDuplicate);
}

// Each name is kept once, in order of first use: move, rotate, move is noted as move, rotate.
void SealDocument::noteLiftedStep(const QString &step)
{
    if (!liftedDone_.contains(step))
        liftedDone_ << step;
}

QString SealDocument::liftedStepName() const
{
    return liftedDone_.isEmpty() ? utf8(editing_texts::kStepSelection)
                                 : liftedDone_.join(utf8(editing_texts::kStepJoiner));
}

// Call it before the change, so that the planes, the transform and the names noted so far are
// those undo returns to. At 20 entries the oldest goes, and undoing past the remaining ones drops
// the selection.
void SealDocument::pushLiftedStep(const char *step)
{
    constexpr std::size_t kMostLiftedSteps = 20;
    if (liftedSteps_.size() == kMostLiftedSteps)
        liftedSteps_.erase(liftedSteps_.begin());
    liftedSteps_.push_back({canvas_.planes.BMPARY3, canvas_.planes.BMPARY4, transform_, liftedDone_, step});
}

// The snapshot is pushed before it is known whether the pointer will move, so each call needs a
// matching endSelectionDrag to remove it again after a plain click.
void SealDocument::beginSelectionDrag()
{
    if (!lifted_)
        return;
    pushLiftedStep(editing_texts::kStepMove);
    dragStart_ = QPoint(transform_.OFFX, transform_.OFFY);
}

// The distance counts from the start of the drag, not from the last event. With a start offset of
// (10, 4), moved (3, -1) gives (13, 3), and a following (5, 0) gives (15, 4), not (18, 3).
void SealDocument::dragSelectionBy(QPoint moved)
{
    if (!lifted_ || liftedSteps_.empty())
        return;
    const QPoint offset = dragStart_ + moved;
    if (offset == QPoint(transform_.OFFX, transform_.OFFY))
        return;
    transform_.OFFX = offset.x();
    transform_.OFFY = offset.y();
    rebuildFloatingSelection(canvas_, transform_);
    render();
    noteLiftedStep(editing_texts::kStepMove);
    emit edited();
}

void SealDocument::endSelectionDrag()
{
    // A press that did not move it is no step.
    if (lifted_ && !liftedSteps_.empty() && liftedSteps_.back().transform == transform_) {
        // A drag out and back has already noted a move, so the names return to those before it.
        // They are read before pop_back destroys the entry.
        liftedDone_ = liftedSteps_.back().done;
        liftedSteps_.pop_back();
    }
}

void SealDocument::rotateSelection(double degrees)
{
    if (!lifted_)
        return;
    pushLiftedStep(editing_texts::kStepRotate);
    rotateFloatingSelection(canvas_, transform_, degrees);
    render();
    noteLiftedStep(editing_texts::kStepRotate);
    emit edited();
}

// The name is taken before liftedDone_ is cleared, and lifted_ is reset before recordStep, which
// would otherwise note the step on the selection instead of in the history.
void SealDocument::showPutDown()
{
    const QString step = liftedStepName();
    liftedSteps_.clear();
    liftedDone_.clear();
    lifted_ = false;
    render();
    recordStep(step);
}

void SealDocument::putDownSelection()
{
    if (!lifted_)
        return;
    koruvan::stampFloatingSelection(canvas_);
    showPutDown();
}

void SealDocument::confirmSelection()
{
    koruvan::confirmSelection(canvas_, transform_);
    showPutDown();
    setTool(Tool::Scroll);
}

namespace {

// Lifts the strokes where `take` holds into both selection planes; clears them elsewhere.
template <typename Take>
void liftWhere(SealCanvas &canvas, Take take)
{
    SealPlanes &p = canvas.planes;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            // Worked out before the stroke plane is cleared below, as it depends on that plane.
            // Where take holds on a stroke, BMPARY3 and BMPARY4 become 1 and BMPARY1 becomes 0.
            const bool selected = take(x, y) && p.BMPARY1.at(x, y);
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = selected;
            if (take(x, y))
                p.BMPARY1.at(x, y) = false;
        }
}

} // namespace

// The order matters: enterTransformMode sets lifted_ and resets the snapshots, so a
// putDownSelection after it would end the new selection at once.
void SealDocument::selectAll()
{
    putDownSelection();
    enterTransformMode();
    liftWhere(canvas_, [](int, int) { return true; });
    render();
}

// Lifts whatever strokes BMPARY1 now holds under the cells marked in BMPARY4; a marked cell
// without a stroke leaves the selection.
void SealDocument::reselect()
{
    putDownSelection();
    enterTransformMode();
    const SealPlane &footprint = canvas_.planes.BMPARY4;
    // The footprint is read before the pass overwrites it, cell by cell in the same order.
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            if (footprint.at(x, y)) {
                p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = p.BMPARY1.at(x, y);
                p.BMPARY1.at(x, y) = false;
            } else {
                p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = false;
            }
        }
    render();
}

void SealDocument::invertSelection()
{
    // The floating selection is taken afresh: what was done to the one before is undone.
    liftedDone_.clear();
    canvas_.BMP3 = makeCanvasImage(width(), height());
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            // Kept aside because BMPARY3 is overwritten next. A lifted cell (1) over an empty
            // stroke cell (0) ends as 0 in both selection planes and 1 in the stroke plane.
            const uint8_t lifted = p.BMPARY3.at(x, y);
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = p.BMPARY1.at(x, y);
            p.BMPARY1.at(x, y) = lifted;
        }
    render();
    // Part of a lifted selection's step; without one the strokes went into the selection
    // planes, a change of its own.
    recordStep(editing_texts::kStepInvert);
}

// The lifted strokes left BMPARY1 when they were selected, so emptying the two selection planes is
// enough to delete them. With lifted_ reset first, the deletion is recorded in the history.
void SealDocument::deleteSelection()
{
    lifted_ = false;
    liftedSteps_.clear();
    liftedDone_.clear();
    canvas_.BMP3 = makeCanvasImage(width(), height());
    canvas_.BMP3CLEAR();
    SealPlanes &p = canvas_.planes;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            p.BMPARY3.at(x, y) = p.BMPARY4.at(x, y) = false;
    setTool(Tool::Pen);
    render();
    koruvan::leaveTransformMode(transform_);
    recordStep(editing_texts::kStepDelete);
}

// Edits of a lifted selection become part of its name. Otherwise edited() is emitted only if the
// history accepts the state.
void SealDocument::recordStep(const QString &step)
{
    if (lifted_) {
        noteLiftedStep(step);
        return;
    }
    DesignState state = currentState();
    state.step = step;
    if (history_.record(std::move(state)))
        emit edited();
}

DesignState SealDocument::currentState() const
{
    DesignState state = DesignState::of(canvas_);
    state.file = filePath_;
    return state;
}

void SealDocument::setFilePath(const QString &path)
{
    filePath_ = path;
    history_.nameLast(path);
    emit edited();
}

void SealDocument::markSaved(const QString &path)
{
    // Needs the old path, so it runs before filePath_ changes.
    history_.renameFile(filePath_, path);
    filePath_ = path;
    // Keeps one saved state per path: saving a, b and a again leaves the state of b and the newer
    // one of a.
    std::erase_if(savedStates_, [&path](const DesignState &s) { return s.file == path; });
    if (const DesignState *last = history_.last())
        savedStates_.push_back(*last);
    emit edited();
}

// Compares with the saved states instead of keeping a flag, so undoing back to a saved design
// makes it unmodified again. An empty history counts as unmodified.
bool SealDocument::modified() const
{
    const DesignState *last = history_.last();
    return last && std::none_of(savedStates_.begin(), savedStates_.end(),
                                [last](const DesignState &s) { return s.file == last->file && s == *last; });
}

bool SealDocument::undo()
{
    std::optional<DesignState> back;
    if (lifted_ && !liftedSteps_.empty()) {
        // Moved out before pop_back, which destroys the entry.
        const LiftedStep step = std::move(liftedSteps_.back());
        liftedSteps_.pop_back();
        canvas_.planes.BMPARY3 = step.lifted;
        canvas_.planes.BMPARY4 = step.floating;
        transform_ = step.transform;
        liftedDone_ = step.done;
        render();
        emit changed();
        emit edited();
        return true;
    }
    // No step reaches the history while a selection is lifted, so its last state is still the one
    // before lifting.
    if (lifted_) {
        // The lifted selection is dropped: the design as it was before lifting.
        if (const DesignState *before = history_.last())
            back = *before;
    } else {
        back = history_.undo(currentState());
    }
    return stepTo(back);
}

bool SealDocument::redo() { return !lifted_ && stepTo(history_.redo()); }

QString SealDocument::undoStep() const
{
    if (!lifted_)
        return history_.undoStep();
    if (!liftedSteps_.empty())
        return utf8(liftedSteps_.back().step);
    // Undo drops the lifted selection with all that was done to it.
    return history_.last() ? liftedStepName() : QString();
}

QString SealDocument::redoStep() const { return lifted_ ? QString() : history_.redoStep(); }

// Scroll is checked even when there is no step to go to; the signals are emitted only when a
// design was restored.
bool SealDocument::stepTo(const std::optional<DesignState> &design)
{
    if (design)
        restore(*design);
    setTool(Tool::Scroll);
    if (design) {
        emit changed();
        emit edited();
    }
    return design.has_value();
}

void SealDocument::restore(const DesignState &design)
{
    design.applyTo(canvas_);
    filePath_ = design.file; // a step back or forward to another file's design names it
    lifted_ = false;
    liftedSteps_.clear();
    liftedDone_.clear();
    dropPendingPoint();
    pointer_.X00 = pointer_.Y00 = -1;
    // The restored design may have another size, and the scratch bitmap must match it.
    if (canvas_.BMP3.size() != canvas_.BMP1.size())
        canvas_.BMP3 = makeCanvasImage(width(), height());
    canvas_.BMP3CLEAR();
    render();
}

void SealDocument::toggleFrame()
{
    changeWhole(editing_texts::kStepWhiteRed, [&] { switchWhiteRed(canvas_, display()); });
    emit changed();
}

// Any negative value in X00 and PREX means that no outline is begun. The scratch bitmap is cleared
// before it is read back, so the abandoned outline is not read in again.
bool SealDocument::cancelOutline()
{
    PointerState &p = pointer_;
    if (tool_ != Tool::Select || (p.X00 < 0 && p.PREX < 0))
        return false;
    canvas_.BMP3CLEAR();
    canvas_.IMGTOARY2(canvas_.BMP3);
    p.PREX = p.PREY = -1;
    p.X00 = p.Y00 = -2;
    render();
    return true;
}

void SealDocument::changeWhole(const char *step, const std::function<void()> &change)
{
    // A lifted selection is put down first, never thrown away, so the step before is whole.
    putDownSelection();
    change();
    // With a selection lifted, one call can leave two steps in the history: the putting down, then
    // this one.
    recordStep(step);
}

// A refused file still leaves the selection put down and emits changed(), but not
// designReplaced(). The earlier history stays, so undo can return to the design before.
FileReadResult SealDocument::replaceDesign(const QString &path)
{
    FileReadResult result;
    changeWhole(editing_texts::kStepOpen, [&] {
        result = openDesignFile(canvas_, path, display());
        if (result.accepted) {
            dropPendingPoint();
            pointer_.X00 = pointer_.Y00 = -1;
        }
    });
    emit changed();
    if (result.accepted)
        emit designReplaced();
    return result;
}

// Unlike the overload taking a path, this starts a new history, and a lifted selection goes with
// the old canvas.
void SealDocument::replaceDesign(SealCanvas design)
{
    canvas_ = std::move(design);
    startHistory();
}

StartupLoad SealDocument::loadAtStartup(const QString &home, const std::function<void(SealCanvas &)> &composeSample,
                                        QStringList *messages)
{
    FileReadResult result;
    const StartupLoad load = startupLoad(
        canvas_, home, [&] { composeSample(canvas_); }, &result, messages);
    startHistory();
    return load;
}

// showNewDesign must precede recordStep: with lifted_ still set, the opening state would only be
// noted as a step of the selection and the history would stay empty.
void SealDocument::startHistory()
{
    history_.clear();
    showNewDesign();
    recordStep(editing_texts::kStepOpen);
    emit changed();
    emit designReplaced();
}

void SealDocument::placeLettering(const QImage &lettering, int sizeIndex)
{
    changeWhole(editing_texts::kStepLettering, [&] {
        koruvan::placeLettering(canvas_, lettering, sizeIndex, display());
        showNewDesign();
    });
    emit changed();
    emit designReplaced();
}

void SealDocument::takeImportedStrokes(const QImage &strokes)
{
    changeWhole(editing_texts::kStepImport, [&] { koruvan::takeImportedStrokes(canvas_, strokes, display()); });
    emit changed();
    emit designReplaced();
}

QString SealDocument::changeSize(int sizeIndex)
{
    QString report;
    changeWhole(editing_texts::kStepSize, [&] { report = changeSealSize(canvas_, sizeIndex, display()); });
    setTool(Tool::Pen);
    emit changed();
    emit designReplaced();
    return report;
}

// Drawn anew on each call. The reference is to BMP5 itself, so a caller that keeps the picture
// past the next call needs a copy.
const QImage &SealDocument::impression()
{
    PREVIEW(canvas_, canvas_.BMP5, display());
    return canvas_.BMP5;
}

// Any tool other than RoundCorner gets the right angle, which reports no messages, so the list is
// then empty.
QStringList SealDocument::shapeCorner(Tool cornerTool, int x1, int y1, int x2, int y2)
{
    canvas_.BMP3 = makeCanvasImage(width(), height());
    canvas_.BMP3CLEAR();
    QStringList messages;
    if (cornerTool == Tool::RoundCorner)
        messages = KADOMARU(canvas_, x1, y1, x2, y2);
    else
        TYOKKAKU(canvas_, x1, y1, x2, y2);
    render();
    recordStep(cornerTool == Tool::RoundCorner ? editing_texts::kStepRoundCorner : editing_texts::kStepRightAngle);
    return messages;
}

} // namespace koruvan
