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

class DeviceMemory;
class LogService;
class QTimer;

// The device list the user sees: the enumerated devices with what the
// device memory knows of them (the custom names, who is away or hidden) laid
// over them, composed again whenever the memory changes. Once started,
// enumerates again whenever the set of device ids changes: at once when the
// system reports a device added or removed, and every few seconds while it
// does not report them (with system_profiler always; on Linux only while the
// sound server's event subscription is lost).
class AudioDevicesNotifier final : public StateHolder<DeviceListState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioDevicesNotifier)

public:
    static constexpr std::chrono::milliseconds DefaultCheckPeriod{5000};
    static constexpr std::chrono::milliseconds DefaultTimeLimit{10000};

    // `timeLimit`: how long one listing may take before the source gives up on it.
    AudioDevicesNotifier(DeviceSource &source, DeviceMemory &memory, LogService &log,
                         std::chrono::milliseconds checkPeriod = DefaultCheckPeriod,
                         std::chrono::milliseconds timeLimit = DefaultTimeLimit, QObject *parent = nullptr);
    ~AudioDevicesNotifier() override;

    // The first refresh and the change listener; made apart from the
    // constructor so that building the holder starts nothing.
    void start();
    // Loading, then the devices (or the error). Never fails.
    QCoro::Task<> refresh();
    // The devices the system has now, without names. Never fails. Empty when
    // the sound server has none or can't be reached (the source's
    // unreachable() says which); the system_profiler source falls back to
    // two placeholders instead.
    QCoro::Task<QList<AudioDevice>> list();
    // Completes once no listing is under way (the first one, while the
    // program has just started, or one a change set off), or after a
    // listing's own time limit.
    QCoro::Task<> listingDone();

    // What the system can do with a device (the UI offers only that).
    DeviceSource::Capabilities capabilities() const;
    // How the devices are found, for the About page.
    DeviceSource::Facts sourceFacts() const;
    // Why the list holds only the placeholders, as a command says it.
    QString whyNone() const;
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
    void _recordShownSet();
    QCoro::Task<> _checkForDeviceChanges();
    const QSet<QString> &lastDeviceIds() const { return _lastDeviceIds; }

private:
    // One listing, and whether the system could be asked for it.
    struct Listing
    {
        QList<AudioDevice> devices;
        std::optional<QString> unreachable;
    };
    QCoro::Task<Listing> _list();
    void _startDeviceChangeListener();
    void _onSystemReport();
    // The state again from the last listing and what the memory holds now.
    void _compose(bool afterListing = false);
    static QList<AudioDevice> _named(const QList<AudioDevice> &devices, const CustomNamesMap &names);

    DeviceSource &_source;
    DeviceMemory &_memory;
    LogService &_log;
    std::chrono::milliseconds _checkPeriod;
    std::chrono::milliseconds _timeLimit;
    QTimer *_deviceCheckTimer = nullptr;
    // The set of ids the change listener saw last (empty when the system has
    // no device), once it has seen one.
    bool _recorded = false;
    QSet<QString> _lastDeviceIds;
    Listing _listed; // the last listing composed, without names
    bool _disposed = false;
};
