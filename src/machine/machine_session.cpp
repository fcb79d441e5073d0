/*
 * Connects the streaming protocol to the transport and to the event loop. Calls, timers and
 * arriving bytes are passed into the protocol, and flush() then writes its output, turns its
 * events into signals and sets the timer for its next deadline. On top of this runs an optional
 * sequence of stages, from greeting to the wait for idle, which moves on through the session's own
 * signals. Signals are emitted synchronously, so a handler may call back into the session; state
 * is therefore mostly updated before the signal that tells of it.
 */
#include "machine/machine_session.h"

#include "machine/machine_texts.h"
#include "machine/job_steering.h"
#include "machine/machine_transport.h"
#include "nc/toolpath_summary.h"

#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace koruvan {

namespace {
constexpr int kIdlePollMs = 250;
// Between two override bytes: the firmware's main loop comes round far more often.
constexpr int kOverrideByteMs = 20;
// A machine that has not answered a status request by then does not answer them at all.
constexpr int kStatusSilenceMs = 2000;
} // namespace

// Counts how deeply calls into the protocol are nested, because such a call can run the event
// loop. While the count is above zero, onReadyRead only notes that bytes wait. When the outermost
// call returns, the read is queued rather than made directly, so the caller can flush first.
template <typename Call>
auto MachineSession::inProtocol(Call call)
{
    ++inProtocol_;
    const auto result = [&] {
        // A void call yields a dummy 0, so that one `result` variable serves both kinds of call.
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return 0;
        } else {
            return call();
        }
    }();
    if (--inProtocol_ == 0 && readPending_) {
        readPending_ = false;
        QMetaObject::invokeMethod(this, &MachineSession::onReadyRead, Qt::QueuedConnection);
    }
    return result;
}

MachineSession::MachineSession(MachineTransport &transport, QObject *parent)
    : QObject(parent), transport_(transport), timer_(new QTimer(this)), idleTimer_(new QTimer(this))
{
    idleTimer_->setInterval(kIdlePollMs);
    overrideTimer_ = new QTimer(this);
    overrideTimer_->setInterval(kOverrideByteMs);
    connect(overrideTimer_, &QTimer::timeout, this, &MachineSession::sendOverrideByte);
    connect(idleTimer_, &QTimer::timeout, this, &MachineSession::idleTick);
    clock_.start();
    timer_->setSingleShot(true);
    // Coarse timers may be off by some percent of their interval, which would shift the protocol's
    // deadlines.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] {
        followTransport();
        inProtocol([this] { protocol_.tick(now()); });
        flush();
    });
    // Read on the next turn of the event loop: a transport may announce bytes from inside a
    // read of its own (waiting for a line), and those bytes are that reader's.
    connect(&transport_, &MachineTransport::readyRead, this, &MachineSession::onReadyRead, Qt::QueuedConnection);
    // Closing and losing the device take the same path: the protocol learns the transport's state,
    // and flush() delivers the events that result from it.
    const auto gone = [this] {
        followTransport();
        flush();
    };
    connect(&transport_, &MachineTransport::closed, this, gone);
    connect(&transport_, &MachineTransport::deviceLost, this, gone);
}

void MachineSession::setSendList(const QStringList &lines)
{
    sendList_ = lines;
    emit sendListChanged();
}

void MachineSession::clearSendList()
{
    sendList_.clear();
    emit sendListChanged();
}

void MachineSession::followTransport() { protocol_.setDeviceOpen(transport_.isOpen(), transport_.hasFailed(), now()); }

void MachineSession::feed(const QByteArray &bytes)
{
    inProtocol([&] { protocol_.receive(bytes, now()); });
    flush();
}

// Reads only while the protocol is busy and not in the middle of a call. Bytes arriving at other
// times stay in the transport, so that the next takeWaiting() can log them before new work begins.
void MachineSession::onReadyRead()
{
    if (!protocol_.isBusy())
        return; // read between jobs by takeWaiting()
    if (inProtocol_ > 0) {
        // A line check showing a message runs the event loop inside the protocol: the
        // bytes are read once it is back.
        readPending_ = true;
        return;
    }
    followTransport();
    const QByteArray bytes = transport_.readAll();
    if (!bytes.isEmpty())
        feed(bytes);
}

