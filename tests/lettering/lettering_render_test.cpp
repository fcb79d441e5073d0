// The engine's pictures as the composer uses them: drawn onto the canvas of the seal size,
// face and frame laid out, strokes read back, and the preview rendered.
#include "lettering/glyph_outlines.h"
#include "canvas/preview.h"
#include "canvas/seal_layout.h"
#include "lettering/seal_lettering.h"
#include "canvas/seal_sizes.h"

#include <QFile>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace koruvan;
using namespace koruvan::lettering;

namespace {

struct Composed
{
    std::unique_ptr<SealCanvas> canvas = std::make_unique<SealCanvas>();
    int side = 0;

    bool stroke(int x, int y) const { return canvas->planes.BMPARY1[x][y]; }
    bool face(int x, int y) const { return canvas->planes.BMPARYINZAI[x][y]; }
    bool frame(int x, int y) const { return canvas->planes.BMPARYWAKU[x][y]; }
    bool inner(int x, int y) const { return face(x, y) && !frame(x, y); }
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < side && y < side; }
};

Composed compose(LetteringRequest request, int sizeIndex)
{
    request.setSizeIndex(sizeIndex);
    const LetteringResult result = renderSealLettering(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    Composed c;
    layOutSeal(*c.canvas, sizeIndex);
    c.side = c.canvas->width();
    EXPECT_EQ(result.image.size(), QSize(c.side, c.side));
    c.canvas->BMP1 = result.image;
    c.canvas->IMGTOARY(c.canvas->BMP1);
    return c;
}

// The 21 offsets of the disc of diameter 5.
const std::vector<std::pair<int, int>> &disc()
{
    static const std::vector<std::pair<int, int>> offsets = [] {
        std::vector<std::pair<int, int>> o;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (dx * dx + dy * dy <= 5)
                    o.emplace_back(dx, dy);
        return o;
    }();
    return offsets;
}

// Stroke pixels closer than 7 pixels (centre to centre) to the frame or the edge of the face,
// that is with less than a 6-pixel (0.3 mm) gap.
long pixelsNearFrame(const Composed &c)
{
    long count = 0;
    for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x) {
            if (!c.stroke(x, y))
                continue;
            bool clear = c.inner(x, y);
            for (int dy = -6; dy <= 6 && clear; ++dy)
                for (int dx = -6; dx <= 6 && clear; ++dx)
                    if (dx * dx + dy * dy < 49)
                        clear = c.in(x + dx, y + dy) && c.inner(x + dx, y + dy);
            count += !clear;
        }
    return count;
}

long strokesOffFace(const Composed &c)
{
    long count = 0;
    for (int y = 0; y < c.side; ++y)
        for (int x = 0; x < c.side; ++x)
            count += c.stroke(x, y) && !c.face(x, y);
    return count;
}

// Places where the lettering touches the frame: connected groups of stroke pixels next to it.
int frameContacts(const Composed &c)
{
    const int n = c.side;
    auto touching = [&](int x, int y) {
        return x > 0 && y > 0 && x < n - 1 && y < n - 1 && c.stroke(x, y) && c.inner(x, y) &&
               (c.frame(x + 1, y) || c.frame(x - 1, y) || c.frame(x, y + 1) || c.frame(x, y - 1));
    };
    std::vector<uint8_t> seen(n * n, 0);
    int contacts = 0;
    for (int start = 0; start < n * n; ++start) {
        if (seen[start] || !touching(start % n, start / n))
            continue;
        ++contacts;
        std::vector<int> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int x = p % n + dx, y = p / n + dy;
                    if (c.in(x, y) && !seen[y * n + x] && touching(x, y)) {
                        seen[y * n + x] = 1;
                        stack.push_back(y * n + x);
                    }
                }
        }
    }
    return contacts;
}

// What the impression preview prints of a composed seal, read against the design.
struct Impression
{
    int lost = 0;   // pieces of lettering of which nothing prints
    int broken = 0; // pieces of lettering that print as more than one piece
    long thin = 0;  // printed lettering pixels neither in nor next to a printed disc of diameter 5
    double letteringWidth = 0, frameWidth = 0; // mean printed widths (twice area over edge)
};

