/*
 * Builds the editor's widgets and wires them to the handlers of TForm1, to the document and to
 * each other. A click, shortcut or menu command runs into a handler or straight into document_,
 * and showDocument brings the widgets back in line with the document. The builders lean on one
 * another: buildWorkArea calls buildMenu, and its pointer readout writes to Label11, so
 * buildTopBar must have run before the pointer moves over the surface. Qt's parent-child ownership
 * frees the widgets, so nothing here deletes them.
 */
#include "windows/editor/editor_window.h"

#include "canvas/canvas_texts.h"
#include "windows/editor/canvas_view.h"
#include "canvas/design_files.h"
#include "windows/editor/editor_menu.h"
#include "windows/editor/editor_texts.h"
#include "windows/engraving/nc_panel.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "canvas/preview.h"
#include "canvas/size_change.h"
#include "windows/editor/transform_panel.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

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

const QColor kWorkArea(0, 0, 255);
// The tools that have a radio button. Tool::None is left out because toolButton answers it with
// nullptr, which buildToolBar would then pass to connect as the sender.
const Tool kToolOrder[] = {Tool::Scroll, Tool::Pen,        Tool::Fill,        Tool::Line,
                           Tool::Select, Tool::RectSelect, Tool::RoundCorner, Tool::RightAngle};

QFrame *panel(QWidget *parent, const char *name, const QColor &colour)
{
    auto *frame = named(new QFrame(parent), name);
    fillBackground(frame, colour);
    return frame;
}

// Without a focus policy a click leaves the keyboard focus where it was, so pressing a button does
// not take key events away from the widget that had them.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named(new QPushButton(utf8(caption), parent), name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

