/*
 * Checks the path a picture takes from a file to the strokes of a seal: load and flatten on white,
 * fit to the view, zoom, place on the canvas, cut to two colours, and hand over to the canvas.
 * Positions pass through two scales, view pixels and canvas dots, and most expected numbers are
 * conversions between them. The stages are tested one by one with hand-computed values, then
 * joined on a 12 mm seal. Later tests feed the loader other formats, very large pictures and SVG
 * drawings, and check both what is accepted and why something is refused.
 */
#include "shop/picture_import.h"

#include "canvas/seal_layout.h"
#include "shop/svg_rendering.h"
#include "support/temp_home.h"
#include "support/test_files.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

using namespace koruvan;

namespace {
// Wider than high, so the square that maps to the seal is 381 on a side and starts (574 - 381) / 2
// = 96.5 from the left. Many numbers below depend on this size.
const QSize kInitialView(574, 381);
}

TEST(PictureImport, SquarePictureFillsTheInitialViewAndLandsOnATwelveMillimetreSeal)
{
    // The larger of the two scales wins: 574 / 500 = 1.148 against 381 / 500 = 0.762, so the
    // square overflows the view in height instead of leaving gaps at the sides.
    const QSize fitted = fitPicture(QSize(500, 500), kInitialView);
    EXPECT_EQ(fitted, QSize(574, 574));
    const PictureView view{0, 0, fitted.width(), fitted.height()};
    // Left is (0 - 96.5) * 220 / 381 + 30 = -25.7, right is (574 - 96.5) * 220 / 381 + 30 = 305.7,
    // and the bottom is 574 * 220 / 381 + 30 = 361.4. Edges may lie outside the 280-dot canvas and
    // are not clamped.
    EXPECT_EQ(placementEdges(view, kInitialView, 280), (Edges{-26, 30, 306, 361}));
}

TEST(PictureImport, FitCoversTheViewKeepingProportions)
{
    // The scales are 381 / 200 = 1.905 here and 574 / 200 = 2.87 in the next case; the other side
    // follows by the same factor.
    EXPECT_EQ(fitPicture(QSize(1000, 200), kInitialView), QSize(1905, 381)); // wide: full height
    EXPECT_EQ(fitPicture(QSize(200, 1000), kInitialView), QSize(574, 2870)); // tall: full width
}

TEST(PictureImport, PlacementInATallViewShiftsVertically)
{
    const PictureView view{0, 100, 300, 300};
    // D = 100 is taken from the vertical coordinates; M = 300, BMPSIZE = 220.
    EXPECT_EQ(placementEdges(view, QSize(300, 500), 280), (Edges{30, 30, 250, 250}));
    EXPECT_EQ(placedView(QSize(300, 500)), (PictureView{0, 100, 300, 300}));
    // The whole-number view starts at 96, but placementEdges must keep the half: with 96 the left
    // edge of the first test would be -25.4 and round to -25 instead of -26.
    EXPECT_EQ(placedView(kInitialView), (PictureView{96, 0, 381, 381})); // Round(96.5) = 96
}

TEST(PictureImport, GuideCircleIsCentredWithTheSmallerHalfSideAsRadius)
{
    // The points below fit a centre of (287, 190) and a radius of 190, the halves of 574 and 381
    // without their fraction. A distance equal to the radius still counts as inside, one more does
    // not.
    const CircleMask mask(574, 381);
    EXPECT_TRUE(mask.inside(287, 190));
    EXPECT_TRUE(mask.inside(287 + 190, 190));
    EXPECT_FALSE(mask.inside(287 + 191, 190));
    EXPECT_TRUE(mask.inside(287, 0));
    EXPECT_FALSE(mask.inside(0, 0));
    EXPECT_FALSE(mask.inside(600, 190)); // beyond the view
}

TEST(PictureImport, MaskDarkensOnlyOutsideTheCircle)
{
    QImage view(574, 381, QImage::Format_RGB32);
    view.fill(qRgb(255, 160, 16));
    // Outside the circle each channel falls to a sixteenth, rounded: 255 / 16 = 15.9 becomes 16,
    // 160 / 16 = 10, 16 / 16 = 1. Three different channel values show that each is scaled on its
    // own.
    MSKIMG(view, CircleMask(574, 381));
    EXPECT_EQ(view.pixel(287, 190), qRgb(255, 160, 16));
    EXPECT_EQ(view.pixel(0, 0), qRgb(16, 10, 1));
}