Impression impressionOf(Composed &c)
{
    PREVIEW(*c.canvas, c.canvas->BMP5);
    const int n = c.side;
    auto printed = [&](int x, int y) { return c.in(x, y) && c.canvas->BMP5.pixel(x, y) == kPreviewInk; };
    auto lettering = [&](int x, int y) { return c.in(x, y) && c.stroke(x, y) && c.inner(x, y); };
    Impression result;

    // Pieces of the design that touch the frame (印相) are one with the frame, which always
    // prints; every other piece must print as exactly one piece.
    std::vector<int> piece(n * n, 0);
    int pieces = 0;
    for (int start = 0; start < n * n; ++start) {
        if (piece[start] || !lettering(start % n, start / n))
            continue;
        ++pieces;
        std::vector<int> members, stack{start};
        piece[start] = pieces;
        bool framed = false;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            members.push_back(p);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p % n + dx, y = p / n + dy;
                    if (!c.in(x, y))
                        continue;
                    framed = framed || c.frame(x, y);
                    if (!piece[y * n + x] && lettering(x, y)) {
                        piece[y * n + x] = pieces;
                        stack.push_back(y * n + x);
                    }
                }
        }
        if (framed)
            continue;
        // Printed parts of this piece.
        std::vector<uint8_t> seen(n * n, 0);
        int parts = 0;
        for (int m : members) {
            if (seen[m] || !printed(m % n, m / n))
                continue;
            ++parts;
            std::vector<int> fill{m};
            seen[m] = 1;
            while (!fill.empty()) {
                const int p = fill.back();
                fill.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p % n + dx, y = p / n + dy;
                        if (c.in(x, y) && !seen[y * n + x] && piece[y * n + x] == pieces && printed(x, y)) {
                            seen[y * n + x] = 1;
                            fill.push_back(y * n + x);
                        }
                    }
            }
        }
        result.lost += parts == 0;
        result.broken += parts > 1;
    }

    std::vector<uint8_t> covered(n * n, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool all = true;
            for (auto [dx, dy] : disc())
                all = all && printed(x + dx, y + dy);
            if (all)
                for (auto [dx, dy] : disc())
                    covered[(y + dy) * n + x + dx] = 1;
        }
    long letteringArea = 0, letteringEdge = 0, frameArea = 0, frameEdge = 0;
    for (int y = 1; y < n - 1; ++y)
        for (int x = 1; x < n - 1; ++x) {
            if (!printed(x, y))
                continue;
            const bool edge = !printed(x + 1, y) || !printed(x - 1, y) || !printed(x, y + 1) || !printed(x, y - 1);
            if (c.frame(x, y)) {
                ++frameArea;
                frameEdge += edge;
                continue;
            }
            if (!lettering(x, y))
                continue;
            ++letteringArea;
            letteringEdge += edge;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = covered[(y + dy) * n + x + dx];
            result.thin += !near;
        }
    result.letteringWidth = letteringEdge ? 2.0 * letteringArea / letteringEdge : 0;
    result.frameWidth = frameEdge ? 2.0 * frameArea / frameEdge : 0;
    return result;
}

// Names of one to six characters, dense and sparse ones.
const std::array<std::array<const char *, 2>, 6> kNames = {{
    {"鬱", "一"},
    {"齋藤", "小川"},
    {"一ノ瀬", "鷲見谷"},
    {"長谷川響", "大和田一"},
    {"勅使河原響", "小鳥遊一郎"},
    {"山田商店之印", "長谷川佐和子"},
}};

class LetteringSweep : public ::testing::TestWithParam<int>
{};

// Every size of the list, every direction, one to six characters and two-line names: the
// lettering stays on the face, clear of the frame (印相 touches it at least four times), and
// in the impression every piece prints whole, at least 5 pixels (0.25 mm) wide, about as
// heavy as the frame.
TEST_P(LetteringSweep, StaysOnTheFaceAndPrintsEveryStrokeWhole)
{
    const int t = GetParam();
    const auto typeface = static_cast<Typeface>(t);
    for (int size = 0; size < kSizeCount; ++size) {
        const bool twoLines = (size >= 3 && size <= 6) || (size >= 10 && size <= 12);
        for (int pass = 0; pass < (twoLines ? 2 : 1); ++pass) {
            LetteringRequest request;
            request.typeface = typeface;
            request.direction = static_cast<Direction>((size + t + pass) % kDirectionCount);
            const int count = (size + 2 * t + pass) % static_cast<int>(kNames.size());
            request.surname = QString::fromUtf8(kNames[count][(size + t) % 2]);
            if (pass == 1)
                request.givenName = QString::fromUtf8(kNames[(count + 1) % 4][(size + t + 1) % 2]);
            SCOPED_TRACE(QStringLiteral("%1 size %2 %3 %4 %5")
                             .arg(typefaceCode(typeface), sizeLabel(size), directionCode(request.direction),
                                  request.surname, request.givenName)
                             .toStdString());

            Composed c = compose(request, size);
            EXPECT_EQ(strokesOffFace(c), 0);
            if (typeface == Typeface::Inso)
                EXPECT_GE(frameContacts(c), 4);
            else
                EXPECT_EQ(pixelsNearFrame(c), 0);
            const Impression printed = impressionOf(c);
            EXPECT_EQ(printed.lost, 0);
            EXPECT_EQ(printed.broken, 0);
            EXPECT_EQ(printed.thin, 0);
            EXPECT_GT(printed.letteringWidth, 0.7 * printed.frameWidth);
        }
    }
}

