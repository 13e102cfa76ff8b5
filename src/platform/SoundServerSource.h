#pragma once

#include "core/Result.h"
#include "models/AudioDeviceType.h"
#include "platform/DeviceSource.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>

struct pa_context;
struct pa_threaded_mainloop;

class SoundServerListing;

// One sink or source as the sound server names it.
struct SoundServerDevice
{
    AudioDeviceType type = AudioDeviceType::output;
    // Stable across reboots and distinct for two identical devices.
    QString nodeName;
    // What the user sees; they may change it in the system.
    QString description;
};

// The Linux sound server (PulseAudio, or PipeWire through its PulseAudio
// server) through libpulse. Its client runs on a loop thread of its own;
// answers are handed to this object's thread. Connects without autospawn:
// asking never starts a sound server.
class SoundServerSource final : public DeviceSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundServerSource)

public:
    explicit SoundServerSource(LogService &log, QObject *parent = nullptr);
    ~SoundServerSource() override;

    // The sinks and sources as devices, ids made from their node names; and
    // from then on, their coming and going reported (watch()).
    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) override;
    bool isWatchingForChanges() const override { return isWatching(); }

    // Every sink (outputs first), then every source that is not a sink's
    // monitor; or why not, within `limit`.
    QCoro::Task<Result<QList<SoundServerDevice>>> list(std::chrono::milliseconds limit);

    // Keeps a connection open that reports sinks and sources coming and
    // going as devicesChanged. Cheap to call again: it connects only when
    // there is no connection, e.g. after the server went away.
    void watch();
    // True once the server has accepted the subscription, until it is lost.
    bool isWatching() const { return _watching.load(); }

private:
    bool _startLoop();
    void _watchLost();

    friend struct SoundServerCallbacks;

    LogService &_log;
    pa_threaded_mainloop *_loop = nullptr;
    pa_context *_watchContext = nullptr; // under the loop's lock
    std::atomic<bool> _watching{false};
    QSet<SoundServerListing *> _listings;
    QTimer _burst;
};
