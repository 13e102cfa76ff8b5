#pragma once

#include "models/AudioDevice.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class LogService;

// Where the machine's audio devices are listed from: system_profiler's
// report, or the Linux sound server.
class DeviceSource : public QObject
{
    Q_OBJECT

public:
    // The tag of the log lines an enumeration writes: the service's, whose
    // enumeration this is.
    static constexpr const char *LogSource = "AudioDeviceService";

    using QObject::QObject;
    ~DeviceSource() override = default;

    // The devices present now, never empty: the placeholders when the system
    // fails to answer within `limit` or reports none. Every step is logged.
    virtual QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) = 0;
    // True while changes are reported as they happen (devicesChanged will come).
    virtual bool isWatchingForChanges() const { return false; }
    // Ends whatever is still running, without waiting for it (at quit).
    virtual void stop() {}

    // system_profiler on macOS, or wherever it is on PATH; otherwise, on
    // Linux, the sound server.
    static std::unique_ptr<DeviceSource> forThisSystem(LogService &log);

signals:
    // The system reported a device added or removed.
    void devicesChanged();
};
