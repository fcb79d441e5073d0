// The machine window on the offscreen platform: its controls, jobs with the port closed,
// readouts, track preview, the program view and the switch back to the editor.
#include "windows/engraving/machine_window.h"

#include "support/recording_platform.h"
#include "support/temp_home.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::recorder;

// Short waits keep tests that open a port or calibrate quick; the other timings keep their
// defaults.
MachineTimings quickTimings()
{
    MachineTimings timings;
    timings.greetingWaitMs = 20;
    timings.calibrationMs = 20;
    return timings;
}

// Every test gets a new, unshown form, with the short timings set before anything is clicked. A
// job runs to its end inside the click that starts it, which is why the tests read readouts, track
// and messages straight after mouseClick without waiting.
class MachineWindow : public ::testing::Test
{
protected:
    MachineWindow() { form.setTimings(quickTimings()); }

    // The name must be that of a line edit in the form, as the found pointer is used directly.
    QString text(const char *name) { return form.findChild<QLineEdit *>(QString::fromLatin1(name))->text(); }
    void setText(const char *name, const QString &value)
    {
        form.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(value);
    }
    // Gives null for a name the form does not have; the test of the initial texts relies on that.
    QPushButton *button(const char *name) { return form.findChild<QPushButton *>(QString::fromLatin1(name)); }
    // An empty log gives one empty string, not an empty list.
    QStringList logLines() { return form.Memo2->toPlainText().split(QLatin1Char('\n')); }
    QStringList sendListItems()
    {
        QStringList items;
        for (int i = 0; i < form.soshin_naiyo->count(); ++i)
            items << form.soshin_naiyo->item(i)->text();
        return items;
    }
    // Streams `lines` with the port closed (never opened), no wait.
    void streamClosed(const QStringList &lines)
    {
        // A count of 0 converts, so the job does not depend on an earlier calibration, whichever
        // wait mode is chosen.
        setText("soshin_wait0", QStringLiteral("0"));
        // Button1 streams the list the session already holds, so the list has to be set before the
        // click.
        form.session().setSendList(lines);
        QTest::mouseClick(button("Button1"), Qt::LeftButton);
    }
    // Counts exact matches over the whole 300 by 300 preview, so a test can show that nothing else
    // was drawn.
    int countPixels(const QColor &colour)
    {
        int count = 0;
        const QImage &image = form.trackImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }

    TForm6 form;
};

TEST_F(MachineWindow, HasTheControlsWithTheirInitialTexts)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("彫刻"));
    const std::pair<const char *, const char *> buttons[] = {
        {"Button3", "通信開始"},     {"Button9", "通信停止"},
        {"Button5", "受信"},         {"Button7", "ウエイト時間計算"},
        {"Button13", "原点"},        {"Button4", "印材取り付け"},
        {"Button6", "彫刻"},         {"Button1", "彫刻"},
        {"Button8", "停止"},         {"Button12", "完了"},
        {"pauseButton", "一時停止"},
    };
    for (const auto &[name, caption] : buttons) {
        // ASSERT and not EXPECT: the next line uses the pointer.
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), QString::fromUtf8(caption)) << name;
    }
    // inzai_size starts with its own name as its text, which is not a number. A test that cuts has
    // to set a seal size first, unless the failed conversion is what it is after.
    const std::pair<const char *, const char *> edits[] = {
        {"soshin_wait", "100"},
        {"soshin_wait0", ""},
        {"Edit1", "20"},
        {"Edit2", "20"},
        {"Edit3", "1"},
        {"kakudo", "0"},
        {"inzai_size", "inzai_size"},
        {"Soshin_gyobango", "0"},
        {"Edit33", ""},
        {"Edit36", "0"},
        {"Edit37", "0"},
        {"Edit38", "0"},
        {"Edit39", "0"},
        {"Edit40", "0"},
    };
    for (const auto &[name, initial] : edits)
        EXPECT_EQ(text(name), QString::fromLatin1(initial)) << name;
    // An empty wait count says what fills it.
    EXPECT_EQ(form.soshin_wait0->placeholderText(), QStringLiteral("ウエイト時間計算で設定"));
    EXPECT_EQ(form.Memo1->toPlainText(), QString());
    EXPECT_EQ(form.Memo2->toPlainText(), QString());
    ASSERT_NE(button("unlockButton"), nullptr);
    EXPECT_EQ(button("unlockButton")->text(), QStringLiteral("ロック解除"));
    EXPECT_EQ(form.soshin_naiyo->count(), 0);
    EXPECT_NE(form.findChild<QLabel *>(QStringLiteral("Image1")), nullptr);

    auto *ports = form.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(ports->currentText(), QStringLiteral("/dev/ttyS0"));
    // Only the first six entries are compared; the list may go on after them.
    QStringList items;
    for (int i = 0; i < 6; ++i)
        items << ports->itemText(i);
    EXPECT_EQ(items, (QStringList{"/dev/ttyS0", "COM1", "COM2", "COM3", "COM4", "COM5"}));
    auto *ack = form.findChild<QCheckBox *>(QStringLiteral("ackModeCheckBox"));
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->text(), QStringLiteral("応答待ち"));
    EXPECT_TRUE(ack->isChecked()); // safe by default
}

