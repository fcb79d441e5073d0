/*
 * Drives the engraving machine window: each button puts lines into the session's send list or
 * starts a request, and the session does the talking. A job goes through prepareJob(), which
 * resets the readouts and picks the streaming mode, and then runs as a session sequence. For each
 * line the session calls processLine(), which checks it and moves state_ and the track preview.
 * Progress and the end come back as signals, the end to sequenceEnded(). The flags that describe a
 * job (checking_, setupLines_, firstLine_, engraving_) have to be set before it is started.
 */
#include "windows/engraving/machine_window.h"

#include "machine/machine_lines.h"
#include "windows/engraving/machine_setup_panel.h"
#include "machine/machine_texts.h"
#include "nc/nc_program.h"
#include "canvas/numbers.h"
#include "platform/settings.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"
#include "canvas/utf8.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include <utility>
#include <QVBoxLayout>

#include <algorithm>

namespace koruvan {

namespace {

// Width and height of the track image in pixels; Image1 is fixed to the same size.
constexpr int kTrackSide = 300;
// The machine is asked for its status four times a second.
constexpr int kStatusPollMs = 250;

} // namespace

// link_ is declared before session_ in the class, so it is constructed before session_ receives it
// and is destroyed after it. Keep that order.
TForm6::TForm6(QWidget *parent) : QWidget(parent), session_(link_)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(utf8(machine_texts::kMachineCaption));
    // A new QImage has undefined pixels, so it is filled before buildControls() copies it into
    // Image1.
    track_ = QImage(kTrackSide, kTrackSide, QImage::Format_RGB32);
    track_.fill(Qt::white);
    buildControls();

    // The handlers from here on write to controls, so they are connected after buildControls() has
    // created them.
    session_.setLineCheck([this](int index, const QString &line) { return processLine(index, line); });
    connect(&session_, &MachineSession::logged, this, &TForm6::log);
    connect(&session_, &MachineSession::sendListChanged, this, [this] {
        soshin_naiyo->clear();
        soshin_naiyo->addItems(session_.sendList());
    });
    connect(&session_, &MachineSession::sequenceEnded, this, &TForm6::sequenceEnded);
    connect(&session_, &MachineSession::jobStarted, this, &TForm6::startProgress);
    connect(&session_, &MachineSession::lineDone, this, [this](int index) {
        if (index >= setupLines_)
            state_.linesDone = firstLine_ + index - setupLines_; // program lines, counted from 1
        Soshin_gyobango->setText(QString::number(state_.linesDone));
        progress_.lineDone();
        updateProgress(false);
    });
    connect(&session_, &MachineSession::pausedChanged, this, [this](bool paused) {
        pauseButton->setText(utf8(paused ? machine_texts::kResume : machine_texts::kPause));
        if (paused)
            progressLabel->setText(utf8(machine_texts::kProgressPaused));
    });
    connect(&link_, &SerialLink::deviceLost, this, [this](const QString &message) {
        log(message);
        statusLine->clear();
        platform().showMessage(message);
    });
    session_.setLockedHint(utf8(machine_texts::kLockedHint));
    // The window's messages are Japanese; so are the reasons the machine gives in them.
    session_.protocol().setReasons(japaneseGrblReasons());
    connect(&session_, &MachineSession::homingUnavailable, this, [this] {
        if (toldNoHoming_)
            return;
        // Set before the message box opens, so that a second signal arriving meanwhile does not
        // open another one.
        toldNoHoming_ = true;
        platform().showMessage(utf8(machine_texts::kNoHoming));
    });
    connect(&session_, &MachineSession::statusReported, this, &TForm6::showStatus);
    // The buttons depend on two sources of work, the session and the set-up panel, so the signals
    // of both lead to the same update.
    connect(&session_, &MachineSession::busyChanged, this, &TForm6::updateJobButtons);
    connect(&setupPanel->setup(), &MachineSetup::started, this, &TForm6::updateJobButtons);
    connect(&setupPanel->setup(), &MachineSetup::finished, this, &TForm6::updateJobButtons);
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(kStatusPollMs);
    connect(statusTimer_, &QTimer::timeout, this, &TForm6::pollStatus);
    // The timer keeps running while the window exists; pollStatus() decides on each tick whether
    // there is anything to ask.
    statusTimer_->start();
}

