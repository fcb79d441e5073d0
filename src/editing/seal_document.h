#pragma once
// The design being edited, without any widget: the seal canvas (planes, bitmaps, size), whether
// a selection is lifted, the undo history, and the editing session around it (the current
// pointer tool and its pending points, the "Ctrl" box, the pen width, the face style). The
// application owns one document and hands it to the windows and the command line. The windows
// read it and change it only through its operations; the planes and bitmaps are written by the
// document itself and by its pointer tools.
//
// How a selection is pictured follows from the document: while a selection is lifted the
// transform panel is shown and the floating selection is drawn dark green; otherwise the tool
// bar is shown and the selection mask is drawn grey.
//
// Every operation that changes the design records it as one step of the history, named for the
// operation, when it is done; one that leaves the design as it was records nothing. What is
// done to a lifted selection, from lifting to putting it down, is one step, recorded when it
// is put down and named for what was done to it.

#include "canvas/design_files.h"
#include "editing/design_history.h"
#include "editing/editing_texts.h"
#include "editing/selection_transforms.h"
#include "canvas/seal_planes.h"
#include "canvas/size_change.h"
#include "canvas/utf8.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace koruvan {

// The tool radio buttons of the tool bar (None: no button checked).
enum class Tool {
    None,
    Scroll,      // RadioButton1 "スクロール"
    Pen,         // RadioButton2 "ペン"
    Fill,        // RadioButton3 "塗り"
    Line,        // RadioButton7 "直線"
    Select,      // RadioButton9 "選択"
    RectSelect,  // RadioButton10 "四角で選択" (hidden, chosen from the select menu)
    RoundCorner, // RadioButton13 "角丸" (hidden, chosen from the edit menu)
    RightAngle,  // RadioButton14 "直角" (hidden, chosen from the edit menu)
};

// Where the pointer tools stand between events.
struct PointerState
{
    int PREX = -1, PREY = -1; // pending point
    int X1 = 0, Y1 = 0;       // canvas pixel under the pointer at the current event
    int X00 = 0, Y00 = 0;     // first vertex of the outline being drawn
};

class SealDocument : public QObject
{
    Q_OBJECT
public:
    explicit SealDocument(QObject *parent = nullptr);

