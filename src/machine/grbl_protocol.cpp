/*
 * Turns job lines, single commands and received bytes into two queues, output bytes and events,
 * which the owner drains with takeOutput() and takeEvents(). Calls that may let a line go out end
 * in pump(), which sends a waiting request first and then job lines by the rule of the current
 * mode. Received bytes are cut into lines by receive(), filtered by takeAnswer() and matched to
 * the oldest unanswered line by takeLine(), or held back until finishFixedLine() in a fixed-wait
 * job. Failures and stops meet in stopWith(), which resets the machine and clears the shared
 * bookkeeping. Time comes in solely as the `now` argument, so the owner has to call tick() when
 * nextDeadline() is reached.
 */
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

// Surrounding blanks and letter case do not matter, so a program line typed in lower case is
// recognised too.
bool isHomingLine(const QString &line)
{
    return line.trimmed().compare(QLatin1String(machine_texts::kHomingCommand), Qt::CaseInsensitive) == 0;
}

// Both "error:" and "ALARM:" are six characters long, so "error:9" gives 9 and "ALARM:3" gives 3.
// Text that is not a number gives 0. Call it only after the prefix has been tested.
int answerCode(const QByteArray &answer) { return answer.mid(6).toInt(); }

} // namespace

// Log entries share the queue with the other events, so they keep their place in the order of what
// happened.
void GrblProtocol::log(const QString &text)
{
    ProtocolEvent entry{ProtocolEvent::Kind::Logged};
    entry.text = text;
    events_.push_back(std::move(entry));
}

void GrblProtocol::setDeviceOpen(bool open, bool failed, qint64 now)
{
    // Repeating the current state changes nothing, so a second "closed" cannot end something
    // twice.
    if (open == open_)
        return;
    open_ = open;
    // Everything down to lastHeard_ belongs to one connection: unanswered lines, half a received
    // line or a pending reset mean nothing to the next one, so they are cleared on opening as well
    // as on closing.
    statusUnanswered_ = 0;
    inFlight_.clear();
    inFlightBytes_ = 0;
    received_.clear();
    discardingAnswer_ = false;
    held_.clear();
    greetingDueAt_.reset();
    resetSent_ = false;
    pendingRequest_.reset();
    lastHeard_ = now;
    if (open)
        return;
    if (connectDueAt_)
        endConnecting();
    // A closed device is either lost or was closed on purpose, and the job and the request report
    // the same outcome.
    const StreamOutcome outcome = failed ? StreamOutcome::DeviceLost : StreamOutcome::Stopped;
    if (job_.active)
        endJob(outcome);
    if (requestActive_)
        endRequest(outcome);
}

// Finished here means that the wait was accepted; its end is the Connected event. With no device
// open that event is queued at once, so a caller can wait for it in either case.
StreamOutcome GrblProtocol::awaitGreeting(int waitMs, qint64 now)
{
    if (isBusy())
        return StreamOutcome::AlreadyRunning;
    if (!open_) {
        event(ProtocolEvent::Kind::Connected);
        return StreamOutcome::Finished;
    }
    // A negative wait counts as 0 and ends at the next tick(). While this is set, takeAnswer()
    // drops whatever is not a greeting and isBusy() keeps jobs out.
    connectDueAt_ = now + std::max(0, waitMs);
    return StreamOutcome::Finished;
}

void GrblProtocol::endConnecting()
{
    connectDueAt_.reset();
    // The wait for a greeting has been served, so a job started next does not wait for one again.
    resetSent_ = false;
    event(ProtocolEvent::Kind::Connected);
}

StreamOutcome GrblProtocol::startJob(const QStringList &lines, qint64 now)
{
    if (isBusy())
        return StreamOutcome::AlreadyRunning;
    // A fresh Job also clears the next index and the stop flags of the job before.
    job_ = Job{};
    job_.active = true;
    job_.lines = lines;
    fixedAnswers_ = 0;
    held_.clear();
    if (!open_) {
        runDry();
        return StreamOutcome::Finished;
    }
    // What the machine says after a reset answers nothing of this job: the "ALARM:3" of a
    // reset in motion, the answers to lines of the stopped job. Its greeting comes after
    // them; a machine that does not greet only delays the first line.
    if (mode_ == StreamMode::Acknowledged && inFlight_.empty() && resetSent_)
        greetingDueAt_ = now + kGreetingWaitMs;
    // If a greeting wait was just set, this sends nothing; the first line then goes out from
    // receive() or tick().
    pump(now);
    return StreamOutcome::Finished;
}

