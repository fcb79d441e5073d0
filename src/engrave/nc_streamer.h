#pragma once
// Streaming a job (a list of command lines) to the engraving machine, without widgets; the
// machine window and koruvan-cli share it.
//
// Fixed-wait mode sends each line and its carriage return, waits a fixed time on the event
// loop, logs the line and logs what the machine sent; answers are never interpreted.
// Acknowledged mode counts characters instead: at most 128 bytes (each line with its
// carriage return) are sent but not yet answered, every "ok" or "error:N" frees the oldest
// line, and the job ends when every line is answered. There "error:N" and "ALARM:N" stop the
// job as stop() does, and so do 60 seconds without a byte while lines are unanswered.
//
// The send list is read afresh before every line. While a job or a request waits for the
// machine, a second job is refused (Outcome::AlreadyRunning) and the running one goes on.
//
// What the machine sends is logged one complete line at a time (">>" and the line); "ok"
// answers and status reports are not logged, a line still arriving waits for its end.

#include "machine_lines.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

namespace koruvan {

class SerialLink;

class NcStreamer : public QObject
{
    Q_OBJECT
public:
    enum class Mode { FixedWait, Acknowledged };
    enum class Outcome {
        Finished,      // every line processed
        Stopped,       // stop() during the job
        AlreadyRunning, // a job or request was already waiting for the machine: nothing done
        Refused,       // the line check refused a line (not sent)
        MachineError,  // "error:N" or "ALARM:N"
        MachineSilent, // no answer for the silence time-out
        DeviceLost,    // the device failed during the job
    };
    static constexpr int kReceiveBufferBytes = 128;
    static constexpr int kSilenceTimeoutMs = 60000;

    explicit NcStreamer(SerialLink &link, QObject *parent = nullptr);

    SerialLink &link() { return m_link; }

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // The wait after each line in fixed-wait mode.
    void setLineWaitMs(int ms) { m_lineWaitMs = ms; }
    int lineWaitMs() const { return m_lineWaitMs; }
    void setSilenceTimeoutMs(int ms) { m_silenceTimeoutMs = ms; }
    // Also stop on "error:N"/"ALARM:N" in fixed-wait mode (the command line wants this; the
    // window's fixed-wait mode only logs answers).
    void setStopOnMachineError(bool on) { m_stopOnMachineErrorInFixedMode = on; }
    // Added to the message of a job refused with "error:9" (the machine is locked): what
    // the user can do about it.
    void setLockedHint(const QString &hint) { m_lockedHint = hint; }

    const QStringList &sendList() const { return m_sendList; }
    void setSendList(const QStringList &lines);

    // Runs for each line when it is taken, before it is sent: false ends the job there
    // (Outcome::Refused) without sending the line.
    using LineCheck = std::function<bool(int index, const QString &line)>;
    void setLineCheck(LineCheck check) { m_check = std::move(check); }

    // Streams the send list from its first line, unless the streamer is busy.
    Outcome run();
    bool isRunning() const { return m_depth > 0; }
    // A job or a request is waiting for the machine.
    bool isBusy() const { return m_depth > 0 || m_requestDepth > 0; }
    // Some job of any streamer in this program is running (the NC program must not be
    // rewritten under it).
    static bool anyJobRunning() { return s_runningJobs > 0; }

    // Empties the send list, drops the received line buffer, sends 0x18 and logs what is
    // waiting. A fixed-wait job ends after the line it is on; nothing more is sent.
    void stop();
    // Feed hold "!" and resume "~"; while paused no line is sent.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // Sends one command in acknowledged fashion (outside the send list) and waits for its
    // answer, logging what arrives; used to greet the machine.
    Outcome request(const QString &command);

    // Asks for a status report ("?", a real-time byte the machine does not count in its
    // buffer). The report arrives through statusReported(), read by the running job or, in
    // between, by takeIdleAnswers().
    void pollStatus();
    // Between jobs: takes what the machine sent, reports status reports and logs the rest.
    void takeIdleAnswers();

    // Reads what the machine sent, logs its complete lines and returns the bytes read. With
    // `sayWhenNothing`, a read that completes no line logs that nothing was received.
    QByteArray readAndLog(bool sayWhenNothing = false);

    // The message of the last MachineError or MachineSilent outcome.
    QString lastFailureMessage() const { return m_failureMessage; }

signals:
    void sendListChanged();
    void lineStarted(int index);
    // Fixed-wait: the line was processed; acknowledged: the machine answered it.
    void lineDone(int index);
    void logged(const QString &entry);
    void pausedChanged(bool paused);
    // A job or request started waiting for the machine (true) or no longer waits (false).
    void busyChanged(bool busy);
    // Wakes every waiting job (state changed).
    void wake();
    // "$H" was answered "error:5": the machine has no homing cycle. Not a failure.
    void homingUnavailable();
    void statusReported(const koruvan::MachineStatus &status);
    // A "$N=value" line of the machine's settings.
    void machineSetting(int id, double value);

private:
    struct InFlight
    {
        int index;
        QString line;
        qsizetype bytes;
        int generation;
        quint64 serial;
    };

    Outcome runFixed(int generation, int stopCount);
    Outcome runAcknowledged(int generation, int stopCount);
    Outcome endOf(int generation, int stopCount) const;
    bool sendTracked(int index, const QString &line, int generation);
    void waitForAnswers();
    void waitAndTakeAnswers(int stopCount);
    // Runs the event loop for ms milliseconds (or until wake() when untilWoken); false when
    // the application is quitting.
    bool waitOnEventLoop(int ms, bool untilWoken);
    void takeAnswers();
    void logUnsolicitedAnswers();
    // Logs the complete lines in m_received, keeping an incomplete last one; the number logged.
    int logCompleteLines();
    void noteBanner(const QByteArray &received);
    void failJob(Outcome outcome, const QString &message);
    void checkFixedModeAnswer(const QByteArray &received, const QString &line);
    // Status reports and settings in an answer line; true when it was a status report.
    bool noteReport(const QByteArray &answer);
    QString errorMessage(const QString &lineText, int code, const QString &where) const;

    static inline int s_runningJobs = 0;

    SerialLink &m_link;
    Mode m_mode = Mode::FixedWait;
    int m_lineWaitMs = 1000;
    int m_silenceTimeoutMs = kSilenceTimeoutMs;
    bool m_stopOnMachineErrorInFixedMode = false;
    QString m_lockedHint;
    int m_requestDepth = 0;
    // Fixed-wait mode: answers ("ok"/"error:N") counted in the current job, and the part of
    // an answer line not yet complete.
    int m_fixedAnswers = 0;
    QByteArray m_fixedPartial;
    QStringList m_sendList;
    LineCheck m_check;
    bool m_paused = false;
    int m_depth = 0;
    int m_generation = 0;
    int m_stopCount = 0;
    Outcome m_stopReason = Outcome::Stopped;
    QString m_failureMessage;

    std::deque<InFlight> m_inFlight;
    qsizetype m_inFlightBytes = 0;
    quint64 m_nextSerial = 1;
    QByteArray m_received;
    bool m_resetSent = false; // a reset went out; its banner has not been waited for yet
    QElapsedTimer m_lastHeard;
    int m_lastSentIndex = -1;
    QString m_lastSentLine;
};

} // namespace koruvan
