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
#include "canvas/seal_layout.h"
#include "canvas/seal_sizes.h"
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
#include <QFileInfo>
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

#include <algorithm>

namespace koruvan {

namespace {

const QColor kWorkArea(0, 0, 255);
const QColor kPreviewBackground(255, 255, 255);

// "取消: 塗り": the button's caption and the step it would take back or do again.
QString stepTip(const char *caption, const QString &step)
{
    const QString plain = utf8(caption);
    return step.isEmpty() ? plain : plain + utf8(editor_texts::kStepTipSeparator) + step;
}

} // namespace

TForm1::TForm1(SealDocument &document, QWidget *parent) : QWidget(parent), document_(document)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(utf8(editor_texts::kTitle));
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

    // FormCreate: the design the session loaded, and every whole change of it from now on.
    connect(&document_, &SealDocument::changed, this, &TForm1::showReplacedDesign);
    connect(&document_, &SealDocument::designReplaced, this, &TForm1::fitIntoView);
    connect(&document_, &SealDocument::edited, this, &TForm1::showTitle);
    showTitle();
    showReplacedDesign();
}

TForm1::~TForm1() = default;

int TForm1::toCanvas(int screen) const
{
    return static_cast<int>(roundHalfEven(static_cast<double>(screen) / PaintBox1->scale()));
}

void TForm1::showDocument()
{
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
    PanelAllMenu->Button38->setText(faceStyleCaption(document_.faceStyle()));
    Button9->setToolTip(stepTip(editor_texts::kUndo, document_.undoStep()));
    RedoButton->setToolTip(stepTip(editor_texts::kRedo, document_.redoStep()));
    Panel4->showDocument();
    const bool lifted = document_.selectionLifted();
    Panel3->setVisible(!lifted);
    Panel7->setVisible(!lifted);
    Panel4->setVisible(lifted);
}

void TForm1::repaintSurface()
{
    showDocument();
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, PaintBox1->view().PREVIEWMODE ? kPreviewBackground : kWorkArea);
    Panel2->setPalette(palette);
    Panel2->update();
    PaintBox1->repaintSurface();
    LabelZoom->setText(zoomReadout(PaintBox1->scale()));
}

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
    if (event->type() == QEvent::Hide && watched != Panel2 && isVisible())
        QTimer::singleShot(0, PaintBox1, [this] { PaintBox1->setFocus(Qt::OtherFocusReason); });
    if (watched == Panel2) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Panel2MouseDown(static_cast<QMouseEvent *>(event));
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
    wheelSteps_ += event->angleDelta().y();
    while (wheelSteps_ <= -120) {
        wheelSteps_ += 120;
        anchored ? zoomAround(PaintBox1->view().BAI + 1, anchor) : Button12Click();
    }
    while (wheelSteps_ >= 120) {
        wheelSteps_ -= 120;
        anchored ? zoomAround(PaintBox1->view().BAI - 1, anchor) : Button11Click();
    }
}

QPoint TForm1::viewCentre() const { return QPoint(Panel2->width() / 2, Panel2->height() / 2); }

void TForm1::zoomAround(int bai, QPoint anchor)
{
    // From the reduced overview, zooming in shows the design at its size and zooming out does
    // nothing.
    if (PaintBox1->reduction() > 1) {
        if (bai <= PaintBox1->view().BAI)
            return;
        bai = 1;
    }
    const QPointF designPixel = QPointF(anchor - PaintBox1->pos()) / PaintBox1->scale();
    setZoom(bai);
    PaintBox1->place(anchor - (designPixel * PaintBox1->scale()).toPoint());
}

void TForm1::Panel2MouseDown(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int px = toCanvas(at.x()), py = toCanvas(at.y());
    backgroundDragOrigin_ = PaintBox1->pos();
    if (document_.tool() == Tool::Scroll)
        PaintBox1->setBackgroundDragStart(QPoint(px, py));
}

void TForm1::Panel2MouseMove(QMouseEvent *event)
{
    // The design follows the pointer while the background is dragged.
    const SurfaceView &v = PaintBox1->view();
    if (event->buttons() == Qt::NoButton || document_.tool() != Tool::Scroll || v.PREX2 <= 0)
        return;
    const QPoint at = event->position().toPoint();
    const QPointF moved =
        PaintBox1->scale() * QPointF(QPoint(toCanvas(at.x()), toCanvas(at.y())) - QPoint(v.PREX2, v.PREY2));
    PaintBox1->place(backgroundDragOrigin_ + moved.toPoint());
}

