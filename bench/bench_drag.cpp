// A drag of the UI-scale slider, one step at a time, in the program as its
// root builds it with a real store: each step restyles and paints the window
// and stores the four appearance settings. What is timed is the event loop's
// share of a step (the store's disk work runs beside it), against the same
// step sent to the theme directly, nothing stored, as its floor.
#include "BenchMain.h"
#include "support/ShellFixture.h"
#include "ui/screens/SettingsScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int Steps = 120;

// Moves the slider one step, bouncing between its ends, and times the loop
// until the window is painted again. `unsaved`: the step goes to the theme
// directly, as the slider's own change does, but nothing is stored.
double step(ShellFixture &shell, QSlider *slider, int &direction, bool unsaved)
{
    if (slider->value() == slider->maximum())
        direction = -1;
    else if (slider->value() == slider->minimum())
        direction = 1;
    const int position = slider->value() + direction;
    QElapsedTimer timer;
    timer.start();
    if (unsaved)
        shell.root->theme().setUiScale(0.5 + position * 0.05);
    else
        slider->setValue(position);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(shell.window.grab());
    return double(timer.nsecsElapsed()) * 1e-9;
}

void report(benchmark::State &state, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    state.counters["p95_ms"] = times[times.size() * 95 / 100] * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
}

void drag(benchmark::State &state, bool unsaved)
{
    ShellFixture shell;
    AppShell &app = shell.showShell();
    shell.waitForAppearance();
    app.select(1);
    QSlider *slider = qobject_cast<SettingsScreen *>(app.currentPage())->scaleSlider();
    int direction = 1;
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(step(shell, slider, direction, unsaved));
        state.SetIterationTime(times.back());
    }
    report(state, std::move(times));
    shell.storage().drain(std::chrono::seconds(10));
}
void BM_ScaleDragStep(benchmark::State &state)
{
    drag(state, false);
}
BENCHMARK(BM_ScaleDragStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Steps);

void BM_ScaleDragStepUnsavedFloor(benchmark::State &state)
{
    drag(state, true);
}
BENCHMARK(BM_ScaleDragStepUnsavedFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Steps);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
