#include "machine/machine_setup.h"

#include "machine/machine_lines.h"
#include "machine/machine_setup_lines.h"
#include "machine/machine_setup_texts.h"
#include "machine/machine_transport.h"
#include "canvas/numbers.h"

#include <QRegularExpression>
#include <QTimer>

#include <cmath>

namespace koruvan {

namespace {

QString utf8(const char *text) { return QString::fromUtf8(text); }
QString mm(double value) { return formatCoordinate(value); }

} // namespace

MachineSetup::MachineSetup(MachineSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_poll(new QTimer(this))
{
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &MachineSetup::poll);
    connect(&m_session, &MachineSession::requestEnded, this, &MachineSetup::onRequestEnded);
    connect(&m_session, &MachineSession::statusReported, this, &MachineSetup::onStatus);
    connect(&m_session, &MachineSession::errorAnswered, this, [this](int index, int code) {
        if (m_requestOut && index < 0)
            m_errorCode = code;
    });
    connect(&m_session, &MachineSession::alarmRaised, this, [this](int code) {
        if (!isBusy())
            return;
        m_alarmCode = code;
        if (!m_requestOut)
            fail(failureText()); // a reset or limit while the machine moved for us
    });
    connect(&m_session, &MachineSession::parameterReported, this, [this](const ParameterReport &parameter) {
        if (parameter.name == QLatin1String("PRB"))
            m_probe = parameter;
        else
            m_parameters[parameter.name] = parameter.values;
    });
    connect(&m_session, &MachineSession::machineSetting, this,
            [this](int id, double value) { m_settings[id] = formatReal(value); });
    // A job may change the offsets; "$#" tells them again.
    connect(&m_session, &MachineSession::jobEnded, this, [this] { m_parametersKnown = false; });
}

QString MachineSetup::refusal() const
{
    if (m_session.isRunning())
        return utf8(texts::kSetupDuringJob);
    if (!m_session.transport().isOpen())
        return utf8(texts::kSetupPortClosed);
    if (isBusy() || m_session.isBusy())
        return utf8(texts::kSetupBusy);
    return {};
}

QString MachineSetup::begin(SetupOperation operation, std::deque<Step> steps)
{
    if (const QString why = refusal(); !why.isEmpty())
        return why;
    m_operation = operation;
    m_steps = std::move(steps);
    m_poll->start();
    emit started(operation);
    next();
    return {};
}

void MachineSetup::next()
{
    if (m_operation == SetupOperation::HeldJog && !m_released)
        return; // its pieces go out as the machine takes them
    while (isBusy() && !m_waiting) {
        if (m_steps.empty()) {
            succeed();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (m_session.isRunning()) {
            fail(utf8(texts::kSetupDuringJob)); // a job started between two steps
            return;
        }
        switch (step.kind) {
        case Step::Kind::Request:
            send(step.command);
            break;
        case Step::Kind::Parameters:
            m_parameters.clear();
            m_parametersKnown = false;
            m_steps.push_front(run([this] { m_parametersKnown = true; }));
            send(QStringLiteral("$#"));
            break;
        case Step::Kind::AwaitStatus:
        case Step::Kind::AwaitIdle:
            m_waiting = step.kind;
            m_staleReports = m_session.protocol().statusRequestsUnanswered();
            m_waitClock.start();
            // A report read now goes on from the event loop, not from inside this loop.
            poll();
            return;
        case Step::Kind::Run:
            step.run();
            break;
        }
    }
}

void MachineSetup::goOn()
{
    m_waiting.reset();
    QMetaObject::invokeMethod(this, &MachineSetup::next, Qt::QueuedConnection);
}

void MachineSetup::send(const QString &command)
{
    if (!m_session.transport().isOpen()) {
        // A closed port answers every request at once: nothing would have moved.
        fail(utf8(texts::kSetupPortClosed));
        return;
    }
    m_sentCommand = command;
    m_errorCode.reset();
    m_alarmCode.reset();
    m_requestOut = true;
    m_waiting = Step::Kind::Request;
    if (m_session.requestWithoutReset(command) == StreamOutcome::AlreadyRunning) {
        m_requestOut = false;
        fail(utf8(texts::kSetupBusy));
    }
}

void MachineSetup::onRequestEnded(StreamOutcome outcome)
{
    if (!m_requestOut)
        return;
    m_requestOut = false;
    if (outcome != StreamOutcome::Finished) {
        if (outcome == StreamOutcome::MachineError)
            fail(failureText());
        else if (outcome == StreamOutcome::DeviceLost || outcome == StreamOutcome::MachineSilent)
            fail(m_session.lastFailureMessage().isEmpty() ? utf8(texts::kSetupNoStatus)
                                                          : m_session.lastFailureMessage());
        else
            fail(utf8(texts::kSetupStopped));
        return;
    }
    if (m_operation == SetupOperation::HeldJog) {
        if (m_cancelOnAnswer) {
            // The piece may have started after the cancel sent on release.
            m_cancelOnAnswer = false;
            m_session.cancelJog();
        }
        if (!m_released) {
            m_waiting.reset();
            sendHeldPiece();
            return;
        }
    }
    // From the event loop: the session is still passing on the events of this answer.
    goOn();
}

void MachineSetup::onStatus(const MachineStatus &status)
{
    m_status = status;
    emit statusChanged(status);
    if (!m_waiting || *m_waiting == Step::Kind::Request)
        return;
    if (m_staleReports > 0) {
        --m_staleReports; // asked for before the wait began
        return;
    }
    m_waitClock.start();
    if (*m_waiting == Step::Kind::AwaitStatus || status.isIdle()) {
        goOn();
    } else if (status.kind == MachineStateKind::Alarm) {
        fail(utf8(texts::kSetupAlarmState));
    }
}

void MachineSetup::poll()
{
    if (!isBusy()) {
        m_poll->stop();
        return;
    }
    if (m_operation == SetupOperation::HeldJog && !m_released)
        sendHeldPiece();
    const bool waitingForStatus = m_waiting && *m_waiting != Step::Kind::Request;
    if (!waitingForStatus && m_operation != SetupOperation::HeldJog)
        return;
    if (waitingForStatus && m_waitClock.elapsed() > kStatusWaitMs) {
        fail(utf8(texts::kSetupNoStatus));
        return;
    }
    if (!m_session.isBusy())
        m_session.takeWaiting(); // between requests the answers wait in the transport
    m_session.pollStatus();
}

QString MachineSetup::failureText() const
{
    if (m_alarmCode) {
        if (m_operation == SetupOperation::Probe && *m_alarmCode == 5)
            return utf8(texts::kProbeNoContact).arg(formatReal(m_probeDistanceMm));
        if (m_operation == SetupOperation::Probe && *m_alarmCode == 4)
            return utf8(texts::kProbeAlreadyTouching);
        return utf8(texts::kSetupAlarm)
            .arg(QStringLiteral("ALARM:%1 %2")
                     .arg(*m_alarmCode)
                     .arg(m_session.protocol().reasons().alarm(*m_alarmCode)));
    }
    const QString reason =
        m_errorCode
            ? QStringLiteral("error:%1 %2").arg(*m_errorCode).arg(m_session.protocol().reasons().error(*m_errorCode))
            : m_session.lastFailureMessage();
    if (m_operation == SetupOperation::WriteSetting && m_sentCommand.startsWith(QLatin1Char('$'))) {
        const QString setting = m_sentCommand.mid(1);
        return utf8(texts::kSettingRefused).arg(setting.section('=', 0, 0), setting.section('=', 1), reason);
    }
    return utf8(texts::kSetupCommandRefused).arg(m_sentCommand, reason);
}

void MachineSetup::fail(const QString &message) { end(false, message); }

void MachineSetup::succeed(const QString &message) { end(true, message); }

void MachineSetup::end(bool ok, const QString &message)
{
    if (!isBusy())
        return;
    const SetupOperation operation = m_operation;
    if (operation == SetupOperation::HeldJog && !m_released)
        m_session.cancelJog(); // never leave a held jog running
    m_operation = SetupOperation::None;
    m_steps.clear();
    m_waiting.reset();
    m_released = false;
    m_cancelOnAnswer = false;
    m_poll->stop();
    // A request still out (an alarm came first) ends on its own; its answer is no longer ours.
    m_requestOut = false;
    emit finished(operation, ok, message);
}

AxisValues MachineSetup::workOffset() const
{
    return m_parameters.value(QStringLiteral("G54")) + m_parameters.value(QStringLiteral("G92"));
}

std::optional<AxisValues> MachineSetup::workPosition() const
{
    if (!m_status || !m_status->machinePosition)
        return std::nullopt;
    if (m_status->positionKind == QLatin1String("WPos") || m_status->workOffsetReported || !m_parametersKnown)
        return m_status->workPosition;
    return *m_status->machinePosition - workOffset();
}

std::optional<AxisValues> MachineSetup::machinePosition() const
{
    if (!m_status || !m_status->machinePosition)
        return std::nullopt;
    if (m_status->positionKind == QLatin1String("MPos") || m_status->workOffsetReported || !m_parametersKnown)
        return m_status->machinePosition;
    return *m_status->workPosition + workOffset();
}

QString MachineSetup::queryStatus()
{
    // The offsets can be asked for only while the machine stands.
    const auto offsets = [this] {
        if (m_status && (m_status->isIdle() || m_status->kind == MachineStateKind::Alarm))
            insertNext({parameters(), awaitStatus()});
    };
    return begin(SetupOperation::Status, {awaitStatus(), run(offsets)});
}

QString MachineSetup::jog(const AxisValues &delta, double feed)
{
    const QString command = jogCommand(delta, feed);
    if (command.isEmpty())
        return utf8(texts::kSetupNothingToJog);
    return begin(SetupOperation::Jog, {awaitIdle(), request(command), awaitIdle()});
}

QString MachineSetup::startHeldJog(int axis, int direction, double feed)
{
    if (m_operation == SetupOperation::Jog && !m_session.isRunning()) {
        // The key's first step is still on its way: the held jog carries on from it.
        m_operation = SetupOperation::HeldJog;
        m_steps.clear();
        if (m_waiting && *m_waiting != Step::Kind::Request)
            m_waiting.reset();
    } else if (const QString why = refusal(); !why.isEmpty()) {
        return why;
    } else {
        m_operation = SetupOperation::HeldJog;
        m_steps.clear();
        m_waiting.reset();
    }
    const double piece = feed / 60.0 * kHeldPieceSeconds;
    m_heldStep = AxisValues{};
    (axis == 0 ? m_heldStep.x : axis == 1 ? m_heldStep.y : m_heldStep.z) = direction < 0 ? -piece : piece;
    m_heldFeed = feed;
    m_released = false;
    m_cancelOnAnswer = false;
    m_heldAheadSeconds = 0;
    m_heldClock.start();
    m_poll->start();
    sendHeldPiece();
    return {};
}

void MachineSetup::sendHeldPiece()
{
    if (m_released || m_requestOut || m_operation != SetupOperation::HeldJog)
        return;
    const double elapsed = m_heldClock.restart() / 1000.0;
    m_heldAheadSeconds = std::max(0.0, m_heldAheadSeconds - elapsed);
    if (m_heldAheadSeconds + kHeldPieceSeconds > kHeldAheadSeconds + 1e-9)
        return;
    m_heldAheadSeconds += kHeldPieceSeconds;
    send(jogCommand(m_heldStep, m_heldFeed));
}

void MachineSetup::releaseHeldJog()
{
    if (m_operation != SetupOperation::HeldJog || m_released)
        return;
    m_released = true;
    m_session.cancelJog();
    m_steps = {awaitIdle()};
    if (m_requestOut) {
        m_cancelOnAnswer = true; // waits for idle once the piece is answered
        return;
    }
    m_waiting.reset();
    next();
}

void MachineSetup::insertNext(std::deque<Step> steps) { m_steps.insert(m_steps.begin(), steps.begin(), steps.end()); }

QString MachineSetup::zero(bool xy, bool z)
{
    if (!xy && !z)
        return utf8(texts::kSetupNothingToJog);
    const auto zeroHere = [this, xy, z] {
        // Clearing G92 must not move the axes that are not zeroed: their share of it goes into
        // G54 first.
        const AxisValues g54 = m_parameters.value(QStringLiteral("G54"));
        const AxisValues g92 = m_parameters.value(QStringLiteral("G92"));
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
        steps.push_back(request(QStringLiteral("G92.1")));
        if (xy)
            steps.push_back(request(QStringLiteral("G10 L20 P1 X0 Y0")));
        if (z)
            steps.push_back(request(QStringLiteral("G10 L20 P1 Z0")));
        const char *done = xy && z ? texts::kZeroXYZDone : xy ? texts::kZeroXYDone : texts::kZeroZDone;
        steps.insert(steps.end(), {parameters(), awaitStatus(), run([this, done] { succeed(utf8(done)); })});
        insertNext(std::move(steps));
    };
    return begin(SetupOperation::Zero, {awaitIdle(), parameters(), run(zeroHere)});
}

QString MachineSetup::probe(const ProbeSettings &settings)
{
    const auto setZero = [this, settings] {
        if (!m_probe || !m_probe->succeeded.value_or(false)) {
            fail(utf8(texts::kProbeNoContact).arg(formatReal(settings.distanceMm)));
            return;
        }
        // The zero from where the probe touched, not from where the machine came to rest; the
        // G92 share of X and Y goes into G54 so that clearing it moves neither.
        const AxisValues g54 = m_parameters.value(QStringLiteral("G54"));
        const AxisValues g92 = m_parameters.value(QStringLiteral("G92"));
        QString offsets = QStringLiteral("G10 L2 P1");
        if (g92.x != 0)
            offsets += QStringLiteral(" X") + mm(g54.x + g92.x);
        if (g92.y != 0)
            offsets += QStringLiteral(" Y") + mm(g54.y + g92.y);
        const double contactZ = m_probe->values.z;
        offsets += QStringLiteral(" Z") + mm(contactZ - settings.plateMm);
        const QString done = utf8(texts::kProbeDone).arg(formatReal(settings.plateMm), mm(contactZ));
        insertNext({request(offsets), request(QStringLiteral("G92.1")),
                    request(QStringLiteral("G0 Z") + mm(settings.plateMm + settings.safeHeightMm)), awaitIdle(),
                    parameters(), run([this, done] { succeed(done); })});
    };
    const auto probeDown = [this, settings, setZero] {
        const std::optional<AxisValues> work = workPosition();
        if (!work) {
            fail(utf8(texts::kSetupNoStatus));
            return;
        }
        m_probe.reset();
        // Absolute, so that a failed probe leaves the machine in G90 as the program expects.
        insertNext({request(QStringLiteral("G21 G90 G38.2 Z%1 F%2")
                                .arg(mm(work->z - settings.distanceMm), formatReal(settings.feed))),
                    run(setZero)});
    };
    m_probeDistanceMm = settings.distanceMm;
    return begin(SetupOperation::Probe, {awaitIdle(), parameters(), awaitStatus(), run(probeDown)});
}

QString MachineSetup::trace(std::function<QStringList(const AxisValues &start)> traceFrom)
{
    const auto traceHere = [this, traceFrom] {
        const std::optional<AxisValues> work = workPosition();
        if (!work) {
            fail(utf8(texts::kSetupNoStatus));
            return;
        }
        std::deque<Step> steps;
        for (const QString &line : traceFrom(*work))
            steps.push_back(request(line));
        steps.insert(steps.end(), {awaitIdle(), run([this] { succeed(utf8(texts::kTraceDone)); })});
        insertNext(std::move(steps));
    };
    return begin(SetupOperation::Trace, {awaitIdle(), parameters(), awaitStatus(), run(traceHere)});
}

void MachineSetup::takeSettingsTable()
{
    m_settingsTable.clear();
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
        const GrblSettingInfo *info = grblSettingInfo(it.key());
        m_settingsTable.push_back({it.key(), utf8(info ? info->name : texts::kSettingUnknown), it.value(),
                                   info ? utf8(info->unit) : QString()});
    }
    emit settingsRead();
}

QString MachineSetup::readSettings()
{
    return begin(SetupOperation::ReadSettings, {run([this] { m_settings.clear(); }), request(QStringLiteral("$$")),
                                                run([this] { takeSettingsTable(); })});
}

QString MachineSetup::writeSetting(int id, const QString &value)
{
    const QString text = value.trimmed();
    // The value goes into a command line: a line end would start a second command, and "?",
    // "!", "~" act the moment the machine reads them. Letters and signs are left to the
    // machine, which names what is wrong with them.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z.+-]{1,20}$"));
    if (!plain.match(text).hasMatch())
        return utf8(texts::kSettingValueUnusable).arg(text);
    const auto readBack = [this, id, text] {
        // The firmware may keep it otherwise (a whole number, say): what it shows is what counts.
        takeSettingsTable();
        const QString back = m_settings.value(id);
        const auto wanted = parseReal(text);
        const auto read = parseReal(back);
        if (wanted && read && std::fabs(*wanted - *read) < 1e-6)
            succeed(utf8(texts::kSettingWritten).arg(id).arg(back));
        else
            fail(utf8(texts::kSettingNotReadBack).arg(id).arg(back));
    };
    return begin(SetupOperation::WriteSetting,
                 {request(QStringLiteral("$%1=%2").arg(id).arg(text)), run([this] { m_settings.clear(); }),
                  request(QStringLiteral("$$")), run(readBack)});
}

} // namespace koruvan
