/*
 * Builds the main window from nested frames, a thumbnail and caption buttons, and positions them
 * by arithmetic instead of Qt layouts. Most clicks end in a signal, often with the window hiding
 * itself, while listeners do the actual work. Two handlers double as internal steps: Button5Click
 * computes the layout for the constructor and for each resize, and Button4Click asks for a fresh
 * bitmap before repainting, on show, on activation and after some actions. Both ways of ending the
 * program, the quit button and the close box, pass through the same autosave check before
 * quitRequested is emitted.
 */
#include "windows/launcher/launcher_window.h"

#include "windows/launcher/launcher_texts.h"
#include "windows/common/caption_button.h"
#include "canvas/numbers.h"
#include "platform/platform.h"
#include "editing/seal_document.h"
#include "shop/shop_order.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QCloseEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace koruvan {

namespace {

constexpr int kOpenButtonHeight = 40;
const QColor kLauncherBackground(240, 240, 240);

QFrame *frame(QWidget *parent, const char *name)
{
    auto *f = named(new QFrame(parent), name);
    fillBackground(f, kLauncherBackground);
    return f;
}

// Captions wrap, or are elided with a tool tip, when the window is narrow.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named(new CaptionButton(utf8(caption), parent), name);
    // With TabFocus a mouse click does not move the keyboard focus to the button; only tabbing
    // does.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

ThumbnailView::ThumbnailView(QWidget *parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

// Centres a span of the control's width on its height. With w = 160 and h = 240 it runs from 40 to
// 200. In a control lower than wide, top goes negative: w = 160 and h = 140 give -10 to 150, and
// painting clips what sticks out. Each edge is rounded on its own, so for an odd width the height
// can differ from it by a pixel.
QRect ThumbnailView::square() const
{
    const int w = width(), h = height();
    const int top = static_cast<int>(roundHalfEven((h - w) * 0.5));
    const int bottom = static_cast<int>(roundHalfEven((h + w) * 0.5));
    return QRect(0, top, w, bottom - top);
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect target = square();
    // Filled before the document check, so without a design a plain white square remains. The
    // strips above and below keep the parent's background.
    painter.fillRect(target, Qt::white);
    if (!document_)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, document_->canvas().BMP5);
}

// Qt sends the release to the widget that took the press even when the pointer has left it, so
// dragging off before letting go cancels the click. The whole control counts, not just the painted
// square.
void ThumbnailView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

TForm5::TForm5(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(utf8(launcher_texts::kApplicationName));

    Panel5 = frame(this, "Panel5");
    Panel1 = frame(Panel5, "Panel1");
    Panel2 = frame(Panel1, "Panel2");
    Button6 = button(Panel2, "Button6", launcher_texts::kOpenFile);
    Panel4 = frame(Panel2, "Panel4");
    Image1 = named(new ThumbnailView(Panel4), "Image1");
    Panel3 = frame(Panel1, "Panel3");
    Button1 = button(Panel3, "Button1", launcher_texts::kChooseMaterial);
    Button2 = button(Panel3, "Button2", launcher_texts::kEnterName);
    Button3 = button(Panel3, "Button3", launcher_texts::kFromPicture);
    Button11 = button(Panel5, "Button11", launcher_texts::kEditDesign);
    Button8 = button(Panel5, "Button8", launcher_texts::kSaveDesign);
    Button7 = button(Panel5, "Button7", launcher_texts::kUploadAndOrder);
    Button9 = button(Panel5, "Button9", launcher_texts::kShoppingCart);
    Button10 = button(Panel5, "Button10", launcher_texts::kQuit);
    Button4 = button(Panel5, "Button4", "Button4");
    Button5 = button(Panel5, "Button5", "Button5");
    // These two stay hidden because their handlers are called directly as the refresh and layout
    // steps.
    Button4->hide();
    Button5->hide();

    connect(Button6, &QPushButton::clicked, this, &TForm5::Button6Click);
    connect(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm5::Button3Click);
    connect(Button11, &QPushButton::clicked, this, &TForm5::Button11Click);
    connect(Button8, &QPushButton::clicked, this, &TForm5::Button8Click);
    connect(Button7, &QPushButton::clicked, this, &TForm5::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TForm5::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TForm5::Button10Click);
    connect(Button4, &QPushButton::clicked, this, &TForm5::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm5::Button5Click);
    connect(Image1, &ThumbnailView::clicked, this, &TForm5::Image1Click);

    resize(320, 601);
    // A hidden widget gets its resize event only when it is about to be shown, so the first layout
    // is done explicitly, after resize() has set the size it reads.
    Button5Click();
}

// The pointer is borrowed and read again at each paint, so the document must outlive its use here.
// No repaint is requested; the next refresh or layout does that.
void TForm5::setDocument(const SealDocument *document) { Image1->setDocument(document); }

// Places everything from the current window size. At 320 x 601 a row is 75 high and half the width
// is 160: the top block takes 0 to 225, the four stacked buttons 225 to 525, and the quit button
// starts at 526.
void TForm5::Button5Click()
{
    Panel5->setGeometry(rect());
    const int width = Panel5->width();
    // Eight equal rows: three for the top block, four stacked buttons, the quit button.
    const int h = static_cast<int>(roundHalfEven(Panel5->height() * 0.125));
    const int half = static_cast<int>(roundHalfEven(this->width() * 0.5));

    Panel1->setGeometry(0, 0, width, 3 * h);
    Panel2->setGeometry(0, 0, half, 3 * h);
    Button6->setGeometry(0, 0, half, kOpenButtonHeight);
    // Once three rows come to less than the fixed height of Button6, the difference turns
    // negative: rows of 13 give 39 - 40 = -1, which is held at 0.
    Panel4->setGeometry(0, kOpenButtonHeight, half, std::max(0, 3 * h - kOpenButtonHeight));
    Image1->setGeometry(Panel4->rect());
    Panel3->setGeometry(half, 0, width - half, 3 * h);
    int y = 0;
    for (QPushButton *b : {Button1, Button2, Button3}) {
        b->setGeometry(0, y, Panel3->width(), h);
        y += h;
    }
    for (QPushButton *b : {Button11, Button8, Button7, Button9}) {
        b->setGeometry(0, y, width, h);
        y += h;
    }
    // Measured from the bottom edge instead of continuing from y, so pixels lost in rounding the
    // row height fall above this button and not below it.
    Button10->setGeometry(0, Panel5->height() - h, width, h);
    Button4->resize(Button4->width(), h);
    Button5->resize(Button5->width(), h);
    Image1->update();
}

// The signal goes first so that a directly connected listener has rebuilt the bitmap by the time
// the repaint, which update() only queues, reads it.
void TForm5::Button4Click()
{
    emit thumbnailRefreshRequested();
    Image1->update();
}

void TForm5::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Button5Click();
}

