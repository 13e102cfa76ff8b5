// What the program costs while it sits in the tray (one device check with a
// 40-device report, the child's own time excluded) and the log page's first
// frame with 5,000 entries.
#include "BenchMain.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"
#include "platform/SystemProfilerSource.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "ui/screens/LogScreen.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <ctime>

namespace {

// The reading counts all threads of this process and is of use only as a difference between two
// calls: 2 s and 500,000,000 ns give 2.5.
double processCpuSeconds()
{
    timespec t;
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t); // this process only, not its children
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A stand-in system_profiler with 40 devices, first on PATH.
QTemporaryDir &profilerDir()
{
    static QTemporaryDir dir;
    // A static's initialiser runs once, so PATH gets the folder in front a single time, however
    // often this is called. Both files are closed, and so fully written, when the lambda returns,
    // before a check can run the script.
    static const bool ready = [] {
        QByteArray items;
        // Even numbers become outputs and odd ones inputs, 20 of each. The comma goes before each
        // item but the first, since JSON allows none after the last.
        for (int i = 0; i < 40; ++i)
            items += (i ? "," : "") + QByteArray("{\"_name\":\"Device ") + QByteArray::number(i) +
                     "\",\"coreaudio_device_" + (i % 2 ? "input" : "output") + "\":2,\"coreaudio_device_srate\":48000}";
        QFile report(dir.path() + QStringLiteral("/report.json"));
        report.open(QIODevice::WriteOnly);
        report.write("{\"SPAudioDataType\":[{\"_items\":[" + items + "]}]}");
        QFile script(dir.path() + QStringLiteral("/system_profiler"));
        script.open(QIODevice::WriteOnly);
        // The report is found beside the script through $0, whatever the working directory is.
        script.write("#!/bin/sh\nexec cat \"$(dirname \"$0\")/report.json\"\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toLocal8Bit() + ':' + qgetenv("PATH"));
        return true;
    }();
    Q_UNUSED(ready);
    return dir;
}

void BM_DeviceCheckTick(benchmark::State &state)
{
    profilerDir();
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    LogService log([] { return QString(); });
    StorageService storage{&UserDirs::documentsDir};
    (void)QCoro::waitFor(storage.init());
    SystemProfilerSource source(log);
    DeviceMemory memory(storage, log);
    // With a period of an hour, the checks measured are the ones the loop below awaits itself.
    AudioDevicesNotifier holder(source, memory, log, std::chrono::hours(1));
    QCoro::waitFor(holder._checkForDeviceChanges()); // the first check only records
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QCoro::waitFor(holder._checkForDeviceChanges());
        // CPU time is handed over instead of wall time, so waiting for the child to finish adds
        // nothing.
        state.SetIterationTime(processCpuSeconds() - before);
    }
}
BENCHMARK(BM_DeviceCheckTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_LogPageFirstFrame(benchmark::State &state)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    LogService log([] { return QString(); });
    for (int i = 0; i < 5000; ++i)
        log.info(QStringLiteral("AudioDeviceService"),
                 QStringLiteral("Found 40 macOS audio device(s) via system_profiler"));
    ThemeNotifier theme;
    // The log is filled once, outside the timing. Each round makes a new page, because a second
    // grab of the same one would leave out its construction and first layout.
    for (auto _ : state) {
        LogScreen page(log, theme);
        page.resize(1000, 700);
        benchmark::DoNotOptimize(page.grab()); // laid out and painted once
    }
}
BENCHMARK(BM_LogPageFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
