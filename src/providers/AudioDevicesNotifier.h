#pragma once

#include "core/Result.h"
#include "core/StateHolder.h"
#include "core/storage/StorageService.h"
#include "platform/DeviceSource.h"
#include "providers/DeviceListState.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class AudioDeviceService;
class LogService;
class QTimer;

// The device list the user sees: the enumerated devices with the stored
// custom names laid over them. Once started, enumerates again whenever the
// set of device ids changes: at once when the system reports a device added
// or removed, and every few seconds while it does not report them (with
// system_profiler always; on Linux only while the sound server's event
// subscription is lost).
class AudioDevicesNotifier final : public StateHolder<DeviceListState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioDevicesNotifier)

public:
    static constexpr std::chrono::milliseconds DefaultCheckPeriod{5000};

    AudioDevicesNotifier(AudioDeviceService &service, StorageService &storage, LogService &log,
                         std::chrono::milliseconds checkPeriod = DefaultCheckPeriod, QObject *parent = nullptr);
    ~AudioDevicesNotifier() override;

    // The first refresh and the change listener; made apart from the
    // constructor so that building the holder starts nothing.
    void start();
    // Loading, then the devices (or the error). Never fails.
    QCoro::Task<> refresh();
    // Stores the trimmed name, then shows it; a blank name does nothing.
    QCoro::Task<Result<>> renameDevice(QString deviceId, QString newName);
    QCoro::Task<Result<>> clearName(QString deviceId);
    // Removes every stored name, then lists the devices again; neither is
    // waited for, and a failed removal is logged.
    void clearAllNames();

    // What the system can do with a device (the UI offers only that).
    DeviceSource::Capabilities capabilities() const;
    // How the devices are found, for the About page.
    DeviceSource::Facts sourceFacts() const;
    // The list again with its defaults as the system has them now.
    QCoro::Task<> followDefaults();
    // Makes the device the system's default; the list follows. Logged.
    QCoro::Task<Result<>> makeDefault(QString deviceId);
    // A short sound on that output only; a failure is logged.
    QCoro::Task<Result<>> playTestSound(QString deviceId);
    // A live level meter of that input, owned by the caller; a failure is logged.
    Result<std::unique_ptr<LevelMeter>> startLevelMeter(const QString &deviceId);

    // Stops the change listener.
    void dispose();

    // One check of the change listener; the timer runs these.
    QCoro::Task<> _checkForDeviceChanges();
    const QSet<QString> &lastDeviceIds() const { return _lastDeviceIds; }

private:
    void _startDeviceChangeListener();
    void _onSystemReport();
    void _replaceDevices(const QString &deviceId, const std::optional<QString> &customName);
    static QList<AudioDevice> _named(const QList<AudioDevice> &devices, const CustomNamesMap &names);

    AudioDeviceService &_service;
    StorageService &_storage;
    LogService &_log;
    std::chrono::milliseconds _checkPeriod;
    QTimer *_deviceCheckTimer = nullptr;
    QSet<QString> _lastDeviceIds;
    bool _disposed = false;
};
