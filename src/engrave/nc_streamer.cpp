/*
 * Runs the session's jobs and requests as blocking calls while events keep being handled. run and
 * request share waitForEnd, which starts the work and spins a nested event loop until the matching
 * end signal delivers the outcome. The constructor passes the session's signals on to this
 * object's listeners. The send list is kept here between runs and is emptied by stop or by an end
 * that emptiesSendList selects.
 */
#include "nc_streamer.h"

#include "machine_texts.h"
#include "machine_transport.h"

#include <QEventLoop>

namespace koruvan {

namespace {

// What QEventLoop::exec() returns once the application is quitting: no loop runs any more,
// so the job is stopped instead of waited for.
constexpr int kQuitting = -1;

// After other outcomes the list stays as it is, so run can send the same lines again.
bool emptiesSendList(StreamOutcome outcome)
{
    return outcome == StreamOutcome::MachineError || outcome == StreamOutcome::MachineSilent;
}

} // namespace

NcStreamer::NcStreamer(MachineTransport &link, QObject *parent) : QObject(parent), m_session(link)
{
    connect(&m_session, &MachineSession::lineStarted, this, &NcStreamer::lineStarted);
    connect(&m_session, &MachineSession::lineDone, this, &NcStreamer::lineDone);
    connect(&m_session, &MachineSession::logged, this, &NcStreamer::logged);
    connect(&m_session, &MachineSession::pausedChanged, this, &NcStreamer::pausedChanged);
    connect(&m_session, &MachineSession::busyChanged, this, &NcStreamer::busyChanged);
    connect(&m_session, &MachineSession::homingUnavailable, this, &NcStreamer::homingUnavailable);
    connect(&m_session, &MachineSession::statusReported, this, &NcStreamer::statusReported);
    connect(&m_session, &MachineSession::machineSetting, this, &NcStreamer::machineSetting);
    // Connected before any waitForEnd connection, so the list is already cleared and wake emitted
    // when the waiting call learns the outcome.
    for (auto ended : {&MachineSession::jobEnded, &MachineSession::requestEnded}) {
        connect(&m_session, ended, this, [this](StreamOutcome outcome) {
            if (emptiesSendList(outcome))
                clearSendList();
            emit wake();
        });
    }
    // A closed link by itself only emits wake; the send list is not touched here.
    connect(&link, &MachineTransport::closed, this, &NcStreamer::wake);
}

void NcStreamer::setSendList(const QStringList &lines)
{
    m_sendList = lines;
    emit sendListChanged();
}

void NcStreamer::clearSendList()
{
    m_sendList.clear();
    emit sendListChanged();
}

template <typename Start>
NcStreamer::Outcome NcStreamer::waitForEnd(void (MachineSession::*ended)(StreamOutcome), Start started)
{
    Outcome outcome = Outcome::Stopped;
    bool over = false;
    QEventLoop loop;
    // Connected before the start, so an end signalled from within started() is not missed. In that
    // case quit() has no loop to end yet, and the over flag keeps exec() from being entered.
    const QMetaObject::Connection connection = connect(&m_session, ended, &loop, [&](StreamOutcome end) {
        outcome = end;
        over = true;
        loop.quit();
    });
    // The end signal would belong to the work already under way, so there is nothing to wait for.
    if (started() == Outcome::AlreadyRunning) {
        disconnect(connection);
        return Outcome::AlreadyRunning;
    }
    while (!over) {
        if (loop.exec() == kQuitting) {
            // If stopping brings no end signal before the disconnect, the outcome keeps its
            // initial value, Stopped.
            stop();
            break;
        }
    }
    disconnect(connection);
    return outcome;
}

NcStreamer::Outcome NcStreamer::run()
{
    if (isBusy())
        return Outcome::AlreadyRunning;
    return waitForEnd(&MachineSession::jobEnded, [this] { return m_session.startJob(m_sendList); });
}

NcStreamer::Outcome NcStreamer::request(const QString &command)
{
    return waitForEnd(&MachineSession::requestEnded, [this, &command] { return m_session.request(command); });
}

void NcStreamer::stop()
{
    // Emptied before the session is told, so slots that run during its stop already find no lines.
    clearSendList();
    m_session.stop();
    emit wake();
}

void NcStreamer::takeIdleAnswers()
{
    // While busy, waiting input is left alone here; readAndLog has no such check.
    if (!isBusy())
        m_session.takeWaiting();
}

void NcStreamer::readAndLog(bool sayWhenNothing)
{
    if (m_session.takeWaiting() == 0 && sayWhenNothing)
        emit logged(QString::fromUtf8(texts::kNothingReceivedLog));
}

} // namespace koruvan