    const SealCanvas &canvas() const { return canvas_; }
    PointerState &pointer() { return pointer_; }
    const PointerState &pointer() const { return pointer_; }
    int width() const { return canvas_.width(); }
    int height() const { return canvas_.height(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }

    // --- selection state -------------------------------------------------------------------
    bool selectionLifted() const { return lifted_; }
    // A selection is lifted and the canvas pixel is part of it: a drag from there moves it.
    bool floatsAt(QPoint pixel) const
    {
        return lifted_ && contains(pixel.x(), pixel.y()) && canvas_.planes.BMPARY4.at(pixel.x(), pixel.y());
    }
    SelectionDisplay display() const { return lifted_ ? SelectionDisplay::Lifted : SelectionDisplay::Outlining; }

    // --- session ---------------------------------------------------------------------------
    Tool tool() const { return tool_; }
    // Checks a tool button. A change of tool drops the pending point; choosing or leaving the
    // select tool also clears the scratch bitmap and forgets the outline's first vertex.
    void setTool(Tool tool);
    // CheckBox1 "Ctrl": a held Ctrl key for the pointer tools, connect mode for the transforms.
    bool ctrlBox() const { return transform_.connect; }
    void setCtrlBox(bool ticked) { transform_.connect = ticked; }
    int penWidth = 2; // ComboBox4: 1 ... 10 canvas pixels
    // Framed or not, as the planes show it; the white/red switch's caption is drawn from it.
    FaceStyle faceStyle() const { return faceStyleOf(canvas_); }
    void dropPendingPoint() { pointer_.PREX = pointer_.PREY = -1; }

    // --- whole-design operations ---------------------------------------------------------
    // Each is one undo step and ends with changed(); a lifted selection is put down first,
    // never thrown away.

    // Open ("開く"): the design file at path replaces this one (an empty path: the dialog was
    // cancelled), the pending point and the outline in progress forgotten. A file that is no
    // design changes nothing; the result says why.
    FileReadResult replaceDesign(const QString &path);
    // A design read elsewhere (the command line's input file) replaces this one and starts a
    // fresh history; no selection is lifted, the scroll tool is checked.
    void replaceDesign(SealCanvas design);
    // The start-up load: the autosave in the home folder `home`, or, without one, the sample
    // seal that composeSample letters into the canvas. Starts a fresh history; the messages
    // are for the user.
    StartupLoad loadAtStartup(const QString &home, const std::function<void(SealCanvas &)> &composeSample,
                              QStringList *messages);
    // A composed name: the lettering picture (null: none, the frame only) placed as the new
    // design of the size list item; the scroll tool is checked.
    void placeLettering(const QImage &lettering, int sizeIndex);
    // The strokes of an imported picture (thresholded, the canvas's size) replace the design's.
    void takeImportedStrokes(const QImage &strokes);
    // The design moved to a size list item; the pen tool is checked. Returns the report of a
    // changed canvas side in pixels, empty when the side stayed.
    QString changeSize(int sizeIndex);
    // The white/red switch: the frame removed or laid out again, the style flipped.
    void toggleFrame();
    // The impression as printed (the preview bitmap, rendered afresh).
    const QImage &impression();

    // --- whole operations ------------------------------------------------------------------
    // Re-renders the canvas bitmap from the planes (ARYTOIMG) as the selection state pictures it.
    void render();
    // Ends a drawing on the canvas bitmap (pen and line): strokes read back, canvas re-rendered,
    // one step named `step`.
    void commitDrawing(const char *step = editing_texts::kStepPen);
    // A new design is in the canvas bitmap: planes re-read (strokes only, or the whole design),
    // canvas re-rendered, recorded.
    void establishDesign(SealCanvas::ReadBack readBack);

    // Fill tool at a canvas pixel (MYFLOODFILL); the scroll tool is checked afterwards. A pixel
    // outside the canvas changes nothing; returns false then.
    bool fill(int x, int y);
    // Lifts the strokes inside the outline held in the selection mask (MYFLOODFILL2, BUNKAI)
    // and enters transform mode.
    void liftOutlinedStrokes();
    // Click selection of the connected stroke at a canvas pixel (MYFLOODSENTAKU) and transform
    // mode; false (nothing changed) outside the canvas.
    bool selectStroke(int x, int y);
    // HENKEI_SYOKIKA: transform mode with fresh move, bend and thickening fields, the move
    // button checked, no pending point or outline, the "Ctrl" box unticked. ZMX, ZMY and the
    // bend anchor carry over.
    void enterTransformMode();
    // Puts a lifted selection down where it floats, as "OK" does for the planes: stamped into the
    // stroke plane, the mask cleared, the floating selection kept as the footprint for reselect,
    // the tool bar back, the canvas re-rendered, the step recorded. The tool, its pending point,
    // the "Ctrl" box and the transform fields stay. Nothing happens without a lifted selection.
    void putDownSelection();
    // Confirm ("OK"): the selection is stamped, the scroll tool checked, ZMX, ZMY, OFFX, OFFY
    // := 0 and the "Ctrl" box unticked.
    void confirmSelection();

    // --- the lifted selection's transform (the transform panel) ----------------------------
    SelectionTransform &transform() { return transform_; }
    const SelectionTransform &transform() const { return transform_; }
    // Checks a button of the panel's radio group (a bend button also sets the bend anchor).
    void chooseTransformTool(TransformTool tool) { koruvan::chooseTransformTool(transform_, tool); }
    // The step box: 1 ... 10 pixels per arrow press (values outside are clamped).
    void setTransformStep(int step);
    // One arrow press: the parameter change, the whole pipeline from the selection as lifted,
    // the re-render. Nothing happens without a lifted selection.
    void pressArrow(Arrow arrow);
    // "複製" (mirror false) and "複製ー鏡像" (mirror true): the selection as lifted stays in the
    // design, a shifted or mirrored copy floats; re-rendered. Only while a selection is lifted.
    void duplicateSelection(bool mirror);

    // A drag of the lifted selection with the pointer: begin keeps the place it starts from (one
    // undo step, dropped again when the drag ends where it began), dragSelectionBy sets the move
    // offset from there and rebuilds. Nothing happens without a lifted selection.
    void beginSelectionDrag();
    void dragSelectionBy(QPoint moved);
    void endSelectionDrag();
    // Turns the lifted selection by `degrees` (clockwise; 90 for a quarter turn) about the
    // middle of its box, as one undo step. Nothing happens without a lifted selection.
    void rotateSelection(double degrees);

    // Escape: an outline selection in progress is dropped (the outline drawn so far and its
    // points forgotten, the design untouched); false when none is in progress.
    bool cancelOutline();

    void selectAll();       // "全てを選択"
    void reselect();        // "再選択"
    void invertSelection(); // "選択の反転"
    void deleteSelection(); // "削除"

    // --- undo history ----------------------------------------------------------------------
    // "取消": back to the design before the last action; while a selection is lifted, back
    // before its last drag or turn, or, without one, to the design before lifting. False when
    // there is nothing to go back to.
    bool undo();
    // "やり直し": forward again after undo; a new action drops the steps ahead.
    bool redo();
    // What undo and redo would take back or do again ("塗り"); empty when there is nothing.
    QString undoStep() const;
    QString redoStep() const;
    const DesignHistory &history() const { return history_; }

    // --- the design's file -----------------------------------------------------------------
    // The file the design was opened from or saved to (empty: none, a new design). A step back
    // or forward over an open, a composition or an import names that step's file again.
    const QString &filePath() const { return filePath_; }
    // The design that just replaced the old one is from `path` (empty: from no file).
    void setFilePath(const QString &path);
    // The design as it now stands is what `path` holds (opened, saved, loaded at start); the
    // steps that led to it since the design was last replaced belong to that file now.
    void markSaved(const QString &path);
    // Changed since it was last written to or read from its file.
    bool modified() const;

    // Corner tools on the box between two canvas points: TYOKKAKU or KADOMARU, re-render, one
    // step. Returns the messages to show (the axes of an inner corner rounded at the top left).
    QStringList shapeCorner(Tool cornerTool, int x1, int y1, int x2, int y2);

signals:
    // The design was replaced, resized, restyled, or stepped back or forward as a whole: the
    // views show it again (a tool's edit is repainted by the view that made it).
    void changed();
    // A new design took the place of the old one (open, start-up, compose, import, size
    // change), after changed(): the views fit it into sight.
    void designReplaced();
    // The design changed in any way (an action recorded, a step back or forward, a drag or a
    // turn of a lifted selection), or its file or saved state did.
    void edited();

private:
    friend struct ToolEnvironment; // the pointer tools draw on the canvas bitmaps
    friend struct DocumentFixture; // tests and benchmarks build designs by hand

    // Records the design as it stands after an operation, as the step `step`; nothing when it
    // did not change. While a selection is lifted the operation becomes part of its step.
    void recordStep(const QString &step);
    void recordStep(const char *step) { recordStep(utf8(step)); }
    // A transform of the lifted selection: its name joins the name of the selection's step.
    void noteLiftedStep(const QString &step);
    void noteLiftedStep(const char *step) { noteLiftedStep(utf8(step)); }
    // The name of the step that putting the lifted selection down records ("移動・回転").
    QString liftedStepName() const;
    // A whole-design change done and recorded as one step; the view of a new design is set up.
    void changeWhole(const char *step, const std::function<void()> &change);
    void showNewDesign();
    // A design from outside: a fresh history that starts with it, the views told.
    void startHistory();
    // Undo and redo: the design state to go to (none: nothing to go to); the scroll tool.
    bool stepTo(const std::optional<DesignState> &design);
    // After the floating selection was stamped: tool bar back, re-rendered, the step recorded.
    void showPutDown();
    void restore(const DesignState &design);

    // The lifted selection as it was before a drag or a turn (for undo while it is lifted).
    struct LiftedStep
    {
        SealPlane lifted, floating; // BMPARY3, BMPARY4
        SelectionTransform transform;
        QStringList done; // liftedDone_ before it
        const char *step; // what it undoes: the drag or the turn
    };
    void pushLiftedStep(const char *step);
    // The design as it stands, for the history, with its file.
    DesignState currentState() const;
    std::vector<LiftedStep> liftedSteps_;
    QStringList liftedDone_; // what was done to the lifted selection, each once, in order
    QString filePath_;
    std::vector<DesignState> savedStates_; // what each file held when last read or written
    QPoint dragStart_;                     // move offset when the drag began

    SealCanvas canvas_;
    PointerState pointer_;
    SelectionTransform transform_;
    bool lifted_ = false;
    Tool tool_ = Tool::Scroll;
    DesignHistory history_;
};

} // namespace koruvan