void TForm6::pollStatus()
{
    if (!link_.isOpen()) {
        statusLine->clear();
        return;
    }
    // Only what is seen is asked for, not while the machine may still be restarting, and not
    // during a fixed-wait job, which reads answers only after each line's wait.
    if (!isVisible() || !ackModeCheckBox->isChecked() || session_.isConnecting() ||
        (session_.isRunning() && session_.mode() != StreamMode::Acknowledged))
        return;
    // Reading comes before asking, so between jobs the status shown answers the request of the
    // tick before, about 250 ms old.
    if (!session_.isBusy())
        session_.takeWaiting(); // the answer to the last tick's request, between jobs
    session_.pollStatus();
}

void TForm6::showStatus(const MachineStatus &status) { statusLine->setText(statusLineText(status)); }

void TForm6::setInzaiSize(const QString &text)
{
    state_.setSealSize(text);
    inzai_size->setText(text);
}

void TForm6::takeJob(const MachineJob &job)
{
    // Marks the program as loaded, so that the FormActivate() of the next showing does not replace
    // it with the saved file.
    programLoaded_ = true;
    Memo1->setPlainText(job.lines.join(QLatin1Char('\n')));
    setInzaiSize(formatReal(job.sealSizeMm));
    setupPanel->setOutline({job.square, job.sealSizeMm, job.angleDegrees, job.flip});
}

// Copies state_ into the readouts. Whoever changes state_ has to call this afterwards, as
// prepareJob() and processLine() do; angle and seal size are written elsewhere.
void TForm6::showState()
{
    Edit36->setText(formatReal(state_.position.x));
    Edit37->setText(formatReal(state_.position.y));
    Edit38->setText(formatReal(state_.position.z));
    Edit39->setText(formatReal(state_.position.feed));
    Edit40->setText(formatReal(state_.feedSum));
    Soshin_gyobango->setText(QString::number(state_.linesDone));
}

void TForm6::log(const QString &entry) { Memo2->appendPlainText(entry); }

// The text is what failed to convert; the place is a box's object name, such as soshin_wait, or
// the whole program line it came from.
void TForm6::conversionError(const QString &text, const QString &where)
{
    platform().showMessage(utf8(machine_texts::kNotANumber).arg(text, where));
}

// A failed read leaves programLoaded_ false, so each later activation tries the file again,
// without a message until the window has been hidden once.
void TForm6::FormActivate()
{
    // Read once: later activations keep what the program view shows, edits included.
    if (programLoaded_)
        return;
    const QString path = ncProgramPath(platform().homeDirectory());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Reported once: the message box itself re-activates the window.
        if (!missingProgramReported_) {
            missingProgramReported_ = true;
            platform().showMessage(utf8(machine_texts::kCannotReadProgram).arg(path));
        }
        return;
    }
    missingProgramReported_ = false;
    programLoaded_ = true;
    Memo1->setPlainText(programLines(QString::fromUtf8(file.readAll())).join(QLatin1Char('\n')));
}

void TForm6::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Showing loads the program too: a desktop without a window manager never activates it.
void TForm6::showEvent(QShowEvent *event)
{
    // exchange() hands back the old value and sets the flag, so the size is fitted at the first
    // showing and a size the user chose later is kept.
    if (!std::exchange(fitted_, true))
        fitToScreen();
    QWidget::showEvent(event);
    if (!session_.isBusy())
        clearJobState(); // nothing of an old job on screen
    FormActivate();
}

void TForm6::fitToScreen()
{
    constexpr QSize kWanted(1200, 860);
    // Room for the frame and a panel or task bar the geometry does not subtract.
    constexpr int kFrameRoom = 60;
    // On a screen with 1280 x 800 available the limit is 1220 x 740, so the window gets 1200 x
    // 740. The layout's minimum is applied last and wins even over the screen limit, since smaller
    // controls could not be used.
    QSize size = kWanted;
    if (const QScreen *shown = screen()) {
        const QRect room = shown->availableGeometry();
        size = size.boundedTo(QSize(room.width() - kFrameRoom, room.height() - kFrameRoom));
    }
    resize(size.expandedTo(minimumSizeHint()));
}

