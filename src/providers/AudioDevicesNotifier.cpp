#include "providers/AudioDevicesNotifier.h"

#include "core/logging/LogService.h"
#include "providers/DeviceMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace {
const QString Source = QStringLiteral("AudioDevicesNotifier");

QSet<QString> idsOf(const QList<AudioDevice> &devices)
{
    QSet<QString> ids;
    for (const AudioDevice &device : devices)
        ids.insert(device.id());
    return ids;
}
} // namespace

AudioDevicesNotifier::AudioDevicesNotifier(DeviceSource &source, DeviceMemory &memory, LogService &log,
                                           std::chrono::milliseconds checkPeriod, std::chrono::milliseconds timeLimit,
                                           QObject *parent)
    : StateHolder(DeviceListState::loading(), parent)
    , _source(source)
    , _memory(memory)
    , _log(log)
    , _checkPeriod(checkPeriod)
    , _timeLimit(timeLimit)
{
    connect(&_memory, &DeviceMemory::changed, this, [this] { _compose(); });
    connect(&_memory, &DeviceMemory::replaced, this, [this] { refresh(); });
    // Quitting never waits for, or leaves behind, a running listing.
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
    _source.stop();
}

QCoro::Task<QList<AudioDevice>> AudioDevicesNotifier::list()
{
    const Listing listing = co_await _list();
    co_return QList<AudioDevice>(listing.devices);
}

QCoro::Task<AudioDevicesNotifier::Listing> AudioDevicesNotifier::_list()
{
    // A server that stays away is told once by the source, not at each try.
    if (!_source.isFailing())
        _log.info(QLatin1StringView(DeviceSource::LogSource), QStringLiteral("Starting device enumeration"));
    // The source may be gone when a listing ends at quit: nothing of it, or
    // of this, is touched after the wait unless it is still there.
    QPointer<DeviceSource> source(&_source);
    // Each co_await stands alone: GCC 12 miscompiles one inside an initializer list.
    QList<AudioDevice> devices = co_await source->listDevices(_timeLimit);
    Listing listing;
    listing.devices = std::move(devices);
    // Read as this listing ends, before another can.
    if (source)
        listing.unreachable = source->unreachable();
    co_return Listing(listing);
}

QCoro::Task<> AudioDevicesNotifier::refresh()
{
    setState(DeviceListState::loading());
    QPointer<AudioDevicesNotifier> self(this);
    Listing listing = co_await _list();
    const QList<AudioDevice> &devices = listing.devices;
    if (!self)
        co_return;
    // A clear of all names issued before this read has emptied the store first.
    co_await _memory.settled();
    if (!self)
        co_return;
    // Read only now, so a name stored while the enumeration ran is included.
    const Result<KnownDevices> known = _memory.known();
    if (!known) {
        setState(DeviceListState::error(known.error()));
        _log.error(Source, QStringLiteral("Failed to load devices"), known.error());
        co_return;
    }
    // Once the listener keeps a set, it is the set shown: a refresh that saw
    // other devices than the check before it (the system changed again, or
    // failed and left the placeholders) is then put right by the next check.
    if (_recorded)
        _lastDeviceIds = idsOf(devices);
    _memory.noteListing(devices);
    const qsizetype count = devices.size();
    _listed = std::move(listing);
    _compose(true);
    _log.info(Source, QStringLiteral("Loaded %1 devices").arg(count));
}

QCoro::Task<> AudioDevicesNotifier::listingDone()
{
    QPointer<AudioDevicesNotifier> self(this);
    const QDeadlineTimer deadline(_timeLimit);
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
    Listing listing = co_await _list();
    const QList<AudioDevice> &devices = listing.devices;
    // While loading or after an error, the next list shows the defaults anyway.
    if (!self || !state()->isData())
        co_return;
    if (idsOf(devices) != idsOf(state()->devices()) ||
        listing.unreachable.has_value() != state()->unreachable().has_value()) {
        _recordShownSet();
        co_await _checkForDeviceChanges();
        co_return;
    }
    // The same devices: the list changes in place, without a loading state,
    // so the page keeps its cards (and what is typed in them).
    _memory.noteListing(devices);
    _listed = std::move(listing);
    _compose();
}

DeviceSource::Capabilities AudioDevicesNotifier::capabilities() const
{
    return _source.capabilities();
}

DeviceSource::Facts AudioDevicesNotifier::sourceFacts() const
{
    return _source.facts();
}

QString AudioDevicesNotifier::whyNone() const
{
    return _source.whyNone();
}

QCoro::Task<Result<>> AudioDevicesNotifier::makeDefault(QString deviceId)
{
    QPointer<AudioDevicesNotifier> self(this);
    const Result<> made = co_await _source.makeDefault(deviceId);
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
    const Result<> played = co_await _source.playTestSound(deviceId);
    if (self && !played)
        _log.error(Source, QStringLiteral("Could not play the test sound on ") + deviceId, played.error());
    co_return played;
}

