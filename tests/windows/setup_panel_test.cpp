// The machine window's set-up panel against machine-sim: real key presses and releases jog
// the bit, the buttons zero it, and nothing moves the machine while a job runs.
#include "windows/engraving/machine_setup_panel.h"
#include "windows/engraving/machine_window.h"
#include "machine/sim_process.h"

#include "support/recording_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace koruvan {
namespace {

using testing::recorder;
using testing::SimProcess;

// Test fixture holding one simulator process and one machine window. Tests call connectWindow
// first and then drive the panel through key(), button clicks or the setup object, with waitFor
// between steps because the machine answers through the event loop.
struct SetupPanel : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_SIM();
        MachineTimings timings;
        timings.greetingWaitMs = 200;
        timings.calibrationMs = 30;
        form.setTimings(timings);
        form.setInzaiSize(QStringLiteral("15"));
    }
    // Runs the event loop in 10 ms slices until the condition holds or the time is up. The
    // condition is evaluated once more for the result, so one that turns true at the deadline
    // still counts. It is called repeatedly and must have no side effects.
    bool waitFor(const std::function<bool()> &done, int ms = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }
    // Gives false when the simulator does not start, the session stays busy past the timeout or
    // the link ends up closed. Tests wrap it in ASSERT_TRUE, since their later steps need an open
    // port.
    bool connectWindow(const QStringList &options)
    {
        if (!sim.start(options))
            return false;
        form.show();
        form.ComboBox1->setCurrentText(sim.device());
        form.Button3Click();
        // The session has to fall idle before isOpen() is read. Asking straight after the click
        // would catch the connection half made.
        const bool connected = waitFor([this] { return !form.session().isBusy(); }) && form.link().isOpen();
        recorder().messages.clear(); // the window's own (no program file, no homing)
        return connected;
    }
    MachineSetup &setup() { return form.setupPanel->setup(); }
    // Asks the machine where it is and waits for the answer; the panel's labels then show it.
    QString workShown()
    {
        // Two waits with different jobs: this one lets a move still under way end, so the query is
        // accepted and the position is final; the one after the query lets the answer reach the
        // label.
        EXPECT_TRUE(waitFor([this] { return !setup().isBusy(); }));
        EXPECT_TRUE(setup().queryStatus().isEmpty());
        EXPECT_TRUE(waitFor([this] { return !setup().isBusy(); }));
        return form.setupPanel->workPositionLabel->text();
    }
    // A key as the keyboard sends it, to the window (no text field has the focus).
    void key(QEvent::Type type, Qt::Key which, bool autoRepeat = false)
    {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        QKeyEvent event(type, which, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&form, &event);
    }
    // Declared before the window on purpose: members are destroyed in reverse order, so the window
    // goes first, while the simulator it is connected to still runs.
    SimProcess sim;
    TForm6 form;
};

// Moves once by key, once by button and once by key again, then zeroes X and Y and compares the
// work position with the machine position.
TEST_F(SetupPanel, APressIsOneStepAndXYZeroMakesTheWorkPositionZero)
{
    ASSERT_TRUE(connectWindow({"--speed", "20"}));
    form.setupPanel->jogStepBox->setCurrentText(QStringLiteral("0.1"));
    key(QEvent::KeyPress, Qt::Key_Right);
    key(QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_EQ(workShown(), QStringLiteral("X 0.100  Y 0.000  Z 0.000"));
    form.setupPanel->jogStepBox->setCurrentText(QStringLiteral("10"));
    form.setupPanel->jogButtons[3]->click(); // -Y
    EXPECT_EQ(workShown(), QStringLiteral("X 0.100  Y -10.000  Z 0.000"));
    key(QEvent::KeyPress, Qt::Key_PageDown);
    key(QEvent::KeyRelease, Qt::Key_PageDown);
    EXPECT_EQ(workShown(), QStringLiteral("X 0.100  Y -10.000  Z -10.000"));
    // Zeroing moves nothing. Machine X 0.1 and Y -10 become the new work origin, so both read 0,
    // while Z keeps its -10 because only X and Y were asked for.
    form.setupPanel->zeroXYButton->click();
    EXPECT_EQ(workShown(), QStringLiteral("X 0.000  Y 0.000  Z -10.000"));
    EXPECT_EQ(form.setupPanel->machinePositionLabel->text(), QStringLiteral("X 0.100  Y -10.000  Z -10.000"));
    EXPECT_EQ(form.setupPanel->setupStateLabel->text(), QStringLiteral("待機"));
    // Arrow keys in the program view move its cursor, not the machine.
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_Left);
    EXPECT_EQ(workShown(), QStringLiteral("X 0.000  Y 0.000  Z -10.000"));
    // The three jogs are Right, the -Y button and PageDown. A fourth would mean that the Left key
    // typed in the program view had reached the machine.
    EXPECT_EQ(sim.acceptedLines().filter(QStringLiteral("$J=")).size(), 3);
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().messages.join('|'));
}

