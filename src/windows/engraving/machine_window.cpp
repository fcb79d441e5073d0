#include "windows/engraving/machine_window.h"

#include "machine/machine_lines.h"
#include "windows/engraving/machine_setup_panel.h"
#include "machine/machine_texts.h"
#include "canvas/numbers.h"
#include "platform/settings.h"
#include "platform/platform.h"
#include "windows/common/widget_helpers.h"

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

constexpr int kTrackSide = 300;
// The machine is asked for its status four times a second.
constexpr int kStatusPollMs = 250;

QString utf8(const char *text) { return QString::fromUtf8(text); }

} // namespace

TForm6::TForm6(QWidget *parent) : QWidget(parent), m_session(m_link)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(utf8(texts::kMachineCaption));
    m_track = QImage(kTrackSide, kTrackSide, QImage::Format_RGB32);
    m_track.fill(Qt::white);
    buildControls();

    m_session.setLineCheck([this](int index, const QString &line) { return processLine(index, line); });
    connect(&m_session, &MachineSession::logged, this, &TForm6::log);
    connect(&m_session, &MachineSession::sendListChanged, this, [this] {
        soshin_naiyo->clear();
        soshin_naiyo->addItems(m_session.sendList());
    });
    connect(&m_session, &MachineSession::sequenceEnded, this, &TForm6::sequenceEnded);
    connect(&m_session, &MachineSession::jobStarted, this, &TForm6::startProgress);
    connect(&m_session, &MachineSession::lineDone, this, [this](int index) {
        if (index >= m_setupLines)
            m_state.linesDone = m_firstLine + index - m_setupLines; // program lines, counted from 1
        Soshin_gyobango->setText(QString::number(m_state.linesDone));
        m_progress.lineDone();
        updateProgress(false);
    });
    connect(&m_session, &MachineSession::pausedChanged, this, [this](bool paused) {
        pauseButton->setText(utf8(paused ? texts::kResume : texts::kPause));
        if (paused)
            progressLabel->setText(utf8(texts::kProgressPaused));
    });
    connect(&m_link, &SerialLink::deviceLost, this, [this](const QString &message) {
        log(message);
        statusLine->clear();
        platform().showMessage(message);
    });
    m_session.setLockedHint(utf8(texts::kLockedHint));
    // The window's messages are Japanese; so are the reasons the machine gives in them.
    m_session.protocol().setReasons(japaneseGrblReasons());
    connect(&m_session, &MachineSession::homingUnavailable, this, [this] {
        if (m_toldNoHoming)
            return;
        m_toldNoHoming = true;
        platform().showMessage(utf8(texts::kNoHoming));
    });
    connect(&m_session, &MachineSession::statusReported, this, &TForm6::showStatus);
    connect(&m_session, &MachineSession::busyChanged, this, &TForm6::updateJobButtons);
    connect(&setupPanel->setup(), &MachineSetup::started, this, &TForm6::updateJobButtons);
    connect(&setupPanel->setup(), &MachineSetup::finished, this, &TForm6::updateJobButtons);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(kStatusPollMs);
    connect(m_statusTimer, &QTimer::timeout, this, &TForm6::pollStatus);
    m_statusTimer->start();
}

void TForm6::pollStatus()
{
    if (!m_link.isOpen()) {
        statusLine->clear();
        return;
    }
    // Only what is seen is asked for, not while the machine may still be restarting, and not
    // during a fixed-wait job, which reads answers only after each line's wait.
    if (!isVisible() || !ackModeCheckBox->isChecked() || m_session.isConnecting() ||
        (m_session.isRunning() && m_session.mode() != StreamMode::Acknowledged))
        return;
    if (!m_session.isBusy())
        m_session.takeWaiting(); // the answer to the last tick's request, between jobs
    m_session.pollStatus();
}

void TForm6::showStatus(const MachineStatus &status) { statusLine->setText(statusLineText(status)); }

void TForm6::setInzaiSize(const QString &text)
{
    m_state.setSealSize(text);
    inzai_size->setText(text);
}

void TForm6::takeJob(const MachineJob &job)
{
    m_programLoaded = true;
    Memo1->setPlainText(job.lines.join(QLatin1Char('\n')));
    setInzaiSize(formatReal(job.sealSizeMm));
    setupPanel->setOutline({job.square, job.sealSizeMm, job.angleDegrees, job.flip});
}

void TForm6::showState()
{
    Edit36->setText(formatReal(m_state.position.x));
    Edit37->setText(formatReal(m_state.position.y));
    Edit38->setText(formatReal(m_state.position.z));
    Edit39->setText(formatReal(m_state.position.feed));
    Edit40->setText(formatReal(m_state.feedSum));
    Soshin_gyobango->setText(QString::number(m_state.linesDone));
}

void TForm6::log(const QString &entry) { Memo2->appendPlainText(entry); }

void TForm6::conversionError(const QString &text, const QString &where)
{
    platform().showMessage(utf8(texts::kNotANumber).arg(text, where));
}

