// Streaming to machine-sim on a pseudo-terminal: what arrives, stop, connecting, machine
// errors, a vanishing device, and why the acknowledged mode exists.
#include "windows/engraving/machine_window.h"
#include "windows/engraving/machine_setup_panel.h"
#include "machine/job_steering.h"
#include "windows/engraving/nc_panel.h"
#include "nc/nc_program.h"
#include "canvas/seal_layout.h"
#include "canvas/seal_planes.h"
#include "support/temp_home.h"
#include "machine/machine_session.h"
#include "machine/serial_link.h"
#include "machine/sim_process.h"

#include "support/recording_platform.h"

#include <QCheckBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace koruvan {
namespace {

using testing::recorder;
using testing::SimProcess;
using testing::syncWith;

// Starts the session's job and waits on the event loop for its end.
StreamOutcome runJob(MachineSession &session)
{
    StreamOutcome outcome = StreamOutcome::Stopped;
    bool over = false;
    QEventLoop loop;
    QObject::connect(&session, &MachineSession::jobEnded, &loop, [&](StreamOutcome end) {
        outcome = end;
        over = true;
        loop.quit();
    });
    if (session.startJob() == StreamOutcome::AlreadyRunning)
        return StreamOutcome::AlreadyRunning;
    if (!over)
        loop.exec();
    return outcome;
}

// A zigzag NC program of about `moves` lines: short moves, as the carving passes write them.
QStringList zigzagProgram(int moves, const char *feed)
{
    QStringList lines{"S850",
                      "F400",
                      "G0 Z1",
                      "M3",
                      "(1honbori-1)",
                      "G00 X-1.5 Y-1.5",
                      QStringLiteral("G01 Z-0.65 F%1").arg(QLatin1String(feed))};
    for (int i = 0; i < moves; ++i)
        lines << QStringLiteral("G01 X%1 Y%2")
                     .arg(QString::number(std::sin(i * 0.37) * 1.5, 'f', 3),
                          QString::number((i % 7) * 0.05 - 1.5, 'f', 3));
    lines << "G00 Z1.0 F1000"
          << "G0 Z1"
          << "G0 X0Y0"
          << "M5";
    return lines;
}

TEST(SerialLinkLines, AReadWithoutItsLineEndTimesOutAndKeepsTheBytes)
{
    // A bare pseudo-terminal as the peer: the connect sequence's read loop ends on such a
    // time-out instead of waiting for ever for a CR LF that never comes.
    testing::BarePty pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    ASSERT_TRUE(link.open(pty.device)) << qPrintable(link.lastError());
    ASSERT_TRUE(link.configure());
    ASSERT_EQ(::write(pty.master, "abc", 3), 3);
    QElapsedTimer clock;
    clock.start();
    while (link.bytesWaiting() < 3 && clock.elapsed() < 10000)
        QTest::qWait(10);
    bool timedOut = false;
    EXPECT_TRUE(link.readLine(20, &timedOut).isEmpty());
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(link.bytesWaiting(), 3);
    ASSERT_EQ(::write(pty.master, "\r\n", 2), 2);
    EXPECT_EQ(link.readLine(10000, &timedOut), QByteArray("abc"));
    EXPECT_FALSE(timedOut);
    link.close();
}

TEST(SerialLinkLines, AReadNotificationThatFindsTheBytesTakenIsNotAVanishedDevice)
{
    // A handler that reads what is waiting (stop, receive) may run in the same turn of the
    // event loop as the port's own read notification, which then reads nothing. That is no
    // vanished device.
    testing::BarePty pty;
    ASSERT_TRUE(pty.ok());
    SerialLink link;
    ASSERT_TRUE(link.open(pty.device)) << qPrintable(link.lastError());
    ASSERT_TRUE(link.configure());
    QSignalSpy lost(&link, &SerialLink::deviceLost);
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(::write(pty.master, "ok\r\n", 4), 4);
        int queued = 0;
        for (int i = 0; i < 10000 && queued < 4; ++i) {
            QThread::msleep(1);
            ASSERT_EQ(::ioctl(pty.slave, FIONREAD, &queued), 0);
        }
        ASSERT_EQ(queued, 4);
        QByteArray taken;
        QMetaObject::invokeMethod(
            &link, [&] { taken = link.readAll(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(taken, QByteArray("ok\r\n"));
        EXPECT_TRUE(link.isOpen());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(lost.size(), 0) << qPrintable(lost.isEmpty() ? QString() : lost.first().first().toString());
    // A real hang-up still counts.
    pty.closeMaster();
    for (int i = 0; i < 1000 && lost.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(lost.size(), 1);
    EXPECT_FALSE(link.isOpen());
}

struct Streaming : ::testing::Test
{
    void SetUp() override { SKIP_WITHOUT_SIM(); }
    bool connect(const QStringList &options)
    {
        return sim.start(options) && link.open(sim.device()) && link.configure();
    }
    SimProcess sim;
    SerialLink link;
};

TEST_F(Streaming, AcknowledgedModeDeliversEveryLineInOrderWithoutLoss)
{
    ASSERT_TRUE(connect({"--speed", "2000"}));
    const QStringList program = zigzagProgram(400, "5000");
    MachineSession streamer(link);
    streamer.setMode(StreamMode::Acknowledged);
    streamer.setSendList(program);
    QSignalSpy done(&streamer, &MachineSession::lineDone);
    EXPECT_EQ(runJob(streamer), StreamOutcome::Finished);
    EXPECT_EQ(done.size(), program.size());
    ASSERT_TRUE(syncWith(link));
    EXPECT_EQ(sim.acceptedLines(), program);
    EXPECT_EQ(sim.droppedBytes(), 0);
}

TEST_F(Streaming, AFixedWaitShorterThanTheMovesOverflowsTheMachinesBuffer)
{
    ASSERT_TRUE(connect({"--speed", "20"}));
    const QStringList program = zigzagProgram(60, "50");
    MachineSession streamer(link);
    streamer.setMode(StreamMode::FixedWait);
    streamer.setLineWaitMs(1);
    streamer.setSendList(program);
    EXPECT_EQ(runJob(streamer), StreamOutcome::Finished); // the sender cannot tell
    // Until the machine has run what it took.
    QElapsedTimer clock;
    clock.start();
    for (bool idle = false; !idle && clock.elapsed() < 30000;) {
        link.send(QByteArray("?"));
        for (QByteArray line; !line.startsWith('<') && clock.elapsed() < 30000;)
            line = link.readLine(100), idle = line.startsWith("<Idle");
        QThread::msleep(50);
    }
    ASSERT_TRUE(syncWith(link));
    EXPECT_GT(sim.droppedBytes(), 0);
    EXPECT_NE(sim.acceptedLines(), program.mid(0, sim.acceptedLines().size()));
}

TEST_F(Streaming, StopSendsTheResetAtOnceAndNoLineAfterIt)
{
    ASSERT_TRUE(connect({"--speed", "1"}));
    MachineSession streamer(link);
    streamer.setMode(StreamMode::FixedWait);
    streamer.setLineWaitMs(150);
    streamer.setSendList(zigzagProgram(20, "50"));
    QStringList logged;
    QObject::connect(&streamer, &MachineSession::logged, [&](const QString &entry) { logged << entry; });
    // Stop in the middle of the third line's wait; the wait runs out, the line is logged.
    QObject::connect(&streamer, &MachineSession::lineStarted, [&](int index) {
        if (index != 2)
            return;
        QTimer::singleShot(0, &streamer, [&] {
            streamer.stop();
            ASSERT_TRUE(syncWith(link));
            EXPECT_EQ(sim.records().last(), QStringLiteral("# reset")); // before the wait ends
        });
    });
    EXPECT_EQ(runJob(streamer), StreamOutcome::Stopped);
    ASSERT_TRUE(syncWith(link));
    const QStringList records = sim.records();
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.last(), QStringLiteral("# reset"));
    EXPECT_EQ(sim.acceptedLines(), zigzagProgram(20, "50").mid(0, 3));
    EXPECT_TRUE(logged.contains(QStringLiteral("G0 Z1")));
    EXPECT_FALSE(logged.contains(QStringLiteral("M3")));
    EXPECT_TRUE(streamer.sendList().isEmpty());
}

TEST_F(Streaming, StopInAcknowledgedModeEndsTheJob)
{
    ASSERT_TRUE(connect({"--speed", "1"}));
    MachineSession streamer(link);
    streamer.setMode(StreamMode::Acknowledged);
    streamer.setSendList(zigzagProgram(200, "50"));
    QTimer::singleShot(200, &streamer, [&] { streamer.stop(); });
    EXPECT_EQ(runJob(streamer), StreamOutcome::Stopped);
    ASSERT_TRUE(syncWith(link));
    EXPECT_EQ(sim.records().last(), QStringLiteral("# reset"));
    EXPECT_LT(sim.acceptedLines().size(), 200);
}

TEST_F(Streaming, PausedJobsSendNothingUntilResumed)
{
    ASSERT_TRUE(connect({"--speed", "2000"}));
    MachineSession streamer(link);
    streamer.setMode(StreamMode::Acknowledged);
    const QStringList program = zigzagProgram(100, "5000");
    streamer.setSendList(program);
    int acceptedWhilePaused = -1;
    QObject::connect(&streamer, &MachineSession::lineDone, [&](int index) {
        if (index != 20)
            return;
        streamer.pause();
        QTimer::singleShot(300, &streamer, [&] {
            syncWith(link);
            acceptedWhilePaused = static_cast<int>(sim.acceptedLines().size());
            QTimer::singleShot(200, &streamer, [&] {
                EXPECT_EQ(sim.acceptedLines().size(), acceptedWhilePaused);
                streamer.resume();
            });
        });
    });
    EXPECT_EQ(runJob(streamer), StreamOutcome::Finished);
    EXPECT_GT(acceptedWhilePaused, 20);
    EXPECT_LT(acceptedWhilePaused, 60); // at most 128 bytes were ahead
    ASSERT_TRUE(syncWith(link));
    EXPECT_EQ(sim.acceptedLines(), program);
}

TEST_F(Streaming, AnAlarmThatFollowsAStopDoesNotFailTheNextJob)
{
    // A reset during motion makes the machine answer "ALARM:3" after the stop; homing is the
    // way out of it and must not be failed by that late answer.
    ASSERT_TRUE(connect({"--speed", "10", "--alarms"}));
    MachineSession streamer(link);
    streamer.setMode(StreamMode::Acknowledged);
    streamer.setSendList({"$H"});
    ASSERT_EQ(runJob(streamer), StreamOutcome::Finished);

    QStringList logged;
    QObject::connect(&streamer, &MachineSession::logged, [&](const QString &entry) { logged << entry; });
    const auto alarmLogged = [&] { return logged.join(QLatin1Char('\n')).contains(QStringLiteral("ALARM:3")); };
    // The job ends when the machine has taken its lines; it is still moving when stopped.
    streamer.setSendList({"G01 X10 F6", "G01 X0", "G01 X10"});
    ASSERT_EQ(runJob(streamer), StreamOutcome::Finished);
    streamer.stop();
    // The alarm has arrived (it comes first) before the next job starts.
    QElapsedTimer clock;
    clock.start();
    while (!alarmLogged() && link.bytesWaiting() == 0 && clock.elapsed() < 10000)
        QTest::qWait(20);

    streamer.setSendList({"$H"});
    EXPECT_EQ(runJob(streamer), StreamOutcome::Finished) << qPrintable(streamer.lastFailureMessage());
    EXPECT_TRUE(alarmLogged()) << qPrintable(logged.join(QLatin1Char('\n')));
    ASSERT_TRUE(syncWith(link));
    EXPECT_EQ(sim.records().count(QStringLiteral("# reset")), 1);
    EXPECT_EQ(sim.acceptedLines().last(), QStringLiteral("$H"));
}

struct WindowStreaming : Streaming
{
    WindowStreaming()
    {
        MachineTimings timings;
        timings.greetingWaitMs = 200;
        timings.calibrationMs = 30;
        timings.silenceTimeoutMs = 2000;
        form.setTimings(timings);
        form.setInzaiSize(QStringLiteral("10"));
    }
    // Waits on the event loop until nothing waits for the machine any more.
    bool settle(int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (form.session().isBusy() && clock.elapsed() < ms)
            QTest::qWait(10);
        return !form.session().isBusy();
    }
    bool connectWindow(const QStringList &options, bool acknowledged)
    {
        if (!sim.start(options))
            return false;
        form.ackModeCheckBox->setChecked(acknowledged);
        form.ComboBox1->setCurrentText(sim.device());
        form.Button3Click();
        return settle() && form.link().isOpen();
    }
    TForm6 form;
};

TEST_F(WindowStreaming, ConnectingAsksForSettingsThenHomes)
{
    ASSERT_TRUE(connectWindow({"--speed", "100", "--homing"}, false));
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.acceptedLines(), (QStringList{"$$", "$H"}));
    form.Button9Click();
    EXPECT_FALSE(form.link().isOpen());
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(WindowStreaming, ReceivingWhileConnectingNeverShowsTheGreeting)
{
    ASSERT_TRUE(sim.start({"--speed", "100"}));
    form.ComboBox1->setCurrentText(sim.device());
    // "受信" pressed right away, while the window waits for the greeting or calibrates: what
    // the machine sent on being opened is dropped with its greeting.
    QString received;
    QTimer::singleShot(0, &form, [&] {
        form.Button5Click();
        received = form.Memo2->toPlainText().section(QLatin1Char('\n'), -1);
    });
    form.Button3Click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(received, QStringLiteral("(受信データなし)"));
    EXPECT_FALSE(form.Memo2->toPlainText().contains(QStringLiteral("Grbl")));
}

TEST_F(WindowStreaming, StopWhileWaitingForTheGreetingEndsTheConnectSequence)
{
    // A controller that says nothing: the window waits for its greeting, and stays usable.
    testing::BarePty pty;
    ASSERT_TRUE(pty.ok());
    MachineTimings timings;
    timings.greetingWaitMs = 60000;
    timings.calibrationMs = 30;
    form.setTimings(timings);
    form.ComboBox1->setCurrentText(pty.device);
    form.Button3Click();
    EXPECT_TRUE(form.session().isBusy());
    EXPECT_FALSE(form.Button6->isEnabled());
    form.Button8Click();
    ASSERT_TRUE(settle(1000));
    EXPECT_TRUE(form.Button6->isEnabled());
    QTest::qWait(50); // the port writes from the event loop
    pollfd readable = {pty.master, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    char received[16] = {};
    EXPECT_EQ(::read(pty.master, received, sizeof received), 1);
    EXPECT_EQ(received[0], 0x18); // the reset, and neither "$$" nor "$H"
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
}

TEST_F(WindowStreaming, APercentageThatIsNotANumberEndsTheConnectSequence)
{
    form.findChild<QLineEdit *>(QStringLiteral("soshin_wait"))->setText(QStringLiteral("x"));
    ASSERT_TRUE(connectWindow({"--speed", "100"}, false));
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("soshin_wait")));
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_TRUE(sim.acceptedLines().isEmpty()); // neither "$$" nor "$H"
    EXPECT_EQ(form.soshin_naiyo->count(), 0);
}

TEST_F(WindowStreaming, ConnectingInAcknowledgedModeWaitsForEachAnswer)
{
    ASSERT_TRUE(connectWindow({"--speed", "100", "--homing"}, true));
    // Both were answered before the window stopped waiting: nothing is left but "ok"s.
    EXPECT_EQ(sim.acceptedLines(), (QStringList{"$$", "$H"}));
    const QString log = form.Memo2->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral(">>$0="))) << qPrintable(log); // the settings
    EXPECT_TRUE(recorder().messages.isEmpty());
}

TEST_F(WindowStreaming, AJobCannotBeStartedTwice)
{
    ASSERT_TRUE(connectWindow({"--speed", "4"}, true));
    form.show(); // status reports are asked for while the window is seen
    recorder().messages.clear();
    // Twenty 5 mm cuts: a few seconds of motion at this speed, and more lines than the
    // machine's buffers hold, so the job is still sending when the buttons are pressed.
    QStringList program{"G0 Z1", "G01 Z-0.1 F600"};
    for (int i = 0; i < 20; ++i)
        program << QStringLiteral("G01 X%1 Y%2").arg(i % 2 ? 0 : 5).arg(i * 0.1);
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    auto button = [&](const char *name) { return form.findChild<QPushButton *>(QString::fromLatin1(name)); };
    auto lineCount = [&] { return form.findChild<QLineEdit *>(QStringLiteral("Soshin_gyobango"))->text().toInt(); };

    bool pressed = false;
    int countBefore = -1, countAfter = -1;
    QString progressBefore, progressAfter;
    QObject::connect(&form.session(), &MachineSession::lineDone, &form, [&](int index) {
        if (index != 12 || pressed)
            return;
        pressed = true;
        QTimer::singleShot(0, &form, [&] {
            countBefore = lineCount();
            progressBefore = form.progressLabel->text();
            for (const char *name : {"Button6", "Button1", "Button4", "Button13"}) {
                EXPECT_FALSE(button(name)->isEnabled()) << name;
                QTest::mouseClick(button(name), Qt::LeftButton);
            }
            // Reached some other way, the handler refuses too.
            form.Button6Click();
            countAfter = lineCount();
            progressAfter = form.progressLabel->text();
        });
    });
    QTest::mouseClick(button("Button6"), Qt::LeftButton);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(pressed);
    EXPECT_GE(countBefore, 13);
    EXPECT_EQ(countAfter, countBefore); // the running job's count was not reset
    EXPECT_EQ(progressAfter, progressBefore);
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(button("Button6")->isEnabled());

    // The program went once, from its first line to its last, and nothing else.
    ASSERT_TRUE(syncWith(form.link()));
    const QStringList accepted = sim.acceptedLines();
    ASSERT_GE(accepted.size(), program.size());
    EXPECT_EQ(accepted.mid(accepted.size() - program.size()), program);
    EXPECT_EQ(accepted.count(program.first()), 1);
    EXPECT_TRUE(form.progressLabel->text().startsWith(QStringLiteral("%1 / %1 行").arg(program.size())))
        << qPrintable(form.progressLabel->text());
    EXPECT_TRUE(form.progressLabel->text().endsWith(QStringLiteral("残り 0:00")))
        << qPrintable(form.progressLabel->text());

    // One readable line per event: the lines sent, the refusal, no status reports and no
    // pieces of answers.
    const QStringList log = form.Memo2->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(log.count(QStringLiteral("(彫刻中です。終わるか停止してから押してください)")), 1);
    // A piece of an answer: ">>" alone, or text ending in ":" and the bytes waiting.
    const QRegularExpression piece(QStringLiteral("^>>$|^>>(?!error:|ALARM:).*:\\d+$"));
    for (const QString &entry : log) {
        EXPECT_FALSE(entry.contains(QLatin1Char('<')) || entry.contains(QLatin1Char('|'))) << qPrintable(entry);
        EXPECT_FALSE(piece.match(entry).hasMatch()) << qPrintable(entry);
    }
}

TEST_F(WindowStreaming, WhatIsTypedIntoTheReadoutsDuringAJobChangesNothing)
{
    ASSERT_TRUE(connectWindow({"--speed", "100"}, true));
    recorder().messages.clear();
    // More lines than the machine's buffer holds: most are taken after the typing.
    QStringList program{"G0 Z1", "G01 Z-0.1 F600"};
    for (int i = 0; i < 20; ++i)
        program << QStringLiteral("G01 X%1 Y%2").arg(i % 2 ? 0 : 5).arg(i * 0.1);
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    bool typed = false;
    QObject::connect(&form.session(), &MachineSession::lineDone, &form, [&](int index) {
        if (index != 2 || typed)
            return;
        typed = true;
        for (QLineEdit *box : {form.Edit36, form.Edit39, form.Edit40, form.inzai_size, form.kakudo}) {
            EXPECT_TRUE(box->isReadOnly()) << qPrintable(box->objectName());
            box->setText(QStringLiteral("x")); // what a slip of the program would do
        }
    });
    form.Button6Click();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(typed);
    EXPECT_TRUE(recorder().messages.isEmpty()) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_EQ(form.state().position.x, 0.0);
    EXPECT_DOUBLE_EQ(form.state().position.y, 1.9);
    EXPECT_EQ(form.Edit37->text(), QStringLiteral("1.9"));
    EXPECT_EQ(form.Edit40->text(), QString::number(200 + 200 + 20 * 600)); // the feed before each line
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.acceptedLines().mid(sim.acceptedLines().size() - program.size()), program);
    EXPECT_FALSE(form.kakudo->isReadOnly()); // the angle is typed between jobs
}