void TForm1::Panel2MouseUp(QMouseEvent *event)
{
    const SurfaceView &v = PaintBox1->view();
    const QPoint at = event->position().toPoint();
    const int rx = toCanvas(at.x()), ry = toCanvas(at.y());
    if (document_.tool() == Tool::Scroll) {
        // A drag that starts in column 0 does not scroll.
        if (v.PREX2 > 0) {
            const QPointF moved = PaintBox1->scale() * QPointF(rx - v.PREX2, ry - v.PREY2);
            PaintBox1->place(backgroundDragOrigin_ + moved.toPoint());
        }
        PaintBox1->setBackgroundDragStart(QPoint(-1, -1));
    }
    repaintSurface();
}

void TForm1::FormActivate()
{
    if (layout())
        layout()->activate();
    fitIntoView();
}

void TForm1::fitIntoView()
{
    const QSize area = Panel2->size();
    const int side = std::max(1, std::max(canvas().width(), canvas().height()));
    // The largest zoom that shows the whole design; where even zoom 1 is too large, the
    // smallest reduction that does.
    const int bai = std::clamp(std::min(area.width(), area.height()) / side, 1, kMaxZoom);
    int reduction = 1;
    while (reduction < 8 &&
           (canvas().width() > area.width() * reduction || canvas().height() > area.height() * reduction))
        ++reduction;
    PaintBox1->setZoom(bai);
    PaintBox1->setReduction(reduction);
    repaintSurface();
    const long left = roundHalfEven(area.width() * 0.5 - PaintBox1->width() * 0.5);
    const long top = roundHalfEven(area.height() * 0.5 - PaintBox1->height() * 0.5);
    PaintBox1->move(static_cast<int>(left), static_cast<int>(top));
    userZoomed_ = false;
    fittedSide_ = canvas().width();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A larger or smaller window shows the whole design again, unless the user zoomed since;
    // the transform panel taking the tool bar's place is no resize of the window and moves
    // nothing. Fitted once the layout has given the work area its new size.
    if (isVisible() && !userZoomed_)
        QTimer::singleShot(0, this, [this] {
            if (!userZoomed_)
                fitIntoView();
        });
}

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
    emit autosaveRequested();
    emit launcherRequested();
    event->accept();
}

void TForm1::setZoom(int bai)
{
    userZoomed_ = true;
    // Any zoom step leaves the reduced overview for zoom 1 or more.
    PaintBox1->setReduction(1);
    PaintBox1->setZoom(bai);
    document_.setTool(Tool::Scroll);
    repaintSurface();
}

// "+" and "-" zoom about the middle of the work area.
void TForm1::Button12Click() { zoomAround(PaintBox1->view().BAI + 1, viewCentre()); }
void TForm1::Button11Click() { zoomAround(PaintBox1->view().BAI - 1, viewCentre()); }

// A step back or forward is shown through the document's changed(); nothing to step to still
// checks the scroll tool.
void TForm1::Button9Click()
{
    if (!document_.undo())
        repaintSurface();
}

void TForm1::RedoButtonClick()
{
    if (!document_.redo())
        repaintSurface();
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    // While the transform panel is shown its keys act, unless a text box is being typed in.
    const QWidget *focus = QApplication::focusWidget();
    const bool typing = focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
    const bool plainKey = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && document_.cancelOutline()) {
        repaintSurface();
        return;
    }
    if (!Panel4->isHidden() && !typing && plainKey && Panel4->pressKey(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void TForm1::Button29Click()
{
    if (!PaintBox1->view().PREVIEWMODE) {
        document_.impression();
        emit launcherRequested();
        hide();
    } else {
        PaintBox1->setPreviewMode(false);
        Button15->hide();
        repaintSurface();
    }
}

void TForm1::showReplacedDesign()
{
    // A step back or forward to a design of another side is shown whole, like a new one.
    if (canvas().width() != fittedSide_)
        fitIntoView();
    else
        repaintSurface();
}

QString editorTitle(const QString &filePath, bool modified)
{
    const QString title = utf8(editor_texts::kTitle);
    if (filePath.isEmpty() && !modified)
        return title;
    const QString name = filePath.isEmpty() ? utf8(editor_texts::kUntitled) : QFileInfo(filePath).fileName();
    return (modified ? utf8(editor_texts::kUnsavedMark) : QString()) + name + utf8(editor_texts::kTitleSeparator) +
           title;
}

void TForm1::showTitle() { setWindowTitle(editorTitle(document_.filePath(), document_.modified())); }

} // namespace koruvan
