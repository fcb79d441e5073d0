#pragma once
// Streaming a job (a list of command lines) to the engraving machine for the machine window
// and koruvan-cli: the send list and a job that runs to its end. The conversation itself
// is the machine session's (MachineSession over GrblProtocol); run() and request() wait for
// its end on the event loop.
//
// While a job or a request waits for the machine, a second job is refused
// (Outcome::AlreadyRunning) and the running one goes on. A stop, a machine error or a
// silent machine empties the send list.

#include "grbl_protocol.h"
#include "machine_lines.h"
#include "machine_session.h"

#include <QObject>
#include <QStringList>

namespace koruvan {

class MachineTransport;

class NcStreamer : public QObject
{
    Q_OBJECT
public:
    using Mode = StreamMode;
    using Outcome = StreamOutcome;
    static constexpr int kReceiveBufferBytes = GrblProtocol::kReceiveBufferBytes;
    static constexpr int kSilenceTimeoutMs = GrblProtocol::kSilenceTimeoutMs;

    explicit NcStreamer(MachineTransport &link, QObject *parent = nullptr);

    MachineTransport &link() { return m_session.transport(); }
    MachineSession &session() { return m_session; }

    void setMode(Mode mode) { protocol().setMode(mode); }
    Mode mode() const { return m_session.protocol().mode(); }
    // The wait after each line in fixed-wait mode.
    void setLineWaitMs(int ms) { protocol().setLineWaitMs(ms); }
    int lineWaitMs() const { return m_session.protocol().lineWaitMs(); }
    void setSilenceTimeoutMs(int ms) { protocol().setSilenceTimeoutMs(ms); }
    // Also stop on "error:N"/"ALARM:N" in fixed-wait mode (the command line wants this; the
    // window's fixed-wait mode only logs answers).
    void setStopOnMachineError(bool on) { protocol().setStopOnMachineError(on); }
    // Added to the message of a job refused with "error:9" (the machine is locked): what
    // the user can do about it.
    void setLockedHint(const QString &hint) { protocol().setLockedHint(hint); }

    const QStringList &sendList() const { return m_sendList; }
    void setSendList(const QStringList &lines);

    // Runs for each line when it is taken, before it is sent: false ends the job there
    // (Outcome::Refused) without sending the line.
    using LineCheck = GrblProtocol::LineCheck;
    void setLineCheck(LineCheck check) { protocol().setLineCheck(std::move(check)); }

    // Streams the send list from its first line, unless the streamer is busy, and returns
    // once the job has ended.
    Outcome run();
    bool isRunning() const { return m_session.isJobRunning(); }
    // A job or a request is waiting for the machine.
    bool isBusy() const { return m_session.isBusy(); }
    static bool anyJobRunning() { return MachineSession::anyJobRunning(); }

    // Empties the send list and resets the machine (0x18); what is waiting is logged. A
    // fixed-wait job ends after the line it is on; nothing more is sent.
    void stop();
    // Feed hold "!" and resume "~"; while paused no line is sent.
    void pause() { m_session.pause(); }
    void resume() { m_session.resume(); }
    bool isPaused() const { return m_session.isPaused(); }

    // Sends one command in acknowledged fashion (outside the send list) and returns once
    // it is answered; used to greet the machine and to unlock it.
    Outcome request(const QString &command);

    // Asks for a status report ("?", a real-time byte the machine does not count in its
    // buffer); it arrives through statusReported().
    void pollStatus() { m_session.pollStatus(); }
    // Between jobs: takes what the machine sent, reports status reports and logs the rest.
    void takeIdleAnswers();
    // Reads what the machine sent and logs its complete lines. With `sayWhenNothing`, a
    // read that completes no line logs that nothing was received.
    void readAndLog(bool sayWhenNothing = false);

    // The message of the last MachineError or MachineSilent outcome.
    QString lastFailureMessage() const { return m_session.lastFailureMessage(); }

signals:
    void sendListChanged();
    void lineStarted(int index);
    // Fixed-wait: the line was processed; acknowledged: the machine answered it.
    void lineDone(int index);
    void logged(const QString &entry);
    void pausedChanged(bool paused);
    // A job or request started waiting for the machine (true) or no longer waits (false).
    void busyChanged(bool busy);
    // A job or request ended, or the link was closed.
    void wake();
    // "$H" was answered "error:5": the machine has no homing cycle. Not a failure.
    void homingUnavailable();
    void statusReported(const koruvan::MachineStatus &status);
    // A "$N=value" line of the machine's settings.
    void machineSetting(int id, double value);

private:
    GrblProtocol &protocol() { return m_session.protocol(); }
    // Waits on the event loop for the end of what `started` began; its outcome.
    template <typename Start>
    Outcome waitForEnd(void (MachineSession::*ended)(StreamOutcome), Start started);
    void clearSendList();

    MachineSession m_session;
    QStringList m_sendList;
};

} // namespace koruvan
