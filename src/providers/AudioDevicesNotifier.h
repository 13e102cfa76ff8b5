#pragma once

#include "core/Result.h"
#include "providers/DeviceListState.h"
#include "providers/StateHolder.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class AudioDeviceService;
class LogService;
class QTimer;
class StorageService;

// The device list the user sees: the enumerated devices with the stored
// custom names laid over them. Enumerates again whenever the set of device
// ids changes, checked every few seconds and at once when the system
// reports a device added or removed.
class AudioDevicesNotifier final : public StateHolder<DeviceListState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioDevicesNotifier)

public:
    static constexpr std::chrono::milliseconds DefaultCheckPeriod{5000};

    AudioDevicesNotifier(AudioDeviceService &service, StorageService &storage, LogService &log,
                         std::chrono::milliseconds checkPeriod = DefaultCheckPeriod, QObject *parent = nullptr);
    ~AudioDevicesNotifier() override;

    // Loading, then the devices (or the error). Never fails.
    QCoro::Task<> refresh();
    // Stores the trimmed name, then shows it; a blank name does nothing.
    QCoro::Task<Result<>> renameDevice(QString deviceId, QString newName);
    QCoro::Task<Result<>> clearName(QString deviceId);

    // Stops the change listener.
    void dispose();

    // One check of the change listener; the timer runs these.
    QCoro::Task<> _checkForDeviceChanges();
    const QSet<QString> &lastDeviceIds() const { return _lastDeviceIds; }

    static bool _setEquals(const QSet<QString> &a, const QSet<QString> &b);

private:
    void _startDeviceChangeListener(std::chrono::milliseconds period);
    void _onSystemReport();
    void _replaceDevices(const QString &deviceId, const std::optional<QString> &customName);

    AudioDeviceService &_service;
    StorageService &_storage;
    LogService &_log;
    QTimer *_deviceCheckTimer = nullptr;
    QSet<QString> _lastDeviceIds;
    bool _disposed = false;
};
