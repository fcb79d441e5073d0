#pragma once
// The picture import window ("画像の取り込み"): a picture moved and scaled under the guide
// circle, placed into the seal's size, thresholded and handed to the editor as strokes.

#include "shop/picture_import.h"
#include "windows/launcher/working_window.h"

#include <QImage>

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;

namespace koruvan {

class SealDocument;
class TForm2;

// The picture area (Image1): painted and dragged by the window.
class PictureArea : public QWidget
{
    Q_OBJECT
public:
    PictureArea(TForm2 *window, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TForm2 *window_;
};

class TForm2 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr); // FormCreate

    void setDocument(const SealDocument *document) { document_ = document; }

    // Run by the launcher right after showing the window: the user picks a picture.
    void startPictureSelection() { Button2Click(); }

    void FormActivate();
    void Button2Click(); // file choice
    void Button4Click(); // zoom in
    void Button5Click(); // zoom out
    void Button3Click(); // fix the placement
    void ScrollBar1Change();
    void Button1Click(); // OK: the strokes are handed on (strokesImported)
    void Button6Click(); // back

    void Image1MouseDown(QPoint position);
    void Image1MouseMove(QPoint position, Qt::MouseButtons buttons);
    void Image1Paint(QPainter &painter);

    const QImage &workPicture() const { return BMP6; }
    const PictureView &pictureView() const { return view_; }

    QFrame *Panel1;
    QPushButton *Button4;
    QPushButton *Button5;
    QPushButton *Button2;
    QLabel *Label1;
    PictureArea *Image1;
    QFrame *Panel3;
    QPushButton *Button3;
    QPushButton *Button6;
    QFrame *Panel4;
    QLabel *Label2;
    QScrollBar *ScrollBar1;
    QPushButton *Button1;

signals:
    void strokesImported(const QImage &strokes);

protected:
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void fit();

    const SealDocument *document_ = nullptr;
    QImage BMP6; // work picture
    QImage BMP7; // view bitmap
    QImage BMP8; // placed picture before the threshold
    PictureView view_;
    QPoint previous_; // PREX, PREY
    CircleMask BMPARY7;
    PictureViewDrawer drawer_;
    int wheelAngle_ = 0;
};

} // namespace koruvan
