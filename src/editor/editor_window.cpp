/*
 * Builds the editing window and turns its buttons, shortcuts, wheel and background drags into
 * calls on one SealDocument. A handler changes the document first and then ends in showDocument or
 * repaintSurface, which copy tool, pen width, caption and panel visibility back into the widgets
 * with signals blocked, so the widgets mirror the document and do not feed it again. The canvas
 * view lies free inside the work area, outside any layout, so zooming and scrolling mean rescaling
 * and moving that widget. The widgets must exist before the first design is loaded, because that
 * load already runs a full refresh. Opening, saving, name entry and the launcher are handed on as
 * signals.
 */
#include "editor_window.h"

#include "canvas_texts.h"
#include "canvas_view.h"
#include "design_files.h"
#include "editor_menu.h"
#include "editor_texts.h"
#include "lettering_request.h"
#include "shop_order.h"
#include "nc_panel.h"
#include "numbers.h"
#include "platform.h"
#include "preview.h"
#include "seal_layout.h"
#include "seal_sizes.h"
#include "size_change.h"
#include "transform_panel.h"
#include "widget_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace koruvan {

namespace {

QString tr8(const char *utf8) { return QString::fromUtf8(utf8); }

// Upper end of the range setZoom clamps to. A step past it leaves the zoom at 10 but still selects
// the scroll tool and repaints.
constexpr int kMaxZoom = 10;
const QColor kWorkArea(0, 0, 255);
const QColor kPreviewBackground(255, 255, 255);
// Tools that have a radio button. Tool::None is left out because toolButton returns null for it,
// and the connection loop in buildToolBar needs a real button.
const Tool kToolOrder[] = {Tool::Scroll, Tool::Pen,        Tool::Fill,        Tool::Line,
                           Tool::Select, Tool::RectSelect, Tool::RoundCorner, Tool::RightAngle};

QFrame *panel(QWidget *parent, const char *name, const QColor &colour)
{
    auto *frame = named(new QFrame(parent), name);
    fillBackground(frame, colour);
    return frame;
}

// NoFocus keeps the keyboard focus where it was when the button is clicked, so a click in the bars
// does not take the arrow keys away from the canvas.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named(new QPushButton(tr8(caption), parent), name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Panel5, Panel6 and the menu are children of Panel2 and stay out of the layout. Panel2 alone has
// a stretch factor, so it takes the height that the bars leave.
TForm1::TForm1(SealDocument &document, QWidget *parent) : QWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr8(editor_texts::kTitle));
    resize(758, 557);

    buildTopBar();
    buildWorkArea();
    buildToolBar();
    buildBottomBars();
    buildShortcuts();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3);
    layout->addWidget(Panel4);
    layout->addWidget(Panel7);

    // A list that closes gives the keys back to the canvas, so the arrow keys and Enter act on
    // the transform panel again.
    for (QComboBox *list : findChildren<QComboBox *>())
        list->view()->window()->installEventFilter(this);

    // FormCreate: the document starts cleared, then the first design.
    loadFirstDesign();
    // Set after the load, so the window starts with the scroll tool whatever the loading did to
    // the tool. The setter does not touch the buttons, hence the showDocument after it.
    document_.setTool(Tool::Scroll);
    showDocument();
}

TForm1::~TForm1() = default;

