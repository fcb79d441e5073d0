/*
 * Tests the program's desktop behaviour through real widgets: dialog language, icon, shortcuts,
 * remembered window positions and button captions. Each test starts the whole program with
 * startProgram and drives its windows with Qt test events. File names for dialogs are placed in
 * the shared recorder before the key press that needs them, and messages are read back from it.
 * Results are checked in the widgets and in files under testHome(). Destroying the windows object
 * ends a run, which lets one test start the program several times.
 */
#include "windows/app_test_support.h"

#include "windows/common/caption_button.h"
#include "support/recording_platform.h"
#include "windows/launcher/seal_material_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

using namespace koruvan;
using namespace koruvan::testing;

namespace {

// Shortcuts go to the active window, so key presses must wait for the activation. A failed ASSERT
// here returns from this helper alone.
void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

TEST(Desktop, StandardDialogsSpeakJapaneseWhateverTheLocale)
{
    auto windows = startProgram();
    // Built after start-up because Qt looks up the button texts when the buttons are made.
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), utf8("キャンセル"));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), utf8("開く"));
}

TEST(Desktop, WindowsCarryTheSealIcon)
{
    auto windows = startProgram();
    const QImage icon = windows->launcher().windowIcon().pixmap(128, 128).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(QColor(icon.pixel(64, 24)), QColor(0xc8, 0x16, 0x1d)) << "the upright of the upper character";
    EXPECT_EQ(QColor(icon.pixel(64, 64)), QColor(0xff, 0xfd, 0xf7)) << "paper between the characters";
    // Zero alpha in the corner means the pixel is transparent.
    EXPECT_EQ(qAlpha(icon.pixel(1, 1)), 0) << "round, not square";
    // Equal cache keys mean that both windows share one icon instead of holding separately made
    // ones.
    EXPECT_EQ(windows->editor().windowIcon().cacheKey(), windows->launcher().windowIcon().cacheKey());
}

TEST(Desktop, CtrlOSAndQInTheLauncherAndTheEditor)
{
    auto windows = startProgram();
    struct Case
    {
        QWidget *window;
        int sizeIndex;
        int side;
    };
    // The side is the canvas width expected for the size index. The two differ, so the editor case
    // cannot pass on the 520 canvas left by the launcher case.
    const Case cases[] = {{&windows->launcher(), 14, 520}, {&windows->editor(), 13, 460}};
    for (const Case &c : cases) {
        QWidget *window = c.window;
        const std::string name = window->objectName().toStdString();
        activate(*window);

        recorder().saveFileNames << testHome() + "keys.png";
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(QFileInfo::exists(testHome() + "keys.png")) << name;
        // Removed so that the second pass has to create the file again to pass the check above.
        QFile::remove(testHome() + "keys.png");

        writeAutosaveDesign(c.sizeIndex);
        // QFile::rename does not overwrite, so without this the second pass would open the first
        // pass's design.
        QFile::remove(testHome() + "design.png");
        // The helper writes to the autosave name. Moving the file away also means that the
        // koruvan.png read after Ctrl+Q has been written anew.
        QFile::rename(testHome() + "koruvan.png", testHome() + "design.png");
        recorder().openFileNames << testHome() + "design.png";
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        // Opening from either window must load the design into the editor's canvas.
        EXPECT_EQ(windows->editor().canvas().width(), c.side) << name;

        // A new spy in each pass starts from zero. The signal comes from the launcher even when
        // the key is pressed in the editor.
        QSignalSpy quit(&windows->launcher(), &TForm5::quitRequested);
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quit.size(), 1) << name;
        EXPECT_EQ(QImage(testHome() + "koruvan.png").width(), c.side) << name << ": autosaved first";
        // Hidden so that the next window can become the active one.
        window->hide();
    }
    EXPECT_TRUE(recorder().messages.isEmpty()) << recorder().messages.join('\n').toStdString();
}

TEST(Desktop, WindowsComeBackWhereTheyWereLeftAndOnScreen)
{
    QRect left;
    {
        auto windows = startProgram();
        windows->launcher().setGeometry(60, 40, 280, 520);
        // Read back instead of reusing the numbers, since a window may adjust the geometry it is
        // given.
        left = windows->launcher().geometry();
        windows->sealMaterial().show();
        windows->sealMaterial().setGeometry(100, 80, 500, 400);
        // The window is already hidden when the run ends, and its geometry must be remembered all
        // the same.
        windows->sealMaterial().hide();
    }
    {
        auto windows = startProgram();
        EXPECT_EQ(windows->launcher().geometry(), left);
        EXPECT_EQ(windows->sealMaterial().geometry(), QRect(100, 80, 500, 400));
        windows->launcher().move(20000, 20000); // on a screen that is no longer there
        windows->launcher().hide();
    }
    auto windows = startProgram();
    const QRect screen = windows->launcher().screen()->availableGeometry();
    // Any overlap with the screen is enough; the exact position is left open.
    EXPECT_TRUE(screen.intersects(windows->launcher().frameGeometry())) << "opened on screen";
}

TEST(Desktop, LauncherCaptionsWrapOrElideButNeverClip)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    const QList<CaptionButton *> buttons = launcher.findChildren<CaptionButton *>();
    ASSERT_GE(buttons.size(), 9);
    for (const QSize size : {QSize(320, 601), QSize(200, 500), QSize(110, 300)}) {
        launcher.resize(size);
        int elided = 0;
        for (CaptionButton *button : buttons) {
            // Hidden buttons are skipped because the layout does not keep their size up to date.
            if (!button->isVisible())
                continue;
            const QStringList lines = button->paintedLines();
            const QFontMetrics metrics(button->font());
            // Painted text must leave 12 pixels of the width free, so a button 110 wide has 98 for
            // text. Trimming leaves out a space at a line break, which takes no visible room.
            for (const QString &line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), button->width() - 12) << line.toStdString();
            EXPECT_LE(lines.size() * metrics.lineSpacing(), button->height());
            if (button->isElided()) {
                ++elided;
                // A shortened caption must offer its full text as the tool tip.
                EXPECT_EQ(button->toolTip(), button->text());
            } else {
                // Joining without a separator shows that wrapping neither loses nor adds
                // characters, including the spaces at the breaks.
                EXPECT_EQ(lines.join(QString()), button->text()) << size.width();
                EXPECT_TRUE(button->toolTip().isEmpty());
            }
        }
        // The widest size must show all captions whole and the narrowest must shorten some, so
        // both branches above are exercised. Width 200 may go either way.
        if (size.width() == 320) {
            EXPECT_EQ(elided, 0);
        }
        if (size.width() == 110) {
            EXPECT_GT(elided, 0);
        }
    }
    // Checked after the narrowest size: shortening affects what is painted, not text().
    EXPECT_EQ(launcher.Button3->text(), utf8("画像データから作成する")) << "the caption itself stays whole";
}
