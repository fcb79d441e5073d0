/*
 * Takes a picture from file to seal strokes in two stages. First the picture is dragged and zoomed
 * under a circular mask, which changes only view_; then Button3Click renders that placement at
 * canvas size into BMP8, and the scroll bar derives BMP6 from it at the chosen threshold. Whether
 * Panel4 is hidden tells the painting which stage is on. FormActivate returns to the first stage
 * at each non-spontaneous show, so a picture has to be loaded after the window is shown, or it
 * would be wiped.
 */
#include "windows/launcher/picture_import_window.h"

#include "windows/launcher/launcher_texts.h"
#include "editing/seal_document.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace koruvan {

namespace {

// Shared by the widget, the view bitmap and the circle mask, so mouse positions, view offsets and
// mask pixels use the same coordinates without conversion.
constexpr QSize kPictureArea(574, 381);

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    return named(new QPushButton(utf8(caption), parent), name);
}

QFrame *panel(QWidget *parent, const char *name) { return named(new QFrame(parent), name); }

QImage whitePicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

} // namespace

PictureArea::PictureArea(TForm2 *window, QWidget *parent) : QWidget(parent), window_(window) {}

void PictureArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    window_->Image1Paint(painter);
}

void PictureArea::mousePressEvent(QMouseEvent *event) { window_->Image1MouseDown(event->position().toPoint()); }

void PictureArea::mouseMoveEvent(QMouseEvent *event)
{
    window_->Image1MouseMove(event->position().toPoint(), event->buttons());
}

TForm2::TForm2(QWidget *parent) : WorkingWindow("Form2", launcher_texts::kPictureImportTitle, parent)
{
    Panel1 = panel(this, "Panel1");
    Button4 = button(Panel1, "Button4", launcher_texts::kZoomIn);
    Button5 = button(Panel1, "Button5", launcher_texts::kZoomOut);
    auto *zoomRow = new QHBoxLayout(Panel1);
    zoomRow->addWidget(Button4);
    zoomRow->addWidget(Button5);
    zoomRow->addStretch();

    Button2 = button(this, "Button2", "Button2");
    // Kept hidden because startPictureSelection calls its handler directly.
    Button2->hide();
    Label1 = named(new QLabel(utf8(launcher_texts::kFitIntoCircle), this), "Label1");
    Image1 = named(new PictureArea(this, this), "Image1");
    Image1->setFixedSize(kPictureArea);

    Panel3 = panel(this, "Panel3");
    Button3 = button(Panel3, "Button3", launcher_texts::kFixPlacement);
    Button6 = button(Panel3, "Button6", launcher_texts::kBack);
    auto *placementRow = new QHBoxLayout(Panel3);
    placementRow->addWidget(Button3);
    placementRow->addStretch();
    placementRow->addWidget(Button6);

    Panel4 = panel(this, "Panel4");
    Label2 = named(new QLabel(utf8(launcher_texts::kBrightness), Panel4), "Label2");
    ScrollBar1 = named(new QScrollBar(Qt::Horizontal, Panel4), "ScrollBar1");
    ScrollBar1->setRange(0, 65535);
    ScrollBar1->setSingleStep(256);
    ScrollBar1->setPageStep(4096);
    // Set before valueChanged is connected below, so ScrollBar1Change does not run while BMP8 is
    // still null.
    ScrollBar1->setValue(kStartThreshold);
    Button1 = button(Panel4, "Button1", "OK");
    auto *thresholdRow = new QHBoxLayout(Panel4);
    thresholdRow->addWidget(Label2);
    thresholdRow->addWidget(ScrollBar1, 1);
    thresholdRow->addWidget(Button1);
    // Image1Paint reads this hidden state as "still placing", so showing or hiding the panel also
    // switches the mask on or off.
    Panel4->hide();

    auto *column = new QVBoxLayout(this);
    column->addWidget(Panel1);
    column->addWidget(Label1);
    column->addWidget(Image1, 0, Qt::AlignCenter);
    column->addWidget(Panel3);
    column->addWidget(Panel4);
    adjustSize();

    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &TForm2::Button6Click);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm2::ScrollBar1Change);

    // A blank picture stands in until a file is chosen, because fit() and the zoom steps need a
    // picture size to work from. Both bitmaps must exist before fit() is called.
    BMP6 = whitePicture(QSize(500, 500));
    BMP7 = whitePicture(kPictureArea);
    BMPARY7 = CircleMask(kPictureArea.width(), kPictureArea.height()); // MASKIMAGE
    fit();
}

// Sets only the size of the view. Callers that want the picture back at its starting offset reset
// POSX and POSY themselves.
void TForm2::fit()
{
    const QSize fitted = fitPicture(BMP6.size(), BMP7.size());
    view_.SIZEX = fitted.width();
    view_.SIZEY = fitted.height();
}