void TForm1::buildTopBar()
{
    Panel1 = panel(this, "Panel1", kPanelGrey);
    Panel1->setFixedHeight(47);
    CheckBox1 = named(new QCheckBox(tr8(editor_texts::kCtrl), Panel1), "CheckBox1");
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    Button12 = button(Panel1, "Button12", editor_texts::kZoomIn);
    Button11 = button(Panel1, "Button11", editor_texts::kZoomOut);
    Button9 = button(Panel1, "Button9", editor_texts::kUndo);
    RedoButton = button(Panel1, "RedoButton", editor_texts::kRedo);
    Label11 = named(new QLabel(Panel1), "Label11");
    Label11->setMinimumWidth(110);
    SpeedButton1 = named(new QToolButton(Panel1), "SpeedButton1");
    SpeedButton1->setText(tr8(editor_texts::kMenu));
    SpeedButton1->setFixedSize(47, 37);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);
    bar->addWidget(CheckBox1);
    for (QPushButton *b : {Button12, Button11, Button9, RedoButton}) {
        b->setFixedSize(64, 37);
        bar->addWidget(b);
    }
    bar->addSpacing(8);
    bar->addWidget(Label11);
    bar->addStretch(1);
    bar->addWidget(SpeedButton1);

    connect(Button12, &QPushButton::clicked, this, &TForm1::Button12Click);
    connect(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(RedoButton, &QPushButton::clicked, this, &TForm1::RedoButtonClick);
    // Fires for user clicks; showDocument blocks the box while it copies the document's value
    // back, so a refresh does not come round to setCtrlBox.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { document_.setCtrlBox(on); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::buildWorkArea()
{
    Panel2 = panel(this, "Panel2", kWorkArea);
    // Mouse and wheel events of the work area are handled in eventFilter, which lets Panel2 stay a
    // plain QFrame without a subclass.
    Panel2->installEventFilter(this);

    PaintBox1 = new CanvasView(document_, Panel2);
    connect(PaintBox1, &CanvasView::pointerMoved, this, [this](QPoint p) { Label11->setText(pointerReadout(p)); });
    // Goes to showDocument, not repaintSurface: a change reported by the canvas view updates the
    // bars and the history without asking the view to repaint from here.
    connect(PaintBox1, &CanvasView::documentChanged, this, &TForm1::showDocument);

    buildMenu();

    Panel6 = named(new QFrame(Panel2), "Panel6");
    ComboBox2 = named(new QComboBox(Panel6), "ComboBox2");
    for (int i = 0; i < kSizeCount; ++i)
        ComboBox2->addItem(sizeListItem(i));
    // ComboBox2 has to be filled before any composition, since composeName reads its index as the
    // size of the seal. No change handler is connected to it here, so setting the index does not
    // resize the design.
    ComboBox2->setCurrentIndex(kDefaultSizeIndex);
    buildCompositionInputs();
    Panel6->hide();

    Panel5 = new NcPanel(canvas(), Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->hide();
    connect(Panel5, &NcPanel::machineWindowRequested, this, &TForm1::machineWindowRequested);
}

void TForm1::buildMenu()
{
    PanelAllMenu = new EditorMenu(Panel2);
    // Pairs each menu button with its handler, so that one loop can connect them. A new command
    // needs an entry here as well as its button in EditorMenu.
    const std::pair<QPushButton *, void (TForm1::*)()> commands[] = {
        {PanelAllMenu->Button10, &TForm1::Button10Click}, {PanelAllMenu->Button13, &TForm1::Button13Click},
        {PanelAllMenu->Button14, &TForm1::Button14Click}, {PanelAllMenu->Button31, &TForm1::Button31Click},
        {PanelAllMenu->Button34, &TForm1::Button34Click}, {PanelAllMenu->Button23, &TForm1::Button23Click},
        {PanelAllMenu->Button24, &TForm1::Button24Click}, {PanelAllMenu->Button38, &TForm1::Button38Click},
        {PanelAllMenu->Button2, &TForm1::Button2Click},   {PanelAllMenu->Button35, &TForm1::Button35Click},
        {PanelAllMenu->Button8, &TForm1::Button8Click},   {PanelAllMenu->Button18, &TForm1::Button18Click},
        {PanelAllMenu->Button17, &TForm1::Button17Click}, {PanelAllMenu->Button19, &TForm1::Button19Click},
        {PanelAllMenu->Button16, &TForm1::Button16Click}, {PanelAllMenu->Button25, &TForm1::Button25Click}};
    for (const auto &[button, handler] : commands)
        connect(button, &QPushButton::clicked, this, handler);
}

void TForm1::buildToolBar()
{
    Panel3 = panel(this, "Panel3", kPanelGrey);
    Panel3->setFixedHeight(74);
    tools_ = new QButtonGroup(this);
    auto radio = [this](const char *name, const char *caption) {
        return groupButton<QRadioButton>(tools_, Panel3, name, caption);
    };
    RadioButton1 = radio("RadioButton1", editor_texts::kScroll);
    RadioButton2 = radio("RadioButton2", editor_texts::kPen);
    RadioButton3 = radio("RadioButton3", editor_texts::kFill);
    RadioButton7 = radio("RadioButton7", editor_texts::kLine);
    RadioButton9 = radio("RadioButton9", editor_texts::kSelect);
    RadioButton10 = radio("RadioButton10", editor_texts::kRectSelect);
    RadioButton13 = radio("RadioButton13", editor_texts::kRoundCorner);
    RadioButton14 = radio("RadioButton14", editor_texts::kRightAngle);
    // These three stay in the exclusive group though hidden: checking one of them is what unchecks
    // the visible buttons when its tool is chosen from the menu. The layout gives hidden widgets
    // no room.
    for (QRadioButton *hidden : {RadioButton10, RadioButton13, RadioButton14})
        hidden->hide();
    RadioButton1->setToolTip(tr8(editor_texts::kScrollTip));
    RadioButton2->setToolTip(tr8(editor_texts::kPenTip));
    RadioButton3->setToolTip(tr8(editor_texts::kFillTip));
    RadioButton7->setToolTip(tr8(editor_texts::kLineTip));
    RadioButton9->setToolTip(tr8(editor_texts::kSelectTip));
    LabelLineWidth = named(new QLabel(tr8(editor_texts::kLineWidth), Panel3), "LabelLineWidth");
    ComboBox4 = named(new QComboBox(Panel3), "ComboBox4");
    for (int width = 1; width <= 10; ++width)
        ComboBox4->addItem(QString::number(width));
    // Index 1 is width 2, as the items start at 1. The handler is connected after this line, so
    // the starting choice does not write to the document; showDocument later sets the box to
    // penWidth - 1.
    ComboBox4->setCurrentIndex(1);
    ComboBox4->setFocusPolicy(Qt::NoFocus);
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int index) { document_.penWidth = index + 1; });

    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(14);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3, RadioButton7, RadioButton9,
                            RadioButton10, RadioButton13, RadioButton14})
        row->addWidget(r);
    row->addStretch(1);
    row->addWidget(LabelLineWidth);
    row->addWidget(ComboBox4);

    // The checked button is the document's tool (its change drops the pending point).
    for (Tool tool : kToolOrder)
        connect(toolButton(tool), &QRadioButton::toggled, this, [this, tool](bool on) {
            // An exclusive group reports two toggles per change, one button going off and one
            // going on. Reacting to the second alone gives one setTool call per change.
            if (on)
                document_.setTool(tool);
        });
}