void TForm6::clearJobState()
{
    track_.fill(Qt::white);
    Image1->setPixmap(QPixmap::fromImage(track_));
    // A range of 0 to 1 at value 0 draws an empty bar; a range of 0 to 0 would show Qt's moving
    // busy indicator.
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressLabel->clear();
    jobEndLabel->clear();
}

void TForm6::hideEvent(QHideEvent *event)
{
    // Lets a missing program file be reported again at the next showing.
    missingProgramReported_ = false;
    QWidget::hideEvent(event);
}

// A port that is already open is kept and the sequence simply runs again on it. If opening fails,
// the sequence still runs, and its homing job becomes a dry run.
void TForm6::Button3Click()
{
    if (refuseWhileBusy())
        return;
    if (!link_.isOpen()) {
        toldNoHoming_ = false; // told once per connection
        if (!link_.open(ComboBox1->currentText())) {
            log(link_.lastError());
            platform().showMessage(link_.lastError());
        } else {
            // Stored after a successful open, so a mistyped name does not become the choice at the
            // next start.
            programSettings()->setValue(QLatin1String(machine_texts::kLastPortKey), ComboBox1->currentText());
        }
    }
    link_.configure();
    // What the machine sent on being opened is dropped with its greeting; then the
    // calibration, "$$" and homing follow, each when the one before has ended.
    SequenceSteps steps;
    steps.greet = true;
    steps.greetingWaitMs = timings_.greetingWaitMs;
    steps.readSettings = true;
    // Captures no locals of this handler, so the session can call it after the handler has
    // returned. The homing job needs no startJob(), because the sequence that streams it is
    // already running.
    steps.afterGreeting = [this] {
        if (!calibrate())
            return false; // a bad percentage ends the connect sequence: no "$$", no homing
        session_.setSendList({QString::fromLatin1(machine_texts::kHomingCommand)});
        // A port that did not open was reported: the homing job says nothing more.
        quietDryRun_ = !link_.isOpen();
        engraving_ = false;
        connectHoming_ = true;
        const bool prepared = prepareJob();
        quietDryRun_ = false;
        return prepared;
    };
    session_.runSequence(steps);
}

void TForm6::Button9Click() { link_.close(); }

void TForm6::Button5Click() { session_.readAndLog(true); }

void TForm6::Button7Click() { calibrate(); }

// Counts how often the message loop turns in calibrationMs. Clicks and timer ticks are delivered
// while it counts, so other handlers can run inside this call.
bool TForm6::calibrate()
{
    const auto percent = parseInteger(soshin_wait->text());
    if (!percent) {
        conversionError(soshin_wait->text(), soshin_wait->objectName());
        return false;
    }
    // Turns of the message loop in the calibration time; the product with the percentage is
    // later turned back into a duration, so the streaming wait does not spin.
    QElapsedTimer clock;
    clock.start();
    long long turns = 0;
    while (clock.elapsed() < timings_.calibrationMs) {
        QCoreApplication::processEvents();
        ++turns;
    }
    // 50000 turns in 500 ms give 100000 per second. With a calibration time of 0 the loop is
    // skipped and max() avoids the division by zero; the rate is then 0, which lineWaitMsFor()
    // takes as no wait.
    turnsPerSecond_ = static_cast<double>(turns) * 1000.0 / std::max(1, timings_.calibrationMs);
    soshin_wait0->setText(QString::number(waitCountFor(turns, *percent)));
    return true;
}

// At 200000 turns per second a count of 5000 becomes 5000 * 1000 / 200000 = 25 ms. With the
// uncalibrated rate of 1000, a typed 30 is 30 ms.
int TForm6::lineWaitMsFor(long waitCount) const
{
    if (waitCount <= 0 || turnsPerSecond_ <= 0.0)
        return 0;
    return static_cast<int>(roundHalfEven(static_cast<double>(waitCount) * 1000.0 / turnsPerSecond_));
}

// Stop, pause and unlock are left out of the list, so they can be used during a job. The angle box
// is locked as well, since prepareJob() reads it at the start of a job.
void TForm6::updateJobButtons()
{
    const bool idle = !session_.isBusy() && !setupPanel->setup().isBusy();
    for (QPushButton *starter : {Button1, Button6, Button4, Button13, Button3, resumeButton, checkButton})
        starter->setEnabled(idle);
    kakudo->setReadOnly(!idle);
}

