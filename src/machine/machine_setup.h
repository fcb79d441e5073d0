#pragma once
// Setting the machine up on the blank, over the machine session: jogging (a step, or on
// while a key is held), zeroing the work position, the touch-off with a plate, tracing the
// outline before cutting, and the machine's "$$" settings. Each operation is a short
// sequence of commands sent one at a time; nothing waits: finished() says how it went.
//
// Every operation is refused while a job runs and touches neither the job nor its line
// count. Commands go as requests that do not reset the machine when it refuses one, so an
// alarm of the probe leaves the offsets as they were.

#include "machine/machine_session.h"
#include "machine/machine_status.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>

#include <deque>
#include <functional>
#include <optional>

class QTimer;

namespace koruvan {

enum class SetupOperation { None, Status, Jog, HeldJog, Zero, Probe, Trace, ReadSettings, WriteSetting };

struct ProbeSettings
{
    double plateMm = 0.0;      // thickness of the touch plate on the blank
    double distanceMm = 10.0;  // how far down the probe may go
    double feed = 50.0;        // mm/min
    double safeHeightMm = 2.0; // lift above the plate afterwards
};

struct SettingRow
{
    int id = 0;
    QString name; // Japanese; the number's own text when GRBL 1.1 has no such setting
    QString value;
    QString unit;
};

class MachineSetup : public QObject
{
    Q_OBJECT
public:
    // How long a status report is waited for before the machine counts as silent.
    static constexpr int kStatusWaitMs = 3000;
    // The polling interval while an operation waits for the machine.
    static constexpr int kPollMs = 50;
    // A held key jogs in pieces of this much travel time, at most this far ahead of the bit,
    // so the machine stops soon even when the cancel never arrives.
    static constexpr double kHeldPieceSeconds = 0.1;
    static constexpr double kHeldAheadSeconds = 0.3;

    explicit MachineSetup(MachineSession &session, QObject *parent = nullptr);

    bool isBusy() const { return operation_ != SetupOperation::None; }
    SetupOperation operation() const { return operation_; }

    // Each starts an operation and returns an empty text, or says why it cannot start.
    QString queryStatus();
    QString jog(const AxisValues &delta, double feed);
    // Jogs along `axis` (0 X, 1 Y, 2 Z) in `direction` (+1/-1) until releaseHeldJog(); a step
    // jog still running is taken over.
    QString startHeldJog(int axis, int direction, double feed);
    void releaseHeldJog();
    bool isHeldJogging() const { return operation_ == SetupOperation::HeldJog && !released_; }
    QString zero(bool xy, bool z);
    QString probe(const ProbeSettings &settings);
    // Sends the lines that `traceFrom` makes from the work position the bit starts at, and
    // waits until the machine is idle again.
    QString trace(std::function<QStringList(const AxisValues &start)> traceFrom);
    QString readSettings();
    QString writeSetting(int id, const QString &value);

    // The last status report, with the work position as exact as the offsets known allow.
    const std::optional<MachineStatus> &lastStatus() const { return status_; }
    std::optional<AxisValues> workPosition() const;
    std::optional<AxisValues> machinePosition() const;
    // "$$" as last read.
    const QList<SettingRow> &settingsTable() const { return settingsTable_; }
    // The last probe's report.
    const std::optional<ParameterReport> &lastProbe() const { return probe_; }

signals:
    // An operation began; finished() follows when it ends, whichever way.
    void started(koruvan::SetupOperation operation);
    void finished(koruvan::SetupOperation operation, bool ok, const QString &message);
    void statusChanged(const koruvan::MachineStatus &status);
    void settingsRead();

private:
    struct Step
    {
        enum class Kind { Request, Parameters, AwaitStatus, AwaitIdle, Run } kind = Kind::Run;
        QString command = {};
        std::function<void()> run = {};
    };
    static Step request(const QString &command) { return {Step::Kind::Request, command, {}}; }
    static Step parameters() { return {Step::Kind::Parameters, {}, {}}; }
    static Step awaitStatus() { return {Step::Kind::AwaitStatus, {}, {}}; }
    static Step awaitIdle() { return {Step::Kind::AwaitIdle, {}, {}}; }
    static Step run(std::function<void()> action) { return {Step::Kind::Run, {}, std::move(action)}; }

    QString refusal() const;
    QString begin(SetupOperation operation, std::deque<Step> steps);
    void next();
    // The current wait is over: the next step runs from the event loop.
    void goOn();
    void fail(const QString &message);
    void succeed(const QString &message = {});
    void end(bool ok, const QString &message);
    void send(const QString &command);
    void onRequestEnded(StreamOutcome outcome);
    void onStatus(const MachineStatus &status);
    void poll();
    void sendHeldPiece();
    QString failureText() const;
    // Puts `steps` before the rest (a step that decides what comes next).
    void insertNext(std::deque<Step> steps);
    void takeSettingsTable();
    // The offset the work position is measured from, as "$#" said (G54 + G92).
    AxisValues workOffset() const;

    MachineSession &session_;
    QTimer *poll_;
    SetupOperation operation_ = SetupOperation::None;
    std::deque<Step> steps_;
    std::optional<Step::Kind> waiting_; // what the current step waits for
    bool requestOut_ = false;
    QString sentCommand_;
    std::optional<int> errorCode_;
    std::optional<int> alarmCode_;
    QElapsedTimer waitClock_;
    int staleReports_ = 0; // reports still to come that were asked for before the wait

    std::optional<MachineStatus> status_;
    QMap<QString, AxisValues> parameters_;
    bool parametersKnown_ = false;
    std::optional<ParameterReport> probe_;
    double probeDistanceMm_ = 0;
    QMap<int, QString> settings_;
    QList<SettingRow> settingsTable_;

    // The held jog.
    AxisValues heldStep_;
    double heldFeed_ = 0;
    bool released_ = false;
    bool cancelOnAnswer_ = false;
    double heldAheadSeconds_ = 0; // travel sent but not yet run, as far as time tells
    QElapsedTimer heldClock_;
};

} // namespace koruvan
