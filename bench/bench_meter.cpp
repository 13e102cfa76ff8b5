// What a level meter costs while it is shown: this process's CPU time (the
// sound server client's loop thread included) over five seconds with a meter
// on a sine input drawn in a level bar, against the same five seconds with
// the bar and no meter. Starts a PulseAudio server of its own.
#include "BenchMain.h"
#include "core/logging/LogService.h"
#include "platform/SoundServerSource.h"
#include "support/PrivateSoundServer.h"
#include "ui/widgets/LevelBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The share of one core this process used over `seconds` of its event loop.
double coreShare(double seconds)
{
    const double before = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (processCpuSeconds() - before) / (double(wall.elapsed()) / 1000);
}

void BM_LevelMeterShown(benchmark::State &state)
{
    PrivateSoundServer server;
    if (const QString failure = server.start(); !failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    server.loadSineSource(QStringLiteral("bench_tone"));
    LogService log([] { return QString(); });
    SoundServerSource source(log);
    (void)QCoro::waitFor(source.listDevices(std::chrono::seconds(10)));
    LevelBar bar;
    bar.resize(300, 8);
    bar.show();
    for (auto _ : state) {
        const double idle = coreShare(5);
        auto meter =
            source.startLevelMeter(AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("bench_tone")));
        if (!meter) {
            state.SkipWithError(qPrintable(meter.error()));
            return;
        }
        int updates = 0;
        QObject::connect(meter.value().get(), &LevelMeter::levelChanged, &bar, [&bar, &updates](double level) {
            bar.setLevel(level);
            ++updates;
        });
        coreShare(1); // under way
        updates = 0;
        const double shown = coreShare(5);
        state.counters["core_percent_with_meter"] = shown * 100;
        state.counters["core_percent_without"] = idle * 100;
        state.counters["meter_cost_percent"] = (shown - idle) * 100;
        state.counters["updates_per_second"] = updates / 5.0;
    }
}
BENCHMARK(BM_LevelMeterShown)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