// The one mapping from tool to button, used both for connecting and for refreshing. A null result
// means that no button stands for the tool, and showDocument then unchecks the whole group.
QRadioButton *TForm1::toolButton(Tool tool) const
{
    switch (tool) {
    case Tool::Scroll: return RadioButton1;
    case Tool::Pen: return RadioButton2;
    case Tool::Fill: return RadioButton3;
    case Tool::Line: return RadioButton7;
    case Tool::Select: return RadioButton9;
    case Tool::RectSelect: return RadioButton10;
    case Tool::RoundCorner: return RadioButton13;
    case Tool::RightAngle: return RadioButton14;
    case Tool::None: break;
    }
    return nullptr;
}

void TForm1::buildShortcuts()
{
    // A QShortcut made on the window works whichever of its child widgets has the focus, unlike
    // keyPressEvent, which gets only the keys that the focused widget lets through.
    auto key = [this](const QKeySequence &sequence, void (TForm1::*handler)()) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence::Undo, &TForm1::Button9Click);
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::RedoButtonClick);
    key(QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::RedoButtonClick);
    key(QKeySequence(Qt::Key_Plus), &TForm1::Button12Click);
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TForm1::Button12Click);
    key(QKeySequence(Qt::Key_Minus), &TForm1::Button11Click);
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TForm1::Button11Click);
    // Home fits and centres the design again, as showing the window does.
    key(QKeySequence(Qt::Key_Home), &TForm1::FormActivate);
}