void TForm2::showEvent(QShowEvent *event)
{
    // Only when the window is shown: coming back from the file dialog keeps the picture.
    WorkingWindow::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TForm2::FormActivate()
{
    view_.POSX = view_.POSY = 0;
    fit();
    // Hidden until a picture has been loaded, so the blank one cannot be placed. Button6 is shown
    // instead, which gives a way back when the file choice is cancelled.
    Button3->hide();
    Panel4->hide();
    ScrollBar1->hide();
    Panel1->show();
    Button6->show();
    if (!BMP8.isNull())
        BMP8.fill(Qt::white);
    // The blank keeps the size of the previous work picture, so the fit computed above still
    // matches it.
    BMP6 = whitePicture(BMP6.size());
    drawer_.forget();
    Image1->update();
}

void TForm2::Button2Click()
{
    const QString path = platform().openFileName(importPictureFilter());
    if (path.isEmpty())
        return;
    // The result goes into a local first: a cancelled choice or a failed load returns before BMP6
    // or the view is touched, and the present picture stays.
    const LoadedPicture loaded = loadImportPicture(path);
    if (!loaded.error.isEmpty()) {
        platform().showMessage(loaded.error);
        return;
    }
    BMP6 = loaded.picture;
    drawer_.forget();
    view_.POSX = view_.POSY = 0;
    fit();
    Button3->show();
    Button6->hide();
    Image1->update();
}

void TForm2::Button4Click()
{
    zoomIn(view_, BMP6.size());
    Image1->update();
}

void TForm2::Button5Click()
{
    zoomOut(view_, BMP6.size());
    Image1->update();
}

void TForm2::wheelEvent(QWheelEvent *event)
{
    // A notch down zooms in, a notch up zooms out.
    wheelAngle_ += event->angleDelta().y();
    // Angles add up because fine wheels and touchpads send parts of a notch, 120 being a full one.
    // Three events of -40 make one zoom step, and a single -300 makes two and leaves -60 for the
    // next event.
    for (; wheelAngle_ <= -120; wheelAngle_ += 120)
        Button4Click();
    for (; wheelAngle_ >= 120; wheelAngle_ -= 120)
        Button5Click();
    event->accept();
}

void TForm2::Image1MouseDown(QPoint position) { previous_ = position; }

void TForm2::Image1MouseMove(QPoint position, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    // Moves by the distance since the last event. From (100, 80) to (110, 75) the view shifts by
    // +10 and -5, and previous_ must follow at once or that distance would be added again.
    view_.POSX += position.x() - previous_.x();
    view_.POSY += position.y() - previous_.y();
    previous_ = position;
    Image1->update();
}

// Rebuilds the view bitmap from white at each paint, so nothing from an earlier position remains.
void TForm2::Image1Paint(QPainter &painter)
{
    BMP7.fill(Qt::white);
    {
        // The inner scope ends this painter before MSKIMG works on the same bitmap.
        QPainter viewPainter(&BMP7);
        drawer_.draw(viewPainter, BMP6, view_);
    }
    // isHidden() reports the panel's own hidden flag, whereas isVisible() would also depend on the
    // window being shown.
    const bool placing = Panel4->isHidden();
    if (placing)
        MSKIMG(BMP7, BMPARY7);
    painter.fillRect(Image1->rect(), placing ? Qt::black : Qt::white);
    painter.drawImage(0, 0, BMP7);
}

void TForm2::Button3Click()
{
    Label1->setText(utf8(launcher_texts::kAdjustBrightness));
    // The canvas height serves as the side of a square target; 250 is used when no document is
    // set.
    const int canvasSide = document_ ? document_->canvas().height() : 250;
    // Must come before view_ and BMP6 are replaced below, since the placement is computed from the
    // view the user arranged and drawn from the loaded picture.
    const Edges r1 = placementEdges(view_, BMP7.size(), canvasSide);
    BMP8 = placePicture(BMP6, r1, canvasSide);
    BMP6 = BMP8.copy();
    // From here on view_ only describes how the placed picture is displayed. Dragging and zooming
    // still work but no longer affect the result.
    view_ = placedView(BMP7.size());
    BMP6 = TWOIMG(BMP8, ScrollBar1->value());
    drawer_.forget();
    ScrollBar1->show();
    Panel3->show();
    Panel4->show();
    Button1->show();
    Image1->update();
    ScrollBar1Change();
}

void TForm2::ScrollBar1Change()
{
    // Every change starts again from the placed picture, so nothing degrades.
    BMP6 = TWOIMG(BMP8, ScrollBar1->value());
    Image1->update();
}

// Hands on BMP6 at canvas size as last thresholded, regardless of the zoom on screen. The label
// returns to the placing hint for the next import.
void TForm2::Button1Click()
{
    Label1->setText(utf8(launcher_texts::kFitIntoCircle));
    hide();
    emit strokesImported(BMP6);
}

void TForm2::Button6Click()
{
    emit launcherRequested();
    hide();
}

} // namespace koruvan