void TForm1::buildTopBar()
{
    Panel1 = panel(this, "Panel1", kPanelGrey);
    Panel1->setFixedHeight(47);
    CheckBox1 = named(new QCheckBox(utf8(editor_texts::kCtrl), Panel1), "CheckBox1");
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    Button12 = button(Panel1, "Button12", editor_texts::kZoomIn);
    Button11 = button(Panel1, "Button11", editor_texts::kZoomOut);
    LabelZoom = named(new QLabel(Panel1), "LabelZoom");
    // A minimum width keeps the buttons to the right from shifting while the percentage gains or
    // loses a digit.
    LabelZoom->setMinimumWidth(48);
    LabelZoom->setAlignment(Qt::AlignCenter);
    Button9 = button(Panel1, "Button9", editor_texts::kUndo);
    RedoButton = button(Panel1, "RedoButton", editor_texts::kRedo);
    Label11 = named(new QLabel(Panel1), "Label11");
    Label11->setMinimumWidth(110);
    SpeedButton1 = named(new QToolButton(Panel1), "SpeedButton1");
    SpeedButton1->setText(utf8(editor_texts::kMenu));
    SpeedButton1->setFixedSize(47, 37);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout(Panel1);
    // The bar's fixed height of 47 less the two margins of 5 leaves 37, which is the height given
    // to the buttons; a change to one of these numbers needs the others changed too.
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);
    bar->addWidget(CheckBox1);
    // The loop order is the order on screen. The zoom label goes in directly after Button11,
    // between the zoom buttons and undo.
    for (QPushButton *b : {Button12, Button11, Button9, RedoButton}) {
        b->setFixedSize(64, 37);
        bar->addWidget(b);
        if (b == Button11)
            bar->addWidget(LabelZoom);
    }
    bar->addSpacing(8);
    bar->addWidget(Label11);
    bar->addStretch(1);
    bar->addWidget(SpeedButton1);

    connect(Button12, &QPushButton::clicked, this, &TForm1::Button12Click);
    connect(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(RedoButton, &QPushButton::clicked, this, &TForm1::RedoButtonClick);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { document_.setCtrlBox(on); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
}

void TForm1::buildWorkArea()
{
    Panel2 = panel(this, "Panel2", kWorkArea);
    // Panel2 is a plain QFrame without handlers of its own, so its events are seen in the editor's
    // eventFilter.
    Panel2->installEventFilter(this);

    // Qt stacks siblings in the order of their creation. The surface is made first so that the
    // menu and the engraving panel, also children of Panel2, lie over it.
    PaintBox1 = new CanvasView(document_, Panel2);
    connect(PaintBox1, &CanvasView::pointerMoved, this, [this](QPoint p) { Label11->setText(pointerReadout(p)); });
    // A change that starts on the surface refreshes the widgets alone; showDocument does not ask
    // for a repaint.
    connect(PaintBox1, &CanvasView::documentChanged, this, &TForm1::showDocument);

    buildMenu();

    Panel5 = new NcPanel(canvas(), Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->hide();
    // Signal to signal: the job is passed on to the editor's own listeners without a slot between.
    connect(Panel5, &NcPanel::machineWindowRequested, this, &TForm1::machineWindowRequested);
    // The panel covered the whole work area; what the user sees after it is the whole design.
    connect(Panel5, &NcPanel::closed, this, &TForm1::fitIntoView);
}

void TForm1::buildMenu()
{
    PanelAllMenu = new EditorMenu(Panel2);
    // The table reads the button pointers out of PanelAllMenu, so the menu has to be built first.
    // The handlers share one member pointer type, so a new entry must take no arguments and return
    // void.
    const std::pair<QPushButton *, void (TForm1::*)()> commands[] = {
        {PanelAllMenu->Button10, &TForm1::Button10Click}, {PanelAllMenu->Button13, &TForm1::Button13Click},
        {PanelAllMenu->Button14, &TForm1::Button14Click}, {PanelAllMenu->Button31, &TForm1::Button31Click},
        {PanelAllMenu->Button34, &TForm1::Button34Click}, {PanelAllMenu->Button23, &TForm1::Button23Click},
        {PanelAllMenu->Button24, &TForm1::Button24Click}, {PanelAllMenu->Button38, &TForm1::Button38Click},
        {PanelAllMenu->Button2, &TForm1::Button2Click},   {PanelAllMenu->Button35, &TForm1::Button35Click},
        {PanelAllMenu->Button8, &TForm1::Button8Click},   {PanelAllMenu->Button18, &TForm1::Button18Click},
        {PanelAllMenu->Button17, &TForm1::Button17Click}, {PanelAllMenu->Button19, &TForm1::Button19Click},
        {PanelAllMenu->Button16, &TForm1::Button16Click}, {PanelAllMenu->Button25, &TForm1::Button25Click}};
    // Inside this loop the name button means the table's widget and hides the helper function of
    // the same name.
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
    // The hidden buttons still belong to the group and have their toggled connection. Their tools
    // are picked from the menu, through chooseHiddenTool.
    for (QRadioButton *hidden : {RadioButton10, RadioButton13, RadioButton14})
        hidden->hide();
    RadioButton1->setToolTip(utf8(editor_texts::kScrollTip));
    RadioButton2->setToolTip(utf8(editor_texts::kPenTip));
    RadioButton3->setToolTip(utf8(editor_texts::kFillTip));
    RadioButton7->setToolTip(utf8(editor_texts::kLineTip));
    RadioButton9->setToolTip(utf8(editor_texts::kSelectTip));
    LabelLineWidth = named(new QLabel(utf8(editor_texts::kLineWidth), Panel3), "LabelLineWidth");
    ComboBox4 = named(new QComboBox(Panel3), "ComboBox4");
    for (int width = 1; width <= 10; ++width)
        ComboBox4->addItem(QString::number(width));
    // Index 1 shows width 2. This runs before the connect below, as does the selection Qt makes by
    // itself when the first item is added, so filling the box does not write to penWidth.
    ComboBox4->setCurrentIndex(1);
    ComboBox4->setFocusPolicy(Qt::NoFocus);
    // The items start at 1 and the indexes at 0: picking "5" arrives as index 4 and sets penWidth
    // to 5. This holds as long as the list stays gapless from 1.
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int index) { document_.penWidth = index + 1; });

    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(14);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3, RadioButton7, RadioButton9, RadioButton10,
                            RadioButton13, RadioButton14})
        row->addWidget(r);
    row->addStretch(1);
    row->addWidget(LabelLineWidth);
    row->addWidget(ComboBox4);

    // The checked button is the document's tool (its change drops the pending point).
    for (Tool tool : kToolOrder)
        connect(toolButton(tool), &QRadioButton::toggled, this, [this, tool](bool on) {
            // A switch makes two buttons emit toggled, the old one with false and the new one with
            // true. Acting on both would set the old tool again.
            if (on)
                document_.setTool(tool);
        });
}

