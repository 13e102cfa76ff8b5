/*
 * Opens the four boxes of the store and offers typed reads and writes on top of them. init() has
 * to succeed first: until then the box pointers are null, and reads and writes return the
 * notOpen() error. Reads copy values out of a box, leaving out those that don't convert, while
 * writes are coroutines that pass on the box's own result. At exit, drain() gives the boxes one
 * shared time limit to finish their queued work.
 */
#include "core/storage/StorageService.h"

#include "core/storage/Box.h"

#include <QDir>
#include <QElapsedTimer>

// Calling an empty std::function throws, so one that returns an empty path takes its place; init()
// then reports the missing folder as an ordinary error.
StorageService::StorageService(DirectoryFn documentsDir, QObject *parent)
    : QObject(parent)
    , _documentsDir(documentsDir ? std::move(documentsDir) : DirectoryFn([] { return QString(); }))
{}

StorageService::~StorageService() = default;

Error StorageService::notOpen()
{
    return Error{tr("The store is not open")};
}

QCoro::Task<Result<>> StorageService::init()
{
    const QString documents = _documentsDir();
    if (documents.isEmpty())
        co_return Error{tr("The system names no documents folder for this user")};
    _storeDir = QDir::cleanPath(documents + QLatin1Char('/') + QStringLiteral("Sonalyn"));

    // The boxes are opened into locals and reach the members only once all four are open. If the
    // third fails, the first two are released on return and isOpen() stays false.
    auto settings = Box::open(_storeDir, QStringLiteral("settings"));
    if (!settings)
        co_return settings.toError();
    auto deviceNames = Box::open(_storeDir, QStringLiteral("deviceNames"));
    if (!deviceNames)
        co_return deviceNames.toError();
    auto deviceFacts = Box::open(_storeDir, QStringLiteral("deviceFacts"));
    if (!deviceFacts)
        co_return deviceFacts.toError();
    // A box of its own, so that an earlier build, which opens only the boxes
    // it knows, never sees it.
    auto deviceOrder = Box::open(_storeDir, QStringLiteral("deviceOrder"));
    if (!deviceOrder)
        co_return deviceOrder.toError();
    _settings = std::move(settings).value();
    _deviceNames = std::move(deviceNames).value();
    _deviceFacts = std::move(deviceFacts).value();
    _deviceOrder = std::move(deviceOrder).value();
    for (Box *box : {_settings.get(), _deviceNames.get(), _deviceFacts.get(), _deviceOrder.get()})
        _watch(*box);
    co_return {};
}

void StorageService::_watch(Box &box)
{
    // The name is captured by value, so the handler needs nothing from the box when it runs. With
    // this as context, the connection ends with the service.
    connect(&box, &Box::compactionFailed, this, [this, name = box.name()](const QString &error) {
        emit warning(QStringLiteral("The store box \"%1\" could not be compacted: %2. No saved change was lost; "
                                    "Sonalyn tries again the next time it starts.")
                         .arg(name, error));
    });
}

namespace {

// A copy of `box`, each value through `convert` (none: left out). An integer
// key 7 and a text key "7" share a text form: the text's, later in key
// order, is the one kept.
template <typename V, typename Convert> BoxCopy<V> copyOf(const Box &box, Convert convert)
{
    // Box keys come in key order, integers before texts, but the map sorts by text: keys 9 and 10
    // arrive in that order and end up as "10", "9". The end position is therefore only a hint,
    // which QMap corrects when it doesn't fit.
    BoxCopy<V> map;
    for (const BoxKey &key : box.keys())
        if (std::optional<V> value = convert(box.value(key)))
            map.insert(map.cend(), key.toString(), std::move(*value)); // in order: at the end
    return map;
}

} // namespace

Result<BoxValue> StorageService::_setting(const QString &key) const
{
    if (!_settings)
        return notOpen();
    return _settings->value(key);
}

// Key and value are taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle while the write is awaited.
QCoro::Task<Result<>> StorageService::_put(QString key, BoxValue value)
{
    if (!_settings)
        co_return notOpen();
    co_return co_await _settings->put(std::move(key), std::move(value));
}

Result<SettingsMap> StorageService::getAllSettings() const
{
    if (!_settings)
        return notOpen();
    // This conversion never returns nothing, so settings of every type are kept; checking the type
    // is left to settingValue.
    return copyOf<BoxValue>(*_settings, [](const BoxValue &v) { return std::optional<BoxValue>(v); });
}

