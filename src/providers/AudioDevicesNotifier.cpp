#include "providers/AudioDevicesNotifier.h"

#include "core/logging/LogService.h"
#include "core/logging/LoggedTask.h"
#include "core/storage/SettingsKeys.h"
#include "core/storage/StorageService.h"
#include "services/AudioDeviceService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {
const QString Source = QStringLiteral("AudioDevicesNotifier");

// What the store remembers of `device`, or what its listing says of it.
DeviceFacts factsOf(const AudioDevice &device, const DeviceFactsMap &known)
{
    return known.value(device.id()).value_or(DeviceFacts{device.systemName(), toText(device.type()), 0, false});
}

QSet<QString> idsOf(const QList<AudioDevice> &devices)
{
    QSet<QString> ids;
    for (const AudioDevice &device : devices)
        ids.insert(device.id());
    return ids;
}
} // namespace

AudioDevicesNotifier::AudioDevicesNotifier(AudioDeviceService &service, StorageService &storage, LogService &log,
                                           std::chrono::milliseconds checkPeriod, QObject *parent)
    : StateHolder(DeviceListState::loading(), parent)
    , _service(service)
    , _storage(storage)
    , _log(log)
    , _checkPeriod(checkPeriod)
{
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AudioDevicesNotifier::dispose);
}

void AudioDevicesNotifier::start()
{
    if (_deviceCheckTimer || _disposed)
        return;
    refresh();
    _startDeviceChangeListener();
}

AudioDevicesNotifier::~AudioDevicesNotifier() = default;

void AudioDevicesNotifier::dispose()
{
    _disposed = true;
    if (_deviceCheckTimer)
        _deviceCheckTimer->stop();
}

QCoro::Task<> AudioDevicesNotifier::refresh()
{
    setState(DeviceListState::loading());
    QPointer<AudioDevicesNotifier> self(this);
    const QList<AudioDevice> devices = co_await _service.getDevices();
    if (!self)
        co_return;
    // A clear of all names issued before this read has emptied the store first.
    co_await _storage.customNamesSettled();
    if (!self)
        co_return;
    // Read only now, so a name stored while the enumeration ran is included.
    const Result<CustomNamesMap> names = _storage.getAllCustomNames();
    if (!names) {
        setState(DeviceListState::error(names.error()));
        _log.error(Source, QStringLiteral("Failed to load devices"), names.error());
        co_return;
    }
    // Once the listener keeps a set, it is the set shown: a refresh that saw
    // other devices than the check before it (the system changed again, or
    // failed and left the placeholders) is then put right by the next check.
    if (!_lastDeviceIds.isEmpty())
        _lastDeviceIds = idsOf(devices);
    _noteListing(devices);
    _compose(true);
    _log.info(Source, QStringLiteral("Loaded %1 devices").arg(devices.size()));
}

QCoro::Task<> AudioDevicesNotifier::listingDone()
{
    QPointer<AudioDevicesNotifier> self(this);
    const QDeadlineTimer deadline(_service.timeLimit());
    // Each refresh assigns a loading state of its own: wait through all of them.
    while (self && state()->isLoading() && !deadline.hasExpired())
        (void)co_await qCoro(this, &StateNotifier::stateChanged, std::chrono::milliseconds(deadline.remainingTime()));
}

QList<AudioDevice> AudioDevicesNotifier::_named(const QList<AudioDevice> &devices, const CustomNamesMap &names)
{
    QList<AudioDevice> list;
    list.reserve(devices.size());
    for (const AudioDevice &device : devices) {
        const QString *name = valueIn(names, device.id());
        list.append(name ? device.copyWith(*name) : device);
    }
    return list;
}