Result<std::unique_ptr<LevelMeter>> AudioDevicesNotifier::startLevelMeter(const QString &deviceId)
{
    Result<std::unique_ptr<LevelMeter>> meter = _source.startLevelMeter(deviceId);
    if (!meter)
        _log.error(Source, QStringLiteral("Could not show the level of ") + deviceId, meter.error());
    else
        _log.info(Source, QStringLiteral("Showing the level of ") + deviceId);
    return meter;
}

void AudioDevicesNotifier::_compose(bool afterListing)
{
    // While loading or after an error the next refresh shows the change.
    if (!afterListing && !state()->isData())
        return;
    const Result<KnownDevices> known = _memory.known();
    if (!known) {
        if (afterListing) {
            setState(DeviceListState::error(known.error()));
            _log.error(Source, QStringLiteral("Failed to load devices"), known.error());
        }
        return;
    }
    const CustomNamesMap &names = known.value().names;
    const DeviceFactsMap &facts = known.value().facts;
    const QSet<QString> present = idsOf(_listed.devices);
    QList<AwayDevice> away;
    for (const auto &[id, name] : names.asKeyValueRange()) {
        // A name an earlier build let a placeholder take belongs to no
        // device that could come back: kept in the store, shown nowhere.
        if (present.contains(id) || AudioDevice::isPlaceholderId(id))
            continue;
        // A name from a build that remembered nothing more has only its id.
        AwayDevice device{id, name, {}, AudioDevice::typeOfId(id), 0};
        if (const DeviceFacts *remembered = valueIn(facts, id)) {
            device.systemName = remembered->systemName;
            device.lastSeen = remembered->lastSeen;
            device.type = remembered->type;
        }
        away << device;
    }
    QSet<QString> hidden;
    for (const auto &[id, remembered] : facts.asKeyValueRange())
        if (remembered.hidden)
            hidden.insert(id);
    setState(
        DeviceListState::data(_named(_listed.devices, names), std::move(away), std::move(hidden), _listed.unreachable));
}

void AudioDevicesNotifier::_startDeviceChangeListener()
{
    _deviceCheckTimer = new QTimer(this);
    // Ticks don't wait for earlier ones; each compares its own result.
    connect(_deviceCheckTimer, &QTimer::timeout, this, [this] { _checkForDeviceChanges(); });
    _deviceCheckTimer->start(_checkPeriod);
    // While the system reports changes as they happen, the periodic check
    // would only repeat them: it rests, and comes back when the reports stop.
    connect(&_source, &DeviceSource::watchingChanged, this, [this](bool watching) {
        if (_disposed)
            return;
        if (watching) {
            _deviceCheckTimer->stop();
            return;
        }
        _deviceCheckTimer->start(_checkPeriod);
        _onSystemReport(); // at once: the list falls back without waiting for a tick
    });
    if (_source.isWatchingForChanges())
        _deviceCheckTimer->stop();
    connect(&_source, &DeviceSource::devicesChanged, this, &AudioDevicesNotifier::_onSystemReport);
    connect(&_source, &DeviceSource::defaultsChanged, this, [this] { followDefaults(); });
}

void AudioDevicesNotifier::_onSystemReport()
{
    if (_disposed)
        return;
    _recordShownSet();
    _checkForDeviceChanges();
}

void AudioDevicesNotifier::_recordShownSet()
{
    // The system says the set changed: before any tick has recorded a set,
    // compare with the list on screen, or this change would only be recorded
    // and the device that came never shown.
    if (!_recorded && state()->isData()) {
        _recorded = true;
        _lastDeviceIds = idsOf(state()->devices());
    }
}

QCoro::Task<> AudioDevicesNotifier::_checkForDeviceChanges()
{
    QPointer<AudioDevicesNotifier> self(this);
    const Listing listing = co_await _list();
    if (!self)
        co_return;
    QSet<QString> ids = idsOf(listing.devices);
    // Whether the server can be reached is compared with the page, not with
    // the last check: a server that comes back with no device (or goes with
    // none) changes what the page says, whichever check sees it first.
    const bool reachChanged =
        state()->isData() && listing.unreachable.has_value() != state()->unreachable().has_value();
    if (!reachChanged && (!_recorded || ids == _lastDeviceIds)) {
        _recorded = true;
        _lastDeviceIds = std::move(ids);
        co_return;
    }
    _log.info(Source,
              QStringLiteral("Device change detected (was %1, now %2)").arg(_lastDeviceIds.size()).arg(ids.size()));
    _recorded = true;
    _lastDeviceIds = std::move(ids);
    co_await refresh();
}
