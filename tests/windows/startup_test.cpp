/*
 * Starts the whole program through startProgram and drives its windows by button clicks, closes
 * and signals, checking what shows, what is loaded and what is written. The tests share two things
 * outside the windows: the folder testHome(), where the autosave koruvan.png lives, and
 * recorder(), which collects the messages. A design meant to be restored has to be in that folder
 * before startProgram runs. The launcher is the hub: the other windows replace it and closing them
 * brings it back, while quitting from it writes the autosave.
 */
#include "windows/app_test_support.h"

#include "windows/engraving/machine_window.h"
#include "windows/launcher/name_entry_window.h"
#include "windows/launcher/picture_import_window.h"
#include "canvas/preview.h"
#include "support/recording_platform.h"
#include "windows/launcher/seal_material_window.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace koruvan;
using namespace koruvan::testing;

TEST(StartUp, OnlyTheLauncherShowsAndTheDefaultSealIsLoaded)
{
    auto windows = startProgram();
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("Koruvan"));
    // No display name is set (an unset one follows the name): the platform would append it to
    // every window caption, "印材の選択 — Koruvan".
    QApplication::setApplicationName(QStringLiteral("probe"));
    // Qt falls back to the application name while no display name is set. Seeing the changed name
    // here proves the fallback is in force, which "Koruvan" on both sides could not show.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    // The name belongs to the whole process, so it is put back before the rest of the test goes
    // on.
    QApplication::setApplicationName(QStringLiteral("Koruvan"));
    EXPECT_TRUE(windows->launcher().isVisible());
    EXPECT_EQ(windows->launcher().windowTitle(), QStringLiteral("Koruvan"));
    EXPECT_EQ(windows->editor().windowTitle(), QStringLiteral("Koruvan"));

    struct Window
    {
        QWidget *window;
        const char *title;
    };
    const Window hidden[] = {{&windows->editor(), "Koruvan"},
                             {&windows->pictureImport(), "画像の取り込み"},
                             {&windows->sealMaterial(), "印材の選択"},
                             {&windows->nameEntry(), "文字入れ"},
                             {&windows->machine(), "彫刻"}};
    for (const Window &w : hidden) {
        EXPECT_FALSE(w.window->isVisible()) << w.title;
        EXPECT_EQ(w.window->windowTitle(), utf8(w.title));
    }

    // No autosave: the 10 mm round sample name seal, framed, the scroll tool chosen.
    const SealCanvas &canvas = windows->editor().canvas();
    EXPECT_EQ(canvas.width(), 240);
    EXPECT_TRUE(canvas.WAKU_HANBETSU());
    EXPECT_FALSE(canvas.KAKUMARU_HANBETSU());
    EXPECT_EQ(windows->editor().view().BAI, 1);
    EXPECT_EQ(windows->editor().document().pointer().PREX, -1);
    EXPECT_FALSE(windows->editor().view().PREVIEWMODE);
    EXPECT_TRUE(windows->editor().RadioButton1->isChecked());
    EXPECT_EQ(windows->editor().canvas().sizeIndex, 0);
    EXPECT_EQ(windows->editor().PanelAllMenu->Button38->text(), utf8("白文"));
    EXPECT_TRUE(recorder().messages.isEmpty());
    // Starting up alone must not write an autosave. Only the quit tests below expect the file.
    EXPECT_FALSE(QFileInfo::exists(testHome() + "koruvan.png"));

    // The launcher's activation rendered the thumbnail from the loaded design.
    EXPECT_EQ(canvas.BMP5.size(), QSize(240, 240));
    // Column 119 is in the middle of the 240 columns and row 24 is near the top. Ink there shows
    // that the design was drawn, which the size check alone would not.
    EXPECT_EQ(canvas.BMP5.pixel(119, 24), kPreviewInk);
}

// Writes an autosave, starts the program and compares the editor with it, once framed and once
// unframed.
TEST(StartUp, RestoresTheAutosave)
{
    // The first two fields go into the autosave; side and caption are what the editor must then
    // show. The framed case goes with "白文", the unframed one with "朱文".
    struct Case
    {
        int sizeIndex;
        bool framed;
        int side;
        const char *caption;
    };
    const Case cases[] = {{14, true, 520, "白文"}, {3, false, 310, "朱文"}};
    for (const Case &c : cases) {
        // Must come before startProgram, because the file is read during the start. Each round
        // builds its own program from its own file.
        writeAutosaveDesign(c.sizeIndex, c.framed);
        auto windows = startProgram();
        TForm1 &editor = windows->editor();
        EXPECT_EQ(editor.canvas().width(), c.side);
        // A dot of the drawing itself, so the check covers more than the size and the frame.
        EXPECT_TRUE(editor.canvas().planes.BMPARY1[80][80]);
        EXPECT_EQ(editor.PanelAllMenu->Button38->text(), utf8(c.caption));
        EXPECT_EQ(editor.canvas().sizeIndex, c.sizeIndex);
        EXPECT_TRUE(recorder().messages.isEmpty());
    }
}

