#pragma once
// The conversation with a GRBL-style machine as a plain object: fed the bytes the machine
// sent and the time, it says which bytes to write and what happened. No device, no event
// loop, no waiting: whoever owns it writes takeOutput() to the machine, acts on
// takeEvents(), and calls tick() once nextDeadline() has come.
//
// Acknowledged mode counts characters: at most 128 bytes (each line with its carriage
// return) are sent but not yet answered, every "ok" or "error:N" frees the oldest line,
// and the job ends when every line is answered. "error:N" and "ALARM:N" end the job as
// stop() does, and so does the silence time-out while lines are unanswered.
//
// Fixed-wait mode sends each line and its carriage return, waits a fixed time, logs the
// line and then what the machine sent; answers are only counted (they cannot be matched to
// lines) and stop the job only with setStopOnMachineError().
//
// What the machine sends is logged one complete line at a time (">>" and the line); "ok"
// answers and status reports are not logged.

#include "machine/machine_lines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace koruvan {

enum class StreamMode { FixedWait, Acknowledged };

enum class StreamOutcome {
    Finished,       // every line processed
    Stopped,        // stop() during the job
    AlreadyRunning, // a job or request was already waiting for the machine: nothing done
    Refused,        // the line check refused a line (not sent)
    MachineError,   // "error:N" or "ALARM:N"
    MachineSilent,  // no answer for the silence time-out
    DeviceLost,     // the device failed during the job
    IdleTimeout,    // every line answered, but the machine did not come back to Idle in time
};

struct ProtocolEvent
{
    enum class Kind {
        Logged,            // text: an entry for the communication log
        LineStarted,       // index: a job line is taken (checked, then sent)
        LineDone,          // index: fixed-wait: the line was processed; acknowledged: answered
        ErrorAnswer,       // index (-1 for a request), code: "error:N"
        Alarm,             // code: "ALARM:N"
        StatusReport,      // status
        Greeting,          // text: the machine's start-up line
        Setting,           // code (the setting's number) and value: a "$N=value" line
        HomingUnavailable, // "$H" was answered "error:5": no homing cycle; not a failure
        PausedChanged,     // paused
        JobEnded,          // outcome; text: the failure message for MachineError/MachineSilent
        RequestEnded,      // outcome; text: the failure message
        Connected,         // the wait for the greeting after opening is over
        Parameter,         // parameter: a coordinate parameter line ("[G54:…]", "[PRB:…]")
    };
    ProtocolEvent(Kind kind, int index = -1) : kind(kind), index(index) {}
    // The index of an answer that belongs to nothing sent (-1 is a request's).
    static constexpr int kNoLine = -2;

    Kind kind;
    int index = -1;
    int code = 0;
    double value = 0;
    bool paused = false;
    StreamOutcome outcome = StreamOutcome::Finished;
    QString text;
    MachineStatus status;
    ParameterReport parameter;
};

class GrblProtocol
{
public:
    static constexpr int kReceiveBufferBytes = 128;
    // The longest line the machine may send; a longer one is dropped and counted.
    static constexpr int kMaxAnswerBytes = 256;
    static constexpr int kSilenceTimeoutMs = 60000;
    // After a reset, how long a new job waits for the machine's greeting before its first line.
    static constexpr int kGreetingWaitMs = 1000;

    void setMode(StreamMode mode) { mode_ = mode; }
    StreamMode mode() const { return mode_; }
    void setLineWaitMs(int ms) { lineWaitMs_ = ms; }
    int lineWaitMs() const { return lineWaitMs_; }
    void setSilenceTimeoutMs(int ms) { silenceTimeoutMs_ = ms; }
    void setStopOnMachineError(bool on) { stopOnMachineErrorInFixedMode_ = on; }
    // Added to the message of a job refused with "error:9" (the machine is locked).
    void setLockedHint(const QString &hint) { lockedHint_ = hint; }
    // The texts that say why the machine refused a line or raised an alarm.
    void setReasons(GrblReasons reasons) { reasons_ = reasons; }
    const GrblReasons &reasons() const { return reasons_; }
    // Runs for each job line when it is taken, before it is sent: false ends the job there
    // (StreamOutcome::Refused) without sending it.
    using LineCheck = std::function<bool(int index, const QString &line)>;
    void setLineCheck(LineCheck check) { check_ = std::move(check); }

    // Whether bytes reach a machine. Closed, a job sends nothing and only runs its lines
    // through the check; a device that closes during a job ends it (DeviceLost when `failed`).
    void setDeviceOpen(bool open, bool failed, qint64 now);
    bool deviceOpen() const { return open_; }

    // After the device opened: most controllers restart then and ignore what arrives until
    // their greeting. Waits for it, dropping what came before it (old answers), but not
    // longer than `waitMs`, since a controller that does not restart says nothing. Ends with
    // Connected.
    StreamOutcome awaitGreeting(int waitMs, qint64 now);

