/*
 * Carries out one setup operation at a time between jobs (status, jogging, zeroing, probing,
 * tracing, settings) as a queue of small steps over the session. Steps are queued through begin(),
 * next() takes them off until one has to wait, and goOn() resumes from the event loop once the
 * request is answered or a fitting status report has come. Run steps look at what the machine has
 * reported so far and may put further steps at the front of the queue. A held jog works without
 * the queue until its release, sending short pieces ahead of the motion. Failure and success both
 * go through end(), which clears the state before it emits finished().
 */
#include "machine/machine_setup.h"

#include "machine/machine_lines.h"
#include "machine/machine_setup_lines.h"
#include "machine/machine_setup_texts.h"
#include "machine/machine_transport.h"
#include "canvas/numbers.h"
#include "canvas/utf8.h"

#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace koruvan {

namespace {

QString mm(double value) { return formatCoordinate(value); }

} // namespace

MachineSetup::MachineSetup(MachineSession &session, QObject *parent)
    : QObject(parent), session_(session), poll_(new QTimer(this))
{
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &MachineSetup::poll);
    connect(&session_, &MachineSession::requestEnded, this, &MachineSetup::onRequestEnded);
    connect(&session_, &MachineSession::statusReported, this, &MachineSetup::onStatus);
    // A negative index marks a request's error, not a job line's. The code comes before
    // requestEnded(), so it is kept here for failureText() to name it then.
    connect(&session_, &MachineSession::errorAnswered, this, [this](int index, int code) {
        if (requestOut_ && index < 0)
            errorCode_ = code;
    });
    connect(&session_, &MachineSession::alarmRaised, this, [this](int code) {
        if (!isBusy())
            return;
        alarmCode_ = code;
        if (!requestOut_)
            fail(failureText()); // a reset or limit while the machine moved for us
    });
    // The probe result is kept apart from the offsets: the Parameters step clears parameters_
    // before each "$#", while probe_ is dropped just before a new probing move.
    connect(&session_, &MachineSession::parameterReported, this, [this](const ParameterReport &parameter) {
        if (parameter.name == QLatin1String("PRB"))
            probe_ = parameter;
        else
            parameters_[parameter.name] = parameter.values;
    });
    connect(&session_, &MachineSession::machineSetting, this,
            [this](int id, double value) { settings_[id] = formatReal(value); });
    // A job may change the offsets; "$#" tells them again.
    connect(&session_, &MachineSession::jobEnded, this, [this] { parametersKnown_ = false; });
}

// An empty string means an operation may begin. A running job is named first, so its message wins
// over the more general busy one.
QString MachineSetup::refusal() const
{
    if (session_.isRunning())
        return utf8(machine_texts::kSetupDuringJob);
    if (!session_.transport().isOpen())
        return utf8(machine_texts::kSetupPortClosed);
    if (isBusy() || session_.isBusy())
        return utf8(machine_texts::kSetupBusy);
    return {};
}

// Returns the refusal, or an empty string once the operation has begun. A refusal changes nothing
// and emits nothing, so an operation under way goes on undisturbed.
QString MachineSetup::begin(SetupOperation operation, std::deque<Step> steps)
{
    if (const QString why = refusal(); !why.isEmpty())
        return why;
    operation_ = operation;
    steps_ = std::move(steps);
    poll_->start();
    emit started(operation);
    next();
    return {};
}

