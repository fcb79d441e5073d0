#pragma once
// Picture import: a picture placed under the circular guide of the import window's view,
// moved and scaled there, laid into an image of the seal's size and turned into strokes by
// a brightness threshold.

#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;

namespace koruvan {

// Where, in view pixels, the work picture is drawn (POSX, POSY, SIZEX, SIZEY).
struct PictureView
{
    int POSX = 0;
    int POSY = 0;
    int SIZEX = 0;
    int SIZEY = 0;
    bool operator==(const PictureView &) const = default;
};

// Zooming out stops before the drawn picture would become narrower or lower than this.
constexpr int kSmallestDrawnSide = 20;
constexpr int kStartThreshold = 33000;     // start position of the threshold scroll bar
constexpr int kPlacementMargin = 30;       // border of the seal image around the circle's square
constexpr QRgb kImportStroke = 0xff00f000; // green 61695 on the 16-bit scale
constexpr QRgb kImportPaper = 0xff000000;

// The guide circle (BMPARY7): true inside the circle centred in a view of width x height,
// of radius half the smaller side. Cells beyond the 601 x 601 grid count as outside.
class CircleMask
{
public:
    CircleMask() = default;
    CircleMask(int width, int height); // MASKIMAGE
    bool inside(int x, int y) const;
    QSize viewSize() const { return size_; }

private:
    QSize size_;
    SealPlane cells_;
};

// The fit: the picture covers the view, proportions kept, anchored at the top-left.
QSize fitPicture(QSize picture, QSize view);

// One step of "拡大" / "縮小"; the centre of the drawn picture stays (up to rounding).
// A picture side of 0 counts as 500. Zooming out refuses a step that would draw the picture
// smaller than kSmallestDrawnSide and returns false.
void zoomIn(PictureView &view, QSize picture);
bool zoomOut(PictureView &view, QSize picture);

// Integer rectangle given by its edges; right and bottom are exclusive.
struct Edges
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Edges &) const = default;
    QRect rect() const { return QRect(left, top, right - left, bottom - top); }
};

// "範囲確定": the circle's bounding square in the view maps onto the square from (30, 30) of
// side canvasSide - 60 in the seal image; returns where the drawn picture lands (R1).
Edges placementEdges(const PictureView &view, QSize viewSize, int canvasSide);

// The placed picture (BMP8): canvasSide square, white, with the work picture drawn into R1.
QImage placePicture(const QImage &work, const Edges &r1, int canvasSide);

// The view after the placement: the seal image fills the circle's square.
PictureView placedView(QSize viewSize);

// TWOIMG: pixels whose mean of red, green and blue (16-bit scale) is below the threshold
// become stroke green, the rest black.
QImage TWOIMG(const QImage &placed, int SIKIITI);

// MSKIMG: darkens every pixel outside the circle to a sixteenth of each component.
void MSKIMG(QImage &view, const CircleMask &mask);

// An opaque copy with transparent and half-transparent pixels laid on white.
QImage flattenOnWhite(const QImage &picture);

// Loads a picture of any format the image readers take (PNG, BMP, JPEG, GIF, ...; the content
// decides, not the ending), laid on white. A null picture and a reason when the file cannot
// be read or its header announces more than kLargestImportPixels, which is refused before
// decoding.
inline constexpr qint64 kLargestImportPixels = 64'000'000;
// An SVG picture is drawn within this time or refused as too complex.
inline constexpr int kSvgDrawingBudgetMs = 5000;
struct LoadedPicture
{
    QImage picture;
    QString error; // empty when loaded
};
LoadedPicture loadImportPicture(const QString &path);

// The open dialog's filter for pictures to import: every readable format.
QString importPictureFilter();

// Draws the work picture into the view at its place. A large picture is drawn from a copy
// scaled to the drawn size and kept between repaints, so moving it does not rescale the
// full picture each time.
class PictureViewDrawer
{
public:
    void draw(QPainter &painter, const QImage &work, const PictureView &view);
    void forget() { copy_ = QImage(); }

private:
    QImage copy_;
    qint64 sourceKey_ = 0;
};

// The whole import without interaction: fit, "範囲確定" with the initial view, threshold.
QImage importPictureAtStart(const QImage &picture, QSize viewSize, int canvasSide, int threshold);

} // namespace koruvan
