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
//
// runSequence() is the one connect-and-stream conversation (greeting, "$$", unlock, the job,
// the wait for Idle) that the window and the command line share; each step starts when the
// one before has ended, and sequenceEnded() says how it went.

#include "machine/grbl_protocol.h"
#include "machine/machine_lines.h"
#include "nc/motion_model.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

namespace koruvan {

class MachineTransport;

// The steps of a sequence, in this order; each is left out unless asked for.
struct SequenceSteps
{
    bool greet = false; // wait for the greeting after opening (see connectMachine())
    int greetingWaitMs = 2500;
    bool readSettings = false;  // "$$": the time left follows the machine's own rates
    bool unlock = false;        // "$X"
    bool requireDevice = false; // a closed device ends the sequence (DeviceLost) before the job
    // Runs once the greeting came (or its wait is over), before "$$": false ends the
    // sequence there (Stopped).
    std::function<bool()> afterGreeting;
    bool job = true;        // the send list
    bool checkMode = false; // the job through the machine's parser only ("$C" before and after)
    // After an acknowledged job: until the machine reports Idle, but not longer than the
    // job's remaining motion time and a quarter more, plus idleMarginMs (then the machine is
    // reset). An alarm or error meanwhile ends the sequence with its message.
    bool waitForIdle = false;
};

class MachineSession : public QObject
{
    Q_OBJECT
public:
    // How long the greeting is waited for after opening: a restart takes about this long.
    static constexpr int kGreetingWaitMs = 2500;

    explicit MachineSession(MachineTransport &transport, QObject *parent = nullptr);

    MachineTransport &transport() { return transport_; }
    GrblProtocol &protocol() { return protocol_; }
    const GrblProtocol &protocol() const { return protocol_; }

    void setMode(StreamMode mode) { protocol_.setMode(mode); }
    StreamMode mode() const { return protocol_.mode(); }
    // The wait after each line in fixed-wait mode.
    void setLineWaitMs(int ms) { protocol_.setLineWaitMs(ms); }
    int lineWaitMs() const { return protocol_.lineWaitMs(); }
    void setSilenceTimeoutMs(int ms) { protocol_.setSilenceTimeoutMs(ms); }
    // Also stop on "error:N"/"ALARM:N" in fixed-wait mode (the command line wants this; the
    // window's fixed-wait mode only logs answers).
    void setStopOnMachineError(bool on) { protocol_.setStopOnMachineError(on); }
    // Added to the message of a job refused with "error:9": what the user can do about it.
    void setLockedHint(const QString &hint) { protocol_.setLockedHint(hint); }
    // Runs for each line when it is taken, before it is sent: false ends the job there
    // (Refused) without sending the line.
    void setLineCheck(GrblProtocol::LineCheck check) { protocol_.setLineCheck(std::move(check)); }

    const QStringList &sendList() const { return sendList_; }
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
    // The steps from connecting to the machine's return to Idle; sequenceEnded() at their end
    // (at once when nothing waits). AlreadyRunning while anything waits for the machine.
    StreamOutcome runSequence(const SequenceSteps &steps);
    bool isSequenceRunning() const { return sequence_.active; }
    // The time the idle wait allows beyond the job's remaining motion time.
    void setIdleMarginMs(int ms) { idleMarginMs_ = ms; }
    // Feed hold "!" and resume "~"; while paused no line is sent.
    void pause();
    void resume();
    // The overrides, in percent: feed and spindle 10-200, rapids 25, 50 or 100 (others are
    // ignored). Sent at once as real-time bytes, also during a job.
    void setFeedOverride(int percent);
    void setSpindleOverride(int percent);
    void setRapidOverride(int percent);
    // Asks for a status report ("?"); it arrives through statusReported().
    void pollStatus();
    // Reads what waits in the transport; the number of log entries that made.
    int takeWaiting();
    // takeWaiting(); with `sayWhenNothing`, logs that nothing was received when nothing was.
    void readAndLog(bool sayWhenNothing = false);

    bool isBusy() const { return protocol_.isBusy() || sequence_.active; }
    // A job or a sequence is under way (the NC program must not be rewritten under it).
    bool isRunning() const { return protocol_.isJobRunning() || sequence_.active; }
    bool isPaused() const { return protocol_.isPaused(); }
    bool isConnecting() const { return protocol_.isConnecting(); }
    // The failure message of the last job or request that ended with MachineError or
    // MachineSilent.
    QString lastFailureMessage() const { return failureMessage_; }
    // The machine's motion settings from its "$$" answer; GRBL's defaults until then.
    const MotionSettings &machineSettings() const { return settings_; }
    // The overrides in force, in percent: as last sent, or as the machine last reported them.
    const OverrideValues &overrides() const { return overrides_; }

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
    void overridesChanged(const koruvan::OverrideValues &overrides);
    // A "$N=value" line of the machine's settings.
    void machineSetting(int id, double value);
    void greeted(const QString &greeting);
    void connected();
    void jobStarted();
    void jobEnded(koruvan::StreamOutcome outcome);
    // The sequence ended; `message` says why for MachineError, MachineSilent and
    // IdleTimeout.
    void sequenceEnded(koruvan::StreamOutcome outcome, const QString &message);
    void requestEnded(koruvan::StreamOutcome outcome);

private:
    qint64 now() const { return clock_.elapsed(); }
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

    MachineTransport &transport_;
    GrblProtocol protocol_;
    QStringList sendList_;
    MotionSettings settings_;
    OverrideValues overrides_;
    QTimer *timer_;
    QElapsedTimer clock_;
    bool wasBusy_ = false;
    int inProtocol_ = 0; // inside a protocol call (its line check may run an event loop)
    bool readPending_ = false;
    int loggedInFlush_ = 0;
    QString failureMessage_;

    enum class Stage { Greeting, Settings, Unlock, CheckOn, Job, CheckOff, Idle };
    struct Sequence
    {
        bool active = false;
        SequenceSteps steps;
        Stage stage = Stage::Greeting;
        StreamOutcome checkOutcome = StreamOutcome::Finished;
        QString checkMessage;
        QString lateFailure; // an error after the job's lines were answered
    };
    void sequenceStep(Stage from);
    void startStage(Stage stage);
    void endSequence(StreamOutcome outcome, const QString &message = {});
    void onSequenceRequestEnded(StreamOutcome outcome);
    void onSequenceJobEnded(StreamOutcome outcome);
    void startIdleWait();
    void idleTick();
    void onIdleStatus(const MachineStatus &status);
    void onIdleFailure(const QString &message);
    void noteBusy();
    void queueOverride(const QByteArray &bytes, char first, char last);
    void sendOverrideByte();
    QTimer *overrideTimer_ = nullptr;
    QByteArray overrideBytes_; // override bytes not yet sent
    Sequence sequence_;
    QMetaObject::Connection stageConnection_;
    StreamMode sequenceMode_ = StreamMode::FixedWait;
    QStringList lastJobLines_;
    QString lastStatusState_;
    QTimer *idleTimer_;
    QElapsedTimer idleClock_;
    qint64 idleLimitMs_ = 0;
    bool idleReported_ = false;
    int idleMarginMs_ = 5000;
};

} // namespace koruvan
