// Store figures against the floor each can't beat, measured in one run:
// opening a 100,000-entry box against reading its file and taking its CRC-32,
// a put against appending the same frame (and syncing it), a compaction
// against copying.
#include "BenchMain.h"
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>
#include <zlib.h>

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

void BM_OpenBox(benchmark::State &state)
{
    static const QString dir = writeBox(QStringLiteral("open"), boxBytes(Entries));
    for (auto _ : state) {
        auto box = Box::open(dir, QStringLiteral("box"));
        benchmark::DoNotOptimize(box.value()->count());
    }
}
BENCHMARK(BM_OpenBox)->Unit(benchmark::kMillisecond);

void BM_ReadAndCrcFloor(benchmark::State &state)
{
    static const QString dir = writeBox(QStringLiteral("open"), boxBytes(Entries));
    for (auto _ : state) {
        QFile file(dir + QStringLiteral("/box.dolm"));
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef *>(data.constData()), size_t(data.size())));
    }
}
BENCHMARK(BM_ReadAndCrcFloor)->Unit(benchmark::kMillisecond);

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

void BM_AppendFloor(benchmark::State &state)
{
    const QString dir = writeBox(QStringLiteral("append"), {});
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/box.dolm")).constData(), O_WRONLY | O_APPEND);
    int i = 0;
    for (auto _ : state) {
        const QByteArray frame =
            BoxCodec::encodePut(QStringLiteral("macos-out-%1").arg(i++), QStringLiteral("Desk speakers")).value();
        benchmark::DoNotOptimize(::write(fd, frame.constData(), size_t(frame.size())));
    }
    ::close(fd);
}
BENCHMARK(BM_AppendFloor)->Unit(benchmark::kMicrosecond);

// What a durable change can't be quicker than: the append and its sync.
void BM_AppendSyncFloor(benchmark::State &state)
{
    const QString dir = writeBox(QStringLiteral("appendsync"), {});
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/box.dolm")).constData(), O_WRONLY | O_APPEND);
    int i = 0;
    for (auto _ : state) {
        const QByteArray frame =
            BoxCodec::encodePut(QStringLiteral("macos-out-%1").arg(i++), QStringLiteral("Desk speakers")).value();
        benchmark::DoNotOptimize(::write(fd, frame.constData(), size_t(frame.size())));
        benchmark::DoNotOptimize(::fdatasync(fd));
    }
    ::close(fd);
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