TEST(PictureImport, ZoomStepsKeepTheCentreAndStopBeforeTheSmallestSide)
{
    PictureView view{0, 0, 574, 574};
    // One step adds 20 to the side and moves the corner by half of that, 10, so the centre stays
    // at (287, 287). The step out below undoes it exactly.
    zoomIn(view, QSize(500, 500));
    EXPECT_EQ(view, (PictureView{-10, -10, 594, 594}));
    EXPECT_TRUE(zoomOut(view, QSize(500, 500)));
    EXPECT_EQ(view, (PictureView{0, 0, 574, 574}));

    // A refused step returns false and must leave the view untouched, position included.
    PictureView small{100, 100, 40, 30};
    EXPECT_FALSE(zoomOut(small, QSize(400, 300))); // 30 - 20 would be below 20
    EXPECT_EQ(small, (PictureView{100, 100, 40, 30}));
    // From 574 only 27 steps of 20 fit, down to 34; the 28th would give 14. A hundred calls
    // therefore run well past the stop and show that further calls do no harm.
    for (int i = 0; i < 100; ++i)
        zoomOut(view, QSize(500, 500));
    EXPECT_GE(view.SIZEX, kSmallestDrawnSide);
    EXPECT_GE(view.SIZEY, kSmallestDrawnSide);
}

TEST(PictureImport, ThresholdEndsKeepNothingOrEverythingButWhite)
{
    QImage placed(4, 1, QImage::Format_RGB32);
    // The pixels run from black to white, so each threshold splits the row at one point.
    placed.setPixel(0, 0, qRgb(0, 0, 0));
    placed.setPixel(1, 0, qRgb(129, 129, 129)); // 33153 on the 16-bit scale
    placed.setPixel(2, 0, qRgb(255, 255, 254));
    placed.setPixel(3, 0, qRgb(255, 255, 255));
    const struct
    {
        int threshold;
        QRgb expected[4];
    } cases[] = {
        {0, {kImportPaper, kImportPaper, kImportPaper, kImportPaper}},
        {65535, {kImportStroke, kImportStroke, kImportStroke, kImportPaper}},
        {kStartThreshold, {kImportStroke, kImportPaper, kImportPaper, kImportPaper}},
    };
    for (const auto &c : cases) {
        // The comparison is strict: at 0 even black is not below the threshold, and at 65535 pure
        // white is not, while a blue channel one step short of white already makes a stroke.
        const QImage result = TWOIMG(placed, c.threshold);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(result.pixel(x, 0), c.expected[x]) << c.threshold << " at " << x;
    }
}

