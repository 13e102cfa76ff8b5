#pragma once

#include "core/Result.h"
#include "models/AudioDevice.h"
#include "platform/DeviceSource.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>

class LogService;

// Which audio devices the machine has now, from the source the root chose
// for this system. Never fails and never returns an empty list: the source
// falls back to two placeholders.
class AudioDeviceService : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioDeviceService)

public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit{10000};

    AudioDeviceService(DeviceSource &source, LogService &log, std::chrono::milliseconds timeLimit = DefaultTimeLimit,
                       QObject *parent = nullptr);
    ~AudioDeviceService() override;

    QCoro::Task<QList<AudioDevice>> getDevices();
    // How long one listing may take before the source gives up on it.
    std::chrono::milliseconds timeLimit() const { return _timeLimit; }

    // Ends an enumeration still running (at quit).
    void stopChildren();
    // True while the system reports device changes as they happen (the
    // Linux sound server, once asked), so devicesChanged will come.
    bool isWatchingForChanges() const;

    // What the system can do with a device beyond listing it.
    DeviceSource::Capabilities capabilities() const;
    DeviceSource::Facts facts() const;
    QCoro::Task<Result<>> makeDefault(QString deviceId);
    QCoro::Task<Result<>> playTestSound(QString deviceId);
    Result<std::unique_ptr<LevelMeter>> startLevelMeter(const QString &deviceId);

signals:
    // The system reported a device added or removed.
    void devicesChanged();
    // The system's default output or input changed.
    void defaultsChanged();
    // isWatchingForChanges() turned true or false.
    void watchingChanged(bool watching);

private:
    DeviceSource &_source;
    LogService &_log;
    std::chrono::milliseconds _timeLimit;
};