QCoro::Task<> AudioDevicesNotifier::followDefaults()
{
    if (_disposed)
        co_return;
    QPointer<AudioDevicesNotifier> self(this);
    const QList<AudioDevice> devices = co_await _service.getDevices();
    // While loading or after an error, the next list shows the defaults anyway.
    if (!self || !state()->isData())
        co_return;
    if (idsOf(devices) != idsOf(state()->devices())) {
        co_await _checkForDeviceChanges();
        co_return;
    }
    // The same devices: the list changes in place, without a loading state,
    // so the page keeps its cards (and what is typed in them).
    _noteListing(devices);
    _compose();
}

DeviceSource::Capabilities AudioDevicesNotifier::capabilities() const
{
    return _service.capabilities();
}

DeviceSource::Facts AudioDevicesNotifier::sourceFacts() const
{
    return _service.facts();
}

QCoro::Task<Result<>> AudioDevicesNotifier::makeDefault(QString deviceId)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<> made = co_await _service.makeDefault(deviceId);
    if (!self)
        co_return made;
    if (!made) {
        _log.error(Source, QStringLiteral("Could not make ") + deviceId + QStringLiteral(" the default"), made.error());
        co_return made;
    }
    _log.info(Source, QStringLiteral("Made ") + deviceId + QStringLiteral(" the default"));
    // The server's own event follows; this shows it without waiting for one.
    followDefaults();
    co_return made;
}

QCoro::Task<Result<>> AudioDevicesNotifier::playTestSound(QString deviceId)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<> played = co_await _service.playTestSound(deviceId);
    if (self && !played)
        _log.error(Source, QStringLiteral("Could not play the test sound on ") + deviceId, played.error());
    co_return played;
}

Result<std::unique_ptr<LevelMeter>> AudioDevicesNotifier::startLevelMeter(const QString &deviceId)
{
    Result<std::unique_ptr<LevelMeter>> meter = _service.startLevelMeter(deviceId);
    if (!meter)
        _log.error(Source, QStringLiteral("Could not show the level of ") + deviceId, meter.error());
    return meter;
}

QCoro::Task<Result<>> AudioDevicesNotifier::renameDevice(QString deviceId, QString newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty())
        co_return {};
    if (const std::optional<QString> fault = AudioDevice::textFault(name))
        co_return Error{QStringLiteral("the name ") + *fault};
    QPointer<AudioDevicesNotifier> self(this);
    // Stored first: the list shows only what the store has accepted.
    const Result<> stored = co_await _storage.setCustomName(deviceId, name);
    if (!stored || !self)
        co_return stored;
    _log.info(Source, QStringLiteral("Renamed ") + deviceId + QStringLiteral(" to \"") + name + QLatin1Char('"'));
    _noteListing(_listed); // a named device is remembered from now on
    _compose();
    co_return {};
}

QCoro::Task<Result<>> AudioDevicesNotifier::clearName(QString deviceId)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<> removed = co_await _storage.removeCustomName(deviceId);
    if (!removed || !self)
        co_return removed;
    _log.info(Source, QStringLiteral("Cleared custom name for ") + deviceId);
    _compose();
    co_return {};
}

void AudioDevicesNotifier::_compose(bool afterListing)
{
    // While loading or after an error the next refresh shows the change.
    if ((!afterListing && !state()->isData()) || !_haveListed)
        return;
    const Result<KnownDevices> known = _storage.knownDevices();
    if (!known) {
        if (afterListing) {
            setState(DeviceListState::error(known.error()));
            _log.error(Source, QStringLiteral("Failed to load devices"), known.error());
        }
        return;
    }
    const CustomNamesMap &names = known.value().names;
    const DeviceFactsMap &facts = known.value().facts;
    const QSet<QString> present = idsOf(_listed);
    QList<AwayDevice> away;
    for (const auto &[id, name] : names.asKeyValueRange()) {
        if (present.contains(id))
            continue;
        AwayDevice device{id, name, {}, AudioDeviceType::output, 0};
        if (const DeviceFacts *remembered = valueIn(facts, id)) {
            device.systemName = remembered->systemName;
            device.lastSeen = remembered->lastSeen;
            device.type = remembered->type == QLatin1String("input") ? AudioDeviceType::input : AudioDeviceType::output;
        } else if (id.contains(QLatin1String("-in-"))) { // a name from a build that remembered nothing more
            device.type = AudioDeviceType::input;
        }
        away << device;
    }
    QSet<QString> hidden;
    for (const auto &[id, remembered] : facts.asKeyValueRange())
        if (remembered.hidden)
            hidden.insert(id);
    setState(DeviceListState::data(_named(_listed, names), std::move(away), std::move(hidden)));
}