TEST_F(WindowStreaming, AnErrorAnswerStopsTheJobWithItsMeaning)
{
    // Lines 1 and 2 are "$$" and "$H"; the program's third line is the fifth received.
    ASSERT_TRUE(connectWindow({"--speed", "1000", "--homing", "--error-on-line", "5"}, true));
    form.Memo1->setPlainText(QStringLiteral("G0 Z1\nG01 X1 F500\nG01 X2\nG01 X3\nG01 X4\n"));
    form.Button6Click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder().messages.size(), 1);
    const QString message = recorder().messages.first();
    EXPECT_TRUE(message.contains(QStringLiteral("3 行目: G01 X2"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("error:20"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("error:20 対応していないか正しくない G コードがブロックにあります。")))
        << qPrintable(message);
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.records().last(), QStringLiteral("# reset"));
    EXPECT_EQ(form.findChild<QLineEdit *>(QStringLiteral("Soshin_gyobango"))->text(), QStringLiteral("0"));
}

TEST_F(WindowStreaming, OutsideAJobTheBarShowsNothingAndAFinishedEngravingSaysWhen)
{
    // Connecting ends with its homing: no job of the user's, so 0 % and no line count.
    ASSERT_TRUE(connectWindow({"--speed", "100", "--homing"}, true));
    EXPECT_EQ(form.progressBar->value(), 0);
    EXPECT_EQ(form.progressBar->text(), QStringLiteral("0%"));
    EXPECT_TRUE(form.progressLabel->text().isEmpty()) << qPrintable(form.progressLabel->text());
    EXPECT_TRUE(form.jobEndLabel->text().isEmpty());

    // An engraving to its end says so, with the time of day, on screen and in the log.
    auto press = [this](const char *name) {
        QTest::mouseClick(form.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    form.Memo1->setPlainText(zigzagProgram(5, "400").join(QLatin1Char('\n')));
    press("Button6");
    ASSERT_TRUE(settle());
    const QRegularExpression finished(QStringLiteral("^彫刻が終わりました（\\d{1,2}:\\d{2}）$"));
    EXPECT_TRUE(finished.match(form.jobEndLabel->text()).hasMatch()) << qPrintable(form.jobEndLabel->text());
    EXPECT_TRUE(form.Memo2->toPlainText().split(QLatin1Char('\n')).contains(form.jobEndLabel->text()));
    EXPECT_EQ(form.progressBar->text(), QStringLiteral("0%"));

    // Stopped: how far it went, no time left, and no word of an end.
    form.Memo1->setPlainText(zigzagProgram(300, "50").join(QLatin1Char('\n')));
    QObject::connect(&form.session(), &MachineSession::lineDone, &form, [&](int index) {
        if (index == 10)
            QTimer::singleShot(0, &form, [&] { press("Button8"); });
    });
    press("Button6");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(form.progressLabel->text().startsWith(QStringLiteral("停止しました")))
        << qPrintable(form.progressLabel->text());
    EXPECT_FALSE(form.progressLabel->text().contains(QStringLiteral("残り"))) << qPrintable(form.progressLabel->text());
    EXPECT_EQ(form.progressBar->text(), QStringLiteral("0%"));
    EXPECT_TRUE(form.jobEndLabel->text().isEmpty());

    // Homing from its button is no engraving either.
    press("Button13");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(form.jobEndLabel->text().isEmpty());
}

TEST_F(WindowStreaming, ThePortThatOpenedIsOfferedAgainNextTime)
{
    // The port typed, then "通信開始".
    auto connectTo = [](TForm6 &window, const QString &port) {
        window.ComboBox1->lineEdit()->clear();
        QTest::keyClicks(window.ComboBox1->lineEdit(), port);
        QTest::mouseClick(window.Button3, Qt::LeftButton);
        return QTest::qWaitFor([&] { return !window.session().isBusy(); }, 10000);
    };
    {
        TForm6 unopened;
        unopened.setTimings(MachineTimings{200, 30, 2000});
        ASSERT_TRUE(connectTo(unopened, QStringLiteral("/nonexistent/ttyKORUVAN")));
    }
    EXPECT_EQ(TForm6().ComboBox1->currentText(), QStringLiteral("/dev/ttyS0")); // a failed one is not kept
    ASSERT_TRUE(sim.start({"--speed", "100"}));
    ASSERT_TRUE(connectTo(form, sim.device()));
    ASSERT_TRUE(form.link().isOpen());
    form.Button9Click();
    EXPECT_EQ(TForm6().ComboBox1->currentText(), sim.device());
}

TEST_F(WindowStreaming, ADeviceThatVanishesStopsTheJobCleanly)
{
    ASSERT_TRUE(connectWindow({"--speed", "10", "--homing"}, true));
    QStringList program = zigzagProgram(100, "50");
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    QTimer::singleShot(300, &form, [&] { sim.kill(); });
    form.Button6Click();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(form.link().isOpen());
    for (int i = 0; i < 100 && recorder().messages.isEmpty(); ++i)
        QTest::qWait(100);
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("途切れました")))
        << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(form.progressLabel->text().startsWith(QStringLiteral("停止しました")));
    // The window goes on: a job now runs with the port closed.
    form.Button13Click();
    EXPECT_EQ(form.progressLabel->text(), QStringLiteral("送信なし (ポートが開いていません)"));
}