Result<CustomNamesMap> StorageService::getAllCustomNames() const
{
    if (!_deviceNames)
        return notOpen();
    // A value that is not text is left out without a message.
    return copyOf<QString>(*_deviceNames, [](const BoxValue &v) {
        return v.isText() ? std::optional<QString>(v.toText()) : std::nullopt;
    });
}

QCoro::Task<Result<>> StorageService::setCustomName(QString deviceId, QString name)
{
    if (!_deviceNames)
        co_return notOpen();
    co_return co_await _deviceNames->put(std::move(deviceId), std::move(name));
}

QCoro::Task<Result<>> StorageService::removeCustomName(QString deviceId)
{
    if (!_deviceNames)
        co_return notOpen();
    co_return co_await _deviceNames->remove(std::move(deviceId));
}

QCoro::Task<Result<>> StorageService::clearAllCustomNames()
{
    if (!_deviceNames)
        co_return notOpen();
    // clear() yields a count on success, which callers don't get: only its error is passed on.
    const Result<int> removed = co_await _deviceNames->clear();
    if (!removed)
        co_return removed.toError();
    co_return {};
}

Result<DeviceFactsMap> StorageService::getAllDeviceFacts() const
{
    if (!_deviceFacts)
        return notOpen();
    // fromValue returns nothing for a value that is not a map, so such an entry is left out and
    // the others still load.
    return copyOf<DeviceFacts>(*_deviceFacts, &DeviceFacts::fromValue);
}

// Gives both maps or an error, never one without the other.
Result<KnownDevices> StorageService::knownDevices() const
{
    Result<CustomNamesMap> names = getAllCustomNames();
    if (!names)
        return names.toError();
    Result<DeviceFactsMap> facts = getAllDeviceFacts();
    if (!facts)
        return facts.toError();
    return KnownDevices{std::move(names).value(), std::move(facts).value()};
}

QCoro::Task<Result<>> StorageService::setDeviceFacts(QString deviceId, DeviceFacts facts)
{
    if (!_deviceFacts)
        co_return notOpen();
    co_return co_await _deviceFacts->put(std::move(deviceId), facts.toValue());
}

QCoro::Task<Result<>> StorageService::removeDeviceFacts(QString deviceId)
{
    if (!_deviceFacts)
        co_return notOpen();
    co_return co_await _deviceFacts->remove(std::move(deviceId));
}

QCoro::Task<Result<>> StorageService::clearAllDeviceFacts()
{
    if (!_deviceFacts)
        co_return notOpen();
    const Result<int> removed = co_await _deviceFacts->clear();
    if (!removed)
        co_return removed.toError();
    co_return {};
}

Result<QStringList> StorageService::preferredOrder(const QString &kind) const
{
    if (!_deviceOrder)
        return notOpen();
    if (!_deviceOrder->contains(kind))
        return QStringList();
    // Kept in a local because ids points into it until the list is copied out.
    const BoxValue value = _deviceOrder->value(kind);
    // Not ours to read: no order rather than a failed start.
    const auto *ids = std::get_if<QStringList>(&value.storage());
    return ids ? *ids : QStringList();
}

QCoro::Task<Result<>> StorageService::setPreferredOrder(QString kind, QStringList deviceIds)
{
    if (!_deviceOrder)
        co_return notOpen();
    if (deviceIds.isEmpty()) {
        // With no entry to remove, success is returned at once and nothing is asked of the box.
        if (!_deviceOrder->contains(kind))
            co_return {};
        co_return co_await _deviceOrder->remove(std::move(kind));
    }
    co_return co_await _deviceOrder->put(std::move(kind), BoxValue(std::move(deviceIds)));
}

QCoro::Task<> StorageService::customNamesSettled()
{
    // Before the store is open there are no clears to wait for, so this completes straight away.
    if (_deviceNames)
        co_await _deviceNames->clearsDone();
}

// The limit covers all boxes together, not each one. With 1000 ms, if the first box takes 300 ms
// the second gets at most 700; once the time is used up, the rest are called with 0 rather than a
// negative wait.
bool StorageService::drain(std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    bool done = true;
    // The call to drain() stands left of the &&, so a box that fails doesn't keep the later ones
    // from being drained. The other way round, the first false would skip them.
    for (Box *box : {_settings.get(), _deviceNames.get(), _deviceFacts.get(), _deviceOrder.get()})
        if (box)
            done = box->drain(
                       std::max(std::chrono::milliseconds(0), timeout - std::chrono::milliseconds(timer.elapsed()))) &&
                   done;
    // True only if every open box reported success; boxes that were never opened don't count
    // against it.
    return done;
}
