#include "providers/DeviceMemory.h"

#include "core/logging/LogService.h"
#include "core/logging/LoggedTask.h"
#include "models/DeviceLookup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QSet>

namespace {
// The device list's name in the log, as its lines have always read.
const QString Source = QStringLiteral("AudioDevicesNotifier");

// What the store remembers of `device`, or what its listing says of it.
DeviceFacts factsOf(const AudioDevice &device, const DeviceFactsMap &known)
{
    return known.value(device.id()).value_or(DeviceFacts{device.systemName(), device.type(), 0, false});
}

// One write of an import to undo: a name (and the one it replaced, if any),
// or the facts of a device the store knew nothing of.
struct Undo
{
    bool isName;
    QString id;
    std::optional<QString> name;
    QString orderKind = {}; // an order written where there was none
};

// Writes back, newest first, what an import had written before `error`.
QCoro::Task<Result<NamesTransfer::Outcome>> rollBack(StorageService &storage, QList<Undo> done, QString error)
{
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        // Each co_await stands alone: GCC 12 miscompiles one inside a conditional operator.
        Result<> undone;
        if (!it->orderKind.isEmpty())
            undone = co_await storage.setPreferredOrder(it->orderKind, {});
        else if (!it->isName)
            undone = co_await storage.removeDeviceFacts(it->id);
        else if (it->name)
            undone = co_await storage.setCustomName(it->id, *it->name);
        else
            undone = co_await storage.removeCustomName(it->id);
        if (!undone)
            co_return Error{QCoreApplication::translate("DeviceMemory", "%1; and it could not all be undone: %2")
                                .arg(error, undone.error())};
    }
    co_return Error{error};
}
} // namespace

DeviceMemory::DeviceMemory(StorageService &storage, LogService &log, QObject *parent)
    : QObject(parent)
    , _storage(storage)
    , _log(log)
{}

Result<KnownDevices> DeviceMemory::known() const
{
    return _storage.knownDevices();
}

QCoro::Task<> DeviceMemory::settled()
{
    return _storage.customNamesSettled();
}

QCoro::Task<Result<>> DeviceMemory::renameDevice(QString deviceId, QString newName)
{
    const QString name = newName.trimmed();
    if (name.isEmpty())
        co_return {};
    if (const std::optional<QString> fault = AudioDevice::textFault(name))
        co_return Error{QCoreApplication::translate("DeviceMemory", "the name %1").arg(*fault)};
    if (std::optional<Error> taken = _nameInUse(deviceId, name))
        co_return std::move(*taken);
    QPointer<DeviceMemory> self(this);
    const Result<> stored = co_await _storage.setCustomName(deviceId, name);
    if (!stored || !self)
        co_return stored;
    _log.info(Source, QStringLiteral("Renamed ") + deviceId + QStringLiteral(" to \"") + name + QLatin1Char('"'));
    noteListing(_present); // a named device is remembered from now on
    emit changed();
    co_return {};
}

QCoro::Task<Result<>> DeviceMemory::clearName(QString deviceId)
{
    QPointer<DeviceMemory> self(this);
    const Result<> removed = co_await _storage.removeCustomName(deviceId);
    if (!removed || !self)
        co_return removed;
    _log.info(Source, QStringLiteral("Cleared custom name for ") + deviceId);
    emit changed();
    co_return {};
}

// Two devices of a kind by one name can't be told apart by it, on a card or
// on the command line. A device connected now goes by its custom name, else
// the system's; one away, by its custom name. Its own name, in any case, is
// no other's.
std::optional<Error> DeviceMemory::_nameInUse(const QString &deviceId, const QString &name) const
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        return std::nullopt; // the write says why
    const CustomNamesMap &names = store.value().names;
    QMap<QString, DeviceFacts> devices = store.value().facts;
    QSet<QString> present;
    for (const AudioDevice &device : _present)
        if (!device.isPlaceholder()) {
            devices.insert(device.id(), factsOf(device, {}));
            present.insert(device.id());
        }
    const auto renamed = devices.constFind(deviceId);
    if (renamed == devices.cend())
        return std::nullopt; // of no kind known yet
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        if (it.key() == deviceId || it->type != renamed->type)
            continue;
        const QString *custom = valueIn(names, it.key());
        const QString shown = custom ? *custom : present.contains(it.key()) ? it->systemName : QString();
        if (shown.isEmpty() || !DeviceLookup::sameName(shown, name))
            continue;
        const QString which = it->systemName.isEmpty() ? it.key() : it->systemName + QStringLiteral(", ") + it.key();
        return Error{(it->type == AudioDeviceType::output
                          ? QCoreApplication::translate("DeviceMemory", "another output is called \"%1\" already (%2)")
                          : QCoreApplication::translate("DeviceMemory", "another input is called \"%1\" already (%2)"))
                         .arg(shown, which),
                     Error::Kind::nameInUse};
    }
    return std::nullopt;
}

