/*
 * Reads and edits the preferred order of each kind straight from the store, keeping no copy of its
 * own. `add`, `remove` and `move` read the list, change it and hand the whole of it to `set`, the
 * one place here that writes an order, has the devices remembered and signals the change.
 * `entries` and `candidates` join the order or the kind with the current listing and the device
 * memory for display and picking.
 */
#include "providers/PreferredOrder.h"

#include "core/logging/LogService.h"
#include "core/storage/SettingsKeys.h"
#include "core/storage/StorageService.h"
#include "providers/DeviceListState.h"
#include "providers/DeviceMemory.h"

#include <QPointer>
#include <QSet>

namespace {
const QString Source = QStringLiteral("PreferredOrder");

// Keeps the first of each id and drops empty ones: b, "", a, b becomes b, a. It runs on reading as
// well as on writing, so a position in the list always means one device.
QStringList withoutRepeats(const QStringList &ids)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &id : ids)
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}
} // namespace

PreferredOrder::PreferredOrder(StorageService &storage, DeviceMemory &memory, LogService &log, QObject *parent)
    : QObject(parent)
    , _storage(storage)
    , _memory(memory)
    , _log(log)
{
    // An import writes an order where there was none, with the names.
    connect(&_memory, &DeviceMemory::replaced, this, [this] {
        // The handler isn't told which kind was written, so both are announced.
        emit changed(AudioDeviceType::output);
        emit changed(AudioDeviceType::input);
    });
}

QStringList PreferredOrder::ids(AudioDeviceType type) const
{
    const Result<QStringList> stored = _storage.preferredOrder(toText(type));
    return stored ? withoutRepeats(stored.value()) : QStringList();
}

QList<PreferredOrder::Entry> PreferredOrder::entries(AudioDeviceType type, const DeviceListState &devices) const
{
    const Result<KnownDevices> read = _memory.known();
    // When the memory can't be read the entries are still listed, with names from the current
    // listing or, failing that, the bare id.
    const KnownDevices known = read ? read.value() : KnownDevices{};
    QList<Entry> out;
    for (const QString &id : ids(type)) {
        // The name starts as the id and is replaced below by the best one found.
        Entry entry{id, id, {}, false, false};
        if (const DeviceFacts *facts = valueIn(known.facts, id))
            entry.systemName = facts->systemName;
        for (const AudioDevice &device : devices.devices())
            if (device.id() == id) {
                // The name in the current listing wins over the remembered one.
                entry.systemName = device.systemName();
                entry.present = true;
                entry.isDefault = device.isDefault();
            }
        if (const QString *name = valueIn(known.names, id))
            entry.name = *name;
        else if (!entry.systemName.isEmpty())
            entry.name = entry.systemName;
        out << entry;
    }
    return out;
}

// Listed devices come first and their ids are noted, so the memory adds only those that are away.
// A placeholder isn't noted, so its device can still come in from memory. Remembered devices
// without a system name are left out, and none of them is marked as the default.
QList<AudioDevice> PreferredOrder::candidates(AudioDeviceType type, const DeviceListState &devices) const
{
    const Result<KnownDevices> read = _memory.known();
    const KnownDevices known = read ? read.value() : KnownDevices{};
    QList<AudioDevice> out;
    QSet<QString> listed;
    for (const AudioDevice &device : devices.devices())
        if (device.type() == type && !device.isPlaceholder()) {
            out << device;
            listed.insert(device.id());
        }
    // Away: remembered of this kind, by the custom name where there is one.
    for (const auto &[id, facts] : known.facts.asKeyValueRange())
        if (!listed.contains(id) && facts.type == type && !facts.systemName.isEmpty())
            out << AudioDevice(id, facts.systemName, known.names.value(id), type, false, QStringLiteral("remembered"));
    return out;
}

// Stores the list even when it equals the present one, and signals `changed` then too. If storing
// fails, nothing is remembered or signalled and the caller gets the error.
QCoro::Task<Result<>> PreferredOrder::set(AudioDeviceType type, QStringList deviceIds)
{
    const QStringList order = withoutRepeats(deviceIds);
    QPointer<PreferredOrder> self(this);
    DeviceMemory &memory = _memory;
    const Result<> stored = co_await _storage.setPreferredOrder(toText(type), order);
    // This object may be destroyed during the wait. The caller still gets the result of the write,
    // but no member is touched.
    if (!stored || !self)
        co_return stored;
    // What each was called is kept from now on, so an away one keeps its name.
    for (const QString &id : order)
        memory.remember(id);
    _log.info(Source,
              QStringLiteral("The preferred %1 order is now: %2")
                  .arg(toText(type), order.isEmpty() ? QStringLiteral("(none)") : order.join(QStringLiteral(", "))));
    emit changed(type);
    co_return {};
}

QCoro::Task<Result<>> PreferredOrder::add(QString deviceId, AudioDeviceType type)
{
    QStringList order = ids(type);
    // Already there counts as success, with no write and no signal.
    if (order.contains(deviceId))
        co_return {};
    order << deviceId;
    co_return co_await set(type, order);
}

QCoro::Task<Result<>> PreferredOrder::remove(QString deviceId, AudioDeviceType type)
{
    QStringList order = ids(type);
    // `removeAll` returns how many it took out; zero means the id wasn't in the order, so there is
    // nothing to store.
    if (!order.removeAll(deviceId))
        co_return {};
    co_return co_await set(type, order);
}

QCoro::Task<Result<>> PreferredOrder::move(QString deviceId, AudioDeviceType type, int by)
{
    QStringList order = ids(type);
    const qsizetype from = order.indexOf(deviceId);
    const qsizetype to = from + by;
    // In a, b, c, moving c by -1 goes from 2 to 1 and gives a, c, b; moving a by -1 would land on
    // -1 and is ignored. The test of `from` is needed by itself: an unknown id is at -1, and +1
    // would make `to` a valid 0.
    if (from < 0 || to < 0 || to >= order.size() || by == 0)
        co_return {};
    order.move(from, to);
    co_return co_await set(type, order);
}

bool PreferredOrder::announcesSwitches() const
{
    const Result<bool> stored = _storage.get(SettingsKeys::announceOrderSwitches);
    return stored ? stored.value() : SettingsKeys::announceOrderSwitches.fallback;
}

QCoro::Task<Result<>> PreferredOrder::setAnnouncesSwitches(bool announce)
{
    QPointer<PreferredOrder> self(this);
    const Result<> stored = co_await _storage.set(SettingsKeys::announceOrderSwitches, announce);
    // Signalled only once the setting is stored, and only if this object outlived the wait.
    if (stored && self)
        emit announcingChanged(announce);
    co_return stored;
}
