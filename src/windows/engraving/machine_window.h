#pragma once
// The machine window ("彫刻"): the serial link to the engraving machine, the program view,
// the communication log, the job buttons (engrave, mount a seal blank, home, stop, done),
// the position readouts and the track preview. Handlers are named after their controls;
// the conversation with the machine is the MachineSession's, and no handler waits for it.

#include "machine/machine_job.h"
#include "machine/machine_lines.h"
#include "nc/motion_model.h"
#include "machine/machine_session.h"
#include "machine/machine_state.h"
#include "machine/serial_link.h"
#include "machine/stream_progress.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QTimer;
class QPushButton;

namespace koruvan {

class MachineSetupPanel;

// How long the connect sequence waits; the defaults are the machine's. Tests shorten them.
struct MachineTimings
{
    int greetingWaitMs = MachineSession::kGreetingWaitMs;
    int calibrationMs = 1000;
    int silenceTimeoutMs = GrblProtocol::kSilenceTimeoutMs;
};

class TForm6 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);

    // The seal size in millimetres for the track preview, handed over with the program (the
    // editor's diameter text).
    void setInzaiSize(const QString &text);
    // The program the NC panel just made: shown in the program view (which stays editable)
    // with its seal size; the saved file is not read again.
    void takeJob(const MachineJob &job);
    const MachineState &state() const { return state_; }

    void setTimings(const MachineTimings &timings);
    MachineSession &session() { return session_; }
    const MotionSettings &motionSettings() const { return session_.machineSettings(); }
    SerialLink &link() { return link_; }
    // The track preview as drawn so far.
    const QImage &trackImage() const { return track_; }

    // Handlers.
    void FormActivate();  // the first time, without a job handed over: loads the saved program
    void Button3Click();  // "通信開始"
    void Button9Click();  // "通信停止"
    void Button5Click();  // "受信"
    void Button7Click();  // "ウエイト時間計算"
    void Button1Click();  // "彫刻" under the send list
    void Button6Click();  // "彫刻" beside "停止"
    void Button4Click();  // "印材取り付け"
    void Button13Click(); // "原点"
    void Button8Click();  // "停止"
    void Button12Click(); // "完了"
    void pauseClick();    // "一時停止" / "再開"
    void unlockClick();   // "ロック解除"
    void resumeClick();   // "行から再開": the program view from the line in resumeLine
    void checkClick();    // "確認実行": the program view through the machine's check mode
    // The program is ending: with the port open the machine gets the stop (the reset, as
    // "停止" sends it), written out before this returns. Asks nothing.
    void stopBeforeEnd();

signals:
    // "完了" or the close box: the editor takes over again.
    void returnToEditor();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildControls();
    // The calibration; false (after the conversion message) when soshin_wait is no integer.
    bool calibrate();
    bool processLine(int index, const QString &line);
    void showState();
    bool drawTrackSegment(const MachinePosition &from, const MachinePosition &to);
    void log(const QString &entry);
    void conversionError(const QString &text, const QString &where);
    int lineWaitMsFor(long waitCount) const;
    void startProgress();
    void updateProgress(bool force);
    void finishProgress(StreamOutcome outcome);
    // The send list streamed as it is (the "彫刻" buttons, set-up and homing).
    void streamSendList();
    // Readouts, track and progress set for the send list; false (after the message) when the
    // job cannot start.
    bool prepareJob();
    // The end of a sequence: of a job, or of connecting (with its homing job).
    void sequenceEnded(StreamOutcome outcome, const QString &message);
    // A job is running: asks whether to stop it; true when the window may go (stopped or no
    // job).
    bool mayLeaveJob();
    void clearJobState();
    // While a job or request waits for the machine, the buttons that start a job are off.
    void updateJobButtons();
    // True (after a log line) when a job is running: a second one must not start.
    bool refuseWhileBusy();
    void pollStatus();
    QWidget *buildSteeringControls();
    void showOverrides(const OverrideValues &overrides);
    // A job ended early: the line to resume from is proposed.
    void proposeResumeLine();
    // Streams the send list as a job; `steps` says what else the sequence does.
    void startJob(SequenceSteps steps);
    void showStatus(const MachineStatus &status);
    // The first showing: as large as the screen allows, up to the size the window wants.
    void fitToScreen();

    SerialLink link_;
    MachineSession session_;
    MachineState state_;
    MachineTimings timings_;
    double turnsPerSecond_ = 1000.0; // until calibrated, a typed wait count is milliseconds
    QImage track_;
    QColor penColour_ = Qt::black;
    bool missingProgramReported_ = false;
    bool toldNoHoming_ = false;
    bool programLoaded_ = false; // a job was handed over, or the saved program was read
    bool engraving_ = false;     // the job is the engraving (a "彫刻" button), not set-up or homing
    bool connectHoming_ = false; // the job is the homing that ends the connect sequence
    bool jobPrepared_ = false;   // the running sequence streams a job prepared by prepareJob()
    bool checking_ = false;      // the job runs through the machine's check mode
    int setupLines_ = 0;         // a resumed job's set-up lines, not counted as program lines
    int firstLine_ = 1;          // the program line the job starts with
    bool quietDryRun_ = false;   // the connect sequence already said the port did not open
    QTimer *statusTimer_ = nullptr;
    bool fitted_ = false;

    StreamProgress progress_;
    QElapsedTimer progressShown_;

public:
    // Controls, named as the window's definition names them.
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button7 = nullptr;
    QLineEdit *soshin_wait = nullptr;
    QLineEdit *soshin_wait0 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QPushButton *Button13 = nullptr;
    QPushButton *Button4 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button8 = nullptr;
    QPushButton *Button12 = nullptr;
    QListWidget *soshin_naiyo = nullptr;
    QLineEdit *Soshin_gyobango = nullptr;
    QLineEdit *Edit36 = nullptr;
    QLineEdit *Edit37 = nullptr;
    QLineEdit *Edit38 = nullptr;
    QLineEdit *Edit39 = nullptr;
    QLineEdit *Edit40 = nullptr;
    QLineEdit *kakudo = nullptr;
    QLineEdit *inzai_size = nullptr;
    QLabel *Image1 = nullptr;
    QLineEdit *Edit33 = nullptr;
    // Beyond the window's definition: acknowledged streaming, pause and progress.
    QCheckBox *ackModeCheckBox = nullptr;
    QPushButton *pauseButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLabel *progressLabel = nullptr;
    QLabel *jobEndLabel = nullptr; // "彫刻が終わりました（12:41）" after an engraving ran to its end
    QPushButton *unlockButton = nullptr;
    QLabel *statusLine = nullptr;            // the machine's state and position, polled
    MachineSetupPanel *setupPanel = nullptr; // setting up on the blank: jog, zero, touch-off, trace
    QLabel *feedOverrideLabel = nullptr;
    QPushButton *feedDownButton = nullptr;
    QPushButton *feedUpButton = nullptr;
    QPushButton *feedResetButton = nullptr;
    QLabel *rapidOverrideLabel = nullptr;
    QPushButton *rapid25Button = nullptr;
    QPushButton *rapid50Button = nullptr;
    QPushButton *rapid100Button = nullptr;
    QLabel *spindleOverrideLabel = nullptr;
    QPushButton *spindleDownButton = nullptr;
    QPushButton *spindleUpButton = nullptr;
    QPushButton *spindleResetButton = nullptr;
    QLineEdit *resumeLine = nullptr;
    QPushButton *resumeButton = nullptr;
    QPushButton *checkButton = nullptr;
};

} // namespace koruvan