void DeviceMemory::clearAllNames()
{
    // The devices are read anew only once the clear has emptied the store
    // (`settled`), so no removed name comes back.
    _logCleared(_storage.clearAllCustomNames(), _storage.clearAllDeviceFacts());
    emit replaced();
}

QCoro::Task<> DeviceMemory::_logCleared(QCoro::Task<Result<>> names, QCoro::Task<Result<>> facts)
{
    LogService &log = _log; // outlives every holder
    const Result<> namesCleared = co_await std::move(names);
    const Result<> factsCleared = co_await std::move(facts);
    if (!namesCleared)
        log.error(Source, QStringLiteral("Clearing all custom names failed"), namesCleared.error());
    if (!factsCleared)
        log.error(Source, QStringLiteral("Clearing what was remembered of the devices failed"), factsCleared.error());
    if (namesCleared && factsCleared)
        log.info(Source, QStringLiteral("Cleared all custom names"));
}

QCoro::Task<Result<>> DeviceMemory::setHidden(QString deviceId, bool hidden)
{
    QPointer<DeviceMemory> self(this);
    const Result<DeviceFactsMap> all = _storage.getAllDeviceFacts();
    if (!all)
        co_return all.toError();
    // A device that left before its card was redrawn is known by its id alone.
    DeviceFacts facts = all.value().value(deviceId).value_or(DeviceFacts{{}, AudioDevice::typeOfId(deviceId)});
    for (const AudioDevice &device : _present)
        if (device.id() == deviceId)
            facts = factsOf(device, all.value());
    facts.hidden = hidden;
    const Result<> stored = co_await _storage.setDeviceFacts(deviceId, facts);
    if (!stored || !self)
        co_return stored;
    _log.info(Source, (hidden ? QStringLiteral("Hid ") : QStringLiteral("Showed ")) + deviceId);
    emit changed();
    co_return {};
}

QCoro::Task<Result<DeviceMemory::Forgotten>> DeviceMemory::forget(QString deviceId)
{
    QPointer<DeviceMemory> self(this);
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
    emit changed();
    co_return forgotten;
}

QCoro::Task<Result<>> DeviceMemory::restore(Forgotten forgotten)
{
    QPointer<DeviceMemory> self(this);
    if (forgotten.customName)
        if (const Result<> stored = co_await _storage.setCustomName(forgotten.deviceId, *forgotten.customName); !stored)
            co_return stored;
    if (forgotten.facts)
        if (const Result<> stored = co_await _storage.setDeviceFacts(forgotten.deviceId, *forgotten.facts); !stored)
            co_return stored;
    if (!self)
        co_return {};
    _log.info(Source, QStringLiteral("Remembered ") + forgotten.deviceId + QStringLiteral(" again"));
    emit changed();
    co_return {};
}

void DeviceMemory::noteListing(const QList<AudioDevice> &devices)
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        return;
    const CustomNamesMap &names = store.value().names;
    const DeviceFactsMap &facts = store.value().facts;
    QSet<QString> now;
    for (const AudioDevice &device : devices)
        now.insert(device.id());
    // Written when a device goes away (and at exit), not while it stays:
    // the store doesn't grow with every listing.
    if (_haveListed)
        for (const AudioDevice &gone : _present)
            if (!now.contains(gone.id()) && (names.contains(gone.id()) || facts.contains(gone.id()))) {
                DeviceFacts seen = factsOf(gone, facts);
                seen.lastSeen = QDateTime::currentMSecsSinceEpoch();
                _storeFacts(gone.id(), seen);
            }
    for (const AudioDevice &device : devices) {
        if (device.isPlaceholder())
            continue;
        const DeviceFacts *known = valueIn(facts, device.id());
        if (!known && !names.contains(device.id()))
            continue;
        DeviceFacts current = known ? *known : DeviceFacts{};
        current.systemName = device.systemName();
        current.type = device.type();
        if (!known || current != *known)
            _storeFacts(device.id(), current);
    }
    _present = devices;
    _haveListed = true;
}