StreamOutcome GrblProtocol::requestWithoutReset(const QString &command, qint64 now)
{
    const StreamOutcome outcome = request(command, now);
    // request() has just set requestResets_ to true, so the flag is lowered afterwards. That is
    // early enough, because it is read only when an answer arrives. With the device closed the
    // request has already ended and there is nothing to mark.
    if (outcome != StreamOutcome::AlreadyRunning && requestActive_)
        requestResets_ = false;
    return outcome;
}

void GrblProtocol::cancelJog()
{
    // Goes straight to the output like the other real-time bytes: no line end, no entry in
    // inFlight_, no answer expected.
    if (open_)
        output_ += machine_texts::kJogCancel;
}

StreamOutcome GrblProtocol::request(const QString &command, qint64 now)
{
    // An acknowledged job may run alongside, since its answers come in order and can be told
    // apart. In a fixed-wait job answers are not matched to lines, so the end of a request could
    // not be recognised.
    if (requestActive_ || connectDueAt_ || (job_.active && mode_ == StreamMode::FixedWait))
        return StreamOutcome::AlreadyRunning;
    requestActive_ = true;
    requestResets_ = true;
    if (!open_) {
        endRequest(StreamOutcome::Finished);
        return StreamOutcome::Finished;
    }
    // A greeting wait that is already running keeps its deadline instead of being extended.
    if (inFlight_.empty() && resetSent_ && !greetingDueAt_)
        greetingDueAt_ = now + kGreetingWaitMs;
    // There is one slot; the requestActive_ test above keeps a second command from overwriting it.
    pendingRequest_ = command;
    pump(now);
    return StreamOutcome::Finished;
}

// The events of the whole job are queued before startJob() returns, ending with JobEnded.
void GrblProtocol::runDry()
{
    // Nothing can answer: the lines only go through the check, so the readouts still move.
    log(QString::fromUtf8(machine_texts::kNothingSentLog));
    for (int index = 0; index < job_.lines.size(); ++index) {
        events_.push_back({ProtocolEvent::Kind::LineStarted, index});
        // endJob() replaces job_, whose lines this loop walks through, so the loop must be left
        // right after it.
        if (check_ && !check_(index, job_.lines.at(index))) {
            endJob(StreamOutcome::Refused);
            return;
        }
        events_.push_back({ProtocolEvent::Kind::LineDone, index});
    }
    endJob(StreamOutcome::Finished);
}

// Safe to call at any time as far as order goes: it sends what the present state allows and
// otherwise does nothing. While a greeting is awaited neither requests nor job lines leave.
void GrblProtocol::pump(qint64 now)
{
    if (!open_ || waitingForGreeting())
        return;
    if (pendingRequest_) {
        // Sent during a job, the command waits for room in the machine's buffer like a line.
        const qsizetype bytes = pendingRequest_->toUtf8().size() + 1;
        // With 100 bytes outstanding, a two-character command needs 3 and goes at once (103). With
        // 120 outstanding, a nine-character one would make 130 and waits until an answer frees
        // room.
        if (inFlight_.empty() || inFlightBytes_ + bytes <= kReceiveBufferBytes) {
            // Copied first, because the reset on the next line destroys the stored text.
            const QString command = *pendingRequest_;
            pendingRequest_.reset();
            sendTracked(-1, command, now);
        }
    }
    if (!job_.active)
        return;
    if (mode_ == StreamMode::Acknowledged)
        pumpAcknowledged(now);
    else
        pumpFixed(now);
}