// Goes from the launcher to three windows and back, then reaches the name entry by the editor's
// menu, where the editor has to stay visible.
TEST(StartUp, SwitchesBetweenTheWindows)
{
    auto windows = startProgram();
    TForm5 &launcher = windows->launcher();
    struct Case
    {
        const char *button;
        QWidget *target;
    };
    const Case cases[] = {{"Button1", &windows->sealMaterial()},
                          {"Button2", &windows->nameEntry()},
                          {"Button3", &windows->pictureImport()}};
    for (const Case &c : cases) {
        click(launcher, c.button);
        EXPECT_TRUE(c.target->isVisible()) << c.button;
        EXPECT_FALSE(launcher.isVisible()) << c.button;
        // Closing the window is the way back; no button is pressed to show the launcher again.
        c.target->close();
        EXPECT_FALSE(c.target->isVisible()) << c.button;
        EXPECT_TRUE(launcher.isVisible()) << c.button;
    }

    // The file menu's name entry keeps the editor shown.
    click(launcher, "Button11");
    TForm1 &editor = windows->editor();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(launcher.isVisible());
    editor.SpeedButton1Click();
    click(editor, "Button20");
    click(editor, "Button10");
    EXPECT_TRUE(windows->nameEntry().isVisible());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.PanelAllMenu->isHidden());
}

// Hands a job to the machine window by signal and returns to the editor, checking that the two
// windows take each other's place.
TEST(StartUp, MachineWindowComesAndGoesInsteadOfTheEditor)
{
    auto windows = startProgram();
    TForm1 &editor = windows->editor();
    click(windows->launcher(), "Button11");
    QWidget *panel5 = control(editor, "Panel5");
    ASSERT_NE(panel5, nullptr);
    EXPECT_TRUE(panel5->isHidden());
    click(editor, "SpeedButton1");
    click(editor, "Button20");
    click(editor, "Button31"); // "NCコード保存" opens the engraving parameter panel
    EXPECT_TRUE(panel5->isVisible());
    EXPECT_TRUE(editor.PanelAllMenu->isHidden());

    // The job itself is handed over: the saved copy on disk is not what the window shows.
    QFile saved(testHome() + "tyokokudata.nc");
    // A decoy with other content. If the window read this file, its text would be "G0 X9" instead
    // of the two job lines.
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write("G0 X9\n");
    saved.close();
    MachineJob job;
    job.lines = QStringList{"G0 Z1", "G01 Z-0.1 F100"};
    job.sealSizeMm = 15;
    // Emitted by hand, which tests the wiring between the windows without making the editor
    // compute a job.
    emit editor.machineWindowRequested(job);
    EXPECT_TRUE(windows->machine().isVisible());
    EXPECT_FALSE(editor.isVisible());
    QLineEdit *size = windows->machine().findChild<QLineEdit *>(QStringLiteral("inzai_size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("15"));
    EXPECT_EQ(windows->machine().Memo1->toPlainText(), QStringLiteral("G0 Z1\nG01 Z-0.1 F100"));
    // A further activation must not replace the job either, so it is triggered once more and the
    // text compared again.
    windows->machine().FormActivate();
    EXPECT_EQ(windows->machine().Memo1->toPlainText(), QStringLiteral("G0 Z1\nG01 Z-0.1 F100"));

    emit windows->machine().returnToEditor();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_FALSE(windows->machine().isVisible());
}

TEST(StartUp, QuitAndTheCloseBoxBothWriteTheAutosave)
{
    for (const bool closeBox : {false, true}) {
        // Removes the file left by the round before, so the existence check below can only pass
        // through this round's quit.
        QFile::remove(testHome() + "koruvan.png");
        auto windows = startProgram();
        // A spy records only what is emitted after it was made, so it has to be in place before
        // the close or click.
        QSignalSpy quit(&windows->launcher(), &TForm5::quitRequested);
        if (closeBox)
            windows->launcher().close();
        else
            click(windows->launcher(), "Button10");
        EXPECT_EQ(quit.count(), 1) << closeBox;
        ASSERT_TRUE(QFileInfo::exists(testHome() + "koruvan.png")) << closeBox;
        auto restored = std::make_unique<SealCanvas>();
        // Reads the saved file into a fresh canvas. Comparing its picture with the editor's shows
        // that the design survives saving and loading unchanged.
        startupLoad(*restored, testHome(), [] {});
        EXPECT_TRUE(restored->BMP1 == windows->editor().canvas().BMP1) << closeBox;
    }
}

// A failed autosave holds the program back the first time, with one message, and lets it go at the
// second attempt.
TEST(StartUp, FailedAutosaveKeepsTheProgramOpenOnce)
{
    auto windows = startProgram();
    // A folder in the way of the autosave file: the write fails.
    ASSERT_TRUE(QDir().mkpath(testHome() + "koruvan.png"));
    QSignalSpy quit(&windows->launcher(), &TForm5::quitRequested);

    windows->launcher().close();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(windows->launcher().isVisible());
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains("koruvan.png"));

    // The folder is still in the way and the write cannot succeed now either, yet this attempt
    // quits: the user is warned once and not locked in.
    click(windows->launcher(), "Button10");
    EXPECT_EQ(quit.count(), 1);
}