// Needed besides the disabled buttons, because the handlers are public and can be called without a
// click.
bool TForm6::refuseWhileBusy()
{
    if (!session_.isBusy() && !setupPanel->setup().isBusy())
        return false;
    log(utf8(machine_texts::kJobAlreadyRunningLog));
    return true;
}

// Streams the send list as it stands. The busy test comes before engraving_ is set, so a refused
// click does not relabel the running job.
void TForm6::Button1Click()
{
    if (refuseWhileBusy())
        return;
    engraving_ = true;
    streamSendList();
}

void TForm6::streamSendList()
{
    if (refuseWhileBusy())
        return; // the running job's readouts, progress and send list stay as they are
    // May still be set from an earlier connect sequence.
    connectHoming_ = false;
    if (!prepareJob())
        return;
    SequenceSteps steps;
    steps.waitForIdle = true;
    startJob(steps);
}

void TForm6::startJob(SequenceSteps steps)
{
    session_.protocol().setLineNumberOffset(firstLine_ - 1 - setupLines_);
    session_.protocol().setSetupLines(setupLines_);
    session_.runSequence(steps); // its end comes to sequenceEnded()
}

// Stays unprepared on each early return, so sequenceEnded() will not clean up after a job that did
// not start. The tests come before clearJobState(), which leaves the previous track on screen when
// a job is turned down.
bool TForm6::prepareJob()
{
    jobPrepared_ = false;
    const bool acknowledged = ackModeCheckBox->isChecked();
    state_.startJob();
    showState();
    // Only the fixed wait needs the wait count.
    const auto waitCount = parseInteger(soshin_wait0->text());
    // An empty box means no calibration yet and gets its own message; text such as "abc" gets the
    // conversion message below. Acknowledged and check runs skip both tests.
    if (!acknowledged && !checking_ && soshin_wait0->text().trimmed().isEmpty()) {
        platform().showMessage(utf8(machine_texts::kNotCalibrated));
        return false;
    }
    if (!acknowledged && !checking_ && !waitCount) {
        conversionError(soshin_wait0->text(), soshin_wait0->objectName());
        return false;
    }
    // A closed port does not stop the job: it goes on as a dry run after this message.
    if (!link_.isOpen() && !quietDryRun_)
        platform().showMessage(utf8(machine_texts::kDryRun));
    clearJobState(); // a new job: the previous job's track and progress go
    state_.setAngle(kakudo->text());
    // The box is rewritten from state_, so it shows the angle the job really uses.
    kakudo->setText(state_.angleText);
    session_.setLineWaitMs(waitCount ? lineWaitMsFor(*waitCount) : 0);
    session_.setMode(acknowledged ? StreamMode::Acknowledged : StreamMode::FixedWait);
    jobPrepared_ = true;
    return true;
}

// Serves every sequence the session ends. The first part runs just for a prepared job and puts the
// job's settings back to their defaults; the failure message at the end also covers a connect
// sequence that broke off before its homing job.
void TForm6::sequenceEnded(StreamOutcome outcome, const QString &message)
{
    if (jobPrepared_) {
        jobPrepared_ = false;
        // Called while linesDone, firstLine_ and setupLines_ still describe the ended job; they
        // are reset further down.
        if (outcome != StreamOutcome::Finished && outcome != StreamOutcome::Refused && !checking_)
            proposeResumeLine();
        // Without an open port no machine has checked anything, so a dry run reports no success.
        if (outcome == StreamOutcome::Finished && checking_ && link_.isOpen())
            platform().showMessage(utf8(machine_texts::kCheckPassed).arg(session_.sendList().size()));
        checking_ = false;
        setupLines_ = 0;
        firstLine_ = 1;
        session_.protocol().setLineNumberOffset(0);
        session_.protocol().setSetupLines(0);
        if (outcome != StreamOutcome::Refused) {
            state_.linesDone = 0;
            Soshin_gyobango->setText(QStringLiteral("0"));
        }
        finishProgress(outcome);
    }
    // A stop by the user or a refusal shows no box here.
    if (outcome == StreamOutcome::MachineError || outcome == StreamOutcome::MachineSilent ||
        outcome == StreamOutcome::IdleTimeout)
        platform().showMessage(message.isEmpty() ? session_.lastFailureMessage() : message);
}