// Run steps are executed in the loop one after another; a request or a wait sets waiting_ and
// leaves the loop. An operation whose queue runs empty has succeeded, without a message of its
// own.
void MachineSetup::next()
{
    if (operation_ == SetupOperation::HeldJog && !released_)
        return; // its pieces go out as the machine takes them
    while (isBusy() && !waiting_) {
        if (steps_.empty()) {
            succeed();
            return;
        }
        // The step is moved out and removed before it acts, because a Run step may insert others
        // at the front and a failure clears the whole queue.
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (session_.isRunning()) {
            fail(utf8(machine_texts::kSetupDuringJob)); // a job started between two steps
            return;
        }
        switch (step.kind) {
        case Step::Kind::Request:
            send(step.command);
            break;
        case Step::Kind::Parameters:
            parameters_.clear();
            parametersKnown_ = false;
            // Queued before "$#" goes out, so the offsets count as known only after the request
            // has been answered in full. Were it pushed after send(), a failure there would clear
            // the queue first and leave this step behind.
            steps_.push_front(run([this] { parametersKnown_ = true; }));
            send(QStringLiteral("$#"));
            break;
        case Step::Kind::AwaitStatus:
        case Step::Kind::AwaitIdle:
            waiting_ = step.kind;
            // Reports already asked for describe the machine before this wait. With two requests
            // unanswered, the next two reports are skipped and the third is the first to count;
            // otherwise an old Idle could end the wait before a move has begun.
            staleReports_ = session_.protocol().statusRequestsUnanswered();
            waitClock_.start();
            // A report read now goes on from the event loop, not from inside this loop.
            poll();
            return;
        case Step::Kind::Run:
            step.run();
            break;
        }
    }
}

// Clearing waiting_ first makes further status reports go unused until the queued next() runs. If
// the operation ends in the meantime, next() finds nothing busy and does nothing.
void MachineSetup::goOn()
{
    waiting_.reset();
    QMetaObject::invokeMethod(this, &MachineSetup::next, Qt::QueuedConnection);
}

void MachineSetup::send(const QString &command)
{
    if (!session_.transport().isOpen()) {
        // A closed port answers every request at once: nothing would have moved.
        fail(utf8(machine_texts::kSetupPortClosed));
        return;
    }
    // All of this is set before the request is made, so that an end signalled from inside the call
    // is recognised as ours. The codes are cleared so that a failure text never names the error of
    // an earlier command.
    sentCommand_ = command;
    errorCode_.reset();
    alarmCode_.reset();
    requestOut_ = true;
    waiting_ = Step::Kind::Request;
    if (session_.requestWithoutReset(command) == StreamOutcome::AlreadyRunning) {
        requestOut_ = false;
        fail(utf8(machine_texts::kSetupBusy));
    }
}

// The session signals the end of every request, also of those made elsewhere; requestOut_ tells
// which one is ours. After end() has cleared it, a late answer is ignored here.
void MachineSetup::onRequestEnded(StreamOutcome outcome)
{
    if (!requestOut_)
        return;
    requestOut_ = false;
    if (outcome != StreamOutcome::Finished) {
        if (outcome == StreamOutcome::MachineError)
            fail(failureText());
        else if (outcome == StreamOutcome::DeviceLost || outcome == StreamOutcome::MachineSilent)
            fail(session_.lastFailureMessage().isEmpty() ? utf8(machine_texts::kSetupNoStatus)
                                                         : session_.lastFailureMessage());
        else
            fail(utf8(machine_texts::kSetupStopped));
        return;
    }
    if (operation_ == SetupOperation::HeldJog) {
        if (cancelOnAnswer_) {
            // The piece may have started after the cancel sent on release.
            cancelOnAnswer_ = false;
            session_.cancelJog();
        }
        // While the key is held, next() does nothing, so the following piece is sent from here. If
        // enough motion is already ahead, sendHeldPiece() holds back and the poll timer tries
        // again.
        if (!released_) {
            waiting_.reset();
            sendHeldPiece();
            return;
        }
    }
    // From the event loop: the session is still passing on the events of this answer.
    goOn();
}

void MachineSetup::onStatus(const MachineStatus &status)
{
    status_ = status;
    emit statusChanged(status);
    if (!waiting_ || *waiting_ == Step::Kind::Request)
        return;
    if (staleReports_ > 0) {
        --staleReports_; // asked for before the wait began
        return;
    }
    // Restarted by each report that counts, so the timeout measures the machine's silence and not
    // the length of a move: a long jog may take any time as long as reports keep coming.
    waitClock_.start();
    // AwaitStatus is content with any state, AwaitIdle only with Idle. An alarm ends the idle
    // wait, since the machine will not return to Idle by itself; in other states the wait goes on.
    if (*waiting_ == Step::Kind::AwaitStatus || status.isIdle()) {
        goOn();
    } else if (status.kind == MachineStateKind::Alarm) {
        fail(utf8(machine_texts::kSetupAlarmState));
    }
}

