#pragma once
// The program's side of the conversation with the machine, shared by the machine window and
// koruvan-cli: the protocol (GrblProtocol) over a transport, woken by the transport's bytes
// and by one timer for the protocol's next deadline. Nothing here waits or sleeps: the
// greeting, a request ("$$", "$X") and a job start, and their ends come as connected(),
// requestEnded() and jobEnded().
//
// While a job, a request or the greeting waits for the machine, a second job is refused
// (AlreadyRunning) and the running one goes on. A stop, a machine error or a silent machine
// empties the send list.
//
// Between jobs what the machine sends stays in the transport until takeWaiting() (the
// window's status poll, "受信"); a job or request first takes what waits, as answers to
// nothing of its own.

#include "grbl_protocol.h"
#include "machine_lines.h"
#include "motion_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QTimer;

namespace koruvan {

class MachineTransport;

class MachineSession : public QObject
{
    Q_OBJECT
public:
    // How long the greeting is waited for after opening: a restart takes about this long.
    static constexpr int kGreetingWaitMs = 2500;

    explicit MachineSession(MachineTransport &transport, QObject *parent = nullptr);

    MachineTransport &transport() { return m_transport; }
    GrblProtocol &protocol() { return m_protocol; }
    const GrblProtocol &protocol() const { return m_protocol; }

    void setMode(StreamMode mode) { m_protocol.setMode(mode); }
    StreamMode mode() const { return m_protocol.mode(); }
    // The wait after each line in fixed-wait mode.
    void setLineWaitMs(int ms) { m_protocol.setLineWaitMs(ms); }
    int lineWaitMs() const { return m_protocol.lineWaitMs(); }
    void setSilenceTimeoutMs(int ms) { m_protocol.setSilenceTimeoutMs(ms); }
    // Also stop on "error:N"/"ALARM:N" in fixed-wait mode (the command line wants this; the
    // window's fixed-wait mode only logs answers).
    void setStopOnMachineError(bool on) { m_protocol.setStopOnMachineError(on); }
    // Added to the message of a job refused with "error:9": what the user can do about it.
    void setLockedHint(const QString &hint) { m_protocol.setLockedHint(hint); }
    // Runs for each line when it is taken, before it is sent: false ends the job there
    // (Refused) without sending the line.
    void setLineCheck(GrblProtocol::LineCheck check) { m_protocol.setLineCheck(std::move(check)); }

    const QStringList &sendList() const { return m_sendList; }
    void setSendList(const QStringList &lines);

    // After the transport opened: waits for the machine's greeting, dropping what came
    // before it; connected() when it came or the wait is over (at once when closed).
    StreamOutcome connectMachine(int greetingWaitMs = kGreetingWaitMs);
    // Streams the send list from its first line; jobEnded() at its end. With the transport
    // closed the lines only go through the line check, and the job ends before this returns.
    StreamOutcome startJob();
    // One command outside the send list, in acknowledged fashion; requestEnded() once it is
    // answered (at once when the transport is closed).
    StreamOutcome request(const QString &command);
    // A request whose "error:N"/"ALARM:N" only ends it, without resetting the machine
    // (GrblProtocol::requestWithoutReset); the answer's code comes as errorAnswered() or
    // alarmRaised() first.
    StreamOutcome requestWithoutReset(const QString &command);
    // Stops a running jog (0x85).
    void cancelJog();
    // Empties the send list and resets the machine (0x18); what is waiting is logged. A
    // fixed-wait job ends after the line it is on; nothing more is sent.
    void stop();
    // Feed hold "!" and resume "~"; while paused no line is sent.
    void pause();
    void resume();
    // Asks for a status report ("?"); it arrives through statusReported().
    void pollStatus();
    // Reads what waits in the transport; the number of log entries that made.
    int takeWaiting();
    // takeWaiting(); with `sayWhenNothing`, logs that nothing was received when nothing was.
    void readAndLog(bool sayWhenNothing = false);

    bool isBusy() const { return m_protocol.isBusy(); }
    bool isRunning() const { return m_protocol.isJobRunning(); }
    bool isPaused() const { return m_protocol.isPaused(); }
    // The failure message of the last job or request that ended with MachineError or
    // MachineSilent.
    QString lastFailureMessage() const { return m_failureMessage; }
    // The machine's motion settings from its "$$" answer; GRBL's defaults until then.
    const MotionSettings &machineSettings() const { return m_settings; }

    // Some job of any session in this program is running (the NC program must not be
    // rewritten under it).
    static bool anyJobRunning() { return s_runningJobs > 0; }

signals:
    void sendListChanged();
    void lineStarted(int index);
    // Fixed-wait: the line was processed; acknowledged: the machine answered it.
    void lineDone(int index);
    void logged(const QString &entry);
    void pausedChanged(bool paused);
    // A job, request or the greeting started waiting for the machine, or no longer waits.
    void busyChanged(bool busy);
    // "$H" was answered "error:5": the machine has no homing cycle. Not a failure.
    void homingUnavailable();
    void statusReported(const koruvan::MachineStatus &status);
    // A coordinate parameter line ("$#", a probe's "[PRB:…]").
    void parameterReported(const koruvan::ParameterReport &parameter);
    // "error:N" (index -1 for a request) and "ALARM:N" as they come.
    void errorAnswered(int index, int code);
    void alarmRaised(int code);
    // A "$N=value" line of the machine's settings.
    void machineSetting(int id, double value);
    void greeted(const QString &greeting);
    void connected();
    void jobEnded(koruvan::StreamOutcome outcome);
    void requestEnded(koruvan::StreamOutcome outcome);

private:
    qint64 now() const { return m_clock.elapsed(); }
    // Tells the protocol whether the transport is open.
    void followTransport();
    void onReadyRead();
    void feed(const QByteArray &bytes);
    // Runs `call` on the protocol; bytes announced meanwhile are read once it is back.
    template <typename Call>
    auto inProtocol(Call call);
    void clearSendList();
    // Writes what the protocol has to say, passes its events on and sets the timer.
    void flush();

    static inline int s_runningJobs = 0;

    MachineTransport &m_transport;
    GrblProtocol m_protocol;
    QStringList m_sendList;
    MotionSettings m_settings;
    QTimer *m_timer;
    QElapsedTimer m_clock;
    bool m_jobCounted = false;
    bool m_wasBusy = false;
    int m_inProtocol = 0; // inside a protocol call (its line check may run an event loop)
    bool m_readPending = false;
    int m_loggedInFlush = 0;
    QString m_failureMessage;
};

} // namespace koruvan
