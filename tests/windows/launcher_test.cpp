/*
 * Drives the launcher through its own buttons and thumbnail, then checks the geometry, the files
 * written and the state of the editor behind it. Each test starts the program anew and takes its
 * windows from that one object, so launcher and editor share one canvas. The recorder stands in
 * for the dialogs: file names are queued before the click that asks for them, and messages are
 * read back afterwards.
 */
#include "windows/app_test_support.h"

#include "support/recording_platform.h"

#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

using namespace koruvan;
using namespace koruvan::testing;

TEST(Launcher, RowsAreEighthsOfTheHeight)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    struct Case
    {
        int width, height, row;
    };
    const Case cases[] = {
        {320, 601, 75}, // Round(75.125)
        {320, 604, 76}, // Round(75.5): halves to even
        {320, 620, 78}, // Round(77.5)
        {400, 400, 50},
    };
    for (const Case &c : cases) {
        launcher.resize(c.width, c.height);
        // Pending layout and resize events are handled here, so the geometry read below belongs to
        // the new size.
        QApplication::processEvents();
        for (const char *name :
             {"Button1", "Button2", "Button3", "Button5", "Button7", "Button8", "Button9", "Button10", "Button11"})
            EXPECT_EQ(control(launcher, name)->height(), c.row) << name << " at " << c.height;
        EXPECT_EQ(launcher.Panel1->height(), 3 * c.row);
        EXPECT_EQ(launcher.Panel2->height(), 3 * c.row);
        EXPECT_EQ(launcher.Panel2->width(), c.width / 2);
        EXPECT_EQ(launcher.Button11->y(), 3 * c.row);
        EXPECT_EQ(launcher.Button9->y(), 6 * c.row);
        // QRect::bottom() is the last row inside, hence the minus 1. At height 601 the button is
        // 75 high and starts at 526; at 604 it is 76 high and starts at 528, so what rounding
        // leaves over never moves it off the lower edge.
        EXPECT_EQ(launcher.Button10->geometry().bottom(), c.height - 1);
        EXPECT_EQ(launcher.Image1->size(), launcher.Panel4->size());
    }
}

TEST(Launcher, ThumbnailIsASquareCentredVertically)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    launcher.resize(320, 601);
    QApplication::processEvents();
    // 160 wide, 225 - 40 high: top Round(12.5) = 12, bottom Round(172.5) = 172.
    ASSERT_EQ(launcher.Image1->size(), QSize(160, 185));
    EXPECT_EQ(launcher.Image1->square(), QRect(0, 12, 160, 160));

    const QImage shown = launcher.Image1->grab().toImage();
    EXPECT_EQ(shown.pixelColor(80, 80), QColor(Qt::white)); // the face inside the ring
    EXPECT_EQ(shown.pixelColor(80, 13).red(), 255);         // margin above the ring: white
    // The square is 160 pixels for 240 printed rows, so 16 rows down is printed row 24, the middle
    // of the ring.
    const QColor ring = shown.pixelColor(80, 12 + 16);      // printed ring rows 21..27 of 240, scaled
    // Scaling can blend the ring with the white beside it, so the red is checked by bounds and not
    // as an exact colour.
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.green(), 80);
}

TEST(Launcher, ThumbnailClickWritesTheImpressionPicture)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    QTest::mouseClick(launcher.Image1, Qt::LeftButton, {}, QPoint(50, 50));
    const QString path = testHome() + "koruvan-out.png";
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(recorder().messages, QStringList{path + utf8("として保存しました。")});
    const QImage written = QImageReader(path).read();
    // QImage equality also compares the pixel format, so the picture read back is brought to RGB32
    // first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), windows->editor().canvas().BMP5);
}

TEST(Launcher, OpensAndSavesThroughTheEditor)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    TForm1 &editor = windows->editor();

    // Save the default seal, then open an unframed 24 mm square design over it.
    recorder().saveFileNames << testHome() + "first.png";
    click(launcher, "Button8");
    ASSERT_TRUE(QFileInfo::exists(testHome() + "first.png"));

    writeAutosaveDesign(14, false);
    // The helper leaves its design under koruvan.png; the rename gives it a name of its own before
    // the open button is handed it.
    QFile::rename(testHome() + "koruvan.png", testHome() + "square.png");
    recorder().openFileNames << testHome() + "square.png";
    click(launcher, "Button6");
    EXPECT_TRUE(launcher.isVisible());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.canvas().width(), 520);
    EXPECT_EQ(editor.PanelAllMenu->Button38->text(), utf8("朱文"));
    EXPECT_EQ(editor.canvas().sizeIndex, 14);
    EXPECT_EQ(editor.canvas().BMP5.size(), QSize(520, 520)); // thumbnail refreshed

    // A foreign picture changes nothing but is reported.
    QImage foreign(300, 250, QImage::Format_RGB32);
    foreign.fill(Qt::black);
    foreign.save(testHome() + "foreign.png");
    recorder().openFileNames << testHome() + "foreign.png";
    click(launcher, "Button6");
    // The width stays 520 although the foreign picture is 300 wide. The message list holds this
    // one entry, so the save and the open before it reported nothing.
    EXPECT_EQ(editor.canvas().width(), 520);
    EXPECT_EQ(recorder().messages, QStringList{utf8("当アプリのファイルではありません")});
}

TEST(Launcher, OrderButtonShowsTheEditorInOrderPreview)
{
    auto windows = startProgram();
    TForm1 &editor = windows->editor();
    click(windows->launcher(), "Button7");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(windows->launcher().isVisible());
    EXPECT_TRUE(editor.view().PREVIEWMODE);
    // isHidden() looks at the button's own flag, whatever its parents show.
    EXPECT_FALSE(editor.Button15->isHidden());
    EXPECT_EQ(recorder().messages,
              QStringList{utf8(
                  "彫刻の際、細い線は切れてしまうことがあります。よろしければ、彫刻申込ボタンを押してください。")});
}