TEST_F(MachineWindow, ThreeLineJobWithThePortClosedMovesTheReadoutsAndTrack)
{
    // 10 mm over 300 pixels makes 30 pixels per millimetre, with the origin at (150, 150). X grows
    // to the left and Y upwards, so (1.5, -2) lands at 150 - 45 = 105 and 150 + 60 = 210.
    form.setInzaiSize(QStringLiteral("10"));
    streamClosed({"G0 Z1", "G01 Z-0.65 F250", "G01 X1.5 Y-2"});
    EXPECT_EQ(text("Edit36"), QStringLiteral("1.5"));
    EXPECT_EQ(text("Edit37"), QStringLiteral("-2"));
    EXPECT_EQ(text("Edit38"), QStringLiteral("-0.65"));
    EXPECT_EQ(text("Edit39"), QStringLiteral("250"));
    // Edit40 starts at 0 and no line here has an S word, so the job itself puts 650 there.
    EXPECT_EQ(text("Edit40"), QStringLiteral("650"));
    // Back at 0 after a job that ran to its end; a job stopped by a bad line leaves the index of
    // that line here.
    EXPECT_EQ(text("Soshin_gyobango"), QStringLiteral("0"));
    // The cut runs from the centre to (1.5, -2) mm: pixel (105, 210) on the 10 mm preview.
    const QImage &track = form.trackImage();
    EXPECT_EQ(track.pixelColor(105, 210), QColor(Qt::black));
    // A third of the way along: 15 of 45 pixels left and 20 of 60 down.
    EXPECT_EQ(track.pixelColor(135, 170), QColor(Qt::black)); // on the way
    EXPECT_EQ(track.pixelColor(150, 150), QColor(Qt::black)); // the start, drawn over
    // Nothing was sent, and the log and the progress line say so.
    EXPECT_TRUE(logLines().contains(QStringLiteral("(ポートが開いていません。何も送信していません)")));
    EXPECT_EQ(form.progressLabel->text(), QStringLiteral("送信なし (ポートが開いていません)"));
    // The bar counts the lines worked through, sent or not.
    EXPECT_EQ(form.progressBar->value(), 3);
    // Said before the job started.
    EXPECT_EQ(recorder().messages,
              QStringList{QStringLiteral("ポートが開いていません。機械には何も送信せず、表示だけを進めます。")});
}

TEST_F(MachineWindow, APlungeAloneLeavesARedPointAndSealSizeZeroMeansTenMillimetres)
{
    form.setInzaiSize(QStringLiteral("0"));
    setText("kakudo", QString());
    streamClosed({"G0 X1 Y1", "G01 Z-1"});
    // Size 0 is taken as 10 mm, so X1 Y1 is 30 pixels left of and above the centre: (120, 120).
    EXPECT_EQ(form.trackImage().pixelColor(120, 120), QColor(255, 0, 0));
    // The one pixel missing is the plunge point; the G0 move before it draws nothing.
    EXPECT_EQ(countPixels(QColor(Qt::white)), 300 * 300 - 1);
    EXPECT_EQ(text("kakudo"), QStringLiteral("0"));
}