// Hands over what the transport holds and returns how many log lines that produced. The counter is
// set to zero here and raised in flush(), so the feed() between the two must stay synchronous.
int MachineSession::takeWaiting()
{
    followTransport();
    if (!transport_.isOpen())
        return 0;
    loggedInFlush_ = 0;
    feed(transport_.readAll());
    return loggedInFlush_;
}

void MachineSession::readAndLog(bool sayWhenNothing)
{
    if (takeWaiting() == 0 && sayWhenNothing)
        emit logged(QString::fromUtf8(machine_texts::kNothingReceivedLog));
}

StreamOutcome MachineSession::connectMachine(int greetingWaitMs)
{
    followTransport();
    const StreamOutcome outcome = protocol_.awaitGreeting(greetingWaitMs, now());
    if (outcome == StreamOutcome::AlreadyRunning)
        return outcome;
    flush();
    // The flush may already have ended the wait through a signal handler, so the protocol is asked
    // again before the read.
    if (protocol_.isBusy())
        feed(transport_.readAll()); // the greeting may be here already
    return outcome;
}

// Returns once the first output is written; the end comes later as jobEnded. Waiting bytes are
// taken first, so that old answers are not counted for the new job's lines.
StreamOutcome MachineSession::startJob()
{
    if (protocol_.isBusy())
        return StreamOutcome::AlreadyRunning;
    takeWaiting();
    const StreamOutcome outcome = inProtocol([this] { return protocol_.startJob(sendList_, now()); });
    if (outcome != StreamOutcome::AlreadyRunning) {
        // A copy is kept because the send list may be cleared or replaced later, while
        // startIdleWait() still needs the lines that ran. jobStarted goes out ahead of flush(), so
        // it precedes the first lineStarted.
        lastJobLines_ = sendList_;
        emit jobStarted();
    }
    flush();
    return outcome;
}

StreamOutcome MachineSession::request(const QString &command)
{
    // While something runs, waiting bytes belong to it and are left to onReadyRead.
    if (!protocol_.isBusy())
        takeWaiting();
    const StreamOutcome outcome = inProtocol([&] { return protocol_.request(command, now()); });
    flush();
    return outcome;
}

StreamOutcome MachineSession::requestWithoutReset(const QString &command)
{
    if (!protocol_.isBusy())
        takeWaiting();
    const StreamOutcome outcome = inProtocol([&] { return protocol_.requestWithoutReset(command, now()); });
    flush();
    return outcome;
}

void MachineSession::cancelJog()
{
    followTransport();
    protocol_.cancelJog();
    flush();
}

// The sequence is ended first: that disconnects its stage, so the job's end delivered by the flush
// below cannot start a further stage.
void MachineSession::stop()
{
    if (sequence_.active)
        endSequence(StreamOutcome::Stopped);
    clearSendList();
    followTransport();
    inProtocol([this] { protocol_.stop(now()); });
    flush();
    takeWaiting(); // what waits now is logged and answers nothing
}

void MachineSession::pause()
{
    protocol_.pause();
    flush();
    if (sequence_.stage == Stage::Idle)
        idleClock_.invalidate(); // a hold is the user's: the bound counts again on resume
}

void MachineSession::resume()
{
    inProtocol([this] { protocol_.resume(now()); });
    flush();
    // The clock starts again from zero, so the whole limit is available after a hold, not just
    // what was left of it.
    if (sequence_.active && sequence_.stage == Stage::Idle)
        idleClock_.start();
}