// Holds a key for about 0.8 s, checks that the travel fits that time and that the machine then
// stands still, and repeats the stop for a window that loses the keyboard.
TEST_F(SetupPanel, AHeldKeyJogsOnAndStopsWhenReleased)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}));
    // Well below the 0.8 s the key stays down, so the press has time to turn from a single step
    // into a held jog.
    form.setupPanel->setHoldDelayMs(100);
    form.setupPanel->jogFeedEdit->setText(QStringLiteral("600")); // 10 mm/s
    form.setupPanel->jogStepBox->setCurrentText(QStringLiteral("0.1"));
    QElapsedTimer held;
    held.start();
    key(QEvent::KeyPress, Qt::Key_Up);
    // The system's key repeat sends releases and presses of its own while the key is down.
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(100);
        // Both events carry the auto-repeat flag. If the release were taken for a real one, the
        // held jog would end here and the check after the loop would fail.
        key(QEvent::KeyRelease, Qt::Key_Up, true);
        key(QEvent::KeyPress, Qt::Key_Up, true);
    }
    EXPECT_TRUE(setup().isHeldJogging());
    key(QEvent::KeyRelease, Qt::Key_Up);
    // Read after the release was handled, so it is never shorter than the time the key was down
    // and can serve for an upper bound.
    const double heldSeconds = held.elapsed() / 1000.0;
    ASSERT_TRUE(waitFor([this] { return !setup().isBusy(); }));
    const QString stopped = workShown();
    // Cuts the number out of the label: from "X 0.000  Y 3.200  Z 0.000" the first section leaves
    // "3.200  Z 0.000" and the second "3.200".
    const double y = stopped.section(QStringLiteral("Y "), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    // At 10 mm/s² a run of 0.8 s covers about 0.5 * 10 * 0.64 = 3.2 mm, so 1 mm leaves room for
    // the hold delay and still rules out a lone 0.1 mm step.
    EXPECT_GT(y, 1.0); // far beyond the one step (the machine accelerates at 10 mm/s²)
    // The most that full speed allows: 10 mm/s over the held time plus the motion sent ahead of
    // it, and one step of 0.1 mm on top.
    EXPECT_LT(y, 10.0 * (heldSeconds + MachineSetup::kHeldAheadSeconds) + 0.1);
    QTest::qWait(400);
    // Asking again after a pause catches a machine that was still creeping when it first reported.
    EXPECT_EQ(workShown(), stopped);

    // A window that loses the keyboard while the key is down never sees it come up.
    key(QEvent::KeyPress, Qt::Key_Down);
    ASSERT_TRUE(waitFor([this] { return setup().isHeldJogging(); }));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    // Checked with no wait: the held jog must end while the event is being handled. The motion
    // already sent may still run out, hence the wait that follows.
    EXPECT_FALSE(setup().isHeldJogging());
    ASSERT_TRUE(waitFor([this] { return !setup().isBusy(); }));
    const QString afterDeactivate = workShown();
    QTest::qWait(400);
    EXPECT_EQ(workShown(), afterDeactivate);
}

