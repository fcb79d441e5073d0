#pragma once
// The program's side of the conversation with the machine, event driven: the protocol
// (GrblProtocol) over a transport, woken by the transport's bytes and by one timer for the
// protocol's next deadline. Nothing here waits: a job or a request starts, and its end
// comes as jobEnded() or requestEnded().
//
// Between jobs what the machine sends stays in the transport until takeWaiting() (the
// window's status poll, "受信"); a job or request first takes what waits, as answers to
// nothing of its own.

#include "grbl_protocol.h"
#include "machine_lines.h"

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
    explicit MachineSession(MachineTransport &transport, QObject *parent = nullptr);

    MachineTransport &transport() { return m_transport; }
    GrblProtocol &protocol() { return m_protocol; }
    const GrblProtocol &protocol() const { return m_protocol; }

    // Starts a job (AlreadyRunning while a job or request waits for the machine).
    StreamOutcome startJob(const QStringList &lines);
    StreamOutcome request(const QString &command);
    void stop();
    void pause();
    void resume();
    void pollStatus();
    // Between jobs: reads what waits in the transport; the number of log entries it made.
    int takeWaiting();

    bool isBusy() const { return m_protocol.isBusy(); }
    bool isJobRunning() const { return m_protocol.isJobRunning(); }
    bool isPaused() const { return m_protocol.isPaused(); }
    // The outcome and failure message of the last job or request that ended.
    StreamOutcome lastOutcome() const { return m_lastOutcome; }
    QString lastFailureMessage() const { return m_failureMessage; }

    // Some job of any session in this program is running (the NC program must not be
    // rewritten under it).
    static bool anyJobRunning() { return s_runningJobs > 0; }

signals:
    void lineStarted(int index);
    void lineDone(int index);
    void logged(const QString &entry);
    void pausedChanged(bool paused);
    void busyChanged(bool busy);
    void homingUnavailable();
    void statusReported(const koruvan::MachineStatus &status);
    void machineSetting(int id, double value);
    void greeted(const QString &greeting);
    void jobEnded(koruvan::StreamOutcome outcome);
    void requestEnded(koruvan::StreamOutcome outcome);

private:
    qint64 now() const { return m_clock.elapsed(); }
    // Tells the protocol whether the transport is open.
    void followTransport();
    void onReadyRead();
    // Writes what the protocol has to say, passes its events on and sets the timer.
    void flush();

    static inline int s_runningJobs = 0;

    MachineTransport &m_transport;
    GrblProtocol m_protocol;
    QTimer *m_timer;
    QElapsedTimer m_clock;
    bool m_jobCounted = false;
    bool m_wasBusy = false;
    int m_inProtocol = 0; // inside a protocol call (its line check may run an event loop)
    int m_loggedInFlush = 0;
    StreamOutcome m_lastOutcome = StreamOutcome::Finished;
    QString m_failureMessage;
};

} // namespace koruvan