void MachineSetup::poll()
{
    if (!isBusy()) {
        poll_->stop();
        return;
    }
    // Tops up the motion ahead when the last piece was answered too early for another one. This
    // may fail and end the operation, so what follows looks at waiting_ and operation_ afresh.
    if (operation_ == SetupOperation::HeldJog && !released_)
        sendHeldPiece();
    const bool waitingForStatus = waiting_ && *waiting_ != Step::Kind::Request;
    if (!waitingForStatus && operation_ != SetupOperation::HeldJog)
        return;
    if (waitingForStatus && waitClock_.elapsed() > kStatusWaitMs) {
        fail(utf8(machine_texts::kSetupNoStatus));
        return;
    }
    if (!session_.isBusy())
        session_.takeWaiting(); // between requests the answers wait in the transport
    session_.pollStatus();
}

QString MachineSetup::failureText() const
{
    // An alarm outranks an error, and during a probe two alarms get a plain explanation: 5 is a
    // probe that touched nothing within its distance, 4 one that was already touching at the
    // start.
    if (alarmCode_) {
        if (operation_ == SetupOperation::Probe && *alarmCode_ == 5)
            return utf8(machine_texts::kProbeNoContact).arg(formatReal(probeDistanceMm_));
        if (operation_ == SetupOperation::Probe && *alarmCode_ == 4)
            return utf8(machine_texts::kProbeAlreadyTouching);
        return utf8(machine_texts::kSetupAlarm)
            .arg(QStringLiteral("ALARM:%1 %2").arg(*alarmCode_).arg(session_.protocol().reasons().alarm(*alarmCode_)));
    }
    const QString reason =
        errorCode_
            ? QStringLiteral("error:%1 %2").arg(*errorCode_).arg(session_.protocol().reasons().error(*errorCode_))
            : session_.lastFailureMessage();
    if (operation_ == SetupOperation::WriteSetting && sentCommand_.startsWith(QLatin1Char('$'))) {
        // For "$110=500" this gives "110" as the setting and "500" as the refused value.
        const QString setting = sentCommand_.mid(1);
        return utf8(machine_texts::kSettingRefused).arg(setting.section('=', 0, 0), setting.section('=', 1), reason);
    }
    return utf8(machine_texts::kSetupCommandRefused).arg(sentCommand_, reason);
}

void MachineSetup::fail(const QString &message) { end(false, message); }

void MachineSetup::succeed(const QString &message) { end(true, message); }

// Does nothing when no operation is under way, so a second failure or success for the same
// operation emits no second finished(). The operation is copied and all state cleared before the
// signal, so a listener finds this object free again.
void MachineSetup::end(bool ok, const QString &message)
{
    if (!isBusy())
        return;
    const SetupOperation operation = operation_;
    if (operation == SetupOperation::HeldJog && !released_)
        session_.cancelJog(); // never leave a held jog running
    operation_ = SetupOperation::None;
    steps_.clear();
    waiting_.reset();
    released_ = false;
    cancelOnAnswer_ = false;
    poll_->stop();
    // A request still out (an alarm came first) ends on its own; its answer is no longer ours.
    requestOut_ = false;
    emit finished(operation, ok, message);
}

// Work position is machine position less G54 and G92: with G54 X at 10, G92 X at 2 and the machine
// at X 15, the work X is 3. A name not yet reported counts as a default-constructed value.
AxisValues MachineSetup::workOffset() const
{
    return parameters_.value(QStringLiteral("G54")) + parameters_.value(QStringLiteral("G92"));
}

std::optional<AxisValues> MachineSetup::workPosition() const
{
    if (!status_ || !status_->machinePosition)
        return std::nullopt;
    // The report's own figure is used when it is a work position, when it came with the work
    // offset, or when there are no current offsets to do better with. Otherwise it is worked out
    // from the machine position and the last "$#".
    if (status_->positionKind == QLatin1String("WPos") || status_->workOffsetReported || !parametersKnown_)
        return status_->workPosition;
    return *status_->machinePosition - workOffset();
}