// Tries a jog button, a jog key and the zero button during a job, then checks the message, the
// send list and what the simulator accepted.
TEST_F(SetupPanel, NothingJogsOrZeroesWhileAJobRuns)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}));
    // Lines alternate between X0 and X5. At F300, which is 5 mm/s, each 5 mm stroke takes at least
    // a second of machine time, so the job is still going when the panel is tried.
    QStringList program;
    for (int i = 0; i < 30; ++i)
        program << QStringLiteral("G1 X%1 F300").arg(i % 2 ? 5 : 0);
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    form.Button6Click();
    ASSERT_TRUE(waitFor([this] { return form.session().isRunning(); }));
    const QString linesBefore = form.Soshin_gyobango->text();
    form.setupPanel->jogButtons[0]->click();
    key(QEvent::KeyPress, Qt::Key_Left);
    key(QEvent::KeyRelease, Qt::Key_Left);
    form.setupPanel->zeroXYButton->click();
    EXPECT_EQ(form.setupPanel->setupMessage->text(),
              QStringLiteral("彫刻中は機械を動かせません。彫刻が終わるか停止してから使ってください。"));
    // The send list must still be the program line for line, so no jog or zeroing command was
    // slipped in between.
    EXPECT_EQ(form.session().sendList(), program);
    form.Button8Click();
    ASSERT_TRUE(waitFor([this] { return !form.session().isBusy(); }));
    // Looks at the machine's side as well: $J would be a jog and G10 a change of the work origin,
    // and neither may have arrived at any point of the job.
    for (const QString &line : sim.acceptedLines())
        EXPECT_FALSE(line.startsWith(QLatin1String("$J")) || line.startsWith(QLatin1String("G10"))) << qPrintable(line);
    EXPECT_GE(form.Soshin_gyobango->text().toInt(), linesBefore.toInt());
}

// Opens the settings table, edits one value as a user would and checks that the cell and the
// message show what was read back.
TEST_F(SetupPanel, TheSettingsWindowShowsTheTableAndWritesAChange)
{
    ASSERT_TRUE(connectWindow({"--speed", "20"}));
    form.setupPanel->settingsButton->click();
    MachineSettingsWindow *window = form.setupPanel->settingsWindow;
    // The rows arrive after the click, through the event loop, so the test waits for a filled
    // table before it looks for one.
    ASSERT_TRUE(waitFor([&] { return window->settingsTable->rowCount() > 30; }));
    // The row is found by its id, not by a fixed index, and stays -1 when absent. The assertion
    // after the loop stops the test before item() is asked for row -1.
    int row110 = -1;
    for (int row = 0; row < window->settingsTable->rowCount(); ++row) {
        if (window->settingsTable->item(row, 0)->text() == QStringLiteral("$110"))
            row110 = row;
    }
    ASSERT_GE(row110, 0);
    EXPECT_EQ(window->settingsTable->item(row110, 1)->text(), QStringLiteral("X軸 最高速度"));
    EXPECT_EQ(window->settingsTable->item(row110, 3)->text(), QStringLiteral("mm/min"));
    // Changing the item's text makes the table signal a change just as an edit by hand does; that
    // alone starts the write.
    window->settingsTable->item(row110, 2)->setText(QStringLiteral("800"));
    ASSERT_TRUE(waitFor([&] { return !setup().isBusy(); }));
    EXPECT_EQ(window->settingsMessage->text(), QStringLiteral("設定 $110 を 800 にしました (読み返した値)。"));
    EXPECT_EQ(window->settingsTable->item(row110, 2)->text(), QStringLiteral("800"));
}

// Fills the labels from a live connection, closes the port and checks that no old state or
// position stays on show.
TEST_F(SetupPanel, ClosingThePortClearsTheStateAndPositions)
{
    ASSERT_TRUE(connectWindow({"--speed", "20"}));
    // Asked for first, so that the labels hold real values. Without this the dashes below could be
    // there from the start and prove nothing.
    EXPECT_EQ(workShown(), QStringLiteral("X 0.000  Y 0.000  Z 0.000"));
    EXPECT_EQ(form.setupPanel->setupStateLabel->text(), QStringLiteral("待機"));
    QTest::mouseClick(form.Button9, Qt::LeftButton);
    EXPECT_FALSE(form.link().isOpen());
    EXPECT_EQ(form.setupPanel->setupStateLabel->text(), QStringLiteral("未接続"));
    EXPECT_EQ(form.setupPanel->workPositionLabel->text(), QStringLiteral("—"));
    EXPECT_EQ(form.setupPanel->machinePositionLabel->text(), QStringLiteral("—"));
}