void AudioDevicesNotifier::_noteListing(const QList<AudioDevice> &devices)
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        return;
    const CustomNamesMap &names = store.value().names;
    const DeviceFactsMap &facts = store.value().facts;
    const QSet<QString> now = idsOf(devices);
    // Written when a device goes away (and at exit), not while it stays:
    // the store doesn't grow with every listing.
    if (_haveListed)
        for (const AudioDevice &gone : _listed)
            if (!now.contains(gone.id()) && (names.contains(gone.id()) || facts.contains(gone.id()))) {
                DeviceFacts seen = factsOf(gone, facts);
                seen.lastSeen = QDateTime::currentMSecsSinceEpoch();
                _storeFacts(gone.id(), seen);
            }
    for (const AudioDevice &device : devices) {
        if (device.detectionMethod() == QLatin1String("stub"))
            continue;
        const DeviceFacts *known = valueIn(facts, device.id());
        if (!known && !names.contains(device.id()))
            continue;
        DeviceFacts current = known ? *known : DeviceFacts{};
        current.systemName = device.systemName();
        current.type = toText(device.type());
        if (!known || current != *known)
            _storeFacts(device.id(), current);
    }
    _listed = devices;
    _haveListed = true;
}

void AudioDevicesNotifier::_storeFacts(const QString &deviceId, const DeviceFacts &facts)
{
    startLogged(_storage.setDeviceFacts(deviceId, facts), _log, Source,
                QStringLiteral("Could not remember ") + deviceId);
}

void AudioDevicesNotifier::rememberPresent()
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store || !_haveListed)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const AudioDevice &device : _listed)
        if (store.value().names.contains(device.id()) && device.detectionMethod() != QLatin1String("stub")) {
            DeviceFacts seen = factsOf(device, store.value().facts);
            seen.lastSeen = now;
            _storeFacts(device.id(), seen);
        }
}

QCoro::Task<Result<>> AudioDevicesNotifier::setHidden(QString deviceId, bool hidden)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<DeviceFactsMap> all = _storage.getAllDeviceFacts();
    if (!all)
        co_return all.toError();
    DeviceFacts facts = all.value().value(deviceId).value_or(DeviceFacts{});
    for (const AudioDevice &device : _listed)
        if (device.id() == deviceId)
            facts = factsOf(device, all.value());
    facts.hidden = hidden;
    const Result<> stored = co_await _storage.setDeviceFacts(deviceId, facts);
    if (!stored || !self)
        co_return stored;
    _log.info(Source, (hidden ? QStringLiteral("Hid ") : QStringLiteral("Showed ")) + deviceId);
    _compose();
    co_return {};
}

QCoro::Task<Result<AudioDevicesNotifier::Forgotten>> AudioDevicesNotifier::forget(QString deviceId)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        co_return store.toError();
    Forgotten forgotten{deviceId, store.value().names.value(deviceId), store.value().facts.value(deviceId)};
    // The facts first: a name whose facts are gone is still a name; facts
    // without a name would be remembered for nothing.
    if (const Result<> removed = co_await _storage.removeDeviceFacts(deviceId); !removed)
        co_return removed.toError();
    if (const Result<> removed = co_await _storage.removeCustomName(deviceId); !removed) {
        if (forgotten.facts)
            (void)co_await _storage.setDeviceFacts(deviceId, *forgotten.facts);
        co_return removed.toError();
    }
    if (!self)
        co_return forgotten;
    _log.info(Source, QStringLiteral("Forgot ") + deviceId);
    _compose();
    co_return forgotten;
}