std::optional<AxisValues> MachineSetup::machinePosition() const
{
    if (!status_ || !status_->machinePosition)
        return std::nullopt;
    // The mirror of workPosition(): the offsets are added back when the report gave only work
    // coordinates and "$#" has been read since the last job.
    if (status_->positionKind == QLatin1String("MPos") || status_->workOffsetReported || !parametersKnown_)
        return status_->machinePosition;
    return *status_->workPosition + workOffset();
}

QString MachineSetup::queryStatus()
{
    // The offsets can be asked for only while the machine stands.
    const auto offsets = [this] {
        // The second status comes after the offsets are known, so listeners to statusChanged() can
        // then read positions worked out with them.
        if (status_ && (status_->isIdle() || status_->kind == MachineStateKind::Alarm))
            insertNext({parameters(), awaitStatus()});
    };
    return begin(SetupOperation::Status, {awaitStatus(), run(offsets)});
}

QString MachineSetup::jog(const AxisValues &delta, double feed)
{
    const QString command = jogCommand(delta, feed);
    if (command.isEmpty())
        return utf8(machine_texts::kSetupNothingToJog);
    return begin(SetupOperation::Jog, {awaitIdle(), request(command), awaitIdle()});
}

QString MachineSetup::startHeldJog(int axis, int direction, double feed)
{
    if (operation_ == SetupOperation::Jog && !session_.isRunning()) {
        // The key's first step is still on its way: the held jog carries on from it.
        operation_ = SetupOperation::HeldJog;
        steps_.clear();
        // A wait for status is dropped, but a request still out keeps waiting_ as it is: its
        // answer then leads to the first held piece through onRequestEnded().
        if (waiting_ && *waiting_ != Step::Kind::Request)
            waiting_.reset();
    } else if (const QString why = refusal(); !why.isEmpty()) {
        return why;
    } else {
        operation_ = SetupOperation::HeldJog;
        steps_.clear();
        waiting_.reset();
    }
    // The feed is per minute: at 600 the axis covers 10 units a second, and a piece is that times
    // its length in seconds. Each piece thus lasts equally long at any feed.
    const double piece = feed / 60.0 * kHeldPieceSeconds;
    heldStep_ = AxisValues{};
    (axis == 0 ? heldStep_.x : axis == 1 ? heldStep_.y : heldStep_.z) = direction < 0 ? -piece : piece;
    heldFeed_ = feed;
    released_ = false;
    cancelOnAnswer_ = false;
    heldAheadSeconds_ = 0;
    heldClock_.start();
    poll_->start();
    sendHeldPiece();
    return {};
}

// heldAheadSeconds_ estimates how much motion the machine still has to do: each piece adds its
// duration and passing time takes it away, down to zero. Keeping it small keeps the machine from
// running on far after release, while some of it must stay ahead to avoid stops between pieces.
void MachineSetup::sendHeldPiece()
{
    if (released_ || requestOut_ || operation_ != SetupOperation::HeldJog)
        return;
    const double elapsed = heldClock_.restart() / 1000.0;
    heldAheadSeconds_ = std::max(0.0, heldAheadSeconds_ - elapsed);
    // The tiny margin absorbs rounding: 0.1 added three times is slightly more than 0.3 and would
    // otherwise be taken as over a limit of 0.3.
    if (heldAheadSeconds_ + kHeldPieceSeconds > kHeldAheadSeconds + 1e-9)
        return;
    heldAheadSeconds_ += kHeldPieceSeconds;
    send(jogCommand(heldStep_, heldFeed_));
}

// The cancel goes out at once, and the queue becomes a single wait for Idle, so finished() comes
// when the machine stands and not when the key is let go.
void MachineSetup::releaseHeldJog()
{
    if (operation_ != SetupOperation::HeldJog || released_)
        return;
    released_ = true;
    session_.cancelJog();
    steps_ = {awaitIdle()};
    if (requestOut_) {
        cancelOnAnswer_ = true; // waits for idle once the piece is answered
        return;
    }
    waiting_.reset();
    next();
}

// Puts the steps at the front in the order given, so a Run step's follow-up is done before
// whatever was queued behind it.
void MachineSetup::insertNext(std::deque<Step> steps) { steps_.insert(steps_.begin(), steps.begin(), steps.end()); }

