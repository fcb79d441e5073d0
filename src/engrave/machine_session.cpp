/*
 * Moves bytes between the transport and the protocol and turns the protocol's queued events into
 * signals. The usual path is followTransport(), a protocol call stamped with now(), then flush(),
 * which sends the output, emits the events and rearms the timer. Bytes arrive through
 * onReadyRead() while the protocol is busy and through takeWaiting() otherwise; both end in
 * feed(). Calls that may run an event loop go through inProtocol(), which postpones reads until
 * the outermost one is back.
 */
#include "machine_session.h"

#include "machine_texts.h"
#include "machine_transport.h"

#include <QTimer>

#include <algorithm>
#include <type_traits>

namespace koruvan {

template <typename Call>
auto MachineSession::inProtocol(Call call)
{
    ++m_inProtocol;
    // A void call yields a dummy 0, so the depth can be lowered after either kind of call.
    const auto result = [&] {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return 0;
        } else {
            return call();
        }
    }();
    // With nested calls the depth goes 2, 1, 0 and only the last step releases the read. It is
    // queued, so the caller goes on to its own flush() first.
    if (--m_inProtocol == 0 && m_readPending) {
        m_readPending = false;
        QMetaObject::invokeMethod(this, &MachineSession::onReadyRead, Qt::QueuedConnection);
    }
    return result;
}

MachineSession::MachineSession(MachineTransport &transport, QObject *parent)
    : QObject(parent), m_transport(transport), m_timer(new QTimer(this))
{
    // Started once and never restarted: the protocol's deadlines are compared with this clock.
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
    // The protocol learns of the closing first, so that flush() can emit the events it causes.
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

// Counts Logged events, not bytes. The counter is zeroed here and raised by the flush() inside
// feed(), which runs even when nothing was waiting.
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
    // onReadyRead() ignores bytes announced before the wait began, so they are fetched here. With
    // the wait already over they stay in the transport.
    if (m_protocol.isBusy())
        feed(m_transport.readAll()); // the greeting may be here already
    return outcome;
}

StreamOutcome MachineSession::startJob()
{
    if (m_protocol.isBusy())
        return StreamOutcome::AlreadyRunning;
    // Also tells the protocol whether the transport is open; startJob() has no followTransport()
    // of its own.
    takeWaiting();
    const StreamOutcome outcome = inProtocol([this] { return m_protocol.startJob(m_sendList, now()); });
    flush();
    return outcome;
}

StreamOutcome MachineSession::request(const QString &command)
{
    // While busy, waiting bytes may answer what is running, so they are left to onReadyRead().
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
}

void MachineSession::resume()
{
    inProtocol([this] { m_protocol.resume(now()); });
    flush();
}

void MachineSession::pollStatus()
{
    followTransport();
    m_protocol.pollStatus();
    flush();
}

void MachineSession::flush()
{
    // A failed send updates the protocol before takeEvents(), so the resulting events go out in
    // this same pass.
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
            emit statusReported(event.status);
            break;
        case Kind::Setting:
            // Stored before the signal, so a slot reading machineSettings() finds the new value.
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
            emit errorAnswered(event.index, event.code);
            break;
        case Kind::Alarm:
            emit alarmRaised(event.code);
            break;
        case Kind::Parameter:
            emit parameterReported(event.parameter);
            break;
        case Kind::JobEnded:
        case Kind::RequestEnded:
            // Message and send list are updated before the end is signalled, so slots see both. A
            // failed request empties the list too; other outcomes leave both alone.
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
    // Comparing with m_jobCounted counts a job once however often flush() runs. A job that starts
    // and ends before this point leaves the total unchanged.
    const bool jobRunning = m_protocol.isJobRunning();
    if (jobRunning != m_jobCounted) {
        s_runningJobs += jobRunning ? 1 : -1;
        m_jobCounted = jobRunning;
    }
    const bool busy = m_protocol.isBusy();
    if (busy != m_wasBusy) {
        // Set before the signal, so a slot that gets back into flush() does not announce the same
        // change twice.
        m_wasBusy = busy;
        emit busyChanged(busy);
    }
    // A deadline 5000 ms away gives 1000: the timer ticks early and is set again here. One already
    // 30 ms past gives 0, firing on the next turn of the event loop.
    if (const auto due = m_protocol.nextDeadline())
        m_timer->start(static_cast<int>(std::clamp<qint64>(*due - now(), 0, 1000)));
    else
        m_timer->stop();
}

} // namespace koruvan