void GrblProtocol::pumpAcknowledged(qint64 now)
{
    // A request that waits for room holds back further job lines; otherwise they would keep taking
    // the room that each answer frees. A pause stops new lines but not the counting of answers.
    while (!paused_ && job_.next < job_.lines.size() && !pendingRequest_) {
        const int index = job_.next;
        const QString line = job_.lines.at(index);
        // The extra byte is the line end. With 120 bytes outstanding, a line of 7 characters makes
        // 128 and still fits; one of 8 makes 129 and waits.
        const qsizetype bytes = line.toUtf8().size() + 1;
        // A line longer than the buffer still goes when nothing else is outstanding.
        if (!inFlight_.empty() && inFlightBytes_ + bytes > kReceiveBufferBytes)
            return;
        // Announced and checked after the room test, so a line that has to wait is not announced
        // or checked again at each later call.
        events_.push_back({ProtocolEvent::Kind::LineStarted, index});
        if (check_ && !check_(index, line)) {
            endJob(StreamOutcome::Refused);
            return;
        }
        sendTracked(index, line, now);
        ++job_.next;
    }
    // Having sent the last line is not enough: each answer must be in, including that of a request
    // sent in between. An empty job ends here straight away.
    if (job_.next >= job_.lines.size() && inFlight_.empty() && !pendingRequest_)
        endJob(StreamOutcome::Finished);
}

void GrblProtocol::pumpFixed(qint64 now)
{
    if (job_.lineDueAt)
        return; // the wait of the line sent last runs
    // Reached only after the wait of the last line, because lineDueAt is tested first.
    if (job_.next >= job_.lines.size()) {
        endJob(StreamOutcome::Finished);
        return;
    }
    const int index = job_.next;
    const QString line = job_.lines.at(index);
    if (!job_.nextChecked) {
        // Taken and checked before a pause holds it back.
        events_.push_back({ProtocolEvent::Kind::LineStarted, index});
        if (check_ && !check_(index, line)) {
            endJob(StreamOutcome::Refused);
            return;
        }
        // Remembers the check across a pause, so the line is not announced and checked a second
        // time when resume() or a tick pumps again.
        job_.nextChecked = true;
    }
    if (paused_)
        return;
    // Not entered in inFlight_, so neither the byte limit nor the silence time-out applies to it.
    // The log entry follows in finishFixedLine(), which finds the line through lastSentIndex_ and
    // lastSentLine_.
    output_ += line.toUtf8();
    output_ += machine_texts::kLineEnd;
    lastSentIndex_ = index;
    lastSentLine_ = line;
    job_.nextChecked = false;
    ++job_.next;
    // A negative wait counts as 0, which lets the next tick() finish the line.
    job_.lineDueAt = now + std::max(0, lineWaitMs_);
}

bool GrblProtocol::sendTracked(int index, const QString &line, qint64 now)
{
    QByteArray bytes = line.toUtf8();
    bytes += machine_texts::kLineEnd;
    if (inFlight_.empty())
        lastHeard_ = now; // silence counts from the first unanswered line
    output_ += bytes;
    // Answers come in the order of sending, so the queue order is what later ties an "ok" to its
    // line. Index -1 marks a request.
    inFlight_.push_back({index, line, bytes.size()});
    inFlightBytes_ += bytes.size();
    // Kept after the line is answered, so that an alarm with nothing outstanding can still name a
    // line.
    lastSentIndex_ = index;
    lastSentLine_ = line;
    log(line);
    return true;
}

// Bytes may arrive cut at any point: from "ok\r\nerr" the "ok" is taken and "err" stays in
// received_ until its line end comes.
void GrblProtocol::receive(const QByteArray &bytes, qint64 now)
{
    if (bytes.isEmpty() || !open_)
        return;
    if (discardingAnswer_) {
        // The rest of an over-long line: dropped up to its end.
        const qsizetype newline = bytes.indexOf('\n');
        if (newline < 0)
            return;
        discardingAnswer_ = false;
        received_ += bytes.mid(newline + 1);
    } else {
        received_ += bytes;
    }
    qsizetype end;
    while ((end = received_.indexOf('\n')) >= 0) {
        const QByteArray answer = received_.left(end).trimmed();
        // Removed before the answer is handled, since a failure in takeAnswer() clears received_,
        // which also ends this loop.
        received_.remove(0, end + 1);
        if (answer.size() > kMaxAnswerBytes)
            dropOverlongAnswer();
        else
            takeAnswer(answer, now);
    }
    // Keeps the buffer from growing when no line end comes. An over-long line is counted once
    // here; its remainder is skipped by the branch at the top.
    if (received_.size() > kMaxAnswerBytes) {
        received_.clear();
        discardingAnswer_ = true;
        dropOverlongAnswer();
    }
    // Pumped once after the whole chunk, when the room freed by its answers is known. This call
    // also ends a job whose last answer was just read.
    pump(now);
}

