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
    static constexpr std::chrono::milliseconds DefaultTimeLimit{10000};

    // `timeLimit`: how long one listing may take before the source gives up on it.
    AudioDevicesNotifier(DeviceSource &source, StorageService &storage, LogService &log,
                         std::chrono::milliseconds checkPeriod = DefaultCheckPeriod,
                         std::chrono::milliseconds timeLimit = DefaultTimeLimit, QObject *parent = nullptr);
    ~AudioDevicesNotifier() override;

    // The first refresh and the change listener; made apart from the
    // constructor so that building the holder starts nothing.
    void start();
    // Loading, then the devices (or the error). Never fails.
    QCoro::Task<> refresh();
    // The devices the system has now, without names. Never fails and never
    // empty: the source falls back to two placeholders.
    QCoro::Task<QList<AudioDevice>> list();
    // Completes once no listing is under way (the first one, while the
    // program has just started, or one a change set off), or after a
    // listing's own time limit.
    QCoro::Task<> listingDone();
    // Stores the trimmed name, then shows it; a blank name does nothing, and
    // one that is not one line of text (AudioDevice::textFault) is refused.
    QCoro::Task<Result<>> renameDevice(QString deviceId, QString newName);
    QCoro::Task<Result<>> clearName(QString deviceId);
    // Removes every stored name and what was remembered of the devices, then
    // lists the devices again; neither is waited for, and a failure is logged.
    void clearAllNames();
    // Hides a device from the lists (the page's, the tray's, `sonalyn list`),
    // or shows it again; stored first.
    QCoro::Task<Result<>> setHidden(QString deviceId, bool hidden);
    // What forgetting a device removed, to put back.
    struct Forgotten
    {
        QString deviceId;
        std::optional<QString> customName;
        std::optional<DeviceFacts> facts;
    };
    // Removes a device's custom name and all that was remembered of it.
    QCoro::Task<Result<Forgotten>> forget(QString deviceId);
    QCoro::Task<Result<>> restore(Forgotten forgotten);
    // Marks every named device connected now as last seen now: at exit.
    void rememberPresent();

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

    // Stops the change listener and ends a listing still running (at quit).
    void dispose();

    // One check of the change listener; the timer runs these.
    QCoro::Task<> _checkForDeviceChanges();
    const QSet<QString> &lastDeviceIds() const { return _lastDeviceIds; }

private:
    void _startDeviceChangeListener();
    void _onSystemReport();
    // The state again from the last listing and what the store holds now.
    void _compose(bool afterListing = false);
    // Keeps the store's facts up with a new listing: who went away, and what
    // a named or hidden device is called.
    void _noteListing(const QList<AudioDevice> &devices);
    void _storeFacts(const QString &deviceId, const DeviceFacts &facts);
    static QList<AudioDevice> _named(const QList<AudioDevice> &devices, const CustomNamesMap &names);

    DeviceSource &_source;
    StorageService &_storage;
    LogService &_log;
    std::chrono::milliseconds _checkPeriod;
    std::chrono::milliseconds _timeLimit;
    QTimer *_deviceCheckTimer = nullptr;
    QSet<QString> _lastDeviceIds;
    QList<AudioDevice> _listed; // the last listing, without names
    bool _haveListed = false;
    bool _disposed = false;
};