QString MachineSetup::zero(bool xy, bool z)
{
    if (!xy && !z)
        return utf8(machine_texts::kSetupNothingToJog);
    // Runs after "$#", since it needs the offsets in force. With G54 Z at -20 and G92 Z at 5,
    // zeroing only X and Y first writes -15 into G54 Z; clearing G92 then leaves the sum, and with
    // it the work Z, unchanged.
    const auto zeroHere = [this, xy, z] {
        // Clearing G92 must not move the axes that are not zeroed: their share of it goes into
        // G54 first.
        const AxisValues g54 = parameters_.value(QStringLiteral("G54"));
        const AxisValues g92 = parameters_.value(QStringLiteral("G92"));
        QString keep;
        if (!xy && g92.x != 0)
            keep += QStringLiteral(" X") + mm(g54.x + g92.x);
        if (!xy && g92.y != 0)
            keep += QStringLiteral(" Y") + mm(g54.y + g92.y);
        if (!z && g92.z != 0)
            keep += QStringLiteral(" Z") + mm(g54.z + g92.z);
        std::deque<Step> steps;
        if (!keep.isEmpty())
            steps.push_back(request(QStringLiteral("G10 L2 P1") + keep));
        // G92 is cleared before G10 L20, which works out the G54 offset from the current position
        // with G92 taken into account. In the other order, the clearing would shift the new zero.
        steps.push_back(request(QStringLiteral("G92.1")));
        if (xy)
            steps.push_back(request(QStringLiteral("G10 L20 P1 X0 Y0")));
        if (z)
            steps.push_back(request(QStringLiteral("G10 L20 P1 Z0")));
        const char *done = xy && z ? machine_texts::kZeroXYZDone
                           : xy    ? machine_texts::kZeroXYDone
                                   : machine_texts::kZeroZDone;
        // The offsets and status are read again so that the displayed position follows the new
        // zero. The last step ends the operation itself in order to pass its message.
        steps.insert(steps.end(), {parameters(), awaitStatus(), run([this, done] { succeed(utf8(done)); })});
        insertNext(std::move(steps));
    };
    return begin(SetupOperation::Zero, {awaitIdle(), parameters(), run(zeroHere)});
}

QString MachineSetup::probe(const ProbeSettings &settings)
{
    const auto setZero = [this, settings] {
        // A result without a success flag counts as no contact, so no zero is set from it.
        if (!probe_ || !probe_->succeeded.value_or(false)) {
            fail(utf8(machine_texts::kProbeNoContact).arg(formatReal(settings.distanceMm)));
            return;
        }
        // The zero from where the probe touched, not from where the machine came to rest; the
        // G92 share of X and Y goes into G54 so that clearing it moves neither.
        const AxisValues g54 = parameters_.value(QStringLiteral("G54"));
        const AxisValues g92 = parameters_.value(QStringLiteral("G92"));
        QString offsets = QStringLiteral("G10 L2 P1");
        if (g92.x != 0)
            offsets += QStringLiteral(" X") + mm(g54.x + g92.x);
        if (g92.y != 0)
            offsets += QStringLiteral(" Y") + mm(g54.y + g92.y);
        const double contactZ = probe_->values.z;
        // The contact is in machine coordinates. Touching at Z -42.5 on a plate of 10 puts G54 Z
        // at -52.5, so the contact point reads Z 10 and the surface under the plate reads 0.
        offsets += QStringLiteral(" Z") + mm(contactZ - settings.plateMm);
        const QString done = utf8(machine_texts::kProbeDone).arg(formatReal(settings.plateMm), mm(contactZ));
        // The retract comes after both offset commands, as its height is meant in the new zero:
        // with a plate of 10 and a safe height of 5 it goes to Z 15. It relies on the G90 set by
        // the probing command.
        insertNext({request(offsets), request(QStringLiteral("G92.1")),
                    request(QStringLiteral("G0 Z") + mm(settings.plateMm + settings.safeHeightMm)), awaitIdle(),
                    parameters(), run([this, done] { succeed(done); })});
    };
    const auto probeDown = [this, settings, setZero] {
        const std::optional<AxisValues> work = workPosition();
        if (!work) {
            fail(utf8(machine_texts::kSetupNoStatus));
            return;
        }
        // GRBL's "$#" answer also carries the last probe's "PRB" line, and that was read just
        // before. Without the reset, an old contact could pass for the result of this probe.
        probe_.reset();
        // Absolute, so that a failed probe leaves the machine in G90 as the program expects.
        insertNext({request(QStringLiteral("G21 G90 G38.2 Z%1 F%2")
                                .arg(mm(work->z - settings.distanceMm), formatReal(settings.feed))),
                    run(setZero)});
    };
    probeDistanceMm_ = settings.distanceMm;
    return begin(SetupOperation::Probe, {awaitIdle(), parameters(), awaitStatus(), run(probeDown)});
}

