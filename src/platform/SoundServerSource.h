#pragma once

#include "core/Result.h"
#include "models/AudioDeviceType.h"
#include "platform/DeviceSource.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <memory>

struct pa_context;
class SoundServerLoop;
class SoundServerPlayback;
class SoundServerRequest;

// One sink or source as the sound server names it.
struct SoundServerDevice
{
    AudioDeviceType type = AudioDeviceType::output;
    // Stable across reboots and distinct for two identical devices.
    QString nodeName;
    // What the user sees; they may change it in the system.
    QString description;
    bool isDefault = false;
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

    // The sinks and sources as devices, ids made from their node names, the
    // server's defaults marked; and from then on their coming and going and
    // the defaults' changes reported (watch()).
    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) override;
    bool isWatchingForChanges() const override { return isWatching(); }
    Capabilities capabilities() const override { return {true, true, true}; }
    Facts facts() const override;
    QCoro::Task<Result<>> makeDefault(QString deviceId) override;
    QCoro::Task<Result<>> playTestSound(QString deviceId) override;
    Result<std::unique_ptr<LevelMeter>> startLevelMeter(const QString &deviceId) override;

    // Every sink (outputs first), then every source that is not a sink's
    // monitor, the defaults marked; or why not, within `limit`.
    QCoro::Task<Result<QList<SoundServerDevice>>> list(std::chrono::milliseconds limit);

    // Keeps a connection open that reports sinks and sources coming and
    // going as devicesChanged, and default changes as defaultsChanged. When
    // the server goes away it tries again, soon and then every half second,
    // and reports devicesChanged once it is back. Cheap to call again: it
    // connects only when there is no connection.
    void watch();
    // True once the server has accepted the subscription, until it is lost.
    bool isWatching() const { return _watching; }

    static constexpr std::chrono::milliseconds ActionLimit{5000};
    // Waits between attempts to reach a server that went away: doubling from
    // the first to the last, never a busy loop, never starting a server.
    static constexpr std::chrono::milliseconds FirstRetry{100};
    static constexpr std::chrono::milliseconds LastRetry{500};
    // How long a default change of ours may take to come back as an event.
    static constexpr std::chrono::milliseconds DefaultEchoWait{2000};

private:
    friend struct SoundServerCallbacks;
    Result<> _startLoop();
    QCoro::Task<Result<>> _run(SoundServerRequest &request, std::chrono::milliseconds limit);
    // The node a listed id stands for, or why there is none.
    Result<SoundServerDevice> _node(const QString &deviceId, std::optional<AudioDeviceType> type) const;
    // Reports of a watch connection carry its generation: one about a
    // connection replaced since is stale.
    struct WatchTag
    {
        SoundServerSource *source;
        quint64 generation;
    };
    void _watchLost(quint64 generation);
    void _subscribed(quint64 generation, bool ok);
    void _noteWatchLost();
    void _replaceWatch();

    LogService &_log;
    std::shared_ptr<SoundServerLoop> _loop;
    pa_context *_watchContext = nullptr; // under the loop's lock
    std::unique_ptr<WatchTag> _watchTag; // the callbacks' data, as long as the context
    quint64 _watchGeneration = 0;
    bool _watching = false;
    bool _wasWatching = false; // a subscription was lost: its return is a change
    bool _replacing = false;   // a deaf connection is being swapped while watching
    QTimer _retry;
    std::chrono::milliseconds _retryWait = FirstRetry;
    QSet<SoundServerRequest *> _requests;
    QHash<QString, SoundServerDevice> _nodes; // by device id, from the last listing
    QPointer<SoundServerPlayback> _playback;
    QTimer _burst;
    QTimer _defaultsBurst;
    QTimer _defaultEcho; // runs from a default change of ours until the server reports one
};