TEST_F(WindowStreaming, AMachineThatFallsSilentStopsTheJob)
{
    ASSERT_TRUE(connectWindow({"--speed", "10", "--homing"}, true));
    // A dwell of a minute holds the answer to the next line back.
    form.Memo1->setPlainText(QStringLiteral("G4 P60\nG0 X1\n"));
    form.Button6Click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("応答がない")))
        << qPrintable(recorder().messages.first());
}

// Waits on the event loop until `done` holds or `ms` have passed.
template <typename Condition>
bool waitFor(Condition done, int ms = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

TEST_F(WindowStreaming, AMachineWithoutHomingConnectsAndRunsTheSetUp)
{
    // The firmware's default: "$H" is answered error:5. Said once, and the sequences go on.
    ASSERT_TRUE(connectWindow({"--speed", "100"}, true));
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("原点復帰がありません")))
        << qPrintable(recorder().messages.first());
    form.Button4Click();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.acceptedLines(), (QStringList{"$$", "G92 X-20 Y-20Z1", "G0 X0 Y0", "G0 Z0"}));
    EXPECT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_EQ(form.Memo2->toPlainText().count(QStringLiteral("(原点復帰なし: 続行します)")), 2);
    // The machine's settings came with "$$".
    EXPECT_DOUBLE_EQ(form.motionSettings().maxRateMmPerMin[0], 500.0);
}