// `first` and `last` bound the byte range of one override, which is how its queued bytes are
// recognised. If feed 87 is half sent when 120 is asked for, the remaining feed bytes go and the
// new reset and two steps up take their place. This works at any point because a feed or spindle
// string begins with its reset; spindle and rapid bytes stay queued.
void MachineSession::queueOverride(const QByteArray &bytes, char first, char last)
{
    // GRBL keeps one flag per override command until its main loop comes round, so repeats
    // written together count once: the bytes go one at a time. What was still queued for
    // the same override is replaced.
    QByteArray kept;
    for (const char byte : std::as_const(overrideBytes_)) {
        if (byte < first || byte > last)
            kept += byte;
    }
    overrideBytes_ = kept + bytes;
    if (!overrideTimer_->isActive()) {
        sendOverrideByte();
        if (!overrideBytes_.isEmpty())
            overrideTimer_->start();
    }
}

void MachineSession::sendOverrideByte()
{
    // The timer stops one tick after the last byte, not with it, so an override queued in between
    // still keeps its distance from that byte.
    if (overrideBytes_.isEmpty()) {
        overrideTimer_->stop();
        return;
    }
    followTransport();
    protocol_.sendRealtime(overrideBytes_.left(1));
    // Taken out before flush(), whose signals may lead to a handler that queues another override.
    overrideBytes_.remove(0, 1);
    flush();
}

void MachineSession::setFeedOverride(int percent)
{
    queueOverride(feedOverrideBytes(percent), char(0x90), char(0x94));
    // The value is shown at once as the expected one; a status report that carries overrides
    // replaces it in flush().
    overrides_.feed = clampOverride(percent);
    emit overridesChanged(overrides_);
}

void MachineSession::setSpindleOverride(int percent)
{
    queueOverride(spindleOverrideBytes(percent), char(0x99), char(0x9D));
    overrides_.spindle = clampOverride(percent);
    emit overridesChanged(overrides_);
}

void MachineSession::setRapidOverride(int percent)
{
    const auto byte = rapidOverrideByte(percent);
    if (!byte)
        return;
    // Rapid has one byte for each of its three values, so nothing needs to be stepped, and
    // percentages without a byte are ignored without a signal.
    queueOverride(QByteArray(1, *byte), char(0x95), char(0x97));
    overrides_.rapid = percent;
    emit overridesChanged(overrides_);
}

void MachineSession::pollStatus()
{
    followTransport();
    protocol_.pollStatus();
    flush();
}