// Compositions that used to leave a one-pixel piece of lettering the impression never prints.
TEST(LetteringImpression, NoPieceTooSmallToPrintReachesTheDesign)
{
    const struct
    {
        Typeface typeface;
        Direction direction;
        int sizeIndex;
        const char *surname, *givenName;
    } cases[] = {
        {Typeface::Gyosho, Direction::Hidari, 7, "佐藤", "花子"},
        {Typeface::Gyosho, Direction::Tate, 0, "佐藤", ""},
        {Typeface::Kaisho, Direction::Migi, 8, "渡邊", ""},
    };
    for (const auto &row : cases) {
        LetteringRequest request;
        request.typeface = row.typeface;
        request.direction = row.direction;
        request.surname = QString::fromUtf8(row.surname);
        request.givenName = QString::fromUtf8(row.givenName);
        Composed c = compose(request, row.sizeIndex);
        const Impression printed = impressionOf(c);
        EXPECT_EQ(printed.lost, 0) << row.surname << row.givenName;
        EXPECT_EQ(printed.thin, 0) << row.surname << row.givenName;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypefaces, LetteringSweep, ::testing::Range(0, kTypefaceCount), [](const auto &info) {
    return typefaceCode(static_cast<Typeface>(info.param)).toStdString();
});

// Where a character lands, as a cell of the face: column col of cols from the left, row row of
// rows from the top.
struct Cell
{
    int col, cols, row, rows;
};

struct DirectionCase
{
    Direction direction;
    int surnameLength, givenLength;
    std::vector<Cell> cells; // surname's characters, then the given name's
};

// Centre of the pixels that change when the character at position index becomes 田 among 一,
// in units of the face (0..1).
QPointF markedCentre(const DirectionCase &test, int index, Typeface typeface, int sizeIndex)
{
    auto text = [&](int from, int length) {
        QString s;
        for (int i = 0; i < length; ++i)
            s += from + i == index ? QStringLiteral("田") : QStringLiteral("一");
        return s;
    };
    LetteringRequest request;
    request.typeface = typeface;
    request.direction = test.direction;
    request.setSizeIndex(sizeIndex);
    request.surname = text(0, test.surnameLength);
    request.givenName = text(test.surnameLength, test.givenLength);
    const QImage marked = renderSealLettering(request).image;
    request.surname = text(-100, test.surnameLength);
    request.givenName = text(-100, test.givenLength);
    const QImage plain = renderSealLettering(request).image;
    double sx = 0, sy = 0;
    long n = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                sx += x + 0.5 - YOHAKU;
                sy += y + 0.5 - YOHAKU;
                ++n;
            }
    if (n == 0)
        return {-1, -1};
    return {sx / n / request.facePixels, sy / n / request.facePixels};
}