TEST_F(WindowStreaming, AMachineWithoutHomingInFixedWaitModeIsToldOnceToo)
{
    ASSERT_TRUE(connectWindow({"--speed", "100"}, false));
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("原点復帰がありません")));
}

TEST_F(WindowStreaming, StopInMotionLocksTheMachineUntilUnlocked)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}, true));
    form.show(); // the status line is asked for while it is seen
    recorder().messages.clear();
    const QStringList program{"G01 X20 F300", "G01 X0"};
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    form.Button6Click();
    // The machine has taken both lines: it moves for 8 s, and the job lasts until it is idle.
    ASSERT_TRUE(waitFor([&] { return sim.acceptedLines().contains(QStringLiteral("G01 X0")); }));
    EXPECT_TRUE(form.session().isRunning());
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().contains(QStringLiteral("状態: 運転中")); }))
        << qPrintable(form.statusLine->text());
    form.Button8Click();
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().contains(QStringLiteral("状態: アラーム")); }))
        << qPrintable(form.statusLine->text());
    // Read at once with the reset, or line by line afterwards: logged either way.
    EXPECT_TRUE(form.Memo2->toPlainText().contains(QStringLiteral("ALARM:3"))) << qPrintable(form.Memo2->toPlainText());

    // Locked: the job is refused with error:9 and the message says what to do.
    form.Button6Click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("error:9")))
        << qPrintable(recorder().messages.first());
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("「ロック解除」")))
        << qPrintable(recorder().messages.first());

    form.unlockButton->click();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(form.Memo2->toPlainText().contains(QStringLiteral(">>[MSG:Caution: Unlocked]")));
    form.Memo1->setPlainText(QStringLiteral("G01 X1 F300"));
    form.Button6Click();
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.acceptedLines().mid(sim.acceptedLines().size() - 2), (QStringList{"$X", "G01 X1 F300"}));
}

