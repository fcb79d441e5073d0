/*
 * Takes a picture through the import window's two stages and into the editor. First the loaded
 * picture is moved and zoomed under a circle; then the placed part is reduced to the canvas size
 * and split into stroke and paper by a threshold, and OK hands the strokes over as one undo step.
 * workPicture follows the stage: the loaded picture first, the reduced one afterwards. File names
 * must be queued in the recorder before the handler that opens the file choice runs.
 */
#include "windows/app_test_support.h"

#include "windows/launcher/picture_import_window.h"
#include "support/recording_platform.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// Writes a white picture with one black rectangle into the test home; the ending of the name
// decides the file format.
QString savePicture(const char *name, QSize size, QRect black)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The unnamed painter ends with this statement, so the picture is no longer being painted on
    // when it is saved.
    QPainter(&picture).fillRect(black, Qt::black);
    const QString path = testHome() + QString::fromLatin1(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

} // namespace

TEST(PictureImportWindow, LauncherOpensTheFileChoiceAndTheLoadedPictureIsPlacedUnderTheCircle)
{
    auto windows = startProgram();
    TForm2 &form = windows->pictureImport();
    recorder().openFileNames << savePicture("logo.png", QSize(500, 500), QRect(0, 0, 250, 500));
    windows->launcher().Button3Click();
    QApplication::processEvents();

    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(windows->launcher().isVisible());
    ASSERT_EQ(recorder().dialogFilters.size(), 1);
    EXPECT_TRUE(recorder().dialogFilters[0].contains("*.bmp"));
    EXPECT_EQ(form.Image1->size(), QSize(574, 381));
    EXPECT_EQ(form.workPicture().size(), QSize(500, 500));
    // The picture is fitted to the width of 574 and keeps its proportions, so its lower part
    // reaches below the 381 visible rows.
    EXPECT_EQ(form.pictureView(), (PictureView{0, 0, 574, 574}));
    EXPECT_TRUE(form.Button3->isVisibleTo(&form));
    EXPECT_FALSE(form.Button6->isVisibleTo(&form));
    EXPECT_FALSE(form.Panel4->isVisibleTo(&form));

    // Placement stage: outside the circle darkened on black, the picture inside.
    const QImage shown = form.Image1->grab().toImage();
    // The black half is 250 of 500 pixels, shown 287 wide: x 200 falls in it and x 400 does not.
    EXPECT_EQ(shown.pixelColor(200, 190), QColor(Qt::black)); // left half of the picture
    EXPECT_EQ(shown.pixelColor(400, 190), QColor(Qt::white)); // right half, inside the circle
    EXPECT_EQ(shown.pixelColor(560, 10), QColor(16, 16, 16)); // white outside the circle
}

TEST(PictureImportWindow, ZoomDragAndWheelMoveThePicture)
{
    auto windows = startProgram();
    TForm2 &form = windows->pictureImport();
    recorder().openFileNames << savePicture("logo.bmp", QSize(500, 500), QRect(0, 0, 10, 10));
    windows->launcher().Button3Click();

    click(form, "Button4");
    // A zoom step adds 20 to each side and moves the corner by 10, which keeps the centre in
    // place; the step back undoes it exactly.
    EXPECT_EQ(form.pictureView(), (PictureView{-10, -10, 594, 594}));
    click(form, "Button5");
    EXPECT_EQ(form.pictureView(), (PictureView{0, 0, 574, 574}));

    QTest::mousePress(form.Image1, Qt::LeftButton, {}, QPoint(100, 100));
    // Built by hand so that the move carries the held left button. It goes 30 right and 10 up from
    // the press, and the view shifts by the same amount.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 90), QPointF(130, 90), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(form.Image1, &move);
    EXPECT_EQ(form.pictureView(), (PictureView{30, -10, 574, 574}));

    // One notch down enlarges by the same step as Button4, starting from the dragged position: 30
    // becomes 20, -10 becomes -20 and 574 becomes 594.
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(&form, &down);
    EXPECT_EQ(form.pictureView(), (PictureView{20, -20, 594, 594}));
}