TEST(LetteringDirections, CharactersLandInTheirCells)
{
    const std::vector<DirectionCase> cases = {
        {Direction::Tate, 3, 0, {{0, 1, 0, 3}, {0, 1, 1, 3}, {0, 1, 2, 3}}},
        {Direction::Migi, 3, 0, {{2, 3, 0, 1}, {1, 3, 0, 1}, {0, 3, 0, 1}}},
        {Direction::Hidari, 3, 0, {{0, 3, 0, 1}, {1, 3, 0, 1}, {2, 3, 0, 1}}},
        {Direction::Tate, 2, 2, {{1, 2, 0, 2}, {1, 2, 1, 2}, {0, 2, 0, 2}, {0, 2, 1, 2}}},
        {Direction::Migi, 2, 3, {{1, 2, 0, 2}, {0, 2, 0, 2}, {2, 3, 1, 2}, {1, 3, 1, 2}, {0, 3, 1, 2}}},
        {Direction::Hidari, 1, 2, {{0, 1, 0, 2}, {0, 2, 1, 2}, {1, 2, 1, 2}}},
        // Long lines wrap: columns from the right, rows from the top.
        {Direction::Tate, 6, 0, {{1, 2, 0, 3}, {1, 2, 1, 3}, {1, 2, 2, 3}, {0, 2, 0, 3}, {0, 2, 1, 3}, {0, 2, 2, 3}}},
        {Direction::Migi, 5, 0, {{2, 3, 0, 2}, {1, 3, 0, 2}, {0, 3, 0, 2}, {1, 2, 1, 2}, {0, 2, 1, 2}}},
    };
    for (const auto &[typeface, sizeIndex] : {std::pair{Typeface::Tensho, 4}, std::pair{Typeface::Gyosho, 12}}) {
        for (const DirectionCase &test : cases) {
            for (int i = 0; i < static_cast<int>(test.cells.size()); ++i) {
                const Cell &cell = test.cells[i];
                const QPointF centre = markedCentre(test, i, typeface, sizeIndex);
                const QRectF expected(double(cell.col) / cell.cols, double(cell.row) / cell.rows, 1.0 / cell.cols,
                                      1.0 / cell.rows);
                EXPECT_TRUE(expected.contains(centre))
                    << typefaceCode(typeface).toStdString() << " " << directionCode(test.direction).toStdString() << " "
                    << test.surnameLength << "+" << test.givenLength << " character " << i << " at " << centre.x()
                    << "," << centre.y();
            }
        }
    }
}

// How far the outermost stroke pixel of the left and of the right side wanders over the middle
// half of the lettering's height: 0 for a straight upright stroke.
std::pair<int, int> outerStrokeWander(const QImage &image)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 255, 0)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    int leftLow = image.width(), leftHigh = -1, rightLow = image.width(), rightHigh = -1;
    const int height = bottom - top + 1;
    for (int y = top + height / 4; y <= bottom - height / 4; ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 255, 0)) {
                right = x;
                if (left < 0)
                    left = x;
            }
        if (left < 0)
            continue;
        leftLow = std::min(leftLow, left);
        leftHigh = std::max(leftHigh, left);
        rightLow = std::min(rightLow, right);
        rightHigh = std::max(rightHigh, right);
    }
    return {leftHigh - leftLow, rightHigh - rightLow};
}

// Characters are scaled and moved into their place, never bent toward the circle: the outer
// strokes of a box-shaped character are as straight on a round face as on a square one.
TEST(LetteringShapes, OuterStrokesStayStraightOnRoundFaces)
{
    for (Typeface typeface : {Typeface::Tensho, Typeface::Koin, Typeface::Reisho, Typeface::Kaisho}) {
        for (const char *name : {"田", "日"}) {
            LetteringRequest request;
            request.typeface = typeface;
            request.surname = QString::fromUtf8(name);
            request.setSizeIndex(4); // 15 mm round
            const auto [roundLeft, roundRight] = outerStrokeWander(renderSealLettering(request).image);
            request.setSizeIndex(11); // 15 mm square
            const auto [squareLeft, squareRight] = outerStrokeWander(renderSealLettering(request).image);
            const std::string what = typefaceCode(typeface).toStdString() + " " + name;
            EXPECT_LE(roundLeft, squareLeft + 3) << what;
            EXPECT_LE(roundRight, squareRight + 3) << what;
        }
    }
}

// Few-stroke characters keep their proportions: 一 stays a line about as heavy as the
// horizontal strokes of 田 beside it, centred in its cell, and 三 does not turn into bars.
TEST(LetteringShapes, FewStrokeCharactersKeepTheirWeight)
{
    auto heights = [](const QImage &image, int from, int to) {
        // Rows of each run of green in the middle column of [from, to).
        std::vector<int> runs;
        const int x = (from + to) / 2;
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == qRgb(0, 255, 0))
                ++run;
            else if (run) {
                runs.push_back(run);
                run = 0;
            }
        }
        return runs;
    };
    for (int sizeIndex : {4, 11}) {
        LetteringRequest request;
        request.typeface = Typeface::Kaisho;
        request.direction = Direction::Hidari;
        request.surname = QStringLiteral("一田");
        request.setSizeIndex(sizeIndex);
        const QImage image = renderSealLettering(request).image;
        const int half = image.width() / 2;
        const std::vector<int> line = heights(image, 0, half);
        const std::vector<int> field = heights(image, half, image.width());
        ASSERT_EQ(line.size(), 1u) << sizeIndex;
        ASSERT_GE(field.size(), 3u) << sizeIndex;
        EXPECT_LE(line[0], 2 * field[1]) << sizeIndex;
        // Centred: the line lies in the middle third of the face.
        int lineRow = -1;
        for (int y = 0; y < image.height() && lineRow < 0; ++y)
            if (image.pixel(half / 2, y) == qRgb(0, 255, 0))
                lineRow = y;
        EXPECT_GT(lineRow, image.height() / 3) << sizeIndex;
        EXPECT_LT(lineRow, image.height() * 2 / 3) << sizeIndex;

        request.surname = QStringLiteral("三田");
        const std::vector<int> bars = heights(renderSealLettering(request).image, 0, half);
        ASSERT_EQ(bars.size(), 3u) << sizeIndex;
        for (int bar : bars)
            EXPECT_LE(bar, 2 * field[1]) << sizeIndex;
    }
}