TEST_F(MachineWindow, CommentLinesSetThePenColour)
{
    form.setInzaiSize(QStringLiteral("10"));
    // The first cut goes from (150, 150) to (120, 150), the second from there up to (120, 120).
    // The comment starting with 3 makes the pen blue, and "(7x)" leaves it so for the second cut.
    streamClosed({"(3rinkaku-1)", "G01 Z-1", "G01 X1 Y0", "(7x)", "G01 X1 Y1"});
    EXPECT_EQ(form.trackImage().pixelColor(125, 150), QColor(0, 0, 255)); // -x is to the left
    EXPECT_EQ(form.trackImage().pixelColor(120, 135), QColor(0, 0, 255)); // (7x) changed nothing
    EXPECT_EQ(countPixels(QColor(0, 255, 0)), 0);
}

TEST_F(MachineWindow, AFixedWaitJobNeedsACalibratedWaitCount)
{
    // Without acknowledgements the job is paced by the wait count, so the count must convert
    // before a line is run.
    form.ackModeCheckBox->setChecked(false);
    form.session().setSendList({"G0 X5"});
    // Before any calibration: a message that says so, not a conversion error.
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("ウエイト時間計算")))
        << qPrintable(recorder().messages.first());
    // Text that does not convert is reported with the name of its field, while an empty field
    // points to the calibration.
    setText("soshin_wait0", QStringLiteral("x"));
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_TRUE(recorder().messages.last().contains(QStringLiteral("soshin_wait0")));
    EXPECT_EQ(text("Edit36"), QStringLiteral("0")); // reset, not moved
    // Edit39 starts at 0, so the 200 shows that the readouts were reset before the wait count
    // stopped the job.
    EXPECT_EQ(text("Edit39"), QStringLiteral("200"));
    // The acknowledged mode does not wait by count: the same job runs.
    form.ackModeCheckBox->setChecked(true);
    // soshin_wait0 still holds "x" here, and the job runs all the same.
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(text("Edit36"), QStringLiteral("5"));
}

TEST_F(MachineWindow, ALineThatDoesNotConvertStopsTheJobThere)
{
    form.setInzaiSize(QStringLiteral("10"));
    // X without a number is what fails in the second line. Rows count from 0, so the job stops at
    // row 1; Edit36 keeps the 1 of the first line and never reaches the 3 of the last.
    streamClosed({"G0 X1", "G0 X Y1", "G0 X3"});
    ASSERT_EQ(recorder().messages.size(), 2); // the dry run, then the line
    EXPECT_TRUE(recorder().messages.last().contains(QStringLiteral("G0 X Y1")));
    EXPECT_EQ(form.soshin_naiyo->currentRow(), 1);
    EXPECT_EQ(text("Soshin_gyobango"), QStringLiteral("1"));
    EXPECT_EQ(text("Edit36"), QStringLiteral("1"));
}

TEST_F(MachineWindow, ASealSizeThatIsNotANumberStopsAtTheFirstCut)
{
    // The seal size keeps its initial text. G0 X1 gets by without it, as the size is first needed
    // when the tool goes down in the second line, row 1.
    streamClosed({"G0 X1", "G01 Z-1", "G0 X3"});
    ASSERT_EQ(recorder().messages.size(), 2);
    EXPECT_TRUE(recorder().messages.last().contains(QStringLiteral("inzai_size")));
    EXPECT_EQ(form.soshin_naiyo->currentRow(), 1);
}

