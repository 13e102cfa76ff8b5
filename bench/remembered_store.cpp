// Writes a store as a long-used one leaves it, through the program's own
// store code: COUNT devices named and remembered, none of them connected
// now (each seen last some days ago), and the update check off.
//   remembered_store DOCUMENTS_DIR COUNT
#include "core/storage/SettingsKeys.h"
#include "core/storage/StorageService.h"

#include <QCoreApplication>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

QCoro::Task<Result<>> fill(StorageService &store, int count)
{
    if (Result<> opened = co_await store.init(); !opened)
        co_return opened;
    if (Result<> off = co_await store.set(SettingsKeys::autoUpdate, false); !off)
        co_return off;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const bool input = i % 3 == 2;
        // As the sources make them: the magnitude of a 64-bit hash of the system's name.
        const QString id = (input ? QStringLiteral("linux-in-") : QStringLiteral("linux-out-")) +
                           QString::number((quint64(i) + 1) * 0x9E3779B97F4A7C15ULL >> 1);
        if (Result<> named = co_await store.setCustomName(id, QStringLiteral("Meeting room %1").arg(i)); !named)
            co_return named;
        const DeviceFacts facts{QStringLiteral("USB Audio Device %1 Analog Stereo").arg(i),
                                input ? AudioDeviceType::input : AudioDeviceType::output,
                                now - qint64(i % 40 + 1) * 86'400'000, false};
        if (Result<> remembered = co_await store.setDeviceFacts(id, facts); !remembered)
            co_return remembered;
    }
    co_return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool counted = false;
    const int count = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&counted) : 0;
    if (!counted || count < 0) {
        std::fprintf(stderr, "usage: remembered_store DOCUMENTS_DIR COUNT\n");
        return 2;
    }
    const QString documents = QString::fromLocal8Bit(argv[1]);
    StorageService store([documents] { return documents; });
    const Result<> filled = QCoro::waitFor(fill(store, count));
    if (!filled || !store.drain(std::chrono::seconds(30))) {
        std::fprintf(stderr, "remembered_store: %s\n", filled ? "not written in time" : qPrintable(filled.error()));
        return 1;
    }
    return 0;
}