void GrblProtocol::dropOverlongAnswer()
{
    // No answer of the machine is this long: dropped and counted, never kept.
    ++droppedAnswers_;
    log(QString::fromUtf8(machine_texts::kOverlongAnswerLog).arg(kMaxAnswerBytes).arg(droppedAnswers_));
}

void GrblProtocol::takeAnswer(const QByteArray &answer, qint64 now)
{
    if (answer.isEmpty())
        return;
    // Only answers move the silence clock: a controller that talks without answering is silent.
    if (answer == "ok" || answer.startsWith("error:") || answer.startsWith("ALARM:") || answer.startsWith('<') ||
        answer.startsWith(kGreeting) || parseSettingLine(answer))
        lastHeard_ = now;
    // A greeting lifts the wait set by startJob() or request(); the pump at the end of receive()
    // then sends what was held back.
    if (answer.startsWith(kGreeting)) {
        // Whatever came before the restart has been read.
        resetSent_ = false;
        statusUnanswered_ = 0; // a restart forgets the requests it had not answered
        greetingDueAt_.reset();
        ProtocolEvent greeting{ProtocolEvent::Kind::Greeting};
        greeting.text = QString::fromLatin1(answer);
        events_.push_back(std::move(greeting));
        if (connectDueAt_) {
            endConnecting();
            return;
        }
    }
    if (connectDueAt_)
        return; // from before the restart
    if (job_.active && mode_ == StreamMode::FixedWait) {
        // Status reports are held as well, so their events appear when the wait ends or the job is
        // stopped.
        held_ << answer; // read once the line's wait is over
        return;
    }
    takeLine(answer, now);
}

bool GrblProtocol::noteReport(const QByteArray &answer)
{
    if (answer.startsWith('<')) {
        // The last known offset goes in and the resulting one is stored for the next report. A
        // line that starts with '<' but cannot be parsed falls through and is logged like other
        // text.
        if (const auto status = parseStatusReport(answer, workOffset_)) {
            workOffset_ = status->workOffset;
            // Held at 0, because a report may also come without having been requested.
            statusUnanswered_ = std::max(0, statusUnanswered_ - 1);
            ProtocolEvent report{ProtocolEvent::Kind::StatusReport};
            report.status = *status;
            events_.push_back(std::move(report));
            return true;
        }
    }
    if (answer.startsWith('[')) {
        if (const auto parameter = parseParameterLine(answer)) {
            ProtocolEvent entry{ProtocolEvent::Kind::Parameter};
            entry.parameter = *parameter;
            events_.push_back(std::move(entry));
        }
        return false;
    }
    if (const auto setting = parseSettingLine(answer)) {
        ProtocolEvent entry{ProtocolEvent::Kind::Setting};
        entry.code = setting->first;
        entry.value = setting->second;
        events_.push_back(std::move(entry));
    }
    return false;
}

// Indexes count from 0 and messages from 1: index 4 with offset 100 gives "105". Set-up lines are
// not subtracted, so with three of them the first program line has index 3 and shows as 4 plus the
// offset; the offset has to allow for that.
QString GrblProtocol::lineNumberText(int index) const
{
    if (index < 0)
        return QStringLiteral("-");
    // A resumed program's own set-up lines have no number in the program: named as such.
    if (index < setupLines_)
        return QString::fromUtf8(machine_texts::kResumeSetupLine).arg(index + 1);
    return QString::number(index + 1 + lineNumberOffset_);
}

