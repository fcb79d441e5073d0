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

template <typename Call>
auto MachineSession::inProtocol(Call call)
{
    ++m_inProtocol;
    const auto result = [&] {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return 0;
        } else {
            return call();
        }
    }();
    if (--m_inProtocol == 0 && m_readPending) {
        m_readPending = false;
        QMetaObject::invokeMethod(this, &MachineSession::onReadyRead, Qt::QueuedConnection);
    }
    return result;
}

MachineSession::MachineSession(MachineTransport &transport, QObject *parent)
    : QObject(parent), m_transport(transport), m_timer(new QTimer(this)), m_idleTimer(new QTimer(this))
{
    m_idleTimer->setInterval(kIdlePollMs);
    m_overrideTimer = new QTimer(this);
    m_overrideTimer->setInterval(kOverrideByteMs);
    connect(m_overrideTimer, &QTimer::timeout, this, &MachineSession::sendOverrideByte);
    connect(m_idleTimer, &QTimer::timeout, this, &MachineSession::idleTick);
    m_clock.start();
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        followTransport();
        inProtocol([this] { m_protocol.tick(now()); });
        flush();
    });
    // Read on the next turn of the event loop: a transport may announce bytes from inside a
    // read of its own (waiting for a line), and those bytes are that reader's.
    connect(&m_transport, &MachineTransport::readyRead, this, &MachineSession::onReadyRead, Qt::QueuedConnection);
    const auto gone = [this] {
        followTransport();
        flush();
    };
    connect(&m_transport, &MachineTransport::closed, this, gone);
    connect(&m_transport, &MachineTransport::deviceLost, this, gone);
}

void MachineSession::setSendList(const QStringList &lines)
{
    m_sendList = lines;
    emit sendListChanged();
}

void MachineSession::clearSendList()
{
    m_sendList.clear();
    emit sendListChanged();
}

void MachineSession::followTransport()
{
    m_protocol.setDeviceOpen(m_transport.isOpen(), m_transport.hasFailed(), now());
}

void MachineSession::feed(const QByteArray &bytes)
{
    inProtocol([&] { m_protocol.receive(bytes, now()); });
    flush();
}

void MachineSession::onReadyRead()
{
    if (!m_protocol.isBusy())
        return; // read between jobs by takeWaiting()
    if (m_inProtocol > 0) {
        // A line check showing a message runs the event loop inside the protocol: the
        // bytes are read once it is back.
        m_readPending = true;
        return;
    }
    followTransport();
    const QByteArray bytes = m_transport.readAll();
    if (!bytes.isEmpty())
        feed(bytes);
}

int MachineSession::takeWaiting()
{
    followTransport();
    if (!m_transport.isOpen())
        return 0;
    m_loggedInFlush = 0;
    feed(m_transport.readAll());
    return m_loggedInFlush;
}

void MachineSession::readAndLog(bool sayWhenNothing)
{
    if (takeWaiting() == 0 && sayWhenNothing)
        emit logged(QString::fromUtf8(texts::kNothingReceivedLog));
}

StreamOutcome MachineSession::connectMachine(int greetingWaitMs)
{
    followTransport();
    const StreamOutcome outcome = m_protocol.awaitGreeting(greetingWaitMs, now());
    if (outcome == StreamOutcome::AlreadyRunning)
        return outcome;
    flush();
    if (m_protocol.isBusy())
        feed(m_transport.readAll()); // the greeting may be here already
    return outcome;
}

StreamOutcome MachineSession::startJob()
{
    if (m_protocol.isBusy())
        return StreamOutcome::AlreadyRunning;
    takeWaiting();
    const StreamOutcome outcome = inProtocol([this] { return m_protocol.startJob(m_sendList, now()); });
    if (outcome != StreamOutcome::AlreadyRunning) {
        m_lastJobLines = m_sendList;
        emit jobStarted();
    }
    flush();
    return outcome;
}

StreamOutcome MachineSession::request(const QString &command)
{
    if (!m_protocol.isBusy())
        takeWaiting();
    const StreamOutcome outcome = inProtocol([&] { return m_protocol.request(command, now()); });
    flush();
    return outcome;
}

