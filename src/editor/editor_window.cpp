#include "editor_window.h"

#include "canvas_texts.h"
#include "design_files.h"
#include "editor_texts.h"
#include "nc_panel.h"
#include "numbers.h"
#include "platform.h"
#include "preview.h"
#include "seal_layout.h"
#include "seal_sizes.h"
#include "size_change.h"
#include "widget_helpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace koruvan {

namespace {

QString tr8(const char *utf8) { return QString::fromUtf8(utf8); }

constexpr int kMaxZoom = 10;
constexpr int kMenuButtonHeight = 40;
const QColor kSilver(192, 192, 192);
const QColor kWorkArea(0, 0, 255);
const QColor kPreviewBackground(255, 255, 255);

QFrame *panel(QWidget *parent, const char *name, const QColor &colour)
{
    auto *frame = named(new QFrame(parent), name);
    fillBackground(frame, colour);
    return frame;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named(new QPushButton(tr8(caption), parent), name);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr8(editor_texts::kTitle));
    resize(758, 557);

    buildTopBar();
    buildWorkArea();
    buildToolBar();
    buildBottomBars();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3);
    layout->addWidget(Panel4);
    layout->addWidget(Panel7);

    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!window)
            return;
        // Switching from another of this program's windows activates the editor; coming back
        // from another program or from a message or file dialog does not (zoom and position stay).
        if (window == windowHandle() && lastFocusWindow_ && lastFocusWindow_ != window &&
            (lastFocusWindow_->type() & Qt::WindowType_Mask) != Qt::Dialog)
            FormActivate();
        lastFocusWindow_ = window;
    });

    // FormCreate: the fields and planes start cleared (SealCanvas), then the first design.
    canvas_.view.PREVIEWMODE = false;
    canvas_.view.BAI = 1;
    canvas_.view.PREX = canvas_.view.PREY = -1;
    Button57Click();
    RadioButton1->setChecked(true);
}

TForm1::~TForm1() = default;