QCoro::Task<Result<>> AudioDevicesNotifier::restore(Forgotten forgotten)
{
    QPointer<AudioDevicesNotifier> self(this);
    if (forgotten.customName)
        if (const Result<> stored = co_await _storage.setCustomName(forgotten.deviceId, *forgotten.customName); !stored)
            co_return stored;
    if (forgotten.facts)
        if (const Result<> stored = co_await _storage.setDeviceFacts(forgotten.deviceId, *forgotten.facts); !stored)
            co_return stored;
    if (!self)
        co_return {};
    _log.info(Source, QStringLiteral("Remembered ") + forgotten.deviceId + QStringLiteral(" again"));
    _compose();
    co_return {};
}

bool AudioDevicesNotifier::notConnectedOpen() const
{
    const Result<bool> open =
        _storage.getSetting<bool>(SettingsKeys::notConnectedOpen.key(), SettingsKeys::notConnectedOpen.fallback);
    return open && open.value();
}

void AudioDevicesNotifier::setNotConnectedOpen(bool open)
{
    startLogged(_storage.setSetting(SettingsKeys::notConnectedOpen.key(), open), _log, Source,
                QStringLiteral("Saving the Not connected section's state failed"));
}

void AudioDevicesNotifier::clearAllNames()
{
    // The refresh reads the names only once the clear has emptied the store,
    // so no removed name comes back.
    startLogged(_storage.clearAllCustomNames(), _log, Source, QStringLiteral("Clearing all custom names failed"));
    startLogged(_storage.clearAllDeviceFacts(), _log, Source,
                QStringLiteral("Clearing what was remembered of the devices failed"));
    refresh();
}

void AudioDevicesNotifier::_startDeviceChangeListener()
{
    _deviceCheckTimer = new QTimer(this);
    // Ticks don't wait for earlier ones; each compares its own result.
    connect(_deviceCheckTimer, &QTimer::timeout, this, [this] { _checkForDeviceChanges(); });
    _deviceCheckTimer->start(_checkPeriod);
    // While the system reports changes as they happen, the periodic check
    // would only repeat them: it rests, and comes back when the reports stop.
    connect(&_service, &AudioDeviceService::watchingChanged, this, [this](bool watching) {
        if (_disposed)
            return;
        if (watching) {
            _deviceCheckTimer->stop();
            return;
        }
        _deviceCheckTimer->start(_checkPeriod);
        _onSystemReport(); // at once: the list falls back without waiting for a tick
    });
    if (_service.isWatchingForChanges())
        _deviceCheckTimer->stop();
    connect(&_service, &AudioDeviceService::devicesChanged, this, &AudioDevicesNotifier::_onSystemReport);
    connect(&_service, &AudioDeviceService::defaultsChanged, this, [this] { followDefaults(); });
}

void AudioDevicesNotifier::_onSystemReport()
{
    if (_disposed)
        return;
    // The system says the set changed: before any tick has recorded a set,
    // compare with the list on screen, or this change would only be recorded.
    if (_lastDeviceIds.isEmpty() && state()->isData())
        _lastDeviceIds = idsOf(state()->devices());
    _checkForDeviceChanges();
}

QCoro::Task<> AudioDevicesNotifier::_checkForDeviceChanges()
{
    QPointer<AudioDevicesNotifier> self(this);
    const QList<AudioDevice> devices = co_await _service.getDevices();
    if (!self)
        co_return;
    QSet<QString> ids = idsOf(devices);
    if (_lastDeviceIds.isEmpty() || ids == _lastDeviceIds) {
        _lastDeviceIds = std::move(ids);
        co_return;
    }
    _log.info(Source,
              QStringLiteral("Device change detected (was %1, now %2)").arg(_lastDeviceIds.size()).arg(ids.size()));
    _lastDeviceIds = std::move(ids);
    co_await refresh();
}