StreamOutcome MachineSession::requestWithoutReset(const QString &command)
{
    if (!m_protocol.isBusy())
        takeWaiting();
    const StreamOutcome outcome = inProtocol([&] { return m_protocol.requestWithoutReset(command, now()); });
    flush();
    return outcome;
}

void MachineSession::cancelJog()
{
    followTransport();
    m_protocol.cancelJog();
    flush();
}

void MachineSession::stop()
{
    if (m_sequence.active)
        endSequence(StreamOutcome::Stopped);
    clearSendList();
    followTransport();
    inProtocol([this] { m_protocol.stop(now()); });
    flush();
    takeWaiting(); // what waits now is logged and answers nothing
}

void MachineSession::pause()
{
    m_protocol.pause();
    flush();
    if (m_sequence.stage == Stage::Idle)
        m_idleClock.invalidate(); // a hold is the user's: the bound counts again on resume
}

void MachineSession::resume()
{
    inProtocol([this] { m_protocol.resume(now()); });
    flush();
    if (m_sequence.active && m_sequence.stage == Stage::Idle)
        m_idleClock.start();
}

void MachineSession::queueOverride(const QByteArray &bytes, char first, char last)
{
    // GRBL keeps one flag per override command until its main loop comes round, so repeats
    // written together count once: the bytes go one at a time. What was still queued for
    // the same override is replaced.
    QByteArray kept;
    for (const char byte : std::as_const(m_overrideBytes)) {
        if (byte < first || byte > last)
            kept += byte;
    }
    m_overrideBytes = kept + bytes;
    if (!m_overrideTimer->isActive()) {
        sendOverrideByte();
        if (!m_overrideBytes.isEmpty())
            m_overrideTimer->start();
    }
}

void MachineSession::sendOverrideByte()
{
    if (m_overrideBytes.isEmpty()) {
        m_overrideTimer->stop();
        return;
    }
    followTransport();
    m_protocol.sendRealtime(m_overrideBytes.left(1));
    m_overrideBytes.remove(0, 1);
    flush();
}

void MachineSession::setFeedOverride(int percent)
{
    queueOverride(feedOverrideBytes(percent), char(0x90), char(0x94));
    m_overrides.feed = clampOverride(percent);
    emit overridesChanged(m_overrides);
}

void MachineSession::setSpindleOverride(int percent)
{
    queueOverride(spindleOverrideBytes(percent), char(0x99), char(0x9D));
    m_overrides.spindle = clampOverride(percent);
    emit overridesChanged(m_overrides);
}

void MachineSession::setRapidOverride(int percent)
{
    const auto byte = rapidOverrideByte(percent);
    if (!byte)
        return;
    queueOverride(QByteArray(1, *byte), char(0x95), char(0x97));
    m_overrides.rapid = percent;
    emit overridesChanged(m_overrides);
}

void MachineSession::pollStatus()
{
    followTransport();
    m_protocol.pollStatus();
    flush();
}