TEST_F(WindowStreaming, TheStatusLineFollowsTheMachine)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}, true));
    form.show();
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().contains(QStringLiteral("状態: 待機")); }))
        << qPrintable(form.statusLine->text());
    form.Memo1->setPlainText(QStringLiteral("G01 X10 F200"));
    form.Button6Click(); // 3.5 s of motion
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().contains(QStringLiteral("状態: 運転中")); }))
        << qPrintable(form.statusLine->text());
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().contains(QStringLiteral("状態: 待機")); }))
        << qPrintable(form.statusLine->text());
    EXPECT_TRUE(form.statusLine->text().contains(QStringLiteral("MPos X 10.000")))
        << qPrintable(form.statusLine->text());
    // Status reports are not logged.
    EXPECT_FALSE(form.Memo2->toPlainText().contains(QStringLiteral("<Idle")));
    form.Button9Click();
    ASSERT_TRUE(waitFor([&] { return form.statusLine->text().isEmpty(); }, 2000));
}

TEST_F(WindowStreaming, ClosingDuringAJobAsksAndTheProgramCannotBeRewritten)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}, true));
    form.show();
    recorder().messages.clear(); // the missing program file
    // A dwell keeps the job waiting for the next line's answer.
    form.Memo1->setPlainText(QStringLiteral("G4 P3\nG0 X1\nG0 X2\n"));
    SealCanvas canvas;
    NcPanel panel(canvas);
    panel.setJobRunningCheck([&] { return form.session().isRunning(); });
    bool asked = false;
    QTimer::singleShot(300, &form, [&] {
        // Kept: the job goes on.
        recorder().answers = {false};
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.session().isRunning());
        // Saving a new program under the running job is refused.
        panel.Button30Click();
        EXPECT_FALSE(QFile::exists(testing::testHome() + QStringLiteral("tyokokudata.nc")));
        // Stopped and closed.
        recorder().answers = {true};
        form.Button12Click();
        asked = true;
    });
    form.Button6Click();
    ASSERT_TRUE(waitFor([&] { return asked; }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(recorder().questions.size(), 2);
    EXPECT_EQ(recorder().questions.first(), QStringLiteral("彫刻中です。停止して閉じますか？"));
    ASSERT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("彫刻中はNCプログラムを書き込めません")));
    ASSERT_TRUE(syncWith(form.link()));
    EXPECT_EQ(sim.records().last(), QStringLiteral("# reset"));
    EXPECT_FALSE(sim.acceptedLines().contains(QStringLiteral("G0 X2")));
}