// Starts a trace and checks that the listed buttons are disabled until it ends and enabled again
// afterwards.
TEST_F(SetupPanel, WhileATraceRunsTheOtherSetUpButtonsAreOff)
{
    ASSERT_TRUE(connectWindow({"--speed", "2"}));
    form.setupPanel->setOutline({false, 15.0, 0.0, false});
    MachineSetupPanel *panel = form.setupPanel;
    QPushButton *const others[] = {panel->jogButtons[0], panel->jogButtons[5], panel->zeroXYButton,  panel->zeroZButton,
                                   panel->probeButton,   panel->boundsButton,  panel->settingsButton};
    QTest::mouseClick(panel->traceButton, Qt::LeftButton);
    // Busy must be true as soon as the click returns. Otherwise the checks below would look at an
    // idle panel; on failure the panel's own message is printed as the reason.
    ASSERT_TRUE(setup().isBusy()) << qPrintable(panel->setupMessage->text());
    for (QPushButton *other : others)
        EXPECT_FALSE(other->isEnabled()) << qPrintable(other->objectName());
    EXPECT_FALSE(form.Button6->isEnabled());                // nor does a job start meanwhile
    QTest::mouseClick(panel->zeroXYButton, Qt::LeftButton); // refused by being off, not by a message
    EXPECT_TRUE(panel->setupMessage->text().isEmpty()) << qPrintable(panel->setupMessage->text());
    ASSERT_TRUE(waitFor([this] { return !setup().isBusy(); }));
    EXPECT_EQ(panel->setupMessage->text(), QStringLiteral("確認の移動が終わりました。"));
    for (QPushButton *other : others)
        EXPECT_TRUE(other->isEnabled()) << qPrintable(other->objectName());
    EXPECT_TRUE(panel->traceButton->isEnabled());
    EXPECT_TRUE(form.Button6->isEnabled());
    // The click on the disabled zero button must have left no trace on the machine either, even
    // after the move has ended.
    EXPECT_TRUE(sim.acceptedLines().filter(QStringLiteral("G10")).isEmpty());
}

// Checks the table's layout first, then enters a value the machine refuses and expects the cell to
// fall back to the old one.
TEST_F(SetupPanel, ARefusedSettingShowsWhatTheMachineHoldsAndTheColumnsFitTheirText)
{
    ASSERT_TRUE(connectWindow({"--speed", "20"}));
    QTest::mouseClick(form.setupPanel->settingsButton, Qt::LeftButton);
    MachineSettingsWindow *window = form.setupPanel->settingsWindow;
    QTableWidget *table = window->settingsTable;
    // Rows alone are not enough: the settings may still be coming in, and the edit below needs an
    // idle setup.
    ASSERT_TRUE(waitFor([&] { return table->rowCount() > 30 && !setup().isBusy(); }));
    const QFontMetrics metrics(table->font());
    int widestName = 0;
    // Starts from the header's own text, which may be wider than the ids, so that the upper limit
    // on the column width stays fair.
    int widestId = metrics.horizontalAdvance(table->horizontalHeaderItem(0)->text());
    int row110 = -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        widestName = std::max(widestName, metrics.horizontalAdvance(table->item(row, 1)->text()));
        widestId = std::max(widestId, metrics.horizontalAdvance(table->item(row, 0)->text()));
        if (table->item(row, 0)->text() == QStringLiteral("$110"))
            row110 = row;
    }
    EXPECT_GE(table->columnWidth(1), widestName); // no "ステップパル…"
    EXPECT_LE(table->columnWidth(0), widestId + 4 * metrics.averageCharWidth());
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0); // the window shows every column whole
    ASSERT_GE(row110, 0);
    const QString held = table->item(row110, 2)->text();
    // A negative rate is refused ("error:4").
    table->item(row110, 2)->setText(QStringLiteral("-5"));
    // The cell holds the typed -5 until the settings are read back, so the wait includes the text
    // returning to the old value and not only the machine falling idle.
    ASSERT_TRUE(waitFor([&] { return !setup().isBusy() && table->item(row110, 2)->text() == held; }))
        << qPrintable(table->item(row110, 2)->text());
    ASSERT_TRUE(waitFor([&] { return !setup().isBusy(); }));
    EXPECT_EQ(table->item(row110, 2)->text(), held);
    EXPECT_TRUE(window->settingsMessage->text().startsWith(QStringLiteral("設定 $110=-5 は受け付けられませんでした")))
        << qPrintable(window->settingsMessage->text());
    EXPECT_TRUE(
        window->settingsMessage->text().contains(QStringLiteral("error:4 正の値が必要なところに負の値が来ました。")))
        << qPrintable(window->settingsMessage->text());
    EXPECT_EQ(sim.acceptedLines().filter(QStringLiteral("$$")).size(), 3); // connecting, opening, reading back
}

} // namespace
} // namespace koruvan