void TForm6::FormActivate()
{
    // Read once: later activations keep what the program view shows, edits included.
    if (m_programLoaded)
        return;
    const QString path = platform().homeDirectory() + QLatin1String(texts::kNcProgramName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Reported once: the message box itself re-activates the window.
        if (!m_missingProgramReported) {
            m_missingProgramReported = true;
            platform().showMessage(utf8(texts::kCannotReadProgram).arg(path));
        }
        return;
    }
    m_missingProgramReported = false;
    m_programLoaded = true;
    Memo1->setPlainText(programLines(QString::fromUtf8(file.readAll())).join(QLatin1Char('\n')));
}

void TForm6::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

// Showing loads the program too: a desktop without a window manager never activates it.
void TForm6::showEvent(QShowEvent *event)
{
    if (!std::exchange(m_fitted, true))
        fitToScreen();
    QWidget::showEvent(event);
    if (!m_session.isBusy())
        clearJobState(); // nothing of an old job on screen
    FormActivate();
}

void TForm6::fitToScreen()
{
    constexpr QSize kWanted(1200, 860);
    // Room for the frame and a panel or task bar the geometry does not subtract.
    constexpr int kFrameRoom = 60;
    QSize size = kWanted;
    if (const QScreen *shown = screen()) {
        const QRect room = shown->availableGeometry();
        size = size.boundedTo(QSize(room.width() - kFrameRoom, room.height() - kFrameRoom));
    }
    resize(size.expandedTo(minimumSizeHint()));
}

void TForm6::clearJobState()
{
    m_track.fill(Qt::white);
    Image1->setPixmap(QPixmap::fromImage(m_track));
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressLabel->clear();
    jobEndLabel->clear();
}

void TForm6::hideEvent(QHideEvent *event)
{
    m_missingProgramReported = false;
    QWidget::hideEvent(event);
}

void TForm6::Button3Click()
{
    if (refuseWhileBusy())
        return;
    if (!m_link.isOpen()) {
        m_toldNoHoming = false; // told once per connection
        if (!m_link.open(ComboBox1->currentText())) {
            log(m_link.lastError());
            platform().showMessage(m_link.lastError());
        } else {
            programSettings()->setValue(QLatin1String(texts::kLastPortKey), ComboBox1->currentText());
        }
    }
    m_link.configure();
    // What the machine sent on being opened is dropped with its greeting; then the
    // calibration, "$$" and homing follow, each when the one before has ended.
    SequenceSteps steps;
    steps.greet = true;
    steps.greetingWaitMs = m_timings.greetingWaitMs;
    steps.readSettings = true;
    steps.afterGreeting = [this] {
        if (!calibrate())
            return false; // a bad percentage ends the connect sequence: no "$$", no homing
        m_session.setSendList({QString::fromLatin1(texts::kHomingCommand)});
        // A port that did not open was reported: the homing job says nothing more.
        m_quietDryRun = !m_link.isOpen();
        m_engraving = false;
        m_connectHoming = true;
        const bool prepared = prepareJob();
        m_quietDryRun = false;
        return prepared;
    };
    m_session.runSequence(steps);
}

void TForm6::Button9Click() { m_link.close(); }

void TForm6::Button5Click() { m_session.readAndLog(true); }

void TForm6::Button7Click() { calibrate(); }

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
    while (clock.elapsed() < m_timings.calibrationMs) {
        QCoreApplication::processEvents();
        ++turns;
    }
    m_turnsPerSecond = static_cast<double>(turns) * 1000.0 / std::max(1, m_timings.calibrationMs);
    soshin_wait0->setText(QString::number(waitCountFor(turns, *percent)));
    return true;
}

int TForm6::lineWaitMsFor(long waitCount) const
{
    if (waitCount <= 0 || m_turnsPerSecond <= 0.0)
        return 0;
    return static_cast<int>(roundHalfEven(static_cast<double>(waitCount) * 1000.0 / m_turnsPerSecond));
}

void TForm6::updateJobButtons()
{
    const bool idle = !m_session.isBusy() && !setupPanel->setup().isBusy();
    for (QPushButton *starter : {Button1, Button6, Button4, Button13, Button3, resumeButton, checkButton})
        starter->setEnabled(idle);
    kakudo->setReadOnly(!idle);
}

bool TForm6::refuseWhileBusy()
{
    if (!m_session.isBusy() && !setupPanel->setup().isBusy())
        return false;
    log(utf8(texts::kJobAlreadyRunningLog));
    return true;
}

void TForm6::Button1Click()
{
    if (refuseWhileBusy())
        return;
    m_engraving = true;
    streamSendList();
}

void TForm6::streamSendList()
{
    if (refuseWhileBusy())
        return; // the running job's readouts, progress and send list stay as they are
    m_connectHoming = false;
    if (!prepareJob())
        return;
    SequenceSteps steps;
    steps.waitForIdle = true;
    startJob(steps);
}

void TForm6::startJob(SequenceSteps steps)
{
    m_session.protocol().setLineNumberOffset(m_firstLine - 1 - m_setupLines);
    m_session.protocol().setSetupLines(m_setupLines);
    m_session.runSequence(steps); // its end comes to sequenceEnded()
}