// Every path that drives the protocol ends here. Output is written before events are taken, so
// that a failed write can still add its events to this round. The deadline is looked up last,
// since handlers may have started or ended work meanwhile.
void MachineSession::flush()
{
    const QByteArray output = protocol_.takeOutput();
    if (!output.isEmpty() && !transport_.send(output))
        followTransport(); // the device failed: the job ends
    using Kind = ProtocolEvent::Kind;
    for (const ProtocolEvent &event : protocol_.takeEvents()) {
        switch (event.kind) {
        case Kind::Logged:
            ++loggedInFlush_;
            emit logged(event.text);
            break;
        case Kind::LineStarted:
            emit lineStarted(event.index);
            break;
        case Kind::LineDone:
            emit lineDone(event.index);
            break;
        case Kind::StatusReport:
            if (event.status.overrides) {
                overrides_ = *event.status.overrides;
                emit overridesChanged(overrides_);
            }
            emit statusReported(event.status);
            break;
        case Kind::Setting:
            // Collected for the motion model, which startIdleWait() uses to estimate the time
            // left.
            settings_.apply(event.code, event.value);
            emit machineSetting(event.code, event.value);
            break;
        case Kind::Greeting:
            emit greeted(event.text);
            break;
        case Kind::Connected:
            emit connected();
            break;
        case Kind::HomingUnavailable:
            emit homingUnavailable();
            break;
        case Kind::PausedChanged:
            emit pausedChanged(event.paused);
            break;
        case Kind::ErrorAnswer:
            if (event.index != ProtocolEvent::kNoLine)
                emit errorAnswered(event.index, event.code);
            if (sequence_.active && sequence_.steps.checkMode && sequence_.stage == Stage::Job && event.index >= 0 &&
                event.index < sendList_.size())
                sequence_.checkMessage = QString::fromUtf8(machine_texts::kCheckRefused)
                                             .arg(event.index + 1)
                                             .arg(sendList_.at(event.index))
                                             .arg(event.code)
                                             .arg(protocol_.reasons().error(event.code));
            if (sequence_.active && event.index == ProtocolEvent::kNoLine &&
                (sequence_.stage == Stage::Idle || sequence_.stage == Stage::Job)) {
                // An error answering none of the job's lines: read with the last "ok", it is
                // told once the job's end has been taken.
                sequence_.lateFailure = QString::fromUtf8(machine_texts::kErrorAfterJob)
                                            .arg(event.code)
                                            .arg(protocol_.reasons().error(event.code));
                // In the idle stage the job's end is already past, so the failure takes effect
                // here. During the job stage it is only stored, and startIdleWait() picks it up.
                if (sequence_.stage == Stage::Idle)
                    onIdleFailure(sequence_.lateFailure);
            }
            break; // otherwise the log and the job's end say it
        case Kind::Alarm:
            emit alarmRaised(event.code);
            if (sequence_.active && sequence_.stage == Stage::Idle)
                onIdleFailure(QString::fromUtf8(machine_texts::kAlarmAfterJob)
                                  .arg(event.code)
                                  .arg(protocol_.reasons().alarm(event.code)));
            break; // otherwise the log and the job's end say it
        case Kind::Parameter:
            emit parameterReported(event.parameter);
            break;
        case Kind::JobEnded:
        case Kind::RequestEnded:
            if (event.outcome == StreamOutcome::MachineError || event.outcome == StreamOutcome::MachineSilent) {
                // Stored before the end signals below, because the sequence's handlers read it
                // from there.
                failureMessage_ = event.text;
                clearSendList();
            }
            if (event.kind == Kind::JobEnded)
                emit jobEnded(event.outcome);
            else
                emit requestEnded(event.outcome);
            break;
        }
    }
    noteBusy();
    // A deadline already past fires at once. One further off than a second is reached in steps:
    // for 3500 ms the timer wakes after 1000, the tick finds what is due, and flush() sets it
    // again.
    if (const auto due = protocol_.nextDeadline())
        timer_->start(static_cast<int>(std::clamp<qint64>(*due - now(), 0, 1000)));
    else
        timer_->stop();
}

void MachineSession::noteBusy()
{
    const bool busy = isBusy();
    if (busy != wasBusy_) {
        wasBusy_ = busy;
        emit busyChanged(busy);
    }
}

// Finished as the return value means only that the sequence was accepted; its result comes with
// sequenceEnded, possibly before this call returns. The streaming mode is remembered here and put
// back by endSequence().
StreamOutcome MachineSession::runSequence(const SequenceSteps &steps)
{
    if (sequence_.active || protocol_.isBusy())
        return StreamOutcome::AlreadyRunning;
    sequence_ = Sequence{};
    sequence_.active = true;
    sequence_.steps = steps;
    sequenceMode_ = protocol_.mode();
    if (steps.checkMode)
        protocol_.setMode(StreamMode::Acknowledged); // the machine's answer names the line
    noteBusy();
    if (steps.greet)
        startStage(Stage::Greeting);
    else
        sequenceStep(Stage::Greeting);
    return StreamOutcome::Finished;
}

