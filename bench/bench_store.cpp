// Store figures, measured in one run: a realistic store's year of writes
// and its open at a start; a put against appending the same frame (and
// syncing it), a compaction against copying.
#include "BenchMain.h"
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>

namespace {

constexpr int Entries = 100000;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Device-id keys with mixed text, boolean and number values, about 5 MB.
QByteArray boxBytes(int entries, int supersededPerEntry = 0)
{
    QByteArray bytes;
    for (int round = 0; round <= supersededPerEntry; ++round)
        for (int i = 0; i < entries; ++i) {
            const QString key = QStringLiteral("macos-out-%1").arg(quint64(i) * 2654435761ULL % 9223372036854775807ULL);
            BoxValue value;
            switch (i % 3) {
            case 0:
                value = QStringLiteral("Custom name %1 for a device on the desk").arg(i + round);
                break;
            case 1:
                value = bool((i + round) % 2);
                break;
            default:
                value = double(i + round) * 0.25;
                break;
            }
            bytes += BoxCodec::encodePut(key, value).value();
        }
    return bytes;
}

QString writeBox(const QString &name, const QByteArray &bytes)
{
    const QString dir = workDir().path() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/box.dolm"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return dir;
}

// A store as a year of use leaves it: 1,000 named devices, then ten renames
// a day and two settings written, each awaited through the store as the app
// does, the compactions they set off included.
constexpr int Devices = 1000;
constexpr int Days = 365;
constexpr int RenamesPerDay = 10;
constexpr int SettingsPerDay = 2;

QString deviceId(int i)
{
    // As the sources make them: the magnitude of a 64-bit hash of the system's name.
    static const char *const prefixes[] = {"linux-out-", "linux-in-", "macos-out-", "macos-in-"};
    return QLatin1StringView(prefixes[i % 4]) + QString::number((quint64(i) + 1) * 0x9E3779B97F4A7C15ULL >> 1);
}

QString nameFor(int i, int version)
{
    static const char *const names[] = {
        "Desk speakers", "Headphones", "Studio monitors (left pair)", "TV", "Mic", "Kitchen radio over Bluetooth"};
    return QLatin1StringView(names[(i + version) % 6]) + QStringLiteral(" %1").arg(version);
}

QCoro::Task<> liveAYear(StorageService &store)
{
    for (int i = 0; i < Devices; ++i)
        (void)co_await store.setCustomName(deviceId(i), nameFor(i, 0));
    quint32 seed = 1;
    for (int day = 0; day < Days; ++day) {
        for (int r = 0; r < RenamesPerDay; ++r) {
            seed = seed * 1664525u + 1013904223u;
            const int device = int((seed >> 8) % Devices);
            (void)co_await store.setCustomName(deviceId(device), nameFor(device, day * RenamesPerDay + r + 1));
        }
        for (int s = 0; s < SettingsPerDay; ++s) {
            if ((day + s) % 2 == 0)
                (void)co_await store.set(SettingsKeys::uiScale, 1.0 + double((day + s) % 5) * 0.25);
            else
                (void)co_await store.set(SettingsKeys::themeVariant,
                                         day % 3 == 0 ? QStringLiteral("light") : QStringLiteral("dark"));
        }
    }
}

QString freshDocuments(const QString &name)
{
    const QString dir = workDir().path() + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// A year of puts from an empty store (5,380 puts; each compaction syncs its file).
void BM_RealisticYear(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString documents = freshDocuments(QStringLiteral("year"));
        StorageService store([documents] { return documents; });
        (void)QCoro::waitFor(store.init());
        state.ResumeTiming();
        QCoro::waitFor(liveAYear(store));
        benchmark::DoNotOptimize(store.drain(std::chrono::seconds(5)));
    }
}
BENCHMARK(BM_RealisticYear)->Unit(benchmark::kMillisecond);

// What a start pays for that store: both boxes opened, every setting and
// every name read, as the app's first page does.
void BM_RealisticOpen(benchmark::State &state)
{
    static const QString documents = [] {
        const QString dir = freshDocuments(QStringLiteral("open"));
        StorageService store([dir] { return dir; });
        (void)QCoro::waitFor(store.init());
        QCoro::waitFor(liveAYear(store));
        store.drain(std::chrono::seconds(5));
        return dir;
    }();
    qint64 bytes = 0;
    for (auto _ : state) {
        StorageService store([] { return documents; });
        const Result<> opened = QCoro::waitFor(store.init());
        benchmark::DoNotOptimize(opened.ok());
        benchmark::DoNotOptimize(store.getAllSettings().value().size());
        benchmark::DoNotOptimize(store.getAllCustomNames().value().size());
        if (bytes == 0)
            for (const QString &box : {QStringLiteral("settings"), QStringLiteral("devicenames")})
                bytes += QFileInfo(store.storeDirectory() + QLatin1Char('/') + box + QStringLiteral(".dolm")).size();
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_RealisticOpen)->Unit(benchmark::kMicrosecond);

// Puts awaited one after another by a coroutine on a running event loop, as
// the app awaits them (a nested event loop per put would be measured too).
// Every 10,000 puts the box starts again empty: real boxes hold a few dozen
// entries, and an index of a million would measure its own growth.
QCoro::Task<> putEach(benchmark::State &state, const QString &dir)
{
    std::unique_ptr<Box> box;
    int i = 0;
    for (auto _ : state) {
        if (i % 10000 == 0) {
            state.PauseTiming();
            box.reset();
            QFile::remove(dir + QStringLiteral("/box.dolm"));
            box = std::move(Box::open(dir, QStringLiteral("box"))).value();
            state.ResumeTiming();
        }
        // Distinct keys: no compaction sets in.
        const Result<> r = co_await box->put(QStringLiteral("macos-out-%1").arg(i++), QStringLiteral("Desk speakers"));
        benchmark::DoNotOptimize(r.ok());
    }
}

void BM_Put(benchmark::State &state)
{
    QCoro::waitFor(putEach(state, writeBox(QStringLiteral("put"), {})));
}
BENCHMARK(BM_Put)->Unit(benchmark::kMicrosecond);

// `sync`: what a durable change can't be quicker than, the append and its sync.
void appendFrames(benchmark::State &state, bool sync)
{
    const QString dir = writeBox(sync ? QStringLiteral("appendsync") : QStringLiteral("append"), {});
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/box.dolm")).constData(), O_WRONLY | O_APPEND);
    int i = 0;
    for (auto _ : state) {
        const QByteArray frame =
            BoxCodec::encodePut(QStringLiteral("macos-out-%1").arg(i++), QStringLiteral("Desk speakers")).value();
        benchmark::DoNotOptimize(::write(fd, frame.constData(), size_t(frame.size())));
        if (sync)
            benchmark::DoNotOptimize(::fdatasync(fd));
    }
    ::close(fd);
}

void BM_AppendFloor(benchmark::State &state)
{
    appendFrames(state, false);
}
BENCHMARK(BM_AppendFloor)->Unit(benchmark::kMicrosecond);

void BM_AppendSyncFloor(benchmark::State &state)
{
    appendFrames(state, true);
}
BENCHMARK(BM_AppendSyncFloor)->Unit(benchmark::kMicrosecond);

// 100,000 live entries and as many superseded: the next put compacts.
void BM_Compaction(benchmark::State &state)
{
    static const QByteArray bytes = boxBytes(Entries, 1);
    for (auto _ : state) {
        state.PauseTiming();
        const QString dir = writeBox(QStringLiteral("compact"), bytes);
        auto box = std::move(Box::open(dir, QStringLiteral("box"))).value();
        state.ResumeTiming();
        const Result<> r = QCoro::waitFor(box->put(QStringLiteral("macos-out-0"), true));
        benchmark::DoNotOptimize(r.ok());
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compaction)->Unit(benchmark::kMillisecond);

void BM_CopyFloor(benchmark::State &state)
{
    static const QByteArray bytes = boxBytes(Entries, 1);
    const QString dir = writeBox(QStringLiteral("copy"), bytes);
    for (auto _ : state) {
        QFile in(dir + QStringLiteral("/box.dolm"));
        in.open(QIODevice::ReadOnly);
        QFile out(dir + QStringLiteral("/copy"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(in.readAll());
        out.flush();
        ::fsync(out.handle());
    }
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
