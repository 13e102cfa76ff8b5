#pragma once

#include "core/AudioDeviceType.h"
#include "core/Result.h"
#include "platform/DeviceSource.h"
#include "platform/SoundServerWatch.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class SoundServerLoop;
class SoundServerMeter;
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
    // What tells it from a device described alike.
    AudioDevice::SystemDetails details;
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
    // server's defaults marked; none when the server has none or can't be
    // reached (unreachable() tells which); and from then on their coming and
    // going and the defaults' changes reported (watch()).
    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) override;
    bool isFailing() const override { return _failure.has_value(); }
    std::optional<QString> unreachable() const override { return _failure; }
    bool isWatchingForChanges() const override { return isWatching(); }
    Capabilities capabilities() const override { return {true, true, true, true}; }
    Facts facts() const override;
    QString whyNone() const override;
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
    // connects only when there is no connection (SoundServerWatch).
    void watch();
    // True once the server has accepted the subscription, until it is lost.
    bool isWatching() const { return _watch.isWatching(); }

    static constexpr std::chrono::milliseconds ActionLimit{5000};
    // How often a loop nobody waits on is asked whether it still answers.
    static constexpr std::chrono::milliseconds ProbeInterval{5000};

private:
    Result<> _startLoop();
    // The loop stopped letting go of its lock: everything on it ends, and
    // a fresh one listens and lists again.
    void _abandonLoop(SoundServerLoop *wedged);
    QCoro::Task<Result<>> _run(SoundServerRequest &request, std::chrono::milliseconds limit);
    // The node a listed id stands for, or why there is none.
    Result<SoundServerDevice> _node(const QString &deviceId, std::optional<AudioDeviceType> type) const;

    LogService &_log;
    std::shared_ptr<SoundServerLoop> _loop;
    QSet<SoundServerRequest *> _requests;
    QHash<QString, SoundServerDevice> _nodes; // by device id, from the last listing
    std::optional<QString> _failure;          // why the listings fail, logged once; none while they work
    QPointer<SoundServerPlayback> _playback;
    QList<QPointer<SoundServerMeter>> _meters; // the ones started, to end should their loop wedge
    SoundServerWatch _watch;
    QTimer _probe;
};