TEST(PictureImportWindow, UnreadablePictureIsReportedAndThePreviousOneStays)
{
    auto windows = startProgram();
    TForm2 &form = windows->pictureImport();
    recorder().openFileNames << savePicture("first.png", QSize(300, 200), QRect(0, 0, 10, 10));
    windows->launcher().Button3Click();
    const QString broken = testHome() + "broken.png";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name promises a PNG but the content is plain text, so the file opens and decoding fails.
    file.write("no picture");
    file.close();
    recorder().openFileNames << broken;
    form.Button2Click();
    EXPECT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(form.workPicture().size(), QSize(300, 200));
}

TEST(PictureImportWindow, CancelledChoiceKeepsTheStartWithBackShown)
{
    auto windows = startProgram();
    TForm2 &form = windows->pictureImport();
    // No file name is queued, which stands for a cancelled choice. The way back is then shown
    // instead of the button that leads on to the threshold.
    windows->launcher().Button3Click();
    EXPECT_TRUE(form.Button6->isVisibleTo(&form));
    EXPECT_FALSE(form.Button3->isVisibleTo(&form));
    click(form, "Button6");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(windows->launcher().isVisible());
}

TEST(PictureImportWindow, PlacementThresholdAndOkGiveTheEditorStrokes)
{
    writeAutosaveDesign(2); // 12 mm round, with a diagonal stroke
    auto windows = startProgram();
    TForm2 &form = windows->pictureImport();
    TForm1 &editor = windows->editor();
    const SealPlane frame = editor.canvas().planes.BMPARYWAKU;
    const int steps = editor.document().history().steps();
    // A deep copy, so the later import and undo cannot alter the picture they are compared with.
    const QImage before = editor.canvas().BMP1.copy();
    recorder().openFileNames << savePicture("square.png", QSize(500, 500), QRect(200, 200, 100, 100));
    windows->launcher().Button3Click();

    click(form, "Button3");
    EXPECT_EQ(control<QLabel>(form, "Label1")->text(), utf8("明るさを適度に調整してください"));
    EXPECT_TRUE(form.Panel4->isVisibleTo(&form));
    EXPECT_EQ(form.workPicture().size(), QSize(280, 280));
    // The square work picture is shown as high as the view, 381, and centred: (574 - 381) / 2
    // gives 96.
    EXPECT_EQ(form.pictureView(), (PictureView{96, 0, 381, 381}));
    // The black square from 200 to 300 is shown at about 230 to 344. Less the 96 at the left and
    // scaled by 280/381, it covers about x 98 to 182 and y 169 to 253, which includes this point.
    EXPECT_EQ(form.workPicture().pixel(140, 195), kImportStroke);

    // Every change starts again from the placed picture.
    form.ScrollBar1->setValue(0);
    // At 0 even black counts as paper. Were the next change to start from this result, the square
    // could not come back at kStartThreshold.
    EXPECT_EQ(form.workPicture().pixel(140, 195), kImportPaper);
    form.ScrollBar1->setValue(65535);
    EXPECT_EQ(form.workPicture().pixel(10, 10), kImportPaper); // white stays paper
    form.ScrollBar1->setValue(kStartThreshold);
    EXPECT_EQ(form.workPicture().pixel(140, 195), kImportStroke);

    click(form, "Button1");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(editor.isVisible());
    // The hint is back at the placement text, ready for the next import.
    EXPECT_EQ(control<QLabel>(form, "Label1")->text(), utf8("円の中に彫る内容を収めてください"));
    // A reference, so the checks after the undo see the canvas as it is then.
    const SealCanvas &canvas = editor.canvas();
    EXPECT_TRUE(canvas.planes.BMPARY1.at(140, 195));
    EXPECT_FALSE(canvas.planes.BMPARY1.at(70, 70)); // the old diagonal is gone
    // The import replaces the strokes but leaves the seal's frame plane as it was.
    EXPECT_EQ(canvas.planes.BMPARYWAKU, frame);
    EXPECT_EQ(editor.document().history().steps(), steps + 1); // the import is one step

    // One Ctrl+Z in the editor brings the diagonal back.
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(canvas.planes.BMPARY1.at(70, 70));
    EXPECT_FALSE(canvas.planes.BMPARY1.at(140, 195));
    EXPECT_EQ(canvas.BMP1, before);
}