TEST(PictureImport, TransparentPixelsOfAPngBecomeWhiteNotStrokes)
{
    QImage logo(50, 50, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha. If the alpha were dropped instead of blended onto
    // white, the whole background would turn into strokes.
    logo.fill(Qt::transparent);
    logo.setPixel(25, 25, qRgba(0, 0, 0, 255));
    const QString path = koruvan::testing::testHome() + "logo.PNG"; // upper-case ending loads too
    ASSERT_TRUE(logo.save(path, "PNG"));

    const LoadedPicture loaded = loadImportPicture(path);
    ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    // At the highest threshold anything short of pure white becomes a stroke, so paper at (0, 0)
    // proves that the background is fully white and not just light.
    const QImage strokes = TWOIMG(loaded.picture, 65535);
    EXPECT_EQ(strokes.pixel(0, 0), kImportPaper);
    EXPECT_EQ(strokes.pixel(25, 25), kImportStroke);
}

TEST(PictureImport, UnreadableOrForeignFilesAreRefusedWithAReason)
{
    const QString broken = koruvan::testing::testHome() + "broken.bmp";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing writes out the buffered text, so the loader sees the file with its content.
    file.close();
    EXPECT_FALSE(loadImportPicture(broken).error.isEmpty());
    // No photo.jpg is written here. The ending alone would not refuse it, since a JPEG of that
    // name is imported further down.
    EXPECT_FALSE(loadImportPicture(koruvan::testing::testHome() + "photo.jpg").error.isEmpty());
}

TEST(PictureImport, ConfirmedPictureReplacesOnlyTheStrokes)
{
    SealCanvas canvas;
    composeEmptySeal(canvas, 2); // 12 mm round
    // Copies from before the import, to compare with the frame and face planes afterwards.
    const SealPlane frame = canvas.planes.BMPARYWAKU;
    const SealPlane face = canvas.planes.BMPARYINZAI;

    QImage picture(500, 500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the picture is complete and no
    // longer being painted on when it is used.
    QPainter(&picture).fillRect(200, 200, 100, 100, Qt::black);
    const QImage strokes = importPictureAtStart(picture, kInitialView, canvas.width(), kStartThreshold);
    ASSERT_EQ(strokes.size(), QSize(280, 280));
    takeImportedStrokes(canvas, strokes);

    EXPECT_EQ(canvas.planes.BMPARYWAKU, frame);
    EXPECT_EQ(canvas.planes.BMPARYINZAI, face);
    // The square lands at 107 .. 173 across ((x * 574/500 - 96.5) * 220/381 + 30) and
    // 163 .. 229 down (no shift vertically in a wide view).
    EXPECT_TRUE(canvas.planes.BMPARY1.at(140, 195));
    EXPECT_FALSE(canvas.planes.BMPARY1.at(100, 195));
    EXPECT_FALSE(canvas.planes.BMPARY1.at(140, 150));
}

TEST(PictureImport, LargePictureDrawsLikeTheFullPicture)
{
    QImage photo(6000, 4000, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter(&photo).fillRect(0, 0, 3000, 4000, Qt::black);
    PictureViewDrawer drawer;
    QImage view(574, 381, QImage::Format_RGB32);
    view.fill(Qt::white);
    QPainter painter(&view);
    // Width decides, 574 / 6000 being slightly more than 381 / 4000, so the picture becomes 574 x
    // 383 and its black half ends at x = 287, between the two points read below.
    const QSize fitted = fitPicture(photo.size(), kInitialView);
    drawer.draw(painter, photo, PictureView{0, 0, fitted.width(), fitted.height()});
    painter.end();
    EXPECT_EQ(view.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_EQ(view.pixel(400, 100), qRgb(255, 255, 255));
}

TEST(PictureImport, AnyReadableFormatImportsWhateverItsEndingSays)
{
    QImage photo(120, 80, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter(&photo).fillRect(40, 20, 40, 40, Qt::black);
    const QString home = koruvan::testing::testHome();
    const struct
    {
        // The ending and the format written are separate on purpose: photo.png holds JPEG data, so
        // the loader has to go by the content.
        const char *name, *format;
    } cases[] = {
        {"photo.jpg", "JPEG"}, {"PHOTO.JPEG", "JPEG"}, {"photo.png", "JPEG"}, {"scan.ppm", "PPM"}, {"scan.BMP", "BMP"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(photo.save(home + c.name, c.format)) << c.name;
        const LoadedPicture loaded = loadImportPicture(home + c.name);
        ASSERT_TRUE(loaded.error.isEmpty()) << c.name << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.picture.size(), photo.size()) << c.name;
        // The middle threshold and points well away from the edges of the square leave room for
        // the small errors of JPEG compression.
        const QImage strokes = TWOIMG(loaded.picture, kStartThreshold);
        EXPECT_EQ(strokes.pixel(60, 40), kImportStroke) << c.name;
        EXPECT_EQ(strokes.pixel(5, 5), kImportPaper) << c.name;
    }
    // The dialog offers them all.
    for (const char *pattern : {"*.png", "*.BMP", "*.jpg", "*.JPEG", "*.gif"})
        EXPECT_TRUE(importPictureFilter().contains(QLatin1String(pattern))) << pattern;

    // A header that announces more pixels than any import takes is refused before decoding.
    QByteArray bmp("BM");
    // BMP fields are stored low byte first, whatever the byte order of the machine.
    auto put32 = [&bmp](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&bmp](quint16 v) { bmp.append(char(v & 0xff)).append(char(v >> 8)); };
    // The file header ends with the offset of the pixels, 54 = 14 + 40 bytes of headers. The
    // second header then announces 10000 x 10000 pixels in one plane of 24 bits, and no pixel data
    // follows.
    put32(54), put32(0), put32(54), put32(40), put32(10000), put32(10000), put16(1), put16(24);
    put32(0), put32(0), put32(2835), put32(2835), put32(0), put32(0);
    QFile huge(home + "huge.bmp");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bmp);
    huge.close();
    // The wording matters: a file without pixel data could also fail in decoding, so only the "too
    // large" message shows that the size was the reason.
    EXPECT_TRUE(loadImportPicture(home + "huge.bmp").error.contains(QString::fromUtf8("大きすぎます")));
}

TEST(PictureImport, PhotosUpToTheLargestImportSizeAreRead)
{
    const QString home = koruvan::testing::testHome();
    const struct
    {
        const char *name, *format;
        int width, height;
    } cases[] = {{"photo.jpg", "JPEG", 8000, 6000}, {"scan.png", "PNG", 8000, 8000}};
    for (const auto &c : cases) {
        // Keeps the cases within the limit, 48 and 64 million pixels, so that a failure below is
        // not just a lowered limit.
        ASSERT_LE(qint64(c.width) * c.height, kLargestImportPixels) << c.name;
        {
            // At three bytes a pixel the larger case takes 192 MB. The inner block releases it
            // before the loader builds its own picture.
            QImage photo(c.width, c.height, QImage::Format_RGB888);
            photo.fill(Qt::white);
            // The square lies near the last rows and columns, so a picture that was only partly
            // read would miss it; the point at 250 from both ends is its middle.
            QPainter(&photo).fillRect(c.width - 400, c.height - 400, 300, 300, Qt::black);
            ASSERT_TRUE(photo.save(home + c.name, c.format)) << c.name;
        }
        const LoadedPicture loaded = loadImportPicture(home + c.name);
        ASSERT_TRUE(loaded.error.isEmpty()) << c.name << ": " << loaded.error.toStdString();
        EXPECT_EQ(loaded.picture.size(), QSize(c.width, c.height)) << c.name;
        EXPECT_EQ(qGray(loaded.picture.pixel(c.width - 250, c.height - 250)), 0) << c.name;
        EXPECT_EQ(qGray(loaded.picture.pixel(10, 10)), 255) << c.name;
        QFile::remove(home + c.name);
    }
}

TEST(PictureImport, SvgPicturesAreDrawnAsTheReaderDrawsThemWithinATimeBudget)
{
    const QString home = koruvan::testing::testHome();
    // Mixes transforms, group opacity, translucent fill, clipping and strokes, where a separate
    // way of drawing could differ from the image reader.
    const QByteArray drawing =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"340\" height=\"300\">"
        "<defs><clipPath id=\"c\"><circle cx=\"170\" cy=\"150\" r=\"120\"/></clipPath></defs>"
        "<g transform=\"translate(20,10) rotate(10)\" opacity=\"0.8\">"
        "<rect x=\"40\" y=\"40\" width=\"120\" height=\"90\" fill=\"#000\" stroke=\"#c00\" stroke-width=\"6\"/>"
        "<path d=\"M200 60 L300 200 L150 220 Z\" fill=\"rgba(0,0,255,0.5)\"/></g>"
        "<g clip-path=\"url(#c)\"><rect x=\"0\" y=\"200\" width=\"340\" height=\"100\" fill=\"#080\"/></g>"
        "<polyline points=\"10,290 60,250 110,290\" fill=\"none\" stroke=\"#000\" stroke-width=\"4\"/></svg>";
    koruvan::testing::writeFile(home + "drawing.svg", drawing);
    const LoadedPicture loaded = loadImportPicture(home + "drawing.svg");
    ASSERT_TRUE(loaded.error.isEmpty()) << loaded.error.toStdString();
    // The reader keeps transparency while an imported picture is already on white, so both must be
    // flattened before they are compared.
    const QImage byReader = flattenOnWhite(QImageReader(home + "drawing.svg").read());
    ASSERT_EQ(loaded.picture.size(), QSize(340, 300));
    // The same picture, up to the rounding of blended edges.
    int worst = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 340; ++x) {
            const QRgb a = loaded.picture.pixel(x, y), b = byReader.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 1);
    // Black at 0.8 opacity on white gives about 255 * 0.2 = 51. Undoing the shift and turn takes
    // (120, 100) to about (114, 71), inside the box.
    EXPECT_LT(qGray(loaded.picture.pixel(120, 100)), 80) << "the rotated black box, at 0.8 opacity";

    // Thousands of translucent shapes over the whole picture: refused once the budget is spent.
    QByteArray heavy = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">";
    for (int i = 0; i < 20000; ++i)
        heavy += "<path d=\"M0 0 L2000 " + QByteArray::number(i % 2000) + " L" + QByteArray::number(i % 1999) +
                 " 2000 Z\" fill=\"#000\" fill-opacity=\"0.01\"/>";
    heavy += "</svg>";
    // The pixel limit is far above 2000 x 2000 here, so only the budget can stop the drawing. No
    // partly drawn picture may come back.
    const SvgRendering refused = renderSvgWithin(heavy, 100, kLargestImportPixels);
    EXPECT_TRUE(refused.overBudget);
    EXPECT_TRUE(refused.picture.isNull());
    EXPECT_FALSE(refused.error.isEmpty());
    // Now 4 million pixels meet a limit of 1 million: refused for the size, which must not be
    // reported as a spent budget.
    const SvgRendering tooLarge = renderSvgWithin(heavy, 100, 1000 * 1000);
    EXPECT_FALSE(tooLarge.overBudget);
    EXPECT_TRUE(tooLarge.picture.isNull());
}
