// From nothing to the launcher on screen at a first start (no saved design, so the sample
// name seal is lettered, without the network): the windows created, the design composed, the
// launcher shown and painted. Goal: under 300 ms.
#include "app/app_windows.h"
#include "windows/launcher/launcher_window.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace koruvan;

static void FirstWindow(benchmark::State &state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "startup_bench";
    static char *argv[] = {name, nullptr};
    // Left alive to the end: destroyed among the exit handlers, after Qt's own statics, it
    // crashes the program once the figures are out.
    [[maybe_unused]] static auto *app = new QApplication(argc, argv);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        state.ResumeTiming();
        AppWindows windows;
        windows.start();
        windows.launcher().grab(); // painted once
        QCoreApplication::processEvents();
    }
}
BENCHMARK(FirstWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