// Writes the README's picture of the machine window during a job into $KORUVAN_SCREENSHOTS
// (run on purpose only).
TEST_F(WindowStreaming, DISABLED_Screenshot)
{
    const QString dir = qEnvironmentVariable("KORUVAN_SCREENSHOTS");
    ASSERT_FALSE(dir.isEmpty());
    QFont font(QStringLiteral("Noto Sans CJK JP")); // the program's own UI font, as it sets it
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);
    ASSERT_TRUE(connectWindow({"--speed", "20"}, true));
    form.resize(853, 600);
    form.show();
    recorder().messages.clear();
    // A round seal with a bar across: the program as the engraving panel writes it.
    SealCanvas canvas;
    composeEmptySeal(canvas, 0);
    for (int y = 110; y < 130; ++y)
        for (int x = 40; x < 200; ++x)
            canvas.planes.BMPARY1[x][y] = true;
    const NcProgram program = generateNcProgram(canvas, EngravingTexts{});
    ASSERT_TRUE(program.ok()) << qPrintable(program.failure);
    form.Memo1->setPlainText(program.lines.join(QLatin1Char('\n')));
    bool saved = false;
    QTimer::singleShot(2500, &form, [&] {
        saved = form.grab().save(dir + QStringLiteral("/machine-window.png"));
        form.Button8Click();
    });
    form.Button6Click();
    ASSERT_TRUE(waitFor([&] { return saved; }));
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

TEST_F(WindowStreaming, OverrideButtonsShowWhatTheMachineReports)
{
    ASSERT_TRUE(connectWindow({"--speed", "100"}, true));
    form.show(); // status reports are asked for while the window is seen
    const struct
    {
        QPushButton *button;
        int presses;
        QLabel *label;
        const char *shown;
    } cases[] = {
        {form.feedDownButton, 5, form.feedOverrideLabel, "送り 50%"},
        {form.feedUpButton, 2, form.feedOverrideLabel, "送り 70%"},
        {form.rapid25Button, 1, form.rapidOverrideLabel, "早送り 25%"},
        {form.spindleUpButton, 12, form.spindleOverrideLabel, "主軸 200%"}, // no further than 200
        {form.feedResetButton, 1, form.feedOverrideLabel, "送り 100%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        for (int i = 0; i < c.presses; ++i)
            QTest::mouseClick(c.button, Qt::LeftButton);
        c.label->clear();
        ASSERT_TRUE(waitFor([&] { return c.label->text() == QString::fromUtf8(c.shown); }, 3000))
            << qPrintable(c.label->text());
    }
    EXPECT_EQ(form.session().overrides(), (OverrideValues{100, 25, 200}));
}

// Status reports go on after a stop: the end of the job, as it was said, stays on the progress
// line. A resume while the stop's reset still locks the machine names its refused set-up line
// as such and keeps the proposed line.
TEST_F(WindowStreaming, AStopAfterAnOverrideKeepsItsEndOnTheProgressLine)
{
    ASSERT_TRUE(connectWindow({"--speed", "1"}, true));
    form.show();
    QStringList program{"G0 Z1"};
    for (int i = 1; i <= 30; ++i)
        program << QStringLiteral("G01 X%1 F600").arg(i * 0.02, 0, 'f', 2); // short ones first
    for (int i = 0; i < 20; ++i)
        program << QStringLiteral("G01 X%1 F60").arg(i % 2 * 5);
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    form.Button6Click();
    // More lines answered than the planner holds, so the proposed line is past the first.
    ASSERT_TRUE(waitFor([&] { return form.Soshin_gyobango->text().toInt() > 20; }));
    QTest::mouseClick(form.feedUpButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return form.feedOverrideLabel->text() == QStringLiteral("送り 110%"); }, 3000));
    form.Button8Click();
    ASSERT_TRUE(settle());
    QTest::qWait(1500); // several status reports
    EXPECT_TRUE(form.progressLabel->text().startsWith(QStringLiteral("停止しました")))
        << qPrintable(form.progressLabel->text());

    const QString proposed = form.resumeLine->text();
    recorder().messages.clear();
    QTest::mouseClick(form.resumeButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("再開準備の 1 行目: ") +
                                                     resumeProgram(program, proposed.toInt()).lines.first()))
        << qPrintable(recorder().messages.first());
    EXPECT_EQ(form.resumeLine->text(), proposed);
}