QString GrblProtocol::errorMessage(int index, const QString &line, int code) const
{
    QString message = QString::fromUtf8(machine_texts::kMachineError)
                          .arg(lineNumberText(index), line)
                          .arg(code)
                          .arg(reasons_.error(code));
    if (code == kLocked && !lockedHint_.isEmpty())
        message += QLatin1Char('\n') + lockedHint_;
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
        events_.push_back(std::move(entry));
        // During a greeting wait an alarm stems from before the reset, so it is reported as an
        // event but ends nothing.
        const bool waitedOn = (job_.active || requestActive_) && !waitingForGreeting();
        if (!waitedOn)
            return;
        // An alarm names no line, so the oldest unanswered one is taken, or the last one sent when
        // none is outstanding. Both values are copied because fail() empties the queue.
        const int index = inFlight_.empty() ? lastSentIndex_ : inFlight_.front().index;
        const QString line = inFlight_.empty() ? lastSentLine_ : inFlight_.front().line;
        // Ends the request alone only when no job runs; with a job active an alarm stops both and
        // resets the machine.
        if (requestActive_ && !requestResets_ && !job_.active) {
            // The line's own "ok" may still come; it then answers nothing.
            endRequest(StreamOutcome::MachineError, QStringLiteral("ALARM:%1 %2").arg(code).arg(reasons_.alarm(code)));
            return;
        }
        fail(StreamOutcome::MachineError,
             QString::fromUtf8(machine_texts::kMachineAlarm)
                 .arg(lineNumberText(index), line)
                 .arg(code)
                 .arg(reasons_.alarm(code)),
             now);
        return;
    }
    if (!ok && !error)
        return; // greetings, settings, messages
    if (inFlight_.empty()) {
        if (error) {
            // Answers no line of ours; whoever waits for the machine still hears of it.
            ProtocolEvent entry{ProtocolEvent::Kind::ErrorAnswer, ProtocolEvent::kNoLine};
            entry.code = answerCode(answer);
            events_.push_back(std::move(entry));
        }
        return; // the answer to something sent before counting began
    }
    // A copy, as the entry leaves the queue here and is still needed below.
    const InFlight answered = inFlight_.front();
    inFlight_.pop_front();
    inFlightBytes_ -= answered.bytes;
    if (error) {
        const int code = answerCode(answer);
        ProtocolEvent entry{ProtocolEvent::Kind::ErrorAnswer, answered.index};
        entry.code = code;
        events_.push_back(std::move(entry));
        // Does not return: the line then counts as answered further down, as if "ok" had come.
        if (code == kHomingDisabled && isHomingLine(answered.line)) {
            // A machine without homing: positions count from where it stands.
            log(QString::fromUtf8(machine_texts::kNoHomingLog));
            event(ProtocolEvent::Kind::HomingUnavailable);
        } else if (answered.index < 0 && requestActive_ && !requestResets_ && !job_.active) {
            endRequest(StreamOutcome::MachineError, QStringLiteral("error:%1 %2").arg(code).arg(reasons_.error(code)));
            return;
        } else {
            // An error to a request sent during a job also ends up here and stops the job.
            fail(StreamOutcome::MachineError, errorMessage(answered.index, answered.line, code), now);
            return;
        }
    }
    // The end of a job is left to the pump in receive(); here only the request ends or the line is
    // reported.
    if (answered.index < 0) {
        if (requestActive_)
            endRequest(StreamOutcome::Finished);
    } else if (job_.active) {
        events_.push_back({ProtocolEvent::Kind::LineDone, answered.index});
    }
}

