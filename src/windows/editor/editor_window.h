#pragma once
// The editor window: a view of the design document. The drawing surface (PaintBox1) with
// its pointer tools, the tool bar, the menu panel with its sub-panels, and the commands that
// act on the whole design (files, selection, undo, preview, size change, white/red switch).
// The application owns the document; the widgets only show its state.

#include "windows/editor/canvas_view.h"
#include "windows/editor/editor_menu.h"
#include "machine/machine_job.h"
#include "editing/seal_document.h"
#include "windows/editor/transform_panel.h"

#include <QPointer>
#include <QString>
#include <QWindow>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPaintEvent;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWheelEvent;

namespace koruvan {

class NcPanel;

// The editor's title: "Koruvan" for a new design without changes, otherwise the file's name
// (or "新しいデザイン") before it, marked "*" while changes are unsaved.
QString editorTitle(const QString &filePath, bool modified);

class TForm1 : public QWidget
{
    Q_OBJECT
public:
    // FormCreate on the application's document (already loaded): the scroll tool selected.
    explicit TForm1(SealDocument &document, QWidget *parent = nullptr);
    ~TForm1() override;

    SealDocument &document() { return document_; }
    const SealCanvas &canvas() const { return document_.canvas(); }
    // The surface's zoom and preview mode.
    const SurfaceView &view() const { return PaintBox1->view(); }

    // How a selection is pictured: decided by the document's selection state.
    SelectionDisplay selectionDisplay() const { return document_.display(); }

    // Shows the document's state (tool, "Ctrl" box, pen width, panels, captions) and
    // repaints the drawing surface at the canvas size times BAI.
    void repaintSurface();
    // Checks none of the tool radio buttons.
    void uncheckTools();

    // Handlers.
    // When the editor is shown, and on Home: the whole design in view (fitIntoView).
    void FormActivate();
    // The largest zoom that shows the whole design (reduced where it is larger than the work
    // area), centred. Every new design and a resize of the window do this too, unless the user
    // zoomed since; so does the engraving panel closing.
    void fitIntoView();
    void Button12Click(); // zoom in
    void Button11Click(); // zoom out
    void Button9Click();  // undo
    void RedoButtonClick();
    void Button8Click();  // select all
    void Button18Click(); // reselect
    void Button17Click(); // invert selection
    void Button19Click(); // delete selection
    void SpeedButton1Click();
    void Button16Click(); // duplicate
    void Button25Click(); // duplicate as mirror image
    void Button10Click(); // name entry
    void Button13Click(); // open
    void Button14Click(); // save
    void Button31Click(); // engraving parameter panel
    void Button34Click();
    void Button23Click();
    void Button24Click();
    void Button38Click(); // white/red switch
    void Button2Click();  // preview
    void Button35Click(); // order preview
    void Button15Click(); // order: the order page into the browser
    void Button29Click(); // back
    // After the design changed as a whole: panels and surface again.
    void showReplacedDesign();
    // The title from the design's file and whether it has unsaved changes.
    void showTitle();

    // Top bar
    QFrame *Panel1;
    QCheckBox *CheckBox1;
    QPushButton *Button12;
    QPushButton *Button11;
    QLabel *LabelZoom; // the zoom as a percentage
    QPushButton *Button9;
    QPushButton *RedoButton; // "やり直し"
    QLabel *Label11;
    QToolButton *SpeedButton1;

    // Work area
    QFrame *Panel2;
    CanvasView *PaintBox1;
    EditorMenu *PanelAllMenu; // the menu with its sub-panels and command buttons
    NcPanel *Panel5;          // engraving parameters

    // Tool bar
    QFrame *Panel3;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QRadioButton *RadioButton7;
    QRadioButton *RadioButton9;
    QRadioButton *RadioButton10;
    QRadioButton *RadioButton13;
    QRadioButton *RadioButton14;
    QLabel *LabelLineWidth;
    QComboBox *ComboBox4;

    // Transform panel
    TransformPanel *Panel4;

    // Bottom bar
    QFrame *Panel7;
    QPushButton *Button29;
    QPushButton *Button15;

signals:
    // The launcher is to be shown (back, close box); the editor hides itself.
    void launcherRequested();
    // The close box: the design is to be kept (the autosave) before the launcher shows.
    void autosaveRequested();
    // The file menu's "文字入れ": the name entry window is to be shown beside the editor.
    void nameEntryRequested();
    // The engraving parameter panel finished writing the NC program.
    void machineWindowRequested(const koruvan::MachineJob &job);
    // The order button of the order preview.
    void orderRequested();
    // The file menu's "開く" and "保存": the session runs the dialogs and the file work.
    void openRequested();
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTopBar();
    void buildWorkArea();
    void buildMenu();
    void buildToolBar();
    void buildBottomBars();
    void hideMenu();
    void buildShortcuts();
    void showDocument(); // widgets from the document's state, without repainting
    void chooseHiddenTool(Tool tool);
    void setZoom(int bai);
    void zoomAround(int bai, QPoint anchor); // the design pixel under anchor stays under it
    QPoint viewCentre() const;
    int toCanvas(int screen) const; // Round(screen / scale), halves to even
    QRadioButton *toolButton(Tool tool) const;

    void Panel2MouseDown(QMouseEvent *event);
    void Panel2MouseMove(QMouseEvent *event);
    void Panel2MouseUp(QMouseEvent *event);
    void Panel2MouseWheel(QWheelEvent *event);

    SealDocument &document_;
    QButtonGroup *tools_ = nullptr;
    bool userZoomed_ = false;     // a zoom step since the design was last fitted into view
    int fittedSide_ = 0;          // canvas side when it was last fitted
    int wheelSteps_ = 0;          // wheel angle not yet turned into a zoom step
    QPoint backgroundDragOrigin_; // surface position when a background drag began
};

} // namespace koruvan