// The stage is recorded and its signal connected before the work is started, because the work can
// end inside the very call that starts it. The connections are single-shot, and endSequence()
// drops one that has not fired yet.
void MachineSession::startStage(Stage stage)
{
    sequence_.stage = stage;
    const auto requestOrEnd = [this](const char *command) {
        stageConnection_ = connect(this, &MachineSession::requestEnded, this, &MachineSession::onSequenceRequestEnded,
                                   Qt::SingleShotConnection);
        if (request(QString::fromLatin1(command)) == StreamOutcome::AlreadyRunning)
            endSequence(StreamOutcome::AlreadyRunning);
    };
    switch (stage) {
    case Stage::Greeting:
        stageConnection_ = connect(
            this, &MachineSession::connected, this, [this] { sequenceStep(Stage::Greeting); },
            Qt::SingleShotConnection);
        if (connectMachine(sequence_.steps.greetingWaitMs) == StreamOutcome::AlreadyRunning)
            endSequence(StreamOutcome::AlreadyRunning);
        break;
    case Stage::Settings:
        requestOrEnd(machine_texts::kSettingsRequest);
        break;
    case Stage::Unlock:
        requestOrEnd(machine_texts::kUnlockCommand);
        break;
    // The same command switches check mode on and off, so CheckOff may run only while check mode
    // is still on.
    case Stage::CheckOn:
    case Stage::CheckOff:
        requestOrEnd(machine_texts::kCheckModeCommand);
        break;
    case Stage::Job:
        stageConnection_ = connect(this, &MachineSession::jobEnded, this, &MachineSession::onSequenceJobEnded,
                                   Qt::SingleShotConnection);
        if (startJob() == StreamOutcome::AlreadyRunning)
            endSequence(StreamOutcome::AlreadyRunning);
        break;
    case Stage::Idle:
        startIdleWait();
        break;
    }
}

// Moves on to the first step after `from` that was asked for.
void MachineSession::sequenceStep(Stage from)
{
    if (!sequence_.active)
        return;
    const SequenceSteps &steps = sequence_.steps;
    const bool open = transport_.isOpen();
    switch (from) {
    case Stage::Greeting:
        if (steps.afterGreeting && !steps.afterGreeting())
            return endSequence(StreamOutcome::Stopped);
        // The transport is asked again instead of using `open`, since afterGreeting has run since
        // that was read.
        if (steps.requireDevice && !transport_.isOpen())
            return endSequence(StreamOutcome::DeviceLost);
        if (steps.readSettings)
            return startStage(Stage::Settings);
        [[fallthrough]];
    case Stage::Settings:
        if (steps.unlock)
            return startStage(Stage::Unlock);
        [[fallthrough]];
    case Stage::Unlock:
        if (steps.requireDevice && !transport_.isOpen())
            return endSequence(StreamOutcome::DeviceLost);
        if (steps.checkMode && steps.job)
            return startStage(Stage::CheckOn);
        [[fallthrough]];
    case Stage::CheckOn:
        if (steps.job)
            return startStage(Stage::Job);
        return endSequence(StreamOutcome::Finished);
    case Stage::Job:
        // A refusal by the machine reset it, which left check mode too; anything else did not.
        if (steps.checkMode && sequence_.checkOutcome != StreamOutcome::MachineError)
            return startStage(Stage::CheckOff);
        [[fallthrough]];
    case Stage::CheckOff:
        // The idle wait needs an open device and the acknowledged mode; otherwise the sequence
        // ends with the job.
        if ((steps.waitForIdle || steps.checkMode) && open && protocol_.mode() == StreamMode::Acknowledged)
            return startStage(Stage::Idle);
        [[fallthrough]];
    case Stage::Idle:
        return endSequence(sequence_.checkOutcome, sequence_.checkMessage);
    }
}

void MachineSession::onSequenceRequestEnded(StreamOutcome outcome)
{
    if (!sequence_.active)
        return;
    if (outcome != StreamOutcome::Finished)
        return endSequence(outcome, failureMessage_);
    sequenceStep(sequence_.stage);
}

void MachineSession::onSequenceJobEnded(StreamOutcome outcome)
{
    if (!sequence_.active)
        return;
    if (outcome == StreamOutcome::Finished) {
        // A job that finished has no refusal to report, so a message noted from an error answer on
        // the way is dropped.
        sequence_.checkMessage.clear();
        return sequenceStep(Stage::Job);
    }
    const bool refused = outcome == StreamOutcome::MachineError || outcome == StreamOutcome::Refused;
    if (!sequence_.steps.checkMode || !refused)
        return endSequence(outcome, failureMessage_);
    // A refused line: the reset that ended the job has left check mode too (no alarm, as
    // nothing moved); the machine is waited for until it is idle again.
    sequence_.checkOutcome = outcome;
    // The message naming the refused line is preferred; the protocol's own text stands in when no
    // error answer gave a line. Both end up in failureMessage_.
    if (sequence_.checkMessage.isEmpty())
        sequence_.checkMessage = failureMessage_;
    failureMessage_ = sequence_.checkMessage;
    sequenceStep(Stage::Job);
}

