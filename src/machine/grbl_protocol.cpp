#include "machine/grbl_protocol.h"

#include "machine/machine_texts.h"
#include "nc/motion_model.h"

#include <algorithm>

namespace koruvan {

namespace {

constexpr int kHomingDisabled = 5;
constexpr int kLocked = 9;
// The start of the line a machine sends when it restarts.
constexpr char kGreeting[] = "Grbl ";

bool isHomingLine(const QString &line)
{
    return line.trimmed().compare(QLatin1String(texts::kHomingCommand), Qt::CaseInsensitive) == 0;
}

int answerCode(const QByteArray &answer) { return answer.mid(6).toInt(); }

} // namespace

void GrblProtocol::log(const QString &text)
{
    ProtocolEvent entry{ProtocolEvent::Kind::Logged};
    entry.text = text;
    m_events.push_back(std::move(entry));
}

void GrblProtocol::setDeviceOpen(bool open, bool failed, qint64 now)
{
    if (open == m_open)
        return;
    m_open = open;
    m_statusUnanswered = 0;
    m_inFlight.clear();
    m_inFlightBytes = 0;
    m_received.clear();
    m_discardingAnswer = false;
    m_held.clear();
    m_greetingDueAt.reset();
    m_resetSent = false;
    m_pendingRequest.reset();
    m_lastHeard = now;
    if (open)
        return;
    if (m_connectDueAt)
        endConnecting();
    const StreamOutcome outcome = failed ? StreamOutcome::DeviceLost : StreamOutcome::Stopped;
    if (m_job.active)
        endJob(outcome);
    if (m_requestActive)
        endRequest(outcome);
}

StreamOutcome GrblProtocol::awaitGreeting(int waitMs, qint64 now)
{
    if (isBusy())
        return StreamOutcome::AlreadyRunning;
    if (!m_open) {
        event(ProtocolEvent::Kind::Connected);
        return StreamOutcome::Finished;
    }
    m_connectDueAt = now + std::max(0, waitMs);
    return StreamOutcome::Finished;
}

void GrblProtocol::endConnecting()
{
    m_connectDueAt.reset();
    m_resetSent = false;
    event(ProtocolEvent::Kind::Connected);
}

StreamOutcome GrblProtocol::startJob(const QStringList &lines, qint64 now)
{
    if (isBusy())
        return StreamOutcome::AlreadyRunning;
    m_job = Job{};
    m_job.active = true;
    m_job.lines = lines;
    m_fixedAnswers = 0;
    m_held.clear();
    if (!m_open) {
        runDry();
        return StreamOutcome::Finished;
    }
    // What the machine says after a reset answers nothing of this job: the "ALARM:3" of a
    // reset in motion, the answers to lines of the stopped job. Its greeting comes after
    // them; a machine that does not greet only delays the first line.
    if (m_mode == StreamMode::Acknowledged && m_inFlight.empty() && m_resetSent)
        m_greetingDueAt = now + kGreetingWaitMs;
    pump(now);
    return StreamOutcome::Finished;
}

StreamOutcome GrblProtocol::requestWithoutReset(const QString &command, qint64 now)
{
    const StreamOutcome outcome = request(command, now);
    if (outcome != StreamOutcome::AlreadyRunning && m_requestActive)
        m_requestResets = false;
    return outcome;
}

void GrblProtocol::cancelJog()
{
    if (m_open)
        m_output += texts::kJogCancel;
}

StreamOutcome GrblProtocol::request(const QString &command, qint64 now)
{
    if (m_requestActive || m_connectDueAt || (m_job.active && m_mode == StreamMode::FixedWait))
        return StreamOutcome::AlreadyRunning;
    m_requestActive = true;
    m_requestResets = true;
    if (!m_open) {
        endRequest(StreamOutcome::Finished);
        return StreamOutcome::Finished;
    }
    if (m_inFlight.empty() && m_resetSent && !m_greetingDueAt)
        m_greetingDueAt = now + kGreetingWaitMs;
    m_pendingRequest = command;
    pump(now);
    return StreamOutcome::Finished;
}

void GrblProtocol::runDry()
{
    // Nothing can answer: the lines only go through the check, so the readouts still move.
    log(QString::fromUtf8(texts::kNothingSentLog));
    for (int index = 0; index < m_job.lines.size(); ++index) {
        m_events.push_back({ProtocolEvent::Kind::LineStarted, index});
        if (m_check && !m_check(index, m_job.lines.at(index))) {
            endJob(StreamOutcome::Refused);
            return;
        }
        m_events.push_back({ProtocolEvent::Kind::LineDone, index});
    }
    endJob(StreamOutcome::Finished);
}

void GrblProtocol::pump(qint64 now)
{
    if (!m_open || waitingForGreeting())
        return;
    if (m_pendingRequest) {
        // Sent during a job, the command waits for room in the machine's buffer like a line.
        const qsizetype bytes = m_pendingRequest->toUtf8().size() + 1;
        if (m_inFlight.empty() || m_inFlightBytes + bytes <= kReceiveBufferBytes) {
            const QString command = *m_pendingRequest;
            m_pendingRequest.reset();
            sendTracked(-1, command, now);
        }
    }
    if (!m_job.active)
        return;
    if (m_mode == StreamMode::Acknowledged)
        pumpAcknowledged(now);
    else
        pumpFixed(now);
}

void GrblProtocol::pumpAcknowledged(qint64 now)
{
    while (!m_paused && m_job.next < m_job.lines.size() && !m_pendingRequest) {
        const int index = m_job.next;
        const QString line = m_job.lines.at(index);
        const qsizetype bytes = line.toUtf8().size() + 1;
        // A line longer than the buffer still goes when nothing else is outstanding.
        if (!m_inFlight.empty() && m_inFlightBytes + bytes > kReceiveBufferBytes)
            return;
        m_events.push_back({ProtocolEvent::Kind::LineStarted, index});
        if (m_check && !m_check(index, line)) {
            endJob(StreamOutcome::Refused);
            return;
        }
        sendTracked(index, line, now);
        ++m_job.next;
    }
    if (m_job.next >= m_job.lines.size() && m_inFlight.empty() && !m_pendingRequest)
        endJob(StreamOutcome::Finished);
}

void GrblProtocol::pumpFixed(qint64 now)
{
    if (m_job.lineDueAt)
        return; // the wait of the line sent last runs
    if (m_job.next >= m_job.lines.size()) {
        endJob(StreamOutcome::Finished);
        return;
    }
    const int index = m_job.next;
    const QString line = m_job.lines.at(index);
    if (!m_job.nextChecked) {
        // Taken and checked before a pause holds it back.
        m_events.push_back({ProtocolEvent::Kind::LineStarted, index});
        if (m_check && !m_check(index, line)) {
            endJob(StreamOutcome::Refused);
            return;
        }
        m_job.nextChecked = true;
    }
    if (m_paused)
        return;
    m_output += line.toUtf8();
    m_output += texts::kLineEnd;
    m_lastSentIndex = index;
    m_lastSentLine = line;
    m_job.nextChecked = false;
    ++m_job.next;
    m_job.lineDueAt = now + std::max(0, m_lineWaitMs);
}

bool GrblProtocol::sendTracked(int index, const QString &line, qint64 now)
{
    QByteArray bytes = line.toUtf8();
    bytes += texts::kLineEnd;
    if (m_inFlight.empty())
        m_lastHeard = now; // silence counts from the first unanswered line
    m_output += bytes;
    m_inFlight.push_back({index, line, bytes.size()});
    m_inFlightBytes += bytes.size();
    m_lastSentIndex = index;
    m_lastSentLine = line;
    log(line);
    return true;
}

void GrblProtocol::receive(const QByteArray &bytes, qint64 now)
{
    if (bytes.isEmpty() || !m_open)
        return;
    if (m_discardingAnswer) {
        // The rest of an over-long line: dropped up to its end.
        const qsizetype newline = bytes.indexOf('\n');
        if (newline < 0)
            return;
        m_discardingAnswer = false;
        m_received += bytes.mid(newline + 1);
    } else {
        m_received += bytes;
    }
    qsizetype end;
    while ((end = m_received.indexOf('\n')) >= 0) {
        const QByteArray answer = m_received.left(end).trimmed();
        m_received.remove(0, end + 1);
        if (answer.size() > kMaxAnswerBytes)
            dropOverlongAnswer();
        else
            takeAnswer(answer, now);
    }
    if (m_received.size() > kMaxAnswerBytes) {
        m_received.clear();
        m_discardingAnswer = true;
        dropOverlongAnswer();
    }
    pump(now);
}

void GrblProtocol::dropOverlongAnswer()
{
    // No answer of the machine is this long: dropped and counted, never kept.
    ++m_droppedAnswers;
    log(QString::fromUtf8(texts::kOverlongAnswerLog).arg(kMaxAnswerBytes).arg(m_droppedAnswers));
}

void GrblProtocol::takeAnswer(const QByteArray &answer, qint64 now)
{
    if (answer.isEmpty())
        return;
    // Only answers move the silence clock: a controller that talks without answering is silent.
    if (answer == "ok" || answer.startsWith("error:") || answer.startsWith("ALARM:") || answer.startsWith('<') ||
        answer.startsWith(kGreeting) || parseSettingLine(answer))
        m_lastHeard = now;
    if (answer.startsWith(kGreeting)) {
        // Whatever came before the restart has been read.
        m_resetSent = false;
        m_statusUnanswered = 0; // a restart forgets the requests it had not answered
        m_greetingDueAt.reset();
        ProtocolEvent greeting{ProtocolEvent::Kind::Greeting};
        greeting.text = QString::fromLatin1(answer);
        m_events.push_back(std::move(greeting));
        if (m_connectDueAt) {
            endConnecting();
            return;
        }
    }
    if (m_connectDueAt)
        return; // from before the restart
    if (m_job.active && m_mode == StreamMode::FixedWait) {
        m_held << answer; // read once the line's wait is over
        return;
    }
    takeLine(answer, now);
}

bool GrblProtocol::noteReport(const QByteArray &answer)
{
    if (answer.startsWith('<')) {
        if (const auto status = parseStatusReport(answer, m_workOffset)) {
            m_workOffset = status->workOffset;
            m_statusUnanswered = std::max(0, m_statusUnanswered - 1);
            ProtocolEvent report{ProtocolEvent::Kind::StatusReport};
            report.status = *status;
            m_events.push_back(std::move(report));
            return true;
        }
    }
    if (answer.startsWith('[')) {
        if (const auto parameter = parseParameterLine(answer)) {
            ProtocolEvent entry{ProtocolEvent::Kind::Parameter};
            entry.parameter = *parameter;
            m_events.push_back(std::move(entry));
        }
        return false;
    }
    if (const auto setting = parseSettingLine(answer)) {
        ProtocolEvent entry{ProtocolEvent::Kind::Setting};
        entry.code = setting->first;
        entry.value = setting->second;
        m_events.push_back(std::move(entry));
    }
    return false;
}

QString GrblProtocol::lineNumberText(int index) const
{
    if (index < 0)
        return QStringLiteral("-");
    // A resumed program's own set-up lines have no number in the program: named as such.
    if (index < m_setupLines)
        return QString::fromUtf8(texts::kResumeSetupLine).arg(index + 1);
    return QString::number(index + 1 + m_lineNumberOffset);
}

QString GrblProtocol::errorMessage(int index, const QString &line, int code) const
{
    QString message =
        QString::fromUtf8(texts::kMachineError).arg(lineNumberText(index), line).arg(code).arg(m_reasons.error(code));
    if (code == kLocked && !m_lockedHint.isEmpty())
        message += QLatin1Char('\n') + m_lockedHint;
    return message;
}

void GrblProtocol::takeLine(const QByteArray &answer, qint64 now)
{
    const bool ok = answer == "ok";
    const bool error = answer.startsWith("error:");
    const bool alarm = answer.startsWith("ALARM:");
    if (!ok && noteReport(answer))
        return; // status reports come four times a second: not logged
    if (!ok)
        log(QStringLiteral(">>") + QString::fromLatin1(answer));
    if (alarm) {
        const int code = answerCode(answer);
        ProtocolEvent entry{ProtocolEvent::Kind::Alarm};
        entry.code = code;
        m_events.push_back(std::move(entry));
        const bool waitedOn = (m_job.active || m_requestActive) && !waitingForGreeting();
        if (!waitedOn)
            return;
        const int index = m_inFlight.empty() ? m_lastSentIndex : m_inFlight.front().index;
        const QString line = m_inFlight.empty() ? m_lastSentLine : m_inFlight.front().line;
        if (m_requestActive && !m_requestResets && !m_job.active) {
            // The line's own "ok" may still come; it then answers nothing.
            endRequest(StreamOutcome::MachineError, QStringLiteral("ALARM:%1 %2").arg(code).arg(m_reasons.alarm(code)));
            return;
        }
        fail(StreamOutcome::MachineError,
             QString::fromUtf8(texts::kMachineAlarm)
                 .arg(lineNumberText(index), line)
                 .arg(code)
                 .arg(m_reasons.alarm(code)),
             now);
        return;
    }
    if (!ok && !error)
        return; // greetings, settings, messages
    if (m_inFlight.empty()) {
        if (error) {
            // Answers no line of ours; whoever waits for the machine still hears of it.
            ProtocolEvent entry{ProtocolEvent::Kind::ErrorAnswer, ProtocolEvent::kNoLine};
            entry.code = answerCode(answer);
            m_events.push_back(std::move(entry));
        }
        return; // the answer to something sent before counting began
    }
    const InFlight answered = m_inFlight.front();
    m_inFlight.pop_front();
    m_inFlightBytes -= answered.bytes;
    if (error) {
        const int code = answerCode(answer);
        ProtocolEvent entry{ProtocolEvent::Kind::ErrorAnswer, answered.index};
        entry.code = code;
        m_events.push_back(std::move(entry));
        if (code == kHomingDisabled && isHomingLine(answered.line)) {
            // A machine without homing: positions count from where it stands.
            log(QString::fromUtf8(texts::kNoHomingLog));
            event(ProtocolEvent::Kind::HomingUnavailable);
        } else if (answered.index < 0 && m_requestActive && !m_requestResets && !m_job.active) {
            endRequest(StreamOutcome::MachineError, QStringLiteral("error:%1 %2").arg(code).arg(m_reasons.error(code)));
            return;
        } else {
            fail(StreamOutcome::MachineError, errorMessage(answered.index, answered.line, code), now);
            return;
        }
    }
    if (answered.index < 0) {
        if (m_requestActive)
            endRequest(StreamOutcome::Finished);
    } else if (m_job.active) {
        m_events.push_back({ProtocolEvent::Kind::LineDone, answered.index});
    }
}

void GrblProtocol::finishFixedLine(qint64 now)
{
    m_job.lineDueAt.reset();
    const int index = m_lastSentIndex;
    const QString line = m_lastSentLine;
    log(line);
    const QList<QByteArray> held = std::exchange(m_held, {});
    for (const QByteArray &answer : held) {
        if (answer != "ok" && !noteReport(answer))
            log(QStringLiteral(">>") + QString::fromLatin1(answer));
    }
    // Answers are counted as they complete; which line one belongs to cannot be known, as
    // the machine may still be working on lines sent long before.
    QString failure;
    for (const QByteArray &answer : held) {
        const bool error = answer.startsWith("error:");
        const bool alarm = answer.startsWith("ALARM:");
        if (answer == "ok" || error)
            ++m_fixedAnswers;
        if (!error && !alarm)
            continue;
        const int code = answerCode(answer);
        ProtocolEvent entry{alarm ? ProtocolEvent::Kind::Alarm : ProtocolEvent::Kind::ErrorAnswer};
        entry.code = code;
        m_events.push_back(std::move(entry));
        if (error && code == kHomingDisabled && isHomingLine(line)) {
            log(QString::fromUtf8(texts::kNoHomingLog));
            event(ProtocolEvent::Kind::HomingUnavailable);
            continue;
        }
        if (!m_stopOnMachineErrorInFixedMode || m_job.stopping)
            continue;
        failure = QString::fromUtf8(alarm ? texts::kMachineAlarmNthAnswer : texts::kMachineErrorNthAnswer)
                      .arg(m_fixedAnswers)
                      .arg(code)
                      .arg(alarm ? m_reasons.alarm(code) : m_reasons.error(code));
        if (error && code == kLocked && !m_lockedHint.isEmpty())
            failure += QLatin1Char('\n') + m_lockedHint;
        break;
    }
    m_events.push_back({ProtocolEvent::Kind::LineDone, index});
    if (!failure.isEmpty()) {
        fail(StreamOutcome::MachineError, failure, now);
        return;
    }
    if (m_job.stopping)
        endJob(m_job.stopReason, m_job.stopMessage);
}

void GrblProtocol::tick(qint64 now)
{
    if (m_connectDueAt && now >= *m_connectDueAt)
        endConnecting();
    if (m_greetingDueAt && now >= *m_greetingDueAt) {
        m_greetingDueAt.reset();
        m_resetSent = false;
    }
    if (m_job.active && m_job.lineDueAt && now >= *m_job.lineDueAt)
        finishFixedLine(now);
    if (const auto silentAt = silenceDeadline(); silentAt && now >= *silentAt) {
        const InFlight &oldest = m_inFlight.front();
        fail(StreamOutcome::MachineSilent,
             QString::fromUtf8(texts::kMachineSilent)
                 .arg(m_silenceTimeoutMs / 1000)
                 .arg(lineNumberText(oldest.index), oldest.line),
             now);
    }
    pump(now);
}

std::optional<qint64> GrblProtocol::silenceDeadline() const
{
    const bool waitedOn = (m_job.active && m_mode == StreamMode::Acknowledged) || m_requestActive;
    if (!m_open || !waitedOn || m_paused || m_inFlight.empty())
        return std::nullopt;
    return m_lastHeard + m_silenceTimeoutMs;
}

std::optional<qint64> GrblProtocol::nextDeadline() const
{
    std::optional<qint64> next = silenceDeadline();
    for (const std::optional<qint64> &due : {m_greetingDueAt, m_job.lineDueAt, m_connectDueAt}) {
        if (due && (!next || *due < *next))
            next = due;
    }
    return next;
}

void GrblProtocol::fail(StreamOutcome outcome, const QString &message, qint64 now) { stopWith(outcome, message, now); }

void GrblProtocol::stop(qint64 now) { stopWith(StreamOutcome::Stopped, {}, now); }

void GrblProtocol::stopWith(StreamOutcome outcome, const QString &message, qint64)
{
    m_job.lines.clear();
    m_pendingRequest.reset();
    if (m_open) {
        m_output += texts::kResetByte;
        m_resetSent = true;
    }
    // The reset empties the machine's buffers: nothing sent is outstanding any more.
    m_inFlight.clear();
    m_inFlightBytes = 0;
    m_received.clear();
    m_discardingAnswer = false;
    m_greetingDueAt.reset();
    if (m_connectDueAt)
        endConnecting();
    // Answers read during a fixed wait are shown, no longer counted.
    for (const QByteArray &answer : std::exchange(m_held, {})) {
        if (answer != "ok" && !noteReport(answer))
            log(QStringLiteral(">>") + QString::fromLatin1(answer));
    }
    if (m_paused) {
        m_paused = false;
        m_events.push_back({ProtocolEvent::Kind::PausedChanged});
    }
    if (m_job.active) {
        if (m_job.lineDueAt && !m_job.stopping) {
            // A fixed-wait job ends after the wait of the line it is on.
            m_job.stopping = true;
            m_job.stopReason = outcome;
            m_job.stopMessage = message;
        } else if (!m_job.lineDueAt) {
            endJob(outcome, message);
        }
    }
    if (m_requestActive)
        endRequest(outcome, message);
}

void GrblProtocol::endJob(StreamOutcome outcome, const QString &message)
{
    m_job = Job{};
    ProtocolEvent end{ProtocolEvent::Kind::JobEnded};
    end.outcome = outcome;
    end.text = message;
    m_events.push_back(std::move(end));
}

void GrblProtocol::endRequest(StreamOutcome outcome, const QString &message)
{
    m_requestActive = false;
    m_pendingRequest.reset();
    ProtocolEvent end{ProtocolEvent::Kind::RequestEnded};
    end.outcome = outcome;
    end.text = message;
    m_events.push_back(std::move(end));
}

void GrblProtocol::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    if (m_open)
        m_output += texts::kFeedHold;
    ProtocolEvent entry{ProtocolEvent::Kind::PausedChanged};
    entry.paused = true;
    m_events.push_back(std::move(entry));
}

void GrblProtocol::resume(qint64 now)
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_open)
        m_output += texts::kCycleResume;
    m_lastHeard = now;
    m_events.push_back({ProtocolEvent::Kind::PausedChanged});
    pump(now);
}

void GrblProtocol::sendRealtime(const QByteArray &bytes)
{
    if (m_open)
        m_output += bytes;
}

void GrblProtocol::pollStatus()
{
    if (!m_open)
        return;
    m_output += texts::kStatusRequest;
    ++m_statusUnanswered;
}

QByteArray GrblProtocol::takeOutput() { return std::exchange(m_output, {}); }

std::vector<ProtocolEvent> GrblProtocol::takeEvents() { return std::exchange(m_events, {}); }

} // namespace koruvan