void TForm1::buildTopBar()
{
    Panel1 = panel(this, "Panel1", kSilver);
    Panel1->setFixedHeight(47);
    CheckBox1 = named(new QCheckBox(tr8(editor_texts::kCtrl), Panel1), "CheckBox1");
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    Button12 = button(Panel1, "Button12", editor_texts::kZoomIn);
    Button11 = button(Panel1, "Button11", editor_texts::kZoomOut);
    Button9 = button(Panel1, "Button9", editor_texts::kUndo);
    Label11 = named(new QLabel(Panel1), "Label11");
    Label11->setMinimumWidth(110);
    SpeedButton1 = named(new QToolButton(Panel1), "SpeedButton1");
    SpeedButton1->setText(tr8(editor_texts::kMenu));
    SpeedButton1->setFixedSize(47, 37);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Button57 = button(Panel1, "Button57", "Button57");
    Button36 = button(Panel1, "Button36", "Button36");
    Button37 = button(Panel1, "Button37", "Button37");
    Button28 = button(Panel1, "Button28", "Button28");
    for (QPushButton *hidden : {Button57, Button36, Button37, Button28})
        hidden->hide();

    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(8, 5, 8, 5);
    bar->setSpacing(6);
    bar->addWidget(CheckBox1);
    for (QPushButton *b : {Button12, Button11, Button9}) {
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
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(Button57, &QPushButton::clicked, this, &TForm1::Button57Click);
    connect(Button36, &QPushButton::clicked, this, &TForm1::Button36Click);
    connect(Button37, &QPushButton::clicked, this, &TForm1::Button37Click);
    connect(Button28, &QPushButton::clicked, this, &TForm1::Button28Click);
}

void TForm1::buildWorkArea()
{
    Panel2 = panel(this, "Panel2", kWorkArea);
    Panel2->installEventFilter(this);

    PaintBox1 = named(new QWidget(Panel2), "PaintBox1");
    PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox1->setMouseTracking(true);
    PaintBox1->installEventFilter(this);
    PaintBox1->resize(canvas_.width(), canvas_.height());

    buildMenu();

    Panel6 = named(new QFrame(Panel2), "Panel6");
    ComboBox2 = named(new QComboBox(Panel6), "ComboBox2");
    for (int i = 0; i < kSizeCount; ++i)
        ComboBox2->addItem(QString::fromLatin1(sealSize(i).item));
    ComboBox2->setCurrentIndex(kDefaultSizeIndex);
    buildCompositionInputs();
    Panel6->hide();

    Panel5 = new NcPanel(canvas_, Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->hide();
    connect(Panel5, &NcPanel::machineWindowRequested, this, &TForm1::machineWindowRequested);
}

void TForm1::buildMenu()
{
    PanelAllMenu = panel(Panel2, "PanelAllMenu", kSilver);
    auto subPanel = [this](const char *name, std::initializer_list<QPushButton **> targets,
                           std::initializer_list<std::pair<const char *, const char *>> buttons) {
        QFrame *frame = panel(PanelAllMenu, name, kSilver);
        auto *column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto target = targets.begin();
        for (const auto &[objectName, caption] : buttons) {
            QPushButton *b = button(frame, objectName, caption);
            b->setFixedHeight(kMenuButtonHeight);
            column->addWidget(b);
            **target++ = b;
        }
        column->addStretch(1);
        return frame;
    };
    PanelMainMenu = subPanel("PanelMainMenu", {&Button20, &Button21, &Button22, &Button33},
                             {{"Button20", editor_texts::kFileMenu},
                              {"Button21", editor_texts::kSelectMenu},
                              {"Button22", editor_texts::kEditMenu},
                              {"Button33", editor_texts::kEngraveMenu}});
    PanelFileMenu = subPanel("PanelFileMenu", {&Button10, &Button13, &Button14, &Button31},
                             {{"Button10", editor_texts::kNameEntry},
                              {"Button13", editor_texts::kOpen},
                              {"Button14", editor_texts::kSave},
                              {"Button31", editor_texts::kNcSave}});
    PanelSentakuMenu = subPanel("PanelSentakuMenu", {&Button8, &Button34, &Button18},
                                {{"Button8", editor_texts::kSelectAll},
                                 {"Button34", editor_texts::kRectSelect},
                                 {"Button18", editor_texts::kReselect}});
    PanelHensyuMenu = subPanel("PanelHensyuMenu", {&Button38, &Button23, &Button24},
                               {{"Button38", texts::kWhiteText},
                                {"Button23", editor_texts::kRightAngle},
                                {"Button24", editor_texts::kRoundCorner}});
    PanelKakoMenu = subPanel("PanelKakoMenu", {&Button19, &Button16, &Button25, &Button17},
                             {{"Button19", editor_texts::kDelete},
                              {"Button16", editor_texts::kDuplicate},
                              {"Button25", editor_texts::kDuplicateMirror},
                              {"Button17", editor_texts::kInvertSelection}});
    PanelTyokokuMenu = subPanel("PanelTyokokuMenu", {&Button2, &Button35},
                                {{"Button2", editor_texts::kPreview}, {"Button35", editor_texts::kOrder}});
    for (QFrame *sub : {PanelMainMenu, PanelFileMenu, PanelSentakuMenu, PanelHensyuMenu, PanelKakoMenu,
                        PanelTyokokuMenu})
        sub->hide();
    PanelAllMenu->hide();

    connect(Button20, &QPushButton::clicked, this, &TForm1::Button20Click);
    connect(Button21, &QPushButton::clicked, this, &TForm1::Button21Click);
    connect(Button22, &QPushButton::clicked, this, &TForm1::Button22Click);
    connect(Button33, &QPushButton::clicked, this, &TForm1::Button33Click);
    connect(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
    connect(Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    connect(Button14, &QPushButton::clicked, this, &TForm1::Button14Click);
    connect(Button31, &QPushButton::clicked, this, &TForm1::Button31Click);
    connect(Button34, &QPushButton::clicked, this, &TForm1::Button34Click);
    connect(Button23, &QPushButton::clicked, this, &TForm1::Button23Click);
    connect(Button24, &QPushButton::clicked, this, &TForm1::Button24Click);
    connect(Button38, &QPushButton::clicked, this, &TForm1::Button38Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button35, &QPushButton::clicked, this, &TForm1::Button35Click);
    // Selection commands act on a lifted selection; until those are built they only close
    // the menu like every command.
    for (QPushButton *b : {Button8, Button18, Button19, Button16, Button25, Button17})
        connect(b, &QPushButton::clicked, this, &TForm1::hideMenu);
}

void TForm1::buildToolBar()
{
    Panel3 = panel(this, "Panel3", kSilver);
    Panel3->setFixedHeight(74);
    tools_ = new QButtonGroup(this);
    auto radio = [this](const char *name, const char *caption) {
        auto *r = named(new QRadioButton(tr8(caption), Panel3), name);
        r->setFocusPolicy(Qt::NoFocus);
        tools_->addButton(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", editor_texts::kScroll);
    RadioButton2 = radio("RadioButton2", editor_texts::kPen);
    RadioButton3 = radio("RadioButton3", editor_texts::kFill);
    RadioButton7 = radio("RadioButton7", editor_texts::kLine);
    RadioButton9 = radio("RadioButton9", editor_texts::kSelect);
    RadioButton10 = radio("RadioButton10", editor_texts::kRectSelect);
    RadioButton13 = radio("RadioButton13", editor_texts::kRoundCorner);
    RadioButton14 = radio("RadioButton14", editor_texts::kRightAngle);
    for (QRadioButton *hidden : {RadioButton10, RadioButton13, RadioButton14})
        hidden->hide();
    LabelLineWidth = named(new QLabel(tr8(editor_texts::kLineWidth), Panel3), "LabelLineWidth");
    ComboBox4 = named(new QComboBox(Panel3), "ComboBox4");
    for (int width = 1; width <= 10; ++width)
        ComboBox4->addItem(QString::number(width));
    ComboBox4->setCurrentIndex(1);
    ComboBox4->setFocusPolicy(Qt::NoFocus);

    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(14);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3, RadioButton7, RadioButton9,
                            RadioButton10, RadioButton13, RadioButton14})
        row->addWidget(r);
    row->addStretch(1);
    row->addWidget(LabelLineWidth);
    row->addWidget(ComboBox4);

    // A pending point is dropped whenever the tool changes.
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3, RadioButton7, RadioButton10,
                            RadioButton13, RadioButton14})
        connect(r, &QRadioButton::toggled, this, [this] { canvas_.view.PREX = canvas_.view.PREY = -1; });
    connect(RadioButton9, &QRadioButton::toggled, this, [this] {
        canvas_.BMP3CLEAR();
        canvas_.view.PREX = canvas_.view.PREY = -1;
        canvas_.view.X00 = canvas_.view.Y00 = -2;
    });
}

void TForm1::buildBottomBars()
{
    Panel4 = panel(this, "Panel4", kSilver);
    Panel4->setFixedHeight(74);
    Panel4->hide();

    Panel7 = panel(this, "Panel7", kSilver);
    Panel7->setFixedHeight(53);
    Button29 = button(Panel7, "Button29", editor_texts::kBack);
    Button15 = button(Panel7, "Button15", editor_texts::kOrder);
    Button15->setFixedWidth(140);
    Button15->hide();
    auto *row = new QHBoxLayout(Panel7);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Button29, 1);
    row->addWidget(Button15);
    for (QPushButton *b : {Button29, Button15})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    connect(Button29, &QPushButton::clicked, this, &TForm1::Button29Click);
    connect(Button15, &QPushButton::clicked, this, &TForm1::orderRequested);
}

SelectionDisplay TForm1::selectionDisplay() const
{
    // isHidden, not isVisible: the panels count as shown while the window itself is hidden.
    return SelectionDisplay{!Panel4->isHidden(), !Panel3->isHidden()};
}

int TForm1::toCanvas(int screen) const
{
    return static_cast<int>(roundHalfEven(static_cast<double>(screen) / canvas_.view.BAI));
}

void TForm1::repaintSurface()
{
    const int bai = canvas_.view.BAI;
    PaintBox1->resize(canvas_.width() * bai, canvas_.height() * bai);
    QPalette palette = Panel2->palette();
    palette.setColor(QPalette::Window, canvas_.view.PREVIEWMODE ? kPreviewBackground : kWorkArea);
    Panel2->setPalette(palette);
    Panel2->update();
    PaintBox1->update();
}

void TForm1::syncSizeList()
{
    ComboBox2->setCurrentIndex(canvas_.sizeIndex);
}

void TForm1::uncheckTools()
{
    tools_->setExclusive(false);
    for (QAbstractButton *b : tools_->buttons())
        b->setChecked(false);
    tools_->setExclusive(true);
}

void TForm1::layOutWorkArea()
{
    const int width = Panel2->width();
    PanelAllMenu->setGeometry(0, 0, width, PanelAllMenu->height());
    for (QFrame *sub : {PanelMainMenu, PanelFileMenu, PanelSentakuMenu, PanelHensyuMenu, PanelKakoMenu,
                        PanelTyokokuMenu})
        sub->setGeometry(0, 0, width, sub->height());
}

void TForm1::PaintBox1Paint(QPaintEvent *event)
{
    const int bai = canvas_.view.BAI;
    const bool preview = canvas_.view.PREVIEWMODE;
    if (preview)
        PREVIEW(canvas_, canvas_.BMP5, selectionDisplay());
    const QImage &picture = preview ? canvas_.BMP5 : canvas_.BMP1;

    QPainter painter(PaintBox1);
    painter.fillRect(event->rect(), preview ? kPreviewBackground : kWorkArea);
    // Only the exposed part is drawn, each canvas pixel a BAI x BAI block, so a large zoom
    // costs no more than the visible area.
    const QRect exposed = event->rect() & QRect(0, 0, picture.width() * bai, picture.height() * bai);
    if (exposed.isEmpty())
        return;
    if (bai == 1) {
        painter.drawImage(exposed.topLeft(), picture, exposed);
        return;
    }
    const QRect source(QPoint(exposed.left() / bai, exposed.top() / bai),
                       QPoint(exposed.right() / bai, exposed.bottom() / bai));
    const QImage blocks = picture.copy(source).scaled(source.width() * bai, source.height() * bai,
                                                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
    painter.drawImage(source.topLeft() * bai, blocks);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PaintBox1) {
        switch (event->type()) {
        case QEvent::Paint:
            PaintBox1Paint(static_cast<QPaintEvent *>(event));
            return true;
        case QEvent::MouseButtonPress:
            PaintBox1MouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            PaintBox1MouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            PaintBox1MouseUp(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::Wheel: // the surface lies in the work area
            Panel2MouseWheel(static_cast<QWheelEvent *>(event));
            return true;
        default:
            break;
        }
    } else if (watched == Panel2) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            Panel2MouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            Panel2MouseUp(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::Wheel:
            Panel2MouseWheel(static_cast<QWheelEvent *>(event));
            return true;
        case QEvent::Resize:
            layOutWorkArea();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::Panel2MouseWheel(QWheelEvent *event)
{
    // A notch down zooms in, a notch up zooms out.
    wheelSteps_ += event->angleDelta().y();
    while (wheelSteps_ <= -120) {
        wheelSteps_ += 120;
        Button12Click();
    }
    while (wheelSteps_ >= 120) {
        wheelSteps_ -= 120;
        Button11Click();
    }
}

void TForm1::Panel2MouseDown(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int px = toCanvas(at.x()), py = toCanvas(at.y());
    if (RadioButton1->isChecked()) {
        canvas_.view.PREX2 = px;
        canvas_.view.PREY2 = py;
    }
}

void TForm1::Panel2MouseUp(QMouseEvent *event)
{
    ViewState &v = canvas_.view;
    const QPoint at = event->position().toPoint();
    const int rx = toCanvas(at.x()), ry = toCanvas(at.y());
    if (RadioButton1->isChecked()) {
        // A drag that starts in column 0 does not scroll.
        if (v.PREX2 > 0) {
            v.POSX = PaintBox1->x() + v.BAI * (rx - v.PREX2);
            v.POSY = PaintBox1->y() + v.BAI * (ry - v.PREY2);
            PaintBox1->move(v.POSX, v.POSY);
        }
        v.PREX2 = -1;
        v.PREY2 = -1;
    }
    repaintSurface();
}

namespace {

// The effective tool of a press or release on the drawing surface.
enum class PointerMode { None, Drag, Pen, Fill };

PointerMode pointerMode(const QMouseEvent *event, bool scrollTool, bool penTool, bool fillTool, bool release)
{
    // A release still counts the button being let go as held.
    const Qt::MouseButtons held = event->buttons() | event->button();
    const Qt::KeyboardModifiers keys = event->modifiers();
    PointerMode mode = PointerMode::None;
    if (scrollTool) {
        mode = PointerMode::Drag;
        if (keys & (Qt::ShiftModifier | Qt::ControlModifier))
            mode = PointerMode::Pen;
    }
    if (penTool) {
        mode = PointerMode::Pen;
        if (held & Qt::MiddleButton)
            mode = PointerMode::Drag;
    }
    if (release && (fillTool || (keys & Qt::AltModifier)))
        mode = PointerMode::Fill;
    return mode;
}

} // namespace

void TForm1::PaintBox1MouseDown(QMouseEvent *event)
{
    ViewState &v = canvas_.view;
    const QPoint at = event->position().toPoint();
    v.X1 = toCanvas(at.x());
    v.Y1 = toCanvas(at.y());
    const PointerMode mode = pointerMode(event, RadioButton1->isChecked(), RadioButton2->isChecked(),
                                         RadioButton3->isChecked(), false);
    if (mode == PointerMode::Drag) {
        v.PREX = v.X1;
        v.PREY = v.Y1;
    }
}

void TForm1::PaintBox1MouseMove(QMouseEvent *event)
{
    ViewState &v = canvas_.view;
    const QPoint at = event->position().toPoint();
    v.X1 = toCanvas(at.x());
    v.Y1 = toCanvas(at.y());
    Label11->setText(QStringLiteral("x:%1 y:%2").arg(v.X1).arg(v.Y1));
}

void TForm1::PaintBox1MouseUp(QMouseEvent *event)
{
    ViewState &v = canvas_.view;
    const QPoint at = event->position().toPoint();
    v.X1 = toCanvas(at.x());
    v.Y1 = toCanvas(at.y());
    const PointerMode mode = pointerMode(event, RadioButton1->isChecked(), RadioButton2->isChecked(),
                                         RadioButton3->isChecked(), true);
    // A pending point counts only above column 0.
    if (mode == PointerMode::Drag && v.PREX > 0) {
        v.POSX = (v.X1 - v.PREX) * v.BAI + PaintBox1->x();
        v.POSY = (v.Y1 - v.PREY) * v.BAI + PaintBox1->y();
        PaintBox1->move(v.POSX, v.POSY);
        v.PREX = v.PREY = -1;
    }
}

void TForm1::FormActivate()
{
    if (layout())
        layout()->activate();
    PaintBox1->resize(canvas_.width(), canvas_.height());
    const long left = roundHalfEven(Panel2->width() * 0.5 - PaintBox1->width() * 0.5);
    const long top = roundHalfEven(Panel2->height() * 0.5 - PaintBox1->height() * 0.5);
    PaintBox1->move(static_cast<int>(left), static_cast<int>(top));
    canvas_.view.BAI = 1;
    repaintSurface();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    Button36Click();
    emit launcherRequested();
    event->accept();
}

void TForm1::setZoom(int bai)
{
    canvas_.view.BAI = std::clamp(bai, 1, kMaxZoom);
    RadioButton1->setChecked(true);
    repaintSurface();
}

void TForm1::Button12Click() { setZoom(canvas_.view.BAI + 1); }
void TForm1::Button11Click() { setZoom(canvas_.view.BAI - 1); }

void TForm1::Button9Click()
{
    canvas_.undo(selectionDisplay());
    repaintSurface();
    RadioButton1->setChecked(true);
}

void TForm1::hideMenu() { PanelAllMenu->hide(); }

void TForm1::SpeedButton1Click()
{
    if (!PanelAllMenu->isHidden()) {
        PanelAllMenu->hide();
        return;
    }
    for (QPushButton *b : {Button20, Button21, Button22, Button33, Button10, Button13, Button14, Button31,
                           Button38, Button23, Button24, Button8, Button34, Button18, Button19, Button16,
                           Button25, Button17, Button2, Button35})
        b->setFixedHeight(kMenuButtonHeight);
    const int four = 4 * kMenuButtonHeight, three = 3 * kMenuButtonHeight;
    PanelMainMenu->resize(PanelMainMenu->width(), four);
    PanelFileMenu->resize(PanelFileMenu->width(), four);
    PanelHensyuMenu->resize(PanelHensyuMenu->width(), three);
    PanelSentakuMenu->resize(PanelSentakuMenu->width(), three);
    PanelKakoMenu->resize(PanelKakoMenu->width(), four);
    PanelTyokokuMenu->resize(PanelTyokokuMenu->width(), three);
    if (!Panel4->isHidden()) {
        PanelMainMenu->hide();
        PanelKakoMenu->show();
        PanelAllMenu->resize(Panel2->width(), PanelKakoMenu->height());
    } else {
        PanelMainMenu->show();
        PanelKakoMenu->hide();
        PanelAllMenu->resize(Panel2->width(), PanelMainMenu->height());
    }
    layOutWorkArea();
    PanelAllMenu->show();
    PanelAllMenu->raise();
    for (QFrame *sub : {PanelFileMenu, PanelHensyuMenu, PanelSentakuMenu, PanelTyokokuMenu})
        sub->hide();
}

void TForm1::showSubPanel(QFrame *sub)
{
    PanelMainMenu->hide();
    sub->show();
    PanelAllMenu->resize(Panel2->width(), sub->height());
}

void TForm1::Button20Click() { showSubPanel(PanelFileMenu); }
void TForm1::Button21Click() { showSubPanel(PanelSentakuMenu); }
void TForm1::Button22Click() { showSubPanel(PanelHensyuMenu); }
void TForm1::Button33Click() { showSubPanel(PanelTyokokuMenu); }

void TForm1::Button10Click()
{
    hideMenu();
    emit nameEntryRequested();
}

void TForm1::Button13Click()
{
    hideMenu();
    const FileReadResult result = openDesign(canvas_, selectionDisplay());
    if (result.accepted) {
        Button38->setText(result.whiteRedCaption);
        syncSizeList();
    }
    repaintSurface();
}

void TForm1::Button14Click()
{
    hideMenu();
    saveDesign(canvas_);
}

void TForm1::Button31Click()
{
    hideMenu();
    Panel5->Button31Click();
}

void TForm1::Button34Click()
{
    hideMenu();
    RadioButton1->setChecked(true);
    RadioButton10->setChecked(true);
}

void TForm1::Button23Click()
{
    canvas_.view.PREX = canvas_.view.PREY = -1;
    hideMenu();
    RadioButton1->setChecked(true);
    RadioButton14->setChecked(true);
}

void TForm1::Button24Click()
{
    canvas_.view.PREX = canvas_.view.PREY = -1;
    hideMenu();
    RadioButton1->setChecked(true);
    RadioButton13->setChecked(true);
}

void TForm1::Button38Click()
{
    hideMenu();
    Button38->setText(switchWhiteRed(canvas_, Button38->text(), selectionDisplay()));
    repaintSurface();
}

void TForm1::Button2Click()
{
    hideMenu();
    if (!canvas_.view.PREVIEWMODE) {
        PREVIEW(canvas_, canvas_.BMP5, selectionDisplay());
        canvas_.view.PREVIEWMODE = true;
    } else {
        canvas_.view.PREVIEWMODE = false;
    }
    repaintSurface();
}

void TForm1::Button35Click()
{
    hideMenu();
    if (!canvas_.view.PREVIEWMODE) {
        PREVIEW(canvas_, canvas_.BMP5, selectionDisplay());
        canvas_.view.PREVIEWMODE = true;
        platform().showMessage(tr8(editor_texts::kThinLineWarning));
        Button15->show();
    } else {
        canvas_.view.PREVIEWMODE = false;
    }
    repaintSurface();
}

void TForm1::Button29Click()
{
    if (!canvas_.view.PREVIEWMODE) {
        PREVIEW(canvas_, canvas_.BMP5, selectionDisplay());
        emit launcherRequested();
        hide();
    } else {
        canvas_.view.PREVIEWMODE = false;
        Button15->hide();
        repaintSurface();
    }
}

void TForm1::Button28Click()
{
    changeSealSize(canvas_, ComboBox2->currentIndex(), selectionDisplay());
    repaintSurface();
    RadioButton2->setChecked(true);
}

bool TForm1::Button36Click() { return writeAutosave(canvas_); }
void TForm1::Button37Click() { writeImpressionPicture(canvas_); }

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
    const NameSealInputs inputs{Edit2->text(), Edit3->text(), ComboBox3->currentIndex(), ComboBox13->currentIndex(),
                                ComboBox2->currentIndex()};
    CompositionOutcome outcome;
    try {
        outcome = composeNameSeal(canvas_, inputs, selectionDisplay());
    } catch (const std::exception &error) {
        outcome.lettering = CompositionOutcome::Lettering::None;
        outcome.problem = QString::fromLocal8Bit(error.what());
    }
    syncSizeList();
    repaintSurface();
    Panel3->show();
    Panel7->show();
    RadioButton1->setChecked(true);
    Panel6->hide();
    return outcome;
}

void TForm1::Button57Click()
{
    FileReadResult result;
    const StartupLoad load = startupLoad(canvas_, [this] { Button1Click(); }, &result);
    if (load == StartupLoad::Restored)
        Button38->setText(result.whiteRedCaption);
    syncSizeList();
    repaintSurface();
}

} // namespace koruvan