// Panel4 and the pair Panel3 and Panel7 take turns: showDocument shows the first while a selection
// is lifted and the other two otherwise.
void TForm1::buildBottomBars()
{
    Panel4 = new TransformPanel(document_, this);
    Panel4->hide();
    connect(Panel4, &TransformPanel::documentChanged, this, &TForm1::repaintSurface);

    Panel7 = panel(this, "Panel7", kPanelGrey);
    Panel7->setFixedHeight(53);
    Button29 = button(Panel7, "Button29", editor_texts::kBack);
    Button15 = button(Panel7, "Button15", editor_texts::kOrder);
    Button15->setFixedWidth(140);
    // Stays hidden until Button35Click enters the preview for an order. While it is hidden,
    // Button29 fills the row through its stretch factor.
    Button15->hide();
    auto *row = new QHBoxLayout(Panel7);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Button29, 1);
    row->addWidget(Button15);
    for (QPushButton *b : {Button29, Button15})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    connect(Button29, &QPushButton::clicked, this, &TForm1::Button29Click);
    connect(Button15, &QPushButton::clicked, this, &TForm1::Button15Click);
}

// Converts a length on screen to canvas pixels: at scale 4, 40 becomes 10. The position of the
// canvas view is not subtracted, so the result counts from the corner of Panel2 and is no cell of
// the design. The drag handlers use it for differences, where that offset cancels out.
int TForm1::toCanvas(int screen) const
{
    return static_cast<int>(roundHalfEven(static_cast<double>(screen) / PaintBox1->scale()));
}

// Copies the document into the widgets without changing the tool, pen width or Ctrl box of the
// document. It also runs after undo, redo, zoom and tool changes, so recordStep is reached when no
// new edit was made.
void TForm1::showDocument()
{
    // Every action of the editor ends here: the design as it now stands is a step of the history.
    document_.recordStep();
    // Blocking the group does not silence its buttons, so the button to be checked gets its own
    // blocker below. Without that, setChecked would call setTool during a refresh and drop a
    // pending point. The button that goes off may still signal, but its handler ignores that.
    const QSignalBlocker blockTools(tools_);
    QRadioButton *checked = toolButton(document_.tool());
    if (checked) {
        const QSignalBlocker block(checked);
        checked->setChecked(true);
    } else {
        uncheckTools();
    }
    {
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(document_.ctrlBox());
    }
    {
        const QSignalBlocker block(ComboBox4);
        ComboBox4->setCurrentIndex(document_.penWidth - 1);
    }
    PanelAllMenu->Button38->setText(document_.whiteRedCaption);
    Panel4->showDocument();
    // The lifted state alone decides which bars are visible, so handlers that lift or put down a
    // selection need no show or hide calls of their own.
    const bool lifted = document_.selectionLifted();
    Panel3->setVisible(!lifted);
    Panel7->setVisible(!lifted);
    Panel4->setVisible(lifted);
}

// The full refresh, for changes that affect the picture. The bars come first; then the background
// takes the colour for the current PREVIEWMODE, so that flag must be set before the call.
void TForm1::repaintSurface()
{
    showDocument();
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, document_.state().PREVIEWMODE ? kPreviewBackground : kWorkArea);
    Panel2->setPalette(palette);
    Panel2->update();
    PaintBox1->repaintSurface();
}