// Works in two passes over the answers held during the wait: the first logs them and reports
// status and settings, the second counts them and looks for a failure. The second may break off
// early, so with a single pass the answers after a failure would be missing from the log.
void GrblProtocol::finishFixedLine(qint64 now)
{
    // Cleared first, so that a fail() below finds no wait running and ends the job at once.
    job_.lineDueAt.reset();
    const int index = lastSentIndex_;
    const QString line = lastSentLine_;
    log(line);
    // Taken out of held_, otherwise stopWith() would log the same answers again.
    const QList<QByteArray> held = std::exchange(held_, {});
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
        // Alarms answer no line and are not counted. After "ok", "ok", "error:20" at the start of
        // a job the message speaks of answer 3; the count runs on over the job's lines.
        if (answer == "ok" || error)
            ++fixedAnswers_;
        if (!error && !alarm)
            continue;
        const int code = answerCode(answer);
        ProtocolEvent entry{alarm ? ProtocolEvent::Kind::Alarm : ProtocolEvent::Kind::ErrorAnswer};
        entry.code = code;
        events_.push_back(std::move(entry));
        if (error && code == kHomingDisabled && isHomingLine(line)) {
            log(QString::fromUtf8(machine_texts::kNoHomingLog));
            event(ProtocolEvent::Kind::HomingUnavailable);
            continue;
        }
        // The error has been reported as an event by now; the job goes on, or is ending already
        // with the outcome of its stop.
        if (!stopOnMachineErrorInFixedMode_ || job_.stopping)
            continue;
        failure =
            QString::fromUtf8(alarm ? machine_texts::kMachineAlarmNthAnswer : machine_texts::kMachineErrorNthAnswer)
                .arg(fixedAnswers_)
                .arg(code)
                .arg(alarm ? reasons_.alarm(code) : reasons_.error(code));
        if (error && code == kLocked && !lockedHint_.isEmpty())
            failure += QLatin1Char('\n') + lockedHint_;
        break;
    }
    // Queued before a possible JobEnded, so the line is closed before its job.
    events_.push_back({ProtocolEvent::Kind::LineDone, index});
    if (!failure.isEmpty()) {
        fail(StreamOutcome::MachineError, failure, now);
        return;
    }
    if (job_.stopping)
        endJob(job_.stopReason, job_.stopMessage);
}

// The expired waits are settled first and pump() comes last, so the next line can leave in the
// same call. Calling it too early does no harm, as each wait is compared with `now`.
void GrblProtocol::tick(qint64 now)
{
    if (connectDueAt_ && now >= *connectDueAt_)
        endConnecting();
    if (greetingDueAt_ && now >= *greetingDueAt_) {
        // The machine did not greet in time. Clearing both lets the pump below send and keeps the
        // next job from waiting again.
        greetingDueAt_.reset();
        resetSent_ = false;
    }
    if (job_.active && job_.lineDueAt && now >= *job_.lineDueAt)
        finishFixedLine(now);
    // The message is put together before fail() empties inFlight_, into which `oldest` refers. The
    // time-out is shown in whole seconds: 60000 ms gives 60.
    if (const auto silentAt = silenceDeadline(); silentAt && now >= *silentAt) {
        const InFlight &oldest = inFlight_.front();
        fail(StreamOutcome::MachineSilent,
             QString::fromUtf8(machine_texts::kMachineSilent)
                 .arg(silenceTimeoutMs_ / 1000)
                 .arg(lineNumberText(oldest.index), oldest.line),
             now);
    }
    pump(now);
}

std::optional<qint64> GrblProtocol::silenceDeadline() const
{
    const bool waitedOn = (job_.active && mode_ == StreamMode::Acknowledged) || requestActive_;
    // No deadline while paused, since a held machine may rightly leave its lines unanswered;
    // resume() starts the clock anew.
    if (!open_ || !waitedOn || paused_ || inFlight_.empty())
        return std::nullopt;
    return lastHeard_ + silenceTimeoutMs_;
}

// The earliest of the running waits: a silence deadline at 61000 and a line due at 5000 give 5000.
// An unset wait is passed over.
std::optional<qint64> GrblProtocol::nextDeadline() const
{
    std::optional<qint64> next = silenceDeadline();
    for (const std::optional<qint64> &due : {greetingDueAt_, job_.lineDueAt, connectDueAt_}) {
        if (due && (!next || *due < *next))
            next = due;
    }
    return next;
}

void GrblProtocol::fail(StreamOutcome outcome, const QString &message, qint64 now) { stopWith(outcome, message, now); }