TEST_F(WindowStreaming, AStoppedJobProposesItsLineAndResumesThere)
{
    // "$$" and "$H" are the first lines the machine receives: the job's 30th line is refused.
    ASSERT_TRUE(connectWindow({"--speed", "1000", "--error-on-line", "32"}, true));
    recorder().messages.clear();
    QStringList program{"S850", "F400", "G0 Z1", "M3", "G00 X0.5 Y0.5", "G01 Z-0.25 F250"};
    for (int i = 0; i < 40; ++i)
        program << QStringLiteral("G01 X%1 Y1.0").arg(i * 0.01, 0, 'f', 2);
    program << "G0 Z1"
            << "M5";
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    form.Button6Click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder().messages.size(), 1);
    EXPECT_TRUE(recorder().messages.first().contains(QStringLiteral("30 行目: ") + program[29]));
    // 29 lines answered, of which the planner's 15 may not have run.
    EXPECT_EQ(form.resumeLine->text(), QStringLiteral("15"));

    form.resumeLine->setText(QStringLiteral("30"));
    const qsizetype before = (syncWith(form.link()), sim.acceptedLines().size());
    int firstCount = -1;
    QObject::connect(&form.session(), &MachineSession::lineDone, &form, [&] {
        if (firstCount < 0)
            firstCount = form.Soshin_gyobango->text().toInt();
    });
    form.unlockButton->click();
    ASSERT_TRUE(settle());
    QTest::mouseClick(form.resumeButton, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
    EXPECT_EQ(firstCount, 29); // the set-up lines leave the count before the chosen line
    ASSERT_TRUE(syncWith(form.link()));
    const ResumedProgram resumed = resumeProgram(program, 30);
    EXPECT_EQ(sim.acceptedLines().mid(before), QStringList{"$X"} + resumed.lines);
}

TEST_F(WindowStreaming, TheDryRunNamesTheFirstRefusedLineOrSaysAllIsWell)
{
    ASSERT_TRUE(connectWindow({"--speed", "1000"}, true));
    const struct
    {
        QString program;
        QString said;
    } cases[] = {
        {QStringLiteral("G0 Z1\nG01 X1 F100\nG01 X1 Q5\nG0 X5"), QStringLiteral("3 行目: G01 X1 Q5\nerror:20")},
        {QStringLiteral("G0 Z1\nG01 X1 F100\nG0 X5"), QStringLiteral("全 3 行を機械が受け付けました")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        recorder().messages.clear();
        form.Memo1->setPlainText(c.program);
        QTest::mouseClick(form.checkButton, Qt::LeftButton);
        ASSERT_TRUE(settle());
        ASSERT_EQ(recorder().messages.size(), 1) << qPrintable(recorder().messages.join(QLatin1Char('\n')));
        EXPECT_TRUE(recorder().messages.first().contains(c.said)) << qPrintable(recorder().messages.first());
        EXPECT_FALSE(form.Memo2->toPlainText().contains(QStringLiteral("ALARM")))
            << qPrintable(form.Memo2->toPlainText());
    }
    ASSERT_TRUE(syncWith(form.link()));
    // Check mode was left again, with the reset that comes with it.
    const QStringList records = sim.records();
    EXPECT_EQ(records.mid(records.size() - 2), (QStringList{"$C", "# reset"}));
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

// A controller on a bare pseudo-terminal, answering on the window's own event loop: it greets,
// answers "$$" and "$H", and then, for the job, as `behaviour` says.
class PtyController : public QObject
{
public:
    enum class Behaviour { AlarmAfterLastOk, StuckInHold, TalksNeverAnswers };
    PtyController(testing::BarePty &pty, Behaviour behaviour, QByteArray lastLine)
        : pty_(pty), behaviour_(behaviour), lastLine_(std::move(lastLine)), notifier_(pty.master, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &PtyController::read);
        connect(&noise_, &QTimer::timeout, this, [this] { say("[garbage]\r\n"); });
        say("Grbl 1.1h ['$' for help]\r\n");
    }
    bool reset = false;
    bool jobStarted = false;

private:
    void say(const QByteArray &bytes)
    {
        [[maybe_unused]] const ssize_t n = ::write(pty_.master, bytes.constData(), bytes.size());
    }
    void read()
    {
        char chunk[256];
        const ssize_t n = ::read(pty_.master, chunk, sizeof chunk);
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == 0x18) {
                reset = true;
            } else if (c == '?') {
                if (behaviour_ == Behaviour::TalksNeverAnswers && jobStarted)
                    continue;
                const bool after = answeredLast_;
                const char *state = !after ? "Idle" : behaviour_ == Behaviour::AlarmAfterLastOk ? "Alarm" : "Hold:0";
                say(QByteArray("<") + state + "|MPos:0.000,0.000,0.000|FS:0,0>\r\n");
            } else if (c == '\r') {
                const bool setUp = line_ == "$$" || line_ == "$H";
                jobStarted = jobStarted || !setUp;
                if (behaviour_ == Behaviour::TalksNeverAnswers && !setUp) {
                    noise_.start(50);
                } else {
                    say("ok\r\n");
                    if (line_ == lastLine_) {
                        answeredLast_ = true;
                        if (behaviour_ == Behaviour::AlarmAfterLastOk)
                            QTimer::singleShot(300, this, [this] { say("ALARM:1\r\n"); });
                    }
                }
                line_.clear();
            } else {
                line_ += c;
            }
        }
    }
    testing::BarePty &pty_;
    Behaviour behaviour_;
    QByteArray lastLine_;
    QSocketNotifier notifier_;
    QTimer noise_;
    QByteArray line_;
    bool answeredLast_ = false;
};

