// Streams a 2,000-line NC program to machine-sim --speed 20 in acknowledged mode and
// reports the job's wall time over the stand-in's motion time (goal: at most 1.05). The
// stand-in plans its moves as GRBL does, with acceleration, junction speeds and a 15-block
// look-ahead; its motion time is the time it needs when its planner is never starved,
// found on a virtual clock. A sender that keeps the planner fed needs no more wall time.
// The motion model's estimate is reported beside it, and the longest time the event loop was
// blocked during the job (goal: under 50 ms). With a feed override (the argument, in percent)
// the stand-in's motion time is found with the same override, so wall/motion keeps its goal;
// its ratio to the motion time at 100 % and the time left the sender shows at the start are
// reported too.
#include "machine/machine_session.h"
#include "machine/serial_link.h"
#include "machine/stream_progress.h"
#include "machine/job_steering.h"
#include "nc/toolpath_summary.h"

#include "machine-sim/src/offline.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpeed = 20.0;

// Head, traces of short cuts as the carving passes write them, tail: 2,000 lines.
QStringList benchProgram()
{
    QStringList lines{"S850", "F1000", "G0 Z1", "M3"};
    int step = 0;
    while (lines.size() < 2000 - 3) {
        lines << "(1honbori-1)"
              << QStringLiteral("G00 X%1 Y-2.0").arg(QString::number(-2.0 + (step % 40) * 0.1, 'f', 3))
              << "G01 Z-0.65 F250";
        for (int i = 0; i < 40 && lines.size() < 2000 - 4; ++i, ++step)
            lines << QStringLiteral("G01 X%1 Y%2")
                         .arg(QString::number(std::sin(step * 0.21) * 2.0, 'f', 3),
                              QString::number(std::cos(step * 0.13) * 2.0, 'f', 3));
        lines << "G00 Z1.0 F1000";
    }
    lines << "G0 Z1"
          << "G0 X0Y0"
          << "M5";
    return lines;
}

void BM_StreamAcknowledged(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "stream_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QStringList program = benchProgram();
    std::vector<std::string> text;
    for (const QString &line : program)
        text.push_back(line.toStdString());
    const int feedOverride = static_cast<int>(state.range(0));
    const QByteArray overrideBytes = koruvan::feedOverrideBytes(feedOverride);
    const machinesim::OfflineRun atFullFeed = machinesim::streamOffline(text);
    const machinesim::OfflineRun offline =
        machinesim::streamOffline(text, {}, std::string(overrideBytes.constData(), overrideBytes.size()));
    if (!offline.finished || !offline.errors.empty() || !atFullFeed.finished) {
        state.SkipWithError("the stand-in did not take the program");
        return;
    }
    const double motionSeconds = offline.seconds / kSpeed;
    const double estimateSeconds = koruvan::summarizeToolpath(program, {}, feedOverride).seconds / kSpeed;

    QProcess sim;
    sim.start(QStringLiteral(KORUVAN_MACHINE_SIM), {QStringLiteral("--speed"), QString::number(kSpeed)});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        state.SkipWithError("machine-sim did not start");
        return;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    koruvan::SerialLink link;
    if (!link.open(device) || !link.configure()) {
        state.SkipWithError(qPrintable(link.lastError()));
        return;
    }
    koruvan::MachineSession session(link);
    session.setMode(koruvan::StreamMode::Acknowledged);

    // The override goes first, a byte at a time, before the job and its clock start.
    session.setFeedOverride(feedOverride);
    {
        QEventLoop settle;
        QTimer::singleShot(500, &settle, &QEventLoop::quit);
        settle.exec();
    }
    double wall = 0.0;
    double longestStallMs = 0.0;
    double timeLeftAtStart = 0.0;
    for (auto _ : state) {
        session.setSendList(program);
        QElapsedTimer clock;
        clock.start();
        auto outcome = koruvan::StreamOutcome::Stopped;
        QEventLoop loop;
        QObject::connect(&session, &koruvan::MachineSession::jobEnded, &loop, [&](koruvan::StreamOutcome end) {
            outcome = end;
            loop.quit();
        });
        // A heartbeat on the same thread: its longest gap is the longest time the event loop
        // (the window's thread in the program) was blocked while the job streamed.
        QElapsedTimer beat;
        qint64 longestGapNs = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longestGapNs = std::max(longestGapNs, beat.nsecsElapsed());
            beat.restart();
        });
        beat.start();
        heartbeat.start(5);
        koruvan::StreamProgress progress;
        progress.start(program, koruvan::StreamMode::Acknowledged, 0, true, session.machineSettings());
        progress.setFeedOverride(feedOverride);
        timeLeftAtStart = progress.remainingSeconds() / kSpeed;
        session.startJob();
        loop.exec();
        heartbeat.stop();
        longestStallMs = longestGapNs / 1e6;
        // The last "ok" comes when the last block enters the planner; the job ends when
        // the machine is idle again.
        for (;;) {
            link.send(QByteArray("?"));
            QByteArray status;
            while (!status.startsWith('<'))
                status = link.readLine(1000);
            if (status.startsWith("<Idle"))
                break;
        }
        wall = clock.nsecsElapsed() / 1e9;
        if (outcome != koruvan::StreamOutcome::Finished)
            state.SkipWithError("the job did not finish");
        state.SetIterationTime(wall);
    }
    state.counters["lines"] = program.size();
    state.counters["motion_s"] = motionSeconds;
    state.counters["wall_s"] = wall;
    state.counters["wall_over_motion"] = wall / motionSeconds;
    state.counters["estimate_over_motion"] = estimateSeconds / motionSeconds;
    state.counters["longest_stall_ms"] = longestStallMs; // goal: under 50
    state.counters["motion_over_full_feed"] = offline.seconds / atFullFeed.seconds;
    state.counters["time_left_over_motion"] = timeLeftAtStart / motionSeconds;
    session.setFeedOverride(100);

    link.close();
    sim.terminate();
    sim.waitForFinished(3000);
}

BENCHMARK(BM_StreamAcknowledged)->Arg(100)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