void GrblProtocol::stop(qint64 now) { stopWith(StreamOutcome::Stopped, {}, now); }

// The order matters: unsent work is dropped and the bookkeeping cleared before the job and the
// request are ended, so nothing more is sent for them. With the device closed no reset byte is
// queued.
void GrblProtocol::stopWith(StreamOutcome outcome, const QString &message, qint64)
{
    job_.lines.clear();
    pendingRequest_.reset();
    if (open_) {
        output_ += machine_texts::kResetByte;
        resetSent_ = true;
    }
    // The reset empties the machine's buffers: nothing sent is outstanding any more.
    inFlight_.clear();
    inFlightBytes_ = 0;
    received_.clear();
    discardingAnswer_ = false;
    greetingDueAt_.reset();
    if (connectDueAt_)
        endConnecting();
    // Answers read during a fixed wait are shown, no longer counted.
    for (const QByteArray &answer : std::exchange(held_, {})) {
        if (answer != "ok" && !noteReport(answer))
            log(QStringLiteral(">>") + QString::fromLatin1(answer));
    }
    // The job is dropped, so the pause goes with it; the event carries its default paused = false.
    if (paused_) {
        paused_ = false;
        events_.push_back({ProtocolEvent::Kind::PausedChanged});
    }
    if (job_.active) {
        // While a line's wait runs, the job stays active until finishFixedLine() ends it with this
        // outcome. A second stop during that wait matches neither branch, so the first reason
        // stands.
        if (job_.lineDueAt && !job_.stopping) {
            // A fixed-wait job ends after the wait of the line it is on.
            job_.stopping = true;
            job_.stopReason = outcome;
            job_.stopMessage = message;
        } else if (!job_.lineDueAt) {
            endJob(outcome, message);
        }
    }
    // A request that ran beside the job ends with the same outcome, after the job's own end if
    // that came at once.
    if (requestActive_)
        endRequest(outcome, message);
}

void GrblProtocol::endJob(StreamOutcome outcome, const QString &message)
{
    job_ = Job{};
    ProtocolEvent end{ProtocolEvent::Kind::JobEnded};
    end.outcome = outcome;
    end.text = message;
    events_.push_back(std::move(end));
}

// Also drops a command still waiting for room, so it cannot be sent after its end was reported.
void GrblProtocol::endRequest(StreamOutcome outcome, const QString &message)
{
    requestActive_ = false;
    pendingRequest_.reset();
    ProtocolEvent end{ProtocolEvent::Kind::RequestEnded};
    end.outcome = outcome;
    end.text = message;
    events_.push_back(std::move(end));
}

// Holds back job lines but not a request, which pump() still sends. A second call sends no second
// hold.
void GrblProtocol::pause()
{
    if (paused_)
        return;
    paused_ = true;
    if (open_)
        output_ += machine_texts::kFeedHold;
    ProtocolEvent entry{ProtocolEvent::Kind::PausedChanged};
    entry.paused = true;
    events_.push_back(std::move(entry));
}

void GrblProtocol::resume(qint64 now)
{
    if (!paused_)
        return;
    paused_ = false;
    if (open_)
        output_ += machine_texts::kCycleResume;
    // The time spent paused must not count as silence, or a long pause would end the job right
    // after resuming.
    lastHeard_ = now;
    events_.push_back({ProtocolEvent::Kind::PausedChanged});
    pump(now);
}

void GrblProtocol::sendRealtime(const QByteArray &bytes)
{
    if (open_)
        output_ += bytes;
}

void GrblProtocol::pollStatus()
{
    if (!open_)
        return;
    output_ += machine_texts::kStatusRequest;
    // Taken down again by each parsed report in noteReport(), and set to 0 by a greeting or a
    // change of the device state.
    ++statusUnanswered_;
}

// Hands the bytes over once and leaves the queue empty, so the caller has to write all of them;
// they are not kept for a second try.
QByteArray GrblProtocol::takeOutput() { return std::exchange(output_, {}); }

std::vector<ProtocolEvent> GrblProtocol::takeEvents() { return std::exchange(events_, {}); }

} // namespace koruvan