void DeviceMemory::remember(const QString &deviceId)
{
    const Result<DeviceFactsMap> facts = _storage.getAllDeviceFacts();
    if (!facts || facts.value().contains(deviceId))
        return;
    for (const AudioDevice &device : _present)
        if (device.id() == deviceId && !device.isPlaceholder())
            _storeFacts(deviceId, factsOf(device, facts.value()));
}

void DeviceMemory::_storeFacts(const QString &deviceId, const DeviceFacts &facts)
{
    startLogged(_storage.setDeviceFacts(deviceId, facts), _log, Source,
                QStringLiteral("Could not remember ") + deviceId);
}

void DeviceMemory::rememberPresent()
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store || !_haveListed)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const AudioDevice &device : _present)
        if (store.value().names.contains(device.id()) && !device.isPlaceholder()) {
            DeviceFacts seen = factsOf(device, store.value().facts);
            seen.lastSeen = now;
            _storeFacts(device.id(), seen);
        }
}

Result<QByteArray> DeviceMemory::exportNames() const
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        return store.toError();
    NamesTransfer::Order order;
    for (auto [kind, into] :
         {std::pair{QStringLiteral("output"), &order.outputs}, {QStringLiteral("input"), &order.inputs}})
        if (const Result<QStringList> ids = _storage.preferredOrder(kind))
            *into = ids.value();
    return NamesTransfer::exportNames(store.value().names, store.value().facts, QDateTime::currentDateTimeUtc(), order);
}

Result<NamesTransfer::Plan> DeviceMemory::planImport(NamesTransfer::File file) const
{
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        return store.toError();
    return NamesTransfer::plan(store.value().names, store.value().facts, std::move(file));
}

QCoro::Task<Result<NamesTransfer::Outcome>> DeviceMemory::importNames(NamesTransfer::Plan plan,
                                                                      NamesTransfer::Choices choices)
{
    // Decided against the store as it is now, not as it was planned.
    const Result<KnownDevices> store = _storage.knownDevices();
    if (!store)
        co_return store.toError();
    const CustomNamesMap &names = store.value().names;
    const DeviceFactsMap &facts = store.value().facts;
    QPointer<DeviceMemory> self(this);
    StorageService &storage = _storage; // the store outlives every holder
    NamesTransfer::Outcome outcome;
    QList<Undo> done;
    // Facts first, only for devices the store knows nothing of; then names.
    for (const NamesTransfer::Device &device : plan.file.devices) {
        if (!device.facts || facts.contains(device.id))
            continue;
        const Result<> written = co_await storage.setDeviceFacts(device.id, *device.facts);
        if (!written)
            co_return co_await rollBack(storage, done, written.error());
        done.append({false, device.id, std::nullopt});
        ++outcome.facts;
    }
    for (const NamesTransfer::Device &device : plan.file.devices) {
        if (!device.customName)
            continue;
        const std::optional<QString> current = names.value(device.id);
        if (current == device.customName)
            continue;
        if (current && choices.value(device.id, NamesTransfer::Choice::keepCurrent) != NamesTransfer::Choice::takeFile)
            continue;
        const Result<> written = co_await storage.setCustomName(device.id, *device.customName);
        if (!written)
            co_return co_await rollBack(storage, done, written.error());
        done.append({true, device.id, current});
        ++outcome.names;
    }
    // The order of a kind this store has none of; one the user keeps here stays.
    for (auto [kind, ids] : {std::pair{QStringLiteral("output"), plan.file.order.outputs},
                             {QStringLiteral("input"), plan.file.order.inputs}}) {
        const Result<QStringList> current = storage.preferredOrder(kind);
        if (ids.isEmpty() || !current || !current.value().isEmpty())
            continue;
        const Result<> written = co_await storage.setPreferredOrder(kind, ids);
        if (!written)
            co_return co_await rollBack(storage, done, written.error());
        done.append({false, QString(), std::nullopt, kind});
        ++outcome.orders;
    }
    if (self)
        emit replaced(); // the cards show the new names
    co_return outcome;
}