// The lines are asked for only once the work position is known, because they depend on where the
// machine stands. An empty position ends the operation before any line is sent.
QString MachineSetup::trace(std::function<QStringList(const AxisValues &start)> traceFrom)
{
    const auto traceHere = [this, traceFrom] {
        const std::optional<AxisValues> work = workPosition();
        if (!work) {
            fail(utf8(machine_texts::kSetupNoStatus));
            return;
        }
        std::deque<Step> steps;
        for (const QString &line : traceFrom(*work))
            steps.push_back(request(line));
        // GRBL answers a motion line when it has taken it in, not when the move is done, so the
        // end is reported only after Idle.
        steps.insert(steps.end(), {awaitIdle(), run([this] { succeed(utf8(machine_texts::kTraceDone)); })});
        insertNext(std::move(steps));
    };
    return begin(SetupOperation::Trace, {awaitIdle(), parameters(), awaitStatus(), run(traceHere)});
}

// Rebuilds the table from the values last reported. An id without a description is still listed,
// with a general name and no unit.
void MachineSetup::takeSettingsTable()
{
    settingsTable_.clear();
    for (auto it = settings_.cbegin(); it != settings_.cend(); ++it) {
        const GrblSettingInfo *info = grblSettingInfo(it.key());
        settingsTable_.push_back({it.key(), utf8(info ? info->name : machine_texts::kSettingUnknown), it.value(),
                                  info ? utf8(info->unit) : QString()});
    }
    emit settingsRead();
}

QString MachineSetup::readSettings()
{
    // Like every operation, it first hears from the machine: a board that restarts when its
    // port is opened would lose a line sent before it has started.
    return begin(SetupOperation::ReadSettings, {awaitStatus(), run([this] { settings_.clear(); }),
                                                request(QStringLiteral("$$")), run([this] { takeSettingsTable(); })});
}

QString MachineSetup::writeSetting(int id, const QString &value)
{
    const QString text = value.trimmed();
    // The value goes into a command line: a line end would start a second command, and "?",
    // "!", "~" act the moment the machine reads them. Letters and signs are left to the
    // machine, which names what is wrong with them.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z.+-]{1,20}$"));
    if (!plain.match(text).hasMatch())
        return utf8(machine_texts::kSettingValueUnusable).arg(text);
    const auto readBack = [this, id, text] {
        // The firmware may keep it otherwise (a whole number, say): what it shows is what counts.
        takeSettingsTable();
        const QString back = settings_.value(id);
        const auto wanted = parseReal(text);
        const auto read = parseReal(back);
        // Compared as numbers, since the notation may differ: "500" and "500.0" agree. A value
        // that does not read as a number on either side counts as not confirmed, though the table
        // already shows what the machine answered.
        if (wanted && read && std::fabs(*wanted - *read) < 1e-6)
            succeed(utf8(machine_texts::kSettingWritten).arg(id).arg(back));
        else
            fail(utf8(machine_texts::kSettingNotReadBack).arg(id).arg(back));
    };
    return begin(SetupOperation::WriteSetting,
                 {awaitStatus(), request(QStringLiteral("$%1=%2").arg(id).arg(text)),
                  run([this] { settings_.clear(); }), request(QStringLiteral("$$")), run(readBack)});
}

} // namespace koruvan