void TForm6::Button6Click()
{
    if (refuseWhileBusy())
        return;
    // Taken from the program view at each click, edits included. Replacing the list under a
    // running job would mix up its line numbers, hence the busy test above.
    session_.setSendList(programLines(Memo1->toPlainText()));
    Button1Click();
}

void TForm6::Button4Click()
{
    if (refuseWhileBusy())
        return;
    session_.setSendList(setupSequence(Edit1->text(), Edit2->text(), Edit3->text()));
    engraving_ = false;
    streamSendList();
}

void TForm6::Button13Click()
{
    if (refuseWhileBusy())
        return;
    session_.setSendList({QString::fromLatin1(machine_texts::kHomingCommand)});
    engraving_ = false;
    streamSendList();
}

void TForm6::Button8Click() { session_.stop(); }

void TForm6::Button12Click()
{
    if (!mayLeaveJob())
        return;
    // Hides instead of closing, so closeEvent() does not run and neither asks again nor emits the
    // signal a second time.
    hide();
    emit returnToEditor();
}

// The button's caption is changed by the pausedChanged handler, not here, so it follows the
// session's real state.
void TForm6::pauseClick()
{
    if (session_.isPaused())
        session_.resume();
    else
        session_.pause();
}

void TForm6::unlockClick()
{
    if (!link_.isOpen()) {
        log(utf8(machine_texts::kNothingSentLog));
        return;
    }
    // Connected before the request is made, so that an end reported during the call is not missed.
    // If the request is turned down the connection is removed again, or it would fire at the end
    // of somebody else's request.
    const QMetaObject::Connection shown = connect(
        &session_, &MachineSession::requestEnded, this,
        [this](StreamOutcome outcome) {
            if (outcome == StreamOutcome::MachineError || outcome == StreamOutcome::MachineSilent)
                platform().showMessage(session_.lastFailureMessage());
        },
        Qt::SingleShotConnection);
    if (session_.request(QString::fromLatin1(machine_texts::kUnlockCommand)) == StreamOutcome::AlreadyRunning) {
        disconnect(shown);
        log(utf8(machine_texts::kJobAlreadyRunningLog));
    }
}

bool TForm6::mayLeaveJob()
{
    if (!session_.isBusy())
        return true;
    if (!platform().askYesNo(utf8(machine_texts::kCloseDuringJob)))
        return false;
    // Asks the session to stop and returns at once; the job's end still arrives in
    // sequenceEnded().
    Button8Click();
    return true;
}

void TForm6::stopBeforeEnd()
{
    if (!link_.isOpen())
        return;
    constexpr int kWriteTimeoutMs = 2000;
    Button8Click();
    // Once the program ends no event loop is left to write the stop out, so up to 2000 ms are
    // spent on it here.
    link_.finishWriting(kWriteTimeoutMs);
}

void TForm6::closeEvent(QCloseEvent *event)
{
    if (!mayLeaveJob()) {
        event->ignore();
        return;
    }
    event->accept();
    emit returnToEditor();
}

// Returning false rejects the line. state_ is moved last, so after a rejected line it still holds
// the position reached by the line before.
bool TForm6::processLine(int index, const QString &line)
{
    soshin_naiyo->setCurrentRow(index);
    if (checking_)
        return true; // the machine's own parser is the judge, and nothing moves
    const MachinePosition before = state_.position;
    const ParsedLine parsed = parseMachineLine(line, before);
    if (parsed.error) {
        conversionError(parsed.error->text, line);
        return false;
    }
    // A bracketed comment can name a pen colour, which holds for the segments that follow; a
    // comment without one keeps the current colour.
    if (line.startsWith(QLatin1Char('('))) {
        if (const auto colour = trackColourFor(line))
            penColour_ = *colour;
    }
    // Moves that end below zero are drawn: from Z 1 down to Z -0.2 gives a segment, lifting back
    // to Z 1 does not.
    if (parsed.after.z < 0 && !drawTrackSegment(before, parsed.after))
        return false;
    state_.moveTo(parsed.after);
    showState();
    return true;
}

} // namespace koruvan