TEST_F(MachineWindow, JobButtonsFillTheSendList)
{
    setText("soshin_wait0", QStringLiteral("0"));
    setText("Edit1", QStringLiteral("15"));
    setText("Edit2", QStringLiteral("15"));
    setText("Edit3", QStringLiteral("2"));
    QTest::mouseClick(button("Button4"), Qt::LeftButton);
    // The 15, 15 and 2 typed above end up in the G92 line, with X and Y negated and Z as typed.
    // The moves to zero that follow bring the readouts back to 0.
    EXPECT_EQ(sendListItems(), (QStringList{"$H", "G92 X-15 Y-15Z2", "G0 X0 Y0", "G0 Z0"}));
    EXPECT_EQ(text("Edit36"), QStringLiteral("0"));
    EXPECT_EQ(text("Edit38"), QStringLiteral("0"));

    QTest::mouseClick(button("Button13"), Qt::LeftButton);
    EXPECT_EQ(sendListItems(), QStringList{"$H"});

    // The newline at the end must not become an empty line to send: two lines are expected in the
    // list.
    form.Memo1->setPlainText(QStringLiteral("S850\nG0 X2 Y3\n"));
    QTest::mouseClick(button("Button6"), Qt::LeftButton);
    EXPECT_EQ(sendListItems(), (QStringList{"S850", "G0 X2 Y3"}));
    EXPECT_EQ(text("Edit36"), QStringLiteral("2"));

    // Streaming again sends the list as it is.
    QTest::mouseClick(button("Button1"), Qt::LeftButton);
    EXPECT_EQ(sendListItems(), (QStringList{"S850", "G0 X2 Y3"}));
}

TEST_F(MachineWindow, StopAndReceiveWithThePortClosedLogNothingWaiting)
{
    QTest::mouseClick(button("Button5"), Qt::LeftButton);
    form.session().setSendList({"G0 X1"});
    QTest::mouseClick(button("Button8"), Qt::LeftButton);
    EXPECT_EQ(logLines(), QStringList{"(受信データなし)"}); // "停止" finds nothing to log

    EXPECT_EQ(form.soshin_naiyo->count(), 0);
}

TEST_F(MachineWindow, CalibrationFillsTheWaitCount)
{
    // A value that does not convert is reported and leaves the wait count empty.
    setText("soshin_wait", QStringLiteral("x"));
    QTest::mouseClick(button("Button7"), Qt::LeftButton);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_EQ(text("soshin_wait0"), QString());

    setText("soshin_wait", QStringLiteral("100"));
    QTest::mouseClick(button("Button7"), Qt::LeftButton);
    bool ok = false;
    // The count depends on the speed of the computer, so it is only required to be a whole number
    // above 0.
    EXPECT_GT(text("soshin_wait0").toLong(&ok), 0);
    EXPECT_TRUE(ok);
}

TEST_F(MachineWindow, ADeviceThatCannotBeOpenedSaysSoAndTheHomingJobSendsNothing)
{
    form.ComboBox1->setCurrentText(QStringLiteral("/nonexistent/ttyKORUVAN"));
    // One click tries the port, calibrates and runs the homing job. The failed opening is the only
    // message: the job that follows does not announce the closed port a second time.
    QTest::mouseClick(button("Button3"), Qt::LeftButton);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("/nonexistent/ttyKORUVAN")));
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("開けませんでした")));
    EXPECT_FALSE(form.link().isOpen());
    EXPECT_EQ(sendListItems(), QStringList{"$H"});
    EXPECT_EQ(form.progressLabel->text(), QStringLiteral("送信なし (ポートが開いていません)"));
    EXPECT_NE(text("soshin_wait0"), QString()); // calibrated all the same
}

TEST_F(MachineWindow, TheSavedProgramIsReadOnceAndEditsSurviveActivation)
{
    form.setInzaiSize(QStringLiteral("10"));
    form.Memo1->setPlainText(QStringLiteral("edited"));
    // With no saved program there yet, the first activation reports the path and the second stays
    // silent; neither touches the text in the view.
    form.FormActivate();
    form.FormActivate();
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(testing::testHome() + "tyokokudata.nc"));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("edited"));

    QFile file(testing::testHome() + "tyokokudata.nc");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("S850\nF400\nG0 Z1\n");
    // Closing flushes the file, so the whole program is on disk before the window reads it.
    file.close();
    // The earlier failure does not count as loaded: the file is read now and replaces "edited".
    form.show(); // showing loads it even where nothing activates the window
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("S850\nF400\nG0 Z1"));
    // Loaded once: what the user types into the program view stays, and is what is streamed.
    form.Memo1->setPlainText(QStringLiteral("G01 Z-1\nG01 X1.5 Y-2"));
    form.FormActivate();
    form.hide();
    form.show();
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("G01 Z-1\nG01 X1.5 Y-2"));
    setText("soshin_wait0", QStringLiteral("0"));
    QTest::mouseClick(button("Button6"), Qt::LeftButton);
    EXPECT_EQ(sendListItems(), (QStringList{"G01 Z-1", "G01 X1.5 Y-2"}));
    EXPECT_EQ(text("Edit36"), QStringLiteral("1.5"));
}