TEST_F(WindowStreaming, AJobAlwaysEndsWithAMessageWhateverTheController)
{
    const struct
    {
        const char *name;
        PtyController::Behaviour behaviour;
        QString said;
    } cases[] = {
        {"alarm after the last ok", PtyController::Behaviour::AlarmAfterLastOk, QStringLiteral("ALARM:1")},
        {"stuck in hold", PtyController::Behaviour::StuckInHold, QStringLiteral("待機状態に戻りません")},
        {"talks and never answers", PtyController::Behaviour::TalksNeverAnswers, QStringLiteral("2 秒間応答がない")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing::BarePty pty;
        ASSERT_TRUE(pty.ok());
        PtyController controller(pty, c.behaviour, "G0 X2");
        form.ackModeCheckBox->setChecked(true);
        form.ComboBox1->setCurrentText(pty.device);
        form.Button3Click();
        ASSERT_TRUE(settle());
        form.show();
        recorder().messages.clear();
        form.Memo1->setPlainText(QStringLiteral("G0 X1\nG0 X2"));
        form.Button6Click();
        ASSERT_TRUE(settle(20000));
        ASSERT_EQ(recorder().messages.size(), 1);
        EXPECT_TRUE(recorder().messages.first().contains(c.said)) << qPrintable(recorder().messages.first());
        if (c.behaviour != PtyController::Behaviour::AlarmAfterLastOk) {
            EXPECT_TRUE(waitFor([&] { return controller.reset; }, 2000));
        }
        form.Button9Click();
        form.hide();
    }
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

// On a real display (xvfb-run with a window manager, 1280x800): the window as it opens, as
// small as it goes, and during a job, each saved as a picture of the whole screen.
TEST_F(WindowStreaming, DISABLED_ScreenshotOnASmallScreen)
{
    const QString dir = qEnvironmentVariable("KORUVAN_SCREENSHOTS");
    ASSERT_FALSE(dir.isEmpty());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSizeF(QApplication::font().pointSizeF());
    QApplication::setFont(font);
    ASSERT_TRUE(connectWindow({"--speed", "5"}, true));
    SealCanvas canvas;
    composeEmptySeal(canvas, 0);
    for (int y = 110; y < 130; ++y)
        for (int x = 40; x < 200; ++x)
            canvas.planes.BMPARY1[x][y] = true;
    const NcProgram program = generateNcProgram(canvas, EngravingTexts{});
    ASSERT_TRUE(program.ok()) << qPrintable(program.failure);
    MachineJob job;
    job.lines = program.lines;
    job.sealSizeMm = 15.0;
    form.takeJob(job);
    form.show();
    QTest::qWait(800);
    const auto shoot = [&](const char *name) {
        QTest::qWait(300);
        std::printf("%s: frame %d,%d %dx%d, minimum %dx%d\n", name, form.frameGeometry().x(), form.frameGeometry().y(),
                    form.width(), form.height(), form.minimumSizeHint().width(), form.minimumSizeHint().height());
        EXPECT_TRUE(form.screen()->grabWindow(0).save(dir + QStringLiteral("/%1.png").arg(QLatin1String(name))));
    };
    shoot("machine-open");
    form.setupPanel->settingsButton->click();
    QTest::qWait(1500);
    EXPECT_TRUE(form.setupPanel->settingsWindow->grab().save(dir + QStringLiteral("/settings.png")));
    form.setupPanel->settingsWindow->hide();
    form.Button9Click();
    shoot("machine-closed");
    form.Button3Click();
    ASSERT_TRUE(settle() && form.link().isOpen());
    form.setupPanel->setupMessage->setText(QStringLiteral(
        "Z自動測定: 10 mm 下げてもプローブが接触しませんでした (ALARM:5)。\n"
        "タッチプレートとクリップの接続を確かめ、ロック解除してからやり直してください。原点は変えていません。"));
    form.Button6Click();
    QTest::qWait(2500);
    shoot("machine-job");
    form.Button8Click();
    settle();
    form.resize(form.minimumSizeHint());
    shoot("machine-min");
}

} // namespace
} // namespace koruvan

namespace koruvan {
namespace {

// A 1280x800 screen: the window opens no larger than it, goes smaller still, and the texts of
// a job or of the set-up panel neither move the columns nor get cut off.
TEST_F(WindowStreaming, FitsASmallScreenAndKeepsItsColumnsDuringAJob)
{
    const QSize minimum = form.minimumSizeHint();
    EXPECT_LE(minimum.width(), 1200);
    EXPECT_LE(minimum.height(), 650);
    ASSERT_TRUE(connectWindow({"--speed", "2"}, true));
    form.show();
    const QRect room = form.screen()->availableGeometry();
    EXPECT_LE(form.width(), std::max(room.width(), minimum.width()));
    EXPECT_LE(form.height(), std::max(room.height(), minimum.height()));
    form.resize(1200, 740);
    QTest::qWait(50);
    const int programWidth = form.Memo1->width();
    const int sendListWidth = form.soshin_naiyo->width();
    // The track fills its place: the readouts start right beside it.
    EXPECT_LE(form.Edit36->mapTo(&form, QPoint()).x() -
                  (form.Image1->mapTo(&form, QPoint()).x() + form.Image1->width()),
              100);

    QStringList program;
    for (int i = 0; i < 40; ++i)
        program << QStringLiteral("G1 X%1 Y%2 F300").arg(i % 2 ? 5 : 0).arg(i);
    form.Memo1->setPlainText(program.join(QLatin1Char('\n')));
    QTest::mouseClick(form.Button6, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return !form.progressLabel->text().isEmpty() && form.statusLine->text().contains(QStringLiteral("運転中"));
    }));
    form.setupPanel->setupMessage->setText(QStringLiteral(
        "Z自動測定: 10 mm 下げてもプローブが接触しませんでした (ALARM:5)。\n"
        "タッチプレートとクリップの接続を確かめ、ロック解除してからやり直してください。原点は変えていません。"));
    QTest::qWait(100);
    EXPECT_EQ(form.Memo1->width(), programWidth);
    EXPECT_EQ(form.soshin_naiyo->width(), sendListWidth);
    QLabel *message = form.setupPanel->setupMessage;
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << qPrintable(message->text());
    EXPECT_LE(message->mapTo(form.setupPanel, QPoint(0, message->height())).y(), form.setupPanel->height());
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(form.Memo1->width(), programWidth);
}

} // namespace
} // namespace koruvan