bool TForm6::prepareJob()
{
    m_jobPrepared = false;
    const bool acknowledged = ackModeCheckBox->isChecked();
    m_state.startJob();
    showState();
    // Only the fixed wait needs the wait count.
    const auto waitCount = parseInteger(soshin_wait0->text());
    if (!acknowledged && !m_checking && soshin_wait0->text().trimmed().isEmpty()) {
        platform().showMessage(utf8(texts::kNotCalibrated));
        return false;
    }
    if (!acknowledged && !m_checking && !waitCount) {
        conversionError(soshin_wait0->text(), soshin_wait0->objectName());
        return false;
    }
    if (!m_link.isOpen() && !m_quietDryRun)
        platform().showMessage(utf8(texts::kDryRun));
    clearJobState(); // a new job: the previous job's track and progress go
    m_state.setAngle(kakudo->text());
    kakudo->setText(m_state.angleText);
    m_session.setLineWaitMs(waitCount ? lineWaitMsFor(*waitCount) : 0);
    m_session.setMode(acknowledged ? StreamMode::Acknowledged : StreamMode::FixedWait);
    m_jobPrepared = true;
    return true;
}

void TForm6::sequenceEnded(StreamOutcome outcome, const QString &message)
{
    if (m_jobPrepared) {
        m_jobPrepared = false;
        if (outcome != StreamOutcome::Finished && outcome != StreamOutcome::Refused && !m_checking)
            proposeResumeLine();
        if (outcome == StreamOutcome::Finished && m_checking && m_link.isOpen())
            platform().showMessage(utf8(texts::kCheckPassed).arg(m_session.sendList().size()));
        m_checking = false;
        m_setupLines = 0;
        m_firstLine = 1;
        m_session.protocol().setLineNumberOffset(0);
        m_session.protocol().setSetupLines(0);
        if (outcome != StreamOutcome::Refused) {
            m_state.linesDone = 0;
            Soshin_gyobango->setText(QStringLiteral("0"));
        }
        finishProgress(outcome);
    }
    if (outcome == StreamOutcome::MachineError || outcome == StreamOutcome::MachineSilent ||
        outcome == StreamOutcome::IdleTimeout)
        platform().showMessage(message.isEmpty() ? m_session.lastFailureMessage() : message);
}

void TForm6::Button6Click()
{
    if (refuseWhileBusy())
        return;
    m_session.setSendList(programLines(Memo1->toPlainText()));
    Button1Click();
}

void TForm6::Button4Click()
{
    if (refuseWhileBusy())
        return;
    m_session.setSendList(setupSequence(Edit1->text(), Edit2->text(), Edit3->text()));
    m_engraving = false;
    streamSendList();
}

void TForm6::Button13Click()
{
    if (refuseWhileBusy())
        return;
    m_session.setSendList({QString::fromLatin1(texts::kHomingCommand)});
    m_engraving = false;
    streamSendList();
}

void TForm6::Button8Click() { m_session.stop(); }

void TForm6::Button12Click()
{
    if (!mayLeaveJob())
        return;
    hide();
    emit returnToEditor();
}

void TForm6::pauseClick()
{
    if (m_session.isPaused())
        m_session.resume();
    else
        m_session.pause();
}

void TForm6::unlockClick()
{
    if (!m_link.isOpen()) {
        log(utf8(texts::kNothingSentLog));
        return;
    }
    const QMetaObject::Connection shown = connect(
        &m_session, &MachineSession::requestEnded, this,
        [this](StreamOutcome outcome) {
            if (outcome == StreamOutcome::MachineError || outcome == StreamOutcome::MachineSilent)
                platform().showMessage(m_session.lastFailureMessage());
        },
        Qt::SingleShotConnection);
    if (m_session.request(QString::fromLatin1(texts::kUnlockCommand)) == StreamOutcome::AlreadyRunning) {
        disconnect(shown);
        log(utf8(texts::kJobAlreadyRunningLog));
    }
}

bool TForm6::mayLeaveJob()
{
    if (!m_session.isBusy())
        return true;
    if (!platform().askYesNo(utf8(texts::kCloseDuringJob)))
        return false;
    Button8Click();
    return true;
}

void TForm6::stopBeforeEnd()
{
    if (!m_link.isOpen())
        return;
    constexpr int kWriteTimeoutMs = 2000;
    Button8Click();
    m_link.finishWriting(kWriteTimeoutMs);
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

bool TForm6::processLine(int index, const QString &line)
{
    soshin_naiyo->setCurrentRow(index);
    if (m_checking)
        return true; // the machine's own parser is the judge, and nothing moves
    const MachinePosition before = m_state.position;
    const ParsedLine parsed = parseMachineLine(line, before);
    if (parsed.error) {
        conversionError(parsed.error->text, line);
        return false;
    }
    if (line.startsWith(QLatin1Char('('))) {
        if (const auto colour = trackColourFor(line))
            m_penColour = *colour;
    }
    if (parsed.after.z < 0 && !drawTrackSegment(before, parsed.after))
        return false;
    m_state.moveTo(parsed.after);
    showState();
    return true;
}

} // namespace koruvan