TEST_F(MachineWindow, AHandedOverJobReplacesTheProgramViewAndSetsTheSealSize)
{
    MachineJob job;
    job.lines = QStringList{"G01 Z-1", "G01 X2.5 Y0"};
    job.sealSizeMm = 12.5;
    // Handed over before the first showing, so that showing keeps this program and reports no
    // missing file.
    form.takeJob(job);
    form.show();
    EXPECT_TRUE(recorder().messages.isEmpty()); // no file wanted
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("G01 Z-1\nG01 X2.5 Y0"));
    EXPECT_EQ(text("inzai_size"), QStringLiteral("12.5"));
    // The track shows 12.5 mm over 300 pixels: X 2.5 mm lies 60 pixels left of the centre.
    setText("soshin_wait0", QStringLiteral("0"));
    QTest::mouseClick(button("Button6"), Qt::LeftButton);
    // 300 pixels over 12.5 mm are 24 per millimetre, and 2.5 times 24 is 60, so the cut ends at
    // 150 - 60 = 90.
    EXPECT_EQ(form.trackImage().pixelColor(90, 150), QColor(Qt::black));
}

TEST_F(MachineWindow, DoneAndTheCloseBoxReturnToTheEditor)
{
    // The spy must exist before the first click, as it records only what is emitted after it. Each
    // way out has to emit once: a total of 1 after the button, 2 after the close box.
    QSignalSpy back(&form, &TForm6::returnToEditor);
    form.show();
    QTest::mouseClick(button("Button12"), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(back.size(), 1);
    form.show();
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(back.size(), 2);
}

TEST_F(MachineWindow, PauseButtonTogglesItsCaption)
{
    QTest::mouseClick(button("pauseButton"), Qt::LeftButton);
    EXPECT_TRUE(form.session().isPaused());
    // The caption names what the next click does, so it offers to resume while the session is
    // paused. No job need be running.
    EXPECT_EQ(button("pauseButton")->text(), QStringLiteral("再開"));
    QTest::mouseClick(button("pauseButton"), Qt::LeftButton);
    EXPECT_FALSE(form.session().isPaused());
    EXPECT_EQ(button("pauseButton")->text(), QStringLiteral("一時停止"));
}

TEST_F(MachineWindow, EachJobAndEachOpeningStartsClean)
{
    form.setInzaiSize(QStringLiteral("10"));
    streamClosed({"G01 Z-1", "G01 X1.5 Y-2"});
    EXPECT_EQ(form.trackImage().pixelColor(105, 210), QColor(Qt::black));
    streamClosed({"G01 Z-1", "G01 X-1.5 Y2"});
    EXPECT_EQ(form.trackImage().pixelColor(105, 210), QColor(Qt::white)); // the old track is gone
    // The mirrored cut ends at 150 + 45 = 195 and 150 - 60 = 90.
    EXPECT_EQ(form.trackImage().pixelColor(195, 90), QColor(Qt::black));
    // 2 and not 4: the progress starts over with each job.
    EXPECT_EQ(form.progressBar->value(), 2);

    form.show();
    // Showing the window wipes the track of the last job along with its progress, so all 90000
    // pixels are white again.
    EXPECT_EQ(countPixels(QColor(Qt::white)), 300 * 300);
    EXPECT_EQ(form.progressBar->value(), 0);
    EXPECT_TRUE(form.progressLabel->text().isEmpty());
}

} // namespace
} // namespace koruvan