    // Starts streaming `lines`; AlreadyRunning (and nothing done) while a job or request
    // waits for the machine, else Finished (the job's own end comes as JobEnded).
    StreamOutcome startJob(const QStringList &lines, qint64 now);
    // One command outside the job in acknowledged fashion (greeting the machine, "$X");
    // its end comes as RequestEnded. AlreadyRunning while another request or a fixed-wait
    // job runs.
    StreamOutcome request(const QString &command, qint64 now);
    // The same, but an "error:N" or "ALARM:N" answering it only ends it (MachineError), without
    // the reset: for commands around the job (jogging, zeroing, probing, settings), where the
    // machine has stopped already and a reset would lose its G92 offset.
    StreamOutcome requestWithoutReset(const QString &command, qint64 now);
    // The jog-cancel byte (0x85): a running jog stops and its rest is dropped.
    void cancelJog();
    // Drops the lines not yet sent and the partial answer line, sends the reset byte; what
    // the machine had is no longer outstanding. A fixed-wait job ends after the line it
    // waits on.
    void stop(qint64 now);
    void pause();
    void resume(qint64 now);
    void pollStatus();
    // Status requests sent and not yet answered: the reports still to come describe the
    // machine before now.
    int statusRequestsUnanswered() const { return statusUnanswered_; }
    // Real-time bytes (overrides): sent at once, outside the line count.
    void sendRealtime(const QByteArray &bytes);
    // Added to the line numbers in messages: a resumed program's lines keep their numbers.
    void setLineNumberOffset(int offset) { lineNumberOffset_ = offset; }
    // The first lines of a resumed job that set it up ("S850", "M3", the lift and the move to
    // the line's start): messages name them as set-up lines, not by a program line number.
    void setSetupLines(int count) { setupLines_ = count; }

    void receive(const QByteArray &bytes, qint64 now);
    void tick(qint64 now);
    // When tick() has something to do; nullopt while only the machine can move things on.
    std::optional<qint64> nextDeadline() const;

    QByteArray takeOutput();
    std::vector<ProtocolEvent> takeEvents();

    bool isJobRunning() const { return job_.active; }
    bool isBusy() const { return job_.active || requestActive_ || connectDueAt_.has_value(); }
    bool isPaused() const { return paused_; }
    bool isConnecting() const { return connectDueAt_.has_value(); }
    // Lines from the machine dropped for being longer than kMaxAnswerBytes.
    int droppedAnswers() const { return droppedAnswers_; }
    // The job's lines not yet taken (empty once stopped).
    const QStringList &jobLines() const { return job_.lines; }

private:
    struct InFlight
    {
        int index; // -1 for a request
        QString line;
        qsizetype bytes;
    };
    struct Job
    {
        bool active = false;
        QStringList lines;
        int next = 0;                    // index of the next line to take
        bool nextChecked = false;        // fixed-wait: the next line passed the check (a pause holds it)
        std::optional<qint64> lineDueAt; // fixed-wait: the wait of the line sent last ends
        bool stopping = false;           // fixed-wait: stopped while a line's wait runs
        StreamOutcome stopReason = StreamOutcome::Stopped;
        QString stopMessage;
    };

    void event(ProtocolEvent::Kind kind) { events_.push_back({kind}); }
    void log(const QString &text);
    void pump(qint64 now);
    void pumpAcknowledged(qint64 now);
    void pumpFixed(qint64 now);
    void runDry();
    bool sendTracked(int index, const QString &line, qint64 now);
    void takeAnswer(const QByteArray &answer, qint64 now);
    void dropOverlongAnswer();
    void takeLine(const QByteArray &answer, qint64 now);
    void finishFixedLine(qint64 now);
    void endConnecting();
    void endJob(StreamOutcome outcome, const QString &message = {});
    void endRequest(StreamOutcome outcome, const QString &message = {});
    void fail(StreamOutcome outcome, const QString &message, qint64 now);
    void stopWith(StreamOutcome outcome, const QString &message, qint64 now);
    // When the machine counts as silent; nullopt while nothing is waited for.
    std::optional<qint64> silenceDeadline() const;
    // Status reports and settings; true when `answer` was a status report.
    bool noteReport(const QByteArray &answer);
    bool waitingForGreeting() const { return greetingDueAt_.has_value(); }
    QString errorMessage(int index, const QString &line, int code) const;
    QString lineNumberText(int index) const;

    StreamMode mode_ = StreamMode::FixedWait;
    int lineWaitMs_ = 1000;
    int silenceTimeoutMs_ = kSilenceTimeoutMs;
    bool stopOnMachineErrorInFixedMode_ = false;
    QString lockedHint_;
    GrblReasons reasons_;
    LineCheck check_;
    int lineNumberOffset_ = 0;
    int setupLines_ = 0;

    bool open_ = false;
    bool paused_ = false;
    Job job_;
    bool requestActive_ = false;
    bool requestResets_ = true;             // a failure of the active request resets the machine
    std::optional<QString> pendingRequest_; // waits for room in the machine's buffer

    std::deque<InFlight> inFlight_;
    qsizetype inFlightBytes_ = 0;
    QByteArray received_;           // not yet a complete line
    bool discardingAnswer_ = false; // the line being received was too long: dropped up to its end
    int droppedAnswers_ = 0;
    QList<QByteArray> held_; // fixed-wait: answer lines read during a line's wait
    int fixedAnswers_ = 0;   // fixed-wait: "ok"/"error:N" counted in the current job
    bool resetSent_ = false; // a reset went out; the machine has not greeted since
    std::optional<qint64> greetingDueAt_;
    std::optional<qint64> connectDueAt_; // waiting for the greeting after opening
    qint64 lastHeard_ = 0;
    int lastSentIndex_ = -1;
    QString lastSentLine_;
    // The machine reports its work offset only now and then; the positions in between use this.
    std::optional<AxisValues> workOffset_;
    int statusUnanswered_ = 0;

    QByteArray output_;
    std::vector<ProtocolEvent> events_;
};

} // namespace koruvan