TEST(LetteringImage, GreenOnBlackAtTheSealImageSize)
{
    LetteringRequest request;
    request.surname = QStringLiteral("佐藤");
    request.givenName = QStringLiteral("花子");
    request.setSizeIndex(11);
    const LetteringResult result = renderSealLettering(request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(result.image.size(), QSize(340, 340));
    long green = 0;
    for (int y = 0; y < 340; ++y)
        for (int x = 0; x < 340; ++x) {
            const QRgb p = result.image.pixel(x, y);
            ASSERT_TRUE(p == qRgb(0, 255, 0) || p == qRgb(0, 0, 0));
            green += p == qRgb(0, 255, 0);
        }
    EXPECT_GT(green, 5000);

    request.surname = QStringLiteral(" ");
    request.givenName.clear();
    const LetteringResult blank = renderSealLettering(request);
    ASSERT_TRUE(blank.ok());
    EXPECT_EQ(blank.image.size(), QSize(340, 340));
    for (int y = 0; y < 340; ++y)
        for (int x = 0; x < 340; ++x)
            ASSERT_EQ(blank.image.pixel(x, y), qRgb(0, 0, 0));
}

TEST(LetteringImage, RefusesFacesOutOfRangeAndUnreadableFonts)
{
    LetteringRequest request;
    request.surname = QStringLiteral("山");
    for (int face : {0, -20, kMinFacePixels - 1, kMaxFacePixels + 1, 100000}) {
        request.facePixels = face;
        const LetteringResult result = renderSealLettering(request);
        EXPECT_FALSE(result.ok()) << face;
        EXPECT_TRUE(result.image.isNull());
    }
    request.setSizeIndex(0);
    request.fontFiles[0] = QStringLiteral("/no/such/font.ttf");
    EXPECT_FALSE(renderSealLettering(request).ok());
}

TEST(LetteringImage, FontOverrideIsUsed)
{
    LetteringRequest request;
    request.surname = QStringLiteral("森");
    request.typeface = Typeface::Kaisho;
    request.setSizeIndex(2);
    const QImage standard = renderSealLettering(request).image;
    const QString otherFont = QStringLiteral("/usr/share/fonts/truetype/kouzan-mouhitsu/kouzan-mouhitsu.ttf");
    request.fontFiles[static_cast<int>(Typeface::Kaisho)] = otherFont;
    const LetteringResult other = renderSealLettering(request);
    ASSERT_TRUE(other.ok());
    EXPECT_TRUE(other.image != standard);
    // An override of another typeface changes nothing here.
    request.fontFiles = {};
    request.fontFiles[static_cast<int>(Typeface::Gyosho)] = otherFont;
    EXPECT_TRUE(renderSealLettering(request).image == standard);
}

// Coverage of the picture's lettering (or of a glyph) on a 24 x 24 grid over its ink box.
std::vector<double> inkGrid(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    std::vector<double> grid(24 * 24, 0);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qGreen(image.pixel(x, y)) > 128)
                grid[(y - box.top()) * 24 / box.height() * 24 + (x - box.left()) * 24 / box.width()] += 1;
    return grid;
}

double correlation(const std::vector<double> &a, const std::vector<double> &b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i] / a.size();
        mb += b[i] / b.size();
    }
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

QImage glyphPicture(const QString &font, char32_t character)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QTransform t;
    t.translate(20, 250);
    t.scale(260, 260);
    painter.fillPath(t.map(glyphOutline(font, character)), QColor(0, 255, 0));
    return image;
}