void MachineSession::startIdleWait()
{
    // The machine is still running what its planner holds: as long as the motion model says
    // that takes, at the feed override in force, and a margin.
    const ToolpathSummary summary = summarizeToolpath(lastJobLines_, settings_, overrides_.feed);
    double left = 0.0;
    // What is left is the time from the last line's answer to the end of the motion. With 40 s in
    // all and the last answer at 32 s, 8 s remain; the factor 1250 turns them into milliseconds
    // with a quarter added, 10000, and the fixed margin comes on top.
    if (!summary.answeredAt.empty())
        left = std::max(0.0, summary.seconds - summary.answeredAt.back());
    idleLimitMs_ = static_cast<qint64>(left * 1250.0) + idleMarginMs_;
    idleReported_ = false;
    idleClock_.start();
    if (!sequence_.lateFailure.isEmpty())
        return onIdleFailure(sequence_.lateFailure);
    // This connection is not taken down when the wait ends, so the unique type keeps later waits
    // from adding another; onIdleStatus checks the stage itself.
    connect(this, &MachineSession::statusReported, this, &MachineSession::onIdleStatus, Qt::UniqueConnection);
    idleTimer_->start();
    pollStatus();
}

// Runs at each poll interval. The protocol is idle in this stage and onReadyRead leaves the bytes
// alone, so the answer to the previous poll is read here before the next one is sent.
void MachineSession::idleTick()
{
    if (!sequence_.active || sequence_.stage != Stage::Idle) {
        idleTimer_->stop();
        return;
    }
    takeWaiting();
    if (!sequence_.active)
        return; // an alarm among what was waiting ended it
    if (!transport_.isOpen())
        return endSequence(transport_.hasFailed() ? StreamOutcome::DeviceLost : StreamOutcome::Stopped);
    // An invalid clock means the job is held, and no waiting time counts then.
    const qint64 waited = idleClock_.isValid() ? idleClock_.elapsed() : 0;
    if (!idleReported_ && waited >= kStatusSilenceMs && !isPaused())
        return sequenceStep(Stage::Idle); // no status reports: nothing to wait for
    // The limit is told in whole seconds, rounded up: 10200 ms reads as 11. The sequence ends
    // before the protocol is stopped, so events from that stop find no active sequence.
    if (idleClock_.isValid() && waited >= idleLimitMs_) {
        const QString message =
            QString::fromUtf8(machine_texts::kIdleTimeout).arg(lastStatusState_).arg((idleLimitMs_ + 999) / 1000);
        failureMessage_ = message;
        endSequence(StreamOutcome::IdleTimeout, message);
        clearSendList();
        inProtocol([this] { protocol_.stop(now()); });
        flush();
        return;
    }
    pollStatus();
}

void MachineSession::onIdleStatus(const MachineStatus &status)
{
    // Kept for each report, as the timeout message names the last state seen.
    lastStatusState_ = status.state;
    if (!sequence_.active || sequence_.stage != Stage::Idle)
        return;
    idleReported_ = true;
    if (status.isIdle())
        sequenceStep(Stage::Idle);
}

void MachineSession::onIdleFailure(const QString &message)
{
    failureMessage_ = message;
    clearSendList();
    endSequence(StreamOutcome::MachineError, message);
}

// The one way out of a sequence, and a second call does nothing. Stage and mode are put back
// before the signal, so that a handler can start the next sequence at once; runSequence() would
// otherwise refuse, or remember the temporary mode as the one to restore.
void MachineSession::endSequence(StreamOutcome outcome, const QString &message)
{
    if (!sequence_.active)
        return;
    idleTimer_->stop();
    disconnect(stageConnection_);
    sequence_ = Sequence{};
    protocol_.setMode(sequenceMode_);
    emit sequenceEnded(outcome, message);
    noteBusy();
}

} // namespace koruvan
