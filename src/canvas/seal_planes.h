#pragma once
// The design being edited: six boolean seal planes and a region label grid of 601 x 601
// cells indexed [X][Y], the three bitmaps that accompany them, and the conversions between
// planes and the colour-coded canvas bitmap.
//
// Canvas colour code (8-bit channels; a channel is "set" when value * 257 > 32768):
//   red   240 frame / 3 no frame
//   green 240 stroke / 7 no stroke / 128 floating selection (transform panel shown)
//   blue  7 on the face / 240 off the face
//   grey  119 on all channels: selection mask (tool bar shown)

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace koruvan {

constexpr int kPlaneSide = 601;
constexpr int kThreshold = 32768; // SIKIITI on the 16-bit channel scale

// A fixed 601 x 601 grid addressed as grid[X][Y]. Stored row by row so whole-canvas passes
// (rows outer, columns inner) read memory in order.
template <typename T>
class Grid
{
public:
    class Column
    {
    public:
        Column(T *base) : base_(base) {}
        T &operator[](int y) const { return base_[static_cast<std::ptrdiff_t>(y) * kPlaneSide]; }

    private:
        T *base_;
    };
    class ConstColumn
    {
    public:
        ConstColumn(const T *base) : base_(base) {}
        const T &operator[](int y) const { return base_[static_cast<std::ptrdiff_t>(y) * kPlaneSide]; }

    private:
        const T *base_;
    };

    Grid() : cells_(static_cast<size_t>(kPlaneSide) * kPlaneSide, T{}) {}

    Column operator[](int x) { return Column(cells_.data() + x); }
    ConstColumn operator[](int x) const { return ConstColumn(cells_.data() + x); }
    T &at(int x, int y) { return cells_[static_cast<size_t>(y) * kPlaneSide + x]; }
    const T &at(int x, int y) const { return cells_[static_cast<size_t>(y) * kPlaneSide + x]; }
    T *row(int y) { return cells_.data() + static_cast<size_t>(y) * kPlaneSide; }
    const T *row(int y) const { return cells_.data() + static_cast<size_t>(y) * kPlaneSide; }
    void fill(T value) { std::fill(cells_.begin(), cells_.end(), value); }
    bool operator==(const Grid &other) const = default;

private:
    std::vector<T> cells_;
};

using SealPlane = Grid<uint8_t>; // 0 = false, 1 = true
using LabelGrid = Grid<int32_t>;

struct SealPlanes
{
    SealPlane BMPARY1;     // strokes not lifted into a selection
    SealPlane BMPARY3;     // selection mask as taken
    SealPlane BMPARY4;     // floating selection in its current place
    SealPlane BMPARYHORI;  // carving plane (work plane of the preview and the NC program)
    SealPlane BMPARYWAKU;  // frame
    SealPlane BMPARYINZAI; // seal face
    LabelGrid DATAARY;     // 0 unlabelled, 1 barrier, 2.. region number
};

// How ARYTOIMG pictures the selection planes: by the editor's selection state, or neither
// where no editor shows the design (files, the command line).
enum class SelectionDisplay {
    None,      // neither the floating selection nor the mask stands out
    Lifted,    // a selection is lifted (transform panel shown): the floating selection green 128
    Outlining, // none is lifted (tool bar shown): the mask, an outline being drawn, grey 119
};

// Sets the channels of a canvas pixel; values are 8-bit.
inline bool channelSet(int value8, int threshold = kThreshold) { return value8 * 257 > threshold; }

class SealCanvas
{
public:
    SealCanvas(); // planes cleared, bitmaps created at 250 x 250

    int width() const { return BMP1.width(); }
    int height() const { return BMP1.height(); }

    void ARYTOIMG(QImage &target, SelectionDisplay display = SelectionDisplay::None) const;
    void IMGTOARY(const QImage &picture, int SIKIITI = kThreshold);
    void IMGTOARY2(const QImage &picture, int SIKIITI = kThreshold);
    void IMGTOARY3(const QImage &picture, int SIKIITI = kThreshold);
    void BMP1CLEAR();
    void BMP3CLEAR();

    // Gives the canvas bitmap a new size (contents undefined until redrawn); the scratch and
    // preview bitmaps follow where the program resizes them.
    void resizeCanvas(int side);

    // The sequence every change of the design ends with: re-read the planes from the canvas
    // bitmap (the strokes only, or stroke, frame and face), then re-render the canvas bitmap
    // from the planes.
    enum class ReadBack { Nothing, Strokes, WholeDesign };
    void rereadAndRender(ReadBack readBack, SelectionDisplay display);

    // Seal faces and frames.
    void KAKUWAKU(double SIZE1, double SIZE2, double WAKUATU);
    void MARUWAKU(double SIZE1, double SIZE2, double WAKUATU);
    bool KAKUMARU_HANBETSU() const;
    bool WAKU_HANBETSU() const;
    // Whether the design has any stroke at all.
    bool hasStrokes() const;

    SealPlanes planes;
    int sizeIndex = 0; // item of the size list (the editor's ComboBox2)

    QImage BMP1; // canvas bitmap
    QImage BMP3; // scratch bitmap
    QImage BMP5; // preview bitmap
};

QImage makeCanvasImage(int width, int height); // opaque RGB32, black

} // namespace koruvan