QRadioButton *TForm1::toolButton(Tool tool) const
{
    // Gives nullptr for Tool::None, so a caller that may hold that value must test the result.
    // There is no default branch, which lets a compiler that checks enum switches point out a Tool
    // value added later.
    switch (tool) {
    case Tool::Scroll:
        return RadioButton1;
    case Tool::Pen:
        return RadioButton2;
    case Tool::Fill:
        return RadioButton3;
    case Tool::Line:
        return RadioButton7;
    case Tool::Select:
        return RadioButton9;
    case Tool::RectSelect:
        return RadioButton10;
    case Tool::RoundCorner:
        return RadioButton13;
    case Tool::RightAngle:
        return RadioButton14;
    case Tool::None:
        break;
    }
    return nullptr;
}

void TForm1::buildShortcuts()
{
    // The shortcuts are children of the window and, with Qt's default context, work while the
    // window is active, whichever of its widgets has the focus.
    auto key = [this](const QKeySequence &sequence, void (TForm1::*handler)()) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence::Undo, &TForm1::Button9Click);
    // Redo has two sequences with one handler. Registering the same sequence twice in this window
    // would make Qt emit activatedAmbiguously instead of activated, and the handler would not run.
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::RedoButtonClick);
    key(QKeySequence(Qt::CTRL | Qt::Key_Y), &TForm1::RedoButtonClick);
    // Plus and minus are each registered with and without the keypad modifier, so both blocks of
    // the keyboard zoom.
    key(QKeySequence(Qt::Key_Plus), &TForm1::Button12Click);
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TForm1::Button12Click);
    key(QKeySequence(Qt::Key_Minus), &TForm1::Button11Click);
    key(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TForm1::Button11Click);
    key(QKeySequence(Qt::Key_Home), &TForm1::FormActivate);
}

void TForm1::buildBottomBars()
{
    Panel4 = new TransformPanel(document_, this);
    Panel4->hide();
    // The transform panel changes the document but does not draw the surface, so its signal leads
    // to the full repaint rather than to showDocument.
    connect(Panel4, &TransformPanel::documentChanged, this, &TForm1::repaintSurface);

    Panel7 = panel(this, "Panel7", kPanelGrey);
    Panel7->setFixedHeight(53);
    Button29 = button(Panel7, "Button29", editor_texts::kBack);
    Button15 = button(Panel7, "Button15", editor_texts::kOrder);
    Button15->setFixedWidth(140);
    // Stays hidden until Button35Click enters the order preview; Button15Click hides it again.
    Button15->hide();
    auto *row = new QHBoxLayout(Panel7);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch gives Button29 all the width that Button15 does not take, which is the whole bar
    // while Button15 is hidden.
    row->addWidget(Button29, 1);
    row->addWidget(Button15);
    // A push button normally keeps its own height; the vertical Expanding policy lets both fill
    // the bar's 53 pixels. The fixed width of Button15 still holds, because it is a size limit and
    // not a policy.
    for (QPushButton *b : {Button29, Button15})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    connect(Button29, &QPushButton::clicked, this, &TForm1::Button29Click);
    connect(Button15, &QPushButton::clicked, this, &TForm1::Button15Click);
}

} // namespace koruvan