// Needed after whatever may have replaced the canvas content, such as undo, redo or a load,
// because the list is read again as the size of the next composition.
void TForm1::syncSizeList()
{
    ComboBox2->setCurrentIndex(canvas().sizeIndex);
}

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted for
// the loop and restored afterwards. Signals are blocked so that clearing the buttons is not taken
// for user input.
void TForm1::uncheckTools()
{
    tools_->setExclusive(false);
    for (QAbstractButton *b : tools_->buttons()) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    tools_->setExclusive(true);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The hidden object is the popup window of a combo box, watched since the constructor. The
    // zero timer moves the focus once the closing is over, and having PaintBox1 as context drops
    // the call if the view is gone. The isVisible test skips popups that close while the window
    // itself is not shown.
    if (event->type() == QEvent::Hide && watched != Panel2 && isVisible())
        QTimer::singleShot(0, PaintBox1, [this] { PaintBox1->setFocus(Qt::OtherFocusReason); });
    if (watched == Panel2) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Panel2MouseDown(static_cast<QMouseEvent *>(event));
            // Returning true ends the event here, so neither Panel2 nor its parents handle it a
            // second time.
            return true;
        case QEvent::MouseMove:
            Panel2MouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            Panel2MouseUp(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::Wheel:
            Panel2MouseWheel(static_cast<QWheelEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Panel2MouseWheel(QWheelEvent *event)
{
    // A notch down zooms in, a notch up zooms out; with Ctrl the design pixel under the
    // pointer stays under it, otherwise the one in the middle of the work area.
    const bool anchored = event->modifiers() & Qt::ControlModifier;
    const QPoint anchor = event->position().toPoint();
    // Qt counts 120 per wheel notch, and fine wheels or touchpads send less at a time. The
    // remainder is kept between events: two events of -60 make one zoom step, and a single -300
    // makes two and leaves -60 for the next event.
    wheelSteps_ += event->angleDelta().y();
    while (wheelSteps_ <= -120) {
        wheelSteps_ += 120;
        // BAI is read anew in each pass because zoomAround changes it. Several notches in one
        // event therefore zoom one step after another.
        anchored ? zoomAround(document_.state().BAI + 1, anchor) : Button12Click();
    }
    while (wheelSteps_ >= 120) {
        wheelSteps_ -= 120;
        anchored ? zoomAround(document_.state().BAI - 1, anchor) : Button11Click();
    }
}

QPoint TForm1::viewCentre() const { return QPoint(Panel2->width() / 2, Panel2->height() / 2); }

// The anchor is in Panel2 coordinates, the same system as PaintBox1->pos(). Both the buttons and
// the wheel zoom through here.
void TForm1::zoomAround(int bai, QPoint anchor)
{
    // From the reduced overview, zooming in shows the design at its size and zooming out does
    // nothing.
    if (PaintBox1->reduction() > 1) {
        // FormActivate leaves BAI at 1 in the overview. Zooming out therefore asks for 0 and
        // returns here, while zooming in asks for 2 and is turned into 1 below.
        if (bai <= document_.state().BAI)
            return;
        bai = 1;
    }
    // Must be computed before setZoom, while the old scale still holds. With the view at (100,
    // 50), scale 2 and anchor (300, 250), the design point is (100, 100); at scale 3 it lies 300
    // pixels into the view, so the view is placed at (0, -50) and the point stays under the
    // anchor.
    const QPointF designPixel = QPointF(anchor - PaintBox1->pos()) / PaintBox1->scale();
    setZoom(bai);
    PaintBox1->place(anchor - (designPixel * PaintBox1->scale()).toPoint());
}

void TForm1::Panel2MouseDown(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int px = toCanvas(at.x()), py = toCanvas(at.y());
    // Position of the view when the button went down. Moves are measured from here and not from
    // the previous move, so rounding errors do not add up during a drag.
    backgroundDragOrigin_ = PaintBox1->pos();
    if (document_.tool() == Tool::Scroll) {
        document_.state().PREX2 = px;
        document_.state().PREY2 = py;
    }
}

void TForm1::Panel2MouseMove(QMouseEvent *event)
{
    // The design follows the pointer while the background is dragged.
    const ViewState &v = document_.state();
    // PREX2 is -1 between drags, since the release resets it, so a move without a recorded start
    // changes nothing.
    if (event->buttons() == Qt::NoButton || document_.tool() != Tool::Scroll || v.PREX2 <= 0)
        return;
    const QPoint at = event->position().toPoint();
    // Both ends are rounded to canvas pixels before they are subtracted, so the view moves in
    // steps of whole design pixels. At scale 4 a drag from 40 to 53 counts as 10 to 13 and moves
    // the view by 12 screen pixels.
    const QPointF moved = PaintBox1->scale() * QPointF(QPoint(toCanvas(at.x()), toCanvas(at.y())) - QPoint(v.PREX2, v.PREY2));
    PaintBox1->place(backgroundDragOrigin_ + moved.toPoint());
}

void TForm1::Panel2MouseUp(QMouseEvent *event)
{
    ViewState &v = document_.state();
    const QPoint at = event->position().toPoint();
    const int rx = toCanvas(at.x()), ry = toCanvas(at.y());
    if (document_.tool() == Tool::Scroll) {
        // A drag that starts in column 0 does not scroll.
        if (v.PREX2 > 0) {
            const QPointF moved = PaintBox1->scale() * QPointF(rx - v.PREX2, ry - v.PREY2);
            PaintBox1->place(backgroundDragOrigin_ + moved.toPoint());
            // Read back from the widget after placing it, so the stored position is the one the
            // view really has.
            v.POSX = PaintBox1->x();
            v.POSY = PaintBox1->y();
        }
        // Marks the drag as finished. The final position was set above, so these values are no
        // longer needed.
        v.PREX2 = -1;
        v.PREY2 = -1;
    }
    repaintSurface();
}

// Shows the whole design in the middle of the work area, at zoom 1 or reduced. Any earlier zoom
// and scroll position are given up.
void TForm1::FormActivate()
{
    // Applies a pending layout at once. Otherwise Panel2 could still have an old size, and the
    // reduction and the centre below would be computed from it.
    if (layout())
        layout()->activate();
    document_.state().BAI = 1;
    // The smallest reduction that shows the whole design.
    int reduction = 1;
    // Width and height must both fit. For a canvas of 2000 x 1500 in a work area of 758 x 383, 2
    // and 3 are too small and 4 fits, as 1500 <= 1532. At 8 the search stops even if the design is
    // still larger.
    while (reduction < 8 && (canvas().width() > Panel2->width() * reduction || canvas().height() > Panel2->height() * reduction))
        ++reduction;
    PaintBox1->setReduction(reduction);
    repaintSurface();
    // Computed after setReduction and the repaint, because it uses the size of the view as it now
    // is. The result is negative when the view is larger than the work area, which hides equal
    // margins on both sides.
    const long left = roundHalfEven(Panel2->width() * 0.5 - PaintBox1->width() * 0.5);
    const long top = roundHalfEven(Panel2->height() * 0.5 - PaintBox1->height() * 0.5);
    PaintBox1->move(static_cast<int>(left), static_cast<int>(top));
}

// Fits on every show event, so coming back from the launcher also starts with the whole design in
// view.
void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A lifted selection is put down before the autosave, never thrown away.
    document_.putDownSelection();
    repaintSurface();
    // A failed autosave is reported, but the window closes and the launcher is requested all the
    // same.
    if (const FileOutcome saved = writeAutosave(canvas()); !saved)
        platform().showMessage(saved.message);
    emit launcherRequested();
    event->accept();
}

// Limits the request to 1 to kMaxZoom, so callers may pass BAI + 1 or BAI - 1 unchecked. It also
// switches to the scroll tool, so a drag after zooming moves the design. The position is left to
// the caller, and zoomAround corrects it afterwards.
void TForm1::setZoom(int bai)
{
    // Any zoom step leaves the reduced overview for zoom 1 or more.
    PaintBox1->setReduction(1);
    document_.state().BAI = std::clamp(bai, 1, kMaxZoom);
    document_.setTool(Tool::Scroll);
    repaintSurface();
}

// "+" and "-" zoom about the middle of the work area.
void TForm1::Button12Click() { zoomAround(document_.state().BAI + 1, viewCentre()); }
void TForm1::Button11Click() { zoomAround(document_.state().BAI - 1, viewCentre()); }

// The restored step may have another size index than the present one, so the size list is matched
// before the repaint.
void TForm1::Button9Click()
{
    document_.undo();
    syncSizeList();
    repaintSurface();
}

void TForm1::RedoButtonClick()
{
    document_.redo();
    syncSizeList();
    repaintSurface();
}

void TForm1::Button8Click()
{
    hideMenu();
    document_.selectAll();
    repaintSurface();
}

void TForm1::Button18Click()
{
    hideMenu();
    document_.reselect();
    repaintSurface();
}

void TForm1::Button17Click()
{
    hideMenu();
    document_.invertSelection();
    repaintSurface();
}

void TForm1::Button19Click()
{
    hideMenu();
    document_.deleteSelection();
    repaintSurface();
}

void TForm1::hideMenu() { PanelAllMenu->hide(); }
// Tells the menu whether the transform panel is up. isHidden looks at the panel's own flag, which
// showDocument sets, and does not depend on whether the window is visible.
void TForm1::SpeedButton1Click() { PanelAllMenu->toggle(!Panel4->isHidden()); }

void TForm1::Button16Click()
{
    hideMenu();
    document_.duplicateSelection(false);
    repaintSurface();
}

void TForm1::Button25Click()
{
    hideMenu();
    document_.duplicateSelection(true);
    repaintSurface();
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // While the transform panel is shown its keys act, unless a text box is being typed in.
    const QWidget *focus = QApplication::focusWidget();
    // Qt sets this attribute on widgets that take text input, so arrows and Enter typed into such
    // a box are not used for the selection.
    const bool typing = focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
    // The keypad flag is masked out so that keypad arrows count as plain keys. With Shift, Ctrl or
    // Alt held the key goes past the transform panel.
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Escape belongs first to an unfinished outline. When there is none to cancel, cancelOutline
    // returns false and the key goes on to the transform panel like any other.
    if (event->key() == Qt::Key_Escape && document_.cancelOutline()) {
        repaintSurface();
        return;
    }
    if (!Panel4->isHidden() && !typing && plainKey && Panel4->pressKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void TForm1::Button10Click()
{
    hideMenu();
    emit nameEntryRequested();
}

void TForm1::Button13Click()
{
    hideMenu();
    emit openRequested();
}

void TForm1::Button14Click()
{
    hideMenu();
    emit saveRequested();
}

void TForm1::Button31Click()
{
    hideMenu();
    Panel5->Button31Click();
}

// The hidden tools are chosen through the scroll tool, so no visible button stays checked.
void TForm1::chooseHiddenTool(Tool tool)
{
    hideMenu();
    document_.setTool(Tool::Scroll);
    document_.setTool(tool);
    // Checks the hidden radio button of the tool, and the exclusive group then unchecks the
    // visible one.
    showDocument();
}

void TForm1::Button34Click() { chooseHiddenTool(Tool::RectSelect); }

void TForm1::Button23Click()
{
    document_.dropPendingPoint();
    chooseHiddenTool(Tool::RightAngle);
}

void TForm1::Button24Click()
{
    document_.dropPendingPoint();
    chooseHiddenTool(Tool::RoundCorner);
}

void TForm1::Button38Click()
{
    hideMenu();
    // The caption is input and output: the switch gets the present one and returns the next.
    // showDocument puts it on the menu button, and loadFirstDesign restores it with a saved
    // design.
    document_.whiteRedCaption = switchWhiteRed(canvas(), document_.whiteRedCaption, selectionDisplay());
    repaintSurface();
}

void TForm1::Button2Click()
{
    hideMenu();
    if (!document_.state().PREVIEWMODE) {
        // BMP5 is filled on the way into the preview, before the flag is set and the surface
        // repainted. Leaving the preview only clears the flag.
        PREVIEW(canvas(), canvas().BMP5, selectionDisplay());
        document_.state().PREVIEWMODE = true;
    } else {
        document_.state().PREVIEWMODE = false;
    }
    repaintSurface();
}

void TForm1::Button35Click()
{
    hideMenu();
    if (!document_.state().PREVIEWMODE) {
        PREVIEW(canvas(), canvas().BMP5, selectionDisplay());
        document_.state().PREVIEWMODE = true;
        platform().showMessage(tr8(editor_texts::kThinLineWarning));
        // The order button becomes visible only by this path, so an order is placed after a
        // preview and the message about thin lines. The plain preview of Button2Click does not
        // offer it.
        Button15->show();
    } else {
        document_.state().PREVIEWMODE = false;
    }
    repaintSurface();
}

void TForm1::Button15Click()
{
    Button15->hide();
    // The preview is left and the surface repainted before placeOrder runs, so the window is back
    // in editing mode while the order is handled.
    document_.state().PREVIEWMODE = false;
    repaintSurface();
    placeOrder(canvas());
}

// One button with two meanings: in a preview it returns to editing, otherwise it goes back to the
// launcher. It hides the window and does not close it, so closeEvent and its autosave do not run
// on this way out.
void TForm1::Button29Click()
{
    if (!document_.state().PREVIEWMODE) {
        PREVIEW(canvas(), canvas().BMP5, selectionDisplay());
        emit launcherRequested();
        hide();
    } else {
        document_.state().PREVIEWMODE = false;
        Button15->hide();
        repaintSurface();
    }
}

// These widgets hold the inputs of a name seal even while Panel6 is hidden: composeName reads them
// and showCompositionInputs fills them. The sample values make the first composition possible
// before anything is entered.
void TForm1::buildCompositionInputs()
{
    const NameSealInputs sample = sampleNameSeal();
    Edit2 = named(new QLineEdit(sample.surname, Panel6), "Edit2");
    Edit3 = named(new QLineEdit(sample.givenName, Panel6), "Edit3");
    ComboBox3 = named(new QComboBox(Panel6), "ComboBox3");
    ComboBox3->addItems(typefaceItems());
    ComboBox3->setCurrentIndex(sample.typeface);
    ComboBox13 = named(new QComboBox(Panel6), "ComboBox13");
    ComboBox13->addItems(directionItems());
    ComboBox13->setCurrentIndex(sample.direction);
    Button1 = named(new QPushButton(Panel6), "Button1");
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
}

CompositionOutcome TForm1::Button1Click()
{
    // Removed before the request, so a picture found at this path afterwards was not left by an
    // earlier one.
    QFile::remove(letteringPicturePath());
    return composeName(httpGet(letteringUrl(NameSealInputs{Edit2->text(), Edit3->text(), ComboBox3->currentIndex(),
                                                          ComboBox13->currentIndex(), ComboBox2->currentIndex()})));
}

// Letters a seal from the current input widgets. An empty optional selects the built-in lettering,
// which needs no network; a fetched result is handed to the other composer.
CompositionOutcome TForm1::composeName(const std::optional<FetchResult> &fetched)
{
    const NameSealInputs inputs{Edit2->text(), Edit3->text(), ComboBox3->currentIndex(), ComboBox13->currentIndex(),
                                ComboBox2->currentIndex()};
    CompositionOutcome outcome;
    try {
        outcome = fetched ? composeFetchedNameSeal(canvas(), inputs, *fetched, selectionDisplay())
                          : composeBuiltInNameSeal(canvas(), inputs, selectionDisplay());
    } catch (const std::exception &error) {
        // An exception becomes an outcome with no lettering and the error text, so callers get a
        // result to examine. The refresh below runs in this case too and shows the canvas as it
        // then stands.
        outcome.lettering = CompositionOutcome::Lettering::None;
        outcome.problem = QString::fromLocal8Bit(error.what());
    }
    document_.showNewDesign();
    // Comes after the inputs were read, because it overwrites the size choice in ComboBox2 with
    // the size the canvas now has.
    syncSizeList();
    repaintSurface();
    Panel6->hide();
    return outcome;
}

// For a design that was put into the canvas elsewhere. Unlike composeName it does not call
// showNewDesign, so the caller has to bring the document's own state in line.
void TForm1::showReplacedDesign()
{
    Panel6->hide();
    syncSizeList();
    repaintSurface();
}

// Fills the widgets without composing; the values take effect at the next composeName or
// Button1Click.
void TForm1::showCompositionInputs(const NameSealInputs &inputs)
{
    ComboBox2->setCurrentIndex(inputs.sizeIndex);
    Edit2->setText(inputs.surname);
    Edit3->setText(inputs.givenName);
    ComboBox3->setCurrentIndex(inputs.typeface);
    ComboBox13->setCurrentIndex(inputs.direction);
}

void TForm1::loadFirstDesign()
{
    FileReadResult result;
    // Without a saved design the sample seal is lettered here, without the network, so the
    // first window appears at once.
    QStringList messages;
    // Runs inside the constructor, and the callback may go through composeName and thus a full
    // refresh before startupLoad returns. Messages are collected during the load and shown once it
    // is over.
    const StartupLoad load = startupLoad(canvas(), [this] { composeName(std::nullopt); }, &result, &messages);
    for (const QString &message : messages)
        platform().showMessage(message);
    // Only a restored design brings a caption of its own; in the other cases the document keeps
    // the one it has. It must be set before repaintSurface, which writes it to the menu button.
    if (load == StartupLoad::Restored)
        document_.whiteRedCaption = result.whiteRedCaption;
    syncSizeList();
    repaintSurface();
}

} // namespace koruvan