void TForm5::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Button4Click();
}

bool TForm5::event(QEvent *event)
{
    // Activation covers returning from another window while this one stayed visible, when no show
    // event arrives. The event still goes on to QWidget.
    if (event->type() == QEvent::WindowActivate)
        Button4Click();
    return QWidget::event(event);
}

void TForm5::Button6Click()
{
    emit openRequested();
    Button4Click();
}

void TForm5::Button1Click()
{
    emit sealMaterialRequested();
    hide();
    Button4Click();
}

void TForm5::Button2Click()
{
    emit nameEntryRequested();
    hide();
}

void TForm5::Button3Click()
{
    // Hidden before the signal, unlike in the other handlers. A direct slot runs inside the emit,
    // and a modal file choice opened there would otherwise leave the launcher on screen until it
    // ended.
    hide();
    emit pictureImportRequested();
}

void TForm5::Button11Click()
{
    emit editorRequested();
    hide();
}

void TForm5::Button8Click() { emit saveRequested(); }

void TForm5::Button7Click()
{
    emit orderPreviewRequested();
    hide();
}

void TForm5::Button9Click() { platform().openUrl(QUrl(cartUrl())); }

bool TForm5::autosaveBeforeQuit()
{
    // A failed autosave keeps the program open once (the message says why), so the design
    // can still be saved elsewhere; asking to quit again ends it anyway.
    if (!autosave_ || autosave_() || autosaveFailed_)
        return true;
    // Since autosave_ stands before this flag in the condition, the second attempt still tries to
    // write. The flag is not cleared again, so after one failure later requests to quit go through
    // whatever the autosave returns.
    autosaveFailed_ = true;
    return false;
}

void TForm5::Button10Click()
{
    if (autosaveBeforeQuit())
        emit quitRequested();
}

void TForm5::closeEvent(QCloseEvent *event)
{
    // The close box ends the program like the quit button, autosave included.
    if (autosaveBeforeQuit()) {
        event->accept();
        emit quitRequested();
    } else {
        // Ignoring the event keeps the window open, which leaves the user the chance to save by
        // hand.
        event->ignore();
    }
}

void TForm5::Image1Click() { emit impressionRequested(); }

} // namespace koruvan
