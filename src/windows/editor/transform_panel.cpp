/*
 * Builds the transform panel and turns its buttons, step box, angle field and keys into calls on
 * the document. The document holds the chosen tool and step; showDocument copies them into the
 * widgets with signals blocked, and the toggled and index connections carry the user's choices the
 * other way. Arrows, rotation and confirmation change the selection through the document and then
 * emit documentChanged, which the editor answers with a repaint. The panel keeps a reference to
 * the document, so the document must outlive it.
 */
#include "windows/editor/transform_panel.h"

#include "windows/editor/editor_texts.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <optional>

namespace koruvan {

namespace {

// Each tool listed here gets its toggled connection in the constructor. A tool missing from the
// list could still have a button, but checking it would not reach the document.
constexpr TransformTool kTools[] = {TransformTool::Move,      TransformTool::Enlarge,   TransformTool::Thicken,
                                    TransformTool::BendTop,   TransformTool::BendLeft,  TransformTool::BendCenter,
                                    TransformTool::BendRight, TransformTool::BendBottom};

// Four arrow buttons as a cross.
QGridLayout *arrowCross(QWidget *up, QWidget *left, QWidget *right, QWidget *down)
{
    // A grid of three by three with the middle and the corners left empty. It is made without a
    // parent; adding it to the panel's row hands over the ownership.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    grid->addWidget(up, 0, 1);
    grid->addWidget(left, 1, 0);
    grid->addWidget(right, 1, 2);
    grid->addWidget(down, 2, 1);
    return grid;
}

} // namespace

TransformPanel::TransformPanel(SealDocument &document, QWidget *parent) : QFrame(parent), document_(document)
{
    setObjectName(QStringLiteral("Panel4"));
    fillBackground(this, kPanelGrey);
    // The same 74 pixels as the tool bar Panel3, so showing one in place of the other leaves the
    // height of the work area unchanged.
    setFixedHeight(74);
    setToolTip(QString::fromUtf8(editor_texts::kTransformTip));

    auto *group = new QButtonGroup(this);
    auto radio = [&](const char *name, const char *caption) {
        return groupButton<QRadioButton>(group, this, name, caption);
    };
    RadioButton5 = radio("RadioButton5", editor_texts::kMove);
    RadioButton6 = radio("RadioButton6", editor_texts::kEnlarge);
    RadioButton12 = radio("RadioButton12", editor_texts::kThicken);
    RadioButton17 = radio("RadioButton17", "");
    RadioButton15 = radio("RadioButton15", "");
    RadioButton11 = radio("RadioButton11", "");
    RadioButton16 = radio("RadioButton16", "");
    RadioButton18 = radio("RadioButton18", "");
    for (QRadioButton *arm : {RadioButton17, RadioButton15, RadioButton11, RadioButton16, RadioButton18})
        arm->setToolTip(QString::fromUtf8(editor_texts::kBendTip));
    // The caption of the upper arm sits beside the cross so that the five buttons line up.
    RadioButton17->setText(QString::fromUtf8(editor_texts::kBend));
    // Right to left puts the round mark at the right end of the caption, where the grid can line
    // it up with the middle of the cross.
    RadioButton17->setLayoutDirection(Qt::RightToLeft);

    auto arrowButton = [this](const char *name, const char *caption) {
        auto *b = named(new QPushButton(QString::fromUtf8(caption), this), name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(34, 22);
        // Holding an arrow down repeats clicked, and each repeat is a full press with its own call
        // to the document and its own repaint. The confirm and rotate buttons do not repeat.
        b->setAutoRepeat(true);
        return b;
    };
    Button3 = arrowButton("Button3", editor_texts::kUp);
    Button4 = arrowButton("Button4", editor_texts::kDown);
    Button5 = arrowButton("Button5", editor_texts::kLeft);
    Button6 = arrowButton("Button6", editor_texts::kRight);

    LabelStep = named(new QLabel(QString::fromUtf8(editor_texts::kStep), this), "LabelStep");
    ComboBox5 = named(new QComboBox(this), "ComboBox5");
    // Index 0 stands for kMinTransformStep. Qt selects the first item by itself when it is added;
    // the connection is made further down, so this does not overwrite the document's step.
    for (int step = kMinTransformStep; step <= kMaxTransformStep; ++step)
        ComboBox5->addItem(QString::number(step));
    ComboBox5->setFocusPolicy(Qt::NoFocus);

    Button7 = named(new QPushButton(QString::fromUtf8(editor_texts::kOk), this), "Button7");
    Button7->setFocusPolicy(Qt::NoFocus);
    Button7->setFixedSize(90, 48);

    auto rotateButton = [this](const char *name, const char *caption) {
        auto *b = named(new QPushButton(QString::fromUtf8(caption), this), name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QString::fromUtf8(editor_texts::kRotateTip));
        return b;
    };
    RotateLeftButton = rotateButton("RotateLeftButton", editor_texts::kRotateLeft);
    RotateRightButton = rotateButton("RotateRightButton", editor_texts::kRotateRight);
    RotateButton = rotateButton("RotateButton", editor_texts::kRotate);
    // Unlike the push buttons and the step box, this field keeps its focus policy, because it has
    // to take typed text.
    RotateAngle = named(new QLineEdit(QString::fromUtf8(editor_texts::kRotateAngle), this), "RotateAngle");
    RotateAngle->setFixedWidth(48);
    RotateAngle->setToolTip(QString::fromUtf8(editor_texts::kRotateTip));
    auto *turns = new QGridLayout;
    turns->setContentsMargins(0, 0, 0, 0);
    turns->setSpacing(2);
    turns->addWidget(RotateLeftButton, 0, 0);
    turns->addWidget(RotateRightButton, 0, 1);
    turns->addWidget(RotateAngle, 1, 0);
    turns->addWidget(RotateButton, 1, 1);

    auto *kinds = new QVBoxLayout;
    kinds->setSpacing(0);
    for (QRadioButton *r : {RadioButton5, RadioButton6, RadioButton12})
        kinds->addWidget(r);
    // The bend cross, with the caption of the upper arm running out to its left.
    for (QRadioButton *arm : {RadioButton17, RadioButton15, RadioButton11, RadioButton16, RadioButton18})
        arm->setFixedSize(arm->sizeHint()); // the whole button takes the click
    auto *bends = new QGridLayout;
    bends->setContentsMargins(0, 0, 0, 0);
    bends->setSpacing(1);
    // The upper arm spans columns 0 to 2 and is aligned right, so its mark ends up in column 2
    // above the centre button while the caption runs left over columns 0 and 1. Its fixed size was
    // taken after the caption was set; taken earlier, the caption would not fit.
    bends->addWidget(RadioButton17, 0, 0, 1, 3, Qt::AlignRight);
    bends->addWidget(RadioButton15, 1, 1);
    bends->addWidget(RadioButton11, 1, 2);
    bends->addWidget(RadioButton16, 1, 3);
    bends->addWidget(RadioButton18, 2, 2);
    auto *arrows = arrowCross(Button3, Button5, Button6, Button4);
    auto *step = new QVBoxLayout;
    step->addWidget(LabelStep);
    step->addWidget(ComboBox5);

    // The nested layouts had no parent until now; addLayout makes them children of this row, which
    // belongs to the panel.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(18);
    row->addLayout(kinds);
    row->addLayout(bends);
    row->addLayout(arrows);
    row->addLayout(step);
    row->addLayout(turns);
    row->addStretch(1);
    row->addWidget(Button7);

    for (TransformTool tool : kTools)
        connect(buttonFor(tool), &QRadioButton::toggled, this, [this, tool](bool on) {
            // The button that goes off emits toggled as well; only the one that comes on names the
            // new tool.
            if (on)
                document_.chooseTransformTool(tool);
        });
    connect(ComboBox5, &QComboBox::currentIndexChanged, this,
            [this](int index) { document_.setTransformStep(index + kMinTransformStep); });
    connect(Button3, &QPushButton::clicked, this, &TransformPanel::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TransformPanel::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TransformPanel::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TransformPanel::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TransformPanel::Button7Click);
    connect(RotateLeftButton, &QPushButton::clicked, this, &TransformPanel::rotateLeftClick);
    connect(RotateRightButton, &QPushButton::clicked, this, &TransformPanel::rotateRightClick);
    connect(RotateButton, &QPushButton::clicked, this, &TransformPanel::rotateClick);
    // Enter in the field does the same as RotateButton, including the check of the text.
    connect(RotateAngle, &QLineEdit::returnPressed, this, &TransformPanel::rotateClick);
    // Comes last because it needs all the buttons and the filled step box. It replaces the default
    // selection with the document's tool and step.
    showDocument();
}

QRadioButton *TransformPanel::buttonFor(TransformTool tool) const
{
    // A value outside the listed ones falls through to RadioButton5, so callers can use the result
    // without a null test.
    switch (tool) {
    case TransformTool::Move:
        return RadioButton5;
    case TransformTool::Enlarge:
        return RadioButton6;
    case TransformTool::Thicken:
        return RadioButton12;
    case TransformTool::BendTop:
        return RadioButton17;
    case TransformTool::BendLeft:
        return RadioButton15;
    case TransformTool::BendCenter:
        return RadioButton11;
    case TransformTool::BendRight:
        return RadioButton16;
    case TransformTool::BendBottom:
        return RadioButton18;
    }
    return RadioButton5;
}

void TransformPanel::showDocument()
{
    const SelectionTransform &t = document_.transform();
    QRadioButton *checked = buttonFor(t.tool);
    {
        // Without the blocker, showing the tool would call chooseTransformTool as if the user had
        // picked it. Blocking this one button is enough: the button that goes off emits
        // toggled(false), which the connection ignores.
        const QSignalBlocker block(checked);
        checked->setChecked(true);
    }
    const QSignalBlocker block(ComboBox5);
    // The reverse of the index connection: the smallest step gives index 0, the next one index 1.
    // A step outside the range of the list would leave the box without a selection.
    ComboBox5->setCurrentIndex(t.step - kMinTransformStep);
}

// The shared path of the four arrows. The document decides from its current tool and step what the
// arrow does; the signal follows in every case, even if nothing moved.
void TransformPanel::press(Arrow arrow)
{
    document_.pressArrow(arrow);
    emit documentChanged();
}

void TransformPanel::Button3Click() { press(Arrow::Up); }
void TransformPanel::Button4Click() { press(Arrow::Down); }
void TransformPanel::Button5Click() { press(Arrow::Left); }
void TransformPanel::Button6Click() { press(Arrow::Right); }

void TransformPanel::Button7Click()
{
    document_.confirmSelection();
    emit documentChanged();
}

void TransformPanel::rotateLeftClick()
{
    // Quarter turns use the same rotateSelection as the typed angle, in degrees with the sign
    // giving the direction; typing 90 equals a click on RotateRightButton.
    document_.rotateSelection(-90.0);
    emit documentChanged();
}

void TransformPanel::rotateRightClick()
{
    document_.rotateSelection(90.0);
    emit documentChanged();
}

void TransformPanel::rotateClick()
{
    const std::optional<double> degrees = parseReal(RotateAngle->text());
    // The test for an empty result has to stand first, since the second test reads the value.
    // isfinite turns away an infinity or NaN that parsed as a number. In both cases the design
    // stays as it is, no signal is sent and the text remains for correction.
    if (!degrees || !std::isfinite(*degrees)) {
        platform().showMessage(QString::fromUtf8(editor_texts::kAngleNotANumber));
        return;
    }
    document_.rotateSelection(*degrees);
    emit documentChanged();
}

// Returns true when the key was used, so the caller knows whether to handle it elsewhere. The keys
// run the same handlers as the buttons. There is no check that the panel is showing: a call while
// it is hidden would still change the document, so the caller has to decide when the keys belong
// here.
bool TransformPanel::pressKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        Button3Click();
        return true;
    case Qt::Key_Down:
        Button4Click();
        return true;
    case Qt::Key_Left:
        Button5Click();
        return true;
    case Qt::Key_Right:
        Button6Click();
        return true;
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter; both
    // confirm.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Button7Click();
        return true;
    default:
        return false;
    }
}

} // namespace koruvan