// Variant forms used in names are drawn as themselves, in every typeface, from a font that
// has that exact character: the lettering looks like that character's glyph more than like
// the everyday form's.
TEST(LetteringCharacters, NameVariantsAreDrawnAsThemselves)
{
    const std::pair<char32_t, char32_t> variants[] = {
        {U'\U00009AD9', U'高'},
        {U'\U0000FA11', U'崎'},
        {U'\U00020BB7', U'吉'},
        {U'邊', U'辺'},
        {U'邉', U'辺'},
        {U'齋', U'斎'},
        {U'齊', U'斉'},
        {U'德', U'徳'},
        {U'濵', U'浜'},
        {U'\U0000F9DC', U'\U00009686'},
        {U'嶋', U'島'},
        {U'澤', U'沢'},
        {U'櫻', U'桜'},
        {U'冨', U'富'},
        {U'廣', U'広'},
        {U'國', U'国'},
        {U'惠', U'恵'},
        {U'曻', U'昇'},
        {U'\U0000FA10', U'\U0000585A'},
        {U'槇', U'槙'},
        {U'\U0000FA4F', U'\U00007950'},
        {U'禮', U'礼'},
        {U'邨', U'村'},
        {U'舘', U'館'},
        {U'嶌', U'島'},
        {U'檜', U'桧'},
        {U'彌', U'弥'},
        {U'榮', U'栄'},
        {U'眞', U'真'},
        {U'藏', U'蔵'},
    };
    for (int t = 0; t < kTypefaceCount; ++t) {
        for (const auto &[variant, everyday] : variants) {
            LetteringRequest request;
            request.typeface = static_cast<Typeface>(t);
            request.surname = QString::fromUcs4(&variant, 1);
            request.setSizeIndex(11);
            const std::string what = typefaceCode(request.typeface).toStdString() + " U+" +
                                     QString::number(static_cast<uint>(variant), 16).toStdString();
            const QString font = fontFileForCharacter(request, variant);
            ASSERT_FALSE(font.isEmpty()) << what;
            const LetteringResult result = renderSealLettering(request);
            ASSERT_TRUE(result.ok()) << what << " " << result.error.toStdString();
            const std::vector<double> lettering = inkGrid(result.image);
            const double asItself = correlation(lettering, inkGrid(glyphPicture(font, variant)));
            const double asEveryday =
                correlation(lettering, inkGrid(glyphPicture(fontFileForCharacter(request, everyday), everyday)));
            // Never the everyday form's drawing.
            request.surname = QString::fromUcs4(&everyday, 1);
            EXPECT_TRUE(renderSealLettering(request).image != result.image) << what;
            if (request.typeface == Typeface::Inso)
                continue; // its strokes run on to the frame: the character's own box is lost
            EXPECT_GT(asItself, 0.5) << what;
            EXPECT_GT(asItself, asEveryday) << what;
        }
    }
}

TEST(LetteringCharacters, ACharacterNoFontHasIsNamedAndNothingIsDrawn)
{
    LetteringRequest request;
    request.surname = QStringLiteral("山\U00017000");
    request.setSizeIndex(0);
    const LetteringResult result = renderSealLettering(request);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.image.isNull());
    EXPECT_TRUE(result.error.contains(QStringLiteral("U+17000"))) << result.error.toStdString();
}

TEST(LetteringImage, CharactersMissingFromAFontComeFromTheTypefacesOwnFont)
{
    const QString latinOnly = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(latinOnly))
        GTEST_SKIP() << "no DejaVu Sans here";
    LetteringRequest request;
    request.surname = QStringLiteral("山");
    request.setSizeIndex(0);
    const QImage standard = renderSealLettering(request).image; // 篆書 is Noto Sans CJK JP
    request.fontFiles[static_cast<int>(Typeface::Tensho)] = latinOnly;
    EXPECT_TRUE(renderSealLettering(request).image == standard);
    request.surname = QStringLiteral("A");
    const QImage fromOverride = renderSealLettering(request).image;
    request.fontFiles = {};
    EXPECT_TRUE(renderSealLettering(request).image != fromOverride);
}

TEST(LetteringImage, ANameFarTooLongStaysOnTheFace)
{
    LetteringRequest request;
    request.surname = QString(400, QChar(0x7530)); // 田 x 400: a hundred columns
    request.setSizeIndex(7);
    Composed c = compose(request, 7);
    EXPECT_EQ(pixelsNearFrame(c), 0);
}

} // namespace
