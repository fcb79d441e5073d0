// Setting up on the blank against machine-sim --speed 5 with a touch plate: a step jog, a
// held jog of half a second, zeroing, a touch-off and the outline trace of a 15 mm seal, one
// after another through MachineSetup as the machine window runs them. Reports each
// operation's wall time and the longest time the event loop was blocked meanwhile (goal:
// under 50 ms, the window stays responsive) and how long after the release of the held jog
// the machine reported Idle (goal: within a status period, 250 ms). With KORUVAN_BENCH_PORT
// set it talks to that device instead (the GRBL firmware peer, say) and leaves the touch-off
// out, as such a machine has no plate.
#include "machine/machine_session.h"
#include "machine/machine_setup.h"
#include "machine/machine_setup_lines.h"
#include "machine/serial_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

void BM_SetupOperations(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "setup_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QProcess sim;
    QString device = qEnvironmentVariable("KORUVAN_BENCH_PORT");
    const bool ownSim = device.isEmpty();
    if (ownSim) {
        sim.start(QStringLiteral(KORUVAN_MACHINE_SIM), {"--speed", "5", "--plate=-3"});
        if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
            state.SkipWithError("machine-sim did not start");
            return;
        }
        device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    }
    koruvan::SerialLink link;
    if (!link.open(device) || !link.configure()) {
        state.SkipWithError("cannot open the stand-in's device");
        return;
    }
    koruvan::MachineSession session(link);
    koruvan::MachineSetup setup(session);

    // A heartbeat on the same thread: its longest gap is the longest block of the event loop.
    QElapsedTimer beat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, beat.nsecsElapsed());
        beat.restart();
    });
    bool failed = false;
    const auto run = [&](const std::function<QString()> &start, const std::function<void()> &meanwhile = {}) {
        QEventLoop loop;
        const auto connection = QObject::connect(&setup, &koruvan::MachineSetup::finished, &loop,
                                                 [&](koruvan::SetupOperation, bool ok, const QString &) {
                                                     failed = failed || !ok;
                                                     loop.quit();
                                                 });
        QElapsedTimer wall;
        wall.start();
        if (!start().isEmpty()) {
            failed = true;
        } else {
            if (meanwhile)
                meanwhile();
            if (setup.isBusy())
                loop.exec();
        }
        QObject::disconnect(connection);
        return wall.elapsed() / 1000.0;
    };
    const koruvan::OutlineShape round{false, 15.0, 0.0, false};
    for (auto _ : state) {
        longestGapNs = 0;
        beat.start();
        heartbeat.start(5);
        state.counters["jog_s"] = run([&] { return setup.jog({1.5, -2, 0}, 500); });
        QElapsedTimer released;
        state.counters["held_jog_s"] = run([&] { return setup.startHeldJog(0, 1, 300); },
                                           [&] {
                                               QTimer::singleShot(500, [&] {
                                                   released.start();
                                                   setup.releaseHeldJog();
                                               });
                                           });
        state.counters["stop_after_release_ms"] = released.elapsed(); // goal: under 250
        state.counters["zero_s"] = run([&] { return setup.zero(true, true); });
        if (ownSim)
            state.counters["probe_s"] = run([&] { return setup.probe({1.0, 10.0, 300.0, 2.0}); });
        state.counters["trace_s"] = run([&] {
            return setup.trace(
                [&](const koruvan::AxisValues &from) { return koruvan::outlineTraceLines(round, 2.0, 600, from); });
        });
        heartbeat.stop();
        state.counters["longest_stall_ms"] = longestGapNs / 1e6; // goal: under 50
    }
    if (failed)
        state.SkipWithError("an operation failed");
    sim.terminate();
    sim.waitForFinished(3000);
}

BENCHMARK(BM_SetupOperations)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
