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
// The send list is read afresh before every line. A job started while another one waits
// (a button pressed during the wait) runs to its end inside the waiting one, which then ends
// after the line it was on.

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
        Superseded,    // another job ran inside this one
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

    const QStringList &sendList() const { return m_sendList; }
    void setSendList(const QStringList &lines);

    // Runs for each line when it is taken, before it is sent: false ends the job there
    // (Outcome::Refused) without sending the line.
    using LineCheck = std::function<bool(int index, const QString &line)>;
    void setLineCheck(LineCheck check) { m_check = std::move(check); }

    // Streams the send list from its first line.
    Outcome run();
    bool isRunning() const { return m_depth > 0; }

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

    // The read operation: logs the bytes waiting by the log rule; returns them.
    QByteArray readAndLog();

    // The message of the last MachineError or MachineSilent outcome.
    QString lastFailureMessage() const { return m_failureMessage; }

signals:
    void sendListChanged();
    void lineStarted(int index);
    // Fixed-wait: the line was processed; acknowledged: the machine answered it.
    void lineDone(int index);
    void logged(const QString &entry);
    void pausedChanged(bool paused);
    // Wakes every waiting job (state changed).
    void wake();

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
    // Runs the event loop for ms milliseconds (or until wake() when untilWoken); false when
    // the application is quitting.
    bool waitOnEventLoop(int ms, bool untilWoken);
    void takeAnswers();
    void logUnsolicitedAnswers();
    void failJob(Outcome outcome, const QString &message);
    void checkFixedModeAnswer(const QByteArray &received, int index, const QString &line);

    SerialLink &m_link;
    Mode m_mode = Mode::FixedWait;
    int m_lineWaitMs = 1000;
    int m_silenceTimeoutMs = kSilenceTimeoutMs;
    bool m_stopOnMachineErrorInFixedMode = false;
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
    QElapsedTimer m_lastHeard;
    int m_lastSentIndex = -1;
    QString m_lastSentLine;
};

} // namespace koruvan