void MachineSession::flush()
{
    const QByteArray output = m_protocol.takeOutput();
    if (!output.isEmpty() && !m_transport.send(output))
        followTransport(); // the device failed: the job ends
    using Kind = ProtocolEvent::Kind;
    for (const ProtocolEvent &event : m_protocol.takeEvents()) {
        switch (event.kind) {
        case Kind::Logged:
            ++m_loggedInFlush;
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
                m_overrides = *event.status.overrides;
                emit overridesChanged(m_overrides);
            }
            emit statusReported(event.status);
            break;
        case Kind::Setting:
            m_settings.apply(event.code, event.value);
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
            if (m_sequence.active && m_sequence.steps.checkMode && m_sequence.stage == Stage::Job && event.index >= 0 &&
                event.index < m_sendList.size())
                m_sequence.checkMessage = QString::fromUtf8(texts::kCheckRefused)
                                              .arg(event.index + 1)
                                              .arg(m_sendList.at(event.index))
                                              .arg(event.code)
                                              .arg(m_protocol.reasons().error(event.code));
            if (m_sequence.active && event.index == ProtocolEvent::kNoLine &&
                (m_sequence.stage == Stage::Idle || m_sequence.stage == Stage::Job)) {
                // An error answering none of the job's lines: read with the last "ok", it is
                // told once the job's end has been taken.
                m_sequence.lateFailure = QString::fromUtf8(texts::kErrorAfterJob)
                                             .arg(event.code)
                                             .arg(m_protocol.reasons().error(event.code));
                if (m_sequence.stage == Stage::Idle)
                    onIdleFailure(m_sequence.lateFailure);
            }
            break; // otherwise the log and the job's end say it
        case Kind::Alarm:
            emit alarmRaised(event.code);
            if (m_sequence.active && m_sequence.stage == Stage::Idle)
                onIdleFailure(QString::fromUtf8(texts::kAlarmAfterJob)
                                  .arg(event.code)
                                  .arg(m_protocol.reasons().alarm(event.code)));
            break; // otherwise the log and the job's end say it
        case Kind::Parameter:
            emit parameterReported(event.parameter);
            break;
        case Kind::JobEnded:
        case Kind::RequestEnded:
            if (event.outcome == StreamOutcome::MachineError || event.outcome == StreamOutcome::MachineSilent) {
                m_failureMessage = event.text;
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
    if (const auto due = m_protocol.nextDeadline())
        m_timer->start(static_cast<int>(std::clamp<qint64>(*due - now(), 0, 1000)));
    else
        m_timer->stop();
}

void MachineSession::noteBusy()
{
    const bool busy = isBusy();
    if (busy != m_wasBusy) {
        m_wasBusy = busy;
        emit busyChanged(busy);
    }
}

StreamOutcome MachineSession::runSequence(const SequenceSteps &steps)
{
    if (m_sequence.active || m_protocol.isBusy())
        return StreamOutcome::AlreadyRunning;
    m_sequence = Sequence{};
    m_sequence.active = true;
    m_sequence.steps = steps;
    m_sequenceMode = m_protocol.mode();
    if (steps.checkMode)
        m_protocol.setMode(StreamMode::Acknowledged); // the machine's answer names the line
    noteBusy();
    if (steps.greet)
        startStage(Stage::Greeting);
    else
        sequenceStep(Stage::Greeting);
    return StreamOutcome::Finished;
}

void MachineSession::startStage(Stage stage)
{
    m_sequence.stage = stage;
    const auto requestOrEnd = [this](const char *command) {
        m_stageConnection = connect(this, &MachineSession::requestEnded, this, &MachineSession::onSequenceRequestEnded,
                                    Qt::SingleShotConnection);
        if (request(QString::fromLatin1(command)) == StreamOutcome::AlreadyRunning)
            endSequence(StreamOutcome::AlreadyRunning);
    };
    switch (stage) {
    case Stage::Greeting:
        m_stageConnection = connect(
            this, &MachineSession::connected, this, [this] { sequenceStep(Stage::Greeting); },
            Qt::SingleShotConnection);
        if (connectMachine(m_sequence.steps.greetingWaitMs) == StreamOutcome::AlreadyRunning)
            endSequence(StreamOutcome::AlreadyRunning);
        break;
    case Stage::Settings:
        requestOrEnd(texts::kSettingsRequest);
        break;
    case Stage::Unlock:
        requestOrEnd(texts::kUnlockCommand);
        break;
    case Stage::CheckOn:
    case Stage::CheckOff:
        requestOrEnd(texts::kCheckModeCommand);
        break;
    case Stage::Job:
        m_stageConnection = connect(this, &MachineSession::jobEnded, this, &MachineSession::onSequenceJobEnded,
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
    if (!m_sequence.active)
        return;
    const SequenceSteps &steps = m_sequence.steps;
    const bool open = m_transport.isOpen();
    switch (from) {
    case Stage::Greeting:
        if (steps.afterGreeting && !steps.afterGreeting())
            return endSequence(StreamOutcome::Stopped);
        if (steps.requireDevice && !m_transport.isOpen())
            return endSequence(StreamOutcome::DeviceLost);
        if (steps.readSettings)
            return startStage(Stage::Settings);
        [[fallthrough]];
    case Stage::Settings:
        if (steps.unlock)
            return startStage(Stage::Unlock);
        [[fallthrough]];
    case Stage::Unlock:
        if (steps.requireDevice && !m_transport.isOpen())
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
        if (steps.checkMode && m_sequence.checkOutcome != StreamOutcome::MachineError)
            return startStage(Stage::CheckOff);
        [[fallthrough]];
    case Stage::CheckOff:
        if ((steps.waitForIdle || steps.checkMode) && open && m_protocol.mode() == StreamMode::Acknowledged)
            return startStage(Stage::Idle);
        [[fallthrough]];
    case Stage::Idle:
        return endSequence(m_sequence.checkOutcome, m_sequence.checkMessage);
    }
}

void MachineSession::onSequenceRequestEnded(StreamOutcome outcome)
{
    if (!m_sequence.active)
        return;
    if (outcome != StreamOutcome::Finished)
        return endSequence(outcome, m_failureMessage);
    sequenceStep(m_sequence.stage);
}

void MachineSession::onSequenceJobEnded(StreamOutcome outcome)
{
    if (!m_sequence.active)
        return;
    if (outcome == StreamOutcome::Finished) {
        m_sequence.checkMessage.clear();
        return sequenceStep(Stage::Job);
    }
    const bool refused = outcome == StreamOutcome::MachineError || outcome == StreamOutcome::Refused;
    if (!m_sequence.steps.checkMode || !refused)
        return endSequence(outcome, m_failureMessage);
    // A refused line: the reset that ended the job has left check mode too (no alarm, as
    // nothing moved); the machine is waited for until it is idle again.
    m_sequence.checkOutcome = outcome;
    if (m_sequence.checkMessage.isEmpty())
        m_sequence.checkMessage = m_failureMessage;
    m_failureMessage = m_sequence.checkMessage;
    sequenceStep(Stage::Job);
}

void MachineSession::startIdleWait()
{
    // The machine is still running what its planner holds: as long as the motion model says
    // that takes, at the feed override in force, and a margin.
    const ToolpathSummary summary = summarizeToolpath(m_lastJobLines, m_settings, m_overrides.feed);
    double left = 0.0;
    if (!summary.answeredAt.empty())
        left = std::max(0.0, summary.seconds - summary.answeredAt.back());
    m_idleLimitMs = static_cast<qint64>(left * 1250.0) + m_idleMarginMs;
    m_idleReported = false;
    m_idleClock.start();
    if (!m_sequence.lateFailure.isEmpty())
        return onIdleFailure(m_sequence.lateFailure);
    connect(this, &MachineSession::statusReported, this, &MachineSession::onIdleStatus, Qt::UniqueConnection);
    m_idleTimer->start();
    pollStatus();
}

void MachineSession::idleTick()
{
    if (!m_sequence.active || m_sequence.stage != Stage::Idle) {
        m_idleTimer->stop();
        return;
    }
    takeWaiting();
    if (!m_sequence.active)
        return; // an alarm among what was waiting ended it
    if (!m_transport.isOpen())
        return endSequence(m_transport.hasFailed() ? StreamOutcome::DeviceLost : StreamOutcome::Stopped);
    const qint64 waited = m_idleClock.isValid() ? m_idleClock.elapsed() : 0;
    if (!m_idleReported && waited >= kStatusSilenceMs && !isPaused())
        return sequenceStep(Stage::Idle); // no status reports: nothing to wait for
    if (m_idleClock.isValid() && waited >= m_idleLimitMs) {
        const QString message =
            QString::fromUtf8(texts::kIdleTimeout).arg(m_lastStatusState).arg((m_idleLimitMs + 999) / 1000);
        m_failureMessage = message;
        endSequence(StreamOutcome::IdleTimeout, message);
        clearSendList();
        inProtocol([this] { m_protocol.stop(now()); });
        flush();
        return;
    }
    pollStatus();
}

void MachineSession::onIdleStatus(const MachineStatus &status)
{
    m_lastStatusState = status.state;
    if (!m_sequence.active || m_sequence.stage != Stage::Idle)
        return;
    m_idleReported = true;
    if (status.state.startsWith(QLatin1String("Idle")))
        sequenceStep(Stage::Idle);
}

void MachineSession::onIdleFailure(const QString &message)
{
    m_failureMessage = message;
    clearSendList();
    endSequence(StreamOutcome::MachineError, message);
}

void MachineSession::endSequence(StreamOutcome outcome, const QString &message)
{
    if (!m_sequence.active)
        return;
    m_idleTimer->stop();
    disconnect(m_stageConnection);
    m_sequence = Sequence{};
    m_protocol.setMode(m_sequenceMode);
    emit sequenceEnded(outcome, message);
    noteBusy();
}

} // namespace koruvan
